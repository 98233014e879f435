/*
 * Turns a model's selection into typed objects and answers small questions about layers and
 * actions. Layers and VisualClips take the identifiers of one kind from the selection and resolve
 * each through Lookup, which gives null instead of throwing on a type mismatch, so such entries
 * drop out. The other helpers keep no state and work on what they are given.
 */
#include "widgets/SelectionObjects.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/rows/TimelineSelection.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <QAction>
#include <QActionGroup>

#include <boost/any.hpp>

namespace kesp::ui::common {

namespace {

// The object the model holds under the identifier; empty when it holds none of that class.
template <class T>
std::shared_ptr<T> Lookup(const CommonModel& model, const qvtl::QvID& id)
{
    try {
        // The cast needs the exact stored type: a shared pointer to a derived class does not match
        // a request for its base and ends in the catch.
        return boost::any_cast<std::shared_ptr<T>>(model.Object(id, TypeNone));
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

} // namespace

// With kinds {A, B}, a selection of b1, a1, b2 comes back as a1, b1, b2.
std::vector<std::shared_ptr<ledra::AbstractLayer>> SelectionObjects::Layers(const CommonModel& model,
                                                                            std::initializer_list<int> kinds)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
    // Kind by kind in the caller's order.
    for (const int kind : kinds) {
        for (const qvtl::QvID& id : TimelineSelection::ItemsOfType(model.Selection(), kind)) {
            if (auto layer = Lookup<ledra::AbstractLayer>(model, id))
                layers.push_back(std::move(layer));
        }
    }
    return layers;
}

std::vector<std::shared_ptr<ledra::VisualObject>> SelectionObjects::VisualClips(const CommonModel& model)
{
    std::vector<std::shared_ptr<ledra::VisualObject>> clips;
    for (const qvtl::QvID& id : TimelineSelection::ItemsOfType(model.Selection(), TypeVisualClip)) {
        // Fetched as the base class and narrowed afterwards, because Lookup for VisualObject would
        // match only pointers stored as exactly that type.
        auto object = Lookup<ledra::AbstractSequenceObject>(model, id);
        if (auto clip = std::dynamic_pointer_cast<ledra::VisualObject>(object))
            clips.push_back(std::move(clip));
    }
    return clips;
}

bool SelectionObjects::ReportsVideo(const ledra::AbstractLayer& layer)
{
    switch (layer.Type()) {
    // The cast is unchecked and relies on this type value being reported by AssetLayer objects
    // only.
    case ledra::LayerType_Asset: return static_cast<const ledra::AssetLayer&>(layer).AssetHadVideo();
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Grade:
    case ledra::LayerType_Text:
    case ledra::LayerType_Model3D: return true;
    default: return false;
    }
}

bool SelectionObjects::ReportsAudio(const ledra::AbstractLayer& layer)
{
    return layer.Type() == ledra::LayerType_Asset && static_cast<const ledra::AssetLayer&>(layer).AssetHadAudio();
}

int SelectionObjects::ActionValue(const QAction* action)
{
    const QVariant data = action->data();
    if (data.userType() == QMetaType::Int)
        return data.toInt();
    // Data holding the string "12" gives 12; missing data or text that is no number gives 0.
    bool ok = false;
    const int value = data.toInt(&ok);
    return ok ? value : 0;
}

void SelectionObjects::CheckValue(QActionGroup& group, QAction* none, int value)
{
    // An action without data reads as 0, so it can match a value of 0 before `none` is considered.
    for (QAction* action : group.actions()) {
        if (ActionValue(action) == value) {
            action->setChecked(true);
            return;
        }
    }
    if (none)
        none->setChecked(true);
}

} // namespace kesp::ui::common
