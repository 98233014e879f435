#pragma once

#include "exporter/presets/ExportPreset.h"
#include "widgets/KespDialog.h"

#include <memory>

class QLineEdit;
class QListView;
class QToolButton;

namespace kesp::ui::exporter {

class ExportPresetPropertiesTreeView;

/// Edits one export preset: its name, comment and every property, listing the preset's
/// warnings while it is not valid (OK is then disabled). Property edits go into the preset at
/// once, so that its own rules and checks see them; Cancel puts every value back. OK writes the
/// comment and announces the rest: `SavePreset`, then `RenamePreset` when the name field
/// differs from the preset's name. The dialog never touches preset files itself.
class ExportPresetDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// The caller keeps the preset alive and runs the dialog modally.
    ExportPresetDialog(const ExportPresetPtr& preset, QWidget* parent);
    /// Remembers the dialog's size and position for the next one.
    ~ExportPresetDialog() override;

    QToolButton* OkButton() const;
    QToolButton* CancelButton() const;
    QLineEdit* NameEdit() const;
    QLineEdit* CommentEdit() const;
    QListView* WarningsView() const;
    ExportPresetPropertiesTreeView* PropertiesTree() const;

signals:
    /// The user confirmed a valid preset; its values and comment are in it.
    void SavePreset();
    /// Right after `SavePreset` when the typed name differs; the preset still has its old name.
    void RenamePreset(QString newName);

private:
    void Validate();
    void Confirm();
    void Restore();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::exporter
