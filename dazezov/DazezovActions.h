#pragma once

#include "qvtl/QvID.h"

#include <memory>

class QAction;
class QMenu;
class QString;

namespace kesp::ledra {
class AbstractPlugin;
}

namespace kesp::ui::common {
class ShortcutsController;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

/// The commands of the effects browser in one menu: preset management, favourites, "About...",
/// "Rename" (F2), "Remove" (Del) and "Collapse All". Which are shown and enabled is decided by the
/// browser model from the selected rows. "Rename" and "Remove" take their keys from the shortcut
/// set under a context of their own.
/// The text of "About...": the plug-in's name and ", V<major>.<minor>", then, after an empty
/// line, its description and its credits, each on a line of its own when it has them.
QString PluginAboutText(const ledra::AbstractPlugin& plugin);

class DazezovActions {
public:
    explicit DazezovActions(const std::shared_ptr<common::ShortcutsController>& shortcuts);
    ~DazezovActions();
    DazezovActions(const DazezovActions&) = delete;
    DazezovActions& operator=(const DazezovActions&) = delete;

    QMenu* Menu() const;
    QAction* ReloadAllPresetsAction() const;
    QAction* ImportPresetsAction() const;
    QAction* ExportPresetsAction() const;
    QAction* AddToFavoritesAction() const;
    QAction* RemoveFromFavoritesAction() const;
    QAction* ClearRecentsAction() const;
    /// The separator after "Clear Recents".
    QAction* ManagementSeparator() const;
    QAction* AboutAction() const;
    QAction* RenameAction() const;
    QAction* RemoveAction() const;
    QAction* OpenFileLocationAction() const;
    /// The separator before "Collapse All".
    QAction* FileSeparator() const;
    QAction* CollapseAllAction() const;
    /// The context the two keyboard commands are registered under.
    const qvtl::QvID& Context() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::effects
