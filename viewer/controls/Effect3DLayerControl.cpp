#include "viewer/controls/Effect3DLayerControl.h"

#include "common/FieldChangeMsg.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"

#include <boost/variant/get.hpp>

namespace kesp::ui::viewer {

Effect3DLayerControl::Effect3DLayerControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1016, 300)
{
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetPickPreferred(true);
}

void Effect3DLayerControl::update()
{
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject());
    if (!held)
        throw boost::bad_get();
    const auto layer = *held;
    RemoveAllChildren();
    const auto manager = Manager();
    const auto proxy = TimelineProxy();
    if (!manager || !proxy || !Animation() || !Animation()->isAlive())
        return;
    const bool plane = layer->Dimensions() == ledra::LayerDimensions_3DPlane;
    const bool clipSelected = plane && IsPropertySelected("clipWindow", layer->ID(), proxy);
    auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
    handle->SetClipWindow(clipSelected);
    if (plane)
        AddChild(ControlFactory::Create(1005, handle, manager));
    AddChild(ControlFactory::Create(1021, handle, manager));
}

void Effect3DLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    switch (message.field) {
    case 1709:
    case 3001:
    case 3005:
    case 3006:
    case 3007:
    case 3010: update(); break;
    default: break;
    }
}

} // namespace kesp::ui::viewer
