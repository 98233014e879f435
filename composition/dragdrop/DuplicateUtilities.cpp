#include "composition/dragdrop/DuplicateUtilities.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/InsertTrackerCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "editors/ParticleListCommands.h"
#include "engines/ledra/assets/CompositionAsset.h"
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

#include <algorithm>

namespace kesp::ui::composition::DuplicateUtilities {

namespace {

using common::CommonModel;

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// The position right after `item` in `list`.
template <class List, class Item>
std::size_t After(const List& list, const Item& item)
{
    return list.IndexOf(item) + 1;
}

std::shared_ptr<ledra::AbstractLayer> LayerOf(const CompositionModel& model, const qvtl::QvID& id)
{
    return model.ObjectAs<ledra::AbstractLayer>(id, common::TypeNone);
}

std::shared_ptr<pyxa::Particle3DEffect> EffectOf(const CompositionModel& model, const qvtl::QvID& id)
{
    return std::static_pointer_cast<pyxa::Particle3DEffect>(
        model.ObjectAs<ledra::Abstract3DEffect>(id, common::TypeNone));
}

/// One step `text`: per object a copy inserted after it in the list of the parent `parentOf`
/// gives, its identifier added under `kind`.
template <class T, class ParentOf>
void DuplicateParticleParts(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<T>>& objects,
                            Selection& selection, int kind, const char* text, ParentOf parentOf)
{
    const common::CommandTransaction step(model, Tr(text));
    for (const std::shared_ptr<T>& object : objects) {
        const std::shared_ptr<T> copy = T::Copy(object, 0);
        CommonModel::Push(model, common::InsertParticleItemAfter(model, copy, object, parentOf(*object)));
        selection[kind].append(copy->ID());
    }
}

} // namespace

std::vector<std::shared_ptr<ledra::AbstractLayer>> DuplicateLayers(
    const std::shared_ptr<CompositionModel>& model, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> copies;
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    if (!shot || layers.empty())
        return copies;
    // Top of the stack first, so that each copy lands right above its original.
    std::vector<std::shared_ptr<ledra::AbstractLayer>> ordered(layers.begin(), layers.end());
    std::sort(ordered.begin(), ordered.end(),
              [&shot](const auto& a, const auto& b) { return shot->Layers().IndexOf(a) < shot->Layers().IndexOf(b); });
    Selection selection;
    {
        const common::CommandTransaction step(model, Tr("Duplicate Layer(s)"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : ordered) {
            std::shared_ptr<ledra::AbstractLayer> copy = ledra::AbstractLayer::Copy(layer, 0);
            CommonModel::Push(model, new common::InsertLayerCmd(model, copy, shot, shot->Layers().IndexOf(layer)));
            selection[common::DataUtilities::LayerDataType(copy->Type())].append(copy->ID());
            copies.push_back(std::move(copy));
        }
    }
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
    return copies;
}

void DuplicateMasks(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<ledra::Mask>>& masks,
                    Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate Mask(s)"));
    for (const std::shared_ptr<ledra::Mask>& mask : masks) {
        const std::shared_ptr<ledra::AbstractLayer> layer = LayerOf(*model, mask->ParentID());
        const std::shared_ptr<ledra::Mask> copy = ledra::Mask::Copy(*mask, 0);
        CommonModel::Push(
            model, new common::InsertMaskCmd(model, copy, common::MaskParent(layer), After(layer->Masks(), mask)));
        selection[common::TypeMask].append(copy->ID());
    }
}

void DuplicateTrackers(const std::shared_ptr<CompositionModel>& model,
                       const QList<std::shared_ptr<ledra::Tracker>>& trackers, Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate Tracker(s)"));
    for (const std::shared_ptr<ledra::Tracker>& tracker : trackers) {
        const std::shared_ptr<ledra::AbstractLayer> layer = LayerOf(*model, tracker->ParentLayerID());
        const std::shared_ptr<ledra::Tracker> copy = ledra::Tracker::Copy(*tracker, 0);
        CommonModel::Push(model, new common::InsertTrackerCmd(model, copy, layer, After(layer->Trackers(), tracker)));
        selection[common::TypeTracker].append(copy->ID());
    }
}

void DuplicateDazezov(const std::shared_ptr<CompositionModel>& model,
                      const QList<std::shared_ptr<ledra::EffectInstance>>& effects, Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate Effect(s)"));
    for (const std::shared_ptr<ledra::EffectInstance>& effect : effects) {
        const std::shared_ptr<ledra::AbstractLayer> layer = LayerOf(*model, effect->ParentID());
        const std::shared_ptr<ledra::EffectInstance> copy = ledra::EffectInstance::Copy(*effect, 0);
        const std::size_t index = After(layer->DazezovFor(*effect), effect);
        CommonModel::Push(model, new common::InsertEffectInstanceCmd(model, copy, layer, index));
        selection[model->ObjectKind(effect->ID())].append(copy->ID());
    }
}

void DuplicateModel3DInstances(const std::shared_ptr<CompositionModel>& model,
                               const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                               Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate 3D Model Instance(s)"));
    for (const std::shared_ptr<ledra::Model3DAssetInstance>& instance : instances) {
        const auto layer = std::static_pointer_cast<ledra::Model3DLayer>(LayerOf(*model, instance->ParentLayerID()));
        const std::shared_ptr<ledra::Model3DAssetInstance> copy = ledra::Model3DAssetInstance::Copy(*instance, 0);
        CommonModel::Push(
            model,
            new common::InsertModelInstanceCmd(model, copy, layer, After(layer->Model3DAssetInstances(), instance)));
        selection[common::TypeModel3DInstance].append(copy->ID());
    }
}

void DuplicateModel3DAnimationInstances(const std::shared_ptr<CompositionModel>& model,
                                        const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                        Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate 3D Model Animation Instance(s)"));
    for (const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation : animations) {
        const std::shared_ptr<ledra::Model3DAssetInstance> instance =
            model->GetModel3DAssetInstance(animation->ParentInstanceID(), common::TypeModel3DInstance);
        const auto copy = ledra::Model3DAnimationAssetInstance::Copy(*animation, 0);
        CommonModel::Push(model,
                          new common::InsertModelAnimationInstanceCmd(
                              model, copy, instance, After(instance->AnimationInstances(), animation)));
        selection[common::TypeModel3DAnimationInstance].append(copy->ID());
    }
}

void DuplicateParticleSystems(const std::shared_ptr<CompositionModel>& model,
                              const QList<std::shared_ptr<pyxa::ParticleSystem>>& systems, Selection& selection)
{
    const common::CommandTransaction step(model, Tr("Duplicate Particle System(s)"));
    for (const std::shared_ptr<pyxa::ParticleSystem>& system : systems) {
        const std::shared_ptr<pyxa::ParticleSystem> copy = pyxa::ParticleSystem::Copy(system, 0);
        const qvtl::QvID& parent = system->ParentID();
        if (model->ObjectKind(parent) == common::TypeMobileEmitter)
            CommonModel::Push(
                model,
                common::InsertParticleItemAfter(
                    model, copy, system, model->ObjectAs<pyxa::FreeEmitterSystem>(parent, common::TypeMobileEmitter)));
        else
            CommonModel::Push(
                model,
                common::InsertParticleItemAfter(model, copy, system,
                                                model->ObjectAs<pyxa::RootEmitterSystem>(parent, common::TypeEmitter)));
        selection[common::TypeParticleSystem].append(copy->ID());
    }
}

void DuplicateEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                             const QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters, Selection& selection)
{
    DuplicateParticleParts(
        model, emitters, selection, common::TypeEmitter,
        QT_TRANSLATE_NOOP("CompositionTools", "Duplicate Emitter System(s)"),
        [&model](const pyxa::RootEmitterSystem& emitter) { return EffectOf(*model, emitter.ParentID()); });
}

void DuplicateMobileEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                                   const QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters,
                                   Selection& selection)
{
    DuplicateParticleParts(model, emitters, selection, common::TypeMobileEmitter,
                           QT_TRANSLATE_NOOP("CompositionTools", "Duplicate Mobile Emitter System(s)"),
                           [&model](const pyxa::FreeEmitterSystem& emitter) {
                               return model->ObjectAs<pyxa::RootEmitterSystem>(emitter.ParentID(), common::TypeNone);
                           });
}

void DuplicateForces(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<pyxa::Force>>& forces,
                     Selection& selection)
{
    DuplicateParticleParts(model, forces, selection, common::TypeForce,
                           QT_TRANSLATE_NOOP("CompositionTools", "Duplicate Force(s)"),
                           [&model](const pyxa::Force& force) { return EffectOf(*model, force.ParentID()); });
}

void DuplicateDeflectors(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<pyxa::Deflector>>& deflectors, Selection& selection)
{
    DuplicateParticleParts(
        model, deflectors, selection, common::TypeDeflector,
        QT_TRANSLATE_NOOP("CompositionTools", "Duplicate Deflector(s)"),
        [&model](const pyxa::Deflector& deflector) { return EffectOf(*model, deflector.ParentID()); });
}

} // namespace kesp::ui::composition::DuplicateUtilities
