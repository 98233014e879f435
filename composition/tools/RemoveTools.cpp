/*
 * Removes what is selected in a composite shot: path points, layers, masks, effects, particle
 * parts, 3D model instances or key frames. RemoveSelection picks one step by priority, while
 * RemoveSelectionOfKind goes straight to a named one; both end in RemoveStep. Most kinds then run
 * through RemoveEach, which turns each selected object into a command inside one transaction.
 * Layers take their own path, because losing the last camera of a 3D shot also affects the lights
 * and 3D layers left in it, and because each removal needs the place its layer has by then.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/KeyFrameActions.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/PathPointCommands.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/RemoveTrackerCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/particles/ParticleListCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TimelineSelection.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DeleteMaskPoints.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QCoreApplication>

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kesp::ui::composition::CompositionTools {

namespace {

using common::CommonModel;
using common::TimelineSelection::ItemsOfType;
using common::TimelineSelection::ItemsOfTypes;

// The context has to stay the one given to QT_TRANSLATE_NOOP at the callers, or the marked texts
// would not be found in the translations.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// Where each of `layers` stands in the shot's list when the removals run in the given order:
/// its place in the list less the layers removed before it that stood above it. Throws
/// std::logic_error when the list does not hold one of them. One walk of the list, and a
/// count tree of the places taken so far in place of a search per layer.
std::vector<uint64_t> RemovalIndexes(const ledra::CompositionAsset& shot,
                                     const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    // Keyed by raw address for lookup during the walk; npos marks a layer not met yet. A layer
    // given twice shares one entry.
    std::unordered_map<const ledra::AbstractLayer*, std::size_t> places;
    places.reserve(layers.size());
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers)
        places.emplace(layer.get(), ledra::CompositionAsset::LayerList::npos);
    const std::size_t count = shot.Layers().Count();
    std::size_t place = 0;
    for (const ledra::LayerPtr& layer : shot.Layers()) {
        const auto found = places.find(layer.get());
        // The first place of a layer, as a search from the top finds it.
        if (found != places.end() && found->second == ledra::CompositionAsset::LayerList::npos)
            found->second = place;
        ++place;
    }
    std::vector<uint64_t> indexes;
    indexes.reserve(layers.size());
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        // All places are checked before the counting starts, so a missing layer throws with no
        // partial result handed out.
        const std::size_t at = places.at(layer.get());
        if (at == ledra::CompositionAsset::LayerList::npos)
            throw std::logic_error("Layer was not found in the parent composition.");
        indexes.push_back(at);
    }
    // Fenwick tree over the places: taken[i] counts the removed places in a range ending at i.
    std::vector<std::size_t> taken(count + 1, 0);
    // Turns each place in the full list into the place at the time of its removal. With six layers
    // and places 4, 1, 2 the result is 4, 1, 1: nothing above 4 or 1 has gone before them, but by
    // the third removal the layer at 1 has, so 2 becomes 1.
    for (uint64_t& index : indexes) {
        const std::size_t at = static_cast<std::size_t>(index);
        std::size_t above = 0;
        // i & (~i + 1) is the lowest set bit of i. Stripping it step by step visits the ranges
        // that together cover the places before at: for 6 it reads taken[6], then taken[4], and
        // stops at 0.
        for (std::size_t i = at; i > 0; i -= i & (~i + 1))
            above += taken[i];
        // Places count from 0 and the tree from 1, hence at + 1. Adding the lowest bit climbs
        // through the ranges that contain this place: with a count of 6, place 1 marks entries 2
        // and 4.
        for (std::size_t i = at + 1; i <= count; i += i & (~i + 1))
            ++taken[i];
        index = at - above;
    }
    return indexes;
}

// The cast is not checked at run time, so the identifier must name a particle effect. It is used
// here for the parents of emitters, deflectors and forces.
std::shared_ptr<pyxa::Particle3DEffect> ParticleEffect(const CompositionModel& model, const qvtl::QvID& id)
{
    return std::static_pointer_cast<pyxa::Particle3DEffect>(
        model.ObjectAs<ledra::Abstract3DEffect>(id, common::TypeNone));
}

/// One step: a transaction with `text` holding one command per selected identifier of the
/// kinds, built by `make` from the object (looked up under the kind it is selected as). The
/// transaction closes also when a lookup throws, keeping what was pushed as one entry.
template <class T, class Make>
void RemoveEach(const std::shared_ptr<CompositionModel>& model, const QSet<int>& kinds, const char* text, Make make)
{
    // Read once: each removal drops its object from the model's selection.
    const QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    // Leaving before the transaction is opened keeps an empty selection from starting a step.
    if (ItemsOfTypes(selection, kinds).isEmpty())
        return;
    const common::CommandTransaction step(model, Tr(text));
    // A QSet has no defined order, so with several kinds the order of the commands between kinds
    // is not fixed; within a kind it follows the selection.
    for (const int kind : kinds) {
        for (const qvtl::QvID& id : ItemsOfType(selection, kind)) {
            const std::shared_ptr<T> object = model->ObjectAs<T>(id, kind);
            // make may return null to leave an object out, as the particle system step does for a
            // parent of another kind.
            if (common::AbstractCommand* command = make(object))
                CommonModel::Push(model, command);
        }
    }
}

/// Runs the removal step of `kind` (after path points); false when the kinds name no step.
bool RemoveStep(const std::shared_ptr<CompositionModel>& model, const QSet<int>& kinds)
{
    using namespace common;
    const std::shared_ptr<CommonModel> self = model;
    // The sets are compared as a whole: a part of LayerKinds(), or two single kinds joined,
    // matches no branch and ends in false. A match returns true even when nothing of the kind is
    // selected, so the result tells that the step exists and not that something was removed.
    if (kinds == LayerKinds()) {
        std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
        for (const qvtl::QvID& id : ItemsOfTypes(model->Selection(), kinds))
            layers.push_back(model->ObjectAs<ledra::AbstractLayer>(id, TypeNone));
        // Layers bypass RemoveEach since their removals depend on each other: the camera question
        // and the indexes need the whole list at once.
        if (!layers.empty())
            RemoveLayers(model, layers);
        return true;
    }
    if (kinds == QSet<int>{TypeTracker}) {
        RemoveEach<ledra::Tracker>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Tracker(s)"),
            [&](const std::shared_ptr<ledra::Tracker>& tracker) {
                return new RemoveTrackerCmd(
                    self, tracker, model->ObjectAs<ledra::AbstractLayer>(tracker->ParentLayerID(), TypeNone), nullptr);
            });
        return true;
    }
    if (kinds == QSet<int>{TypeMask}) {
        RemoveEach<ledra::Mask>(model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Mask(s)"),
                                [&](const std::shared_ptr<ledra::Mask>& mask) {
                                    return new RemoveMaskCmd(
                                        self, mask, model->ObjectAs<ledra::AbstractLayer>(mask->ParentID(), TypeNone),
                                        nullptr);
                                });
        return true;
    }
    if (kinds == RemovableEffectKinds()) {
        RemoveEach<ledra::EffectInstance>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Effect(s)"),
            [&](const std::shared_ptr<ledra::EffectInstance>& effect) {
                return new RemoveEffectInstanceCmd(
                    self, effect, model->ObjectAs<ledra::AbstractLayer>(effect->ParentID(), TypeNone), nullptr);
            });
        return true;
    }
    if (kinds == QSet<int>{TypeEmitter}) {
        RemoveEach<pyxa::RootEmitterSystem>(model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Emitter(s)"),
                                            [&](const std::shared_ptr<pyxa::RootEmitterSystem>& emitter) {
                                                return new RemoveRootEmitterSystemCmd(
                                                    self, emitter, ParticleEffect(*model, emitter->ParentID()));
                                            });
        return true;
    }
    if (kinds == QSet<int>{TypeMobileEmitter}) {
        RemoveEach<pyxa::FreeEmitterSystem>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Mobile Emitter(s)"),
            [&](const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter) {
                return new RemoveFreeEmitterSystemCmd(
                    self, emitter, model->ObjectAs<pyxa::RootEmitterSystem>(emitter->ParentID(), TypeNone));
            });
        return true;
    }
    if (kinds == QSet<int>{TypeParticleSystem}) {
        // The return type is spelled out because the branches give a command pointer and a
        // nullptr, from which a lambda cannot deduce one type.
        RemoveEach<pyxa::ParticleSystem>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Particle System(s)"),
            [&](const std::shared_ptr<pyxa::ParticleSystem>& system) -> AbstractCommand* {
                const qvtl::QvID& parent = system->ParentID();
                // A particle system can sit under an emitter or a mobile emitter, and the command
                // takes either as a variant. The kind of the parent therefore decides which type
                // it is looked up as.
                switch (model->ObjectKind(parent)) {
                case TypeEmitter:
                    return new RemoveParticleSystemCmd(
                        self, system, EmitterVariant(model->ObjectAs<pyxa::RootEmitterSystem>(parent, TypeEmitter)));
                case TypeMobileEmitter:
                    return new RemoveParticleSystemCmd(
                        self, system,
                        EmitterVariant(model->ObjectAs<pyxa::FreeEmitterSystem>(parent, TypeMobileEmitter)));
                default: return nullptr;
                }
            });
        return true;
    }
    if (kinds == QSet<int>{TypeDeflector}) {
        RemoveEach<pyxa::Deflector>(model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Deflector(s)"),
                                    [&](const std::shared_ptr<pyxa::Deflector>& deflector) {
                                        return new RemoveDeflectorCmd(self, deflector,
                                                                      ParticleEffect(*model, deflector->ParentID()));
                                    });
        return true;
    }
    if (kinds == QSet<int>{TypeForce}) {
        RemoveEach<pyxa::Force>(model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove Force(s)"),
                                [&](const std::shared_ptr<pyxa::Force>& force) {
                                    return new RemoveForceCmd(self, force, ParticleEffect(*model, force->ParentID()));
                                });
        return true;
    }
    if (kinds == QSet<int>{TypeModel3DInstance}) {
        RemoveEach<ledra::Model3DAssetInstance>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove 3D Model Instance(s)"),
            [&](const std::shared_ptr<ledra::Model3DAssetInstance>& instance) {
                // The parent layer is cast to a 3D model layer without a check, so an instance has
                // to belong to a layer of that type.
                return new RemoveModelInstanceCmd(
                    self, instance,
                    std::static_pointer_cast<ledra::Model3DLayer>(
                        model->ObjectAs<ledra::AbstractLayer>(instance->ParentLayerID(), TypeNone)));
            });
        return true;
    }
    if (kinds == QSet<int>{TypeModel3DAnimationInstance}) {
        RemoveEach<ledra::Model3DAnimationAssetInstance>(
            model, kinds, QT_TRANSLATE_NOOP("CompositionTools", "Remove 3D Model Animation Instance(s)"),
            [&](const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation) {
                // The parent of an animation is a model instance and not a layer, so it is fetched
                // by its own lookup.
                return new RemoveModelAnimationInstanceCmd(
                    self, animation,
                    model->GetModel3DAssetInstance(animation->ParentInstanceID(), TypeModel3DInstance));
            });
        return true;
    }
    if (kinds == QSet<int>{TypeKeyFrame}) {
        common::KeyFrameActions::RemoveKeyFrames(model);
        return true;
    }
    return false;
}

/// The kinds of the removal steps after path points, in their priority.
const std::vector<QSet<int>>& RemovalSteps()
{
    using namespace common;
    // The order is the priority in RemoveSelection. Each entry must equal a set that RemoveStep
    // compares with: RemoveSelection ignores the result and stops after the first entry with
    // selected items, so an unmatched one would swallow the request.
    static const std::vector<QSet<int>> steps{LayerKinds(),
                                              {TypeTracker},
                                              {TypeMask},
                                              RemovableEffectKinds(),
                                              {TypeEmitter},
                                              {TypeMobileEmitter},
                                              {TypeParticleSystem},
                                              {TypeDeflector},
                                              {TypeForce},
                                              {TypeModel3DInstance},
                                              {TypeModel3DAnimationInstance},
                                              {TypeKeyFrame}};
    return steps;
}

} // namespace

// One call removes one sort of thing. With a mask and some key frames selected, the mask goes and
// the key frames stay, because masks come earlier in the steps.
void RemoveSelection(const std::shared_ptr<CompositionModel>& model)
{
    const std::shared_ptr<ledra::Project> project = model->Project();
    // Path points come before all other kinds, but are considered just while the viewer or layer
    // panel is the active one. In other panels the selected rows decide.
    if (IsActivePanelType(project, common::PanelTypeViewer) || IsActivePanelType(project, common::PanelTypeLayer)) {
        const std::set<std::shared_ptr<ledra::PathPoint>> points = SelectedPathPoints(*model);
        if (!points.empty()) {
            QHash<int, QList<qvtl::QvID>> shown;
            DeleteMaskPoints(model, points, shown);
            // What the deletion reports to show becomes the new selection by way of this message.
            // An empty map sends none.
            if (!shown.isEmpty()) {
                common::SelectionChangedMsg selection(shown, common::TypeNone, qvtl::QvID::Null(), 0, 0);
                model->Notify(selection);
            }
            return;
        }
    }
    for (const QSet<int>& kinds : RemovalSteps()) {
        if (!ItemsOfTypes(model->Selection(), kinds).isEmpty()) {
            RemoveStep(model, kinds);
            return;
        }
    }
}

void RemoveSelectionOfKind(const std::shared_ptr<CompositionModel>& model, const QSet<int>& kinds)
{
    // No priority and no path points here: the caller names the step, and kinds that match none
    // leave the shot unchanged.
    RemoveStep(model, kinds);
}

// Works in three stages within one transaction: the given layers are removed, then, if no camera
// is left in a 3D shot, the remaining 3D layers are made 2D and the remaining lights removed. All
// given layers must belong to the current shot, otherwise RemovalIndexes throws before the
// transaction is opened.
void RemoveLayers(const std::shared_ptr<CompositionModel>& model,
                  const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    if (!shot || layers.empty())
        return;
    // Starts true for a 3D shot and is cleared by the first camera found that is not being
    // removed. With cameras A and B, removing A leaves it false because of B; removing both leaves
    // it true.
    bool lastCamera = shot->Is3D();
    std::unordered_set<std::shared_ptr<ledra::AbstractLayer>> cameras;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (layer->Type() == ledra::LayerType_Camera)
            cameras.insert(layer);
    }
    // Kept in the shot's order so that the conversions and removals run top to bottom.
    std::vector<std::shared_ptr<ledra::AbstractLayer>> lights;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> toFlatten;
    for (const ledra::LayerPtr& layer : shot->Layers()) {
        if (layer->Type() == ledra::LayerType_Camera) {
            if (!cameras.count(layer))
                lastCamera = false;
        } else if (layer->Type() == ledra::LayerType_Light) {
            // Lights are gathered apart from the other 3D layers since they are removed rather
            // than converted.
            lights.push_back(layer);
        } else if (layer->Dimension() != ledra::LayerDimensions_2D) {
            toFlatten.push_back(layer);
        }
    }
    // When the count of given layers equals that of the shot, nothing would remain to convert, so
    // the question is skipped.
    if (lastCamera && (!lights.empty() || !toFlatten.empty()) && layers.size() != shot->Layers().size()) {
        const int answer = QuestionBox(
            MessageParent(model),
            Tr("3D composite shots must have at least one camera.\n\nAll 3D layers will be converted to 2D or removed "
               "if all cameras are removed.\n\nDo you want to continue?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowRemoveCameraDialog"));
        // Any answer but Yes leaves here, before the first command, with the shot unchanged.
        if (answer != QMessageBox::Yes)
            return;
    }
    const std::unordered_set<std::shared_ptr<ledra::AbstractLayer>> removed(layers.begin(), layers.end());
    // Despite its name, this erases from the list the layers that are being removed and leaves the
    // others in their order.
    const auto keep = [&removed](std::vector<std::shared_ptr<ledra::AbstractLayer>>& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(), [&removed](const auto& each) { return removed.count(each); }),
            list.end());
    };
    // Without this, a light given for removal would be looked up again after it had left the shot,
    // and RemovalIndexes would throw in the middle of the step.
    keep(lights);
    keep(toFlatten);
    // Each layer once, in the given order; the references to them are found in one walk of the
    // shot, those the removed layers hold themselves left as they are.
    std::vector<std::shared_ptr<ledra::AbstractLayer>> unique;
    std::unordered_set<qvtl::QvID> ids;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        // Layers A, B, A become A, B. The identifiers gathered on the way also go to PlanRemovals,
        // which needs the full set.
        if (ids.insert(layer->ID()).second)
            unique.push_back(layer);
    }
    // Indexes and plans are worked out while the shot still holds all the layers, ahead of the
    // first push.
    const std::vector<uint64_t> indexes = RemovalIndexes(*shot, unique);
    const std::shared_ptr<common::CommonModel> self = model;
    const std::vector<common::ChildPlan> plans = common::RemoveLayerCmd::PlanRemovals(self, shot, unique, ids);
    const common::CommandTransaction step(self, Tr("Remove Layer(s)"));
    // The pushes must keep the order of unique: indexes[i] already counts the layers before i as
    // gone, and plans[i] belongs to the same layer.
    for (std::size_t i = 0; i < unique.size(); ++i)
        CommonModel::Push(self, new common::RemoveLayerCmd(self, unique[i], shot, nullptr, indexes[i], plans[i]));
    if (!lastCamera)
        return;
    // Still under the transaction of the removals, so the conversions belong to the same entry.
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : toFlatten)
        CommonModel::Push(self, new common::SetLayerDimensionsCmd(self, layer, ledra::LayerDimensions_2D, nullptr));
    if (lights.empty())
        return;
    // The lights go as the layers did: their places and the references to them found in one
    // walk of the shot as it is now, those the lights hold themselves left as they are.
    std::unordered_set<qvtl::QvID> lightIds;
    for (const std::shared_ptr<ledra::AbstractLayer>& light : lights)
        lightIds.insert(light->ID());
    // This has to wait until the first removals are done. In a shot of camera, text and light, the
    // light stands at 2 at first, but at 1 once the camera is gone, and 1 is what its command
    // needs.
    const std::vector<uint64_t> lightIndexes = RemovalIndexes(*shot, lights);
    const std::vector<common::ChildPlan> lightPlans =
        common::RemoveLayerCmd::PlanRemovals(self, shot, lights, lightIds);
    for (std::size_t i = 0; i < lights.size(); ++i)
        CommonModel::Push(self,
                          new common::RemoveLayerCmd(self, lights[i], shot, nullptr, lightIndexes[i], lightPlans[i]));
}

// Strips the given layers of their effects in one transaction. The set is ordered by pointer, so
// the order in which the layers are handled is not a fixed one.
void RemoveDazezov(const std::shared_ptr<CompositionModel>& model,
                   const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    const std::shared_ptr<common::CommonModel> self = model;
    const common::CommandTransaction step(self, Tr("Remove Effect(s)"));
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        // The effects are copied into a separate list first, because the commands take them out of
        // the layer's own lists, which must not be walked while they shrink.
        std::vector<ledra::EffectInstancePtr> effects(layer->BehaviorDazezov().begin(), layer->BehaviorDazezov().end());
        // Behavior effects are taken from each layer, while the geometry and visual lists are read
        // just for layers that support that sort of effect.
        if (layer->SupportsPlugin(ledra::EffectInstance::GeometryEffect))
            effects.insert(effects.end(), layer->GeometryDazezov().begin(), layer->GeometryDazezov().end());
        if (layer->SupportsPlugin(ledra::EffectInstance::VisualEffect))
            effects.insert(effects.end(), layer->Dazezov().begin(), layer->Dazezov().end());
        for (const ledra::EffectInstancePtr& effect : effects)
            CommonModel::Push(self, new common::RemoveEffectInstanceCmd(self, effect, layer, nullptr));
    }
}

} // namespace kesp::ui::composition::CompositionTools
