/*
 * Connects the viewer to what it shows: a sequence, a composite shot or a single layer. Each proxy
 * holds its subject through a weak reference and goes back to it for panel state; where the
 * subject is required, a dead reference throws std::bad_weak_ptr. Changes are announced as
 * field-change messages through the common model, and tool modes are written to the project's
 * metadata. LayerProxy builds on CompositionProxy: the shot supplies its panel state, the layer
 * given to SetLayer its size. The factories at the end give proxies the shared ownership that
 * notification needs.
 */
#include "render/TimelineProxies.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <algorithm>
#include <functional>

namespace kesp::ui::viewer {

namespace {

using common::TreeItem;

constexpr int kFieldProxyChanged = 1712;
constexpr int kTypeTimelineProxy = 2204;

// Unlike lock(), building a shared_ptr from an expired or empty weak_ptr throws std::bad_weak_ptr,
// so callers use the result unchecked.
template <class T>
std::shared_ptr<T> LockOrThrow(const std::weak_ptr<T>& reference)
{
    return std::shared_ptr<T>(reference);
}

void SendFieldChange(const std::shared_ptr<common::CommonModel>& model, int type, const qvtl::QvID& id,
                     const boost::any& object, int field)
{
    if (!model)
        return;
    common::FieldChangeMsg message;
    message.type = type;
    message.id = id;
    message.object = object;
    message.field = field;
    model->Notify(message);
}

// shared_from_this needs a shared_ptr owner, so this must not run from a proxy's constructor. The
// pointer is widened to TimelineProxy first because boost::any keeps the exact type, which a
// receiver has to name to get it out. Without a project the message carries the null ID.
void SendProxyChanged(TimelineProxy& proxy)
{
    const auto model = proxy.Model();
    const auto project = model ? model->Project() : nullptr;
    const std::shared_ptr<TimelineProxy> self = proxy.shared_from_this();
    SendFieldChange(model, kTypeTimelineProxy, project ? project->ID() : qvtl::QvID::Null(), self, kFieldProxyChanged);
}

// The mode is filed under the project's own ID, so timelines using the same key share one value.
// Without a project nothing is stored.
void WriteToolMode(const std::shared_ptr<common::CommonModel>& model, int key, int code)
{
    const auto project = model ? model->Project() : nullptr;
    if (project)
        project->Metadata().SetIntegerValue(project->ID(), key, code);
}

// Depth first, the item itself before its children: the first match in tree order wins, and null
// means none in the whole subtree.
std::shared_ptr<TreeItem> FindDownward(const std::shared_ptr<TreeItem>& item, int dataType)
{
    if (!item)
        return nullptr;
    if (item->Kind() == dataType)
        return item;
    for (const auto& child : item->Children()) {
        if (auto found = FindDownward(child, dataType))
            return found;
    }
    return nullptr;
}

int PlayheadOf(const std::shared_ptr<common::CommonModel>& model)
{
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    return timeline ? timeline->PlayheadFrame() : 0;
}

// Constructing the shared_ptr here also sets up shared_from_this, on which SendProxyChanged
// relies.
template <class Proxy, class... Args>
std::shared_ptr<Proxy> MakeShared(Args&&... args)
{
    // The proxy is a QObject without a parent: only the shared pointer deletes it.
    std::shared_ptr<Proxy> proxy(new Proxy(std::forward<Args>(args)...));
    return proxy;
}

} // namespace

// ---------------------------------------------------------------------------------- sequence

SequenceProxy::SequenceProxy(const std::shared_ptr<common::CommonModel>& model,
                             const std::shared_ptr<ledra::EditorSequence>& sequence, QWidget* widget)
    : TimelineProxy(model, 0, widget)
    , m_sequence(std::make_unique<std::weak_ptr<ledra::EditorSequence>>(sequence))
{
}

SequenceProxy::~SequenceProxy() = default;

void SequenceProxy::SetToolModeCode(int code)
{
    TimelineProxy::SetToolModeCode(code);
    WriteToolMode(Model(), 4700, code);
}

// Throws once the sequence is gone, where Sequence() returns null and TimelineSettings() returns
// default settings.
const ledra::PanelRenderState& SequenceProxy::PanelState() const { return LockOrThrow(*m_sequence)->PanelState(); }

ledra::PanelRenderState& SequenceProxy::PanelState() { return LockOrThrow(*m_sequence)->PanelState(); }

void SequenceProxy::NotifyTimelineFieldChanged(int field)
{
    const auto sequence = LockOrThrow(*m_sequence);
    const boost::any value = sequence;
    SendFieldChange(Model(), common::TypeSequence, common::DataUtilities::ObjectID(common::TypeSequence, value), value,
                    field);
}

void SequenceProxy::NotifyProxyChanged() { SendProxyChanged(*this); }

bool SequenceProxy::IsToolModeAvailable(int code) const { return code >= 1001 && code <= 1010; }

std::shared_ptr<ledra::EditorSequence> SequenceProxy::Sequence() const { return m_sequence->lock(); }

ledra::AudioVideoSettings SequenceProxy::TimelineSettings() const
{
    const auto sequence = m_sequence->lock();
    return sequence ? sequence->Settings() : ledra::AudioVideoSettings();
}

// ---------------------------------------------------------------------------- composite shot

struct CompositionProxy::Refs {
    // Stays empty when the model has no project, or when the asset with the model's ID is not a
    // composition; Composition() then throws.
    std::weak_ptr<ledra::CompositionAsset> composition;
    std::weak_ptr<common::CommonModel> model;
};

CompositionProxy::CompositionProxy(const std::shared_ptr<common::CommonModel>& model, unsigned activePosition,
                                   QWidget* widget)
    : TimelineProxy(model, activePosition, widget)
    , m_refs(std::make_unique<Refs>())
{
    const auto project = model ? model->Project() : nullptr;
    if (project)
        m_refs->composition =
            std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(model->ID()));
    m_refs->model = model;
}

// Defaulted here because deleting Refs needs its full definition, given above.
CompositionProxy::~CompositionProxy() = default;

void CompositionProxy::PersistToolMode(int code) { WriteToolMode(Model(), ToolModeKey(), code); }

void CompositionProxy::SetToolModeCode(int code)
{
    TimelineProxy::SetToolModeCode(code);
    PersistToolMode(code);
}

std::shared_ptr<ledra::AbstractLayer> CompositionProxy::ActiveCameraLayer() const
{
    // Only a composite shot's model has an active camera.
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(m_refs->model.lock());
    return model && model->ModelKind() == common::CommonModel::ModelCompositeShot ? model->ActiveCamera() : nullptr;
}

const ledra::PanelRenderState& CompositionProxy::PanelState() const { return Composition()->PanelState(); }

ledra::PanelRenderState& CompositionProxy::PanelState() { return Composition()->PanelState(); }

// Takes the first of four sources that applies: the flat matrix of the base class, the proxy's own
// camera, the shot's active camera at the playhead, and a default camera for the view's size.
TimelineProxy::Matrix4d CompositionProxy::ClipEyeMatrix(bool flat) const
{
    if (flat)
        return TimelineProxy::ClipEyeMatrix(true);
    if (Camera())
        return Camera()->ClipEyeMatrix_64f();
    const auto cameraLayer = std::dynamic_pointer_cast<ledra::CameraLayer>(ActiveCameraLayer());
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(Model());
    if (cameraLayer && timeline) {
        const ledra::AudioVideoSettings settings = timeline->Settings();
        ledra::KespTime time(settings);
        // The camera layer is evaluated in its own time: playhead 120 with a layer starting at 100
        // gives frame 20. Before the layer starts the frame is negative; nothing here clamps it.
        time.SetFrame(timeline->PlayheadFrame() - cameraLayer->StartFrame());
        const auto camera =
            glarn::GlarnCamera::Create(Width(), Height(), static_cast<float>(settings.PixelAspectRatioValue()),
                                       cameraLayer, timeline->Project(), time.Milliseconds());
        return camera->ClipEyeMatrix_64f();
    }
    return glarn::GlarnCamera::CreateDefaultCamera(Width(), Height(), PixelAspectRatio())->ClipEyeMatrix_64f();
}

// Follows the order of ClipEyeMatrix, except that a flat view and a missing camera or project both
// give the default-constructed matrix.
TimelineProxy::Matrix4f CompositionProxy::EyeMatrix(bool flat) const
{
    if (flat)
        return Matrix4f();
    if (Camera())
        return Camera()->EyeMatrixView();
    const auto cameraLayer = ActiveCameraLayer();
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (cameraLayer && project)
        return cameraLayer->WorldTransformationAtTime(cameraLayer->PlayheadRelativeTime(project->Assets()), project,
                                                      true, true, qvtl::QvID::Null(), true);
    return Matrix4f();
}

// For TypeEffect3D the search starts at the top-level item above the given object, so the ID of a
// nested row works too. No match gives the null ID; an object without an item falls through to the
// base lookup.
qvtl::QvID CompositionProxy::ObjectIdOfType(const qvtl::QvID& id, int dataType) const
{
    if (dataType == common::TypeEffect3D) {
        const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(Model());
        if (auto item = timeline ? timeline->ItemForObject(id) : nullptr) {
            const auto found = FindDownward(common::TreeItem::TopLevelItem(item), dataType);
            return found ? found->ID() : qvtl::QvID::Null();
        }
    }
    return TimelineProxy::ObjectIdOfType(id, dataType);
}

bool CompositionProxy::Is3D() const { return Composition()->Is3D(); }

void CompositionProxy::NotifyTimelineFieldChanged(int field)
{
    // Widened to AbstractAsset before it enters boost::any, so receivers must ask for that pointer
    // type, not CompositionAsset.
    const std::shared_ptr<ledra::AbstractAsset> composition = Composition();
    const boost::any value = composition;
    SendFieldChange(Model(), common::TypeCompositionAsset,
                    common::DataUtilities::ObjectID(common::TypeCompositionAsset, value), value, field);
}

void CompositionProxy::NotifyProxyChanged() { SendProxyChanged(*this); }

// Codes 1001, 1002 and 1004 to 1010 are available in any view, 1003 only in view types 0 and 1.
// Codes 1011 to 1016 are refused while the active camera is locked; having no active camera counts
// as unlocked. Of these, 1013 and 1016 work in view types 1 to 8, the rest only in 1 and 2. So in
// view type 5, 1013 is available and 1012 is not.
bool CompositionProxy::IsToolModeAvailable(int code) const
{
    if ((code >= 1001 && code <= 1002) || (code >= 1004 && code <= 1010))
        return true;
    const int viewType = ActiveViewStateConst().viewType;
    if (code == 1003)
        return viewType == 0 || viewType == 1;
    const bool cameraModes = (code >= 1011 && code <= 1016);
    if (!cameraModes)
        return false;
    // Called for its throw alone: a lost shot ends the query with std::bad_weak_ptr instead of an
    // answer.
    Composition(); // the camera modes need the shot
    const auto camera = ActiveCameraLayer();
    const bool cameraFree = !camera || !camera->IsLocked();
    if (!cameraFree)
        return false;
    if (code == 1013 || code == 1016)
        return viewType >= 1 && viewType <= 8;
    return viewType == 1 || viewType == 2;
}

std::shared_ptr<ledra::CompositionAsset> CompositionProxy::Composition() const
{
    return LockOrThrow(m_refs->composition);
}

// ----------------------------------------------------------------------------------- layer

LayerProxy::LayerProxy(const std::shared_ptr<common::CommonModel>& model, QWidget* widget)
    : CompositionProxy(model, 0, widget)
    , m_layer(std::make_unique<std::weak_ptr<ledra::AbstractLayer>>())
{
}

LayerProxy::~LayerProxy() = default;

// The width of the layer, not of the shot. Without a layer or project it is 1, so a proxy with
// nothing to show still has a non-zero size.
int LayerProxy::Width() const
{
    const auto layer = m_layer->lock();
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (!layer || !project)
        return 1;
    return common::DataUtilities::LayerDimensions(layer, project->Assets()).first;
}

int LayerProxy::Height() const
{
    const auto layer = m_layer->lock();
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (!layer || !project)
        return 1;
    return common::DataUtilities::LayerDimensions(layer, project->Assets()).second;
}

double LayerProxy::PixelAspectRatio() const
{
    const auto layer = m_layer->lock();
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (!layer || !project)
        return 1.0;
    return common::DataUtilities::LayerPixelAspectRatio(layer, project->Assets());
}

// The state belongs to the shot and is fetched without naming a layer, so changing the layer does
// not change which state is used.
const ledra::PanelRenderState& LayerProxy::PanelState() const { return Composition()->LayerPanelState(); }

ledra::PanelRenderState& LayerProxy::PanelState() { return Composition()->LayerPanelState(); }

// A layer is shown flat whatever the caller asks, so no camera enters either matrix.
TimelineProxy::Matrix4d LayerProxy::ClipEyeMatrix(bool /*flat*/) const { return TimelineProxy::ClipEyeMatrix(true); }

TimelineProxy::Matrix4f LayerProxy::EyeMatrix(bool /*flat*/) const { return Matrix4f(); }

bool LayerProxy::IsToolModeAvailable(int code) const
{
    return (code >= 1001 && code <= 1002) || (code >= 1004 && code <= 1010);
}

// The reference is stored first because Width() and Height() below read the layer from it. A null
// layer only clears the reference: the view is neither recreated nor marked dirty.
void LayerProxy::SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    *m_layer = layer;
    if (!layer)
        return;
    const int downsample = ActiveViewState().renderOptions.downsample;
    // Each side is held to the smaller of the driver's texture limit and 8192: with a limit of
    // 16384, a 10000 x 500 layer asks for an 8192 x 500 view.
    const int maxWidth = std::min(glarn::GlarnOpenGLInfo::MaxTextureWidth(), 8192);
    const int maxHeight = std::min(glarn::GlarnOpenGLInfo::MaxTextureHeight(), 8192);
    RecreateView(static_cast<unsigned>(std::min(Width(), maxWidth)),
                 static_cast<unsigned>(std::min(Height(), maxHeight)), downsample);
    SetDirty(true);
}

std::shared_ptr<ledra::AbstractLayer> LayerProxy::Layer() const { return m_layer->lock(); }

// -1 stands for no layer or a playhead outside it, as 0 is the layer's first frame. The end is
// exclusive: for a layer from 100 to 150, playhead 149 gives 49 and 150 gives -1.
int LayerProxy::LayerRelativeFrame() const
{
    const auto layer = m_layer->lock();
    if (!layer)
        return -1;
    const int frame = PlayheadOf(Model());
    if (frame < layer->StartFrame() || frame >= layer->EndFrame())
        return -1;
    return frame - layer->StartFrame();
}

// -------------------------------------------------------------------------------- factories

std::shared_ptr<SequenceProxy> MakeSequenceProxy(const std::shared_ptr<common::CommonModel>& model,
                                                 const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                 QWidget* widget)
{
    return MakeShared<SequenceProxy>(model, sequence, widget);
}

std::shared_ptr<CompositionProxy> MakeCompositionProxy(const std::shared_ptr<common::CommonModel>& model,
                                                       unsigned activePosition, QWidget* widget)
{
    return MakeShared<CompositionProxy>(model, activePosition, widget);
}

// The proxy starts without a layer, so its width and height are 1 until SetLayer is called with
// one.
std::shared_ptr<LayerProxy> MakeLayerProxy(const std::shared_ptr<common::CommonModel>& model, QWidget* widget)
{
    return MakeShared<LayerProxy>(model, widget);
}

} // namespace kesp::ui::viewer
