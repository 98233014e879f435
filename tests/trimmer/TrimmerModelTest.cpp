// The trimmer model: which asset it takes from the bin's selections and "Open in Trimmer", which
// other models' messages it passes on, and what it remembers per asset.

#include "trimmer/TrimmerModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/LedraMetaTypes.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::trimmer;
using namespace kesp::ledra;

namespace {

// Logs one entry per message the observed model passes on: its type, and the asset the model held
// at that moment. The tests read the size of `types` as a running count of dispatched messages,
// and `assetsSeen` to tell whether the model changed before or after it told its observers.
class Recorder : public ModelObserverAdaptor<TrimmerModel> {
public:
    void OnMessage(const Message& message) override
    {
        types.push_back(message.Type());
        const auto model = Model();
        assetsSeen.push_back(model ? model->Asset() : nullptr);
    }
    std::vector<int> types;
    // These are owning pointers, so the recorder itself keeps assets alive until the list is
    // cleared.
    std::vector<std::shared_ptr<AbstractAsset>> assetsSeen;
};

// The path is not opened here. The stream flags and the frame count are set by hand, so a test can
// rely on exact limits: 100 frames mean that playheads 0 to 99 are valid.
std::shared_ptr<MediaAsset> Media(const wchar_t* name, bool video, bool audio, int frames)
{
    auto media = MediaAsset::Create(std::wstring(L"/nowhere/") + name + L".mp4");
    media->SetName(name);
    media->SetMediaInfo(video, audio, 64, 32, 25.0, frames);
    return media;
}

// Two models share one document. Messages go in through `other` and are checked on `model`, so a
// test covers the way from one model to the next and not just a model hearing itself. The recorder
// watches `model` alone.
class TrimmerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        project = Project::Create(settings);
        first = Media(L"first", true, true, 100);
        second = Media(L"second", true, false, 50);
        silent = Media(L"silent", false, false, 0);
        shot = CompositionAsset::Create(L"Shot", settings);
        // Bin selections carry identifiers only, so an asset has to be in the project's list
        // before a test selects it. A selection with an identifier that is not listed changes
        // nothing.
        for (const auto& asset : std::vector<std::shared_ptr<AbstractAsset>>{first, second, silent, shot})
            project->Assets().All().PushBack(asset);
        document = std::make_shared<KespDocument>();
        document->SetProject(project);
        model = TrimmerModel::Create(document);
        other = TrimmerModel::Create(document);
        recorder.SetModel(model);
    }
    void TearDown() override { recorder.SetModel(nullptr); }

    /// A message another model dispatched, as the document's hub hands it to every model.
    void Broadcast(Message& message) { other->Notify(message); }
    void SelectInBin(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        Broadcast(message);
    }
    void SelectOne(const std::shared_ptr<AbstractAsset>& asset)
    {
        // Images go under their own key and everything else under the media key. The helper
        // therefore does not suit the composition `shot`, which needs TypeCompositionAsset.
        SelectInBin({{asset->Type() == AssetType_Image ? TypeImageAsset : TypeMediaAsset, {asset->ID()}}});
    }
    std::shared_ptr<AssetVisualObject> ClipOf(const std::shared_ptr<AbstractAsset>& asset)
    {
        auto clip = AssetVisualObject::Create(asset);
        clip->SetFrames(10, 40);
        return clip;
    }
    // TypeSequenceObject together with field 2258 forms the request to show a clip. The parameter
    // is a pointer to the abstract class on purpose: boost::any keeps the exact static type it is
    // given, and a pointer to the derived clip class stored there would not cast back to the
    // abstract one.
    void OpenInTrimmer(const std::shared_ptr<AbstractSequenceObject>& clip)
    {
        FieldChangeMsg message;
        message.type = TypeSequenceObject;
        message.id = clip->ID();
        message.object = clip;
        message.field = 2258;
        Broadcast(message);
    }
    // Sends an ordinary change of a clip, under TypeVisualClip, as opposed to the open request
    // above.
    void ClipField(const std::shared_ptr<AbstractSequenceObject>& clip, int field)
    {
        FieldChangeMsg message;
        message.type = TypeVisualClip;
        message.id = clip->ID();
        message.object = clip;
        message.field = field;
        Broadcast(message);
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<MediaAsset> first, second, silent;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<KespDocument> document;
    std::shared_ptr<TrimmerModel> model;
    std::shared_ptr<TrimmerModel> other;
    Recorder recorder;
};

} // namespace

TEST_F(TrimmerModelTest, BinSelectionsTakenAndLeft)
{
    struct Row {
        const char* what;
        QHash<int, QList<qvtl::QvID>> selection;
        std::shared_ptr<AbstractAsset> shown;
        // A running total since the start of the test, not a count per row. The four ignored
        // selections leave it at 1 and the last row raises it to 2.
        std::size_t dispatched;
    };
    // Each row runs on the state the one above left.
    const Row rows[] = {
        {"two media: the first", {{TypeMediaAsset, {second->ID(), first->ID()}}}, second, 1},
        {"media and a folder", {{TypeMediaAsset, {first->ID()}}, {TypeBinFolder, {qvtl::QvID::Generate()}}}, second, 1},
        {"a shot only", {{TypeCompositionAsset, {shot->ID()}}}, second, 1},
        {"the shown asset again", {{TypeMediaAsset, {second->ID()}}}, second, 1},
        {"an unknown identifier", {{TypeMediaAsset, {qvtl::QvID::Generate()}}}, second, 1},
        {"another media", {{TypeMediaAsset, {first->ID()}}}, first, 2},
    };
    for (const Row& row : rows) {
        SelectInBin(row.selection);
        EXPECT_EQ(model->Asset(), row.shown) << row.what;
        EXPECT_EQ(recorder.types.size(), row.dispatched) << row.what;
    }
    EXPECT_EQ(model->Source(), BinAsset);
    EXPECT_EQ(model->SequenceObject(), nullptr);
    // Observers see the new asset already in place.
    ASSERT_EQ(recorder.assetsSeen.size(), 2u);
    EXPECT_EQ(recorder.assetsSeen[0], second);
    EXPECT_EQ(recorder.assetsSeen[1], first);
}

TEST_F(TrimmerModelTest, AClipOpenedThenItsAssetPickedInTheBinBecomesTheBinAsset)
{
    const auto clip = ClipOf(first);
    OpenInTrimmer(clip);
    EXPECT_EQ(model->Source(), SequenceClip);
    EXPECT_EQ(model->Asset(), first);
    EXPECT_EQ(model->SequenceObject(), clip);
    // The asset is the one already shown, yet the selection counts, because the source changes
    // from the clip to the bin. Only a repeat of both asset and source is dropped.
    SelectOne(first);
    EXPECT_EQ(model->Source(), BinAsset);
    EXPECT_EQ(model->Asset(), first);
    EXPECT_EQ(model->SequenceObject(), nullptr);
    EXPECT_EQ(recorder.types.size(), 2u);
}

TEST_F(TrimmerModelTest, TheShownClipAgainIsNothingItsFieldsPassAnothersNot)
{
    const auto clip = ClipOf(first);
    const auto another = ClipOf(second);
    OpenInTrimmer(clip);
    ASSERT_EQ(recorder.types.size(), 1u);
    OpenInTrimmer(clip);
    EXPECT_EQ(recorder.types.size(), 1u);
    // One message for the opening and one for each of these three fields make 4. The same fields
    // of the other clip, and the name of the shown clip, leave the total there.
    for (int field : {FieldClipStartFrame, FieldClipEnd, FieldClipInstanceStart})
        ClipField(clip, field);
    EXPECT_EQ(recorder.types.size(), 4u);
    for (int field : {FieldClipStartFrame, FieldClipEnd, FieldClipInstanceStart})
        ClipField(another, field);
    ClipField(clip, FieldClipName);
    EXPECT_EQ(recorder.types.size(), 4u);
}

TEST_F(TrimmerModelTest, AnOpenRequestWithoutAClipKeepsTheShownClip)
{
    const auto clip = ClipOf(first);
    OpenInTrimmer(clip);
    ASSERT_EQ(recorder.types.size(), 1u);
    struct Row {
        const char* what;
        boost::any value;
    };
    // The messages carry the shown clip's identifier, so only the value can give them away. The
    // last row has the expected pointer type but holds null: a check of the type alone would let
    // it through.
    const Row rows[] = {
        {"nothing", boost::any()},
        {"an asset", std::shared_ptr<AbstractAsset>(second)},
        {"a number", 7},
        {"an empty clip", std::shared_ptr<AbstractSequenceObject>()},
    };
    for (const Row& row : rows) {
        FieldChangeMsg message;
        message.type = TypeSequenceObject;
        message.id = clip->ID();
        message.object = row.value;
        message.field = 2258;
        EXPECT_NO_THROW(Broadcast(message)) << row.what;
        EXPECT_EQ(model->Asset(), first) << row.what;
        EXPECT_EQ(model->SequenceObject(), clip) << row.what;
    }
    EXPECT_EQ(recorder.types.size(), 1u);
}

TEST_F(TrimmerModelTest, RemovingTheShownClipForgetsThePlayheadKeepsTheMode)
{
    const auto clip = ClipOf(first);
    OpenInTrimmer(clip);
    model->SetPlayhead(42);
    model->SetViewMode(Audio);
    // Only the message is sent. The model has to react to the notice itself, with the clip's asset
    // still in the project.
    RemoveMsg removal(TypeVisualClip, clip->ID(), std::shared_ptr<AbstractSequenceObject>(clip));
    Broadcast(removal);
    EXPECT_EQ(model->Source(), TrimmerSourceNone);
    EXPECT_EQ(model->Asset(), nullptr);
    // The observers saw the removal while the model still held the asset.
    ASSERT_EQ(recorder.assetsSeen.size(), 2u);
    EXPECT_EQ(recorder.assetsSeen[1], first);
    // Showing the same asset again tells what was kept. The playhead reads 0 instead of 42, while
    // the mode is still Audio, although an asset with video starts in Video.
    SelectOne(first);
    EXPECT_EQ(model->Playhead(), 0);
    EXPECT_EQ(model->ViewMode(), Audio);
}

TEST_F(TrimmerModelTest, RemovingAnotherAssetKeepsTheShownOne)
{
    SelectOne(first);
    RemoveMsg removal(TypeMediaAsset, second->ID(), std::shared_ptr<AbstractAsset>(second));
    Broadcast(removal);
    EXPECT_EQ(model->Asset(), first);
    RemoveMsg shown(TypeMediaAsset, first->ID(), std::shared_ptr<AbstractAsset>(first));
    Broadcast(shown);
    EXPECT_EQ(model->Asset(), nullptr);
    EXPECT_EQ(model->Source(), TrimmerSourceNone);
}

TEST_F(TrimmerModelTest, PlayheadsBeyondTheCountAndAssetsWithoutStreamsReadZero)
{
    SelectOne(first);
    // A playhead past the end is not clamped to the last frame: with 100 frames, 120 reads as 0,
    // while 99 is kept.
    model->SetPlayhead(120);
    EXPECT_EQ(model->Playhead(), 0);
    model->SetPlayhead(99);
    EXPECT_EQ(model->Playhead(), 99);
    SelectOne(second);
    EXPECT_EQ(model->Playhead(), 0);
    SelectOne(first);
    EXPECT_EQ(model->Playhead(), 99);
    SelectOne(silent);
    model->SetPlayhead(3);
    EXPECT_EQ(model->Playhead(), 0);
    // Asking for the mode of an asset without streams must not add an entry to the table of
    // remembered assets.
    const int before = model->RememberedCount();
    EXPECT_EQ(model->ViewMode(), TrimmerViewNone);
    EXPECT_EQ(model->RememberedCount(), before);
}

TEST_F(TrimmerModelTest, ViewModeDecidedOncePerAsset)
{
    auto audioOnly = Media(L"voice", false, true, 80);
    project->Assets().All().PushBack(audioOnly);
    SelectOne(audioOnly);
    EXPECT_EQ(model->ViewMode(), Audio);
    SelectOne(first);
    EXPECT_EQ(model->ViewMode(), Video);
    model->SetViewMode(Audio);
    // Leaving the asset and coming back shows that the user's choice wins over the default that
    // the streams would give.
    SelectOne(second);
    SelectOne(first);
    EXPECT_EQ(model->ViewMode(), Audio);
}

TEST_F(TrimmerModelTest, FieldChangesOfAssetsAndTheProjectPassOthersNot)
{
    SelectOne(first);
    const std::size_t start = recorder.types.size();
    for (int kind : std::initializer_list<int>{1150, TypeMediaAsset, TypeImageAsset, 2207}) {
        FieldChangeMsg change;
        change.type = kind;
        change.object = std::shared_ptr<AbstractAsset>(first);
        change.field = 2505;
        Broadcast(change);
    }
    EXPECT_EQ(recorder.types.size(), start + 4);
    FieldChangeMsg layer;
    layer.type = TypeCompositionAsset;
    // The same field number as in the loop, but a composition's change is not passed on.
    layer.field = 2505;
    Broadcast(layer);
    EXPECT_EQ(recorder.types.size(), start + 4);
}

TEST_F(TrimmerModelTest, RemembersNoAssetThatTheProjectDropped)
{
    {
        auto passing = Media(L"passing", true, false, 30);
        project->Assets().All().PushBack(passing);
        SelectOne(passing);
        model->SetPlayhead(5);
        EXPECT_EQ(model->ViewMode(), Video);
        SelectOne(first);
        project->Assets().All().Remove(passing->ID());
        // The recorder's owning pointers must go first. Otherwise the weak pointer below would
        // stay valid because of the test and not because of the model.
        recorder.assetsSeen.clear();
        std::weak_ptr<MediaAsset> watch = passing;
        passing.reset();
        EXPECT_TRUE(watch.expired()) << "the model keeps a dropped asset alive";
    }
    // Entries of dropped assets are swept as more assets are shown: a long session keeps a
    // bounded table.
    for (int i = 0; i < 200; ++i) {
        auto passing = Media(L"passing", true, false, 30);
        project->Assets().All().PushBack(passing);
        SelectOne(passing);
        // The remainder keeps the playhead within the 30 frames, from 0 to 29.
        model->SetPlayhead(i % 30);
        EXPECT_EQ(model->ViewMode(), Video);
        SelectOne(first);
        project->Assets().All().Remove(passing->ID());
        recorder.assetsSeen.clear();
    }
    model->SetPlayhead(1);
    model->SetViewMode(Video);
    // The bound is loose on purpose: it does not fix when the sweep runs, but a table that kept
    // all 200 dropped assets would fail.
    EXPECT_LT(model->RememberedCount(), 80);
}
