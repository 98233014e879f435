/*
 * Pastes copied objects into the model's current shot, at places found from the selected rows.
 * Apart from layers, which go to the top of the shot, each paste gathers the selected rows of
 * fitting kinds, resolves them to target objects without repeats, and pushes one insert command
 * for each copy and target. References that would be wrong at the new place are cleared on the
 * copy before its command is pushed. The identifiers of the copies are added to the caller's hash
 * under their kinds, and a CommandTransaction held for the rest of the function brackets the
 * pushes.
 */
#include "composition/dragdrop/PasteUtilities.h"

#include "common/AssetUtilities.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/InsertTrackerCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/particles/ParticleListCommands.h"
#include "common/CommandTransaction.h"
#include "common/rows/TimelineSelection.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LayerPickers.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TransformationHelper.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

namespace kesp::ui::composition::PasteUtilities {

namespace {

QString PasteTr(const char* text) { return QCoreApplication::translate("PasteUtilities", text); }

/// The composite shot an asset layer shows; null for other layers and other assets.
std::shared_ptr<ledra::CompositionAsset> ShotOf(const ledra::Project& project, const ledra::AbstractLayer& layer)
{
    // Each step may come up empty and still end in null: the layer is no asset layer, its asset is
    // not in the project, or the asset is not a composite shot. The caller reads null as "cannot
    // cause a cycle".
    const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(&layer);
    if (!assetLayer)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(project.Assets().GetByID(assetLayer->AssetID()));
}

/// Clears every layer pick of the properties that names `host`; other picks stay.
void ClearPicksOf(ledra::PropertyManager* properties, const qvtl::QvID& host)
{
    if (!properties || host.IsNull())
        return;
    for (const std::string& name : properties->PropertyNames()) {
        // The pointer form of boost::get is null when the property holds another type, so numbers,
        // colours and the like are skipped without a throw. Only values equal to `host` are reset,
        // and a null `host` returns earlier because it would match picks that are already empty.
        const ledra::PropertyValue& value = properties->StaticValue(name);
        const auto* id = boost::get<qvtl::QvID>(&value);
        if (id && *id == host)
            properties->SetStaticValue(name, qvtl::QvID::Null());
    }
}

/// ClearPicksOf on an emitter and on the mobile emitters and particle systems it holds.
void ClearEmitterPicksOf(pyxa::EmitterSystem& emitter, const qvtl::QvID& host)
{
    ClearPicksOf(emitter.Properties().get(), host);
    for (const auto& system : emitter.ParticleSystems())
        ClearPicksOf(system->Properties().get(), host);
}

// The mobile emitters are reached here: ClearEmitterPicksOf goes no deeper than an emitter and its
// own particle systems. Each mobile emitter passes through that same function, so the systems it
// holds are covered too.
void ClearRootEmitterPicksOf(pyxa::RootEmitterSystem& root, const qvtl::QvID& host)
{
    ClearEmitterPicksOf(root, host);
    for (const auto& mobile : root.FreeEmitterSystems())
        ClearEmitterPicksOf(*mobile, host);
}

/// Clears the parent-layer picks of the instance's transform nodes that name `host`.
void ClearInstancePicksOf(const ledra::Model3DAssetInstance& instance, const qvtl::QvID& host)
{
    // The node tree is walked with an explicit stack, so its depth does not load the call stack.
    // The order of visits is of no importance, since each node is handled by itself. An instance
    // without a transform node leaves the stack empty and the loop does not run.
    std::vector<const ledra::Model3DTransformNode*> nodes;
    if (instance.TransformNode())
        nodes.push_back(instance.TransformNode().get());
    while (!nodes.empty()) {
        const ledra::Model3DTransformNode* node = nodes.back();
        nodes.pop_back();
        if (node->Properties() && node->Properties()->HasProperty("parentLayerID"))
            ClearPicksOf(node->Properties().get(), host);
        for (const auto& child : node->ChildNodes())
            nodes.push_back(child.get());
    }
}

/// The "3D Unrolled" layers of the model's shot: pasted particle parts may not name them where
/// their pickers take no such layer.
common::DataUtilities::LayerIdSet UnrolledLayersOf(const CompositionModel& model)
{
    return common::DataUtilities::CompositionLayerSets(model.Composition()).second;
}

/// The particle effect of a 3D effect layer; null for other layers and other effects.
std::shared_ptr<pyxa::Particle3DEffect> ParticleEffectOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto effectLayer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(layer);
    return effectLayer ? std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effectLayer->Effect()) : nullptr;
}

/// The particle effects of the selected layers of the kinds (each once), in selection order.
std::vector<std::pair<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<pyxa::Particle3DEffect>>>
SelectedParticleEffects(const std::shared_ptr<CompositionModel>& model, const QSet<int>& kinds)
{
    std::vector<std::pair<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<pyxa::Particle3DEffect>>> effects;
    // An empty result here means that nothing of these kinds is selected, and the caller's loop
    // over targets then does nothing. The callers therefore need no selection test of their own.
    const QList<qvtl::QvID> ids = common::TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return effects;
    for (const auto& layer : TargetLayers(model, ids)) {
        // A 3D effect layer whose effect is no particle effect takes no particle parts.
        if (const auto effect = ParticleEffectOf(layer))
            effects.emplace_back(layer, effect);
    }
    return effects;
}

/// Appends the target once (by identifier).
template <class T>
void AddOnce(QList<std::shared_ptr<T>>& targets, const std::shared_ptr<T>& target)
{
    // The lambda reads the target's identifier, but it runs only after the null test in the
    // condition below, so a null target is ignored and not dereferenced. Comparing identifiers and
    // not pointers keeps two handles to the same object from becoming two targets.
    const auto same = [&target](const std::shared_ptr<T>& other) { return other->ID() == target->ID(); };
    if (target && std::none_of(targets.begin(), targets.end(), same))
        targets.append(target);
}

/// The row of the identifier; boost::bad_any_cast when it has none.
std::shared_ptr<common::TreeItem> RowOf(const CompositionModel& model, const qvtl::QvID& id)
{
    auto row = model.Rows().FindByID(id);
    if (!row)
        throw boost::bad_any_cast();
    return row;
}

} // namespace

// Works in phases: copy the layers and note old and new identifiers, settle the camera question,
// remap references across all the copies, then clean, shift and insert one by one. Nothing is
// pushed before the camera question has been answered. The two modes of `given` differ only in
// where a copy comes from: Taken layers are used themselves under new identifiers, others are
// copied.
void PasteLayers(const std::shared_ptr<CompositionModel>& model,
                 const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, QHash<int, QList<qvtl::QvID>>& selection,
                 LayersGiven given)
{
    // Opened before the camera may be added, so that the camera and the pasted layers fall into
    // the same named step.
    const common::CommandTransaction step(model, PasteTr("Paste Layer(s)"));
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    const std::shared_ptr<ledra::Project> project = model->Project();
    if (!shot || !project)
        return;
    QWidget* parent = CompositionTools::MessageParent(model);

    // The copies' references to pasted layers follow the copies; those to the shot's own
    // layers stay.
    ledra::LayerIdMap copied;
    // Each layer of the shot first maps to itself. A pasted layer that came from this very shot
    // overwrites its entry below: with A and its child B both copied, the new B points to the new
    // A, while with only B copied the entry for A stays and the new B keeps A as its parent.
    for (const auto& existing : shot->Layers())
        copied[existing->ID()] = existing->ID();
    QList<std::shared_ptr<ledra::AbstractLayer>> copies;
    bool any3D = false;
    bool anyCamera = false;
    bool refused = false;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer)
            continue;
        // A refused layer still counts: it was meant to be pasted with the others.
        any3D = any3D || layer->Dimension() != ledra::LayerDimensions_2D;
        anyCamera = anyCamera || layer->Type() == ledra::LayerType_Camera;
        const std::shared_ptr<ledra::CompositionAsset> shown = ShotOf(*project, *layer);
        // Refuses a layer whose composite shot would close a circle with the shot it is pasted
        // into. The refused layer gets no copy and no map entry of its own; the remaining layers
        // are still pasted.
        if (shown && common::AssetUtilities::CompositionContains(&project->Assets(), shot->ID(), shown->ID())) {
            refused = true;
            continue;
        }
        // The old identifier has to be read before RenewIdentifiers, which changes it on the layer
        // itself in the Taken case. Read later, the map would lead from the new identifier to
        // itself and the other copies would lose their references.
        const qvtl::QvID source = layer->ID();
        if (given == LayersGiven::Taken) {
            layer->RenewIdentifiers();
            copies.append(layer);
        } else {
            copies.append(ledra::AbstractLayer::Copy(*layer, 0));
        }
        copied[source] = copies.back()->ID();
    }

    // A camera is offered only if something given is not 2D, no camera is among the given layers
    // and the shot is not yet 3D. Pasting a camera together with 3D layers therefore asks nothing.
    const bool addCamera = any3D && !anyCamera && !shot->Is3D();
    if (addCamera) {
        const int answer = QuestionFunction(
            parent,
            PasteTr("The composite shot requires a camera to accommodate the layers to be pasted.\n\nDo "
                    "you want to add a camera?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"));
        // Every answer but Yes gives up the whole paste, the 2D layers among the given ones
        // included.
        if (answer != QMessageBox::Yes)
            return;
        CompositionTools::AddCamera(model);
    }
    if (refused)
        MessageFunction(
            parent, PasteTr("One or more layers could not be pasted as this would have led to a cyclical dependency."),
            QMessageBox::Ok, QString());
    if (copies.isEmpty())
        return;

    // The copies are placed by their earliest start, wherever it stands in the list. The front
    // element may be read because an empty list has returned just above.
    ledra::FrameNumber earliest = copies.front()->StartFrame();
    for (const auto& copy : copies)
        earliest = std::min(earliest, copy->StartFrame());
    // Both sets are taken after a camera may have been added and are then widened by the copies.
    // Without the copies in them, the cleaning below would drop references between layers pasted
    // together, because a copy joins the shot only when its own command is pushed.
    auto [known, unrolled] = common::DataUtilities::CompositionLayerSets(shot);
    for (const auto& copy : copies) {
        known.insert(copy->ID());
        if (copy->Dimension() == ledra::LayerDimensions_3DUnrolled)
            unrolled.insert(copy->ID());
    }
    // A parent is the first copy of its identifier, else the shot's layer.
    const auto findPasted = [&copies, &shot](const qvtl::QvID& id) -> std::shared_ptr<ledra::AbstractLayer> {
        // Looks among the copies first because those later in the list are not in the shot yet. A
        // lookup in the shot alone would break off the parent chain at the first such copy.
        if (id.IsNull())
            return nullptr;
        for (const auto& copy : copies)
            if (copy->ID() == id)
                return copy;
        return shot->FindLayerByID(id);
    };

    // Counting up from here keeps the order of the given layers from top to bottom: three copies
    // take indexes 0, 1 and 2. After a camera was added they take 1, 2 and 3, so that index 0 is
    // left alone.
    std::size_t index = addCamera ? 1 : 0;
    const auto playhead = static_cast<ledra::FrameNumber>(model->PlayheadFrame());
    const CompositionModel::ExpansionChoiceHold expansion(*model);
    // Every copy names the other copies before any is checked: a camera's chain of parents runs
    // through copies that come after it.
    for (const auto& copy : copies)
        copy->RemapLayerReferences(copied);
    for (const auto& copy : copies) {
        ledra::ClearInvalidLayerPickerValues(*copy, known);
        ledra::ClearInvalid3DUnrolledLayerPickerValues(*copy, unrolled);
        // A parent that is neither pasted nor in the shot would be a dangling reference.
        if (!copy->ParentLayerID().IsNull() && !known.count(copy->ParentLayerID()))
            copy->SetParentLayerID(qvtl::QvID::Null());
        // A camera below a parent placed from the camera's own view would follow itself.
        std::vector<qvtl::QvID> visited;
        // Checked after the dangling parent has been cleared, so the chain is followed only from a
        // parent that exists. `visited` is new for each copy, so one camera's walk does not affect
        // the next one's.
        if (copy->Type() == ledra::LayerType_Camera
            && ledra::TransformationHelper::LayerParentChainUsesCameraProjection(visited, findPasted, copy, nullptr))
            copy->SetParentLayerID(qvtl::QvID::Null());
        // All copies get the same offset, so their distances in time are kept: starts at 10 and 25
        // with the playhead at 100 give an offset of 90 and new starts at 100 and 115. The offset
        // is negative when the playhead is before the earliest start.
        copy->MoveLayer(playhead - earliest);
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, copy, shot, index++));
        selection[common::DataUtilities::LayerDataType(copy->Type())].append(copy->ID());
    }
}

// Climbs from each selected row to its top-level row and returns that row's layer, in the order of
// first appearance. With a mask of layer A, layer B and another mask of A selected, the result is
// A, B. An identifier without a row throws boost::bad_any_cast, so callers should pass only
// identifiers that are in the model's rows.
QList<std::shared_ptr<ledra::AbstractLayer>> TargetLayers(const std::shared_ptr<CompositionModel>& model,
                                                          const QList<qvtl::QvID>& ids)
{
    QList<std::shared_ptr<ledra::AbstractLayer>> layers;
    std::unordered_set<qvtl::QvID> seen;
    for (const qvtl::QvID& id : ids) {
        const std::shared_ptr<common::TreeItem> row = model->Rows().FindByID(id);
        const std::shared_ptr<common::TreeItem> top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
        if (!top)
            throw boost::bad_any_cast();
        auto layer = model->ObjectAs<ledra::AbstractLayer>(top->ID(), common::TypeNone);
        // The identifier is put into `seen` before the pointer is moved into the list; `layer`
        // must not be used after the move.
        if (seen.insert(layer->ID()).second)
            layers.append(std::move(layer));
    }
    return layers;
}

// Each mask goes onto each fitting layer as a copy of its own: two masks on three layers make six
// copies. The rows that count are layers and rows inside them, so selecting a mask pastes onto the
// layer that holds it.
void PasteMasks(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<ledra::Mask>>& masks,
                QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Mask(s)"));
    static const QSet<int> kinds{TypeAssetLayer,    TypeGradeLayer, TypeTextLayer, TypeModel3DLayer,
                                 TypeEffect3DLayer, TypeMask,       2103};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return;
    const auto layers = TargetLayers(model, ids);
    for (const auto& mask : masks) {
        for (const auto& layer : layers) {
            // The layer has to answer yes for both values of the argument, otherwise it is left
            // out while the other targets still get their copies.
            if (!layer->SupportsMasks(false) || !layer->SupportsMasks(true))
                continue;
            const std::shared_ptr<ledra::Mask> copy = ledra::Mask::Copy(*mask, 0);
            // The count is read anew for each push, so the index is the end of the list as it
            // stands at that moment, including masks that earlier rounds have added.
            CommonModel::Push(model, new InsertMaskCmd(model, copy, layer, layer->Masks().Count()));
            pasted[TypeMask].append(copy->ID());
        }
    }
}

// `shot` is only tested for null here, which ends the paste; the targets come from the selection.
// An effect whose plug-in type a layer does not support is skipped for that layer without a
// message, so a mixed set of effects may land in part.
void PasteDazezov(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::CompositionAsset>& shot,
                  const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Effect(s)"));
    static const QSet<int> kinds{1500,
                                 1501,
                                 1502,
                                 1503,
                                 1504,
                                 1505,
                                 1506,
                                 1507,
                                 TypeVisualEffect,
                                 TypeAudioEffect,
                                 TypeGeometryEffect,
                                 TypeBehaviorEffect,
                                 2104,
                                 2112,
                                 2113};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty() || !shot)
        return;
    const auto layers = TargetLayers(model, ids);
    for (const auto& effect : effects) {
        for (const auto& layer : layers) {
            if (!layer->SupportsPlugin(effect->PluginType()))
                continue;
            // The insert's children clear the copy's picks of its own layer, of layers outside
            // the shot and of masks the layer does not hold.
            const std::shared_ptr<ledra::EffectInstance> copy = ledra::EffectInstance::Copy(*effect, 0);
            CommonModel::Push(model, new AppendEffectInstanceCmd(model, copy, layer));
            // Filed under the data type of the copy's own plug-in type, so effects of several
            // families pasted together end up under their separate kinds in the hash.
            pasted[DataUtilities::PluginDataType(copy->PluginType())].append(copy->ID());
        }
    }
}

// Returns the copies besides recording their identifiers; the set is empty when no fitting row is
// selected. Both sets are ordered by pointer, so the order in which several trackers are appended
// to a layer follows their addresses and not their order in the source layer.
std::set<std::shared_ptr<ledra::Tracker>> PasteTrackers(const std::shared_ptr<CompositionModel>& model,
                                                        const std::set<std::shared_ptr<ledra::Tracker>>& trackers,
                                                        QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    std::set<std::shared_ptr<ledra::Tracker>> copies;
    const CommandTransaction step(model, PasteTr("Paste Tracker(s)"));
    static const QSet<int> kinds{TypeAssetLayer, TypeTracker, TypeTracksGroup};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return copies;
    const auto layers = TargetLayers(model, ids);
    for (const auto& tracker : trackers) {
        for (const auto& layer : layers) {
            if (!layer->SupportsTrackers())
                continue;
            const std::shared_ptr<ledra::Tracker> copy = ledra::Tracker::Copy(*tracker, 0);
            // A destination layer that has no row in this model, such as one from another shot, is
            // dropped from the copy. One that is found stays, so a tracker copied within a shot
            // still drives the same layer.
            if (!copy->DestinationLayerID().IsNull() && !model->Rows().FindByID(copy->DestinationLayerID()))
                copy->ClearDestinationLayerID();
            CommonModel::Push(model, new AppendTrackerCmd(model, copy, layer));
            pasted[TypeTracker].append(copy->ID());
            copies.insert(copy);
        }
    }
    return copies;
}

namespace {

// Anything other than the force and deflector kinds gets the emitter set. The sets are function
// statics, so the returned reference stays valid after the call and each set is built once.
const QSet<int>& ParticleLayerKinds(int part)
{
    using namespace common;
    static const QSet<int> forces{TypeEffect3DLayer, TypeForce, 2105, 2106, 2107, 2108};
    static const QSet<int> deflectors{TypeEffect3DLayer, TypeDeflector, 2105, 2106, 2107, 2108};
    static const QSet<int> emitters{TypeEffect3DLayer, TypeEmitter, TypeEmittersGroup};
    return part == TypeForce ? forces : part == TypeDeflector ? deflectors : emitters;
}

} // namespace

// Forces go in just as they were copied, without the clearing of layer picks that the deflector
// and emitter pastes do. Each force gets a separate copy for each selected effect, since a copy
// can have only one place in one list.
void PasteForces(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<pyxa::Force>>& forces,
                 QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Force(s)"));
    for (const auto& [layer, effect] : SelectedParticleEffects(model, ParticleLayerKinds(TypeForce))) {
        for (const auto& force : forces) {
            const auto copy = pyxa::Force::Copy(force, 0);
            CommonModel::Push(model, new InsertForceCmd(model, copy, effect, effect->Forces().Count()));
            pasted[TypeForce].append(copy->ID());
        }
    }
}

void PasteDeflectors(const std::shared_ptr<CompositionModel>& model,
                     const QList<std::shared_ptr<pyxa::Deflector>>& deflectors, QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Deflector(s)"));
    // Collected once before the loops: inserting deflectors adds no layers, so the set stays right
    // for the whole paste.
    const auto unrolled = UnrolledLayersOf(*model);
    for (const auto& [layer, effect] : SelectedParticleEffects(model, ParticleLayerKinds(TypeDeflector))) {
        for (const auto& deflector : deflectors) {
            const auto copy = pyxa::Deflector::Copy(deflector, 0);
            copy->ClearInvalid3DUnrolledLayerPickerValues(unrolled);
            CommonModel::Push(model, new InsertDeflectorCmd(model, copy, effect, effect->Deflectors().Count()));
            pasted[TypeDeflector].append(copy->ID());
        }
    }
}

void PasteEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters,
                         QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Emitter System(s)"));
    const auto unrolled = UnrolledLayersOf(*model);
    for (const auto& [layer, effect] : SelectedParticleEffects(model, ParticleLayerKinds(TypeEmitter))) {
        for (const auto& emitter : emitters) {
            const auto copy = pyxa::RootEmitterSystem::Copy(emitter, 0);
            copy->ClearInvalid3DUnrolledLayerPickerValues(unrolled);
            // Done for each target, because the layer to clear depends on where the copy goes.
            // With one emitter pasted onto layers A and B, the copy on A loses only picks of A and
            // the copy on B only picks of B. It must come before the push, so that the inserted
            // emitter does not name the layer that holds it.
            ClearRootEmitterPicksOf(*copy, layer->ID());
            CommonModel::Push(
                model, new InsertRootEmitterSystemCmd(model, copy, effect, effect->RootEmitterSystems().Count()));
            pasted[TypeEmitter].append(copy->ID());
        }
    }
}

// Mobile emitters live inside an emitter, so each selected row is first resolved to its emitter:
// an emitter row is the target itself, a mobile emitter row leads there by its parent identifier,
// and a group row by its owner. All targets are known before the first insert, so the inserts
// cannot disturb the search.
void PasteMobileEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                               const QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters,
                               QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Mobile Emitter System(s)"));
    const auto unrolled = UnrolledLayersOf(*model);
    static const QSet<int> kinds{TypeMobileEmitter, TypeEmitter, TypeMobileEmittersGroup};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    QList<std::shared_ptr<pyxa::RootEmitterSystem>> targets;
    for (const qvtl::QvID& id : ids) {
        const auto row = RowOf(*model, id);
        if (row->Kind() == TypeEmitter) {
            AddOnce(targets, model->ObjectAs<pyxa::RootEmitterSystem>(id, TypeNone));
        } else if (row->Kind() == TypeMobileEmitter) {
            const auto mobile = model->ObjectAs<pyxa::FreeEmitterSystem>(id, TypeNone);
            // Goes through AddOnce like the other branches: an emitter selected along with two of
            // its mobile emitters is still one target and gets one copy of each pasted part.
            AddOnce(targets, model->ObjectAs<pyxa::RootEmitterSystem>(mobile->ParentID(), TypeNone));
        } else {
            const auto owner = model->Rows().FindByID(row->OwnerID());
            if (owner && owner->Kind() == TypeEmitter)
                AddOnce(targets, model->ObjectAs<pyxa::RootEmitterSystem>(owner->ID(), TypeNone));
        }
    }
    for (const auto& root : targets) {
        const auto top = TreeItem::TopLevelItem(RowOf(*model, root->ID()));
        // The host is the layer at the top of the emitter's row, found by way of the rows because
        // the emitter alone does not give it here. If there is no top row the host is null, and
        // the clearing then leaves all picks as they are.
        const qvtl::QvID host = top ? top->ID() : qvtl::QvID::Null();
        for (const auto& emitter : emitters) {
            const auto copy = pyxa::FreeEmitterSystem::Copy(emitter, 0);
            copy->ClearInvalid3DUnrolledLayerPickerValues(unrolled);
            ClearEmitterPicksOf(*copy, host);
            CommonModel::Push(model,
                              new InsertFreeEmitterSystemCmd(model, copy, root, root->FreeEmitterSystems().Count()));
            pasted[TypeMobileEmitter].append(copy->ID());
        }
    }
}

// A particle system can sit in an emitter or in a mobile emitter, so targets are kept in two typed
// lists. The emitters are served first and the mobile emitters after them, whatever the order of
// selection, and `pasted` fills in that order.
void PasteParticleSystems(const std::shared_ptr<CompositionModel>& model,
                          const QList<std::shared_ptr<pyxa::ParticleSystem>>& systems,
                          QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Particle System(s)"));
    const auto unrolled = UnrolledLayersOf(*model);
    static const QSet<int> kinds{TypeEmitter, TypeMobileEmitter, TypeParticleSystem, TypeParticleSystemsGroup};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    QList<std::shared_ptr<pyxa::RootEmitterSystem>> roots;
    QList<std::shared_ptr<pyxa::FreeEmitterSystem>> mobiles;
    // An emitter or mobile emitter row adds its emitter; other rows add nothing.
    const auto addRow = [&](const std::shared_ptr<TreeItem>& row) {
        // Parent and owner lookups may find no row; such a selected row then adds no target and
        // the others go on. A selected identifier that has no row itself is stricter: RowOf throws
        // for it.
        if (!row)
            return;
        if (row->Kind() == TypeEmitter)
            AddOnce(roots, model->ObjectAs<pyxa::RootEmitterSystem>(row->ID(), TypeNone));
        else if (row->Kind() == TypeMobileEmitter)
            AddOnce(mobiles, model->ObjectAs<pyxa::FreeEmitterSystem>(row->ID(), TypeNone));
    };
    for (const qvtl::QvID& id : ids) {
        const auto row = RowOf(*model, id);
        if (row->Kind() == TypeEmitter || row->Kind() == TypeMobileEmitter) {
            addRow(row);
        } else if (row->Kind() == TypeParticleSystem) {
            const auto system = model->ObjectAs<pyxa::ParticleSystem>(id, TypeNone);
            // The parent may be of either emitter kind, and addRow sorts it into the right list by
            // the kind of its row. Selecting several systems of one emitter still gives that
            // emitter once.
            addRow(model->Rows().FindByID(system->ParentID()));
        } else {
            addRow(model->Rows().FindByID(row->OwnerID()));
        }
    }
    const auto paste = [&](const EmitterVariant& emitter) {
        // One handle for both emitter kinds, needed only for the length of its system list; the
        // command itself receives the variant.
        const auto held = EmitterOf(emitter);
        for (const auto& system : systems) {
            const auto copy = pyxa::ParticleSystem::Copy(system, 0);
            copy->ClearInvalid3DUnrolledLayerPickerValues(unrolled);
            CommonModel::Push(model,
                              new InsertParticleSystemCmd(model, copy, emitter, held->ParticleSystems().Count()));
            pasted[TypeParticleSystem].append(copy->ID());
        }
    };
    for (const auto& root : roots)
        paste(EmitterVariant(root));
    for (const auto& mobile : mobiles)
        paste(EmitterVariant(mobile));
}

void PasteModel3DInstances(const std::shared_ptr<CompositionModel>& model,
                           const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                           QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste 3D Model Instance(s)"));
    static const QSet<int> kinds{TypeModel3DLayer, TypeModel3DInstance, TypeModelsGroup};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return;
    for (const auto& target : TargetLayers(model, ids)) {
        // Only 3D model layers hold instances, so a target of another type breaks the contract of
        // the kinds chosen above and throws; it is not skipped. Targets are handled one after
        // another, so inserts for earlier ones have been pushed by then.
        const auto layer = std::dynamic_pointer_cast<ledra::Model3DLayer>(target);
        if (!layer)
            throw boost::bad_any_cast();
        for (const auto& instance : instances) {
            const auto copy = ledra::Model3DAssetInstance::Copy(*instance, 0);
            // An instance must not have the layer it is put into as the parent of one of its
            // nodes. The copy is made for each layer, so picks of other layers remain on it.
            ClearInstancePicksOf(*copy, layer->ID());
            CommonModel::Push(model,
                              new InsertModelInstanceCmd(model, copy, layer, layer->Model3DAssetInstances().Count()));
            pasted[TypeModel3DInstance].append(copy->ID());
        }
    }
}

void PasteModel3DAnimationInstances(const std::shared_ptr<CompositionModel>& model,
                                    const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                    QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    static const QSet<int> kinds{TypeModel3DInstance, TypeAnimationsGroup, TypeModel3DAnimationInstance};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return;
    QList<std::shared_ptr<ledra::Model3DAssetInstance>> targets;
    for (const qvtl::QvID& id : ids) {
        // An instance, its animations group and an animation in it all resolve to the same
        // instance row, so selecting several of them makes one target. A row without such an
        // ancestor throws.
        const auto row = TreeItem::FindAncestorByDataType(RowOf(*model, id), TypeModel3DInstance);
        if (!row)
            throw boost::bad_any_cast();
        AddOnce(targets, model->ObjectAs<ledra::Model3DAssetInstance>(row->ID(), TypeNone));
    }
    // The step is opened only now, after all targets are resolved, so an empty selection or a
    // throw during the search leaves before any step has begun.
    const CommandTransaction step(model, PasteTr("Paste 3D Model Animation Instance(s)"));
    for (const auto& instance : targets) {
        for (const auto& animation : animations) {
            const auto copy = ledra::Model3DAnimationAssetInstance::Copy(*animation, 0);
            CommonModel::Push(
                model,
                new InsertModelAnimationInstanceCmd(model, copy, instance, instance->AnimationInstances().Count()));
            pasted[TypeModel3DAnimationInstance].append(copy->ID());
        }
    }
}

} // namespace kesp::ui::composition::PasteUtilities
