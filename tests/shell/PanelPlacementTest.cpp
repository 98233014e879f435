// Panels opened from the Window menu take their place in the layout beside the others.

#include "MainAppWindowFixture.h"

#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"

#include <QAction>

using namespace kesp::ui;

namespace {

/// Opens the Window menu from the menu bar and reads whether it offers `text` and, if so, whether
/// the entry is ticked.
bool ReadWindowMenuEntry(Editor& editor, const QString& text, bool* offered, bool* ticked)
{
    *offered = false;
    *ticked = false;
    return editor.ShowFromMenuBar(editor.window->Header()->menuWindow, {}, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->text() == text) {
                *offered = true;
                *ticked = action->isChecked();
            }
        }
    });
}

/// Waits until the screen's layout has settled: the widget's size stays the same over several
/// looks in a row (a slow machine lays the screen out over more event-loop turns).
void Settle(const QWidget* widget)
{
    QSize last(-1, -1);
    int same = 0;
    for (int look = 0; look < 100 && same < 3; ++look) {
        QTest::qWait(100);
        same = widget->size() == last ? same + 1 : 0;
        last = widget->size();
    }
}

TEST(PanelPlacement, APanelTickedInTheWindowMenuOpensBesideTheOthersAndGoesWhenUnticked)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    AbstractPanel* viewer = screen->PanelManager().Panel(common::PanelTypeViewer);
    ASSERT_TRUE(viewer);
    Settle(viewer);
    ASSERT_TRUE(viewer->isVisible());
    const QSize viewerBefore = viewer->size();

    const struct {
        const char* entry;
        common::PanelType type;
    } rows[] = {{"History", common::PanelTypeHistory}, {"Scopes", common::PanelTypeScopes}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        bool offered = false;
        bool ticked = false;
        ASSERT_TRUE(ReadWindowMenuEntry(editor, row.entry, &offered, &ticked)) << "Window menu";
        ASSERT_TRUE(offered);
        EXPECT_FALSE(ticked);
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {row.entry}))
            << "Window > " << row.entry;
        Settle(viewer);
        AbstractPanel* panel = screen->PanelManager().Panel(row.type);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->window(), editor.window.get());
        // The viewer and the other panels stay in view; the new panel takes a share of the
        // screen, not all of it.
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_GT(viewer->width(), 100);
        EXPECT_GT(viewer->height(), 100);
        EXPECT_LT(panel->width(), screen->width() * 3 / 4) << panel->width() << " of " << screen->width();
        EXPECT_LT(panel->height(), screen->height() + 1);
        // The start panel is always its container's visible tab.
        AbstractPanel* start = screen->PanelManager().Panel(common::PanelTypeStart);
        EXPECT_TRUE(start && start->isVisible());
        EXPECT_GT(start->width(), 100);

        // Unticked, it goes and the viewer has its room back.
        ASSERT_TRUE(ReadWindowMenuEntry(editor, row.entry, &offered, &ticked)) << "Window menu";
        ASSERT_TRUE(offered);
        EXPECT_TRUE(ticked);
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {row.entry}))
            << "Window > " << row.entry;
        Settle(viewer);
        EXPECT_FALSE(screen->PanelManager().Contains(row.type));
        EXPECT_TRUE(viewer->isVisible());
        // (within the width of a splitter, which the emptied side leaves behind)
        EXPECT_NEAR(viewer->width(), viewerBefore.width(), 4);
        EXPECT_NEAR(viewer->height(), viewerBefore.height(), 4);
    }
}

} // namespace
