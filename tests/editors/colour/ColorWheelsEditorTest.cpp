// The colour-wheels editor of a Color Wheels effect, shown on a composite shot with a real effect
// and driven by mouse events: the rows of its model, the undo entry of a wheel drag, the "S"
// groove tinted by "L", the playhead and messages about other instances.

#include "inspector/editors/colour/ColorWheelWidget.h"
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QUndoStack>

#include <string>

using namespace kesp;
using namespace kesp::ui::common;

namespace {

// Puts one Color Wheels effect on a layer of a shot and opens the editor on it. Ranges are
// numbered 0 highlights, 1 midtones, 2 shadows, and the editor's Wheel, StrengthEditor and
// LightnessEditor take that number.
class ColorWheelsEditorTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::ColorWheelsPluginID,
                                                   ledra::EffectInstance::VisualEffect, 1, L"Color Wheels");
            const char* ranges[] = {"highlights", "midtones", "shadows"};
            const char* roles[] = {"Hue", "WheelStrength", "Strength", "Lightness"};
            const float defaults[] = {0.0f, 0.0f, 1.0f, 0.5f};
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t k = 0; k < 4; ++k) {
                    // Four keys to a range, in the order of roles: r = 1, k = 3 fills keys[7] with
                    // "midtonesLightness". The names must be complete before SetPropertyNames
                    // hands them to the editor.
                    names.keys[r * 4 + k] = std::string(ranges[r]) + roles[k];
                    effect->Properties()->CreateProperty(names.keys[r * 4 + k], ledra::PropertyValue(defaults[k]),
                                                         ledra::PropertyManager::Flag_CanAnimate);
                }
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        editor = std::make_unique<ColorWheelsEditorWidget>();
        editor->SetPropertyNames(names);
        editor->SetEffect(effect);
        editor->SetModel(model);
        editor->resize(300, 284);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // Drops whatever building the shot may have recorded, so that the tests can count undo
        // entries from zero.
        Stack()->clear();
    }
    // Destroys the editor while the effect it was given is still held by the fixture.
    void TearDown() override { editor.reset(); }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }
    // Reads the stored property and not the widget. boost::get throws if the value is not a float,
    // which fails the test.
    float Value(const std::string& key, int time = 0) const
    {
        return boost::get<float>(effect->Properties()->ValueAtTime(key, time));
    }
    QVariant Row(int row) const { return editor->ValuesModel()->index(row, 0).data(); }

    ledra::EffectInstancePtr effect;
    ColorCorrectionWheelsEditor names;
    std::unique_ptr<ColorWheelsEditorWidget> editor;
};

TEST_F(ColorWheelsEditorTest, RowsAnswerTheirPropertiesAndTheGapsAnswerNothing)
{
    // Written straight to the properties, past the editor and the undo stack. Setting the effect
    // again afterwards has to bring the new values into the rows and widgets.
    effect->Properties()->SetStaticValue("midtonesLightness", ledra::PropertyValue(0.7f));
    effect->Properties()->SetStaticValue("shadowsHue", ledra::PropertyValue(200.0f));
    effect->Properties()->SetStaticValue("shadowsWheelStrength", ledra::PropertyValue(0.4f));
    editor->SetEffect(effect);
    EXPECT_EQ(editor->ValuesModel()->rowCount(), 15);
    // The model has five rows to a range, with the second one a gap: 1, 6 and 11. Row 15 is one
    // past the end and has to answer nothing either.
    for (int row : {1, 6, 11, 15})
        EXPECT_FALSE(Row(row).isValid()) << row;
    EXPECT_FLOAT_EQ(Row(2).toFloat(), 1.0f);
    // Midtones start at row 5 and lightness is the fourth of the five, hence row 8. Shadows start
    // at row 10 with their hue.
    EXPECT_FLOAT_EQ(Row(8).toFloat(), 0.7f);
    EXPECT_FLOAT_EQ(Row(10).toFloat(), 200.0f);
    // The last row of a range joins its hue and wheel strength in one value, here row 10 + 4 = 14.
    const auto wheel = Row(14).value<ColorWheelWidgetData>();
    EXPECT_FLOAT_EQ(wheel.hue, 200.0f);
    EXPECT_FLOAT_EQ(wheel.strength, 0.4f);
    EXPECT_EQ(editor->Wheel(2)->value(), 200);
    // The expected value is the float 0.7f widened to double, about 0.69999999, and not the double
    // 0.7.
    EXPECT_DOUBLE_EQ(editor->LightnessEditor(1)->Value(), 0.7f);
    // A gap must refuse the write and leave no undo entry behind.
    EXPECT_FALSE(editor->ValuesModel()->setData(editor->ValuesModel()->index(1, 0), QVariant(0.5)));
    EXPECT_EQ(Stack()->count(), 0);

    editor->resize(400, 284);
    // The midtones wheel keeps to the right edge, 400 - 122 = 278, and sits halfway down: (284 -
    // 122) / 2 = 81. The other two stay at the left edge.
    EXPECT_EQ(editor->Wheel(1)->pos(), QPoint(400 - 122, 81));
    EXPECT_EQ(editor->Wheel(0)->pos().x(), 0);
    EXPECT_EQ(editor->Wheel(2)->pos().x(), 0);
}

TEST_F(ColorWheelsEditorTest, AHighlightsDragIsOneEntryAndUndoMovesTheWheelBack)
{
    ColorWheelWidget* wheel = editor->Wheel(0);
    // From the right of the centre (hue 90) down and out to the disc's lower part (hue 180).
    zdtest::SendDrag(wheel, QPoint(81, 61), QPoint(61, 101));
    // The press and the moves change both hue and strength, yet the whole drag must end up as a
    // single entry.
    ASSERT_EQ(Stack()->count(), 1);
    EXPECT_EQ(Stack()->text(0), QStringLiteral("Set Visual Effect Highlight Hue and Strength"));
    EXPECT_NEAR(Value("highlightsHue"), 180.0f, 1.0f);
    // The last step moved the dot 40 pixels from the centre: stored although only its hue was told.
    EXPECT_NEAR(Value("highlightsWheelStrength"), 40.0f / 49.0f, 0.02f);
    // A neighbouring range must not be written along with the dragged one.
    EXPECT_FLOAT_EQ(Value("midtonesHue"), 0.0f);

    // One undo has to take back both properties. The test does not touch the wheel, so the editor
    // itself must move it back.
    Stack()->undo();
    EXPECT_FLOAT_EQ(Value("highlightsHue"), 0.0f);
    EXPECT_EQ(wheel->value(), 0);
    EXPECT_NEAR(wheel->WidgetData().strength, 0.0f, 1e-5);
}

TEST_F(ColorWheelsEditorTest, ADragStraightOutwardsIsStoredToo)
{
    // The hue stays 90 all the way: only the dot's distance changes.
    zdtest::SendDrag(editor->Wheel(1), QPoint(71, 61), QPoint(101, 61));
    ASSERT_EQ(Stack()->count(), 1);
    EXPECT_NEAR(Value("midtonesHue"), 90.0f, 1.0f);
    EXPECT_NEAR(Value("midtonesWheelStrength"), 40.0f / 49.0f, 0.02f);
}

TEST_F(ColorWheelsEditorTest, LightnessTintsTheStartOfItsOwnStrengthGrooveOnly)
{
    // Taken before the edit, to show afterwards that the other two grooves have not changed.
    const QString highlights = editor->StrengthEditor(0)->Slider()->styleSheet();
    const QString shadows = editor->StrengthEditor(2)->Slider()->styleSheet();
    // Goes in through the spin box, as a user's edit would, so it has to reach the property and
    // leave one undo entry.
    editor->LightnessEditor(1)->SpinBox()->setValue(0.8);
    EXPECT_NEAR(Value("midtonesLightness"), 0.8f, 1e-6);
    EXPECT_EQ(Stack()->count(), 1);
    EXPECT_EQ(Stack()->text(0), QStringLiteral("Set Visual Effect Midtone Lightness"));
    const QString midtones = editor->StrengthEditor(1)->Slider()->styleSheet();
    // Lightness 0.8 as a grey is 0.8 * 255 = 204, which is cc in hex for each channel. The groove
    // runs from that grey to the wheel's own colour.
    EXPECT_TRUE(midtones.contains(QStringLiteral("stop:0 #cccccc"))) << midtones.toStdString();
    EXPECT_TRUE(midtones.contains(QStringLiteral("stop:1 ") + editor->Wheel(1)->Color().name()));
    EXPECT_EQ(editor->StrengthEditor(0)->Slider()->styleSheet(), highlights);
    EXPECT_EQ(editor->StrengthEditor(2)->Slider()->styleSheet(), shadows);
}

TEST_F(ColorWheelsEditorTest, APlayheadMoveRereadsAndOtherInstancesAreIgnored)
{
    // Visits both frames first to learn which times they are for the effect, because the keyframes
    // below are set by those times and not by frame number.
    model->SetPlayheadFrame(0, false);
    const int early = model->ObjectTimeRange(effect->ID()).playheadTime;
    model->SetPlayheadFrame(20, false);
    const int late = model->ObjectTimeRange(effect->ID()).playheadTime;
    // If both frames gave the same time, the two keys could not hold different values and the test
    // would prove nothing.
    ASSERT_NE(early, late);
    auto& keys = effect->Properties()->KeyFrames("shadowsHue");
    keys.Set(early, ledra::PropertyValue(30.0f));
    keys.Set(late, ledra::PropertyValue(250.0f));
    // The playhead still stands at frame 20, so this is a real move, made now that the keys exist.
    model->SetPlayheadFrame(0, true);
    EXPECT_EQ(editor->Wheel(2)->value(), 30);
    model->SetPlayheadFrame(20, true);
    EXPECT_EQ(editor->Wheel(2)->value(), 250);

    // Created after the playhead moves, so that only changes caused by the messages are counted.
    QSignalSpy changes(editor->ValuesModel(), &QAbstractItemModel::dataChanged);
    // The same plugin and the same property name as the shown effect, so the message can be told
    // apart only by its instance.
    const auto other = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::ColorWheelsPluginID,
                                                     ledra::EffectInstance::VisualEffect, 1, L"Color Wheels");
    PropertyChangeMsg message;
    message.type = TypeVisualEffect;
    message.id = other->ID();
    message.object = other;
    message.property = "shadowsHue";
    model->Notify(message);
    EXPECT_EQ(changes.count(), 0);
    // The same message, now about the shown effect. It proves that the silence before was due to
    // the instance and not to a message the editor cannot use.
    message.id = effect->ID();
    message.object = effect;
    model->Notify(message);
    // By the row layout these are row 10 for the shadows hue and row 14 for the wheel value that
    // contains it.
    EXPECT_EQ(changes.count(), 2) << "the property's row, then its wheel's";
}

} // namespace
