// The Text panel's form as built: every named control's class, style properties, texts, tool
// tips, ranges and check states in one table; the tab order; the font boxes without a current
// item; and the two expansion labels, named the other way round from what they show.

#include "text/TextPanelWidget.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::TextPanelWidget;

namespace {

// One row of the control table: the object name to look up and what the built widget must report.
// The three int columns are -1 for a widget that is not a button, and the button checks run just
// when `checkable` is 0 or more, so a button's row needs real values in all three.
struct Control {
    const char* name;
    const char* className;
    const char* toolTip; // null: not checked
    // A null skips the icon comparison, in the same way as a null tool tip.
    const char* iconImage; // null: none expected
    int checkable; // -1 not a button; 0 / 1
    // Compared with autoExclusive(), Qt's flag under which checking one button unchecks the others
    // of its set.
    int exclusive; // -1 not a button
    int checked; // -1 not a button
};

// Rows are found by object name, so their order does not matter. The alignment buttons form two
// exclusive sets, and each starts with one button checked: Top for the vertical set and Left for
// the horizontal one. The case, line and script buttons are checkable without that flag, so the
// flag does not keep All Caps and Small Caps apart.
const Control kControls[] = {
    {"toolButtonAllCaps", "QToolButton", "All Caps", "uppercase", 1, 0, 0},
    {"toolButtonSmallCaps", "QToolButton", "Small Caps", "smallcaps", 1, 0, 0},
    {"toolButtonTitleCase", "QToolButton", "Start Case", "capitalize", 1, 0, 0},
    {"toolButtonLowerCase", "QToolButton", "Lower Case", "lowercase", 1, 0, 0},
    {"toolButtonUnderline", "QToolButton", "Underline", "underline", 1, 0, 0},
    {"toolButtonStrikethrough", "QToolButton", "Strikethrough", "strikethrough", 1, 0, 0},
    {"toolButtonSuperscript", "QToolButton", "Superscript", "superscirpt", 1, 0, 0},
    {"toolButtonSubscript", "QToolButton", "Subscript", "subscript", 1, 0, 0},
    {"toolButtonAlignTop", "QToolButton", "Top Alignment", "text-top-align", 1, 1, 1},
    {"toolButtonAlignMiddle", "QToolButton", "Middle Alignment", "text-middle-align", 1, 1, 0},
    {"toolButtonAlignBottom", "QToolButton", "Bottom Alignment", "text-bottom-align", 1, 1, 0},
    {"toolButtonAlignLeft", "QToolButton", "Left Alignment", "text-left-align", 1, 1, 1},
    {"toolButtonAlignCenter", "QToolButton", "Center Alignment", "text-center-align", 1, 1, 0},
    {"toolButtonAlignRight", "QToolButton", "Right Alignment", "text-right-align", 1, 1, 0},
    {"toolButtonAlignLeftJustify", "QToolButton", "Left Justify Alignment", "text-left-justified", 1, 1, 0},
    {"toolButtonAlignCenterJustify", "QToolButton", "Center Justify Alignment", "text-center-justified", 1, 1, 0},
    {"toolButtonAlignRightJustify", "QToolButton", "Right Justify Alignment", "text-right-justified", 1, 1, 0},
    {"toolButtonAlignJustify", "QToolButton", "Justify Alignment", "text-justified", 1, 1, 0},
    // Built unchecked; the panel's start values then show the expansion linked.
    {"toolButtonExpansionLinked", "QToolButton", "Enable Individual Expansion", nullptr, 1, 1, 1},
    {"toolButtonAddOutline", "kesp::ui::common::ElidedToolButton", "Add Outline", "add", 0, 0, 0},
    {"toolButtonFontColorPipette", "kesp::ui::kivo::ColorPickerToolButton", "Pick a color on screen", "pipette", 0, 0,
     0},
    {"toolButtonBackgroundColorPipette", "kesp::ui::kivo::ColorPickerToolButton", "Pick a color on screen", "pipette",
     0, 0, 0},
    {"fontColor", "kesp::ui::kivo::ColorBlockWidget", nullptr, nullptr, -1, -1, -1},
    {"backgroundColor", "kesp::ui::kivo::ColorBlockWidget", nullptr, nullptr, -1, -1, -1},
    {"listViewOutlines", "kesp::ui::common::TextOutlineListView", nullptr, nullptr, -1, -1, -1},
    {"comboBoxFontFamily", "QComboBox", nullptr, nullptr, -1, -1, -1},
    {"comboBoxFontStyle", "QComboBox", nullptr, nullptr, -1, -1, -1},
    {"comboBoxStrokeOrder", "QComboBox", nullptr, nullptr, -1, -1, -1},
    {"labelFontFamily", "QLabel", "Font", nullptr, -1, -1, -1},
    {"labelFontSize", "QLabel", "Font Size", nullptr, -1, -1, -1},
    {"labelFontColor", "QLabel", "Font Color", nullptr, -1, -1, -1},
    {"labelFontOutlineSize1", "QLabel", "Outline", nullptr, -1, -1, -1},
    {"labelFontOutlineSize2", "QLabel", "Outline", nullptr, -1, -1, -1},
    {"labelLineHeight", "QLabel", "Line Spacing", nullptr, -1, -1, -1},
    {"labelLetterSpacing", "QLabel", "Character Spacing", nullptr, -1, -1, -1},
    {"labelVerticalScale", "QLabel", "Vertical Scale", nullptr, -1, -1, -1},
    {"labelHorizontalScale", "QLabel", "Horizontal Scale", nullptr, -1, -1, -1},
    {"labelBaselineShift", "QLabel", "Baseline Shift", nullptr, -1, -1, -1},
    {"labelIndentLeft", "QLabel", "Left Indentation", nullptr, -1, -1, -1},
    {"labelIndentRight", "QLabel", "Right Indentation", nullptr, -1, -1, -1},
    {"labelIndentTop", "QLabel", "Top Indentation", nullptr, -1, -1, -1},
    {"labelIndentBottom", "QLabel", "Bottom Indentation", nullptr, -1, -1, -1},
    {"labelIndentFirstLine", "QLabel", "First Line Indentation", nullptr, -1, -1, -1},
    {"labelSpaceBeforeParagraph", "QLabel", "Gap Before Paragraph", nullptr, -1, -1, -1},
    {"labelSpaceAfterParagraph", "QLabel", "Gap After Paragraph", nullptr, -1, -1, -1},
    {"labelBackgroundColor", "QLabel", "Background Color", nullptr, -1, -1, -1},
    {"labelBackgroundOpacity", "QLabel", "Background Opacity", nullptr, -1, -1, -1},
    {"labelBackgroundRoundness", "QLabel", "Background Corners", nullptr, -1, -1, -1},
    {"labelBackgroundExpansionY", "QLabel", "Background X-Axis Expansion", nullptr, -1, -1, -1},
    {"labelBackgroundExpansionX", "QLabel", "Background Y-Axis Expansion", nullptr, -1, -1, -1},
};

// The limits of one spin box. The numbers are doubles so that integer and floating-point boxes can
// share a table. For a QSpinBox the test compares just `minimum` and `maximum`, converted to int;
// `step`, `decimals` and `suffix` count for a QDoubleSpinBox.
struct Range {
    const char* name;
    double minimum;
    double maximum;
    double step;
    int decimals; // -1: not checked
    const char* suffix;
};

// Line height, both scales and both background expansions start at 1, so none of them can be set
// to zero, while letter spacing, baseline shift and the first line indent accept negative values.
// The other four indent boxes are not listed here; the test checks their maximum separately.
const Range kRanges[] = {
    {"spinBoxFontSize", 1, 1024, 1, -1, ""},
    {"doubleSpinBoxLineHeight", 1, 1000, 1, 1, "%"},
    {"doubleSpinBoxLetterSpacing", -1000, 10000, 1, 0, "%"},
    {"doubleSpinBoxVerticalScale", 1, 1000, 1, 1, "%"},
    {"doubleSpinBoxHorizontalScale", 1, 1000, 1, 1, "%"},
    {"doubleSpinBoxBaselineShift", -1000, 1000, 1, 1, "%"},
    {"doubleSpinBoxIndentFirstLine", -4096, 4096, 1, -1, ""},
    {"doubleSpinBoxBackgroundRoundness", 0, 2000, 1, 0, "%"},
    {"doubleSpinBoxBackgroundExpansionX", 1, 4000, 1, 1, "%"},
    {"doubleSpinBoxBackgroundExpansionY", 1, 4000, 1, 1, "%"},
};

} // namespace

// Compares the state the panel has straight after construction, before any input or timeline. The
// tables drive two loops, and the checks between and after them cover what does not fit a column.
// Most checks are EXPECT with the control's name in the message, so one run can report several
// mismatches.
TEST(TextPanelFormTest, EveryNamedControlIsBuiltAsDescribed)
{
    // The panel has no parent, so the pointer owns it, and its child widgets are destroyed with
    // it.
    auto panel = std::make_unique<TextPanelWidget>(nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("TextPanelWidget"));
    EXPECT_EQ(panel->property("fill-background").toString(), QStringLiteral("panel"));
    for (const Control& c : kControls) {
        // findChild searches all levels below the panel, so a control may move to another
        // container without a change here, but its object name must stay.
        QWidget* widget = panel->findChild<QWidget*>(QString::fromLatin1(c.name));
        // This one is an ASSERT because the lines below dereference the widget.
        ASSERT_NE(widget, nullptr) << c.name;
        // The meta-object names the most derived class that has Q_OBJECT. A plain QToolButton in
        // place of an ElidedToolButton would therefore fail here, although a cast to QToolButton
        // accepts both.
        EXPECT_STREQ(widget->metaObject()->className(), c.className) << c.name;
        if (c.toolTip) {
            EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.toolTip)) << c.name;
        }
        if (c.iconImage) {
            EXPECT_EQ(widget->property("icon-image").toString(), QString::fromLatin1(c.iconImage)) << c.name;
        }
        // The cast also succeeds for classes derived from QToolButton, so the add outline button
        // goes through these checks too.
        if (auto* button = qobject_cast<QToolButton*>(widget); button && c.checkable >= 0) {
            EXPECT_EQ(button->isCheckable(), c.checkable == 1) << c.name;
            EXPECT_EQ(button->autoExclusive(), c.exclusive == 1) << c.name;
            EXPECT_EQ(button->isChecked(), c.checked == 1) << c.name;
            // The same arrow type is expected of each button in the table, so it has no column of
            // its own.
            EXPECT_EQ(button->arrowType(), Qt::LeftArrow) << c.name;
            // The add outline button is left out because it shows a text beside its icon; that
            // text is compared after the loop.
            if (QLatin1String(c.name) != QLatin1String("toolButtonAddOutline")) {
                EXPECT_TRUE(button->property("icon-only").toBool()) << c.name;
            }
        }
        // Just the resource prefix is compared for the labels in general. The two expansion labels
        // are checked further down for which picture they hold.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_TRUE(label->property("pixmap-path").toString().startsWith(QStringLiteral(":/images/images/")))
                << c.name;
        }
    }
    // These three headings have no row in the control table, so this is where their presence and
    // their style property are covered.
    for (const char* heading : {"labelCharacter", "labelParagraph", "checkBoxEnableBackground"})
        EXPECT_TRUE(panel->findChild<QWidget*>(QString::fromLatin1(heading))->property("heading").toBool()) << heading;
    // The linked button has no icon name in its table row; its style property is compared here
    // instead.
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("toolButtonExpansionLinked"))->property("special-style"),
              QStringLiteral("property-scale-linked"));
    EXPECT_EQ(panel->findChild<QToolButton*>(QStringLiteral("toolButtonAddOutline"))->text(),
              QStringLiteral("Outline"));
    // The vertical label names are swapped with respect to what they show.
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("labelBackgroundExpansionY"))
                    ->property("pixmap-path")
                    .toString()
                    .contains(QStringLiteral("horizontal")));
    // The tool tips in the table carry the same swap: this label's tip is "Background Y-Axis
    // Expansion". Renaming either label means changing its table row and these two checks
    // together.
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("labelBackgroundExpansionX"))
                    ->property("pixmap-path")
                    .toString()
                    .contains(QStringLiteral("vertical")));
    // Two labels share the tool tip "Outline"; the second one is expected to start disabled.
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("labelFontOutlineSize2"))->isEnabled());

    // The lookup goes through QAbstractSpinBox, the common base of both spin box classes, and the
    // casts then choose which properties can be read.
    for (const Range& r : kRanges) {
        auto* box = panel->findChild<QAbstractSpinBox*>(QString::fromLatin1(r.name));
        ASSERT_NE(box, nullptr) << r.name;
        if (auto* spin = qobject_cast<QSpinBox*>(box)) {
            // The table's doubles are whole numbers for this kind of box, so the conversion loses
            // nothing: 1024 stays 1024.
            EXPECT_EQ(spin->minimum(), int(r.minimum)) << r.name;
            EXPECT_EQ(spin->maximum(), int(r.maximum)) << r.name;
        } else {
            auto* dspin = qobject_cast<QDoubleSpinBox*>(box);
            // Anything that is neither a QSpinBox nor a QDoubleSpinBox ends the test here, before
            // the pointer is used.
            ASSERT_NE(dspin, nullptr) << r.name;
            EXPECT_DOUBLE_EQ(dspin->minimum(), r.minimum) << r.name;
            EXPECT_DOUBLE_EQ(dspin->maximum(), r.maximum) << r.name;
            EXPECT_DOUBLE_EQ(dspin->singleStep(), r.step) << r.name;
            // With -1 the number of decimals is left open, as for the first line indent. A 0 is a
            // real expectation: letter spacing shows whole percentages.
            if (r.decimals >= 0) {
                EXPECT_EQ(dspin->decimals(), r.decimals) << r.name;
            }
            EXPECT_EQ(dspin->suffix(), QString::fromLatin1(r.suffix)) << r.name;
        }
    }
    // For these four just the upper limit is fixed, at 4096, the same as that of the first line
    // indent in the table.
    for (const char* indent :
         {"doubleSpinBoxIndentLeft", "doubleSpinBoxIndentRight", "doubleSpinBoxIndentTop", "doubleSpinBoxIndentBottom"})
        EXPECT_DOUBLE_EQ(panel->findChild<QDoubleSpinBox*>(QString::fromLatin1(indent))->maximum(), 4096.0) << indent;

    // The position of each entry is checked as well as its text, so inserting or reordering
    // entries fails even when all three texts are still present. The count is asserted first, so a
    // fourth entry cannot go unnoticed.
    auto* stroke = panel->findChild<QComboBox*>(QStringLiteral("comboBoxStrokeOrder"));
    ASSERT_EQ(stroke->count(), 3);
    EXPECT_EQ(stroke->itemText(0), QStringLiteral("Over Fill"));
    EXPECT_EQ(stroke->itemText(1), QStringLiteral("Under Fill"));
    EXPECT_EQ(stroke->itemText(2), QStringLiteral("Centered"));
    // Before a timeline gives them fonts, both font boxes show no current item.
    EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("comboBoxFontFamily"))->currentIndex(), -1);
    EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("comboBoxFontStyle"))->currentIndex(), -1);
}

// Checks the order pair by pair: 26 names give 25 steps, each from one control to the one that
// must follow it. The step from the last control back to the first is not part of the test. The
// indents run left, top, right, bottom, and the vertical alignment buttons come after the
// paragraph gaps.
TEST(TextPanelFormTest, TabOrderRunsThroughOutlineCaseAlignmentAndIndents)
{
    auto panel = std::make_unique<TextPanelWidget>(nullptr);
    const QStringList order{"toolButtonAddOutline",
                            "toolButtonAllCaps",
                            "toolButtonSmallCaps",
                            "toolButtonTitleCase",
                            "toolButtonLowerCase",
                            "toolButtonUnderline",
                            "toolButtonStrikethrough",
                            "toolButtonSuperscript",
                            "toolButtonSubscript",
                            "toolButtonAlignLeft",
                            "toolButtonAlignCenter",
                            "toolButtonAlignRight",
                            "toolButtonAlignLeftJustify",
                            "toolButtonAlignCenterJustify",
                            "toolButtonAlignRightJustify",
                            "toolButtonAlignJustify",
                            "doubleSpinBoxIndentLeft",
                            "doubleSpinBoxIndentTop",
                            "doubleSpinBoxIndentRight",
                            "doubleSpinBoxIndentBottom",
                            "doubleSpinBoxIndentFirstLine",
                            "doubleSpinBoxSpaceBeforeParagraph",
                            "doubleSpinBoxSpaceAfterParagraph",
                            "toolButtonAlignTop",
                            "toolButtonAlignMiddle",
                            "toolButtonAlignBottom"};
    // Writing the bound as i + 1 keeps order.at(i + 1) inside the list; the last i is 24, for the
    // step from Middle to Bottom alignment.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* from = panel->findChild<QWidget*>(order.at(i));
        QWidget* to = panel->findChild<QWidget*>(order.at(i + 1));
        ASSERT_TRUE(from && to) << order.at(i).toStdString();
        // The next widget in the focus chain that takes tab focus, past the widget's own
        // children (a spin box's line edit).
        QWidget* next = from->nextInFocusChain();
        // The focus chain is a ring, so coming back to `from` ends the walk when `to` is never
        // met, and the comparison below then fails. Widgets without tab focus, such as labels, are
        // stepped over. Another control that takes tab focus stops the walk early, which is how a
        // wrong order shows up. Reaching `to` ends the walk whatever its focus policy.
        while (next != to && next != from && (!(next->focusPolicy() & Qt::TabFocus) || from->isAncestorOf(next)))
            next = next->nextInFocusChain();
        // The message names both ends of the step, as in "toolButtonAllCaps ->
        // toolButtonSmallCaps", so a failure shows which link of the order is broken.
        EXPECT_EQ(next, to) << order.at(i).toStdString() << " -> " << order.at(i + 1).toStdString();
    }
}
