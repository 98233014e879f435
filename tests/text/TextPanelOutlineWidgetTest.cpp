// One outline row: an equal width or colour (also from the pipette) emits nothing, a loaded
// outline emits nothing, the remove button always emits and marks the row; the width shows two
// decimals, steps by 0.01 and stops at 1024.

#include "text/TextPanelOutlineWidget.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using kesp::ui::common::TextPanelOutlineWidget;

// The cases share one row and run in order, so each expected count rests on the state the earlier
// ones left. The initial width 4 and red make the first three actions repeats. The load then moves
// the row to 7.5 and green, which makes blue a real change. Reordering the cases changes the
// counts.
TEST(TextPanelOutlineWidgetTest, OnlyRealChangesAndRemoveEmit)
{
    TextPanelOutlineWidget row;
    auto& c = row.Controls();
    EXPECT_DOUBLE_EQ(c.model->Width(), 4.0);
    EXPECT_EQ(c.model->Color(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(c.doubleSpinBoxFontOutlineSize->value(), 4.0);
    EXPECT_EQ(c.fontOutlineColor->Color(), QColor(Qt::red));
    QSignalSpy changed(&row, &TextPanelOutlineWidget::OutlineChanged);
    struct Case {
        const char* name;
        std::function<void()> act;
        // Signals expected from this action alone, since the spy is cleared before each case.
        int emitted;
    };
    const Case cases[] = {
        {"the same width", [&] { c.model->setData(c.model->index(0), 4.0); }, 0},
        {"the same colour", [&] { c.model->setData(c.model->index(1), QColor(Qt::red)); }, 0},
        {"the pipette's same colour", [&] { emit c.toolButtonFontOutlineColorPipette->ColorChanged(Qt::red); }, 0},
        {"a reset load", [&] { c.model->Load(7.5, QColor(Qt::green)); }, 0},
        {"the pipette's new colour", [&] { emit c.toolButtonFontOutlineColorPipette->ColorChanged(Qt::blue); }, 1},
        {"a step of the width box", [&] { c.doubleSpinBoxFontOutlineSize->stepBy(1); }, 1},
        {"another role", [&] { c.model->setData(c.model->index(0), 9.0, Qt::ToolTipRole); }, 0},
    };
    for (const Case& k : cases) {
        changed.clear();
        k.act();
        EXPECT_EQ(changed.count(), k.emitted) << k.name;
    }
    // The load set 7.5 and one step added 0.01. Box and model agreeing shows that the load reached
    // the box and the step reached the model, while the tooltip-role write of 9.0 left no trace.
    EXPECT_DOUBLE_EQ(c.doubleSpinBoxFontOutlineSize->value(), 7.51);
    EXPECT_DOUBLE_EQ(c.model->Width(), 7.51);
    EXPECT_EQ(c.model->Color(), QColor(Qt::blue));
    EXPECT_FALSE(c.removeRequested);
    changed.clear();
    row.show();
    // Removal goes out through the same signal as an edit, so the flag is what tells a listener
    // the two apart.
    QTest::mouseClick(c.toolButtonRemoveOutline, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(c.removeRequested);
}

TEST(TextPanelOutlineWidgetTest, WidthShowsTwoDecimalsUpTo1024)
{
    TextPanelOutlineWidget row;
    auto* width = row.Controls().doubleSpinBoxFontOutlineSize;
    EXPECT_DOUBLE_EQ(width->singleStep(), 0.01);
    EXPECT_DOUBLE_EQ(width->maximum(), 1024.0);
    width->setValue(3.14159);
    EXPECT_EQ(width->text(), QStringLiteral("3.14"));
    // A value above the maximum is clamped, not refused, so 5000 becomes 1024.
    width->setValue(5000.0);
    EXPECT_DOUBLE_EQ(width->value(), 1024.0);
    EXPECT_EQ(row.Controls().toolButtonRemoveOutline->toolTip(), QStringLiteral("Remove Outline"));
    // Rows 0 and 1 hold the width and the colour; an index past them yields an invalid variant.
    EXPECT_FALSE(row.Controls().model->data(row.Controls().model->index(2)).isValid());
}
