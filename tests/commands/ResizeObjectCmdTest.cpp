// Resizing a clip of the editing sequence and fitting its transitions into the new length.

#include "StructureFixture.h"

#include "commands/ResizeObjectCmd.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <optional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// A transition at one edge of the clip: of the clip alone, or shared with its neighbour.
struct Edge {
    bool shared = false;
    int length = 0;
    int relativeStart = 0;
};

/// What a transition looks like after the resize; detached when `attached` is false.
struct Fitted {
    bool attached = true;
    int length = 0;
    int relativeStart = 0;
};

struct ResizeRow {
    const char* what;
    std::optional<Edge> in;
    std::optional<Edge> out;
    int newStart;
    int newEnd;
    bool removeShared;
    int children;
    std::optional<Fitted> inAfter;
    std::optional<Fitted> outAfter;
};

/// One video track: before (0..100), the clip (100..200), after (200..300).
class ResizeObjectCmdTest : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        StructureFixture::SetUp();
        sequence = project->Sequence();
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        sequence->InsertVideoTrack(0, VideoTrack::Create(L"V1"));
        track = sequence->VideoTracks()[0];
        before = Clip(0, 100);
        clip = Clip(100, 200);
        clip->SetName(L"Clip");
        after = Clip(200, 300);
        log.Take();
    }
    SequenceObjectPtr Clip(int start, int end) const
    {
        const SequenceObjectPtr made = AssetVisualObject::Create(solid);
        made->SetFrames(start, end);
        track->InsertObject(made);
        return made;
    }
    TransitionPtr Add(const Edge& edge, bool incoming) const
    {
        const auto transition =
            Transition::Create(qvtl::QvID(), Transition::VideoTransition, edge.length, edge.relativeStart);
        const SequenceObjectPtr from = incoming ? (edge.shared ? before : nullptr) : clip;
        const SequenceObjectPtr to = incoming ? clip : (edge.shared ? after : nullptr);
        track->AddTransition(transition, from, to);
        return transition;
    }

    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<AbstractSequenceTrack> track;
    SequenceObjectPtr before, clip, after;
};

void ExpectFitted(const TransitionPtr& transition, const std::optional<Fitted>& expected, const char* what,
                  const char* side)
{
    if (!transition || !expected)
        return;
    EXPECT_EQ(!transition->FromObjectID().IsNull() || !transition->ToObjectID().IsNull(), expected->attached)
        << what << " " << side;
    if (expected->attached) {
        EXPECT_EQ(transition->Length(), expected->length) << what << " " << side;
        EXPECT_EQ(transition->RelativeStartFrame(), expected->relativeStart) << what << " " << side;
    }
}

TEST_F(ResizeObjectCmdTest, TransitionsAreFittedIntoTheNewLength)
{
    const Edge own10{false, 10, 0};
    const Edge sharedOut{true, 20, -10};
    const Edge sharedIn{true, 10, -5};
    const std::vector<ResizeRow> rows = {
        {"moved, length kept", own10, own10, 110, 210, false, 0, Fitted{true, 10, 0}, Fitted{true, 10, 0}},
        {"both shared, flag clear", sharedIn, sharedOut, 100, 103, false, 0, Fitted{true, 10, -5},
         Fitted{true, 20, -10}},
        {"own out trimmed to 6", std::nullopt, own10, 100, 106, false, 1, std::nullopt, Fitted{true, 6, 0}},
        {"own out shorter than the clip", std::nullopt, own10, 100, 150, false, 0, std::nullopt, Fitted{true, 10, 0}},
        {"shared out, 6 frames from the start", std::nullopt, sharedOut, 194, 200, false, 2, std::nullopt,
         Fitted{true, 16, -6}},
        {"shared out, flag, end moves", std::nullopt, sharedOut, 100, 106, true, 1, std::nullopt, Fitted{false}},
        {"shared out, flag, start moves", std::nullopt, sharedOut, 194, 200, true, 2, std::nullopt,
         Fitted{true, 16, -6}},
        {"own in trimmed to 5", own10, std::nullopt, 100, 105, false, 1, Fitted{true, 5, 0}, std::nullopt},
        {"shared in trimmed to 3", sharedIn, std::nullopt, 100, 103, false, 1, Fitted{true, 8, -5}, std::nullopt},
        {"shared in, flag, start moves", sharedIn, std::nullopt, 150, 200, true, 1, Fitted{false}, std::nullopt},
        {"shared in, flag, end moves", sharedIn, std::nullopt, 100, 103, true, 1, Fitted{true, 8, -5}, std::nullopt},
        {"own 4 and 6, trimmed from the start to 8", Edge{false, 4, 0}, Edge{false, 6, 0}, 192, 200, false, 1,
         Fitted{true, 4, 0}, Fitted{true, 4, 0}},
        {"own 4 and 6, trimmed from the end to 8", Edge{false, 4, 0}, Edge{false, 6, 0}, 100, 108, false, 1,
         Fitted{true, 2, 0}, Fitted{true, 6, 0}},
        {"own 4 and 6, trimmed from the start to 3", Edge{false, 4, 0}, Edge{false, 6, 0}, 197, 200, false, 2,
         Fitted{true, 3, 0}, Fitted{false}},
        {"own 4 and 6, trimmed from the end to 3", Edge{false, 4, 0}, Edge{false, 6, 0}, 100, 103, false, 2,
         Fitted{false}, Fitted{true, 3, 0}},
        {"own in, shared out, out moved", Edge{false, 5, 0}, sharedOut, 100, 112, false, 2, Fitted{true, 5, 0},
         Fitted{true, 17, -7}},
        {"own in, shared out, out removed", Edge{false, 5, 0}, sharedOut, 100, 104, false, 2, Fitted{true, 4, 0},
         Fitted{false}},
        {"shared in, own out, in shortened", sharedIn, Edge{false, 6, 0}, 100, 108, false, 1, Fitted{true, 7, -5},
         Fitted{true, 6, 0}},
        {"shared in, own out, in removed", sharedIn, Edge{false, 6, 0}, 100, 105, false, 2, Fitted{false},
         Fitted{true, 5, 0}},
    };
    for (const auto& row : rows) {
        SetUp();
        const TransitionPtr in = row.in ? Add(*row.in, true) : nullptr;
        const TransitionPtr out = row.out ? Add(*row.out, false) : nullptr;
        const QString original = ProjectXml();
        EXPECT_EQ(ResizeObjectCmd::FitsTransitions(clip, row.newStart, row.newEnd, row.removeShared), row.children > 0)
            << row.what;
        auto* command = new ResizeObjectCmd(model, clip, track, row.newStart, row.newEnd, row.removeShared);
        EXPECT_EQ(command->childCount(), row.children) << row.what;
        EXPECT_EQ(ProjectXml(), original) << row.what;
        Push(command);
        EXPECT_EQ(clip->StartFrame(), row.newStart) << row.what;
        EXPECT_EQ(clip->EndFrame(), row.newEnd) << row.what;
        ExpectFitted(in, row.inAfter, row.what, "in");
        ExpectFitted(out, row.outAfter, row.what, "out");
        const QString resized = ProjectXml();
        Stack().undo();
        EXPECT_EQ(ProjectXml(), original) << row.what;
        Stack().redo();
        EXPECT_EQ(ProjectXml(), resized) << row.what;
        Stack().clear();
    }
}

TEST_F(ResizeObjectCmdTest, MessagesFollowTheChildren)
{
    Add(Edge{true, 20, -10}, false);
    Push(new ResizeObjectCmd(model, clip, track, 194, 200, false));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Resize Clip ('Clip')"));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1205 2301", "Field 1205 2300", "Field 1203 2251"}));
    Stack().undo();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1203 2251", "Field 1205 2300", "Field 1205 2301"}));

    Push(new ResizeObjectCmd(model, clip, track, 90, 210, false));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1203 2251", "Field 1203 2252"}));
    EXPECT_EQ(clip->StartFrame(), 90);
    EXPECT_EQ(clip->EndFrame(), 210);
}

// The step is named after the clip, whatever characters its name holds.
TEST_F(ResizeObjectCmdTest, TheStepIsNamedAfterTheClip)
{
    const struct {
        std::wstring name;
        const char* text;
    } rows[] = {{L"Clip", "Resize Clip ('Clip')"},
                {L"\u00C9t\u00E9 \u65E5", "Resize Clip ('\u00C9t\u00E9 \u65E5')"},
                {L"a\U0001F600b", "Resize Clip ('a\U0001F600b')"},
                {L"", "Resize Clip ('')"}};
    int frame = 150;
    for (const auto& row : rows) {
        clip->SetName(row.name);
        Push(new ResizeObjectCmd(model, clip, track, 100, ++frame, false));
        EXPECT_EQ(Stack().text(Stack().count() - 1), QString::fromUtf8(row.text));
    }
}

TEST_F(ResizeObjectCmdTest, BothStepsRefreshThePickersWithReasonTwo)
{
    const auto effect = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    std::vector<int> reasons;
    effect->SetLayerPickerRefreshHandler([&](const EffectInstance&, const std::string& key, int reason) {
        EXPECT_EQ(key, "target");
        reasons.push_back(reason);
    });
    Pick(effect, "target", clip->ID());
    after->BehaviorDazezov().PushBack(effect);
    Push(new ResizeObjectCmd(model, clip, track, 100, 150, false));
    Stack().undo();
    EXPECT_EQ(reasons, (std::vector<int>{2, 2}));
}

} // namespace
