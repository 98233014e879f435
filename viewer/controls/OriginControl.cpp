/*
 * Draws an icon at an object's position and lets a drag on it move the selected objects. Drawing,
 * picking and the rubber band all start from ViewPosition, the object's position projected into
 * the view. A press inside the hit square calls PropertyModifier::BeginEdit, which fixes the start
 * values and the write time; mouseDrag then turns the movement since the previous event into a 2D
 * and a 3D step for ApplyDelta. The press has to come first, because the writes use the time it
 * stored.
 */
#include "viewer/controls/OriginControl.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/IconSprite.h"

#include <QCoreApplication>
#include <QRect>
#include <QRectF>

#include <variant>

namespace kesp::ui::viewer {

OriginControl::OriginControl(const std::shared_ptr<TimelineObject>& object,
                             const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1023, 1)
{
    const auto proxy = manager ? manager->Proxy() : nullptr;
    const auto model = proxy ? proxy->Model() : nullptr;
    // An object without a position property gets no modifier: the icon is still drawn, but a drag
    // writes nothing.
    if (object->PositionPropertyName())
        AddPropertyModifier(PropertyModifier::Create(object->PositionPropertyName(),
                                                     QCoreApplication::translate("OriginControl", "Position"),
                                                     object->ObjectAsAny(), object->DataType(), model));
    std::set<int> views{2, 3, 4, 5, 6, 7, 8};
    const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&object->GetObject());
    if (layer && *layer && (*layer)->Type() == ledra::LayerType_Point) {
        views.insert(0);
        views.insert(1);
    }
    SetExistViews(views);
    SetDrawViews(views);
    // The rubber band asks it, and a click on its object may take it.
    SetSelectableByClick(true);
    SetPickPreferred(true);
}

int OriginControl::IconSize() const { return MarkerSize(); }

// HandleSize() / 4 is the pixel ratio, so a handle size of 8 gives a ratio of 2 and a 40 pixel
// square.
int OriginControl::HitSize() const { return static_cast<int>(HandleSize() / 4.0f * 20.0f); }

QPointF OriginControl::ViewPosition() const { return ObjectToView(ObjectPosition()); }

bool OriginControl::intersectsRect(const QRect& rect)
{
    if (!isActive())
        return false;
    const int side = HitSize();
    const QPointF p = ViewPosition();
    // The square is centred on the icon: position (100, 50) with side 20 starts at (90, 40). The
    // casts drop fractions.
    const QRect square(static_cast<int>(p.x() - side * 0.5), static_cast<int>(p.y() - side * 0.5), side, side);
    return square.intersects(rect);
}

void OriginControl::DrawIcon()
{
    const auto manager = Manager();
    if (!manager)
        return;
    const int key = IsPressed() || IsHovered() ? 1 : 0;
    const QPointF centre = GLToWidgetPoint(ViewPosition());
    const float at[2] = {static_cast<float>(centre.x()), static_cast<float>(centre.y())};
    IconSprite(IconSize(), IconSize(), at, TimelineProxy(), manager).Draw(manager->Texture(key));
}

void OriginControl::paintSelected() { DrawIcon(); }
void OriginControl::paintUnselected() { DrawIcon(); }

bool OriginControl::hitTest(int x, int y)
{
    const double side = HitSize();
    const QRectF square(x - side * 0.5, y - side * 0.5, side, side);
    return square.contains(ViewPosition());
}

bool OriginControl::isInFrontOfCamera()
{
    // Without a camera there is no near plane to be behind.
    if (!ViewCamera())
        return true;
    return IsInFrontOfNearClipPlane(ObjectPosition());
}

bool OriginControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    if (const char* name = Object()->PositionPropertyName())
        PropertyModifier::BeginEdit(name, Animation() ? Animation()->currentTime() : 0, Manager());
    return true;
}

bool OriginControl::mouseDrag(const MouseState& state)
{
    const char* name = Object()->PositionPropertyName();
    const auto& a = Animation();
    if (!name || !a)
        return true;
    const Point3 p = ObjectPosition();
    const Vector3 d3 = DragDelta3D(state.previousX, state.previousY, state.x, state.y, p);
    if (const auto camera = ViewCamera()) {
        // The step is in the parent's space, so it is added to the object's origin after the local
        // transform, and the parent transform then takes the sum to world space for the near plane
        // test. A refused step returns before ApplyDelta, so no selected object moves.
        const Point3 o = a->localTransform().TransformPoint(Point3{0.0f, 0.0f, 0.0f});
        const Point3 next{o.x + d3.x, o.y + d3.y, o.z + d3.z};
        if (!camera->IsInFrontNearClipPlane(a->parentTransform().TransformPoint(next)))
            return true;
    }
    PropertyModifier::ApplyDelta(name, DragDelta2D(state), d3, a->currentTime(), Manager());
    return true;
}

} // namespace kesp::ui::viewer
