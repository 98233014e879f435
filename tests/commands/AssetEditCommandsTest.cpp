// Edit commands of media, image and plane assets: one child per difference, in order.

#include "StructureFixture.h"

#include "commands/AssetEditCommands.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataUtilities.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/SolidAsset.h"

#include <cmath>
#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// A usable reader with the facts it is given.
class FactsReader : public MediaAssetReader {
public:
    // Takes a copy of the facts, so a reader does not depend on the backend that made it or on the
    // caller's struct.
    explicit FactsReader(const MediaInfo& info)
        : m_info(info)
    {
    }
    // Reporting a usable state is what makes an asset opened through this reader count as online;
    // the tests that compare stream fields depend on that.
    int Status() const override { return Usable; }
    // Both stream flags come from the same struct that Info() returns, so the two ways of asking
    // cannot disagree.
    bool HasVideo() const override { return m_info.hasVideo; }
    bool HasAudio() const override { return m_info.hasAudio; }
    // The reader holds nothing but a struct, so there is nothing to release here or to reacquire
    // in Wake().
    void Sleep() override { }
    void Wake() override { }
    MediaInfo Info() const override { return m_info; }

private:
    MediaInfo m_info;
};

// Stands in for a real media engine: whatever is asked for, the reader it hands out reports the
// facts given to the constructor. No media file has to exist for an asset to be online.
class FactsBackend : public AbstractMediaBackend {
public:
    explicit FactsBackend(const MediaInfo& info)
        : m_info(info)
    {
    }
    // Both arguments are ignored. Each call makes a new reader with its own copy of the facts, so
    // readers share no state.
    std::shared_ptr<MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<FactsReader>(m_info);
    }

private:
    MediaInfo m_info;
};

// Tests mostly build a command and read its children without running it; those that push it also
// compare the project XML around undo and redo. The project, the model, the shot, its layers, the
// undo stack and the log come from the base fixture.
class AssetEditCommands : public zdtest::StructureFixture {
protected:
    /// An online media asset at 29.97 frames per second with the streams asked for.
    std::shared_ptr<MediaAsset> Media(bool video, bool audio)
    {
        MediaInfo info;
        info.hasVideo = video;
        info.hasAudio = audio;
        // Facts of a missing stream are zeroed, so an audio-only asset has no picture size and a
        // silent one has no sample rate or channels.
        info.width = video ? 1920 : 0;
        info.height = video ? 1080 : 0;
        info.frameRate = 29.97;
        info.frameCount = 300;
        info.audioSampleRate = audio ? 48000 : 0;
        info.audioChannels = audio ? 2 : 0;
        auto asset = MediaAsset::Create(L"/media/clip.mov");
        asset->SetName(L"Clip");
        // Opening is what takes the asset online. Without it the edit command would compare only
        // the name and the hardware flag.
        asset->Open(std::make_shared<FactsBackend>(info));
        // The asset goes straight into the project rather than through a command, so the undo
        // stack stays empty and a test can expect a count of 1 after its own push.
        project->Assets().All().PushBack(asset);
        return asset;
    }
    /// The field of every child, in order; each child's kind must be `kind`.
    static std::vector<int> Fields(const QUndoCommand& command, int kind)
    {
        // A child of another class is reported and skipped, so the result can be shorter than the
        // child count. ADD_FAILURE is used because the fatal ASSERT macros do not compile in a
        // function that returns a value.
        std::vector<int> fields;
        for (int i = 0; i < command.childCount(); ++i) {
            const auto* child = dynamic_cast<const SetFieldCmd*>(command.child(i));
            if (!child) {
                ADD_FAILURE() << "child " << i << " is not a field change";
                continue;
            }
            EXPECT_EQ(child->Kind(), kind);
            fields.push_back(child->Field());
        }
        return fields;
    }
    template <class Value>
    static Value NewValue(const QUndoCommand& command, int index)
    {
        // The cast to SetFieldCmd is unchecked, so check the child list with Fields() first. Value
        // must be exactly the stored type, or any_cast throws: a rate override is a
        // std::pair<bool, double>, not a double.
        return boost::any_cast<Value>(static_cast<const SetFieldCmd*>(command.child(index))->NewValue());
    }
};

TEST_F(AssetEditCommands, MediaFieldsOnePerDifference)
{
    // One edit of a fresh snapshot and the fields it must produce. The two flags choose the
    // streams of the asset, which decide what is compared at all.
    struct Row {
        const char* what;
        bool video;
        bool audio;
        std::function<void(MediaAssetInfo&)> change;
        std::vector<int> fields;
    };
    const std::vector<Row> rows = {
        {"nothing", true, true, [](MediaAssetInfo&) {}, {}},
        {"name", true, true, [](MediaAssetInfo& i) { i.name = L"Renamed"; }, {2505}},
        {"hardware", true, true, [](MediaAssetInfo& i) { i.hardwareAccelerationPermitted = false; }, {2810}},
        {"rate within fuzz", true, true, [](MediaAssetInfo& i) { i.frameRate = 29.970000000001; }, {}},
        {"rate", true, true, [](MediaAssetInfo& i) { i.frameRate = 30.0; }, {2801}},
        {"rate override", true, true, [](MediaAssetInfo& i) { i.frameRateOverridden = true; }, {2801}},
        {"aspect", true, true, [](MediaAssetInfo& i) { i.pixelAspectRatio = PAR_DVPAL; }, {2802}},
        {"alpha", true, true, [](MediaAssetInfo& i) { i.alphaOverridden = true; }, {2807}},
        {"levels", true, true, [](MediaAssetInfo& i) { i.colorLevels = YUVColorLevels_Full; }, {2809}},
        {"space", true, true, [](MediaAssetInfo& i) { i.colorSpace = ColorSpaceStd_Rec709; }, {2813}},
        {"stream", true, true, [](MediaAssetInfo& i) { i.audioStreamIndex = 1; }, {2812}},
        {"all in order",
         true,
         true,
         [](MediaAssetInfo& i) {
             // The edits are made in the reverse of the expected order, so a pass shows that the
             // command fixes the order of its children, not the caller. Pixel aspect and colour
             // levels stay untouched, hence no 2802 or 2809 in the list.
             i.audioStreamIndex = 2;
             i.colorSpace = ColorSpaceStd_Rec601;
             i.alphaMode = AlphaMode_Premultiplied;
             i.frameRate = 25.0;
             i.hardwareAccelerationPermitted = false;
             i.name = L"All";
         },
         {2505, 2810, 2801, 2807, 2813, 2812}},
        // Audio only: the rate is compared, no picture field ever, the stream is.
        {"audio only",
         false,
         true,
         [](MediaAssetInfo& i) {
             // Four members differ but only two children result: the alpha and pixel aspect edits
             // are dropped because the asset has no video.
             i.frameRate = 25.0;
             i.alphaOverridden = true;
             i.pixelAspectRatio = PAR_DVPAL;
             i.audioStreamIndex = 3;
         },
         {2801, 2812}},
        // Video only: the stream is not compared.
        {"video only", true, false, [](MediaAssetInfo& i) { i.audioStreamIndex = 3; }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own asset, so no row sees the edits of another.
        const auto asset = Media(row.video, row.audio);
        // Fatal on purpose: an offline asset skips most comparisons, and the field lists below
        // would then say nothing useful.
        ASSERT_FALSE(asset->IsOffline());
        MediaAssetInfo info(asset);
        // Compared exactly, not with a tolerance: the snapshot must carry the rate over unchanged,
        // or the row that changes nothing would rest on fuzzy comparison.
        EXPECT_EQ(info.frameRate, 29.97);
        EXPECT_TRUE(info.hardwareAccelerationPermitted);
        row.change(info);
        // The children are worked out in the constructor, so they can be read without pushing the
        // command.
        EditMediaAssetCmd command(model, asset, info);
        EXPECT_EQ(command.text(), QStringLiteral("Edit Media Asset"));
        EXPECT_EQ(Fields(command, TypeMediaAsset), row.fields);
    }
}

TEST_F(AssetEditCommands, SwitchingTheRateOverrideOffKeepsTheRate)
{
    const auto asset = Media(true, true);
    // The file's rate is 29.97 and the override 24.0. The snapshot shows the rate in effect, so it
    // reads 24.0.
    asset->Override().SetFrameRate({true, 24.0});
    MediaAssetInfo info(asset);
    EXPECT_EQ(info.frameRate, 24.0);
    info.frameRateOverridden = false;
    EditMediaAssetCmd command(model, asset, info);
    // Fatal because NewValue() below reads child 0 without checking that it exists or what class
    // it has.
    ASSERT_EQ(Fields(command, TypeMediaAsset), std::vector<int>{2801});
    // The flag and the rate travel as one value. Switching the flag off stores (false, 24.0): the
    // number from the snapshot is kept and does not fall back to the file's 29.97.
    EXPECT_EQ((NewValue<std::pair<bool, double>>(command, 0)), std::make_pair(false, 24.0));
}

TEST_F(AssetEditCommands, AnOfflineMediaAssetComparesOnlyNameAndHardwareFlag)
{
    const auto asset = MediaAsset::Create(L"/media/missing.mov");
    // The facts are set directly and Open() is not called, so the asset knows its streams and rate
    // but stays offline.
    asset->SetMediaInfo(true, true, 1920, 1080, 29.97, 300);
    project->Assets().All().PushBack(asset);
    ASSERT_TRUE(asset->IsOffline());
    MediaAssetInfo info(asset);
    // On an online asset these three edits would give 2801, 2812 and 2807; here they must give
    // nothing.
    info.frameRate = 30.0;
    info.audioStreamIndex = 1;
    info.alphaOverridden = true;
    // The temporary command lives until the end of the full expression, long enough for Fields()
    // to walk its children.
    EXPECT_TRUE(Fields(EditMediaAssetCmd(model, asset, info), TypeMediaAsset).empty());
    info.name = L"Found";
    info.hardwareAccelerationPermitted = false;
    EXPECT_EQ(Fields(EditMediaAssetCmd(model, asset, info), TypeMediaAsset), (std::vector<int>{2505, 2810}));
}

TEST_F(AssetEditCommands, UndoRunsTheChildrenInReverse)
{
    const auto asset = Media(true, true);
    const QString before = ProjectXml();
    MediaAssetInfo info(asset);
    info.name = L"Edited";
    // The flag and the rate both change, yet the log below shows a single 2801, since they form
    // one value. The alpha flag and mode likewise share one 2807.
    info.frameRateOverridden = true;
    info.frameRate = 25.0;
    info.alphaOverridden = true;
    info.alphaMode = AlphaMode_Premultiplied;
    Push(new EditMediaAssetCmd(model, asset, info));
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Edit Media Asset"));
    // One entry per child, in child order. Taking the log also empties it, so the next check sees
    // only what the undo wrote.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1401 2505", "Field 1401 2801", "Field 1401 2807"}));
    EXPECT_EQ(asset->Name(), L"Edited");
    EXPECT_EQ(asset->Override().FrameRate(), std::make_pair(true, 25.0));
    const QString edited = ProjectXml();
    Stack().undo();
    // The last child is undone first. A child may rely on the state its predecessors left, so undo
    // has to walk back through the same states.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1401 2807", "Field 1401 2801", "Field 1401 2505"}));
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    // Redo must reach the same project as the first run, which fails if undo leaves anything
    // behind or a child recomputes its value.
    EXPECT_EQ(ProjectXml(), edited);
}

TEST_F(AssetEditCommands, ImageAndPlaneFields)
{
    const auto image = ImageAsset::Create(L"/media/still.png");
    image->SetName(L"Still");
    project->Assets().All().PushBack(image);
    ImageAssetInfo imageInfo(image);
    EXPECT_FALSE(imageInfo.pixelAspectSet);
    // An untouched snapshot must give no children; otherwise merely confirming an edit would
    // change the project.
    EXPECT_TRUE(Fields(EditImageAssetCmd(model, image, imageInfo), TypeImageAsset).empty());
    imageInfo.name = L"Renamed";
    // Only the ratio is changed while pixelAspectSet stays false, and that alone is enough for the
    // 2901 child.
    imageInfo.pixelAspectRatio = PAR_DVNTSC;
    imageInfo.alphaMode = AlphaMode_Premultiplied;
    EditImageAssetCmd imageEdit(model, image, imageInfo);
    EXPECT_EQ(imageEdit.text(), QStringLiteral("Edit Image Asset"));
    EXPECT_EQ(Fields(imageEdit, TypeImageAsset), (std::vector<int>{2505, 2901, 2903}));

    // The same scheme as the media rows, without stream flags: a plane has no streams to switch
    // comparisons on or off.
    struct Row {
        const char* what;
        std::function<void(SolidAssetInfo&)> change;
        std::vector<int> fields;
    };
    const std::vector<Row> rows = {
        {"nothing", [](SolidAssetInfo&) {}, {}},
        {"colour", [](SolidAssetInfo& i) { i.color = KespColor(0, 1, 0, 1, false); }, {2701}},
        {"all",
         [](SolidAssetInfo& i) {
             // Assigned back to front again, with the name last although its child comes first.
             i.pixelAspectRatio = PAR_DVPAL;
             i.height = 10;
             i.width = 20;
             i.color = KespColor(0, 0, 1, 1, false);
             i.name = L"Blue";
         },
         {2505, 2701, 2506, 2507, 2704}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share the fixture's plane. That works because no command is pushed, so each
        // snapshot starts from the same values.
        SolidAssetInfo info(solid);
        row.change(info);
        EditSolidAssetCmd command(model, solid, info);
        EXPECT_EQ(command.text(), QStringLiteral("Edit Plane Asset"));
        EXPECT_EQ(Fields(command, TypeSolidAsset), row.fields);
    }
}

/// Each child as "field" for a field change on the shot, "kind:field" on a layer, "remove" for a
/// layer removal.
std::vector<std::string> Children(const QUndoCommand& command)
{
    std::vector<std::string> children;
    for (int i = 0; i < command.childCount(); ++i) {
        if (const auto* field = dynamic_cast<const SetFieldCmd*>(command.child(i))) {
            // Layer fields carry their kind because several layer kinds can use the same field
            // number, as 3006 does for asset, light and camera layers in the retiming test.
            children.push_back(field->Kind() == TypeCompositionAsset
                                   ? std::to_string(field->Field())
                                   : std::to_string(field->Kind()) + ":" + std::to_string(field->Field()));
        } else if (dynamic_cast<const RemoveLayerCmd*>(command.child(i))) {
            children.push_back("remove");
        } else {
            // An unknown child keeps its place in the list, so the comparison fails at the right
            // position instead of shifting the rest.
            children.push_back("?");
        }
    }
    return children;
}

TEST_F(AssetEditCommands, CompositeShotSettingsWithoutRetiming)
{
    CompositionAssetInfo info(composition);
    EXPECT_TRUE(Children(EditCompositionAssetCmd(model, composition, info)).empty());
    composition->RenderSettings().SetFogDensity(0.5f);
    // The snapshot is taken again because the earlier one still holds the density from before the
    // change above.
    info = CompositionAssetInfo(composition);
    // Differs from 0.5 by about 0.000001, which the float comparison treats as equal; 0.51 below
    // is a real change.
    info.fogDensity = 0.500001f;
    EXPECT_TRUE(Children(EditCompositionAssetCmd(model, composition, info)).empty());
    info.fogDensity = 0.51f;
    info.name = L"Renamed";
    info.width = 1280;
    // Toggled rather than set, so it differs whatever the fixture's default is.
    info.useAdaptiveSamples = !info.useAdaptiveSamples;
    info.fogColor = KespColor(0, 1, 0, 1, false);
    info.pixelAspectRatio = PAR_DVPAL;
    EditCompositionAssetCmd command(model, composition, info);
    EXPECT_EQ(command.text(), QStringLiteral("Edit Composite Shot"));
    EXPECT_EQ(Children(command), (std::vector<std::string>{"2505", "2506", "2605", "2613", "2620", "2622"}));
}

TEST_F(AssetEditCommands, ShorteningTheShotRemovesLateLayersAndClampsItsPoints)
{
    // The length is raised first, because the points and layers below lie beyond the fixture's 250
    // frames.
    composition->Settings().SetFrameCount(300);
    composition->SetCurrentFrame(280);
    composition->SetInPoint(250);
    composition->SetOutPoint(300);
    const auto late = AssetLayer::Create(solid->ID(), L"Late", 250, 280, true, false);
    const auto kept = AssetLayer::Create(solid->ID(), L"Kept", 150, 300, true, false);
    AddLinked(late);
    AddLinked(kept);
    const QString before = ProjectXml();
    CompositionAssetInfo info(composition);
    // At 200 frames the layer starting at 250 lies past the end and goes. The one from 150 to 300
    // starts inside and stays, with its end left uncut at 300.
    info.duration = 200;
    auto* command = new EditCompositionAssetCmd(model, composition, info);
    // The list is read before the push, so it shows what the constructor planned. The length comes
    // first, then the removal, then the shot's points.
    EXPECT_EQ(Children(*command), (std::vector<std::string>{"2601", "remove", "2609", "2607", "2608"}));
    Push(command);
    EXPECT_EQ(composition->Layers().IndexOf(late->ID()), CompositionAsset::LayerList::npos);
    EXPECT_EQ(kept->StartFrame(), 150);
    EXPECT_EQ(kept->EndFrame(), 300);
    EXPECT_EQ(composition->CurrentFrame(), 200);
    // The points are not treated alike: the current frame 280 and the out point 300 are pulled
    // back to the new length 200, while the in point 250 returns to 0. Pulled back to 200, it
    // would meet the out point and leave an empty range.
    EXPECT_EQ(composition->InPoint(), 0);
    EXPECT_EQ(composition->OutPoint(), 200);
    const QString after = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), after);
    // Back to 300 frames, so that the same info describes a shortening once more.
    Stack().undo();

    // An in point that stays within the new length is kept.
    composition->SetInPoint(150);
    EXPECT_EQ(Children(EditCompositionAssetCmd(model, composition, info)),
              (std::vector<std::string>{"2601", "remove", "2609", "2608"}));
}

// Several late layers go in one step: every layer whose parent went loses it, the removed
// ones as well, and one undo gives every parent back.
TEST_F(AssetEditCommands, ShorteningTheShotClearsTheParentsThatEveryRemovedLayerWas)
{
    composition->Settings().SetFrameCount(300);
    const auto first = AssetLayer::Create(solid->ID(), L"First", 250, 280, true, false);
    const auto kept = AssetLayer::Create(solid->ID(), L"Kept", 0, 300, true, false);
    const auto second = AssetLayer::Create(solid->ID(), L"Second", 260, 290, true, false);
    const auto other = AssetLayer::Create(solid->ID(), L"Other", 0, 300, true, false);
    for (const auto& layer : {first, kept, second, other})
        AddLinked(layer);
    kept->SetParentLayerID(first->ID());
    other->SetParentLayerID(second->ID());
    // The first layer is both removed itself and the child of another removed layer, so its parent
    // has to be cleared and restored along with the removals.
    first->SetParentLayerID(second->ID());
    const QString before = ProjectXml();
    CompositionAssetInfo info(composition);
    info.duration = 200;
    const std::size_t count = composition->Layers().Count();
    Push(new EditCompositionAssetCmd(model, composition, info));
    EXPECT_EQ(composition->Layers().Count(), count - 2);
    EXPECT_EQ(composition->Layers().IndexOf(first->ID()), CompositionAsset::LayerList::npos);
    EXPECT_EQ(composition->Layers().IndexOf(second->ID()), CompositionAsset::LayerList::npos);
    EXPECT_TRUE(kept->ParentLayerID().IsNull());
    EXPECT_TRUE(other->ParentLayerID().IsNull());
    // The layer has left the shot but the test still holds it, so its parent can be read.
    EXPECT_TRUE(first->ParentLayerID().IsNull()) << "the removed layer's parent went too";
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // Checked on the objects held here as well as in the XML: undo must give the links back to
    // these same layers.
    EXPECT_EQ(kept->ParentLayerID(), first->ID());
    EXPECT_EQ(other->ParentLayerID(), second->ID());
    EXPECT_EQ(first->ParentLayerID(), second->ID());
}

TEST_F(AssetEditCommands, ChangingTheRateRetimesLayersAndRemovesThoseBeyondTheEnd)
{
    const auto middle = AssetLayer::Create(solid->ID(), L"Middle", 100, 200, true, false);
    middle->SetInstanceStart(10);
    AddLinked(middle);
    // A rate change with its expected children, plus the start and end the middle layer must have
    // once the command has run.
    struct Row {
        double from;
        double to;
        std::vector<std::string> children;
        int start;
        int end;
    };
    // Builds the prefix that Children() puts before a layer's field, so the rows need no literal
    // kind numbers.
    const auto kindOf = [](const std::shared_ptr<AbstractLayer>& of) {
        return std::to_string(DataUtilities::LayerDataType(of->Type()));
    };
    const std::string asset = kindOf(layer), lamp = kindOf(light), lens = kindOf(camera);
    // Frames scale by new rate over old and are rounded down: at 0.999 the middle layer's 100 and
    // 200 become 99.9 and 199.8, stored as 99 and 199. The fixture's layers start at 0, which
    // scales to 0, so they get a child for the end only.
    const std::vector<Row> rows = {
        // 0.999: the fixture's layers keep their start 0 and end at 249; the middle one moves,
        // its asset start 10 becomes 9; the out point 250 becomes 249.
        {30.0,
         29.97,
         {"2604", asset + ":3006", lamp + ":3006", lens + ":3006", asset + ":3005", asset + ":3006", asset + ":3102",
          "2608"},
         99,
         199},
        // Twice the rate: everything doubles; the out point stays at the length.
        {25.0,
         50.0,
         {"2604", asset + ":3006", lamp + ":3006", lens + ":3006", asset + ":3005", asset + ":3006", asset + ":3102"},
         200,
         400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        composition->Settings().SetFrameRate(row.from);
        // Pinned to the shot's length. When the rate doubles, 250 scales to 500 and is limited to
        // 250 again, so no 2608 child appears.
        composition->SetOutPoint(250);
        CompositionAssetInfo info(composition);
        info.frameRate = row.to;
        const QString before = ProjectXml();
        auto* command = new EditCompositionAssetCmd(model, composition, info);
        EXPECT_EQ(Children(*command), row.children);
        Push(command);
        EXPECT_EQ(middle->StartFrame(), row.start);
        EXPECT_EQ(middle->EndFrame(), row.end);
        Stack().undo();
        // Rounding loses information: scaling 99 back by 1/0.999 gives 99.1, not 100. Undo
        // therefore has to restore stored values rather than retime in the other direction.
        EXPECT_EQ(ProjectXml(), before);
    }

    // A layer starting at 150 goes when the rate doubles (300 >= 250).
    const auto late = AssetLayer::Create(solid->ID(), L"Late", 150, 200, true, false);
    AddLinked(late);
    composition->Settings().SetFrameRate(25.0);
    CompositionAssetInfo info(composition);
    info.frameRate = 50.0;
    const QString before = ProjectXml();
    auto* command = new EditCompositionAssetCmd(model, composition, info);
    // The removal comes after the retiming children, since whether a layer lies past the end
    // depends on its scaled start.
    EXPECT_EQ(Children(*command).back(), "remove");
    Push(command);
    EXPECT_EQ(composition->Layers().IndexOf(late->ID()), CompositionAsset::LayerList::npos);
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // The layer was added last, so this shows that undo puts it back in its old position, not
    // merely somewhere in the list.
    EXPECT_EQ(composition->Layers().Back(), late);
}

TEST_F(AssetEditCommands, ARateThatIsNotPositiveIsRefused)
{
    // NaN is listed separately because every ordered comparison with it is false: a test for rate
    // <= 0 would let it through, whereas one for !(rate > 0) catches it.
    for (const double rate : {0.0, -25.0, std::nan("")}) {
        CompositionAssetInfo info(composition);
        info.frameRate = rate;
        const QString before = ProjectXml();
        {
            // The inner scope closes the transaction before the checks below, so they also cover
            // what its destructor does after a refused command.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            EXPECT_THROW(new EditCompositionAssetCmd(model, composition, info), std::invalid_argument);
        }
        EXPECT_EQ(Stack().count(), 0);
        EXPECT_EQ(ProjectXml(), before);
    }
}

TEST_F(AssetEditCommands, AnimationNameAndRate)
{
    const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    walk->SetName(L"Walk");
    project->Assets().All().PushBack(walk);
    // No frames from its file: only the name is compared.
    AnimationAssetInfo info(walk);
    // These edits stay in the snapshot and are used again below, once the asset has frames and
    // they start to count.
    info.frameRateOverridden = true;
    info.frameRate = 30.0;
    EXPECT_TRUE(Fields(EditAnimationAssetCmd(model, walk, info), TypeModel3DAnimationAsset).empty());
    info.name = L"Run";
    EXPECT_EQ(Fields(EditAnimationAssetCmd(model, walk, info), TypeModel3DAnimationAsset), std::vector<int>{2505});

    walk->SetTiming(24.0, 48);
    AnimationAssetInfo same(walk);
    EXPECT_EQ(same.frameRate, 24.0);
    // The sum is a different double from 24.0, so an exact comparison would report a change here.
    same.frameRate = 24.0 + 1e-13;
    EditAnimationAssetCmd unchanged(model, walk, same);
    EXPECT_EQ(unchanged.text(), QStringLiteral("Edit 3D Model Animation Asset"));
    EXPECT_TRUE(Fields(unchanged, TypeModel3DAnimationAsset).empty());
    // The snapshot from before SetTiming() now differs in name, flag and rate. Unlike a media
    // asset, which joins flag and rate in one field, an animation has a child for each.
    EXPECT_EQ(Fields(EditAnimationAssetCmd(model, walk, info), TypeModel3DAnimationAsset),
              (std::vector<int>{2505, 9302, 9301}));

    const QString before = ProjectXml();
    Push(new EditAnimationAssetCmd(model, walk, info));
    EXPECT_EQ(walk->FrameRate(), 30.0);
    const QString after = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_EQ(walk->FrameRate(), 24.0);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), after);
    // A plane is not an animation asset, and the constructor refuses it by throwing instead of
    // building an empty command.
    EXPECT_THROW(EditAnimationAssetCmd(model, solid, info), std::invalid_argument);
}

TEST(AssetFuzzyEqual, DoublesAndFloats)
{
    EXPECT_TRUE(FuzzyEqual(29.97, 29.970000000001));
    EXPECT_FALSE(FuzzyEqual(29.97, 30.0));
    // Equal zeros need to pass even though a tolerance scaled by the values shrinks to nothing
    // there.
    EXPECT_TRUE(FuzzyEqual(0.0, 0.0));
    EXPECT_TRUE(FuzzyEqual(0.5f, 0.500001f));
    // The tolerance grows with the values: a gap of 0.00001 next to zero counts as a difference,
    // while a gap ten times larger at 32 does not.
    EXPECT_FALSE(FuzzyEqual(0.0f, 0.00001f));
    EXPECT_TRUE(FuzzyEqual(32.0f, 32.0001f));
}

} // namespace
