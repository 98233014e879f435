/*
 * Shows a point property of an effect as a marker in the view and lets a drag move it. Painting
 * and hit testing run from CurrentValue through ViewPoint to the screen; a drag runs back from the
 * mouse through ValueAt to the property modifier, so the two paths must stay inverses. Both branch
 * on whether the effect measures on the canvas or on its object's plane, which the constructor
 * settles once. A press opens an undo step and an interactive change, moves write the property,
 * and EndDrag, reached from release or destruction, closes both.
 */
#include "viewer/effectcontrols/EffectPointControls.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/IconSprite.h"
#include "viewer/geometry/ViewGeometry.h"

#include <QCoreApplication>
#include <QRectF>

#include <boost/variant/get.hpp>

#include <cmath>
#include <exception>
#include <variant>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3d = qvtl::matl::QvPoint<3, double>;

// Called while the base class is initialised, before the constructor body can test the effect, so
// null must give a usable ID; KindOf answers -1 for the same reason.
qvtl::QvID IdOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? effect->ID() : qvtl::QvID::Null();
}

int KindOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? Effect2DControl::EffectKind(*effect) : -1;
}

// The object's picture size in its own space, and the offset of its centre from the whole pixel
// that values are measured from.
struct PictureFrame {
    float width = 0.0f;
    float height = 0.0f;
    // Cuts to a whole pixel: 1081 gives 540, not 540.5. Values count from that pixel while the
    // object's space is centred on the exact half, so odd sizes differ by half a pixel between the
    // two.
    float Half(float size) const { return static_cast<float>(static_cast<int>(size * 0.5f)); }
};

PictureFrame FrameOf(const AbstractObjectAnimation& animation)
{
    PictureFrame frame;
    // Widens pixels that are not square: a source 1440 wide with a ratio of 4/3 counts as 1920.
    frame.width = static_cast<float>(animation.sourceWidth() * animation.pixelAspectRatio());
    frame.height = static_cast<float>(animation.sourceHeight());
    return frame;
}

} // namespace

bool UsesCanvasSpace(const TimelineObject& object, const ledra::EffectInstance& effect)
{
    if (effect.Type() == 1)
        return true;
    // A text or grade clip of the editing sequence is drawn on the sequence's frame.
    if (const auto* clip = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&object.GetObject())) {
        // An object that holds a clip is decided here and does not reach the type 0 test below. A
        // null clip counts as an asset, which gives false.
        const auto kind = *clip ? (*clip)->ContentType() : ledra::AbstractSequenceObject::Content_Asset;
        return object.DataType() == 1203
            && (kind == ledra::AbstractSequenceObject::Content_Text
                || kind == ledra::AbstractSequenceObject::Content_Grade);
    }
    if (effect.Type() != 0)
        return false;
    const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&object.GetObject());
    if (!layer || !*layer)
        return false;
    switch (static_cast<int>(common::DataUtilities::LayerDataType((*layer)->Type()))) {
    case 1501:
    case 1504:
    case 1506:
    case 1507: return true;
    default: return false;
    }
}

EffectPointControlBase::EffectPointControlBase(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager,
                                               const std::shared_ptr<ledra::EffectInstance>& effect,
                                               const std::shared_ptr<common::TreeItem>& row, bool threeD)
    : Control(manager, object, IdOf(effect), KindOf(effect), threeD ? 1010 : 1009, threeD ? 101 : 100)
    , m_effect(effect)
    , m_row(row)
    , m_threeD(threeD)
{
    m_usesCanvasSpace = effect && object && UsesCanvasSpace(*object, *effect);
    // Without an effect or a row there is no modifier. CurrentValue is then empty, so nothing is
    // drawn or hit and a press is refused.
    if (effect && row) {
        const QString label =
            QCoreApplication::translate(threeD ? "Effect2DPoint3DControl" : "Effect2DPointControl", "Position");
        m_modifier = PropertyModifier::CreateForObject(row->PropertyKey().c_str(), label, effect->ID(), 1900,
                                                       manager ? manager->Proxy() : nullptr);
    }
}

EffectPointControlBase::~EffectPointControlBase()
{
    // A drag cut short by a rebuild still closes its undo step.
    EndDrag();
}

void EffectPointControlBase::EndDrag()
{
    if (!m_inTransaction)
        return;
    // Cleared first, so the destructor finds nothing left to end after a normal release.
    m_inTransaction = false;
    // Closes in the reverse order of the press. An effect that has gone is skipped, but the undo
    // step still closes if the document can be reached.
    if (const auto effect = m_effect.lock())
        effect->EndInteractiveChange(0);
    const auto model = m_modifier ? m_modifier->Model() : nullptr;
    if (const auto document = model ? model->Document() : nullptr)
        document->CommandProcessor().EndTransaction();
}

bool EffectPointControlBase::RowShown() const
{
    const auto row = m_row.lock();
    return row && (row->State() & common::TreeItem::StateVisible) != 0;
}

std::string EffectPointControlBase::PropertyName() const
{
    return m_modifier ? m_modifier->PropertyName() : std::string();
}

int EffectPointControlBase::HitSide() const
{
    const auto proxy = TimelineProxy();
    // The cast drops the fraction: a ratio of 1.5 gives 30, and 1.33 gives 26.
    return static_cast<int>((proxy ? proxy->DevicePixelRatio() : 1.0) * 20.0);
}

std::optional<Control::Point3> EffectPointControlBase::CurrentValue() const
{
    const auto& animation = Animation();
    // The modifier is owned here and can outlive the row, so the row is tested as well.
    if (!m_modifier || !animation || m_row.expired())
        return std::nullopt;
    const ledra::PropertyValue value = m_modifier->ValueAtTime(animation->currentTime());
    // The variant must hold the type of the control's own kind; a 2D value in a 3D control counts
    // as no point.
    if (m_threeD) {
        if (const auto* p = boost::get<Point3>(&value))
            return *p;
        return std::nullopt;
    }
    if (const auto* p = boost::get<Point2>(&value))
        return Point3{p->x, p->y, 0.0f};
    return std::nullopt;
}

Control::Point3 EffectPointControlBase::WorldPoint(const Point3& value) const
{
    // The object branch below dereferences Animation(), so callers first need a value from
    // CurrentValue, which is empty without an animation.
    if (m_usesCanvasSpace)
        return Point3{value.x, value.y, m_threeD ? value.z : 0.0f};
    const auto& animation = Animation();
    // With a width of 1081 and x = 10, local x becomes 540 + 10 - 540.5 = 9.5.
    const PictureFrame frame = FrameOf(*animation);
    // From the picture's corner to its centre, the origin of the object's space.
    const Point3 local{frame.Half(frame.width) + value.x - frame.width * 0.5f,
                       frame.Half(frame.height) + value.y - frame.height * 0.5f, m_threeD ? value.z : 0.0f};
    return animation->worldTransform().TransformPoint(local);
}

std::optional<QPointF> EffectPointControlBase::ViewPoint() const
{
    const auto value = CurrentValue();
    if (!value)
        return std::nullopt;
    if (!m_usesCanvasSpace)
        return ObjectToView(WorldPoint(*value));
    const auto proxy = TimelineProxy();
    const ViewMapping mapping = MakeViewMapping();
    if (!proxy || !mapping.valid)
        return std::nullopt;
    const auto s = CanvasToViewScale();
    const float cw = static_cast<float>(proxy->CanvasWidth());
    const float ch = static_cast<float>(proxy->CanvasHeight());
    // Values are scaled about the canvas's whole centre pixel: on a canvas 1920 wide with a scale
    // of 0.5, x = 100 lands at 960 + 50 = 1010. The z of a 3D point does not move its marker here.
    const Point3d canvas{static_cast<int>(cw * 0.5f) + value->x * s.x, static_cast<int>(ch * 0.5f) + value->y * s.y,
                         0.0};
    const Point3d view = mapping.canvasToView.TransformPoint(canvas);
    // The mapping's y runs up and the view point's runs down: in a view 600 high, 100 becomes 500.
    return QPointF(view.x, mapping.view.viewHeight - view.y);
}

// Inverse of ViewPoint. The current value supplies the depth, which a mouse position alone cannot
// give. After false, value and world must not be used.
bool EffectPointControlBase::ValueAt(int x, int y, const Point3& current, Point3& value, Point3& world) const
{
    const auto& animation = Animation();
    if (!animation)
        return false;
    try {
        if (m_usesCanvasSpace) {
            const auto proxy = TimelineProxy();
            const ViewMapping mapping = MakeViewMapping();
            if (!proxy || !mapping.valid)
                return false;
            const Point3d c =
                mapping.ViewToCanvas().TransformPoint(Point3d{double(x), mapping.view.viewHeight - double(y), 0.0});
            const auto s = CanvasToViewScale();
            if (s.x == 0.0f || s.y == 0.0f)
                return false;
            const float cw = static_cast<float>(proxy->CanvasWidth());
            const float ch = static_cast<float>(proxy->CanvasHeight());
            // Undoes the scaling in ViewPoint: (1010 - 960) / 0.5 gives back 100.
            value = Point3{(static_cast<float>(c.x) - static_cast<int>(cw * 0.5f)) / s.x,
                           (static_cast<float>(c.y) - static_cast<int>(ch * 0.5f)) / s.y, current.z};
            world = Point3{value.x, value.y, m_threeD ? value.z : 0.0f};
            return true;
        }
        const PictureFrame frame = FrameOf(*animation);
        float local[3] = {0.0f, 0.0f, 0.0f};
        if (m_threeD) {
            if (!ViewToTimelineObject(TimelineProxy(), animation, x, y, local, current.z))
                return false;
        } else if (!ViewToObject(x, y, local)) {
            return false;
        }
        // Back from the object's centre to its corner, then to the whole pixel at the centre.
        const float px = local[0] + frame.width * 0.5f;
        const float py = local[1] + frame.height * 0.5f;
        // Undoes the shift in WorldPoint: with a width of 1081, local x 9.5 gives px 550, and 550
        // - 540 is 10 again.
        value = Point3{px - frame.Half(frame.width), py - frame.Half(frame.height), m_threeD ? local[2] : 0.0f};
        // Uses the local point from before the corner shift, because the transform works from the
        // object's centre.
        world = animation->worldTransform().TransformPoint(Point3{local[0], local[1], local[2]});
        return true;
    } catch (const std::exception&) {
        // A layer scaled to nothing has no plane to map onto: the move writes nothing.
        return false;
    }
}

bool EffectPointControlBase::hitTest(int x, int y)
{
    // Asks Takes rather than RowShown, so a selected 2D point can still be hit when its row is
    // hidden.
    if (!Takes())
        return false;
    const auto at = ViewPoint();
    if (!at)
        return false;
    const double side = HitSide();
    // Centred on the marker with its edges included: a side of 20 around x = 100 takes presses
    // from 90 to 110.
    const QRectF square(at->x() - side * 0.5, at->y() - side * 0.5, side, side);
    return x >= square.left() && x <= square.right() && y >= square.top() && y <= square.bottom();
}

bool EffectPointControlBase::isInFrontOfCamera()
{
    if (!Takes())
        return false;
    if (!ViewCamera())
        return true;
    const auto value = CurrentValue();
    return value && IsInFrontOfNearClipPlane(WorldPoint(*value));
}

void EffectPointControlBase::Draw()
{
    const auto manager = Manager();
    if (!manager || !RowShown())
        return;
    const auto at = ViewPoint();
    if (!at)
        return;
    const int key = IsPressed() || IsHovered() ? 1 : 0;
    const QPointF centre = GLToWidgetPoint(*at);
    const float position[2] = {static_cast<float>(centre.x()), static_cast<float>(centre.y())};
    IconSprite(MarkerSize(), MarkerSize(), position, TimelineProxy(), manager).Draw(manager->Texture(key));
}

void EffectPointControlBase::paintSelected() { Draw(); }
void EffectPointControlBase::paintUnselected() { Draw(); }

bool EffectPointControlBase::mousePress(const MouseState& state)
{
    // RowShown is tested besides hitTest because a selected 2D control passes hitTest with a
    // hidden row, and such a row must not start a drag.
    if (!RowShown() || !hitTest(state.x, state.y) || !m_modifier || !Animation())
        return false;
    const int frame = Animation()->currentTime();
    m_modifier->SetStart(m_modifier->ValueAtTime(frame), frame);
    const auto effect = m_effect.lock();
    const auto row = m_row.lock();
    const auto model = m_modifier->Model();
    const auto document = model ? model->Document() : nullptr;
    // The flag keeps a second press without a release from opening another step, since EndDrag
    // closes just one.
    if (effect && row && document && !m_inTransaction) {
        const QString text = QString::fromStdWString(effect->Name()) + QStringLiteral(" effect: Moved ") + row->Label();
        document->CommandProcessor().BeginTransaction(text);
        effect->BeginInteractiveChange(0);
        m_inTransaction = true;
    }
    return true;
}

bool EffectPointControlBase::mouseDrag(const MouseState& state)
{
    if (!Takes())
        return false;
    const auto current = CurrentValue();
    if (!current || !m_modifier)
        return true;
    Point3 value;
    Point3 world;
    if (!ValueAt(state.x, state.y, *current, value, world))
        return true;
    // A move that would take the point behind the near plane is dropped, and the last written
    // value stays.
    if (ViewCamera() && !IsInFrontOfNearClipPlane(world))
        return true;
    // The type written must match the one CurrentValue reads, or the marker would vanish after the
    // first move.
    if (m_threeD)
        m_modifier->SetValue(ledra::PropertyValue(value));
    else
        m_modifier->SetValue(ledra::PropertyValue(Point2{value.x, value.y}));
    return true;
}

bool EffectPointControlBase::mouseRelease(const MouseState&)
{
    if (!Takes())
        return false;
    EndDrag();
    return true;
}

Effect2DPointControl::Effect2DPointControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager,
                                           const std::shared_ptr<ledra::EffectInstance>& effect,
                                           const std::shared_ptr<common::TreeItem>& row)
    : EffectPointControlBase(object, manager, effect, row, false)
{
}

// The flag makes the base read and write three floats. Takes is not overridden, so a hidden row
// stops this control even while it is selected.
Effect2DPoint3DControl::Effect2DPoint3DControl(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager,
                                               const std::shared_ptr<ledra::EffectInstance>& effect,
                                               const std::shared_ptr<common::TreeItem>& row)
    : EffectPointControlBase(object, manager, effect, row, true)
{
}

} // namespace kesp::ui::viewer
