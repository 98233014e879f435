/*
 * Checks the questions that can be put to DataUtilities about selections, layers, tracking points,
 * typed properties and timeline rows. The geometry tests share a fixture that gives the document a
 * project, because layers refer to their assets by identifier and the lookup goes through that
 * project. The timeline tests link rows into a tree, enter them and their objects in a test model
 * and then send a selection message; the query works from that selection and finds owners by going
 * up the tree. Some helpers return a result, while others change the argument they are given.
 */
#include "TestTimelineModel.h"

#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/tracking/TrackingOptions.h"
#include "engines/ledra/tracking/TrackingPoint.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
using Selection = DataUtilities::Selection;
using Point2 = DataUtilities::Point2;

namespace {

TEST(DataUtilitiesQueriesTest, RenderRelevanceOfFields)
{
    // The sweep covers the field codes from -100 to 20000 and counts those without influence on
    // rendering. Adding or removing one such field moves the total away from 126, even if the spot
    // checks below still pass.
    int notRelevant = 0;
    for (int field = -100; field <= 20000; ++field)
        notRelevant += DataUtilities::IsRenderRelevantField(field) ? 0 : 1;
    EXPECT_EQ(notRelevant, 126);
    EXPECT_TRUE(DataUtilities::IsRenderRelevantField(FieldCompositeShotCTI));
    EXPECT_FALSE(DataUtilities::IsRenderRelevantField(FieldCompositeShotInPoint));
    EXPECT_FALSE(DataUtilities::IsRenderRelevantField(FieldCompositeShotOutPoint));
    EXPECT_FALSE(DataUtilities::IsRenderRelevantField(11001));
    EXPECT_TRUE(DataUtilities::IsRenderRelevantField(11002));
    EXPECT_TRUE(DataUtilities::IsRenderRelevantField(-1));
}

TEST(DataUtilitiesQueriesTest, MergeSelectionAddsOrToggles)
{
    // Default construction gives each QvID a new value, so a, b and c differ and none of them is
    // null.
    const qvtl::QvID a, b, c;
    struct Case {
        Selection selection;
        Selection changes;
        int mode;
        Selection after;
        QList<qvtl::QvID> removed;
    };
    // The second case toggles a in {a, b}: a is already selected, so it goes, {b} stays and {a} is
    // returned. In the third, the layer list runs empty and its kind leaves the map altogether, so
    // no kind is left with an empty list. In the last, an empty change adds nothing.
    const std::vector<Case> cases = {
        {{{TypeAssetLayer, {a}}}, {{TypeAssetLayer, {a, b}}}, DataUtilities::MergeAdd, {{TypeAssetLayer, {a, b}}}, {}},
        {{{TypeAssetLayer, {a, b}}}, {{TypeAssetLayer, {a}}}, DataUtilities::MergeToggle, {{TypeAssetLayer, {b}}}, {a}},
        {{{TypeAssetLayer, {a}}, {TypeMask, {c}}},
         {{TypeAssetLayer, {a}}},
         DataUtilities::MergeToggle,
         {{TypeMask, {c}}},
         {a}},
        {{}, {{TypeMask, {c}}}, DataUtilities::MergeToggle, {{TypeMask, {c}}}, {}},
        {{{TypeAssetLayer, {a}}}, {{TypeAssetLayer, {}}}, DataUtilities::MergeAdd, {{TypeAssetLayer, {a}}}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Selection selection = cases[i].selection;
        EXPECT_EQ(DataUtilities::MergeSelection(selection, cases[i].changes, cases[i].mode), cases[i].removed);
        EXPECT_EQ(selection, cases[i].after);
    }
}

TEST(DataUtilitiesQueriesTest, SelectionContains)
{
    const qvtl::QvID a, b;
    // The first argument must lie within the second, kind by kind. An empty one does so trivially,
    // and an identifier filed under another kind does not count: a under TypeMask is not found
    // under TypeAssetLayer.
    EXPECT_TRUE(DataUtilities::SelectionContains({}, {}));
    EXPECT_TRUE(DataUtilities::SelectionContains({}, {{TypeAssetLayer, {a}}}));
    EXPECT_TRUE(DataUtilities::SelectionContains({{TypeAssetLayer, {a}}}, {{TypeAssetLayer, {b, a}}}));
    EXPECT_FALSE(DataUtilities::SelectionContains({{TypeMask, {a}}}, {{TypeAssetLayer, {a}}}));
    EXPECT_FALSE(DataUtilities::SelectionContains({{TypeAssetLayer, {a, b}}}, {{TypeAssetLayer, {a}}}));
}

class LayerGeometryTest : public ::testing::Test {
protected:
    std::shared_ptr<ledra::AbstractLayer> SolidLayer(int width, int height, double aspect)
    {
        auto solid =
            ledra::SolidAsset::Create(L"Solid", ledra::KespColor(1.0f, 1.0f, 1.0f, 1.0f, false), width, height, aspect);
        // The layer stores just the identifier of the solid. Without this entry in the project,
        // the size and video lookups would find no asset.
        document->Project()->Assets().All().PushBack(solid);
        return ledra::AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();

    void SetUp() override { document->SetProject(ledra::Project::Create(ledra::AudioVideoSettings())); }
};

TEST_F(LayerGeometryTest, DimensionsByLayerType)
{
    const ledra::AssetList& assets = document->Project()->Assets();
    // The solid's pixel size is reported as it is; the pixel aspect ratio of 2.0 does not stretch
    // 640 to 1280.
    EXPECT_EQ(DataUtilities::LayerDimensions(SolidLayer(640, 360, 2.0), assets), std::make_pair(640, 360));
    EXPECT_EQ(DataUtilities::LayerDimensions(ledra::GradeLayer::Create(L"Grade", 320, 200, 0, 10), assets),
              std::make_pair(320, 200));
    // Text layers have fractional sizes, which are cut off, not rounded: 99.9 becomes 99.
    EXPECT_EQ(DataUtilities::LayerDimensions(ledra::TextLayer::Create(L"Text", 99.9f, 20.5f, 0, 10), assets),
              std::make_pair(99, 20));
    try {
        DataUtilities::LayerDimensions(ledra::CameraLayer::Create(L"Camera", 0, 10), assets);
        FAIL() << "a camera has no size";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Invalid layer type");
    }
    EXPECT_EQ(DataUtilities::LayerPixelAspectRatio(SolidLayer(10, 10, 2.0), assets), 2.0);
    EXPECT_EQ(DataUtilities::LayerPixelAspectRatio(ledra::GradeLayer::Create(L"Grade", 1, 1, 0, 10), assets), 1.0);
}

TEST_F(LayerGeometryTest, LayersWithParentInKeepsListOrder)
{
    auto parent = ledra::GradeLayer::Create(L"Parent", 10, 10, 0, 10);
    auto first = ledra::GradeLayer::Create(L"First", 10, 10, 0, 10);
    auto other = ledra::GradeLayer::Create(L"Other", 10, 10, 0, 10);
    auto second = ledra::GradeLayer::Create(L"Second", 10, 10, 0, 10);
    first->SetParentLayerID(parent->ID());
    second->SetParentLayerID(parent->ID());
    // second stands before first here and in the expected list, so the order comes from the input
    // and not from creation. The parent itself is not among the results.
    const QList<std::shared_ptr<ledra::AbstractLayer>> layers{second, other, first, parent};
    const QList<std::shared_ptr<ledra::AbstractLayer>> expected{second, first};
    EXPECT_EQ(DataUtilities::LayersWithParentIn(layers, {parent->ID()}), expected);
}

// Feature positions count from the layer's centre and search positions from the feature's centre.
// expected is a combination of problem bits, as one point can have several problems at once.
struct TrackingCase {
    const char* name;
    int layerWidth, layerHeight;
    Point2 featurePosition, featureSize, searchPosition, searchSize;
    int expected;
};

class TrackingProblemsTest : public LayerGeometryTest, public ::testing::WithParamInterface<TrackingCase> { };

TEST_P(TrackingProblemsTest, Flags)
{
    const TrackingCase& row = GetParam();
    auto layer = SolidLayer(row.layerWidth, row.layerHeight, 1.0);
    auto point = ledra::TrackingPoint::Create(qvtl::QvID(), 10.0f, 10.0f);
    point->Properties()->SetStaticValue("featurePosition", row.featurePosition);
    point->Properties()->SetStaticValue("featureDimensions", row.featureSize);
    point->Properties()->SetStaticValue("searchPosition", row.searchPosition);
    point->Properties()->SetStaticValue("searchDimensions", row.searchSize);
    // A solid has video; the "no video" bit is checked separately below.
    EXPECT_EQ(DataUtilities::TrackingPointProblems(0, point, layer, document) & ~0x40, row.expected);
}

// In FeatureLeavesLayer the right edge lies at 45 + 20/2 = 55, past the half width 100/2 = 50. In
// FeatureOutsideSearch the search area spans 15 - 20 = -5 to 35, while the feature starts at -10.
// NegativeSearch shows that bits add up: a width of -4 is bad in itself, smaller than the feature
// and unable to contain it. The names become parts of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingProblemsTest,
    ::testing::Values(TrackingCase{"Trackable", 100, 100, {0, 0}, {20, 20}, {0, 0}, {40, 40}, 0},
                      TrackingCase{"TinyLayer", 2, 100, {0, 0}, {1, 1}, {0, 0}, {4, 4}, 0x01 | 0x04},
                      TrackingCase{"NegativeSearch", 100, 100, {0, 0}, {20, 20}, {0, 0}, {-4, 40}, 0x02 | 0x10 | 0x20},
                      TrackingCase{"FeatureLeavesLayer", 100, 100, {45, 0}, {20, 20}, {0, 0}, {40, 40}, 0x08},
                      TrackingCase{"FeatureLargerOffCentre", 100, 100, {0, 0}, {40, 40}, {5, 0}, {30, 30}, 0x10 | 0x20},
                      TrackingCase{"FeatureOutsideSearch", 100, 100, {0, 0}, {20, 20}, {15, 0}, {40, 40}, 0x20}),
    [](const ::testing::TestParamInfo<TrackingCase>& info) { return std::string(info.param.name); });

TEST_F(LayerGeometryTest, SearchPositionAndSizeAdjustments)
{
    auto point = ledra::TrackingPoint::Create(qvtl::QvID(), 10.0f, 10.0f);
    // Half sizes are used below: f = 20 / 2 = 10 for the feature and s = 41 / 2 = 20.5 for the
    // search area. The centre may move between f - s and s - f, rounded inwards so that the
    // feature stays inside.
    point->Properties()->SetStaticValue("featureDimensions", Point2{20, 20});
    point->Properties()->SetStaticValue("searchDimensions", Point2{41, 41});
    point->Properties()->SetStaticValue("searchPosition", Point2{3, -2});

    Point2 position{50, -50};
    DataUtilities::ClampTrackingSearchPosition(0, point, position);
    EXPECT_EQ(position, (Point2{10, -10})); // f - s = -10.5 -> ceil -10; s - f = 10.5 -> floor 10

    // A search area smaller than the feature ends at floor(s - f) whatever the proposal.
    point->Properties()->SetStaticValue("searchDimensions", Point2{10, 10});
    // With s = 5 and f = 10 the lower limit 10 - 5 = 5 lies above the upper limit 5 - 10 = -5. The
    // upper one wins, so three different proposals end at -5.
    for (float proposal : {-100.0f, 0.0f, 100.0f}) {
        Point2 p{proposal, proposal};
        DataUtilities::ClampTrackingSearchPosition(0, point, p);
        EXPECT_EQ(p, (Point2{-5, -5}));
    }

    // The clamps above changed just their argument, so searchPosition is still (3, -2) here. The
    // size has to reach from that centre to the far edge of the feature on both axes.
    Point2 size{10, 10};
    DataUtilities::FitTrackingSearchSize(0, point, size);
    EXPECT_EQ(size, (Point2{26, 24})); // x: 2 (3 + 10); y: 2 (10 - (-2))
    Point2 large{100, 100};
    DataUtilities::FitTrackingSearchSize(0, point, large);
    EXPECT_EQ(large, (Point2{100, 100}));
}

TEST_F(LayerGeometryTest, TrackingPointOfAnAssetWithoutVideo)
{
    // A layer whose asset is missing has no video to track.
    auto layer = ledra::AssetLayer::Create(qvtl::QvID(), L"Orphan", 0, 10, true, false);
    auto point = ledra::TrackingPoint::Create(qvtl::QvID(), 10.0f, 10.0f);
    EXPECT_NE(DataUtilities::TrackingPointProblems(0, point, layer, document) & 0x40, 0);
    // A layer kind that has no asset at all is not reported, in contrast to an asset layer whose
    // asset cannot be found.
    auto grade = ledra::GradeLayer::Create(L"Grade", 100, 100, 0, 10);
    EXPECT_EQ(DataUtilities::TrackingPointProblems(0, point, grade, document) & 0x40, 0);
}

TEST_F(LayerGeometryTest, DefaultTrackingSizesFollowTheLayerAndTheScreen)
{
    // Read at run time because it may differ between screens; the expected sizes are scaled from
    // it with 30 as the base. With a handle of 30 the ratio is 1, and the big layer's feature size
    // is 60.
    const float handle = DataUtilities::HandleSize();
    const float ratio = handle / 30.0f;
    auto big = ledra::GradeLayer::Create(L"Big", 1000, 1000, 0, 10);
    auto small = ledra::GradeLayer::Create(L"Small", 40, 25, 0, 10);
    EXPECT_EQ(DataUtilities::DefaultTrackingFeatureSize(big, document), 60.0f * ratio);
    EXPECT_EQ(DataUtilities::DefaultTrackingFeatureSize(small, document), std::min(25.0f, 60.0f * ratio));
    EXPECT_EQ(DataUtilities::DefaultTrackingSearchOffset(big, document), (Point2{30.0f * ratio, 0}));
    auto tiny = ledra::GradeLayer::Create(L"Tiny", 4, 4, 0, 10);
    EXPECT_EQ(DataUtilities::DefaultTrackingSearchOffset(tiny, document), (Point2{0, 0}));
}

TEST(DataUtilitiesQueriesTest, TrackingOptionsRoundTripAndBadValuesReadAsZero)
{
    // Text that is not a number reads as 0, and loading does not fail. The other two values
    // checked below are defaults, so the stored settings must not already hold something else for
    // them.
    KespUserPref::SetValue(QStringLiteral("TrackingOptions"), QStringLiteral("Iterations"), QStringLiteral("many"));
    ledra::TrackingOptions loaded = DataUtilities::LoadTrackingOptions();
    EXPECT_EQ(loaded.iterations, 0);
    EXPECT_EQ(loaded.errorTolerance, 0.25f);
    EXPECT_EQ(loaded.comparisonMethod, 5);

    // The values differ from those loaded above, 0.25, 0 and 5, so the second load cannot succeed
    // without a real save.
    ledra::TrackingOptions options;
    options.errorTolerance = 0.5f;
    options.iterations = 30;
    options.trackImageChannels = 2;
    options.comparisonMethod = 1;
    DataUtilities::SaveTrackingOptions(options);
    loaded = DataUtilities::LoadTrackingOptions();
    EXPECT_EQ(loaded.errorTolerance, 0.5f);
    EXPECT_EQ(loaded.iterations, 30);
    EXPECT_EQ(loaded.trackImageChannels, 2);
    EXPECT_EQ(loaded.comparisonMethod, 1);
}

TEST(DataUtilitiesQueriesTest, TypedPropertyReads)
{
    ledra::PropertyManager manager;
    // The C++ type of the first value fixes the type of the property: float here, int on the next
    // line.
    manager.CreateProperty("opacity", ledra::PropertyValue(50.0f));
    manager.CreateProperty("count", ledra::PropertyValue(3));
    manager.KeyFrames("opacity").Set(0, ledra::PropertyValue(0.0f));
    manager.KeyFrames("opacity").Set(100, ledra::PropertyValue(100.0f));
    EXPECT_FLOAT_EQ(DataUtilities::FloatValueAtTime(manager, "opacity", 100), 100.0f);
    EXPECT_EQ(DataUtilities::IntStaticValue(manager, "count"), 3);
    // boost::get does not convert between int and float, so a read with the wrong type throws
    // instead of giving a rounded number.
    EXPECT_THROW(DataUtilities::IntStaticValue(manager, "opacity"), boost::bad_get);
    EXPECT_THROW(DataUtilities::FloatValueAtTime(manager, "count", 0), boost::bad_get);
}

class KeyFrameRecorder : public ModelObserverAdaptor<zdtest::TestTimelineModel> {
public:
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgInsertKeyFrame) {
            const auto& insert = static_cast<const InsertKeyFrameMsg&>(message);
            inserted.emplace_back(insert.property, insert.keyFrame->Time());
            ids.push_back(insert.id);
        } else if (message.Type() == MsgRemoveKeyFrame) {
            removed.push_back(static_cast<const RemoveKeyFrameMsg&>(message).property);
        }
    }
    std::vector<std::pair<std::string, int>> inserted;
    std::vector<std::string> removed;
    std::vector<qvtl::QvID> ids;
};

TEST(DataUtilitiesQueriesTest, KeyFrameAnnouncementsAndOwningLayers)
{
    auto document = std::make_shared<KespDocument>();
    auto model = std::make_shared<zdtest::TestTimelineModel>(document, 100);
    model->Reset();
    KeyFrameRecorder recorder;
    recorder.SetModel(model);

    std::shared_ptr<ledra::AbstractLayer> layer = ledra::GradeLayer::Create(L"Grade", 10, 10, 0, 10);
    const auto names = layer->Properties()->PropertyNames();
    ASSERT_GE(names.size(), 2u);
    // The key frames are set in reverse, time 200 before 100 and the second property before the
    // first. The expected list is in property order, then by time: 50, 100, 200.
    layer->Properties()->KeyFrames(names[1]).Set(200,
                                                 ledra::PropertyValue(layer->Properties()->DefaultValue(names[1])));
    layer->Properties()->KeyFrames(names[1]).Set(100,
                                                 ledra::PropertyValue(layer->Properties()->DefaultValue(names[1])));
    layer->Properties()->KeyFrames(names[0]).Set(50, ledra::PropertyValue(layer->Properties()->DefaultValue(names[0])));

    DataUtilities::NotifyKeyFramesInserted(model, TypeGradeLayer, boost::any(layer));
    const std::vector<std::pair<std::string, int>> expected{{names[0], 50}, {names[1], 100}, {names[1], 200}};
    EXPECT_EQ(recorder.inserted, expected);
    EXPECT_EQ(recorder.ids.front(), layer->ID());
    DataUtilities::NotifyKeyFramesRemoved(model, TypeGradeLayer, boost::any(layer));
    EXPECT_EQ(recorder.removed.size(), 3u);
    EXPECT_THROW(DataUtilities::NotifyKeyFramesInserted(model, TypeGradeLayer, boost::any(std::make_shared<int>(1))),
                 boost::bad_any_cast);

    // Rows: top -> layer row -> group -> property; a second top-level row with its own layer.
    auto root = model->PropertyTreeModel().RootItem();
    auto top = std::make_shared<TreeItem>(model->ID(), TypeCompositionAsset, QStringLiteral("shot"));
    auto layerRow = std::make_shared<TreeItem>(layer->ID(), TypeGradeLayer, QStringLiteral("layer"));
    auto group = std::make_shared<TreeItem>(qvtl::QvID(), TypePropertyGroup, QStringLiteral("group"));
    auto property = std::make_shared<TreeItem>(qvtl::QvID(), TypePropertyRow, QStringLiteral("property"));
    auto otherTop = std::make_shared<TreeItem>(qvtl::QvID(), TypeCompositionAsset, QStringLiteral("other"));
    auto loose = std::make_shared<TreeItem>(qvtl::QvID(), TypePropertyRow, QStringLiteral("loose"));
    root->AppendChild(top);
    top->AppendChild(layerRow);
    layerRow->AppendChild(group);
    group->AppendChild(property);
    root->AppendChild(otherTop);
    otherTop->AppendChild(loose);
    // Linking into the tree and entering into Rows() are separate steps. The selection names rows
    // by identifier, so a row must be known to the model as well as having a parent.
    for (const auto& row : {top, layerRow, group, property, otherTop, loose})
        model->Rows().Add(row);
    model->objects[layer->ID()] = boost::any(layer);

    // property and group both lead up to the same layer, so the result set holds it once. loose
    // has no layer above it and adds nothing.
    SelectionChangedMsg select({{TypePropertyRow, {property->ID(), loose->ID()}}, {TypePropertyGroup, {group->ID()}}},
                               TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    using Layers = std::set<std::shared_ptr<ledra::AbstractLayer>>;
    // The second argument limits the search to one top-level row; the null identifier lifts that
    // limit.
    EXPECT_EQ(DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null()), Layers{layer});
    EXPECT_EQ(DataUtilities::SelectionOwningLayers(model, model->ID()), Layers{layer});
    EXPECT_TRUE(DataUtilities::SelectionOwningLayers(model, otherTop->ID()).empty());
}

} // namespace

namespace {

TEST(DataUtilitiesQueriesTest, CompositionLayerSetsAndLookupByModel)
{
    auto document = std::make_shared<KespDocument>();
    auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    auto shot = ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
    auto flat = ledra::GradeLayer::Create(L"Flat", 10, 10, 0, 10);
    auto unrolled = ledra::GradeLayer::Create(L"Unrolled", 10, 10, 0, 10);
    auto plane = ledra::GradeLayer::Create(L"Plane", 10, 10, 0, 10);
    unrolled->SetDimension(ledra::LayerDimensions_3DUnrolled);
    plane->SetDimension(ledra::LayerDimensions_3DPlane);
    for (const auto& layer : {flat, unrolled, plane})
        shot->Layers().PushBack(layer);
    project->Assets().All().PushBack(shot);
    document->SetProject(project);

    const auto [all, unrolledOnly] = DataUtilities::CompositionLayerSets(shot);
    EXPECT_EQ(all, (DataUtilities::LayerIdSet{flat->ID(), unrolled->ID(), plane->ID()}));
    EXPECT_EQ(unrolledOnly, (DataUtilities::LayerIdSet{unrolled->ID()}));

    auto model = std::make_shared<zdtest::TestTimelineModel>(document, 10);
    // The composition is looked up by the model's identifier in the project's assets. An
    // identifier with no match gives empty sets, no exception.
    model->id = shot->ID();
    EXPECT_EQ(DataUtilities::CompositionLayerIDs(model).first.size(), 3u);
    model->id = qvtl::QvID();
    EXPECT_TRUE(DataUtilities::CompositionLayerIDs(model).first.empty());
}

TEST(DataUtilitiesQueriesTest, SelectionOwningVisualObjectsWalksUpToTheClipRow)
{
    auto document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::AbstractSequenceObject> clip = ledra::AssetVisualObject::CreateEmpty();

    // The test model answers TypeSequenceObject through its TypeNone table.
    struct ClipModel : zdtest::TestTimelineModel {
        using TestTimelineModel::TestTimelineModel;
        boost::any Object(const qvtl::QvID& id, int dataType) const override
        {
            // Swaps the type and leaves the identifier alone, so the clip is still found under the
            // ID it is entered with in objects.
            return TestTimelineModel::Object(id, dataType == TypeSequenceObject ? TypeNone : dataType);
        }
    };
    auto sequenceModel = std::make_shared<ClipModel>(document, 100);
    sequenceModel->Reset();
    auto top = std::make_shared<TreeItem>(qvtl::QvID(), TypeSequence, QStringLiteral("sequence"));
    auto clipRow = std::make_shared<TreeItem>(clip->ID(), TypeVisualClip, QStringLiteral("clip"));
    auto property = std::make_shared<TreeItem>(qvtl::QvID(), TypePropertyRow, QStringLiteral("opacity"));
    sequenceModel->PropertyTreeModel().RootItem()->AppendChild(top);
    top->AppendChild(clipRow);
    clipRow->AppendChild(property);
    for (const auto& row : {top, clipRow, property})
        sequenceModel->Rows().Add(row);
    sequenceModel->objects[clip->ID()] = boost::any(clip);
    // Just the property row is selected; the clip is its parent, and the sequence row above it is
    // the top-level one that the second query names.
    SelectionChangedMsg select({{TypePropertyRow, {property->ID()}}}, TypeNone, qvtl::QvID::Null(), 0, 2);
    sequenceModel->Notify(select);

    using Clips = std::set<std::shared_ptr<ledra::AbstractSequenceObject>>;
    EXPECT_EQ(DataUtilities::SelectionOwningVisualObjects(sequenceModel, qvtl::QvID::Null()), Clips{clip});
    EXPECT_EQ(DataUtilities::SelectionOwningVisualObjects(sequenceModel, top->ID()), Clips{clip});
    // QvID() is a new identifier that names no row, so nothing matches. It is not QvID::Null(),
    // which would lift the limit.
    EXPECT_TRUE(DataUtilities::SelectionOwningVisualObjects(sequenceModel, qvtl::QvID()).empty());
}

} // namespace
