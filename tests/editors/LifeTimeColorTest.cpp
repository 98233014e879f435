// The colour and alpha over life as gradient stops in a real window: seeding, stops inserted,
// moved, deleted and recoloured as undo steps, the colour settings' controls and their texts.

#include "../composition/tools/ToolsShotFixture.h"
#include "../support/SentMouse.h"

#include "common/FieldChangeMsg.h"
#include "editors/LifeTimeColor.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/ColorSettings.h"
#include "widgets/ColorGradient.h"
#include "widgets/ColorGradientValue.h"
#include "widgets/ColorGradientWidget.h"
#include "widgets/LabelScrubber.h"

#include <QCheckBox>
#include <QComboBox>

using namespace kesp::ui::composition;
namespace ledra = kesp::ledra;
namespace pyxa = kesp::pyxa;
using kesp::ui::common::ColorGradientValue;

namespace {

// Shows the editor as a real window on the fixture's model and starts each test on the system's
// "alphaOverlife". Stops are addressed by location 0 to 100 and key frames by time 0 to 1000, so a
// stop at 20 stands for time 200. Changes made directly to the system are followed by another
// SlotListSelectionChanged, which makes the editor read them.
class GradientEditorTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the model and the system handed to the editor
        // below come from it.
        ToolsShotFixture::SetUp();
        editor = std::make_unique<LifeTimeColor>();
        editor->resize(300, 400);
        // isVisible() is true only when the parents are shown too, so the visibility checks
        // further down depend on this call.
        editor->show();
        editor->SetModel(model);
        Use(OverlifeTarget(system), "alphaOverlife");
    }
    void Use(const OverlifeTarget& target, const char* key)
    {
        editor->Target() = target;
        editor->SlotListSelectionChanged(key);
        // Remembered so that Keys() looks at the same property as the editor.
        this->key = key;
    }
    // Reads from the system even when Use was given the mobile emitter, so it does not show that
    // emitter's key frames.
    ledra::KeyFrameList& Keys() { return system->Properties()->KeyFrames(key); }
    ColorGradientValue Stops(kesp::ui::common::ColorGradientWidget* widget)
    {
        // The stops come back as a copy and have to be fetched again after an edit.
        return widget->Value().value<ColorGradientValue>();
    }
    std::unique_ptr<LifeTimeColor> editor;
    std::string key;
};

TEST_F(GradientEditorTest, WithoutKeyFramesOneStopAndTheFirstInsertSeedsOutsideTheHistory)
{
    system->Properties()->SetStaticValue("alphaOverlife", ledra::PropertyValue(0.4f));
    editor->SlotListSelectionChanged("alphaOverlife");
    ColorGradientValue stops = Stops(editor->AlphaGradient());
    ASSERT_EQ(stops.size(), 1);
    // The alpha value 0.4 is displayed as an opaque grey of that brightness, not as transparency.
    // The tolerance leaves room for the rounding in QColor.
    const QColor grey = stops.value(50);
    EXPECT_NEAR(grey.redF(), 0.4, 0.01);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.alpha(), 255);

    editor->SlotInsertStop(20, QColor::fromRgbF(0.25, 0.8, 0.8));
    // The insert creates two key frames, the seed at 500 and the new one at 200, but only the
    // latter belongs to the entry. That is why the undo below leaves 500 in place.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Add Keyframe");
    EXPECT_EQ(Keys().Locations(), (std::vector<int>{200, 500}));
    EXPECT_NEAR(boost::get<float>(Keys().At(200)->Value()), 0.25f, 1e-4) << "an alpha stop stores its red";
    Stack().undo();
    EXPECT_EQ(Keys().Locations(), std::vector<int>{500}) << "the seed stays";

    // At 50 on a fresh property: the seed goes in the same entry.
    Keys().Clear();
    editor->SlotInsertStop(50, QColor::fromRgbF(0.9, 0.9, 0.9));
    // The entry undone above is discarded when a new command is pushed, so the count is 1 again
    // and not 2.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Keys().Count(), 1);
    EXPECT_NEAR(boost::get<float>(Keys().At(500)->Value()), 0.9f, 1e-4);
}

TEST_F(GradientEditorTest, MovingAndDeletingStopsAndTheirSelection)
{
    system->Color().SetColorType(pyxa::ColorSettings::Gradient);
    Use(OverlifeTarget(system), "colorOverlife");
    const auto red = ledra::KeyFrame::Create(505, ledra::PropertyValue(ledra::KespColor(1, 0, 0, 1, false)), 1);
    const auto blue = ledra::KeyFrame::Create(800, ledra::PropertyValue(ledra::KespColor(0, 0, 1, 1, false)), 1);
    Keys().Add(red);
    Keys().Add(blue);
    // Times are divided by 10 and rounded down to give the stop: 505 and 509 both land on 50, and
    // 800 on 80.
    Keys().Add(ledra::KeyFrame::Create(509, ledra::PropertyValue(ledra::KespColor(0, 1, 0, 1, false)), 1));
    editor->SlotListSelectionChanged("colorOverlife");
    EXPECT_EQ(Stops(editor->ColorGradient()).values(50).size(), 2) << "505 and 509 both at 50";

    // Moving a stop onto its own location must not produce an empty undo step.
    editor->SlotMoveStop(80, 80);
    EXPECT_EQ(Stack().count(), 0);
    // A stop that stands for 505: moves that keyframe, never a missing one at 500.
    editor->SlotMoveStop(50, 30);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(red->Time(), 300);
    // Onto another keyframe: that one goes in the same step.
    editor->SlotMoveStop(30, 80);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), "Move Keyframe");
    // Comparing IDs shows that the red key itself was moved to 800 and blue was removed. The two
    // keys left are red at 800 and the green one at 509.
    EXPECT_EQ(Keys().At(800)->ID(), red->ID());
    EXPECT_EQ(Keys().Count(), 2);
    Stack().undo();
    EXPECT_EQ(Keys().At(800)->ID(), blue->ID());

    // The selection follows a keyframe moved by undo and goes with one removed by undo.
    editor->ColorGradient()->SelectStop(30);
    ASSERT_EQ(editor->ColorGradient()->Gradient()->SelectedLocation(), 30);
    // This takes back the first move, from 505 to 300, so the selected stop travels from 30 back
    // to 50.
    Stack().undo();
    EXPECT_EQ(red->Time(), 505);
    EXPECT_EQ(editor->ColorGradient()->Gradient()->SelectedLocation(), 50);
    editor->SlotInsertStop(70, Qt::yellow);
    ASSERT_TRUE(Keys().Exists(700));
    editor->ColorGradient()->SelectStop(70);
    Stack().undo();
    // A location of -1 means that no stop is selected.
    EXPECT_EQ(editor->ColorGradient()->Gradient()->SelectedLocation(), -1);
    // Deleting the stop at 50 takes the first keyframe of 500 to 509.
    editor->SlotDeleteStop(50);
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Remove Keyframe");
    // With red back at 505, the stop at 50 covers both 505 and 509. The earlier one goes and 509
    // stays.
    EXPECT_FALSE(Keys().Exists(red->ID()));
    EXPECT_TRUE(Keys().Exists(509));
    // Stop 10 would cover times 100 to 109, where there is no key. Those at 509 and 800 remain.
    editor->SlotDeleteStop(10);
    EXPECT_EQ(Keys().Count(), 2) << "no keyframe behind the stop: nothing";
}

TEST_F(GradientEditorTest, TheTypeDecidesTheControlsAndTheSettingsAreUndoSteps)
{
    auto* type = static_cast<QComboBox*>(editor->TypeBox());
    auto* mix = static_cast<QComboBox*>(editor->MixBox());
    // One row per entry of the type box, with the state expected for the other controls. Mix,
    // loops and the key frame check box are hidden when they do not apply, while the gradients are
    // only disabled.
    struct Row {
        int index;
        bool mix, loops, keysOnly, gradients;
    };
    for (const Row row :
         {Row{0, false, false, false, false}, Row{1, true, true, false, true}, Row{2, false, false, true, true}}) {
        type->setCurrentIndex(row.index);
        EXPECT_EQ(editor->MixBox()->isVisible(), row.mix) << row.index;
        EXPECT_EQ(editor->LoopScrubber()->isVisible(), row.loops) << row.index;
        EXPECT_EQ(editor->UseKeyBox()->isVisible(), row.keysOnly) << row.index;
        EXPECT_EQ(editor->AlphaGradient()->isEnabled(), row.gradients) << row.index;
        EXPECT_EQ(editor->ColorGradient()->isEnabled(), row.gradients) << row.index;
    }
    EXPECT_EQ(system->Color().AlphaType(), pyxa::ColorSettings::Random);
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Set Particle System Alpha Type");
    // Compares the item data and not the position in the box, since the two need not agree.
    for (int i = 0; i < mix->count(); ++i)
        EXPECT_NE(mix->itemData(i).toInt(), 1);

    // An undo arrives as a field change: the control follows and no command is made.
    const int entries = Stack().count();
    Stack().undo();
    // The last change was from index 2 to 1's successor state, so undoing it returns the box to 1.
    // An undo moves only the stack's index; a count that grew or shrank would mean that updating
    // the control had pushed a command of its own.
    EXPECT_EQ(type->currentIndex(), 1);
    EXPECT_EQ(Stack().count(), entries);
    EXPECT_EQ(Stack().index(), entries - 1);
    // A colour setting's change while "Alpha" is shown changes nothing here.
    system->Color().SetColorType(pyxa::ColorSettings::Off);
    // The message names the very system the editor is showing, so only the field tells the editor
    // that the change does not concern the alpha channel.
    kesp::ui::common::FieldChangeMsg other;
    other.type = kesp::ui::common::TypeParticleSystem;
    other.id = system->ID();
    other.object = boost::any(system);
    other.field = 4402;
    model->Notify(other);
    EXPECT_EQ(type->currentIndex(), 1);
}

TEST_F(GradientEditorTest, ScrubbingLoopsWritesLiveAndMakesOneStep)
{
    auto* type = static_cast<QComboBox*>(editor->TypeBox());
    type->setCurrentIndex(1);
    system->Color().SetAlphaLoops(3);
    editor->SlotListSelectionChanged("alphaOverlife");
    // Choosing the type above made an undo entry. Clearing the stack lets the counts below speak
    // for the scrub alone.
    Stack().clear();
    kesp::ui::common::LabelScrubber* loops = editor->LoopScrubber();
    ASSERT_EQ(loops->Value().toUInt(), 3u);
    // A drag on the scrubber from 3 to 7: one step per 5 pixels.
    const QPoint from(10, loops->height() / 2);
    zdtest::SendMouse(loops, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    for (unsigned v : {4u, 5u, 6u, 7u}) {
        // Offsets are measured from the press point: value 4 is at 5 pixels, 5 at 10, 6 at 15 and
        // 7 at 20.
        zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(5 * int(v - 3), 0), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(system->Color().AlphaLoops(), v) << "written live";
    }
    // The system already holds 7, yet nothing is on the stack until the button is released.
    EXPECT_EQ(Stack().count(), 0);
    zdtest::SendMouse(loops, QEvent::MouseButtonRelease, from + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Set Particle System Alpha Loops");
    Stack().undo();
    // The entry remembers the value from before the drag, so one undo goes from 7 straight to 3
    // and not to 6.
    EXPECT_EQ(system->Color().AlphaLoops(), 3u);
    EXPECT_EQ(loops->Value().toUInt(), 3u);

    // A scrub back to where it started makes no entry.
    Stack().clear();
    zdtest::SendMouse(loops, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(-9, 0), Qt::NoButton, Qt::LeftButton);
    // Two pixels from the press is less than one step, so the value is back at 3 after having been
    // changed on the way. The release then comes at -20 without a move to that place, and its
    // position must not count.
    zdtest::SendMouse(loops, QEvent::MouseMove, from + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(loops, QEvent::MouseButtonRelease, from + QPoint(-20, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(GradientEditorTest, TheSixteenUndoTexts)
{
    struct Row {
        bool mobile;
        const char* key;
        int control; // 0 type, 1 mix, 2 loops, 3 keyframes only
        const char* text;
    };
    // The three arrays are indexed by k, c and s, so their order has to match the choices made
    // below. For example k = 1, c = 0, s = 3 gives "Set Mobile Emitter Color Use Keyframes".
    const char* kinds[] = {"Particle System", "Mobile Emitter"};
    const char* channels[] = {"Color", "Alpha"};
    const char* settings[] = {"Type", "Mix", "Loops", "Use Keyframes"};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 4; ++s) {
                Stack().clear();
                Use(k == 0 ? OverlifeTarget(system) : OverlifeTarget(mobile),
                    c == 0 ? "colorOverlife" : "alphaOverlife");
                auto* type = static_cast<QComboBox*>(editor->TypeBox());
                auto* mix = static_cast<QComboBox*>(editor->MixBox());
                switch (s) {
                // setCurrentIndex sends no change signal when the index stays the same, so the
                // target is chosen to differ from the current one: 1 goes to 2, anything else to
                // 1. The mix box below works the same way.
                case 0: type->setCurrentIndex(type->currentIndex() == 1 ? 2 : 1); break;
                case 1: mix->setCurrentIndex(mix->currentIndex() == 1 ? 2 : 1); break;
                case 2:
                    editor->LoopScrubber()->SetValue(QVariant(editor->LoopScrubber()->Value().toUInt() + 1));
                    // The value is set from code here, so the slot that marks the end of an edit
                    // is called by hand to get the undo entry.
                    editor->SlotLoopEditingFinished();
                    break;
                default: static_cast<QCheckBox*>(editor->UseKeyBox())->toggle(); break;
                }
                // The failure message prints k, c and s as three digits, so 103 is the mobile
                // emitter's colour with "Use Keyframes".
                ASSERT_GE(Stack().count(), 1) << k << c << s;
                EXPECT_EQ(Stack().text(Stack().count() - 1),
                          QString("Set %1 %2 %3").arg(kinds[k], channels[c], settings[s]));
            }
}

TEST_F(GradientEditorTest, RecolouringAStopMergesIntoOneStep)
{
    Use(OverlifeTarget(system), "colorOverlife");
    Keys().Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(ledra::KespColor(1, 1, 1, 1, false)), 1));
    Keys().Add(ledra::KeyFrame::Create(1000, ledra::PropertyValue(ledra::KespColor(1, 1, 1, 1, false)), 1));
    editor->SlotListSelectionChanged("colorOverlife");
    // A default constructed QColor is invalid, and such a colour must leave both the key and the
    // stack untouched.
    editor->SlotColorChanged(QColor(), 100);
    EXPECT_EQ(Stack().count(), 0);
    editor->SlotColorChanged(QColor(255, 0, 0), 100);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Set Particle System Color Keyframe");
    // Stop 100 maps to the key at time 1000. Colour keys hold a KespColor where alpha keys hold a
    // float, and boost::get throws if the wrong type is asked for.
    const auto& color = boost::get<ledra::KespColor>(Keys().At(1000)->Value());
    EXPECT_FLOAT_EQ(color.R(false), 1.0f);
    EXPECT_FLOAT_EQ(color.G(false), 0.0f);
}

} // namespace
