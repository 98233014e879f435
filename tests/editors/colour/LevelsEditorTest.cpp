// The input and output levels widgets and the levels editor of a Levels effect, shown on a
// composite shot with a real effect and driven by mouse events: which caret a press picks, how
// carets stop at their neighbours, the gamma of the grey caret, the undo entry of a drag and the
// channel the plug-in selects.

#include "inspector/editors/colour/HistogramLevelsWidget.h"
#include "inspector/editors/colour/LevelsWidgets.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PluginHost.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <string>
#include <vector>

using namespace kesp;
using namespace kesp::ui::common;

namespace {

// Places from 0 to 1 become columns by multiplying by this width, so the widgets under test must
// really be this wide: the fixtures resize to it. One column is a step of 0.005, so 0.52 lands
// exactly on column 104. Place 1 is column 200, one past the last column, 199.
constexpr int kWidth = 200;

// The pixel column of a place 0..1 across a widget kWidth wide.
QPoint At(double t, int y = 4) { return QPoint(int(std::lround(t * kWidth)), y); }

// Sends no release, so a following Move continues the drag. A test that is done with one caret
// simply presses again to pick another.
template <class Widget>
void Press(Widget& widget, double t)
{
    zdtest::SendMouse(&widget, QEvent::MouseButtonPress, At(t), Qt::LeftButton, Qt::LeftButton);
}

template <class Widget>
void Move(Widget& widget, double t)
{
    // A move has no button of its own; the held left button is passed in the second argument, as
    // Qt does for a real drag.
    zdtest::SendMouse(&widget, QEvent::MouseMove, At(t), Qt::NoButton, Qt::LeftButton);
}

// Each test gets new widgets, not shown on screen. The first test relies on the output carets
// starting at 0 and 1.
struct LevelsWidgets : ::testing::Test {
    void SetUp() override
    {
        input.resize(kWidth, 16);
        output.resize(kWidth, 24);
    }
    InputLevels input;
    OutputLevels output;
};

// The two widgets number their carets differently. For the input, 0 is black, 1 white and 2 grey;
// for the output, 1 is black and 2 white.
TEST_F(LevelsWidgets, APressPicksTheNearestCaretTiesGoingGreyThenWhite)
{
    // Column 100 is equally far from both carets, and the tie goes to white.
    Press(output, 0.5);
    EXPECT_EQ(output.ActiveCaret(), 2) << "midway between black 0 and white 1";
    Press(output, 0.2);
    EXPECT_EQ(output.ActiveCaret(), 1);

    const struct {
        InputLevelsData data;
        double t;
        int caret;
    } cases[] = {
        {{0.5f, 0.5f, 1.0f}, 0.5, 2}, // all three together
        {{0.2f, 0.8f, 1.0f}, 0.1, 0},
        {{0.2f, 0.8f, 1.0f}, 0.9, 1},
        {{0.2f, 0.8f, 1.0f}, 0.52, 2},
    };
    for (const auto& c : cases) {
        input.SetWidgetData(c.data);
        Press(input, c.t);
        EXPECT_EQ(input.ActiveCaret(), c.caret) << c.t;
    }
}

TEST_F(LevelsWidgets, CaretsStopAtTheirNeighboursAndCarryTheGreyCaretAlong)
{
    input.SetWidgetData({0.0f, 1.0f, 1.0f});
    // Read before the drag, because the place where grey stood at the press is the limit black
    // must stop at.
    const float grey = input.GammaPosition();
    Press(input, 0.0);
    Move(input, 0.9);
    EXPECT_FLOAT_EQ(input.WidgetData().black, grey) << "black stops at the grey caret";

    input.SetWidgetData({0.0f, 0.6f, 1.0f});
    // The grey caret is at about 0.303, which rounds to column 61, or 0.305. The assertion below
    // makes sure the press picked grey before the drag is judged.
    Press(input, input.GammaPosition());
    ASSERT_EQ(input.ActiveCaret(), 2);
    Move(input, 1.0);
    EXPECT_FLOAT_EQ(input.GammaPosition(), 0.6f) << "grey stops at the white caret";

    // Moving white keeps the grey caret at its relative place.
    input.SetWidgetData({0.0f, 0.5f, 1.0f});
    // Black is 0, so dividing by white gives the grey caret's share of the span. Once white
    // reaches 1 the share and the absolute position are the same number, which is why the two can
    // be compared directly below.
    const float relative = input.GammaPosition() / 0.5f;
    Press(input, 0.5);
    ASSERT_EQ(input.ActiveCaret(), 1);
    Move(input, 1.0);
    EXPECT_NEAR(input.GammaPosition(), relative, 1e-5);
    EXPECT_NEAR(input.WidgetData().gamma, 1.0f, 1e-4);

    output.SetWidgetData({0.3f, 0.6f});
    Press(output, 0.3);
    Move(output, 0.9);
    EXPECT_FLOAT_EQ(output.WidgetData().black, 0.6f) << "the output carets meet but do not cross";
    // Continues the same drag without a new press: black stays the active caret although it now
    // shares its place with white. The move goes to column -100, and the value is clamped to 0.
    Move(output, -0.5);
    EXPECT_FLOAT_EQ(output.WidgetData().black, 0.0f) << "left of the widget is 0";
}

// A higher gamma puts the grey caret further left. Values outside 0.01 to 5 are clamped: 9 reads
// back as 5 at the black end, and 0 as 0.01 at the white end. With black 0 and white 1 the
// position is also the share of the span.
TEST_F(LevelsWidgets, WrittenGammaPlacesTheGreyCaretAndReadsBackWithinItsRange)
{
    const struct {
        float gamma;
        float position;
        float reads;
    } cases[] = {
        {1.0f, 0.505f, 1.0f},
        {9.0f, 0.0f, 5.0f},
        {0.0f, 1.0f, 0.01f},
    };
    for (const auto& c : cases) {
        input.SetWidgetData({0.0f, 1.0f, c.gamma});
        EXPECT_NEAR(input.GammaPosition(), c.position, 0.001f) << c.gamma;
        EXPECT_NEAR(input.Gamma(), c.reads, 1e-5f) << c.gamma;
    }
}

TEST_F(LevelsWidgets, WritesEmitNothingAndEachDragStepEmitsTheCaretsSignalThenLevelsChanged)
{
    std::vector<std::string> emitted;
    // Every signal is recorded in one list, so the comparison at the end checks the order across
    // both widgets as well as the number of signals.
    QObject::connect(&input, &InputLevels::BlackChanged, [&] { emitted.push_back("black"); });
    QObject::connect(&input, &InputLevels::WhiteChanged, [&] { emitted.push_back("white"); });
    QObject::connect(&input, &InputLevels::GammaChanged, [&] { emitted.push_back("gamma"); });
    QObject::connect(&input, &InputLevels::LevelsChanged, [&] { emitted.push_back("levels"); });
    QObject::connect(&output, &OutputLevels::BlackChanged, [&] { emitted.push_back("out black"); });
    QObject::connect(&output, &OutputLevels::WhiteChanged, [&] { emitted.push_back("out white"); });
    QObject::connect(&output, &OutputLevels::LevelsChanged, [&] { emitted.push_back("out levels"); });
    input.SetWidgetData({0.1f, 0.9f, 2.0f});
    output.SetWidgetData({0.2f, 0.7f});
    EXPECT_TRUE(emitted.empty());

    // The presses fall exactly on their carets and add nothing to the list; each of the four moves
    // adds two entries. Dragging white or black also shifts the grey caret, yet no gamma signal is
    // expected for that.
    Press(input, 0.9);
    Move(input, 0.8);
    Move(input, 0.7);
    Press(input, 0.1);
    Move(input, 0.2);
    Press(output, 0.7);
    Move(output, 0.5);
    EXPECT_EQ(
        emitted,
        (std::vector<std::string>{"white", "levels", "white", "levels", "black", "levels", "out white", "out levels"}));
}

// Black and white at one place leave the grey caret no relative place: the gamma stays the last
// valid one instead of becoming a NaN that would be written into the effect.
TEST_F(LevelsWidgets, BlackAtWhiteKeepsTheLastValidGamma)
{
    input.SetWidgetData({0.4f, 0.4f, 2.0f});
    EXPECT_FLOAT_EQ(input.WidgetData().gamma, 2.0f);
    // All three carets are at 0.4, so this press is a tie that goes to grey. The second press, at
    // 0.9, is again equally far from all of them.
    Press(input, 0.4);
    Move(input, 0.4);
    Press(input, 0.9);
    Move(input, 0.9);
    const InputLevelsData data = input.WidgetData();
    EXPECT_TRUE(std::isfinite(data.gamma));
    EXPECT_TRUE(std::isfinite(input.GammaPosition()));
    EXPECT_GE(data.gamma, 0.01f);
    EXPECT_LE(data.gamma, 5.0f);
}

// The Levels effect's 25 float properties (five per channel group) and its editor.
class LevelsEditorTest : public zdtest::ShotModelFixture {
protected:
    // Creates the effect inside the shot's build callback, then gives the editor its property
    // names, effect and model before showing it.
    void SetUp() override
    {
        const char* groups[] = {"rgb", "red", "green", "blue", "alpha"};
        const char* fields[] = {"InputBlack", "InputWhite", "Gamma", "OutputBlack", "OutputWhite"};
        const float defaults[] = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        BuildShot(0, 100, [&] {
            effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::LevelsPluginID,
                                                   ledra::EffectInstance::VisualEffect, 1, L"Levels");
            for (std::size_t g = 0; g < 5; ++g) {
                for (std::size_t f = 0; f < 5; ++f) {
                    // Keys lie group by group, five to a group, in the order of the fields:
                    // redGamma is 1 * 5 + 2 = 7. The channel test slices this array by group, so
                    // the order of both lists matters.
                    names.keys[g * 5 + f] = std::string(groups[g]) + fields[f];
                    effect->Properties()->CreateProperty(names.keys[g * 5 + f], ledra::PropertyValue(defaults[f]),
                                                         ledra::PropertyManager::Flag_CanAnimate);
                }
            }
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        editor = std::make_unique<HistogramLevelsWidget>();
        editor->SetPropertyNames(names);
        editor->SetEffect(effect);
        editor->SetModel(model);
        editor->resize(kWidth, 80);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // The drags compute columns from kWidth, so a layout that made the input widget narrower
        // than the editor would shift every expected value.
        ASSERT_EQ(editor->Input()->width(), kWidth);
        // Starts the undo count at zero for the tests' own edits.
        Stack()->clear();
    }
    // Destroys the editor while the effect, model and document still exist.
    void TearDown() override { editor.reset(); }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }
    // Reads at time 0. boost::get throws if the property does not hold a float.
    float Value(const std::string& key) const { return boost::get<float>(effect->Properties()->ValueAtTime(key, 0)); }
    // Imitates the plug-in announcing its selected channel. The instance goes into both the
    // message and the state object, so the two agree about whose channel it is.
    void SendChannel(const qvtl::QvID& instance, int channel)
    {
        auto state = std::make_shared<PluginHost::PropertyUIState>();
        state->instanceID = instance;
        state->propertyName = "levels";
        state->state = channel;
        FieldChangeMsg message;
        message.broadcast = true;
        message.type = 2800;
        message.id = instance;
        message.object = state;
        message.field = 6000;
        model->Notify(message);
    }

    ledra::EffectInstancePtr effect;
    HistogramEditor names;
    std::unique_ptr<HistogramLevelsWidget> editor;
};

TEST_F(LevelsEditorTest, AnInputWhiteDragIsOneEntryOfThreeEditsPerStepAndUndoRestoresTheCarets)
{
    const InputLevelsData before = editor->Input()->WidgetData();
    ASSERT_FLOAT_EQ(before.white, 1.0f);
    // Grey keeps its share of the span, moving from about 0.505 to 0.303 as white goes from 1 to
    // 0.6, so gamma must still read 1.
    zdtest::SendDrag(editor->Input(), At(1.0), At(0.6));
    ASSERT_EQ(Stack()->count(), 1);
    EXPECT_EQ(Stack()->text(0), QStringLiteral("Set Visual Effect Input Levels"));
    EXPECT_NEAR(Value("rgbInputWhite"), 0.6f, 1e-5);
    EXPECT_NEAR(Value("rgbGamma"), editor->Input()->WidgetData().gamma, 1e-5);
    EXPECT_NEAR(Value("rgbGamma"), 1.0f, 1e-3) << "the grey caret kept its relative place";
    EXPECT_FLOAT_EQ(Value("rgbInputBlack"), 0.0f);
    EXPECT_FLOAT_EQ(Value("redInputWhite"), 1.0f) << "other channels untouched";

    // Nothing refreshes the widget here: the editor has to follow the undo by itself.
    Stack()->undo();
    EXPECT_FLOAT_EQ(Value("rgbInputWhite"), 1.0f);
    const InputLevelsData after = editor->Input()->WidgetData();
    EXPECT_FLOAT_EQ(after.black, before.black);
    EXPECT_FLOAT_EQ(after.white, before.white);
    EXPECT_NEAR(after.gamma, before.gamma, 1e-5);

    // Pushing a command after an undo discards the undone one, so the count stays 1 and the text
    // tells which entry is left.
    zdtest::SendDrag(editor->Output(), At(0.0), At(0.25));
    ASSERT_EQ(Stack()->count(), 1) << "the undone entry is replaced";
    EXPECT_EQ(Stack()->text(0), QStringLiteral("Set Visual Effect Output Levels"));
    EXPECT_NEAR(Value("rgbOutputBlack"), 0.25f, 1e-5);
}

TEST_F(LevelsEditorTest, ThePluginsChannelRebindsTheWidgetsAndRecolorsTheBar)
{
    SendChannel(qvtl::QvID::Generate(), 3);
    EXPECT_EQ(editor->Channel(), 1) << "another instance's channel changes nothing";

    SendChannel(effect->ID(), 3);
    // Channel 3 selects the second group, red, at keys 5 to 9; channel 6 below selects the last,
    // alpha, at 20 to 24.
    EXPECT_EQ(editor->BoundKeys(), std::vector<std::string>(names.keys.begin() + 5, names.keys.begin() + 10));
    EXPECT_EQ(editor->Output()->GradientStart(), QColor(0, 0, 0, 255));
    EXPECT_EQ(editor->Output()->GradientEnd(), QColor(255, 0, 0, 255));
    // Shows that the rebinding reaches the edits too: the drag writes the red key and leaves the
    // rgb one alone.
    zdtest::SendDrag(editor->Input(), At(0.0), At(0.3));
    EXPECT_NEAR(Value("redInputBlack"), 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(Value("rgbInputBlack"), 0.0f);

    SendChannel(effect->ID(), 6);
    EXPECT_EQ(editor->BoundKeys(), std::vector<std::string>(names.keys.begin() + 20, names.keys.end()));
    // For alpha the bar runs from transparent black to opaque white, unlike the opaque black start
    // of the red channel.
    EXPECT_EQ(editor->Output()->GradientStart(), QColor(0, 0, 0, 0));
    EXPECT_EQ(editor->Output()->GradientEnd(), QColor(255, 255, 255, 255));

    SendChannel(effect->ID(), 9);
    EXPECT_EQ(editor->BoundKeys(), std::vector<std::string>(names.keys.begin() + 20, names.keys.end()))
        << "a channel outside 1 to 6 keeps the names";
}

TEST_F(LevelsEditorTest, APlayheadMoveRereadsAKeyedGamma)
{
    model->SetPlayheadFrame(0, false);
    // Keys are set in the effect's own time, so the playhead is moved to each frame first to learn
    // the matching time.
    const int early = model->ObjectTimeRange(effect->ID()).playheadTime;
    model->SetPlayheadFrame(20, false);
    const int late = model->ObjectTimeRange(effect->ID()).playheadTime;
    ASSERT_NE(early, late);
    auto& keys = effect->Properties()->KeyFrames("rgbGamma");
    // The keys are written directly and no change message is sent from here, so the editor must
    // pick up the values when the playhead moves.
    keys.Set(early, ledra::PropertyValue(1.0f));
    keys.Set(late, ledra::PropertyValue(3.0f));
    model->SetPlayheadFrame(0, true);
    EXPECT_NEAR(editor->Input()->WidgetData().gamma, 1.0f, 1e-4);
    const float grey = editor->Input()->GammaPosition();
    model->SetPlayheadFrame(20, true);
    EXPECT_NEAR(editor->Input()->WidgetData().gamma, 3.0f, 1e-4);
    EXPECT_LT(editor->Input()->GammaPosition(), grey);
}

} // namespace
