/*
 * Copies the selected objects of one kind and then makes the copies the current selection. The
 * kinds are tried in a fixed order, the first one found in the selection is duplicated, and layers
 * come last, when nothing else matched. The selected identifiers are turned into objects and
 * handed to DuplicateUtilities together with a collection for what gets created. A scope guard
 * passes that collection to SelectAndExpand on the way out, so each early return still reports its
 * copies.
 */
#include "composition/tools/CompositionTools.h"

#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TimelineSelection.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DuplicateUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QScopeGuard>

namespace kesp::ui::composition::CompositionTools {

namespace {

using common::TimelineSelection::ItemsOfTypes;

template <class T>
QList<std::shared_ptr<T>> Resolved(const CompositionModel& model, const QList<qvtl::QvID>& ids)
{
    QList<std::shared_ptr<T>> objects;
    for (const qvtl::QvID& id : ids)
        objects.append(model.ObjectAs<T>(id, common::TypeNone));
    return objects;
}

} // namespace

// Sends the selection message first and the message that opens the rows second. A null model or an
// empty collection sends neither, so callers need not check whether anything was created.
void SelectAndExpand(const std::shared_ptr<common::CommonModel>& model, const QHash<int, QList<qvtl::QvID>>& created,
                     bool broadcast, bool expand)
{
    using namespace common;
    if (!model || created.isEmpty())
        return;
    SelectionChangedMsg selection(created, TypeNone, qvtl::QvID::Null(), 0, 0);
    selection.broadcast = broadcast;
    model->Notify(selection);
    if (!expand)
        return;
    ExpandMsg rows;
    rows.items = created;
    model->Notify(rows);
}

void Duplicate(const std::shared_ptr<CompositionModel>& model)
{
    using namespace common;
    namespace Dup = DuplicateUtilities;
    // Declared before the guard, which holds a reference to it: locals are destroyed in reverse
    // order, so the collection still exists when the guard runs.
    Dup::Selection created;
    // The copies are shown whatever happens after the first of them was made.
    const auto show = qScopeGuard([&model, &created] { SelectAndExpand(model, created); });
    const auto selected = [&model](const QSet<int>& kinds) { return ItemsOfTypes(model->Selection(), kinds); };
    // The order of these tests is the priority. With a mask and a force both selected, the mask
    // branch returns first and the force is not duplicated.
    if (const QList<qvtl::QvID> ids = selected({TypeModel3DInstance}); !ids.isEmpty())
        return Dup::DuplicateModel3DInstances(model, Resolved<ledra::Model3DAssetInstance>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeModel3DAnimationInstance}); !ids.isEmpty())
        return Dup::DuplicateModel3DAnimationInstances(
            model, Resolved<ledra::Model3DAnimationAssetInstance>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeParticleSystem}); !ids.isEmpty())
        return Dup::DuplicateParticleSystems(model, Resolved<pyxa::ParticleSystem>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeEmitter}); !ids.isEmpty())
        return Dup::DuplicateEmitterSystems(model, Resolved<pyxa::RootEmitterSystem>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeMobileEmitter}); !ids.isEmpty())
        return Dup::DuplicateMobileEmitterSystems(model, Resolved<pyxa::FreeEmitterSystem>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeTracker}); !ids.isEmpty())
        return Dup::DuplicateTrackers(model, TrackersByID(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeMask}); !ids.isEmpty())
        return Dup::DuplicateMasks(model, MasksByID(*model, ids), created);
    if (const QList<qvtl::QvID> ids =
            selected({TypeVisualEffect, TypeAudioEffect, TypeGeometryEffect, TypeBehaviorEffect});
        !ids.isEmpty())
        return Dup::DuplicateDazezov(model, Resolved<ledra::EffectInstance>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeForce}); !ids.isEmpty())
        return Dup::DuplicateForces(model, Resolved<pyxa::Force>(*model, ids), created);
    if (const QList<qvtl::QvID> ids = selected({TypeDeflector}); !ids.isEmpty())
        return Dup::DuplicateDeflectors(model, Resolved<pyxa::Deflector>(*model, ids), created);
    // Layers are fetched through their own helper, and their duplication is not given the
    // collection. It stays empty here, so the guard sends no message for them.
    const std::set<std::shared_ptr<ledra::AbstractLayer>> layers = SelectedLayers(*model);
    if (!layers.empty())
        Dup::DuplicateLayers(model, layers);
}

} // namespace kesp::ui::composition::CompositionTools
