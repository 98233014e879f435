/*
 * Turns the view model's current selection, a container of row identifiers keyed by kind, into the
 * engine objects those rows belong to. One route climbs the tree parent by parent and returns
 * sets; the other asks the timeline proxy for an owner of each kind and returns vectors in the
 * order the selection meets them. Small named wrappers pair one of these routes with fixed kind
 * numbers, and two yes-or-no queries walk the selection themselves. Layer limits are tested on a
 * row's top-level row. A current SelectionOwnersPass can shorten the walk on the climbing route,
 * but does not replace that test.
 */
#include "viewer/controls/SelectedParts.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "render/TimelineProxy.h"
#include "viewer/selection/SelectionOwnersPass.h"

#include <boost/any.hpp>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

// Every selected row identifier, over all kinds.
template <typename F>
void ForEachSelected(const common::CommonModel& model, F&& f)
{
    // The callback runs kind by kind and, inside a kind, in list order. An identifier listed twice
    // is handed over twice, so callers that need each result once collect into a set or search
    // first.
    const auto& selection = model.Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value())
            f(id);
    }
}

// The selected row identifiers under the top-level row `top` (every one when `top` is null)
// and, with `withoutRow`, those without a row; the others are skipped only where a selection
// pass has sorted the selection by top-level row, so callers still check where a row lies.
template <typename F>
void ForEachSelectedUnder(const common::CommonModel& model, const qvtl::QvID& top, bool withoutRow, F&& f)
{
    SelectionOwnersPass* pass = SelectionOwnersPass::Current();
    if (!pass || top.IsNull()) {
        ForEachSelected(model, f);
        return;
    }
    for (const qvtl::QvID& id : pass->SelectedUnder(model, top))
        f(id);
    // Identifiers without a row have no top-level row to be sorted by, so they are not narrowed to
    // `top`. A caller that can find a row for them in another way asks for them and tests the
    // owner itself.
    if (withoutRow) {
        for (const qvtl::QvID& id : pass->SelectedWithoutRow(model))
            f(id);
    }
}

// The cast needs the exact stored type: a shared_ptr to a derived class does not convert to a
// shared_ptr to its base here, but raises boost::bad_any_cast. T must therefore name the very type
// the model stores.
template <typename T>
std::shared_ptr<T> ObjectOf(const common::CommonModel& model, const qvtl::QvID& id)
{
    return boost::any_cast<std::shared_ptr<T>>(model.Object(id, common::TypeNone));
}

/// The model's object of a kind; null when the model holds none.
template <typename T>
std::shared_ptr<T> CachedObject(const common::CommonModel& model, const qvtl::QvID& id, int kind)
{
    // A wrong stored type and a lookup that throws a standard exception both become null, so the
    // step from point to path can be tried on an identifier of any kind without ending the whole
    // walk.
    try {
        return boost::any_cast<std::shared_ptr<T>>(model.Object(id, kind));
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// False for an identifier without a row. A null `layerId` is compared like any other value; it
// does not lift the limit as it does in SelectedAncestorsInLayer.
bool RowIsUnder(const common::CommonModel& model, const qvtl::QvID& id, const qvtl::QvID& layerId)
{
    const auto row = model.TreeItemForID(id);
    const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
    return top && top->ID() == layerId;
}

// Filters by each object's own row, because the owner search that feeds it covers the selection of
// all layers. The survivors keep their order; without a proxy or model the result is empty.
template <typename T>
std::vector<std::shared_ptr<T>> KeepUnder(std::vector<std::shared_ptr<T>> objects, const qvtl::QvID& layerId,
                                          const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return {};
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::shared_ptr<T>& object) {
                                     // The null test must come first, as ID() is read through the
                                     // pointer.
                                     return !object || !RowIsUnder(*model, object->ID(), layerId);
                                 }),
                  objects.end());
    return objects;
}

} // namespace

// Works in three steps per identifier: find a row, test its top-level row against `owner`, then
// climb to the nearest mask row (1600). A row-less point (1602) leads to its path (1604), and the
// row of the path's parent starts the climb. Two points of one mask give one entry, as the set
// compares pointers.
std::set<std::shared_ptr<ledra::Mask>> SelectionOwningMasks(const std::shared_ptr<common::CommonModel>& model,
                                                            const qvtl::QvID& owner)
{
    std::set<std::shared_ptr<ledra::Mask>> result;
    if (!model)
        return result;
    // `true` asks for identifiers without a row as well; with a pass active, selected path points
    // would otherwise be left out.
    ForEachSelectedUnder(*model, owner, true, [&](const qvtl::QvID& id) {
        auto row = model->TreeItemForID(id);
        // Path points keep no row of their own: they stand for the mask that holds their path.
        if (!row)
            if (const auto point = CachedObject<ledra::PathPoint>(*model, id, 1602))
                if (const auto path = CachedObject<ledra::MotionPath>(*model, point->ParentPathID(), 1604))
                    row = model->TreeItemForID(path->ParentID());
        if (!row)
            return;
        // Tested only after a point has been replaced by its path's parent row, since row-less
        // identifiers can belong to any layer.
        if (!owner.IsNull()) {
            const auto top = common::TreeItem::TopLevelItem(row);
            if (!top || top->ID() != owner)
                return;
        }
        // The starting row counts. Without a mask above it the climb runs past the top to null and
        // adds nothing.
        while (row && row->Kind() != 1600)
            row = row->Parent();
        if (row)
            result.insert(ObjectOf<ledra::Mask>(*model, row->ID()));
    });
    return result;
}

// The set is ordered by pointer, so its iteration order says nothing about the order of the rows
// or of the selection.
std::set<std::shared_ptr<common::TreeItem>> SelectedModelItems(const std::shared_ptr<common::CommonModel>& model)
{
    std::set<std::shared_ptr<common::TreeItem>> result;
    if (!model)
        return result;
    ForEachSelected(*model, [&](const qvtl::QvID& id) {
        if (auto row = model->TreeItemForID(id))
            result.insert(std::move(row));
    });
    return result;
}

// Adds to `instances` and `nodes` without clearing them, so the results of several calls
// accumulate. The layer is compared as an object, not by identifier: `layer` must be the same
// instance the model holds.
void Selected3DModelParts(const std::shared_ptr<ledra::AbstractLayer>& layer,
                          const std::shared_ptr<common::CommonModel>& model,
                          std::set<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                          std::set<std::shared_ptr<ledra::Model3DTransformNode>>& nodes)
{
    constexpr int kInstance = 2700, kNode = 2702;
    for (const auto& item : SelectedModelItems(model)) {
        const auto top = common::TreeItem::TopLevelItem(item);
        if (!top || ObjectOf<ledra::AbstractLayer>(*model, top->ID()) != layer)
            continue;
        // Each row ends up in one of the two sets at most. For a property row below a node (2702)
        // that lies below an instance (2700), only the node is added; trying the instance ancestor
        // first would select the whole instance instead.
        if (item->Kind() == kInstance) {
            instances.insert(ObjectOf<ledra::Model3DAssetInstance>(*model, item->ID()));
        } else if (item->Kind() == kNode) {
            nodes.insert(ObjectOf<ledra::Model3DTransformNode>(*model, item->ID()));
        } else if (const auto node = common::TreeItem::FindAncestorByDataType(item, kNode)) {
            nodes.insert(ObjectOf<ledra::Model3DTransformNode>(*model, node->ID()));
        } else if (const auto instance = common::TreeItem::FindAncestorByDataType(item, kInstance)) {
            instances.insert(ObjectOf<ledra::Model3DAssetInstance>(*model, instance->ID()));
        }
    }
}

// Walks the whole selection once per kind, so one row can contribute an owner for each requested
// kind, unlike SelectedAncestorsInLayer, which stops at the nearest match.
template <typename T>
std::vector<std::shared_ptr<T>> SelectedOwners(const std::shared_ptr<TimelineProxy>& proxy, std::set<int> kinds)
{
    std::vector<std::shared_ptr<T>> result;
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return result;
    // `kinds` is a by-value copy, so the caller's set stays as it was. {1900, 1901, 1902} searches
    // 1900 and then 1902.
    kinds.erase(1204);
    kinds.erase(1901);
    for (int kind : kinds) {
        std::vector<std::shared_ptr<T>> partial;
        ForEachSelected(*model, [&](const qvtl::QvID& id) {
            const qvtl::QvID owner = proxy->ObjectIdOfType(id, kind);
            if (owner.IsNull())
                return;
            auto object = ObjectOf<T>(*model, owner);
            // The linear search keeps the order in which owners were first met, which a set of
            // pointers would lose. Two selected rows of one effect give one entry.
            if (object && std::find(partial.begin(), partial.end(), object) == partial.end())
                partial.push_back(std::move(object));
        });
        result.insert(result.end(), partial.begin(), partial.end());
    }
    return result;
}

// Climbs from the selected row until a kind in `kinds` is met, so of two matching rows above each
// other only the lower one counts. An empty `kinds` matches nothing, and the result is then empty.
template <typename T>
std::set<std::shared_ptr<T>> SelectedAncestorsInLayer(const std::shared_ptr<common::CommonModel>& model,
                                                      const qvtl::QvID& layerId, const std::set<int>& kinds)
{
    std::set<std::shared_ptr<T>> result;
    if (!model)
        return result;
    // `false` leaves out identifiers without a row, which have nothing to climb from.
    ForEachSelectedUnder(*model, layerId, false, [&](const qvtl::QvID& id) {
        auto row = model->TreeItemForID(id);
        if (!row)
            return;
        if (!layerId.IsNull()) {
            const auto top = common::TreeItem::TopLevelItem(row);
            if (!top || top->ID() != layerId)
                return;
        }
        while (row && kinds.count(row->Kind()) == 0)
            row = row->Parent();
        if (!row)
            return;
        if (auto object = ObjectOf<T>(*model, row->ID()))
            result.insert(std::move(object));
    });
    return result;
}

// The header only declares these templates, so a call from another file with a type not listed
// here compiles but fails to link. A new type needs its own line.
template std::vector<std::shared_ptr<ledra::Mask>> SelectedOwners<ledra::Mask>(const std::shared_ptr<TimelineProxy>&,
                                                                               std::set<int>);
template std::vector<std::shared_ptr<ledra::EffectInstance>> SelectedOwners<ledra::EffectInstance>(
    const std::shared_ptr<TimelineProxy>&, std::set<int>);
template std::vector<std::shared_ptr<ledra::Model3DAssetInstance>> SelectedOwners<ledra::Model3DAssetInstance>(
    const std::shared_ptr<TimelineProxy>&, std::set<int>);
template std::vector<std::shared_ptr<ledra::Model3DTransformNode>> SelectedOwners<ledra::Model3DTransformNode>(
    const std::shared_ptr<TimelineProxy>&, std::set<int>);
template std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedAncestorsInLayer<pyxa::EmitterShape>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<pyxa::Deflector>> SelectedAncestorsInLayer<pyxa::Deflector>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<pyxa::Force>> SelectedAncestorsInLayer<pyxa::Force>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<ledra::Mask>> SelectedAncestorsInLayer<ledra::Mask>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<ledra::Tracker>> SelectedAncestorsInLayer<ledra::Tracker>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<ledra::TrackingPoint>> SelectedAncestorsInLayer<ledra::TrackingPoint>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);
template std::set<std::shared_ptr<ledra::EffectInstance>> SelectedAncestorsInLayer<ledra::EffectInstance>(
    const std::shared_ptr<common::CommonModel>&, const qvtl::QvID&, const std::set<int>&);

std::vector<std::shared_ptr<ledra::Mask>> SelectedMasksOfLayer(const qvtl::QvID& layerId,
                                                               const std::shared_ptr<TimelineProxy>& proxy)
{
    return KeepUnder(SelectedOwners<ledra::Mask>(proxy, {1600}), layerId, proxy);
}

// SelectedOwners drops 1901 and walks the rest in ascending order, so the effects come as 1900,
// 1902, 1904, 1905, whatever the order written here.
std::vector<std::shared_ptr<ledra::EffectInstance>> SelectedDazezovOfLayer(const qvtl::QvID& layerId,
                                                                           const std::shared_ptr<TimelineProxy>& proxy)
{
    return KeepUnder(SelectedOwners<ledra::EffectInstance>(proxy, {1902, 1901, 1900, 1904, 1905}), layerId, proxy);
}

// Covers the selection of all layers, as no KeepUnder follows.
std::vector<std::shared_ptr<ledra::Model3DAssetInstance>> SelectedModel3DInstances(
    const std::shared_ptr<TimelineProxy>& proxy)
{
    return SelectedOwners<ledra::Model3DAssetInstance>(proxy, {2700});
}

std::vector<std::shared_ptr<ledra::Model3DTransformNode>> SelectedModel3DTransformNodes(
    const std::shared_ptr<TimelineProxy>& proxy)
{
    return SelectedOwners<ledra::Model3DTransformNode>(proxy, {2702});
}

// Tests the selected row itself and does not climb, so a selected row below a material override
// yields nothing.
std::shared_ptr<ledra::Model3DMaterialOverride> SelectedMaterialOverride(const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return nullptr;
    std::shared_ptr<ledra::Model3DMaterialOverride> found;
    ForEachSelected(*model, [&](const qvtl::QvID& id) {
        // The callback cannot stop ForEachSelected, so later identifiers are passed over once one
        // is found.
        if (found)
            return;
        const auto row = model->TreeItemForID(id);
        if (row && row->Kind() == 3150)
            found = ObjectOf<ledra::Model3DMaterialOverride>(*model, id);
    });
    return found;
}

// A selected row below a shape (1701) counts as that shape, and a null `layerId` takes the shapes
// of all layers.
std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapesOfLayer(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId)
{
    return SelectedAncestorsInLayer<pyxa::EmitterShape>(model, layerId, {1701});
}

std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectorsOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                                     const qvtl::QvID& layerId)
{
    return SelectedAncestorsInLayer<pyxa::Deflector>(model, layerId, {1705});
}

std::set<std::shared_ptr<pyxa::Force>> SelectedForcesOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                             const qvtl::QvID& layerId)
{
    return SelectedAncestorsInLayer<pyxa::Force>(model, layerId, {1706});
}

// Unlike SelectedMasksOfLayer, this resolves row-less path points through their path, returns a
// set without selection order, and treats a null `layerId` as no limit.
std::set<std::shared_ptr<ledra::Mask>> SelectedMasksInLayer(const std::shared_ptr<common::CommonModel>& model,
                                                            const qvtl::QvID& layerId)
{
    return SelectionOwningMasks(model, layerId);
}

std::set<std::shared_ptr<ledra::Tracker>> SelectedTrackersOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                                  const qvtl::QvID& layerId)
{
    return SelectedAncestorsInLayer<ledra::Tracker>(model, layerId, {2400});
}

std::set<std::shared_ptr<ledra::TrackingPoint>> SelectedTrackingPointsOfLayer(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId)
{
    return SelectedAncestorsInLayer<ledra::TrackingPoint>(model, layerId, {2401});
}

// `objectId` is compared with top-level rows, so it must name a top-level object, or be null for
// no limit.
std::set<std::shared_ptr<ledra::EffectInstance>> SelectedDazezovOfVisualObject(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& objectId)
{
    return SelectedAncestorsInLayer<ledra::EffectInstance>(model, objectId, {1900, 1901, 1902, 1904, 1905});
}

bool IsRowSelectedUnder(const std::string& groupName, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    // With identifier text "ab" and group "models" the key is "abmodels".
    const std::string groupKey = objectId.ToStdString() + groupName;
    const auto& selection = model->Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value()) {
            const auto row = model->TreeItemForID(id);
            const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
            if (!top || top->ID() != objectId)
                continue;
            // Starts at the selected row, so the group row itself counts as well as rows below it.
            for (auto item = row; item; item = item->Parent()) {
                if (item->Key() == groupKey)
                    return true;
            }
        }
    }
    return false;
}

// Reads the one list stored for `dataType` and does not climb: a selected row below a mask does
// not make 1600 count as selected.
bool IsKindSelectedInLayer(int dataType, const qvtl::QvID& layerId, const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    for (const qvtl::QvID& id : model->Selection().value(dataType)) {
        const auto row = model->TreeItemForID(id);
        const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
        if (top && top->ID() == layerId)
            return true;
    }
    return false;
}

} // namespace kesp::ui::viewer
