/*
 * Passes drawing, pointer events and keys from the viewer to the controls a plug-in draws itself,
 * converted to the effect's units and time. Painting and pointer handling both lock the effect,
 * work out a fresh Placement from the current view and frame, and call the plug-in with it; only
 * the object matrix of a handled press on a behaviour effect is carried over between events.
 * Construction installs an application-wide key filter, looks up an optional reference layer, sets
 * the redraw handler and attaches the controls last. Destruction sends releases for keys still
 * held before it detaches them. Redraw requests go out through the document's signals and are
 * dropped while this thread is inside the plug-in's drawing.
 */
#include "viewer/effectcontrols/Effect2DCustomControl.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/ScopedCall.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "inspector/editors/OfxKeySymbols.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/EffectPointControls.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/textcontrols/TextEditContextMenu.h"
#include "viewer/tools/ToolMode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

namespace kesp::ui::viewer {

namespace {

using Matrix4d = qvtl::matl::QvMatrix4_64f;
using Matrix4f = qvtl::matl::QvMatrix4_32f;
using Point3d = qvtl::matl::QvPoint<3, double>;

constexpr int kBehaviourEffect = ledra::EffectInstance::BehaviorEffect;

// Runs in the constructor's initialiser list, before any check of the effect, so a null effect
// must give an ID too.
qvtl::QvID IdOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? effect->ID() : qvtl::QvID::Null();
}

int KindOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? Effect2DControl::EffectKind(*effect) : -1;
}

// Writes only the last column, so it relies on a default-constructed matrix being the identity.
Matrix4f Translation(float x, float y, float z)
{
    Matrix4f m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// Copies by flat index, which keeps the element order. Widening each factor first lets the
// products in ComputePlacement be formed in double precision.
Matrix4d ToDouble(const Matrix4f& m)
{
    Matrix4d d;
    for (int i = 0; i < 16; ++i)
        d[i] = m[i];
    return d;
}

/// Set while a plug-in draws its controls: a redraw asked for then is that drawing itself, and
/// passing it on would repaint the viewers for ever.
thread_local bool t_drawingControls = false;

/// Asks every viewer of the document to draw its controls again; from another thread the
/// request is queued to the GUI thread.
void RedrawControls(const std::weak_ptr<common::KespSignals>& hub)
{
    // The flag belongs to one thread, so a request made on another thread during the drawing still
    // gets through.
    if (t_drawingControls)
        return;
    // The hub is held weakly: once the document's signals are gone, a late request does nothing.
    const auto hubNow = hub.lock();
    if (!hubNow)
        return;
    if (QThread::currentThread() == hubNow->thread()) {
        emit hubNow->RenderControls();
        return;
    }
    // The queued call captures the weak pointer, not hubNow, so a waiting request does not keep
    // the hub alive. It locks again on delivery because the hub may have gone in between.
    QMetaObject::invokeMethod(
        hubNow.get(),
        [hub] {
            if (const auto queued = hub.lock())
                emit queued->RenderControls();
        },
        Qt::QueuedConnection);
}

// Null means that the effect's timeline is not a composite shot, or that there is no project. The
// size and time functions below then fall back to the editing sequence.
std::shared_ptr<ledra::CompositionAsset> ParentShotOf(const common::CommonModel* model,
                                                      const ledra::EffectInstance& effect)
{
    const auto& project = model ? model->Project() : nullptr;
    if (!project)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(effect.ParentTimelineID()));
}

} // namespace

// Every key of the application goes to the plug-in first. A key typed into a window reaches
// the filter once for the window and again for the widget it is forwarded to, then for each
// parent it propagates to; the plug-in is offered it once.
class Effect2DCustomControl::EventFilter : public QObject {
public:
    explicit EventFilter(Effect2DCustomControl* control)
        : m_control(control)
    {
    }

    // Returning true stops the event before its target sees it, which happens only when the
    // plug-in consumed the key. A repeated delivery is passed on without asking the plug-in again.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsFirstDelivery(object, key)) {
                const bool consumed =
                    type == QEvent::KeyPress ? m_control->KeyPressed(key) : m_control->KeyReleased(key);
                if (consumed)
                    return true;
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    // Tells a new key from another delivery of the same one. For a key typed into window W with
    // focus widget F inside parent P, W returns true and sets m_forwardPending, F clears it and
    // returns false, and P returns false as an ancestor of F.
    bool IsFirstDelivery(QObject* object, QKeyEvent* event)
    {
        if (object->isWindowType()) {
            m_lastEvent = event;
            m_lastWidget = nullptr;
            m_forwardPending = true;
            return true;
        }
        // An object that is neither a window nor a widget is passed over without touching the
        // state, so the sequence being followed is not broken.
        if (!object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        // An equal address does not prove it is the same event, since a later one can be created
        // at the same place. That is why the order of the receivers is tested as well.
        if (event == m_lastEvent) {
            // The window's event forwarded to its focus widget, or an ignored key passed on to
            // a parent: offered already.
            if (m_forwardPending) {
                m_forwardPending = false;
                m_lastWidget = widget;
                return false;
            }
            // Propagation only climbs, so a receiver that is not an ancestor of the last one is
            // taken as the start of a new key.
            if (m_lastWidget && widget != m_lastWidget && widget->isAncestorOf(m_lastWidget)) {
                m_lastWidget = widget;
                return false;
            }
        }
        m_lastEvent = event;
        m_lastWidget = widget;
        m_forwardPending = false;
        return true;
    }

    // Not owned: the control owns this filter and destroys it in its own destructor, so the
    // pointer outlasts its use.
    Effect2DCustomControl* m_control;
    // Kept for comparing addresses only. The event may be long gone and must not be dereferenced.
    const QKeyEvent* m_lastEvent = nullptr;
    // Becomes null when the widget is deleted, so the ancestor test never gets a dangling pointer.
    QPointer<QWidget> m_lastWidget;
    bool m_forwardPending = false;
};

namespace {

// Carries a request for the plug-in's menu until it is shown. Both references are weak, so an open
// menu request keeps neither the effect nor the manager alive, and Show does nothing once either
// is gone.
class EffectContextMenu : public AbstractContextMenu {
public:
    EffectContextMenu(const std::shared_ptr<ControlManager>& context,
                      const std::shared_ptr<ledra::EffectInstance>& effect)
        : m_context(context)
        , m_effect(effect)
    {
    }

    void Show() override
    {
        const auto context = m_context.lock();
        const auto effect = m_effect.lock();
        if (!context || !effect)
            return;
        const auto plugin = effect->Plugin();
        if (!plugin)
            return;
        const auto proxy = context->Proxy();
        const auto model = proxy ? proxy->Model() : nullptr;
        // The time is worked out when the menu is shown, so a frame change since the menu object
        // was made is taken into account.
        plugin->ShowContextMenu(*effect, EffectRelativeFrame(model.get(), *effect));
    }

private:
    std::weak_ptr<ControlManager> m_context;
    std::weak_ptr<ledra::EffectInstance> m_effect;
};

} // namespace

// A composite shot wins over the editing sequence. Without either the size is 0, and callers must
// be ready for that.
int EffectTimelineWidth(const common::CommonModel* model, const ledra::EffectInstance& effect)
{
    if (!model || !model->Project())
        return 0;
    if (const auto shot = ParentShotOf(model, effect))
        return shot->Width();
    const auto& sequence = model->Project()->Sequence();
    return sequence ? sequence->Settings().Width() : 0;
}

int EffectTimelineHeight(const common::CommonModel* model, const ledra::EffectInstance& effect)
{
    if (!model || !model->Project())
        return 0;
    if (const auto shot = ParentShotOf(model, effect))
        return shot->Settings().Height();
    const auto& sequence = model->Project()->Sequence();
    return sequence ? sequence->Settings().Height() : 0;
}

// The parent ID names a layer when the effect lives in a composite shot and a visual object of the
// sequence otherwise, and each is measured against its own timeline's current frame. A parent that
// is not found gives 0, which callers cannot tell from a real time of 0.
int EffectRelativeFrame(const common::CommonModel* model, const ledra::EffectInstance& effect)
{
    if (!model || !model->Project())
        return 0;
    const auto& project = model->Project();
    if (const auto shot = ParentShotOf(model, effect)) {
        const auto layer = shot->FindLayerByID(effect.ParentID());
        if (!layer)
            return 0;
        return static_cast<int>(layer->GlobalFrameToRelativeTime(shot->CurrentFrame(), project->Assets()));
    }
    const auto& sequence = project->Sequence();
    const auto clip = sequence ? sequence->FindVisualObjectByID(effect.ParentID()) : nullptr;
    if (!clip)
        return 0;
    return static_cast<int>(
        clip->GlobalFrameToRelativeTime(sequence->CurrentFrame(), sequence->Settings().FrameRate()));
}

// Transforms the centre and the points one unit to the right of it and one unit along y, and
// inverts the distances. A matrix that halves sizes turns one unit into 0.5 pixel, so the result
// is 2.0 units per pixel. Under perspective the scale differs over the picture, and this is its
// value at the centre.
QPointF CustomControlPixelScale(const Matrix4d& drawing, int width, int height)
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const Point3d c = drawing.TransformPoint(Point3d{cx, cy, 0.0});
    const Point3d x = drawing.TransformPoint(Point3d{cx + 1.0, cy, 0.0});
    const Point3d y = drawing.TransformPoint(Point3d{cx, cy + 1.0, 0.0});
    const auto length = [](const Point3d& a, const Point3d& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    const double lx = length(x, c);
    const double ly = length(y, c);
    // A direction flattened to a point has length 0. It yields 0 here in place of a division by
    // zero.
    return QPointF(lx > 0.0 ? 1.0 / lx : 0.0, ly > 0.0 ? 1.0 / ly : 0.0);
}

Effect2DCustomControl::Effect2DCustomControl(const std::shared_ptr<TimelineObject>& object,
                                             const std::shared_ptr<ControlManager>& manager,
                                             const std::shared_ptr<ledra::EffectInstance>& effect)
    : Control(manager, object, IdOf(effect), KindOf(effect), 1011, 102)
    , m_effect(effect)
{
    // Both pointers are tested first because the call dereferences them.
    m_usesCanvasSpace = effect && object && UsesCanvasSpace(*object, *effect);
    // Installed before the plug-in is looked up, so a control without a plug-in has a filter too;
    // KeyEvent then refuses each key. An event filter on the application object sees events before
    // their receivers do.
    m_keyFilter = std::make_unique<EventFilter>(this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_keyFilter.get());
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (!plugin)
        return;
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const int time = EffectRelativeFrame(model.get(), *effect);
    // Looked up once, at the time of construction. A later change of the reference property does
    // not reach this control.
    ResolveReferenceLayer(*effect, time);
    // Before the attach, so that the plug-in's controls know where their redraws go.
    const auto document = proxy ? proxy->Document() : nullptr;
    if (document && document->Signals()) {
        std::weak_ptr<common::KespSignals> hub = document->Signals();
        // The handler captures the hub and not this control, so it can still be called after the
        // control is destroyed.
        effect->SetRedrawControlsHandler([hub] { RedrawControls(hub); });
    }
    // Comes last because the plug-in may ask for a redraw or rely on the control's state while it
    // attaches.
    plugin->AttachCustomControls(*effect, 0, time);
}

// The order matters: releases for held keys, then the detach, then the filter. With the effect or
// its plug-in already gone there is nobody to tell, and only the filter is removed.
Effect2DCustomControl::~Effect2DCustomControl()
{
    if (const auto effect = m_effect.lock()) {
        if (const auto plugin = effect->Plugin()) {
            const auto proxy = TimelineProxy();
            const auto model = proxy ? proxy->Model() : nullptr;
            const int time = model ? EffectRelativeFrame(model.get(), *effect) : 0;
            // A key whose press went to the controls gets its release before they go (Escape
            // deselects the effect on its press, taking this control with it): the plug-in
            // never keeps a key it thinks is held.
            for (const HeldKey& held : m_heldKeys)
                plugin->CustomControlsKeyEvent(*effect, 0, time, 1, held.symbol, held.text);
            plugin->DetachCustomControls(*effect, 0, time);
        }
    }
    // The application object may already be gone when the control is destroyed late. The filter
    // calls into this control, so it goes before the members it uses.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_keyFilter.get());
    m_keyFilter.reset();
    m_referenceAnimation.reset();
}

// The plug-in names a property holding a layer ID, and the object with that ID is sought beside
// the control's own: among the sequence's clips for a clip, in the parent shot for a layer. Each
// early return leaves m_referenceAnimation null, and ObjectMatrix then uses the object's own
// animation.
void Effect2DCustomControl::ResolveReferenceLayer(ledra::EffectInstance& effect, int time)
{
    const auto plugin = effect.Plugin();
    const std::string name = plugin ? plugin->CustomControlsReferenceLayerProperty() : std::string();
    const auto properties = effect.Properties();
    const auto proxy = TimelineProxy();
    if (name.empty() || !properties || !proxy || !Object())
        return;
    const ledra::PropertyValue value = properties->ValueAtTime(name, false, time);
    // The pointer form of get returns null for a value of another type, where the reference form
    // would throw.
    const auto* id = boost::get<qvtl::QvID>(&value);
    if (!id || id->IsNull())
        return;
    std::shared_ptr<TimelineObject> reference;
    if (Object()->DataType() == common::TypeVisualClip) {
        const auto model = proxy->Model();
        const auto& sequence = model && model->Project() ? model->Project()->Sequence() : nullptr;
        if (const auto clip = sequence ? sequence->FindVisualObjectByID(*id) : nullptr)
            reference = std::make_shared<TimelineObject>(TimelineObject::Object(clip));
    } else if (const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject())) {
        // The control's own kind is the effect's, so the shot is found through the layer.
        const auto model = proxy->Model();
        const auto shot =
            *layer && model && model->Project() ? (*layer)->ParentComposition(model->Project()->Assets()) : nullptr;
        if (const auto found = shot ? shot->FindLayerByID(*id) : nullptr)
            reference = std::make_shared<TimelineObject>(TimelineObject::Object(found));
    }
    if (!reference)
        return;
    // A reference whose animation cannot be made is treated like no reference. Letting the
    // exception out would make the constructor fail.
    try {
        m_referenceAnimation = CreateObjectAnimation(reference, proxy);
    } catch (const std::exception&) {
        m_referenceAnimation.reset();
    }
}

// Builds the matrix from effect units to world. A reference layer's animation replaces the
// object's own; with neither, the matrix stays as constructed and is3D is false.
Control::Matrix4f Effect2DCustomControl::ObjectMatrix(const ledra::EffectInstance& effect, int width, int height,
                                                      bool& is3D) const
{
    const auto& animation = m_referenceAnimation ? m_referenceAnimation : Animation();
    Matrix4f m;
    is3D = false;
    if (animation) {
        // The object's space has its origin at the picture's centre; the effect measures from
        // the picture's corner.
        const float w = static_cast<float>(animation->sourceWidth() * animation->pixelAspectRatio());
        // Only the width takes the pixel aspect ratio: 1440 columns at a ratio of 4/3 make w 1920,
        // while the height stays in rows.
        const float h = static_cast<float>(animation->sourceHeight());
        m = animation->worldTransform();
        // Multiplied on the right, so the shift acts before the world transform. In a 1920 by 1080
        // picture the corner (0, 0) becomes (-960, -540), and the centre (960, 540) becomes the
        // origin.
        m *= Translation(-w * 0.5f, -h * 0.5f, 0.0f);
        is3D = animation->is3D();
    }
    // With a reference layer the full matrix is kept, rotation and scale included, even for a
    // behaviour effect.
    if (effect.Type() == kBehaviourEffect && !m_referenceAnimation) {
        // A behaviour effect follows only the object's position.
        const qvtl::matl::QvPoint<3, float> p = m.TransformPoint(
            qvtl::matl::QvPoint<3, float>{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f, 0.0f});
        // Rebuilt as a pure shift that still puts the effect's centre on p. For a 1920 by 1080
        // effect with p at (100, 50) the shift is (-860, -490), and the centre (960, 540) lands on
        // (100, 50) again.
        m = Translation(p.x - width * 0.5f, p.y - height * 0.5f, p.z);
    }
    return m;
}

// Fills the placement step by step, so after a false result some fields are set and others are
// not; callers drop it then.
bool Effect2DCustomControl::ComputePlacement(const ledra::EffectInstance& effect, Placement& placement) const
{
    const auto proxy = TimelineProxy();
    if (!proxy)
        return false;
    const auto model = proxy->Model();
    placement.time = EffectRelativeFrame(model.get(), effect);
    placement.effectWidth = EffectTimelineWidth(model.get(), effect);
    placement.effectHeight = EffectTimelineHeight(model.get(), effect);
    placement.object = ObjectMatrix(effect, placement.effectWidth, placement.effectHeight, placement.is3D);
    // The matrix of the press takes over until the release. Otherwise a drag that moves the object
    // would also move the space in which the drag is measured.
    if (m_pressMatrixValid)
        placement.object = m_pressMatrix;
    const ViewParameters view = ViewParametersOf(*proxy);
    placement.viewportWidth = view.viewWidth;
    placement.viewportHeight = view.viewHeight;
    placement.devicePixelRatio = proxy->DevicePixelRatio();
    // A view of no size has no viewport to map to.
    if (view.viewWidth <= 0 || view.viewHeight <= 0)
        return false;
    // From the view's device pixels (origin bottom left) to pixels from the viewport's centre.
    Matrix4d drawing;
    // The factors are multiplied on the right, so this shift written first is the last to act on a
    // point.
    drawing(0, 3) = -view.viewWidth * 0.5;
    drawing(1, 3) = -view.viewHeight * 0.5;
    // In canvas space the object matrix plays no part in the drawing: the origin is the canvas
    // corner, moved to its centre. PointerEvent makes the same choice, and the two must agree or
    // the controls would be hit away from where they are drawn.
    if (m_usesCanvasSpace) {
        drawing *= ToDouble(ClipEyeMatrix(false));
        drawing *= ToDouble(Translation(-view.canvasWidth * 0.5f, -view.canvasHeight * 0.5f, 0.0f));
    } else {
        drawing *= ToDouble(ClipEyeMatrix(placement.is3D));
        drawing *= ToDouble(placement.object);
    }
    placement.drawing = drawing;
    const QPointF scale = CustomControlPixelScale(drawing, placement.effectWidth, placement.effectHeight);
    placement.pixelScaleX = scale.x();
    placement.pixelScaleY = scale.y();
    // Scales pixels from the centre to the range -1 to 1. In a view 800 pixels wide the factor is
    // 0.0025, so 400 pixels right of the centre becomes 1.
    Matrix4d ndc;
    ndc(0, 0) = 2.0 / view.viewWidth;
    ndc(1, 1) = 2.0 / view.viewHeight;
    ndc *= drawing;
    // Narrowed to float only here, after the products were formed in double.
    for (int i = 0; i < 16; ++i)
        placement.viewport[static_cast<std::size_t>(i)] = static_cast<float>(ndc[i]);
    return true;
}

void Effect2DCustomControl::paintSelected()
{
    const auto effect = m_effect.lock();
    const auto plugin = effect ? effect->Plugin() : nullptr;
    Placement placement;
    if (!plugin || !ComputePlacement(*effect, placement))
        return;
    // The flag covers just the plug-in's drawing. If it stayed set, later redraw requests from
    // this thread would be dropped.
    const common::ScopedCall drawing([] { t_drawingControls = true; }, [] { t_drawingControls = false; });
    plugin->DrawCustomControls(*effect, 0, placement.time, placement.viewport.data(), placement.effectWidth,
                               placement.effectHeight, placement.pixelScaleX, placement.pixelScaleY,
                               placement.devicePixelRatio, 0.0, 0, 0, false);
}

// The controls look the same whether the effect's node is selected or not.
void Effect2DCustomControl::paintUnselected() { paintSelected(); }

// The result says whether the plug-in was asked at all, and handled says what it answered. The
// callers pass penState 1 for a left press, 2 for a left release and 0 for the rest. With cursor
// false the plug-in is given no shape to change.
bool Effect2DCustomControl::PointerEvent(const MouseState& state, int penState, double pressure, bool cursor,
                                         bool& handled)
{
    handled = false;
    const auto effect = m_effect.lock();
    const auto plugin = effect ? effect->Plugin() : nullptr;
    Placement placement;
    if (!plugin || !ComputePlacement(*effect, placement))
        return false;
    float local[2] = {0.0f, 0.0f};
    try {
        // Not null here, since ComputePlacement returns false without a proxy.
        const auto proxy = TimelineProxy();
        bool hit = false;
        if (m_usesCanvasSpace) {
            const Matrix4f toCanvas = Translation(-static_cast<float>(proxy->CanvasWidth()) * 0.5f,
                                                  -static_cast<float>(proxy->CanvasHeight()) * 0.5f, 0.0f);
            hit = ViewToTimelineObject(proxy, &toCanvas[0], state.x, state.y, false, local);
        } else {
            // Uses the matrix from the placement, so a matrix kept from the press applies to the
            // pointer as well as to the drawing.
            hit = ViewToTimelineObject(proxy, &placement.object[0], state.x, state.y, placement.is3D, local);
        }
        if (!hit)
            return false;
    } catch (const std::exception&) {
        // An object scaled to nothing has no plane to point at.
        return false;
    }
    ToolMode* tool = nullptr;
    if (const auto manager = Manager())
        tool = qobject_cast<ToolMode*>(manager->OwningToolMode());
    // Starts from the tool's present shape, so a plug-in that leaves the value alone causes no
    // cursor change below.
    int shape = tool ? static_cast<int>(tool->Cursor().shape()) : static_cast<int>(Qt::ArrowCursor);
    const int shapeBefore = shape;
    // The position in effect units is cut to whole numbers towards zero: 12.9 becomes 12 and -0.5
    // becomes 0. The view position follows separately.
    handled = plugin->CustomControlsPointerEvent(
        *effect, 0, placement.time, penState, placement.effectWidth, placement.effectHeight, placement.pixelScaleX,
        placement.pixelScaleY, placement.devicePixelRatio, static_cast<int>(local[0]), static_cast<int>(local[1]),
        pressure, state.x, state.y, placement.viewportWidth, placement.viewportHeight, placement.viewport.data(),
        cursor ? &shape : nullptr);
    if (cursor && tool && shape != shapeBefore)
        tool->SetCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
    return true;
}

bool Effect2DCustomControl::mousePress(const MouseState& state)
{
    const auto effect = m_effect.lock();
    if (!effect)
        return false;
    if (effect->Type() == kBehaviourEffect) {
        // The matrix is taken before the plug-in hears of the press, so it shows the object as it
        // was before the press had any effect.
        m_pressMatrixValid = false;
        const auto proxy = TimelineProxy();
        const auto model = proxy ? proxy->Model() : nullptr;
        bool is3D = false;
        m_pressMatrix = ObjectMatrix(*effect, EffectTimelineWidth(model.get(), *effect),
                                     EffectTimelineHeight(model.get(), *effect), is3D);
        m_pressMatrixValid = true;
    }
    bool handled = false;
    PointerEvent(state, state.pressButton == Qt::LeftButton ? 1 : 0, 1.0, false, handled);
    // The press event itself already used the matrix. It is kept for the drag only if the plug-in
    // took the press, and for other effect types the flag simply stays false.
    m_pressMatrixValid = m_pressMatrixValid && handled;
    return handled;
}

// The pen state is 0 as for hovering, so the pressure, 1 with the left button down, is what marks
// a drag.
bool Effect2DCustomControl::mouseDrag(const MouseState& state)
{
    bool handled = false;
    if (!PointerEvent(state, 0, state.leftDown ? 1.0 : 0.0, true, handled))
        return false;
    if (handled) {
        const auto proxy = TimelineProxy();
        const auto document = proxy ? proxy->Document() : nullptr;
        // Asks for a render and not just for the controls, because a handled drag may have changed
        // what the effect produces.
        if (document && document->Signals())
            emit document->Signals()->RequestRender();
    }
    return handled;
}

// The result of PointerEvent can be ignored, since handled is false whenever the plug-in was not
// reached.
bool Effect2DCustomControl::hoverTest(const MouseState& state)
{
    bool handled = false;
    PointerEvent(state, 0, 0.0, true, handled);
    return handled;
}

bool Effect2DCustomControl::mouseRelease(const MouseState& state)
{
    bool handled = false;
    PointerEvent(state, state.releaseButton == Qt::LeftButton ? 2 : 0, 0.0, false, handled);
    // Cleared after the event, so the release is still measured in the space of the press, and
    // cleared whether or not the plug-in handled it.
    m_pressMatrixValid = false;
    return handled;
}

// A double click reaches the plug-in as hovering, not as a second press.
bool Effect2DCustomControl::mouseDoubleClick(const MouseState& state) { return hoverTest(state); }

// Whether a point matters is known only to the plug-in, which answers in the pointer event itself.
bool Effect2DCustomControl::hitTest(int /*x*/, int /*y*/) { return true; }

std::shared_ptr<QObject> Effect2DCustomControl::contextMenuObject()
{
    const auto effect = m_effect.lock();
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (!plugin)
        return nullptr;
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!plugin->HasContextMenu(*effect, EffectRelativeFrame(model.get(), *effect)))
        return nullptr;
    return std::make_shared<EffectContextMenu>(Manager(), effect);
}

// Key states are 0 for a press, 1 for a release and 2 for a repeat. The list of held keys is
// updated before the plug-in is called and whatever it answers, so that the destructor knows which
// releases are owed.
bool Effect2DCustomControl::KeyEvent(QKeyEvent* event, int keyState)
{
    const auto effect = m_effect.lock();
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (!plugin || !event)
        return false;
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const int symbol = common::TypedKeyToOfxKeySym(event->key(), event->modifiers(), event->text());
    const std::string text = event->text().toUtf8().toStdString();
    // Matched by key code, because symbol and text can differ between press and release: A pressed
    // with Shift gives "A", but released after Shift it gives "a".
    const auto held = std::find_if(m_heldKeys.begin(), m_heldKeys.end(),
                                   [event](const HeldKey& key) { return key.key == event->key(); });
    // A held key arrives as 0, then pairs of 2 and 0, then 1. The first 0 adds the entry, the
    // later ones find it there, 2 leaves it alone and the final 1 removes it.
    if (keyState == 0 && held == m_heldKeys.end())
        m_heldKeys.push_back(HeldKey{event->key(), symbol, text});
    else if (keyState == 1 && held != m_heldKeys.end())
        m_heldKeys.erase(held);
    return plugin->CustomControlsKeyEvent(*effect, 0, EffectRelativeFrame(model.get(), *effect), keyState, symbol,
                                          text);
}

bool Effect2DCustomControl::KeyPressed(QKeyEvent* event) { return KeyEvent(event, 0); }
bool Effect2DCustomControl::KeyReleased(QKeyEvent* event)
{
    // A held key sends release and press pairs, both auto-repeated: the release is the repeat.
    return KeyEvent(event, event && event->isAutoRepeat() ? 2 : 1);
}

} // namespace kesp::ui::viewer
