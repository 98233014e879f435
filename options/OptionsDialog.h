#pragma once

#include "common/OptionsPage.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The editor's options window: page titles on the left choose the page shown on the right.
/// A page is built the first time it is shown and kept, with its edits, until the dialog
/// closes; OK makes every built page write its values, then emits `CommittedSettings` and,
/// when an option needs it, offers to restart. The dialog remembers its geometry and the last
/// page shown (group "Options": "OptionsDialogGeometry", "OptionsDialogCurrentTab").
class OptionsDialog : public KespDialog, public OptionsPages {
    Q_OBJECT

public:
    /// `page` 0 opens the page that was current when the dialog last closed.
    OptionsDialog(const std::shared_ptr<KespDocument>& document, int page, QWidget* parent);
    ~OptionsDialog() override;

    /// The page shown now; `General` when none.
    OptionsPage CurrentPage() const;
    /// The widget built for a page; null when it was not built (or is gone).
    QWidget* PageWidget(OptionsPage page) const;
    /// Shows a page as choosing it in the list would.
    void ShowPage(OptionsPage page);

signals:
    /// Once per acceptance, after every built page has written its values.
    void CommittedSettings();

private:
    Q_SIGNAL void CommitSettings();

    void OnCurrentChanged(const QModelIndex& current);
    void PrepareShortcutsPage(QWidget* page);
    void RestoreCurrentDefaults();
    void Accept();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
