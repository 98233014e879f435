#include "composition/dragdrop/DuplicateUtilities.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/InsertTrackerCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/particles/ParticleListCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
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

#include <QRegExp>
#include <QString>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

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

namespace {

/// Every bracketed group of digits in the name, such as "[12]".
const QRegExp& NumberSuffix()
{
    static const QRegExp expression(QStringLiteral("\\[([0-9])+\\]"), Qt::CaseSensitive, QRegExp::RegExp);
    return expression;
}

std::wstring Stripped(const std::wstring& name)
{
    return QString::fromStdWString(name).remove(NumberSuffix()).toStdWString();
}

std::wstring Numbered(const std::wstring& stripped, int counter)
{
    return QStringLiteral("%1[%2]").arg(QString::fromStdWString(stripped)).arg(counter).toStdWString();
}

/// The name with every character upper-cased, for comparisons that ignore case.
std::wstring Folded(std::wstring name)
{
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return name;
}

/// UniqueName from `counter` on; `counter` is left at the number the result carries plus one.
std::wstring UniqueNameFrom(const std::wstring& name, const std::function<bool(const std::wstring&)>& inUse,
                            int& counter)
{
    std::wstring candidate = name;
    while (inUse(candidate))
        candidate = Numbered(Stripped(candidate), counter++);
    return candidate;
}

} // namespace

std::wstring UniqueName(const std::wstring& name, std::function<bool(const std::wstring&)> inUse)
{
    int counter = 2;
    return UniqueNameFrom(name, inUse, counter);
}

std::vector<std::shared_ptr<ledra::AbstractLayer>> DuplicateLayers(
    const std::shared_ptr<CompositionModel>& model, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> copies;
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    if (!shot || layers.empty())
        return copies;
    // The layers' positions and the names in use, each read once.
    std::unordered_map<const ledra::AbstractLayer*, std::size_t> indexOf;
    std::unordered_set<std::wstring> names;
    const std::size_t count = shot->Layers().Count();
    for (std::size_t index = 0; index < count; ++index) {
        const std::shared_ptr<ledra::AbstractLayer>& each = shot->Layers().At(index);
        indexOf.emplace(each.get(), index);
        names.insert(Folded(each->Name()));
    }
    std::vector<std::shared_ptr<ledra::AbstractLayer>> ordered(layers.begin(), layers.end());
    const auto position = [&indexOf](const std::shared_ptr<ledra::AbstractLayer>& layer) {
        const auto found = indexOf.find(layer.get());
        return found == indexOf.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    };
    std::sort(ordered.begin(), ordered.end(),
              [&position](const auto& a, const auto& b) { return position(a) < position(b); });
    std::size_t insertAt = std::min(position(ordered.front()), count);
    const auto inUse = [&names](const std::wstring& name) { return names.count(Folded(name)) != 0; };
    // Where the numbering of each stripped name goes on: every number tried before is still in
    // use, as the copies only add names, so later copies of one name need not try them again.
    std::unordered_map<std::wstring, int> nextNumber;
    Selection selection;
    {
        const common::CommandTransaction step(model, Tr("Duplicate Layer(s)"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : ordered) {
            std::shared_ptr<ledra::AbstractLayer> copy = ledra::AbstractLayer::Copy(layer, 0);
            const std::wstring stripped = Folded(Stripped(copy->Name()));
            auto counter = nextNumber.emplace(stripped, 2).first;
            const std::wstring name = UniqueNameFrom(copy->Name(), inUse, counter->second);
            copy->SetName(name);
            names.insert(Folded(name));
            CommonModel::Push(model, new common::InsertLayerCmd(model, copy, shot, insertAt++));
            selection[common::DataUtilities::LayerDataType(copy->Type())].append(copy->ID());
            copies.push_back(std::move(copy));
        }
        common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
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
                common::InsertParticleItemAfter(model, copy, system,
                                                common::EmitterVariant(model->ObjectAs<pyxa::FreeEmitterSystem>(
                                                    parent, common::TypeMobileEmitter))));
        else
            CommonModel::Push(
                model,
                common::InsertParticleItemAfter(
                    model, copy, system,
                    common::EmitterVariant(model->ObjectAs<pyxa::RootEmitterSystem>(parent, common::TypeEmitter))));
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
