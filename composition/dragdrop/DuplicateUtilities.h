#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Mask;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Tracker;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class Force;
class FreeEmitterSystem;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::composition {

class CompositionModel;

} // namespace kesp::ui::composition

namespace kesp::ui::composition {

/// Duplicates of objects of a composite shot, each kind as one undo step named after it. A copy
/// gets fresh identifiers and goes right after its original in the original's list (a layer:
/// right above it); the copies' identifiers are added to `selection` under their kinds.
namespace DuplicateUtilities {

using Selection = QHash<int, QList<qvtl::QvID>>;

/// The name itself when `inUse` says it is free; else, with every bracketed number removed, the
/// first of "name[2]", "name[3]", ... that is free ("Shot[1] Left[3]" gives "Shot Left[2]",
/// "Take [A]" keeps its bracket).
std::wstring UniqueName(const std::wstring& name, std::function<bool(const std::wstring&)> inUse);

/// "Duplicate Layer(s)": the copies, named with UniqueName against the shot's layer names
/// (ignoring case), stand as one block in the originals' order at the topmost original's index;
/// their layer references are those of the originals. The copies become the selection.
/// Returns the copies in insert order.
std::vector<std::shared_ptr<ledra::AbstractLayer>> DuplicateLayers(
    const std::shared_ptr<CompositionModel>& model, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);
void DuplicateMasks(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<ledra::Mask>>& masks,
                    Selection& selection);
void DuplicateTrackers(const std::shared_ptr<CompositionModel>& model,
                       const QList<std::shared_ptr<ledra::Tracker>>& trackers, Selection& selection);
/// "Duplicate Effect(s)".
void DuplicateDazezov(const std::shared_ptr<CompositionModel>& model,
                      const QList<std::shared_ptr<ledra::EffectInstance>>& effects, Selection& selection);
void DuplicateModel3DInstances(const std::shared_ptr<CompositionModel>& model,
                               const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                               Selection& selection);
void DuplicateModel3DAnimationInstances(const std::shared_ptr<CompositionModel>& model,
                                        const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                        Selection& selection);

void DuplicateParticleSystems(const std::shared_ptr<CompositionModel>& model,
                              const QList<std::shared_ptr<pyxa::ParticleSystem>>& systems, Selection& selection);
void DuplicateEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                             const QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters, Selection& selection);
void DuplicateMobileEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                                   const QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters,
                                   Selection& selection);
void DuplicateForces(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<pyxa::Force>>& forces,
                     Selection& selection);
void DuplicateDeflectors(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<pyxa::Deflector>>& deflectors, Selection& selection);

} // namespace DuplicateUtilities

} // namespace kesp::ui::composition
