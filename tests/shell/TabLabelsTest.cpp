// The panel tabs of the default layout on a full-HD screen show their whole titles; a tab strip
// too narrow for its tabs scrolls them instead of cutting their titles.

#include "MainAppWindowFixture.h"

#include "engines/kivo/ElidedLabel.h"
#include "shell/DazezovScreen.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"

#include <QScrollArea>
#include <QToolButton>

#include <iostream>

using namespace kesp::ui;

namespace {

TEST(TabLabels, TheDefaultLayoutOnAFullHdScreenCutsNoTitle)
{
    Editor editor;
    editor.window->resize(1920, 1040);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    QTest::qWait(300);
    QStringList cut;
    int barsWithRoom = 0;
    int barsThatScroll = 0;
    for (TabBar* bar : screen->findChildren<TabBar*>()) {
        if (!bar->isVisible())
            continue;
        int needed = 0;
        const QList<Tab*> tabs = bar->findChildren<Tab*>();
        for (const Tab* tab : tabs)
            needed += tab->sizeHint().width() + 3;
        const bool room = needed <= bar->width();
        barsWithRoom += room ? 1 : 0;
        // A strip too narrow for its tabs keeps them whole and scrolls.
        const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        int shownScrollButtons = 0;
        for (const QToolButton* button : buttons)
            shownScrollButtons +=
                button->property("special-style").toString() == "tab-bar-scroll-button" && button->isVisible() ? 1 : 0;
        if (!room) {
            ++barsThatScroll;
            EXPECT_EQ(shownScrollButtons, 2) << "a bar of " << bar->width() << " px for tabs of " << needed;
        }
        for (const Tab* tab : tabs) {
            const auto* label = tab->findChild<kivo::ElidedLabel*>();
            if (!label || !tab->isVisibleTo(bar))
                continue;
            const QString shown = label->ElidedText();
            if (shown != label->text())
                cut << QString("%1 as \"%2\" (bar %3 wide, tabs need %4)")
                           .arg(label->text(), shown)
                           .arg(bar->width())
                           .arg(needed);
        }
    }
    EXPECT_GE(barsWithRoom, 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    std::cout << barsThatScroll << " strip(s) scroll at the default layout\n";
}

} // namespace
