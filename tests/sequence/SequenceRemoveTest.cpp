/*
 * Runs the removing edits of SequenceTools on a small sequence and checks what goes, what stays
 * and what the undo stack holds. A test fills a selection keyed by kind of object, takes the
 * serialized sequence and the step count, calls the edit, and then reads the clips, masks and
 * effects through handles kept in the fixture. ExpectOneStep closes most tests by undoing and
 * redoing the edit against those two earlier values. Objects are put into the project directly, so
 * the model is reset before anything is selected.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/PanelType.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <algorithm>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Selection = QHash<int, QList<qvtl::QvID>>;

/// Two touching clips joined by a transition, a linked audio clip under the first, a mask of
/// three points and an effect on the first clip.
class SequenceRemoveTest : public zdtest::SequenceModelFixture {
protected:
    // The framework runs this once before a test, and the table tests run it again for each row.
    // Every handle below is therefore assigned anew, and ids read before a second call belong to
    // the old objects.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
        first = Add(Video(), 0, 50);
        second = Add(Video(), 50, 100);
        audio = Add<ledra::AssetAudioObject>(project->Sequence()->AudioTracks().front(), 0, 50);
        // The link is stored on both sides by id, so both clips have to be told.
        first->SetLinkedObjectID(audio->ID());
        audio->SetLinkedObjectID(first->ID());
        // Ten frames long and starting five before the cut at frame 50, so the transition covers
        // 45 to 55 and needs both clips.
        transition = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
        Video()->AddTransition(transition, first, second);
        mask = ledra::Mask::Create(first->ID(), L"Mask");
        // With three points, removing one leaves a mask that still has two; only removing all
        // three empties it.
        for (float x : {0.0f, 10.0f, 20.0f})
            mask->Path()->Points().PushBack(
                ledra::PathPoint::Create(mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{x, 0.0f}));
        Masks(first).PushBack(mask);
        effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Blur");
        effect->SetParent(first->ID(), project->Sequence()->ID(), 1);
        first->Dazezov().PushBack(effect);
        model->Reset();
    }
    // The cast is unchecked: the clip handed in must really be a visual object, so `audio` must
    // not be passed here. The list is returned by reference, which lets SetUp add to it.
    static ledra::VisualObject::MaskList& Masks(const Clip& clip)
    {
        return std::static_pointer_cast<ledra::VisualObject>(clip)->Masks();
    }
    const std::shared_ptr<ledra::VideoTrack>& Video() const { return project->Sequence()->VideoTracks().front(); }
    // The active panel is read from the project's metadata, so a test switches panels by writing
    // the value under the project's own id.
    void ActivePanel(int panelType) { project->Metadata().SetIntegerValue(project->ID(), 11002, panelType); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The whole sequence as text, so that a comparison also notices changes a test does not name.
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    // The stack's index counts the steps now applied, so the last one done sits at index - 1. With
    // nothing applied the answer is a null string.
    QString LastStep() const { return Stack().index() ? Stack().text(Stack().index() - 1) : QString(); }
    /// The edit made exactly one step and undo and redo go back and forth.
    void ExpectOneStep(const QString& before, int steps)
    {
        // `steps` and `before` must be taken before the edit. A failed assertion here leaves only
        // this helper, not the test that called it. After a full run the edit is applied again, so
        // later checks still see its result.
        ASSERT_EQ(Stack().count(), steps + 1);
        const QString after = Saved();
        Stack().undo();
        ExpectSameText(Saved(), before);
        Stack().redo();
        ExpectSameText(Saved(), after);
    }
    /// Names the first line where the two texts part.
    static void ExpectSameText(const QString& actual, const QString& expected)
    {
        const QStringList a = actual.split(QLatin1Char('\n'));
        const QStringList b = expected.split(QLatin1Char('\n'));
        // Only the lines both texts have are compared here. If one text is merely the beginning of
        // the other, no line differs and the count after the loop reports it.
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                ADD_FAILURE() << "line " << i << ": " << a[i].toStdString() << " instead of " << b[i].toStdString();
                return;
            }
        EXPECT_EQ(a.size(), b.size());
    }
    // These share ownership with the project, so a clip can still be asked for its masks and
    // effects after it has left its track.
    Clip first;
    Clip second;
    Clip audio;
    std::shared_ptr<ledra::Transition> transition;
    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<ledra::EffectInstance> effect;
};

// Each row drops the leading kind of the row before, which shows the order of precedence: clips,
// transitions, masks, effects. Kinds further down the selection are left alone, apart from a
// transition that loses its clip.
TEST_F(SequenceRemoveTest, TheFirstSelectedKindDecidesWhatDeleteRemoves)
{
    const struct {
        const char* name;
        std::vector<int> kinds;
        const char* step;
        std::size_t clips;
        bool transitionStays;
        bool maskStays;
        bool effectStays;
    } rows[] = {
        {"clips before everything",
         {TypeVisualClip, TypeTransition, TypeMask, TypeVisualEffect},
         "Remove Sequence Clip(s)",
         1,
         false,
         true,
         true}, // the clip leaves with its mask and effect
        {"transitions before masks",
         {TypeTransition, TypeMask, TypeVisualEffect},
         "Remove Transition(s)",
         2,
         false,
         true,
         true},
        {"masks before effects", {TypeMask, TypeVisualEffect}, "Remove Mask(s)", 2, true, false, true},
        {"effects", {TypeVisualEffect}, "Remove Effect(s)", 2, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before has already removed something, so each row starts from new objects. The
        // ids are collected afterwards for the same reason.
        SetUp();
        Selection selection;
        for (int kind : row.kinds) {
            switch (kind) {
            case TypeVisualClip: selection[kind] = {first->ID()}; break;
            case TypeTransition: selection[kind] = {transition->ID()}; break;
            case TypeMask: selection[kind] = {mask->ID()}; break;
            default: selection[kind] = {effect->ID()}; break;
            }
        }
        SelectIds(selection);
        const QString before = Saved();
        const int steps = Stack().count();
        SequenceTools::RemoveSelection(model);
        EXPECT_EQ(LastStep(), QString::fromLatin1(row.step));
        EXPECT_EQ(Video()->Objects().Count(), row.clips);
        // The second clip is asked because it stays on the track in all rows, while the first one
        // leaves in the first row.
        EXPECT_EQ(second->IncomingTransition() != nullptr, row.transitionStays);
        EXPECT_EQ(Masks(first).size() == 1, row.maskStays);
        EXPECT_EQ(first->Dazezov().size() == 1, row.effectStays);
        ExpectOneStep(before, steps);
    }
}

TEST_F(SequenceRemoveTest, AClipWithItsTransitionGoesInOneStepAndItsLinkedAudioStaysUnlinked)
{
    // A locked track keeps the linked audio clip out of the selection.
    project->Sequence()->AudioTracks().front()->SetLocked(true);
    model->Reset();
    // The transition is selected along with its clip, yet removing both must not take two steps.
    SelectIds({{TypeVisualClip, {first->ID()}}, {TypeTransition, {transition->ID()}}});
    const QString before = Saved();
    const int steps = Stack().count();
    SequenceTools::RemoveSelection(model);
    EXPECT_EQ(LastStep(), QStringLiteral("Remove Sequence Clip(s)"));
    ASSERT_EQ(project->Sequence()->AudioTracks().front()->Objects().Count(), 1u);
    // The audio clip remains on its track, so its link must be cleared or it would name a clip
    // that is gone.
    EXPECT_TRUE(audio->LinkedObjectID().IsNull());
    EXPECT_FALSE(second->IncomingTransition());
    ExpectOneStep(before, steps);
}

// A clip and a mask point are selected together in all rows, and the active panel alone decides
// which goes. One of three points leaves two; under another panel the clip goes and its mask keeps
// all three.
TEST_F(SequenceRemoveTest, MaskPointsGoOnlyWhileTheViewerOrLayerPanelIsActive)
{
    const struct {
        const char* name;
        int panel;
        const char* step;
        std::size_t points;
        std::size_t clips;
    } rows[] = {
        {"viewer", PanelTypeViewer, "Delete Mask Point(s)", 2, 2},
        {"layer panel", PanelTypeLayer, "Delete Mask Point(s)", 2, 2},
        {"another panel", 4, "Remove Sequence Clip(s)", 3, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        ActivePanel(row.panel);
        SelectIds({{TypeVisualClip, {first->ID()}}, {TypePathPoint, {mask->Path()->Points().At(0)->ID()}}});
        const QString before = Saved();
        const int steps = Stack().count();
        SequenceTools::RemoveSelection(model);
        EXPECT_EQ(LastStep(), QString::fromLatin1(row.step));
        EXPECT_EQ(mask->Path()->Points().size(), row.points);
        EXPECT_EQ(Video()->Objects().Count(), row.clips);
        ExpectOneStep(before, steps);
    }
}

// Removing the last points also removes the mask, in the same undo step. The selection then moves
// to the clip that owned the mask, so no id of a removed mask stays selected.
TEST_F(SequenceRemoveTest, AClipsMaskLeftWithoutPointsGoesAndTheClipIsSelected)
{
    ActivePanel(PanelTypeViewer);
    Selection points;
    for (const auto& point : mask->Path()->Points())
        points[TypePathPoint].append(point->ID());
    SelectIds(points);
    const QString before = Saved();
    const int steps = Stack().count();
    SequenceTools::RemoveSelection(model);
    EXPECT_EQ(LastStep(), QStringLiteral("Delete Mask Point(s)"));
    EXPECT_TRUE(Masks(first).empty());
    EXPECT_EQ(Video()->Objects().Count(), 2u) << "the clip stays";
    EXPECT_EQ(model->Selection().value(TypeVisualClip), QList<qvtl::QvID>{first->ID()});
    EXPECT_TRUE(model->Selection().value(TypeMask).isEmpty());
    ExpectOneStep(before, steps);
}

// The active panel is not enough by itself: without a point in the selection, the removal falls
// back to the clips.
TEST_F(SequenceRemoveTest, WithTheViewerActiveButNoPointSelectedTheClipsGo)
{
    ActivePanel(PanelTypeViewer);
    SelectIds({{TypeVisualClip, {second->ID()}}});
    SequenceTools::RemoveSelection(model);
    EXPECT_EQ(LastStep(), QStringLiteral("Remove Sequence Clip(s)"));
    EXPECT_EQ(Video()->Objects().Count(), 1u);
}

// An empty selection must not push an empty step, which the user would have to undo without seeing
// a change.
TEST_F(SequenceRemoveTest, NothingSelectedRemovesNothing)
{
    SelectIds({});
    const int steps = Stack().count();
    SequenceTools::RemoveSelection(model);
    EXPECT_EQ(Stack().count(), steps);
}

TEST_F(SequenceRemoveTest, RemovingAllEffectsIsOneStepAndNoneWithoutEffects)
{
    // This local hides the fixture's `second`, which is why the clip is written `this->second`
    // below.
    const auto second =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Glow");
    second->SetParent(first->ID(), project->Sequence()->ID(), 1);
    first->Dazezov().PushBack(second);
    model->Reset();
    const int steps = Stack().count();
    // The second clip carries no effects, so nothing is pushed and `steps` still holds for the
    // next call.
    SequenceTools::RemoveDazezov(model, {this->second});
    EXPECT_EQ(Stack().count(), steps);
    const QString before = Saved();
    // A clip without effects in the list does not stop the others: both effects of the first clip
    // go in one step.
    SequenceTools::RemoveDazezov(model, {first, this->second});
    EXPECT_EQ(LastStep(), QStringLiteral("Remove Effect(s)"));
    EXPECT_EQ(first->Dazezov().size(), 0u);
    ExpectOneStep(before, steps);
}

} // namespace
