/*
 * Checks how the control manager builds, replaces, looks up and drops viewer controls, and how hit
 * tests, drag updates and overlay items treat them. Each test starts with BuildLayers, which makes
 * the shot, the proxy and the manager. The building tests then hand the manager a table from
 * object kind to control type and call RebuildAll, because setting a table builds nothing by
 * itself. Gizmos come as children of a selected layer's control, so those tests change the
 * selection first and then call Refresh or RebuildAll. Expected results mostly come from a plain
 * walk over SortedControls, which serves as the reference for the manager's faster answers.
 */
#include "ControlFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;

class ControlBuildingTest : public zdtest::ControlFixture {
protected:
    // boost::any is read back by exact type, so the pointer is cast up first. An any holding a
    // shared_ptr to AssetLayer could not be read as a shared_ptr to AbstractLayer.
    boost::any Any(int index)
    {
        return boost::any(std::static_pointer_cast<kesp::ledra::AbstractLayer>(layers[index]));
    }
    // Takes the kind from a TimelineObject wrapped around the layer, so the tables in these tests
    // are keyed by the same number the controls carry.
    int Kind(int index) { return ObjectOf(layers[index])->DataType(); }
    // Filter 0 excludes nothing, so inactive and unselected controls of the type are counted as
    // well.
    size_t TopLevelCount(int type) { return manager->ControlsOfType(type, 0).size(); }
};

TEST_F(ControlBuildingTest, AKindWithoutATableEntryWaitsForATableThatHasIt)
{
    BuildLayers(2);
    // No table has been set yet, so the kind has no control type and creation reports false.
    EXPECT_FALSE(manager->CreateControlForObject(Kind(0), Any(0), layers[0]->ID()));
    // Both layers are AssetLayers and share one kind, so a single entry serves them both. The
    // count stays 0 until the rebuild.
    manager->SetControlTypes({{Kind(0), 1002}});
    EXPECT_EQ(TopLevelCount(1002), 0u);
    manager->RebuildAll();
    EXPECT_EQ(TopLevelCount(1002), 2u) << "every layer of the shot";

    // A second insert of the same object keeps one control.
    EXPECT_FALSE(manager->CreateControlForObject(Kind(0), Any(0), layers[0]->ID()));
    EXPECT_EQ(TopLevelCount(1002), 2u);
    // Kinds that are not built give nothing.
    EXPECT_FALSE(manager->CreateControlForObject(1600, Any(0), qvtl::QvID::Generate()));
    // An unhandled kind gives an empty result even with a proper layer in the any. For kind 1500
    // the content is unwrapped by type, so an int in its place throws.
    EXPECT_FALSE(ControlManager::MakeTimelineObject(Any(0), 1600));
    EXPECT_THROW(ControlManager::MakeTimelineObject(boost::any(5), 1500), boost::bad_any_cast);

    // A rebuild replaces, never doubles.
    manager->RebuildAll();
    EXPECT_EQ(TopLevelCount(1002), 2u);
    // With an empty table the rebuild still drops the old controls but has no type to build new
    // ones from, so the count goes from 2 to 0.
    manager->SetControlTypes({});
    manager->RebuildAll();
    EXPECT_EQ(TopLevelCount(1002), 0u);
}

TEST_F(ControlBuildingTest, TheDuplicateLookUpAgreesWithAWalkOfTheRegisteredControls)
{
    BuildLayers(3);
    document->Select().SetComposition(shot, 0, nullptr, 0);
    // The reference answer: a scan of all registered controls, gizmo children included, for one
    // that carries the object's ID.
    const auto walked = [&](const qvtl::QvID& id) {
        const auto controls = manager->SortedControls(0);
        return std::any_of(controls.begin(), controls.end(),
                           [&](const std::shared_ptr<Control>& control) { return control->ObjectId() == id; });
    };
    // Compares the look-up with the scan for each layer. The trace names the step, since the same
    // expectations run seven times and their line alone would not tell which state failed.
    const auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const auto& layer : layers)
            EXPECT_EQ(manager->HasControlFor(layer->ID()), walked(layer->ID()));
        // A freshly generated ID belongs to no object, so a look-up that answered yes too readily
        // would fail here in each state.
        EXPECT_FALSE(manager->HasControlFor(qvtl::QvID::Generate()));
    };
    agree("no controls");
    manager->SetControlTypes({{Kind(0), 1002}});
    manager->RebuildAll();
    agree("built");
    // The gizmo of a selected layer registers children of the same object.
    AddToSelection(proxy, Kind(1), layers[1]->ID(), false);
    manager->Refresh();
    agree("with a gizmo");
    // Layer 1 has its own control and gizmo children at this point, all with the same object ID.
    // The look-up may report it gone only when the last of them has been removed.
    manager->RemoveControlsForObject(layers[1]->ID());
    agree("one removed");
    EXPECT_FALSE(walked(layers[1]->ID()));
    // Creation is refused only while the object has a control, so it succeeds after the removal
    // and fails again on the very next call.
    EXPECT_TRUE(manager->CreateControlForObject(Kind(1), Any(1), layers[1]->ID())) << "built again once gone";
    EXPECT_FALSE(manager->CreateControlForObject(Kind(1), Any(1), layers[1]->ID()));
    agree("built again");
    AddToSelection(proxy, Kind(0), layers[0]->ID(), false);
    manager->Refresh();
    agree("selection moved");
    manager->SetControlTypes({});
    manager->RebuildAll();
    agree("all dropped");
}

TEST_F(ControlBuildingTest, RefreshBuildsTheGizmoOfTheSelectedLayerOnly)
{
    BuildLayers(2);
    document->Select().SetComposition(shot, 0, nullptr, 0);
    manager->SetControlTypes({{Kind(0), 1002}});
    manager->RebuildAll();
    AddToSelection(proxy, Kind(1), layers[1]->ID(), false);
    manager->Refresh();
    const auto arrows = manager->ControlsOfType(1007, 0);
    // Two arrows in total, not two per layer. The assertion is fatal because the loop below would
    // pass without checking anything if the list were empty.
    ASSERT_EQ(arrows.size(), 2u);
    for (const auto& arrow : arrows)
        EXPECT_EQ(arrow->ObjectId(), layers[1]->ID());
    // Only one of the controls now registered offers a modifier for the position property,
    // although two layers have controls.
    EXPECT_EQ(manager->PropertyModifiers("position", 0).size(), 1u);
}

// A rebuild drops every control it built before, children included, and builds the same
// controls again, whatever is selected: a layer with a mask, a layer with an effect, plain ones.
TEST_F(ControlBuildingTest, ARebuildReplacesEveryControlByTheSameControls)
{
    BuildLayers(4);
    MaskOf(layers[1], 3);
    EffectOf(layers[2], kesp::ledra::EffectInstance::VisualEffect);
    // The mask and the effect were added after BuildLayers had reset the model, so it is reset
    // once more before the controls are built from it.
    model->Reset();
    document->Select().SetComposition(shot, 0, nullptr, 0);
    manager->SetControlTypes({{Kind(0), 1002}});
    // The last argument is false for layer 0, which starts the selection, and true for the others,
    // which join it.
    for (int i = 0; i < 4; ++i)
        AddToSelection(proxy, Kind(i), layers[i]->ID(), i > 0);
    // Reduces the controls to pairs of type and object ID, which can be compared although a
    // rebuild makes new pointers. A multiset is needed because a gizmo can have two children with
    // the same pair, and a set would hide a lost or doubled one.
    const auto snapshot = [&] {
        std::multiset<std::pair<int, std::string>> controls;
        for (const auto& control : manager->SortedControls(0))
            controls.emplace(control->ControlType(), control->ObjectId().ToStdString());
        return controls;
    };
    manager->RebuildAll();
    const auto first = snapshot();
    // Four layers alone account for four controls, so only a larger number proves that the
    // comparisons below cover children too.
    ASSERT_GT(first.size(), 4u) << "the selected layers' controls have children";
    // Weak pointers do not keep the controls alive, so they can show later whether anything else
    // still owns one.
    std::vector<std::weak_ptr<Control>> built;
    for (const auto& control : manager->SortedControls(0))
        built.push_back(control);
    // The second round catches leftovers that the first rebuild might add to or fail to clear.
    for (int round = 0; round < 2; ++round) {
        manager->RebuildAll();
        EXPECT_EQ(snapshot(), first) << "round " << round;
    }
    for (const auto& weak : built)
        EXPECT_TRUE(weak.expired()) << "a control of the first build is still alive";
}

// A hit test reads each layer's transforms once for all its controls: what it answers is what
// asking every control on its own answers, before and after the layers move.
TEST_F(ControlBuildingTest, AHitTestAnswersWhatAskingEachControlAloneAnswers)
{
    using Point3 = qvtl::matl::QvPoint<3, float>;
    BuildLayers(3);
    document->Select().SetComposition(shot, 0, nullptr, 0);
    manager->SetControlTypes({{Kind(0), 1002}});
    const Point3 placed[] = {{-300.0f, -150.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {250.0f, 200.0f, 0.0f}};
    for (int i = 0; i < 3; ++i)
        layers[i]->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(placed[i]));
    manager->RebuildAll();
    for (int i = 0; i < 3; ++i)
        AddToSelection(proxy, Kind(i), layers[i]->ID(), i > 0);
    // The layers were selected after the rebuild, so their gizmos exist only once Refresh has run.
    manager->Refresh();
    const int filters = ControlManager::FilterActive | ControlManager::FilterSelected;
    // The reference answer: the first control in sorted order that is selected, active and hit.
    // The two flag checks mirror the filters passed to ControlAt, and taking the first hit mirrors
    // its priority order.
    const auto alone = [&](int x, int y) -> std::shared_ptr<Control> {
        for (const auto& control : manager->SortedControls(0)) {
            if (control->isSelected() && control->isActive() && control->hitTest(x, y))
                return control;
        }
        return nullptr;
    };
    const auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        int hits = 0;
        // Steps of 6 pixels give 100 rows of 134 columns, so 13,400 points are compared in each
        // state.
        for (int y = 0; y < 600; y += 6) {
            for (int x = 0; x < 800; x += 6) {
                const auto expected = alone(x, y);
                // A fatal assertion leaves the lambda at the first mismatch instead of reporting
                // thousands of them.
                ASSERT_EQ(manager->ControlAt(x, y, filters), expected) << x << ", " << y;
                hits += expected != nullptr;
            }
        }
        // If no control were ever hit, both sides would be null everywhere and agree without
        // testing anything.
        EXPECT_GT(hits, 100) << "the probes meet the controls";
    };
    agree("as placed");
    const Point3 moved[] = {{100.0f, -250.0f, 0.0f}, {-350.0f, 150.0f, 0.0f}, {20.0f, 30.0f, 0.0f}};
    // The layers are moved without a Refresh or rebuild in between, so transforms kept from an
    // earlier hit test would give wrong answers here.
    for (int i = 0; i < 3; ++i)
        layers[i]->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(moved[i]));
    // A turned layer no longer has edges parallel to the view's, so its hit area differs from a
    // plain upright rectangle.
    layers[2]->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(35.0f));
    agree("moved and turned");
}

TEST_F(ControlBuildingTest, OverlayItemsFollowOneAnotherAlongTheBottom)
{
    BuildLayers(1);
    proxy->SetLayoutHorizontalPadding(6);
    proxy->SetLayoutVerticalPadding(3);
    proxy->SetLayoutSpacing(4);
    QImage image(800, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The manager remembers where the row has got to between calls, so a row has to begin with a
    // reset.
    manager->ResetOverlayLayout();
    QPoint anchor;
    std::vector<int> lefts;
    for (int width : {20, 30, 40}) {
        // The anchor is an output: it receives the top left corner of the item just placed.
        manager->OverlayWidgetRect(anchor, painter, QRect(0, 0, width, 16));
        lefts.push_back(anchor.x());
    }
    // The first item starts at padding 6 plus 1, which is 7. Each later one starts at the previous
    // left edge plus its width plus spacing 4: 7 + 20 + 4 = 31 and 31 + 30 + 4 = 65.
    EXPECT_EQ(lefts, (std::vector<int>{6 + 1, 6 + 25, 6 + 59}));
    // The bottom edge 600 less padding 3, one pixel and the item's height 16 gives a top of 580.
    EXPECT_EQ(anchor.y(), 600 - 3 - 1 - 16);
    // A new row starts again at the margin.
    manager->ResetOverlayLayout();
    // Without the reset this item would continue the old row at 65 + 40 + 4 = 109.
    manager->OverlayWidgetRect(anchor, painter, QRect(0, 0, 20, 16));
    EXPECT_EQ(anchor.x(), 7);
}

namespace {

/// An instance of an asset in a timeline, as the asset's instance list holds it.
class FakeInstance : public kesp::ledra::AbstractAssetInstance {
public:
    FakeInstance(const qvtl::QvID& id, const qvtl::QvID& timeline, int kind)
        : m_id(id)
        , m_timeline(timeline)
        , m_kind(kind)
    {
    }
    qvtl::QvID ID() const override { return m_id; }
    // The instance names no asset. The test links the two the other way, by appending it to the
    // asset's instance list.
    qvtl::QvID AssetID() const override { return qvtl::QvID::Null(); }
    qvtl::QvID ParentTimelineID() const override { return m_timeline; }
    int InstanceKind() const override { return m_kind; }

private:
    qvtl::QvID m_id, m_timeline;
    int m_kind;
};

} // namespace

TEST_F(ControlBuildingTest, MediaGoingOfflineDropTheirInstancesControlsAndComingBackRecreateThem)
{
    BuildLayers(2);
    manager->SetControlTypes({{Kind(0), 1002}});
    manager->RebuildAll();
    ASSERT_EQ(TopLevelCount(1002), 2u);

    // Media whose file is missing are offline; the plane's solid colour is always online.
    auto missing = kesp::ledra::MediaAsset::Create(L"/nonexistent/zd-missing-media.mov");
    ASSERT_TRUE(missing->IsOffline());
    // Cast up for the same reason as in Any: the message holds its object in a boost::any that is
    // read back by exact type.
    auto online = std::static_pointer_cast<kesp::ledra::AbstractAsset>(plane);
    auto instance = std::make_shared<FakeInstance>(layers[1]->ID(), model->CompositionId(), 2);
    // Carries the ID of layer 0, which has a control here, but a foreign timeline. Matching by
    // instance ID alone would wrongly drop that control.
    auto elsewhere = std::make_shared<FakeInstance>(layers[0]->ID(), qvtl::QvID::Generate(), 2);
    // Both assets list the same two instances, so only being offline or online can make the
    // difference between the messages.
    for (kesp::ledra::AbstractAsset* asset : {static_cast<kesp::ledra::AbstractAsset*>(missing.get()), online.get()}) {
        asset->Instances().Append(instance);
        asset->Instances().Append(elsewhere);
    }

    kesp::ui::common::FieldChangeMsg message;
    message.field = 2501;
    message.object = std::static_pointer_cast<kesp::ledra::AbstractAsset>(missing);
    // Cleared first, so that the dirty flag checked below can only come from the field change.
    proxy->SetDirty(false);
    manager->OnFieldChange(message);
    EXPECT_TRUE(proxy->IsDirty());
    const auto left = manager->ControlsOfType(1002, 0);
    ASSERT_EQ(left.size(), 1u) << "only the instance in this timeline";
    EXPECT_EQ(left[0]->ObjectId(), layers[0]->ID());

    message.object = online;
    // Layer 1 gets its control back while the one of layer 0 was never dropped, so the count is 2
    // and not 3.
    manager->OnFieldChange(message);
    EXPECT_EQ(TopLevelCount(1002), 2u) << "back online";

    auto asset = online;
    // The unknown kind is placed in this composition, because an instance in another timeline is
    // passed over and would not reach the error.
    auto unknown = std::make_shared<FakeInstance>(qvtl::QvID::Generate(), model->CompositionId(), 7);
    asset->Instances().Append(unknown);
    // Caught by hand rather than with EXPECT_THROW, because the message text is checked too.
    try {
        manager->OnFieldChange(message);
        FAIL() << "an unknown instance type raises";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown asset instance type");
    }
    message.object = 5;
    EXPECT_THROW(manager->OnFieldChange(message), boost::bad_any_cast);
}

TEST_F(ControlBuildingTest, TheEditingSequenceGetsControlsForItsVideoTracksOnly)
{
    using namespace kesp::ledra;
    BuildLayers(1);
    const auto& sequence = project->Sequence();
    auto video = VideoTrack::Create(L"V1");
    sequence->InsertVideoTrack(0, video);
    auto audio = AudioTrack::Create(L"A1");
    sequence->InsertAudioTrack(0, audio);
    std::vector<qvtl::QvID> clips;
    for (int i = 0; i < 2; ++i) {
        auto clip = AssetVisualObject::Create(plane);
        // The clips take frames 0 to 40 and 50 to 90, so they do not overlap on the track.
        clip->SetFrames(i * 50, i * 50 + 40);
        video->Objects().Insert(clip);
        clips.push_back(clip->ID());
    }
    // Made from the same asset as the video clips, so only the kind of clip and track can explain
    // why it gets no control.
    auto audioClip = AssetAudioObject::Create(plane);
    audio->Objects().Insert(audioClip);

    auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    auto sequenceProxy = MakeSequenceProxy(sequenceModel, sequence, nullptr);
    sequenceProxy->SetWidgetSize(800, 600);
    sequenceProxy->RecreateView(800, 600, 1);
    // A separate manager for the sequence view. The fixture's own manager belongs to the shot and
    // plays no part here.
    auto sequenceManager = std::make_shared<ControlManager>(sequenceProxy);
    sequenceManager->SetControlTypes(SelectionControlTypes(0));
    sequenceManager->RebuildAll();
    std::vector<qvtl::QvID> built;
    for (const auto& control : sequenceManager->ControlsOfType(1001, 0))
        built.push_back(control->ObjectId());
    // Equal sizes together with finding each clip's ID show that the controls are exactly those of
    // the two clips.
    EXPECT_EQ(built.size(), clips.size());
    for (const auto& id : clips)
        EXPECT_NE(std::find(built.begin(), built.end(), id), built.end());
    // The clip under the playhead keeps its position quad unselected; nothing is the audio clip's.
    for (const auto& control : sequenceManager->ControlsOfType(1000, 0))
        EXPECT_NE(control->ObjectId(), audioClip->ID()) << "nothing for the audio clip";
}

TEST_F(ControlBuildingTest, DuringADragOnlyControlsThatFollowDragsAreUpdatedAndNotTheDraggedOne)
{
    BuildLayers(3);
    auto dragged = AddControl(layers[0], 1007, 103, QRect(0, 0, 100, 100));
    // This control and the next are hit only around (500, 500), so the press at (10, 10) can go to
    // none but the dragged one.
    auto path = AddControl(layers[1], 1044, 618, QRect(500, 500, 10, 10));
    auto plain = AddControl(layers[2], 1002, 601, QRect(500, 500, 10, 10));
    // The dragged control follows drags as well, so its count of 0 below comes from holding the
    // press and not from a missing flag.
    dragged->SetFollowsDrags(true);
    path->SetFollowsDrags(true);
    auto message = [&](int index) {
        kesp::ui::common::PropertyChangeMsg change;
        change.type = Kind(index);
        change.id = layers[index]->ID();
        change.property = "position";
        return change;
    };

    ASSERT_TRUE(manager->MousePress(At(10, 10), qvtl::QvID::Null()));
    ASSERT_TRUE(dragged->IsPressed());
    for (int i = 0; i < 3; ++i)
        manager->OnPropertyChange(message(i));
    EXPECT_EQ(dragged->updates, 0) << "the dragged control updates itself";
    EXPECT_EQ(path->updates, 1) << "a path follows the drag";
    EXPECT_EQ(plain->updates, 0) << "others wait for the release";

    manager->MouseRelease(At(10, 10));
    // With nothing pressed, each control takes its own layer's change. The path reaches 2 because
    // it had already been updated once during the drag.
    for (int i = 0; i < 3; ++i)
        manager->OnPropertyChange(message(i));
    EXPECT_EQ(dragged->updates, 1);
    EXPECT_EQ(path->updates, 2);
    EXPECT_EQ(plain->updates, 1);

    // The motion path control itself follows drags.
    EXPECT_TRUE(ControlFactory::Create(1044, ObjectOf(layers[1]), manager)->FollowsDrags());
}
