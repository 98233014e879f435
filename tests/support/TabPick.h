#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace zdtest {

/// Clicks the tab `index` on the bar of `tabs`, as a user brings its page to the front; true when
/// the bar shows that tab and its page is then the current one.
inline bool ClickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs ? tabs->tabBar() : nullptr;
    if (!bar || index < 0 || index >= bar->count()
        || !QTest::qWaitFor([&] { return bar->isVisible() && !bar->tabRect(index).isEmpty(); }, 5000))
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    return QTest::qWaitFor([&] { return tabs->currentIndex() == index; }, 5000);
}

} // namespace zdtest
