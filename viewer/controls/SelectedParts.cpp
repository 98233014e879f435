#include "viewer/controls/SelectedParts.h"

#include "common/CommonModel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "inspector/TreeItem.h"
#include "viewer/TimelineProxy.h"

#include <boost/any.hpp>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

// The objects of one kind whose selected rows lie under the layer's row.
template <typename T>
std::set<std::shared_ptr<T>> SelectedUnder(const std::shared_ptr<common::CommonModel>& model, int kind,
                                           const qvtl::QvID& layerId)
{
    std::set<std::shared_ptr<T>> result;
    if (!model)
        return result;
    for (const qvtl::QvID& id : model->Selection().value(kind)) {
        const auto row = model->TreeItemForID(id);
        const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
        if (!top || top->ID() != layerId)
            continue;
        try {
            if (auto object = boost::any_cast<std::shared_ptr<T>>(model->Object(id, kind)))
                result.insert(object);
        } catch (const boost::bad_any_cast&) {
        } catch (const std::out_of_range&) {
            // Not held by the model as that kind: no part.
        }
    }
    return result;
}

bool IsSelected(const common::CommonModel& model, std::initializer_list<int> kinds, const qvtl::QvID& id)
{
    const auto& selection = model.Selection();
    return std::any_of(kinds.begin(), kinds.end(), [&](int kind) { return selection.value(kind).contains(id); });
}

} // namespace

std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapes(const std::shared_ptr<common::CommonModel>& model,
                                                                    const qvtl::QvID& layerId)
{
    return SelectedUnder<pyxa::EmitterShape>(model, 1701, layerId);
}

std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectors(const std::shared_ptr<common::CommonModel>& model,
                                                              const qvtl::QvID& layerId)
{
    return SelectedUnder<pyxa::Deflector>(model, 1705, layerId);
}

std::set<std::shared_ptr<pyxa::Force>> SelectedForces(const std::shared_ptr<common::CommonModel>& model,
                                                      const qvtl::QvID& layerId)
{
    return SelectedUnder<pyxa::Force>(model, 1706, layerId);
}

std::vector<std::shared_ptr<ledra::Mask>> SelectedMasks(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                        const std::shared_ptr<TimelineProxy>& proxy)
{
    std::vector<std::shared_ptr<ledra::Mask>> result;
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!layer || !model)
        return result;
    for (const auto& mask : layer->Masks()) {
        if (mask && IsSelected(*model, {1600}, mask->ID()))
            result.push_back(mask);
    }
    return result;
}

std::vector<std::shared_ptr<ledra::EffectInstance>> SelectedDazezov(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                                    const std::shared_ptr<TimelineProxy>& proxy)
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> result;
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!layer || !model)
        return result;
    for (const auto* list : {&layer->Dazezov(), &layer->GeometryDazezov(), &layer->BehaviorDazezov()}) {
        for (const auto& effect : *list) {
            if (effect && IsSelected(*model, {1900, 1901, 1902, 1904, 1905}, effect->ID()))
                result.push_back(effect);
        }
    }
    return result;
}

bool IsRowSelectedUnder(const std::string& groupName, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    const std::string groupKey = objectId.ToStdString() + groupName;
    const auto& selection = model->Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value()) {
            const auto row = model->TreeItemForID(id);
            const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
            if (!top || top->ID() != objectId)
                continue;
            for (auto item = row; item; item = item->Parent()) {
                if (item->Key() == groupKey)
                    return true;
            }
        }
    }
    return false;
}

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
