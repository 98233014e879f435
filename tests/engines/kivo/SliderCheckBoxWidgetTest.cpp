#include "engines/kivo/SliderCheckBoxWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kesp::ui::kivo::SliderCheckBoxWidget;

TEST(SliderCheckBoxWidget, ClicksToggleAndTheTextWidensIt)
{
    SliderCheckBoxWidget toggle;
    EXPECT_TRUE(toggle.isCheckable());
    EXPECT_FALSE(toggle.isChecked());
    const int bare = toggle.sizeHint().width();
    toggle.setText("Learn");
    EXPECT_GT(toggle.sizeHint().width(), bare + toggle.fontMetrics().horizontalAdvance("Learn") - 1);
    EXPECT_EQ(toggle.minimumSizeHint(), toggle.sizeHint());

    toggle.resize(toggle.sizeHint());
    toggle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle));
    QSignalSpy toggled(&toggle, &SliderCheckBoxWidget::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, toggle.height() / 2));
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, toggle.height() / 2));
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_FALSE(toggled[1][0].toBool());
    toggle.setChecked(true);
    toggle.repaint(); // paints the checked state without complaint
    EXPECT_TRUE(toggle.isChecked());
}
