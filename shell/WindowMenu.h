#pragma once

#include "common/PanelType.h"

#include <QMenu>

#include <map>
#include <memory>

namespace kesp::ui::common {

/// The "Window" menu of the header: the workspaces submenu, then one checkable entry per panel
/// type the user may open or close, sorted by text. It keeps no panel state: the main window calls
/// `Update` from its `aboutToShow` handler with the current screen type and whether each listed
/// panel is open, and opens or closes panels on `PanelWasChecked`.
class WorkspacesMenu;

class WindowMenu : public QMenu {
    Q_OBJECT

public:
    /// The panel types with an entry, in the order their entries are made.
    static const std::vector<std::pair<PanelType, const char*>>& PanelEntries();

    explicit WindowMenu(QWidget* parent = nullptr);
    ~WindowMenu() override;

    /// Rebuilds the menu, the workspaces submenu included. Entries are enabled only on the effects
    /// screen (2). `openState` must
    /// hold every code of `PanelEntries`: a missing one throws std::out_of_range.
    void Update(int screenType, const std::map<int, bool>& openState);
    WorkspacesMenu* WorkspacesSubmenu() const;

signals:
    void PanelWasChecked(kesp::ui::common::PanelType panelType, bool isChecked);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
