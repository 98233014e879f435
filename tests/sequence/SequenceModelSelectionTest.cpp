/*
 * Checks how a selection message is adjusted before observers receive it: linked clips come along,
 * locked or uncached ones stay out, and modifiers and options decide how it combines with the
 * previous selection. A table drives most of it: each row posts a previous selection, then a
 * click, and compares both what observers got and what the model stored. A separate test then
 * checks which row the model names as owner when a linked pair is selected.
 */
#include "SequenceModelFixture.h"

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <set>
#include <string>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceModel;

/// The clips of the table: V (video) linked to A (audio), and W (video) alone.
enum Clip { V, A, W, Stray };

// One row of the table. The previous selection is sent first, without modifiers or options; the
// click follows with the ones given here.
struct SelectionCase {
    const char* name;
    std::vector<Clip> previous;
    std::vector<Clip> clicked;
    int modifiers;
    int options;
    bool audioLocked;
    bool strayLink; // V is linked to a clip that is not cached instead of A
    // What observers receive for the click. Order does not matter in the comparison.
    std::vector<Clip> expected;
    // What StoredSelection() returns after the click. It differs from expected when toggling drops
    // clips.
    std::vector<Clip> storedAfter;
};

class SequenceSelectionTest : public zdtest::SequenceModelFixture, public ::testing::WithParamInterface<SelectionCase> {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        const auto& video = project->Sequence()->VideoTracks().front();
        const auto& audio = project->Sequence()->AudioTracks().front();
        // V and A share frames 0-10 and form the linked pair; W at 20-30 has no link.
        auto v = ledra::AssetVisualObject::Create(plane);
        v->SetFrames(0, 10);
        video->InsertObject(v);
        auto w = ledra::AssetVisualObject::Create(plane);
        w->SetFrames(20, 30);
        video->InsertObject(w);
        auto a = ledra::AssetAudioObject::Create(plane);
        a->SetFrames(0, 10);
        audio->InsertObject(a);
        const SelectionCase& row = GetParam();
        // With strayLink V points to an identifier that no clip has, while A still points to V.
        v->SetLinkedObjectID(row.strayLink ? qvtl::QvID::Generate() : a->ID());
        a->SetLinkedObjectID(v->ID());
        audio->SetLocked(row.audioLocked);
        // Indexed by the Clip enum, so the order must stay V, A, W, Stray.
        ids = {v->ID(), a->ID(), w->ID(), qvtl::QvID::Generate()};
        // Comes last, so that the model caches the clips with their links and lock in place. It
        // also ends the silent state in which no message is passed on.
        model->Reset();
    }

    QHash<int, QList<qvtl::QvID>> Selection(const std::vector<Clip>& clips) const
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const Clip clip : clips)
            selection[clip == A ? TypeAudioClip : TypeVisualClip].append(ids[clip]);
        return selection;
    }
    // Makes selections comparable whatever their order. A set also swallows repeats, which is why
    // the test looks for duplicates separately.
    static std::set<std::pair<int, std::string>> Flat(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        std::set<std::pair<int, std::string>> flat;
        for (auto it = selection.cbegin(); it != selection.cend(); ++it)
            for (const auto& id : it.value())
                flat.insert({it.key(), id.ToStdString()});
        return flat;
    }

    std::vector<qvtl::QvID> ids;
};

TEST_P(SequenceSelectionTest, TheSelectionIsAdjustedBeforeTheViewsSeeIt)
{
    const SelectionCase& row = GetParam();
    SelectionChangedMsg before(Selection(row.previous), TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(before);
    // Starts after the previous selection was sent, so lastSelection can come only from the click.
    Record();
    SelectionChangedMsg click(Selection(row.clicked), TypeNone, qvtl::QvID::Null(), row.modifiers, row.options);
    // Matters for the stray link: looking up an uncached clip by identifier throws, so the model
    // has to skip such a link instead of letting the error out.
    ASSERT_NO_THROW(model->Notify(click));
    EXPECT_EQ(Flat(messages.lastSelection), Flat(Selection(row.expected))) << row.name;
    EXPECT_EQ(Flat(model->StoredSelection()), Flat(Selection(row.storedAfter))) << row.name;
    // No clip is named twice.
    for (auto it = messages.lastSelection.cbegin(); it != messages.lastSelection.cend(); ++it) {
        // Clicking V and A together is the case at risk, since V brings A along although A was
        // clicked too.
        std::set<std::string> once;
        for (const auto& id : it.value())
            EXPECT_TRUE(once.insert(id.ToStdString()).second) << row.name;
    }
}

constexpr int Ctrl = Qt::ControlModifier;
constexpr int Keep = SequenceModel::KeepMultipleSelection;
constexpr int Toggle = SequenceModel::ToggleSelection;
constexpr int Single = SequenceModel::SingleSelection;

// The values follow the order of the fields in SelectionCase. With V, A and W selected, a click on
// V gives three results: Ctrl with Toggle removes V and its partner A and shows W, while the
// stored selection keeps all three; Keep leaves all three selected; Keep with Single falls back to
// a plain click, V and A.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceSelectionTest,
    ::testing::Values(
        SelectionCase{"a click takes the linked clip along", {}, {V}, 0, 0, false, false, {V, A}, {V, A}},
        SelectionCase{"a clicked pair names its audio clip once", {}, {V, A}, 0, 0, false, false, {V, A}, {V, A}},
        SelectionCase{"a linked clip on a locked track stays out", {}, {V}, 0, 0, true, false, {V}, {V}},
        SelectionCase{"a link to a clip that is not cached is skipped", {}, {V}, 0, 0, false, true, {V}, {V}},
        SelectionCase{"Ctrl adds to the previous selection", {W}, {V}, Ctrl, 0, false, false, {W, V, A}, {W, V, A}},
        SelectionCase{"Ctrl with toggling drops a clip with its linked clip and leaves the stored selection",
                      {V, A, W},
                      {V},
                      Ctrl,
                      Toggle,
                      false,
                      false,
                      {W},
                      {V, A, W}},
        SelectionCase{"keeping a multiple selection on a plain click",
                      {V, A, W},
                      {V},
                      0,
                      Keep,
                      false,
                      false,
                      {V, A, W},
                      {V, A, W}},
        SelectionCase{
            "single selection turns the keeping off", {V, A, W}, {V}, 0, Keep | Single, false, false, {V, A}, {V, A}}));

// Has no table parameter, so it builds its own linked pair instead of using the fixture above.
class SequenceControlsRowTest : public zdtest::SequenceModelFixture { };

TEST_F(SequenceControlsRowTest, AClickedLinkedClipIsTheRowTheControlsPanelShows)
{
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    project->Assets().All().PushBack(plane);
    auto v = ledra::AssetVisualObject::Create(plane);
    v->SetFrames(0, 10);
    project->Sequence()->VideoTracks().front()->InsertObject(v);
    auto a = ledra::AssetAudioObject::Create(plane);
    a->SetFrames(0, 10);
    project->Sequence()->AudioTracks().front()->InsertObject(a);
    v->SetLinkedObjectID(a->ID());
    a->SetLinkedObjectID(v->ID());
    model->Reset();

    // A click as a message: the selected clips plus the primary one, the clip that was actually
    // hit.
    struct Case {
        const char* name;
        int primaryType;
        qvtl::QvID primary;
        QHash<int, QList<qvtl::QvID>> clicked;
        qvtl::QvID shown; // null: the panel shows no row
    };
    // Linking extends each of these clicks to the same two clips, so the selection alone cannot
    // decide which row to show. The primary clip decides, and without one there is no row.
    const std::vector<Case> cases{
        {"no primary: two owners, no row",
         TypeNone,
         qvtl::QvID::Null(),
         {{TypeVisualClip, {v->ID()}}},
         qvtl::QvID::Null()},
        {"the clicked video clip", TypeVisualClip, v->ID(), {{TypeVisualClip, {v->ID()}}}, v->ID()},
        {"the clicked audio clip", TypeAudioClip, a->ID(), {{TypeAudioClip, {a->ID()}}}, a->ID()},
    };
    for (const Case& row : cases) {
        // Empties the selection first, so that no case builds on the one before it.
        SelectionChangedMsg none({}, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(none);
        SelectionChangedMsg click(row.clicked, row.primaryType, row.primary, 0, 0);
        model->Notify(click);
        // The linked clip came along either way.
        EXPECT_EQ(model->Selection().value(TypeVisualClip), QList<qvtl::QvID>{v->ID()}) << row.name;
        EXPECT_EQ(model->Selection().value(TypeAudioClip), QList<qvtl::QvID>{a->ID()}) << row.name;
        const auto expected = row.shown.IsNull() ? nullptr : model->ItemForObject(row.shown);
        EXPECT_EQ(model->OwnerRow(), expected) << row.name;
        // Without this check a missing row would pass unnoticed, because OwnerRow() and
        // ItemForObject() could both be null and still compare equal.
        if (!row.shown.IsNull()) {
            EXPECT_TRUE(expected) << row.name;
        }
    }
}

} // namespace
