// Drops on the viewer's OpenGL view, in a real panel with the real render thread: which drags
// the viewer takes and where they land, the drop handler's notice of a shot that became 3D, and
// foreign or damaged payloads carried by the window system, which change nothing.

#include "ViewerDropFixture.h"

#include "support/DragDriver.h"

#include "common/DataType.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <boost/any.hpp>

using namespace kesp::ui::viewer;
using kesp::ui::common::DropManager;
using zdtest::FieldLog;
using zdtest::ViewerDrops;

// The lists are compared as a whole, so a missing, extra or swapped format fails. Two media
// formats and nineteen effect kinds make the twenty-one, each ending in the application's version.
TEST_F(ViewerDrops, EveryViewerTakesTheSameTwentyOneFormatsInOrder)
{
    const QString version = QCoreApplication::applicationVersion();
    QStringList expected{QStringLiteral("application/kesp-media-tree-") + version,
                         QStringLiteral("application/kesp-media-trimmer-") + version};
    for (const char* kind :
         {"visualeffect", "visualeffect-componly", "geometry", "geometry-componly", "behavior", "behavior-componly",
          "behavior-textonly", "visualpreset", "visualpreset-componly", "audioeffect", "audioeffect-componly",
          "audiopreset", "audiopreset-componly", "geometrypreset", "geometrypreset-componly", "behaviorpreset",
          "behaviorpreset-componly", "effect3d", "preset3d"})
        expected.push_back(QStringLiteral("application/kesp-effects-resource-") + kind + "-" + version);
    EXPECT_EQ(Validator().AcceptedFormats(), expected);
    // A layer viewer announces the same formats even though its validator turns drags down later,
    // in CanDrop.
    const auto layerView = View::CreateLayerView(model, nullptr);
    EXPECT_EQ(layerView->DropHandler()->Validator().AcceptedFormats(), expected);
}

// One row of the table below: the format kinds a drag carries, the layer's dimension as the number
// cast to LayerDimensions, and whether the drop is accepted over that layer. The name becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
struct GroupCase {
    const char* name;
    QStringList kinds;
    int dimension;
    bool accepted;
};

class ViewerEffectGroups : public ViewerDrops, public ::testing::WithParamInterface<GroupCase> { };

// The plane's asset layer was made with pictures and sound.
TEST_P(ViewerEffectGroups, TheFirstGroupPresentDecidesOverThePickedLayer)
{
    const GroupCase& c = GetParam();
    layer->SetDimension(static_cast<kesp::ledra::LayerDimensions>(c.dimension));
    SelectLayers({layer});
    // Pending events are run so that the controls for the new selection can appear before they are
    // looked up.
    QCoreApplication::processEvents();
    auto data = Data(c.kinds, Centre());
    EXPECT_EQ(ViewerDropValidator::PickAt(proxy, Centre()), layer->ID());
    // This call also updates the hover state, so the controls are inspected after it and must
    // agree with its answer.
    EXPECT_EQ(Validator().CanDrop(data), c.accepted);
    const auto controls = ControlsOf(layer->ID());
    for (const auto& control : controls)
        EXPECT_EQ(control->IsHovered(), c.accepted);
    // Nothing under the cursor: refused, and no control stays hovered.
    auto empty = Data(c.kinds, Empty());
    // The same kinds are asked at a point without a layer. After an accepted case this also proves
    // that the hover set by the first call is taken back.
    EXPECT_FALSE(Validator().CanDrop(empty));
    EXPECT_FALSE(AnyHovered());
}

// The table pairs kinds with dimensions: a visual effect is accepted at dimension 0 and refused at
// 2, while behaviours pass at 0 and 1. The closing lambda names the instances, so the audio row
// runs as Groups/ViewerEffectGroups.TheFirstGroupPresentDecidesOverThePickedLayer/audio.
INSTANTIATE_TEST_SUITE_P(
    Groups, ViewerEffectGroups,
    ::testing::Values(
        GroupCase{"visual", {"effects-resource-visualeffect"}, 0, true},
        GroupCase{"visualComponly", {"effects-resource-visualpreset-componly"}, 0, true},
        GroupCase{"visualUnrolled", {"effects-resource-visualeffect"}, 2, false},
        GroupCase{"audio", {"effects-resource-audioeffect"}, 0, true},
        GroupCase{"audioUnrolled", {"effects-resource-audiopreset"}, 2, false},
        GroupCase{"visualDecidesOverAudio", {"effects-resource-audioeffect", "effects-resource-visualeffect"}, 0, true},
        GroupCase{"geometry", {"effects-resource-geometry"}, 0, false},
        GroupCase{"behaviour", {"effects-resource-behavior"}, 0, true},
        GroupCase{"behaviourPlane3D", {"effects-resource-behaviorpreset"}, 1, true},
        GroupCase{"textOnly", {"effects-resource-behavior-textonly"}, 0, false}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerDrops, EffectsLandAfterTheLayersOwnAndMediaAtThePlayhead)
{
    for (const wchar_t* name : {L"A", L"B"}) {
        auto effect = kesp::ledra::EffectInstance::Create(qvtl::QvID::Generate(),
                                                          kesp::ledra::EffectInstance::VisualEffect, 1, name);
        // The two effects take indexes 0 and 1, which is why the visual drop below must answer 2.
        // The layer has no behaviours, so a behaviour drop answers 0.
        layer->Dazezov().PushBack(effect);
    }
    auto effect = Data({"effects-resource-visualeffect"}, Centre());
    // The index is asked after CanDrop has accepted the same data, the order in which the drop
    // manager asks too.
    ASSERT_TRUE(Validator().CanDrop(effect));
    EXPECT_EQ(Validator().DropIndex(effect), 2);
    auto behaviour = Data({"effects-resource-behavior"}, Centre());
    ASSERT_TRUE(Validator().CanDrop(behaviour));
    EXPECT_EQ(Validator().DropIndex(behaviour), 0);

    model->SetPlayheadFrame(37, false);
    // Media are accepted here at a point with no layer under it, where an effect would be refused.
    auto media = Data({"media-tree"}, Empty());
    ASSERT_TRUE(Validator().CanDrop(media));
    EXPECT_EQ(Validator().DropIndex(media), 0);
    EXPECT_EQ(Validator().DropFrame(media), 37);
    EXPECT_EQ(Validator().DropLength(media), 0);
}

TEST_F(ViewerDrops, MediaAreTakenOnlyWhileThePlayheadIsInsideTheShot)
{
    auto media = Data({"media-tree"}, Centre());
    struct Row {
        int frame;
        bool accepted;
    };
    // The accepted range is half open: 99 is the last frame taken and 100 is already outside.
    // Returning to 50 after two refusals shows that a refusal does not stick to the reused drop
    // data.
    for (const Row& row : {Row{0, true}, Row{99, true}, Row{100, false}, Row{-1, false}, Row{50, true}}) {
        shot->SetCurrentFrame(row.frame);
        EXPECT_EQ(Validator().CanDrop(media), row.accepted) << row.frame;
    }
    // Only 3D model animations: refused; mixed with other media they are taken.
    media.allModelAnimations3D = true;
    // The playhead still stands at 50, an accepted frame, so the flag alone causes this refusal.
    EXPECT_FALSE(Validator().CanDrop(media));
    auto trimmer = Data({"media-trimmer"}, Centre());
    trimmer.allModelAnimations3D = true;
    // The same flag does not stop a trimmer drag, so the rule depends on the format as well.
    EXPECT_TRUE(Validator().CanDrop(trimmer));
}

TEST_F(ViewerDrops, ALayerViewerRefusesEveryDrag)
{
    const auto layerView = View::CreateLayerView(model, nullptr);
    ViewerDropValidator& validator = layerView->DropHandler()->Validator();
    for (const char* kind : {"media-tree", "effects-resource-visualeffect", "effects-resource-effect3d"}) {
        auto data = Data({kind}, Centre());
        EXPECT_FALSE(validator.CanDrop(data)) << kind;
    }
    // The handler is called directly, as though a drag had been accepted, and must still send the
    // model no field change.
    FieldLog log(model);
    layerView->DropHandler()->OnDragAccepted();
    layerView->DropHandler()->OnDrop();
    EXPECT_TRUE(log.fields.empty());
}

TEST_F(ViewerDrops, TheHandlerTellsTheShotOnceWhenTheDropMadeIt3D)
{
    ViewDropHandler& handler = *record->DropHandler();
    FieldLog log(model);
    // Entered and left: nothing.
    handler.OnDragAccepted();
    handler.OnDragRejected();
    // Leaving resets the flag, so a later drop cannot act on what an earlier drag saw.
    EXPECT_FALSE(handler.Was3DAtDragEnter());
    EXPECT_TRUE(log.fields.empty());

    // 2D at enter, 3D after the drop: one field 1705.
    handler.OnDragAccepted();
    // The camera turns the shot 3D between enter and drop, standing in for a drop that adds such a
    // layer itself.
    AddLayer(kesp::ledra::CameraLayer::Create(L"Camera", 0, 100));
    // Adding the layer may send field changes of its own, so the log is emptied to leave just
    // those that OnDrop causes.
    log.fields.clear();
    handler.OnDrop();
    EXPECT_EQ(log.Count(1705), 1);

    // Already 3D at enter: nothing, and the flag is cleared by the drop.
    log.fields.clear();
    handler.OnDragAccepted();
    // The flag is sampled when the drag enters. The camera from the previous step is still in the
    // shot, so the drag now starts in 3D.
    EXPECT_TRUE(handler.Was3DAtDragEnter());
    handler.OnDrop();
    EXPECT_FALSE(handler.Was3DAtDragEnter());
    EXPECT_EQ(log.Count(1705), 0);
}

TEST_F(ViewerDrops, TheViewerKeepsItsLayoutOnlyWhileItDropsAlsoWhenTheDropFails)
{
    ViewerCompositionDropDelegate& delegate = record->DropHandler()->CompositionDelegate();
    auto data = Data({"effects-resource-visualeffect"}, Centre());
    // An effect entry that holds no effect ends the drop with its exception.
    const DropManager::ObjectTable damaged{{kesp::ui::common::TypeAnyEffect, {boost::any(42)}}};
    EXPECT_THROW(delegate.DropExternal(damaged, data), boost::bad_any_cast);
    // The edit flag has to be taken back on the exceptional way out too, or the model would stay
    // in viewer edit after a failed drop.
    EXPECT_FALSE(model->IsViewerEdit());
    EXPECT_EQ(layer->Dazezov().size(), 0u);
    EXPECT_EQ(Stack().count(), 0);

    // Two media dropped at once become two layers at the playhead, as one step.
    model->SetPlayheadFrame(12, false);
    auto media = Data({"media-tree"}, Centre());
    // The frame is filled in by hand because no validator is asked in this test.
    media.dropFrame = 12;
    const auto first = zdtest::OnlineMedia(L"/media/a.mov", 20, 25.0);
    const auto second = zdtest::OnlineMedia(L"/media/b.mov", 20, 25.0);
    project->Assets().All().PushBack(first);
    project->Assets().All().PushBack(second);
    // boost::any matches the exact stored type, without conversion to a base. The pointers are
    // therefore converted to the abstract asset type before they are wrapped.
    const DropManager::ObjectTable assets{{kesp::ui::common::TypeMediaAsset,
                                           {boost::any(std::shared_ptr<kesp::ledra::AbstractAsset>(first)),
                                            boost::any(std::shared_ptr<kesp::ledra::AbstractAsset>(second))}}};
    delegate.DropExternal(assets, media);
    EXPECT_FALSE(model->IsViewerEdit());
    // The fixture's own layer and the two new ones make three. The loop skips the old layer and
    // checks where the others start.
    ASSERT_EQ(shot->Layers().size(), 3u);
    for (const auto& each : shot->Layers()) {
        if (each != layer) {
            EXPECT_EQ(each->StartFrame(), 12);
        }
    }
    // The failed drop left no step behind, so the single step counted here covers both new layers.
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(ViewerDrops, AForeignOrDamagedDragChangesNothing)
{
    const std::size_t before = shot->Layers().size();
    auto* foreign = new QMimeData;
    foreign->setData(QStringLiteral("application/x-other"), "1");
    // A format the viewer does not accept must end with no action. The two drags after it carry
    // accepted formats with broken contents, and there the unchanged shot is what counts.
    EXPECT_EQ(zdtest::RealDrag(view, view->rect().center(), foreign), Qt::IgnoreAction);
    auto* damaged = new QMimeData;
    damaged->setData(DropManager::Format(QStringLiteral("media-tree")), "<MediaData><Media");
    zdtest::RealDrag(view, view->rect().center(), damaged);
    auto* effects = new QMimeData;
    // The explicit length is needed because the bytes begin with zeros, at which a plain C string
    // would end. They form a big-endian count of nine with no identifiers after it, so a reader
    // runs out of data at the first one.
    effects->setData(kesp::ui::common::MimeFormat::EffectsResource("visualeffect"), QByteArray("\x00\x00\x00\x09", 4));
    zdtest::RealDrag(view, view->rect().center(), effects);
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
    EXPECT_EQ(Stack().count(), 0);
}
