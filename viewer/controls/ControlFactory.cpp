/*
 * Builds controls from numeric type codes and keeps an object's gizmo in step with its selection.
 * Create either constructs one control or assembles a small tree, calling itself for the nested
 * containers of 1021. ObjectControl calls back into Create when its object becomes selected, and
 * drops the children again when the selection goes. Containers must take their selection before
 * children are added, because adding a child depends on the parent being selected.
 */
#include "viewer/controls/ControlFactory.h"
#include "viewer/masks/MaskedLayerControl.h"

#include "engines/ledra/layers/AbstractLayer.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/Effect3DLayerControl.h"
#include "viewer/controls/LayerControls.h"
#include "viewer/controls/Model3DLayerControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/RotationHandleControl.h"
#include "viewer/controls/VisualObjectControl.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextLayerControl.h"
#include "viewer/textcontrols/TextOutlineControl.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

namespace kesp::ui::viewer {

// Id and kind are read from the object here, so it must not be null. With gizmoType 0 the control
// is a plain container: updateSelection then does nothing beyond the base version.
ObjectControl::ObjectControl(const std::shared_ptr<ControlManager>& manager,
                             const std::shared_ptr<TimelineObject>& object, int controlType, int priority,
                             int gizmoType, bool withQuad)
    : Control(manager, object, object->ID(), object->DataType(), controlType, priority)
    , m_gizmoType(gizmoType)
    , m_withQuad(withQuad)
{
}

void ObjectControl::updateSelection()
{
    // The state before the base call is kept to detect a change. Nothing is rebuilt when the
    // selection is the same and children are present exactly when selected; a control that stays
    // selected but has no children, for instance because the manager was gone last time, is tried
    // again.
    const bool was = isSelected();
    const bool hadChildren = !Children().empty();
    Control::updateSelection();
    if (m_gizmoType == 0 || (was == isSelected() && hadChildren == isSelected()))
        return;
    // Removal comes before the selection test, so deselecting ends here with no children and a
    // rebuild starts from an empty list.
    RemoveAllChildren();
    if (!isSelected())
        return;
    const auto manager = Manager();
    if (!manager)
        return;
    if (m_withQuad)
        AddChild(ControlFactory::Create(1005, Object(), manager));
    AddChild(ControlFactory::Create(m_gizmoType, Object(), manager));
    // The selection is passed down with an explicit stack. A child's own children are read after
    // its setSelected call, so those it may build in response are visited too.
    std::vector<std::shared_ptr<Control>> pending(Children().begin(), Children().end());
    while (!pending.empty()) {
        auto child = pending.back();
        pending.pop_back();
        child->setSelected(true);
        pending.insert(pending.end(), child->Children().begin(), child->Children().end());
    }
}

namespace {

std::shared_ptr<PropertyModifier> PositionModifier(const std::shared_ptr<TimelineObject>& object,
                                                   const std::shared_ptr<TimelineProxy>& proxy, const char* name)
{
    return PropertyModifier::CreateForObject(name, QCoreApplication::translate("ControlFactory", "Position"),
                                             object->ID(), object->DataType(), proxy);
}

// Leaves gizmoType at 0, so a later updateSelection on the container neither removes nor rebuilds
// the children the factory put in.
std::shared_ptr<ObjectControl> Container(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager, int type, int priority)
{
    return std::make_shared<ObjectControl>(manager, object, type, priority);
}

/// A selected container takes every child; an unselected one none (they exist in no view).
void Offer(Control& container, const std::shared_ptr<Control>& child) { container.AddChild(child); }

/// A container takes its selection from its object before its children are offered.
void SelectContainer(Control& container) { container.Control::updateSelection(); }

} // namespace

std::shared_ptr<Control> ControlFactory::Create(int controlType, const std::shared_ptr<TimelineObject>& object,
                                                const std::shared_ptr<ControlManager>& manager)
{
    if (!object || !manager)
        return nullptr;
    // The animation adapter is made only to test that the object has one; its result is not used
    // by the cases below.
    const auto proxy = manager->Proxy();
    if (!proxy || !CreateObjectAnimation(object, proxy))
        return nullptr;
    switch (controlType) {
    case 1001: return VisualObjectControl::Create(object, manager);
    case 1002:
        if (!std::holds_alternative<std::shared_ptr<ledra::AbstractLayer>>(object->GetObject()))
            throw boost::bad_get();
        return std::make_shared<LayerControl>(object, manager);
    case 1003: return Model3DLayerControl::Create(object, manager);
    case 1005:
        // The quad edits whichever property the object names as its position, whereas 1027 below
        // is tied to the property called "position".
        return std::make_shared<QuadControl>(object, PositionModifier(object, proxy, object->PositionPropertyName()),
                                             manager);
    case 1016: {
        // update is virtual, so it runs here on the finished object, already held by a shared
        // pointer, and not from a constructor.
        auto control = std::make_shared<Effect3DLayerControl>(object, manager);
        control->update();
        return control;
    }
    case 1017: return std::make_shared<ParticleShapeControl>(object, manager);
    case 1018: return PointLayerControl::Create(object, manager);
    case 1019: {
        auto container = Container(object, manager, 1019, 605);
        // The qualified base call inside reads the selection without going through ObjectControl's
        // rebuilding override.
        SelectContainer(*container);
        // A container without an animation counts as flat. The loop then makes arrows for axes 0
        // and 1; a 3D object also gets axis 2.
        const bool is3D = container->Animation() && container->Animation()->is3D();
        for (int axis = 0; axis < (is3D ? 3 : 2); ++axis) {
            auto arrow = ArrowControl::Create(object, axis, manager);
            arrow->SetHideWhileSiblingPressed(true);
            Offer(*container, arrow);
        }
        return container;
    }
    case 1020: {
        auto container = Container(object, manager, 1020, 606);
        SelectContainer(*container);
        const bool is3D = container->Animation() && container->Animation()->is3D();
        // Axis 2 comes first because it is the one handle a flat object gets: the loop breaks on
        // reaching axis 0 unless the object is 3D.
        for (int axis : {2, 0, 1}) {
            if (axis != 2 && !is3D)
                break;
            auto handle = RotationHandleControl::Create(object, axis, manager);
            handle->SetHideWhileSiblingPressed(true);
            Offer(*container, handle);
        }
        return container;
    }
    case 1021: {
        // The casts hold because cases 1019 and 1020 both return what Container made. They are
        // needed since SetHideWhileSiblingPressed is protected in Control and made public by
        // ObjectControl.
        auto rotation = std::static_pointer_cast<ObjectControl>(Create(1020, object, manager));
        auto arrows = std::static_pointer_cast<ObjectControl>(Create(1019, object, manager));
        rotation->SetHideWhileSiblingPressed(true);
        arrows->SetHideWhileSiblingPressed(true);
        auto gizmo = Container(object, manager, 1021, 607);
        // Marked like its two containers, so that a press on a sibling of the gizmo, such as the
        // position quad, can hide the whole gizmo, while a press inside it can hide the other
        // container.
        gizmo->SetHideWhileSiblingPressed(true);
        SelectContainer(*gizmo);
        gizmo->AddChild(rotation);
        gizmo->AddChild(arrows);
        return gizmo;
    }
    case 1022: return OutlineControl::Create(object, manager);
    case 1024: return TextLayerControl::Create(object, manager);
    case 1025: return TextEditControl::Create(object, manager);
    case 1027:
        return std::make_shared<TextOutlineControl>(object, PositionModifier(object, proxy, "position"), manager);
    case 1028: return std::make_shared<MaskedLayerControl>(object, manager);
    case 1029: return std::make_shared<MaskedObjectControl>(object, manager);
    case 1034: return MaskOutlineControl::Create(object, manager);
    case 1038: return std::make_shared<CameraLayerControl>(object, manager);
    case 1039: return std::make_shared<LightLayerControl>(object, manager);
    case 1042: return Container(object, manager, 1042, 617);
    case 1044: return std::make_shared<MotionPathControl>(object, manager);
    default: return nullptr;
    }
}

} // namespace kesp::ui::viewer
