#pragma once

#include "widgets/KespDialog.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace kesp::ui::common {

/// Names a new workspace (mode 0) or removes one of the user's (any other mode). In the New
/// mode the name cannot take any of " / : * ? < > \ |, an empty name cannot be confirmed, the
/// name of a shipped workspace is refused and the name of one of the user's asks before it is
/// replaced; the caller saves the layout on `SignalFinished`. In the Delete mode the dialog
/// lists the user's workspaces by name and removes the chosen one's file itself.
class WorkspaceDialog : public KespDialog {
    Q_OBJECT

public:
    WorkspaceDialog(int mode, QWidget* parent);
    ~WorkspaceDialog() override;

    QLineEdit* NameEdit() const;
    QComboBox* WorkspaceList() const;

    /// Emits `SignalFinished` after an acceptance.
    void done(int result) override;

signals:
    void SignalFinished(int32_t mode, QString name);

private:
    void OnNameChanged(const QString& text);
    void OnOk();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
