#pragma once

#include "shell/WorkspaceInfo.h"

#include <QMenu>

#include <memory>

namespace kesp::ui::common {

/// The "Workspaces" submenu of the Window menu: the saved screen layouts of the effects screen,
/// preset workspaces first and the user's own after them (each group sorted by name, locale-aware),
/// then "Save Workspace...", "Delete Workspace..." and "Reset Workspace". It carries nothing out
/// itself: choosing a workspace emits `OpenWorkspace` with a copy of its record taken when the
/// menu was built, and the commands emit their signals. Rebuilt by `Populate` each time the Window
/// menu is about to show.
class WorkspacesMenu : public QMenu {
    Q_OBJECT

public:
    explicit WorkspacesMenu(QWidget* parent = nullptr);
    ~WorkspacesMenu() override;

    /// Rebuilds the menu for the screen type (0 home, 2 effects) from the workspace files.
    void Populate(int screenType);

    QAction* SaveAction() const;
    QAction* DeleteAction() const;
    QAction* ResetAction() const;

signals:
    void OpenWorkspace(kesp::ui::common::WorkspaceInfo workspace);
    void SaveWorkspace();
    void DeleteWorkspace();
    void ResetWorkspace();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
