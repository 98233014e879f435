// Drops on the viewer's OpenGL view, in a real panel with the real render thread: which drags
// the viewer takes and where they land, what the viewer's delegates insert, the drop handler's
// notice of a shot that became 3D, and real drags through the window system.

#include "ViewFixture.h"

#include "support/DragDriver.h"
#include "support/FixedMediaBackend.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/zelk/BuiltInEffects.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/drop/ViewDropHandler.h"
#include "viewer/drop/ViewerDropValidator.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUndoStack>

using namespace kesp::ui::viewer;
using kesp::ui::common::DropManager;
using kesp::ui::common::MimeFormat::EffectsResource;

namespace {

QString Id(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// The effects browser's payload: a count, then the plug-in identifiers.
QByteArray PluginList(const QStringList& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<qint32>(ids.size());
    for (const QString& id : ids)
        out << id;
    return bytes;
}

/// A media-bin drag of the assets.
QMimeData* BinDrag(const std::vector<std::shared_ptr<kesp::ledra::AbstractAsset>>& assets)
{
    QByteArray xml("<MediaData><MediaAssets>");
    for (const auto& asset : assets)
        xml += "<MediaAsset><Asset ID=\"" + Id(asset->ID()).toUtf8() + "\"/></MediaAsset>";
    xml += "</MediaAssets></MediaData>";
    auto* mime = new QMimeData;
    mime->setData(DropManager::Format(QStringLiteral("media-tree")), xml);
    return mime;
}

class FieldLog : public kesp::ui::common::CommonModel::Observer {
public:
    explicit FieldLog(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~FieldLog() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (const auto* field = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message))
            fields.push_back(field->field);
    }
    int Count(int field) const { return static_cast<int>(std::count(fields.begin(), fields.end(), field)); }
    std::vector<int> fields;
};

} // namespace

class ViewerDrops : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        panel = new ViewerPanelWidget(nullptr, nullptr);
        record = View::CreateCompositionView(model, 0, kesp::ledra::PanelRenderState::ViewType_NoCamera, 0, panel);
        panel->SetViews({record});
        panel->resize(970, 550);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        panel->SetModel(model);
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<CompositionProxy>(view->Proxy());
        ASSERT_TRUE(proxy);
        QTRY_VERIFY(!view->IsResizePending() && proxy->WidgetWidth() == 970);
        Render();
        document->CommandProcessor().UndoStack()->clear();
        DropManager::SetMessageFunction([this](QWidget*, const QString& text) { messages.push_back(text); });
    }
    void TearDown() override
    {
        DropManager::SetMessageFunction({});
        ViewFixture::TearDown();
    }

    ViewerDropValidator& Validator() { return record->DropHandler()->Validator(); }
    QPoint Centre() const { return view->mapToGlobal(view->rect().center()); }
    QPoint Empty() const { return view->mapToGlobal(QPoint(8, 8)); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    DropManager::DropData Data(const QStringList& kinds, const QPoint& at)
    {
        DropManager::DropData data;
        for (const QString& kind : kinds)
            data.formats.push_back(DropManager::Format(kind));
        data.globalPos = at;
        return data;
    }

    /// The controls of the view's tool mode showing the object.
    std::vector<std::shared_ptr<Control>> ControlsOf(const qvtl::QvID& id)
    {
        std::vector<std::shared_ptr<Control>> found;
        if (const auto manager = ViewerDropValidator::ViewControlManager(proxy))
            for (const auto& control : manager->SortedControls(0))
                if (control->ObjectId() == id)
                    found.push_back(control);
        return found;
    }
    bool AnyHovered()
    {
        const auto manager = ViewerDropValidator::ViewControlManager(proxy);
        if (!manager)
            return false;
        for (const auto& control : manager->SortedControls(0))
            if (control->IsHovered())
                return true;
        return false;
    }

    std::shared_ptr<View> record;
    QStringList messages;
};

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
    const auto layerView = View::CreateLayerView(model, nullptr);
    EXPECT_EQ(layerView->DropHandler()->Validator().AcceptedFormats(), expected);
}

struct GroupCase {
    const char* name;
    QStringList kinds;
    int dimension;
    bool accepted;
};

class ViewerEffectGroups : public ViewerDrops, public ::testing::WithParamInterface<GroupCase> { };

// The plane's asset layer has pictures and no sound.
TEST_P(ViewerEffectGroups, TheFirstGroupPresentDecidesOverThePickedLayer)
{
    const GroupCase& c = GetParam();
    layer->SetDimension(static_cast<kesp::ledra::LayerDimensions>(c.dimension));
    SelectLayers({layer});
    QCoreApplication::processEvents();
    auto data = Data(c.kinds, Centre());
    EXPECT_EQ(ViewerDropValidator::PickAt(proxy, Centre()), layer->ID());
    EXPECT_EQ(Validator().CanDrop(data), c.accepted);
    const auto controls = ControlsOf(layer->ID());
    for (const auto& control : controls)
        EXPECT_EQ(control->IsHovered(), c.accepted);
    // Nothing under the cursor: refused, and no control stays hovered.
    auto empty = Data(c.kinds, Empty());
    EXPECT_FALSE(Validator().CanDrop(empty));
    EXPECT_FALSE(AnyHovered());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ViewerEffectGroups,
    ::testing::Values(
        GroupCase{"visual", {"effects-resource-visualeffect"}, 0, true},
        GroupCase{"visualComponly", {"effects-resource-visualpreset-componly"}, 0, true},
        GroupCase{"visualUnrolled", {"effects-resource-visualeffect"}, 2, false},
        GroupCase{"audioOnPictures", {"effects-resource-audioeffect"}, 0, false},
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
        layer->Dazezov().PushBack(effect);
    }
    auto effect = Data({"effects-resource-visualeffect"}, Centre());
    ASSERT_TRUE(Validator().CanDrop(effect));
    EXPECT_EQ(Validator().DropIndex(effect), 2);
    auto behaviour = Data({"effects-resource-behavior"}, Centre());
    ASSERT_TRUE(Validator().CanDrop(behaviour));
    EXPECT_EQ(Validator().DropIndex(behaviour), 0);

    model->SetPlayheadFrame(37, false);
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
    for (const Row& row : {Row{0, true}, Row{99, true}, Row{100, false}, Row{-1, false}, Row{50, true}}) {
        shot->SetCurrentFrame(row.frame);
        EXPECT_EQ(Validator().CanDrop(media), row.accepted) << row.frame;
    }
    // Only 3D model animations: refused; mixed with other media they are taken.
    media.allModelAnimations3D = true;
    EXPECT_FALSE(Validator().CanDrop(media));
    auto trimmer = Data({"media-trimmer"}, Centre());
    trimmer.allModelAnimations3D = true;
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
    EXPECT_FALSE(handler.Was3DAtDragEnter());
    EXPECT_TRUE(log.fields.empty());

    // 2D at enter, 3D after the drop: one field 1705.
    handler.OnDragAccepted();
    AddLayer(kesp::ledra::CameraLayer::Create(L"Camera", 0, 100));
    log.fields.clear();
    handler.OnDrop();
    EXPECT_EQ(log.Count(1705), 1);

    // Already 3D at enter: nothing, and the flag is cleared by the drop.
    log.fields.clear();
    handler.OnDragAccepted();
    EXPECT_TRUE(handler.Was3DAtDragEnter());
    handler.OnDrop();
    EXPECT_FALSE(handler.Was3DAtDragEnter());
    EXPECT_EQ(log.Count(1705), 0);
}

TEST_F(ViewerDrops, ARealMediaDragBecomesALayerAtThePlayheadInOneStep)
{
    auto media = zdtest::OnlineMedia(L"/media/clip.mov", 40, 25.0);
    project->Assets().All().PushBack(media);
    model->SetPlayheadFrame(30, false);
    const std::size_t before = shot->Layers().size();

    EXPECT_NE(zdtest::RealDrag(view, view->rect().center(), BinDrag({media})), Qt::IgnoreAction);
    ASSERT_EQ(shot->Layers().size(), before + 1);
    std::shared_ptr<kesp::ledra::AbstractLayer> added;
    for (const auto& each : shot->Layers())
        if (each != layer)
            added = each;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Type(), kesp::ledra::LayerType_Asset);
    EXPECT_EQ(added->StartFrame(), 30);
    EXPECT_FALSE(model->IsViewerEdit());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), before);
}

TEST_F(ViewerDrops, ARealEffectDragPutsTheEffectOntoTheLayerUnderTheCursor)
{
    auto* mime = new QMimeData;
    mime->setData(EffectsResource("visualeffect"), PluginList({Id(kesp::zelk::GaussianBlurID)}));
    EXPECT_NE(zdtest::RealDrag(view, view->rect().center(), mime), Qt::IgnoreAction);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    EXPECT_EQ(layer->Dazezov().At(0)->Name(), L"Gaussian Blur");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Effect(s)"));
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().size(), 0u);

    // Dropped beside the plane there is no layer to take it.
    auto* beside = new QMimeData;
    beside->setData(EffectsResource("visualeffect"), PluginList({Id(kesp::zelk::GaussianBlurID)}));
    EXPECT_EQ(zdtest::RealDrag(view, QPoint(8, 8), beside), Qt::IgnoreAction);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
}

TEST_F(ViewerDrops, AForeignOrDamagedDragChangesNothing)
{
    const std::size_t before = shot->Layers().size();
    auto* foreign = new QMimeData;
    foreign->setData(QStringLiteral("application/x-other"), "1");
    EXPECT_EQ(zdtest::RealDrag(view, view->rect().center(), foreign), Qt::IgnoreAction);
    auto* damaged = new QMimeData;
    damaged->setData(DropManager::Format(QStringLiteral("media-tree")), "<MediaData><Media");
    zdtest::RealDrag(view, view->rect().center(), damaged);
    auto* effects = new QMimeData;
    effects->setData(EffectsResource("visualeffect"), QByteArray("\x00\x00\x00\x09", 4));
    zdtest::RealDrag(view, view->rect().center(), effects);
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
    EXPECT_EQ(Stack().count(), 0);
}
