/*
 * Checks linking, unlinking and duplicating in SequenceTools, which work on the model's current
 * selection and take no clips as arguments. Each test builds links, masks or effects directly on
 * the four clips from SetUp, resets the model, sets a selection and calls the tool. The result is
 * read from the clips and from the undo stack, where a refused action must leave the count
 * unchanged and an accepted one adds a single step, however many items it touches.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceTools.h"

#include <QUndoStack>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Selection = QHash<int, QList<qvtl::QvID>>;

class SequenceLinkTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
        // The four clips share no frames, so a link such as v1 at 0..10 with a1 at 500..510 shows
        // that linking does not depend on the clips lining up in time.
        v1 = Add(project->Sequence()->VideoTracks().front(), 0, 10);
        v2 = Add(project->Sequence()->VideoTracks().front(), 100, 110);
        a1 = Add<ledra::AssetAudioObject>(project->Sequence()->AudioTracks().front(), 500, 510);
        a2 = Add<ledra::AssetAudioObject>(project->Sequence()->AudioTracks().front(), 600, 610);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // SetUp assigns these anew, so after a repeated SetUp they are the clips of the new project.
    Clip v1, v2, a1, a2;
};

TEST_F(SequenceLinkTest, LinkAndUnlinkOnlyForOneVisualAndOneAudioClipAsTheyStand)
{
    const struct {
        const char* name;
        bool linkThirdFirst;
        QList<int> selected; // 0 v1, 1 v2, 2 a1
        bool links;
    } rows[] = {
        {"an unrelated unlinked pair", false, {0, 2}, true},
        {"one of them linked to a third clip", true, {0, 2}, false},
        {"two visual clips and one audio clip", false, {0, 1, 2}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives every row clips without links; otherwise the link made by one row would decide the
        // result of the next.
        SetUp();
        if (row.linkThirdFirst)
            Link(v2, a1);
        model->Reset();
        QList<Clip> clips;
        for (int i : row.selected)
            clips.append(i == 0 ? v1 : i == 1 ? v2 : a1);
        Select(clips);
        const int steps = Stack().count();
        SequenceTools::LinkClips(model);
        // A refused link adds no step. In the second row a1 already belongs to v2, and it must not
        // be taken over by v1.
        EXPECT_EQ(Stack().count(), steps + (row.links ? 1 : 0));
        EXPECT_EQ(v1->LinkedObjectID() == a1->ID(), row.links);
        if (row.links) {
            // Steps are numbered from zero, so the count taken before the edit is the index of the
            // step it adds.
            EXPECT_EQ(Stack().text(steps), QStringLiteral("Link Clips"));
            // Runs on the selection made above, without selecting again, and has to clear the link
            // on both clips.
            SequenceTools::UnlinkClips(model);
            EXPECT_EQ(Stack().text(steps + 1), QStringLiteral("Unlink Clips"));
            EXPECT_TRUE(v1->LinkedObjectID().IsNull());
            EXPECT_TRUE(a1->LinkedObjectID().IsNull());
        }
    }
}

TEST_F(SequenceLinkTest, UnlinkLeavesClipsLinkedToOthersAlone)
{
    Link(v1, a2);
    Link(v2, a1);
    model->Reset();
    // This is one visual and one audio clip, and both are linked, but not to each other. Being
    // linked is therefore not enough for an unlink; the two must be partners.
    Select({v1, a1});
    const int steps = Stack().count();
    SequenceTools::UnlinkClips(model);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(v1->LinkedObjectID(), a2->ID());
}

TEST_F(SequenceLinkTest, DuplicatedMasksFollowTheirOriginalsSelectedAndExpandedInOneStep)
{
    // A reference to the clip's own list, so the later checks see the edit and the undo without
    // fetching it again.
    auto& masks = std::static_pointer_cast<ledra::VisualObject>(v1)->Masks();
    for (const wchar_t* name : {L"A", L"B", L"C"})
        masks.PushBack(ledra::Mask::Create(v1->ID(), name));
    const auto a = masks.At(0);
    const auto b = masks.At(1);
    const auto c = masks.At(2);
    model->Reset();
    Record();
    SelectionChangedMsg select(Selection{{TypeMask, {a->ID(), b->ID()}}}, TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(select);
    const int steps = Stack().count();
    SequenceTools::DuplicateMasks(model);
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Duplicate Mask(s)"));
    ASSERT_EQ(masks.size(), 5u);
    // Each copy goes right behind its original, giving A, A, B, B, C. The first copy moves B from
    // 1 to 2, so B's copy belongs at 3; positions taken before the first insertion would be wrong.
    // Comparing pointers proves that the originals stayed in place.
    EXPECT_EQ(masks.At(0), a);
    EXPECT_EQ(masks.At(1)->Name(), L"A");
    EXPECT_EQ(masks.At(2), b);
    EXPECT_EQ(masks.At(3)->Name(), L"B");
    EXPECT_EQ(masks.At(4), c);
    const QList<qvtl::QvID> copies = messages.lastSelection.value(TypeMask);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(copies.contains(masks.At(1)->ID()));
    EXPECT_TRUE(copies.contains(masks.At(3)->ID()));
    Stack().undo();
    EXPECT_EQ(masks.size(), 3u);
}

TEST_F(SequenceLinkTest, WithoutMasksTheSelectedEffectsAreDuplicatedAfterTheirOriginalsInOneStep)
{
    using ledra::EffectInstance;
    // Sets the parent ID as well as adding the effect to the clip's list, since the copies are
    // later checked for the same parent.
    const auto add = [](const Clip& clip, int type, const wchar_t* name) {
        auto effect = EffectInstance::Create(qvtl::QvID::Generate(), type, 1, name);
        effect->SetParentID(clip->ID());
        clip->Dazezov().PushBack(effect);
        return effect;
    };
    const auto a = add(v1, EffectInstance::VisualEffect, L"A");
    const auto b = add(v1, EffectInstance::VisualEffect, L"B");
    const auto c = add(v1, EffectInstance::VisualEffect, L"C");
    const auto tone = add(a1, EffectInstance::AudioEffect, L"Tone");
    // This mask exists but is not selected, so the choice between masks and effects has to follow
    // the selection and not what the clip holds.
    std::static_pointer_cast<ledra::VisualObject>(v1)->Masks().PushBack(ledra::Mask::Create(v1->ID(), L"Unselected"));
    model->Reset();
    Record();
    // A selected clip beside the effects changes nothing: only effects are duplicated.
    SelectIds(Selection{
        {TypeVisualEffect, {a->ID(), c->ID()}}, {TypeAudioEffect, {tone->ID()}}, {TypeVisualClip, {v2->ID()}}});
    const int steps = Stack().count();
    SequenceTools::DuplicateMasks(model);
    // Three effects on two clips, one visual and one audio, still make a single step.
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Duplicate Effect(s)"));
    const auto names = [](const Clip& clip) {
        std::vector<std::wstring> list;
        for (const auto& effect : clip->Dazezov())
            list.push_back(effect->Name());
        return list;
    };
    // A copy has its original's name, so this list cannot tell them apart. The pointer checks
    // below do, with the originals at 0, 2 and 3 and the copies at 1 and 4.
    EXPECT_EQ(names(v1), (std::vector<std::wstring>{L"A", L"A", L"B", L"C", L"C"}));
    EXPECT_EQ(names(a1), (std::vector<std::wstring>{L"Tone", L"Tone"}));
    EXPECT_EQ(v1->Dazezov().At(0), a);
    EXPECT_EQ(v1->Dazezov().At(2), b);
    EXPECT_EQ(v1->Dazezov().At(3), c);
    EXPECT_TRUE(v2->Dazezov().IsEmpty());
    EXPECT_EQ(std::static_pointer_cast<ledra::VisualObject>(v1)->Masks().size(), 1u);
    // The copies, and only they, are the selection, each under its kind.
    const QList<qvtl::QvID> visualCopies = messages.lastSelection.value(TypeVisualEffect);
    EXPECT_EQ(visualCopies.size(), 2);
    EXPECT_TRUE(visualCopies.contains(v1->Dazezov().At(1)->ID()));
    EXPECT_TRUE(visualCopies.contains(v1->Dazezov().At(4)->ID()));
    EXPECT_EQ(messages.lastSelection.value(TypeAudioEffect), QList<qvtl::QvID>{a1->Dazezov().At(1)->ID()});
    EXPECT_FALSE(messages.lastSelection.contains(TypeVisualClip));
    // A copy must belong to the clip it was placed in, as its original does.
    for (const auto& copy : {v1->Dazezov().At(1), v1->Dazezov().At(4)})
        EXPECT_EQ(copy->ParentID(), v1->ID());
    Stack().undo();
    EXPECT_EQ(names(v1), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(names(a1), std::vector<std::wstring>{L"Tone"});
    Stack().redo();
    EXPECT_EQ(names(v1).size(), 5u);
}

TEST_F(SequenceLinkTest, DuplicateWithNothingSelectedDoesNothing)
{
    model->Reset();
    // With neither masks nor effects selected there is nothing to copy, and no empty step may be
    // pushed.
    Select({});
    const int steps = Stack().count();
    SequenceTools::DuplicateMasks(model);
    EXPECT_EQ(Stack().count(), steps);
}

} // namespace
