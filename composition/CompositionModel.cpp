/*
 * Presents one composite shot as a timeline model: it rebuilds the shot's rows, hands out objects
 * by id, and turns edits of shot fields into change messages. Reset is the main path: it empties
 * the caches, announces the shot's fields, then sends an insert message for each layer and scope
 * effect while the new tree is still detached. Lookups afterwards go from the row index to the
 * caches kept in the private part, which also holds the shot. Most getters accept a missing shot
 * and give zero, null or an empty holder. Instances come from Create, because the wiring needs a
 * shared pointer.
 */
#include "composition/CompositionModel.h"

#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/CompositionTreeItemDelegate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kesp::ui::composition {

namespace {

// The fields of the shot that Reset announces, in order.
constexpr int ResetFields[] = {2619, 2618, 2604, 2601, 2609, 2607, 2608};

/// The composite shot's metadata keys naming the timeline the viewer shows.
constexpr int MetadataTimelineKind = 11000;
// The id is compared with a shot's id only after the kind stored under the other key has matched,
// see IsRecordedTimeline.
constexpr int MetadataTimelineId = 11001;

} // namespace

// Work that needs a shared pointer to the model happens here, since the constructor cannot hand
// one out. The model receives the signal itself, so Qt drops the connection when the model is
// destroyed. Without a document or a label manager the model is still returned, but label changes
// do not reach it.
std::shared_ptr<CompositionModel> CompositionModel::Create(const std::shared_ptr<common::KespDocument>& document,
                                                           const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    // The timeline property tree shows the model's rows with the shot's delegate.
    CompositionTreeItemDelegate::Register();
    std::shared_ptr<CompositionModel> model(new CompositionModel(document, asset));
    model->d->layerManager.SetModel(model);
    model->d->pluginServices->SetModel(std::static_pointer_cast<common::TimelineModel>(model));
    if (document && document->ColorLabelManager())
        QObject::connect(document->ColorLabelManager().get(), &common::ColorLabelManager::IsDirty, model.get(),
                         &CompositionModel::OnColorLabelsDirty);
    return model;
}

// The cast is not checked at run time, so the caller answers for the asset's type. A null asset
// stays null, and the methods that test the shot then fall back to their defaults.
CompositionModel::CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset)
    : TimelineModel(ModelCompositeShot, document)
    , d(std::make_unique<Private>())
{
    // The model is made only for assets of the composite-shot type.
    d->composition = std::static_pointer_cast<ledra::CompositionAsset>(asset);
    // The private part is owned by the model, so this back pointer does not keep the model alive
    // and must not be used to do so.
    d->model = this;
    // The mode stays silent until Reset switches it, first to local and then to broadcast.
    SetDispatchMode(DispatchSilent);
}

// Defaulted here and not in the header because the unique pointer needs the complete Private type
// to delete it.
CompositionModel::~CompositionModel() = default;

// Gives a mutable reference from a const method: constness of the model does not extend to what
// the unique pointer points at.
CompositionModel::Private& CompositionModel::Internal() const { return *d; }

LayerManager& CompositionModel::LayerEdits() const { return d->layerManager; }

const std::shared_ptr<CompositionActions>& CompositionModel::Actions() const { return d->actions; }

void CompositionModel::SetActions(const std::shared_ptr<CompositionActions>& actions) { d->actions = actions; }

qvtl::QvID CompositionModel::ID() const { return d->composition ? d->composition->ID() : qvtl::QvID::Null(); }

qvtl::QvID CompositionModel::CompositionId() const { return ID(); }

std::shared_ptr<ledra::CompositionAsset> CompositionModel::Composition() const { return d->composition; }

bool CompositionModel::IsViewerEdit() const { return d->viewerEdit; }

void CompositionModel::SetViewerEdit(bool viewerEdit) { d->viewerEdit = viewerEdit; }

void CompositionModel::PostShotField(int field, bool broadcast)
{
    // The shot is cast to AbstractAsset before it goes into the message because boost::any
    // remembers the exact type stored. A reader asking for an AbstractAsset pointer would not find
    // a CompositionAsset pointer.
    common::FieldChangeMsg message;
    message.type = common::TypeCompositionAsset;
    message.id = ID();
    message.object = std::static_pointer_cast<ledra::AbstractAsset>(d->composition);
    message.field = field;
    message.broadcast = broadcast;
    Notify(message);
}

// Stores the user's auto-expand choice for the lifetime of the hold. A negative value means
// nothing is stored, while 0 and 1 are the choice itself. Holds can nest: the outer one remembers
// -1 and stores 1, an inner one remembers 1 and leaves it, and on the way out the value goes back
// to 1 and then to -1.
CompositionModel::ExpansionChoiceHold::ExpansionChoiceHold(CompositionModel& model)
    : m_model(model)
    , m_previous(model.d->autoExpandDuringReset)
{
    if (m_previous < 0)
        m_model.d->autoExpandDuringReset = common::KespUserPref::AutoExpandControlPanelItems() ? 1 : 0;
}

CompositionModel::ExpansionChoiceHold::~ExpansionChoiceHold() { m_model.d->autoExpandDuringReset = m_previous; }

// Rebuilds everything the model shows. The order matters: old rows and caches go first, then the
// shot's fields are announced, then layers and scope effects are inserted, and only after the tree
// is installed does the model broadcast again.
void CompositionModel::Reset()
{
    SetDispatchMode(DispatchLocal);
    // About as many rows come back as the last build made: the index is given room for them at once.
    const std::size_t rows = std::max(Rows().Size(), d->rowsBuilt);
    // The row count above has to be taken before this call, while the index can still hold the old
    // rows. With 40 rows in the index and 60 from the last build, room is made for 60.
    TimelineModel::Reset();
    d->ClearCaches();
    Rows().Reserve(rows);
    // Read once: every cached object asks, and each read opens the settings.
    const ExpansionChoiceHold readOnce(*this);

    // An empty selection is announced before any new row exists, so listeners do not hold on to
    // ids from the previous build.
    common::SelectionChangedMsg selection(QHash<int, QList<qvtl::QvID>>(), common::TypeNone, qvtl::QvID::Null(), 0, 2);
    Notify(selection);
    SetTimelineTool(1000);
    for (const int field : ResetFields)
        PostShotField(field, true);

    // The shot's rows are built under a root the views do not show yet and handed to them at
    // once (one model reset) instead of one insertion per layer, mask and effect. Installed
    // also when a build stops on an error, so that the tree holds what the index holds.
    struct DetachedBuild {
        CompositionModel& model;
        explicit DetachedBuild(CompositionModel& owner)
            : model(owner)
        {
            // A non-null buildingRoot marks a build in progress; it goes back to null when the
            // build ends.
            model.d->buildingRoot = common::TreeItem::CreateRoot();
        }
        ~DetachedBuild()
        {
            // The exchange empties buildingRoot before the tree is handed over, so code that runs
            // during the model reset already sees the build as finished.
            if (auto root = std::exchange(model.d->buildingRoot, nullptr))
                model.PropertyTreeModel().SetRootItem(root);
        }
    };
    // Built in place because a temporary would run the destructor at once and install the root
    // before it has any rows. The optional also lets the build be ended before the function
    // returns.
    std::optional<DetachedBuild> build(std::in_place, *this);
    if (d->composition) {
        // The loop walks a copy, so handlers of the insert message may change the shot's layer
        // list without breaking the iteration.
        const std::vector<ledra::LayerPtr> layers(d->composition->Layers().begin(), d->composition->Layers().end());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i])
                continue;
            // The position is the index in the shot's own list, with null entries counted: for
            // layers A, null, B the message for B carries 2, not 1.
            common::InsertMsg insert(common::DataUtilities::LayerDataType(layers[i]->Type()), layers[i], ID(), i);
            Notify(insert);
        }
    }
    if (const auto document = Document())
        if (const auto& project = document->Project()) {
            // Scope effects come from the project, not from the shot, so their messages carry a
            // null parent id and position 0. They follow the layers.
            const std::vector<std::shared_ptr<ledra::EffectInstance>> scope = project->ScopeDazezov();
            for (const std::shared_ptr<ledra::EffectInstance>& effect : scope) {
                if (!effect)
                    continue;
                common::InsertMsg insert(common::TypeScopeEffect, effect, qvtl::QvID::Null(), 0);
                Notify(insert);
            }
        }
    // Hands the finished tree to the views while the mode is still local. Leaving it to the end of
    // the function would install the tree after broadcasting had resumed.
    build.reset();
    d->rowsBuilt = Rows().Size();
    SetDispatchMode(DispatchBroadcast);
}

// Finds an object by id and type. With TypeNone the type is taken from the row, so an id without a
// row gives an empty holder even if a cache knows it; such objects need their type passed in. For
// the shot's own type the id is not looked at.
boost::any CompositionModel::Object(const qvtl::QvID& id, int dataType) const
{
    using namespace common;
    if (dataType == TypeNone) {
        const std::shared_ptr<TreeItem> row = Rows().FindByID(id);
        if (!row)
            return boost::any();
        dataType = row->Kind();
    }
    // Assets travel as AbstractAsset holders, as every kind-and-holder helper expects.
    if (dataType == TypeCompositionAsset || dataType == TypeNone)
        return std::static_pointer_cast<ledra::AbstractAsset>(d->composition);
    switch (dataType) {
    case TypeAssetLayer:
    case TypeEffect3DLayer:
    case TypeCameraLayer:
    case TypeLightLayer:
    case TypeGradeLayer:
    case TypePointLayer:
    case TypeTextLayer:
    case TypeModel3DLayer:
    // All layer types share one cache, so a caller that knows only that the id is a layer can pass
    // TypeAnyLayer. The effect types below share a cache in the same way.
    case TypeAnyLayer: return CachedAt(d->layerCache, id);
    case TypeMask: return CachedAt(d->maskCache, id);
    case TypePathPoint: return CachedAt(d->pathPointCache, id);
    case TypeEffect3D: return CachedAt(d->effect3DCache, id);
    case TypeMotionPath: return CachedAt(d->motionPathCache, id);
    case TypeEmitter: return CachedAt(d->rootEmitterCache, id);
    case TypeEmitterShape: return CachedAt(d->emitterShapeCache, id);
    case TypeEmitterTrajectory: return CachedAt(d->directionStrategyCache, id);
    case TypeParticleSystem: return CachedAt(d->particleSystemCache, id);
    case TypeDeflector: return CachedAt(d->deflectorCache, id);
    case TypeForce: return CachedAt(d->forceCache, id);
    case TypeParticleTexture: return CachedAt(d->particleTextureCache, id);
    case TypeTextureFrame: return CachedAt(d->frameStrategyCache, id);
    case TypeMobileEmitter: return CachedAt(d->freeEmitterCache, id);
    case TypeDeflectorShape: return CachedAt(d->deflectorShapeCache, id);
    case TypeForceShape: return CachedAt(d->forceShapeCache, id);
    case TypeForceType: return CachedAt(d->forceStrategyCache, id);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect: return CachedAt(d->effectInstanceCache, id);
    case TypeTracker: return CachedAt(d->trackerCache, id);
    case TypeTrackingPoint: return CachedAt(d->trackingPointCache, id);
    case TypeModel3DInstance: return CachedAt(d->modelInstanceCache, id);
    case TypeModel3DTransformNode: return CachedAt(d->modelTransformNodeCache, id);
    case TypeModel3DAnimationInstance: return CachedAt(d->modelAnimationInstanceCache, id);
    case TypeModel3DMaterialOverride: return CachedAt(d->materialOverrideCache, id);
    default: return TimelineModel::Object(id, dataType);
    }
}

// Climbs from the row to its top-level ancestor and looks that up by the ancestor's own kind,
// which is why the type argument is ignored. For a row nested under a layer's row the result is
// the layer.
boost::any CompositionModel::TopLevelObject(const qvtl::QvID& id, int) const
{
    const std::shared_ptr<common::TreeItem> row = Rows().FindByID(id);
    if (!row)
        return boost::any();
    const std::shared_ptr<common::TreeItem> top = common::TreeItem::TopLevelItem(row);
    if (!top)
        return boost::any();
    return Object(top->ID(), top->Kind());
}

boost::any CompositionModel::OwnerObject(const qvtl::QvID& id, int dataType) const
{
    return TopLevelObject(id, dataType);
}

// Computes the camera at the playhead on demand and keeps the answer, including null, until
// activeCameraDirty is set again. Any change that can alter the answer has to set that flag, or
// the old camera is returned. The query counter rises only on a real computation.
std::shared_ptr<ledra::CameraLayer> CompositionModel::ActiveCameraLayer() const
{
    if (d->activeCameraDirty) {
        ++d->activeCameraQueries;
        d->activeCameraLayer = d->composition ? d->composition->ActiveCameraLayer(PlayheadFrame()) : nullptr;
        d->activeCameraDirty = false;
    }
    return d->activeCameraLayer;
}

std::shared_ptr<ledra::AbstractLayer> CompositionModel::ActiveCamera() const { return ActiveCameraLayer(); }

bool CompositionModel::IsRecordedTimeline() const
{
    const auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    const ledra::ProjectMetadata& metadata = project->Metadata();
    const qvtl::QvID& owner = project->ID();
    // Each value is read only after its presence is confirmed, and both must match: the kind must
    // be a composite shot and the id must be this one.
    return metadata.HasIntegerValue(owner, MetadataTimelineKind)
        && metadata.IntegerValue(owner, MetadataTimelineKind) == common::TypeCompositionAsset
        && metadata.HasQvIDValue(owner, MetadataTimelineId) && metadata.QvIDValue(owner, MetadataTimelineId) == ID();
}

bool CompositionModel::OwnsObject(const boost::any& object) const
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing, so the types can
    // be tried in turn. The match is exact: a holder with a CameraLayer pointer is not taken for
    // an AbstractLayer pointer and ends in false.
    if (const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object))
        return *layer && (*layer)->ParentCompositionID() == ID();
    if (const auto* instance = boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(&object))
        return *instance && (*instance)->ParentCompositionID() == ID();
    if (const auto* animation = boost::any_cast<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>(&object))
        return *animation && (*animation)->ParentCompositionID() == ID();
    return false;
}

// Meant for ids whose row is of the matching kind. The value form of any_cast throws on an empty
// holder or another type, so this does not return null for an unknown id.
std::shared_ptr<pyxa::DirectionStrategy> CompositionModel::DirectionStrategyByID(const qvtl::QvID& id) const
{
    return boost::any_cast<std::shared_ptr<pyxa::DirectionStrategy>>(Object(id, common::TypeNone));
}

std::shared_ptr<pyxa::FrameStrategy> CompositionModel::FrameStrategyByID(const qvtl::QvID& id) const
{
    return boost::any_cast<std::shared_ptr<pyxa::FrameStrategy>>(Object(id, common::TypeNone));
}

// The row decides when there is one. The caches are asked afterwards for objects that can exist
// without a row, and TypeNone means the id was found in neither.
int CompositionModel::ObjectKind(const qvtl::QvID& id) const
{
    if (const auto row = Rows().FindByID(id))
        return row->Kind();
    if (d->motionPathCache.count(id) != 0)
        return common::TypeMotionPath;
    if (d->pathPointCache.count(id) != 0)
        return common::TypePathPoint;
    if (d->particleTextureCache.count(id) != 0)
        return common::TypeParticleTexture;
    if (d->effect3DCache.count(id) != 0)
        return common::TypeEffect3D;
    if (d->effectInstanceCache.count(id) != 0)
        return common::TypeScopeEffect;
    return common::TypeNone;
}

ledra::AudioVideoSettings CompositionModel::Settings() const
{
    // Unlike the getters that return 0, this throws without a shot, as there are no settings to
    // give.
    if (!d->composition)
        throw std::logic_error("The composite shot is gone.");
    return d->composition->Settings();
}

int CompositionModel::PlayheadFrame() const { return d->composition ? d->composition->CurrentFrame() : 0; }

void CompositionModel::SetPlayheadFrame(int frame, bool fromPlayback)
{
    if (!d->composition)
        return;
    const int count = d->composition->Settings().FrameCount();
    // Keeps the frame between 0 and the last one: with 100 frames, 150 becomes 99 and -5 becomes
    // 0. The outer max also covers a shot of zero frames, where the upper limit would be -1.
    const int clamped = std::max(0, std::min(frame, count - 1));
    // Compared after clamping, so repeated requests beyond the end post nothing once the playhead
    // is on the last frame.
    if (clamped == d->composition->CurrentFrame())
        return;
    d->composition->SetCurrentFrame(clamped);
    // The quieter field is used only when the move comes from playback and the user has switched
    // off property refresh; a move by hand always posts the full one.
    const bool quiet = fromPlayback && !common::KespUserPref::RefreshPropertiesDuringPlayback();
    PostShotField(quiet ? FieldPlayheadDuringPlayback : FieldPlayhead, true);
}

int CompositionModel::InPoint() const { return d->composition ? d->composition->InPoint() : 0; }

int CompositionModel::OutPoint() const { return d->composition ? d->composition->OutPoint() : 0; }

namespace {

// Wraps a change of the in or out point in a command and pushes it, instead of writing to the shot
// directly. It throws when the model has no document, and shared_from_this requires that the model
// is owned by a shared pointer.
void PushPointChange(CompositionModel& model, int field, int frame)
{
    const auto document = model.Document();
    if (!document)
        throw std::bad_weak_ptr();
    const auto self = std::static_pointer_cast<common::CommonModel>(model.shared_from_this());
    common::CommonModel::Push(
        self,
        new common::SetFieldCmd(self, common::TypeCompositionAsset,
                                std::static_pointer_cast<ledra::AbstractAsset>(model.Composition()), field,
                                boost::any(frame), boost::any(), nullptr));
}

} // namespace

void CompositionModel::SetInPoint(int frame)
{
    // An unchanged value makes no command, so setting the same point again leaves nothing pushed.
    if (frame != InPoint())
        PushPointChange(*this, 2607, frame);
}

void CompositionModel::SetOutPoint(int frame)
{
    if (frame != OutPoint())
        PushPointChange(*this, 2608, frame);
}

// Writes both points straight to the shot without pushing a command, unlike SetInPoint and
// SetOutPoint. Both are stored before the first message, so a listener reacting to 2607 already
// reads the new out point. Messages go out even if the values are unchanged.
void CompositionModel::SetInOutPointsLive(int inPoint, int outPoint)
{
    if (!d->composition)
        return;
    d->composition->SetInPoint(inPoint);
    d->composition->SetOutPoint(outPoint);
    PostShotField(2607, true);
    PostShotField(2608, true);
}

int CompositionModel::PreviousEditPoint(int frame) const
{
    return d->composition ? d->composition->PreviousEditPoint(frame) : 0;
}

int CompositionModel::NextEditPoint(int frame) const
{
    return d->composition ? d->composition->NextEditPoint(frame) : 0;
}

int CompositionModel::TimeDisplayFormat() const { return d->composition ? d->composition->TimeFormat() : 0; }

void CompositionModel::SetTimeDisplayFormat(int format)
{
    if (d->composition)
        d->composition->SetTimeFormat(format);
    PostShotField(2618, true);
}

int CompositionModel::ObjectPlayheadTime(const qvtl::QvID& id) const { return ObjectTimeRange(id).playheadTime; }

common::TimelineModel::ObjectTimes CompositionModel::ObjectTimeRange(const qvtl::QvID& id) const
{
    const std::shared_ptr<ledra::AbstractLayer> layer = GetLayer(id, common::TypeNone);
    const auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    // With a project at hand its assets are passed along for the relative time; otherwise the
    // layer works it out without them.
    const int playhead = project ? layer->PlayheadRelativeTime(project->Assets()) : layer->PlayheadRelativeTime();
    return ObjectTimes{layer->StartFrame(), layer->EndFrame(), playhead};
}

// Maps every selected row to its top-level layer. The set removes duplicates, so two selected
// masks of one layer yield that layer once. It is ordered by pointer, not by position in the
// timeline. Selected ids without a row are skipped.
std::set<std::shared_ptr<ledra::AbstractLayer>> CompositionModel::SelectionLayers() const
{
    std::set<std::shared_ptr<ledra::AbstractLayer>> layers;
    const auto& selection = Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& id : it.value()) {
            const std::shared_ptr<common::TreeItem> row = Rows().FindByID(id);
            if (!row)
                continue;
            const std::shared_ptr<common::TreeItem> top = common::TreeItem::TopLevelItem(row);
            layers.insert(boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(Object(top->ID(), common::TypeNone)));
        }
    }
    return layers;
}

// Posts field 3014 for each layer of the shot when the label manager signals a change. It walks a
// copy of the list, so listeners may alter the layers meanwhile.
void CompositionModel::OnColorLabelsDirty()
{
    if (!d->composition)
        return;
    const std::vector<ledra::LayerPtr> layers(d->composition->Layers().begin(), d->composition->Layers().end());
    for (const ledra::LayerPtr& layer : layers) {
        if (!layer)
            continue;
        common::FieldChangeMsg message;
        message.type = common::DataUtilities::LayerDataType(layer->Type());
        message.id = layer->ID();
        message.object = layer;
        message.field = 3014;
        message.broadcast = true;
        Notify(message);
    }
}

} // namespace kesp::ui::composition
