// The two editors of the Materials tab that are its own: the Fresnel colour with its metal
// presets, and the editor across a material's top row (name, override toggle, Rename, Reset).

#include "common/rows/TreeItem.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/InLineEdit.h"
#include "media/model3d/FresnelEditorWidget.h"
#include "media/model3d/Model3DMaterialWidget.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
using Point = qvtl::matl::QvPoint3_32f;

namespace {

QStringList Entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

/// The points the editor emits, in order.
std::shared_ptr<std::vector<Point>> Record(FresnelEditorWidget& editor)
{
    // Shared because the connected lambda keeps its own copy of the pointer. The vector therefore
    // stays valid for the signal handler even if the caller drops the returned one.
    auto points = std::make_shared<std::vector<Point>>();
    QObject::connect(&editor, &FresnelEditorWidget::PointChanged, [points](Point p) { points->push_back(p); });
    return points;
}

} // namespace

TEST(FresnelEditorWidget, OffersThePresetsByNameAfterCustom)
{
    FresnelEditorWidget editor;
    EXPECT_EQ(editor.objectName(), "FresnelEditorWidget");
    EXPECT_EQ(Entries(editor.Presets()),
              (QStringList{"Custom", "Aluminum", "Chromium", "Cobalt", "Copper", "Gold", "Nickel", "Platinum", "Silver",
                           "Titanium"}));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_DOUBLE_EQ(editor.SpinBox(axis)->minimum(), 0.0);
        EXPECT_DOUBLE_EQ(editor.SpinBox(axis)->maximum(), 1.0);
        EXPECT_EQ(editor.SpinBox(axis)->DisplayDecimals(), 3);
        EXPECT_EQ(editor.SpinBox(axis)->property("special-style").toString(), "property-spinbox");
    }
}

TEST(FresnelEditorWidget, ShowsThePresetItsValuesEqualAtThreeDecimals)
{
    FresnelEditorWidget editor;
    auto changed = Record(editor);
    struct Case {
        Point point;
        const char* shown;
    };
    // A preset is shown when all three components round to the same thousandths. 0.9716, 0.9597,
    // 0.9154 gives 0.972, 0.960, 0.915, as Silver does. Raising the first to 0.9726 gives 0.973,
    // and that one component is enough to fall back to Custom.
    const Case cases[] = {
        {{1.0f, 0.765557f, 0.336057f}, "Gold"},
        // Silver is 0.971519, 0.959915, 0.915324: the same at three decimals.
        {{0.9716f, 0.9597f, 0.9154f}, "Silver"},
        {{0.9726f, 0.9597f, 0.9154f}, "Custom"},
        {{0.5f, 0.5f, 0.5f}, "Custom"},
        {{0.549585f, 0.556114f, 0.554256f}, "Chromium"},
    };
    for (const Case& c : cases) {
        editor.SetPoint(c.point);
        EXPECT_EQ(editor.Presets()->currentText(), c.shown) << c.shown;
        // Matching a preset only picks the name in the box. The point is expected back as it was
        // set and is not replaced by the preset's own components.
        EXPECT_EQ(editor.Point(), c.point);
    }
    EXPECT_EQ(changed->size(), 0u) << "SetPoint shows a point without a signal";
}

TEST(FresnelEditorWidget, ChoosingAPresetSetsItsComponentsOneByOne)
{
    FresnelEditorWidget editor;
    // Every component differs from Gold's, so choosing Gold has to move all three spin boxes.
    editor.SetPoint({0.5f, 0.5f, 0.5f});
    auto changed = Record(editor);
    editor.Presets()->setCurrentText("Gold");
    // The number of signals is left open between one and three, because the components are set in
    // turn and points on the way may be emitted. Only the last point is fixed: it must be the
    // whole preset.
    ASSERT_GE(changed->size(), 1u);
    EXPECT_LE(changed->size(), 3u);
    EXPECT_EQ(changed->back(), (Point{1.0f, 0.765557f, 0.336057f}));
    EXPECT_EQ(editor.Point(), (Point{1.0f, 0.765557f, 0.336057f}));
    EXPECT_EQ(editor.Presets()->currentText(), "Gold");

    // Drops the points recorded for Gold, so the next count covers only the switch to Custom.
    changed->clear();
    editor.Presets()->setCurrentText("Custom");
    EXPECT_EQ(changed->size(), 0u) << "Custom changes nothing";
    EXPECT_EQ(editor.Point(), (Point{1.0f, 0.765557f, 0.336057f}));
}

TEST(FresnelEditorWidget, ASpinChangeEmitsUnlessItIsWithinTheTolerance)
{
    FresnelEditorWidget editor;
    editor.SetPoint({0.25f, 0.5f, 0.75f});
    auto changed = Record(editor);
    // 0.500001 is one millionth away from the 0.5 already held, which counts as no change. The
    // step to 0.6 below is a real one.
    editor.SpinBox(1)->setValue(0.500001);
    EXPECT_EQ(changed->size(), 0u);
    editor.SpinBox(1)->setValue(0.6);
    ASSERT_EQ(changed->size(), 1u);
    // The signal carries the whole point, with the untouched first and third components as they
    // were set.
    EXPECT_EQ(changed->at(0), (Point{0.25f, 0.6f, 0.75f}));
    EXPECT_EQ(editor.Presets()->currentText(), "Custom");
}

TEST(Model3DMaterialWidget, TheNameRefusesTheNineCharactersAndBlanksCommitNothing)
{
    const auto item = TreeItem::CreateGroupItem("Skin", 2101, 4099);
    Model3DMaterialWidget widget(item);
    EXPECT_EQ(widget.objectName(), "Model3DMaterialWidget");
    EXPECT_EQ(widget.Item(), item);
    kesp::ui::kivo::InLineEdit* name = widget.NameEdit();
    ASSERT_TRUE(name->validator());
    // Each character sits inside an otherwise good name, such as "Ro/bot", so it alone causes the
    // refusal. Invalid, unlike Intermediate, makes a line edit drop the keystroke.
    for (QString bad : {"/", ":", "*", "?", "\"", "<", ">", "\\", "|"}) {
        QString text = "Ro" + bad + "bot";
        int position = 0;
        EXPECT_EQ(name->validator()->validate(text, position), QValidator::Invalid) << bad.toStdString();
    }
    // Empty and blank text must pass the validator, or the user could not clear the field while
    // typing. Blank names are stopped later, in SlotNameChanged.
    for (QString good : {"", "Robot skin 2", "  "}) {
        int position = 0;
        EXPECT_EQ(name->validator()->validate(good, position), QValidator::Acceptable) << good.toStdString();
    }

    QSignalSpy named(&widget, &Model3DMaterialWidget::SignalNameChanged);
    name->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    name->clear();
    // Typed key by key, so the validator judges each character by itself: the colon and the slash
    // are dropped and the letters around them stay.
    QTest::keyClicks(name, "Me:tal/");
    EXPECT_EQ(name->text(), "Metal") << "refused characters are not typed";
    name->setText("   ");
    // The slot is called directly to commit the text. Three spaces leave nothing after trimming,
    // so no signal goes out, while " Steel " below sends one.
    widget.SlotNameChanged();
    EXPECT_EQ(named.count(), 0);
    name->setText(" Steel ");
    widget.SlotNameChanged();
    EXPECT_EQ(named.count(), 1);
}

TEST(Model3DMaterialWidget, TheToggleAndTheMenuSayWhatTheUserDid)
{
    Model3DMaterialWidget widget(TreeItem::CreateGroupItem("Skin", 2101, 4099));
    QSignalSpy toggled(&widget, &Model3DMaterialWidget::SignalMaterialOverrideChanged);
    QSignalSpy reset(&widget, &Model3DMaterialWidget::SignalResetGroup);
    EXPECT_EQ(widget.OverrideButton()->objectName(), "overrideMaterialToolButton");
    EXPECT_EQ(widget.OverrideAction()->toolTip(), "Override Material in the timeline");
    widget.show();
    QTest::mouseClick(widget.OverrideButton(), Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 1);
    // The click goes to the button, yet the checked state is read from the action, so the two must
    // stay linked.
    EXPECT_TRUE(widget.OverrideAction()->isChecked());

    // With this policy Qt builds the context menu from the widget's own actions, so their order in
    // actions() is the menu order and the indexes used below depend on it.
    EXPECT_EQ(widget.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(widget.actions().size(), 2);
    EXPECT_EQ(widget.actions()[0]->text(), "Rename");
    EXPECT_EQ(widget.actions()[1]->text(), "Reset");
    widget.actions()[0]->trigger();
    EXPECT_TRUE(widget.NameEdit()->IsEditing());
    widget.actions()[1]->trigger();
    EXPECT_EQ(reset.count(), 1);
}
