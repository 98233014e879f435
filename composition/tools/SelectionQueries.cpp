/*
 * Turns identifiers held by a timeline model into typed engine objects, either from the current
 * selection or from a list the caller supplies. The selection queries go through two file-local
 * templates that differ in how they look up and cast, and return sets; the by-identifier queries
 * share a third one and return lists in the caller's order. The kind constants passed in must
 * match the C++ type asked for, since the casts depend on that pairing. One further query compares
 * an integer in the project metadata with a panel type.
 */
#include "composition/tools/CompositionTools.h"

#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <boost/any.hpp>

#include <initializer_list>

namespace kesp::ui::composition::CompositionTools {

namespace {

using common::TimelineModel;
using common::TimelineSelection::ItemsOfType;

/// Every selected object of the kinds (visited in ascending order, each kind's identifiers in
/// selection order), looked up under its own kind and cast to T.
template <class T>
std::set<std::shared_ptr<T>> Selected(const TimelineModel& model, std::initializer_list<int> kinds)
{
    // The set orders shared pointers by address, so iterating the result follows neither the kind
    // order nor the selection order. An object reached twice appears once.
    std::set<std::shared_ptr<T>> objects;
    // Copying the kinds into a std::set sorts them and drops repeats: {5, 2, 5} is visited as 2,
    // then 5.
    for (const int kind : std::set<int>(kinds)) {
        // The any_cast needs an exact match: it throws boost::bad_any_cast unless the value holds
        // a shared_ptr<T> itself, and a pointer to a class derived from T does not qualify.
        for (const qvtl::QvID& id : ItemsOfType(model.Selection(), kind))
            objects.insert(boost::any_cast<std::shared_ptr<T>>(model.Object(id, kind)));
    }
    return objects;
}

/// The selected layers of one layer kind: looked up as layers of any type, then taken as the
/// kind's class (the kind guarantees it).
template <class T>
std::set<std::shared_ptr<T>> SelectedLayersOf(const TimelineModel& model, int kind)
{
    std::set<std::shared_ptr<T>> layers;
    // The lookup asks for the base class under the any-layer type, unlike Selected, which needs
    // the exact pointer type. static_pointer_cast makes no runtime check, so a kind paired with
    // the wrong T would give an invalid pointer instead of an error.
    for (const qvtl::QvID& id : ItemsOfType(model.Selection(), kind))
        layers.insert(std::static_pointer_cast<T>(model.ObjectAs<ledra::AbstractLayer>(id, common::TypeAnyLayer)));
    return layers;
}

// Looks up identifiers without a kind filter. Each identifier adds one entry, so the result has
// the length and order of ids, repeats included, and entry i belongs to ids[i].
template <class T>
QList<std::shared_ptr<T>> ObjectsIn(const TimelineModel& model, const QList<qvtl::QvID>& ids)
{
    QList<std::shared_ptr<T>> objects;
    objects.reserve(ids.size());
    for (const qvtl::QvID& id : ids)
        objects.append(model.ObjectAs<T>(id, common::TypeNone));
    return objects;
}

} // namespace

// The set is built on the first call and shared afterwards, so the returned reference stays valid
// for callers to keep. It holds the same eight kinds that SelectedLayers lists; a new layer kind
// has to be added in both places.
const QSet<int>& LayerKinds()
{
    using namespace common;
    static const QSet<int> kinds{TypeAssetLayer, TypeEffect3DLayer, TypeCameraLayer, TypeLightLayer,
                                 TypeGradeLayer, TypePointLayer,    TypeTextLayer,   TypeModel3DLayer};
    return kinds;
}

// These are the same five kinds that SelectedEffectInstances gathers, so the two lists need to
// change together.
const QSet<int>& RemovableEffectKinds()
{
    using namespace common;
    static const QSet<int> kinds{TypeVisualEffect, TypeAudioEffect, TypeAnyEffect, TypeGeometryEffect,
                                 TypeBehaviorEffect};
    return kinds;
}

std::set<std::shared_ptr<ledra::AbstractLayer>> SelectedLayers(const TimelineModel& model)
{
    using namespace common;
    // Here the kinds are written out because Selected takes an initializer list, which cannot be
    // made from the set in LayerKinds. A kind left out here would be silently missing from the
    // result.
    return Selected<ledra::AbstractLayer>(model,
                                          {TypeAssetLayer, TypeEffect3DLayer, TypeCameraLayer, TypeLightLayer,
                                           TypeGradeLayer, TypePointLayer, TypeTextLayer, TypeModel3DLayer});
}

// The typed layer queries from here to SelectedModel3DLayers are correct as long as the kind
// constant and the class name the same sort of layer; the compiler cannot check that pairing.
std::set<std::shared_ptr<ledra::AssetLayer>> SelectedAssetLayers(const TimelineModel& model)
{
    return SelectedLayersOf<ledra::AssetLayer>(model, common::TypeAssetLayer);
}

std::set<std::shared_ptr<ledra::CameraLayer>> SelectedCameraLayers(const TimelineModel& model)
{
    return SelectedLayersOf<ledra::CameraLayer>(model, common::TypeCameraLayer);
}

std::set<std::shared_ptr<ledra::LightLayer>> SelectedLightLayers(const TimelineModel& model)
{
    return SelectedLayersOf<ledra::LightLayer>(model, common::TypeLightLayer);
}

std::set<std::shared_ptr<ledra::TextLayer>> SelectedTextLayers(const TimelineModel& model)
{
    return SelectedLayersOf<ledra::TextLayer>(model, common::TypeTextLayer);
}

std::set<std::shared_ptr<ledra::Model3DLayer>> SelectedModel3DLayers(const TimelineModel& model)
{
    return SelectedLayersOf<ledra::Model3DLayer>(model, common::TypeModel3DLayer);
}

std::set<std::shared_ptr<ledra::Mask>> SelectedMasks(const TimelineModel& model)
{
    return Selected<ledra::Mask>(model, {common::TypeMask});
}

std::set<std::shared_ptr<ledra::PathPoint>> SelectedPathPoints(const TimelineModel& model)
{
    return Selected<ledra::PathPoint>(model, {common::TypePathPoint});
}

// Covers selections under the emitter kind. Mobile emitters have a kind and a class of their own
// and come from SelectedMobileEmitterSystems.
std::set<std::shared_ptr<pyxa::RootEmitterSystem>> SelectedEmitterSystems(const TimelineModel& model)
{
    return Selected<pyxa::RootEmitterSystem>(model, {common::TypeEmitter});
}

std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapes(const TimelineModel& model)
{
    return Selected<pyxa::EmitterShape>(model, {common::TypeEmitterShape});
}

std::set<std::shared_ptr<pyxa::ParticleSystem>> SelectedParticleSystems(const TimelineModel& model)
{
    return Selected<pyxa::ParticleSystem>(model, {common::TypeParticleSystem});
}

std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectors(const TimelineModel& model)
{
    return Selected<pyxa::Deflector>(model, {common::TypeDeflector});
}

std::set<std::shared_ptr<pyxa::Force>> SelectedForces(const TimelineModel& model)
{
    return Selected<pyxa::Force>(model, {common::TypeForce});
}

// The mobile emitter kind maps to the FreeEmitterSystem class, so the two differ in name although
// they belong together.
std::set<std::shared_ptr<pyxa::FreeEmitterSystem>> SelectedMobileEmitterSystems(const TimelineModel& model)
{
    return Selected<pyxa::FreeEmitterSystem>(model, {common::TypeMobileEmitter});
}

// All five effect kinds are cast to the same class, so an object stored under any of them must be
// held as a shared_ptr to EffectInstance, or the cast in Selected throws.
std::set<std::shared_ptr<ledra::EffectInstance>> SelectedEffectInstances(const TimelineModel& model)
{
    using namespace common;
    return Selected<ledra::EffectInstance>(
        model, {TypeVisualEffect, TypeAudioEffect, TypeAnyEffect, TypeGeometryEffect, TypeBehaviorEffect});
}

// Property groups are returned as the tree items themselves, not as an engine object.
std::set<std::shared_ptr<common::TreeItem>> SelectedPropertyGroups(const TimelineModel& model)
{
    return Selected<common::TreeItem>(model, {common::TypePropertyGroup});
}

std::set<std::shared_ptr<ledra::Tracker>> SelectedTrackers(const TimelineModel& model)
{
    return Selected<ledra::Tracker>(model, {common::TypeTracker});
}

std::set<std::shared_ptr<ledra::Model3DAssetInstance>> SelectedModel3DInstances(const TimelineModel& model)
{
    return Selected<ledra::Model3DAssetInstance>(model, {common::TypeModel3DInstance});
}

std::set<std::shared_ptr<ledra::Model3DAnimationAssetInstance>> SelectedModel3DAnimationInstances(
    const TimelineModel& model)
{
    return Selected<ledra::Model3DAnimationAssetInstance>(model, {common::TypeModel3DAnimationInstance});
}

std::set<std::shared_ptr<ledra::Model3DMaterialOverride>> SelectedModel3DMaterialOverrides(const TimelineModel& model)
{
    return Selected<ledra::Model3DMaterialOverride>(model, {common::TypeModel3DMaterialOverride});
}

// The selection plays no part in this and the next two queries; the caller decides which
// identifiers are resolved.
QList<std::shared_ptr<ledra::AbstractLayer>> LayersByID(const TimelineModel& model, const QList<qvtl::QvID>& ids)
{
    return ObjectsIn<ledra::AbstractLayer>(model, ids);
}

QList<std::shared_ptr<ledra::Tracker>> TrackersByID(const TimelineModel& model, const QList<qvtl::QvID>& ids)
{
    return ObjectsIn<ledra::Tracker>(model, ids);
}

QList<std::shared_ptr<ledra::Mask>> MasksByID(const TimelineModel& model, const QList<qvtl::QvID>& ids)
{
    return ObjectsIn<ledra::Mask>(model, ids);
}

// The body lives in this source file, so other files can link just the types instantiated below.
// Supporting another type means adding a line there.
template <class T>
QList<std::shared_ptr<T>> ObjectsByID(const std::shared_ptr<CompositionModel>& model, const QList<qvtl::QvID>& ids)
{
    // Returning early keeps the model from being dereferenced, so a null model is acceptable when
    // the list is empty. With identifiers present it must not be null.
    if (ids.isEmpty())
        return {};
    return ObjectsIn<T>(*model, ids);
}

// T appears in the return type alone, which is how the compiler deduces it for each of these
// instantiations.
template QList<std::shared_ptr<ledra::EffectInstance>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                                   const QList<qvtl::QvID>&);
template QList<std::shared_ptr<pyxa::Force>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                         const QList<qvtl::QvID>&);
template QList<std::shared_ptr<pyxa::Deflector>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                             const QList<qvtl::QvID>&);
template QList<std::shared_ptr<pyxa::RootEmitterSystem>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                                     const QList<qvtl::QvID>&);
template QList<std::shared_ptr<pyxa::ParticleSystem>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                                  const QList<qvtl::QvID>&);
template QList<std::shared_ptr<pyxa::FreeEmitterSystem>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                                     const QList<qvtl::QvID>&);
template QList<std::shared_ptr<ledra::Model3DAssetInstance>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                                         const QList<qvtl::QvID>&);
template QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>> ObjectsByID(
    const std::shared_ptr<CompositionModel>&, const QList<qvtl::QvID>&);
template QList<std::shared_ptr<ledra::Mask>> ObjectsByID(const std::shared_ptr<CompositionModel>&,
                                                         const QList<qvtl::QvID>&);

// Answers false for a null project and when no panel has been recorded. With 3 stored, asking for
// 3 gives true and asking for 4 gives false.
bool IsActivePanelType(const std::shared_ptr<ledra::Project>& project, int panelType)
{
    constexpr int activePanelKey = 11002;
    // The order of the tests matters: the null check guards the metadata access, and the presence
    // check keeps an absent entry from being read and compared as if it were a panel type.
    if (!project || !project->Metadata().HasIntegerValue(project->ID(), activePanelKey))
        return false;
    return project->Metadata().IntegerValue(project->ID(), activePanelKey) == panelType;
}

} // namespace kesp::ui::composition::CompositionTools
