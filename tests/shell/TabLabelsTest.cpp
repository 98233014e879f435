// The panel tabs of the default layout on a full-HD screen show their whole titles; a tab strip
// elides only when its tabs cannot fit.

#include "MainAppWindowFixture.h"

#include "engines/kivo/ElidedLabel.h"
#include "shell/DazezovScreen.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"

#include <QScrollArea>

using namespace kesp::ui;

namespace {

TEST(TabLabels, TheDefaultLayoutOnAFullHdScreenCutsNoTitle)
{
    Editor editor;
    editor.window->resize(1920, 1040);
    editor.window->NewProject();
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    QTest::qWait(300);
    QStringList cut;
    int barsWithRoom = 0;
    for (TabBar* bar : screen->findChildren<TabBar*>()) {
        if (!bar->isVisible())
            continue;
        int needed = 0;
        const QList<Tab*> tabs = bar->findChildren<Tab*>();
        for (const Tab* tab : tabs)
            needed += tab->sizeHint().width() + 3;
        // A strip whose tabs cannot all fit elides them.
        barsWithRoom += needed <= bar->width() ? 1 : 0;
        for (const Tab* tab : tabs) {
            const auto* label = tab->findChild<kivo::ElidedLabel*>();
            if (!label || !tab->isVisible())
                continue;
            const QString shown = label->ElidedText();
            if (shown != label->text() && needed <= bar->width())
                cut << QString("%1 as \"%2\" (bar %3 wide, tabs need %4)")
                           .arg(label->text(), shown)
                           .arg(bar->width())
                           .arg(needed);
        }
    }
    EXPECT_GE(barsWithRoom, 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}

} // namespace
