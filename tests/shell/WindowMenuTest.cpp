#include "shell/WindowMenu.h"
#include "shell/WorkspacesMenu.h"

#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

std::map<int, bool> AllClosedBut(int open)
{
    std::map<int, bool> state;
    for (const auto& entry : WindowMenu::PanelEntries())
        state[entry.first] = entry.first == open;
    return state;
}

QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QString("|") : action->text());
    return texts;
}

} // namespace

TEST(WindowMenu, EntriesSortedEnabledOnTheEffectsScreenOnly)
{
    WindowMenu menu;
    const QStringList expected{"Workspaces", "|",       "360 Viewer", "Audio Mixer", "Controls", "Dazezov",
                               "Export",     "History", "Layer",      "Layout",      "Library",  "Lifetime",
                               "Meters",     "Scopes",  "Track",      "Trimmer"};
    const struct {
        int screen;
        bool enabled;
    } rows[] = {{2, true}, {0, false}};
    for (const auto& row : rows) {
        menu.Update(row.screen, AllClosedBut(PanelTypeHistory));
        menu.Update(row.screen, AllClosedBut(PanelTypeHistory)); // repeated openings keep one set
        EXPECT_EQ(Texts(menu), expected) << row.screen;
        EXPECT_EQ(menu.actions()[0]->menu(), menu.WorkspacesSubmenu());
        EXPECT_EQ(menu.WorkspacesSubmenu()->isEnabled(), row.enabled);
        QStringList checked;
        for (QAction* action : menu.actions().mid(2)) {
            EXPECT_EQ(action->isEnabled(), row.enabled) << action->text().toStdString();
            EXPECT_TRUE(action->isCheckable());
            if (action->isChecked())
                checked << action->text();
        }
        EXPECT_EQ(checked, QStringList{"History"}) << "open states show on every screen";
    }
    EXPECT_EQ(menu.WorkspacesSubmenu()->property("tracked-menu-name").toString(), "workspaces");
    EXPECT_EQ(menu.WorkspacesSubmenu()->property("tracked-menu-parent-name").toString(), "window");
    EXPECT_TRUE(menu.WorkspacesSubmenu()->property("track-menu").toBool());
}

TEST(WindowMenu, ClicksEmitTheTypeAndTheNewState)
{
    WindowMenu menu;
    menu.Update(2, AllClosedBut(PanelTypeHistory));
    std::vector<std::pair<PanelType, bool>> checked;
    QObject::connect(&menu, &WindowMenu::PanelWasChecked,
                     [&checked](PanelType type, bool isChecked) { checked.emplace_back(type, isChecked); });
    const auto find = [&menu](const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    find("History")->trigger();
    find("360 Viewer")->trigger();
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(checked[0].first, PanelTypeHistory);
    EXPECT_FALSE(checked[0].second);
    EXPECT_EQ(checked[1].first, PanelTypePreview360);
    EXPECT_TRUE(checked[1].second);
}

TEST(WindowMenu, AMapWithoutEveryPanelIsRefused)
{
    WindowMenu menu;
    std::map<int, bool> partial = AllClosedBut(0);
    partial.erase(PanelTypeLibrary);
    EXPECT_THROW(menu.Update(2, partial), std::out_of_range);
}

TEST(WindowMenu, EveryOpeningRefillsTheWorkspacesSubmenu)
{
    WindowMenu menu;
    WorkspacesMenu* workspaces = menu.WorkspacesSubmenu();
    EXPECT_TRUE(workspaces->actions().isEmpty()) << "empty until the first opening";
    EXPECT_EQ(workspaces->title(), "Workspaces");
    int saves = 0;
    QObject::connect(workspaces, &WorkspacesMenu::SaveWorkspace, [&saves] { ++saves; });
    for (int i = 0; i < 3; ++i)
        menu.Update(2, AllClosedBut(0));
    ASSERT_FALSE(workspaces->actions().isEmpty());
    EXPECT_EQ(workspaces->actions().last(), workspaces->ResetAction());
    EXPECT_TRUE(workspaces->SaveAction()->isEnabled());
    workspaces->SaveAction()->trigger();
    EXPECT_EQ(saves, 1);
    menu.Update(0, AllClosedBut(0));
    EXPECT_FALSE(workspaces->SaveAction()->isEnabled());
    EXPECT_FALSE(workspaces->isEnabled());
}
