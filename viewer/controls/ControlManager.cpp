/*
 * Keeps a view's controls and routes mouse and key input to them. Top-level controls are held
 * strongly in the owned set, while the registered set knows them and their descendants weakly; a
 * cached order derived from the registered set decides who is asked first. Mouse handlers work on
 * a snapshot from SortedControls and stop at the first control that takes the event, while key
 * input walks the owned set. A press hides siblings of the pressed control and a release brings
 * them back. Input is refused while playback runs, and registration changes must mark the cached
 * order dirty.
 */
#include <GL/glew.h>

#include "viewer/controls/ControlManager.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "engines/kivo/CursorUtilities.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/TimelineProxy.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManagerBuild.h"
#include "viewer/controls/GeometryPass.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/view/VBOCache.h"
#include "widgets/TipLabel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <set>
#include <unordered_map>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitCrosshairImages() { Q_INIT_RESOURCE(Crosshairs); }

namespace kesp::ui::viewer {

namespace {

using ControlPtr = std::shared_ptr<Control>;
using WeakControl = std::weak_ptr<Control>;

// Restores the manager's busy flag however the routing ends.
class BusyGuard {
public:
    // The earlier value is kept so that nested routing works: an inner guard finds true and
    // restores true, and only the outermost one puts the flag back to false.
    explicit BusyGuard(bool& busy)
        : m_busy(busy)
        , m_previous(busy)
    {
        m_busy = true;
    }
    ~BusyGuard() { m_busy = m_previous; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_busy;
    bool m_previous;
};

void HideTipSoon()
{
    // Gives a visible tip an empty text instead of closing it, and does nothing when no tip is
    // showing.
    auto* tip = common::TipLabel::Instance();
    if (tip && tip->isVisible())
        common::TipLabel::ShowText(QPoint(), QString(), tip);
}

void CloseTipNow()
{
    if (auto* tip = common::TipLabel::Instance()) {
        // Deletion is left to the event loop, so the label survives any of its own handlers that
        // are still running.
        tip->close();
        tip->deleteLater();
    }
}

// The cheap flags first: the active test reads the object's time and the view.
bool PassesFilters(const Control& control, int filters)
{
    // Each set bit adds a condition and unset bits are ignored, so a filter value of 0 lets any
    // control through.
    if ((filters & ControlManager::FilterSelected) && !control.isSelected())
        return false;
    if ((filters & ControlManager::FilterSelectableByClick) && !control.SelectableByClick())
        return false;
    if ((filters & ControlManager::FilterActive) && !control.isActive())
        return false;
    return true;
}

// Looks below the control only; callers test the control's own pressed flag separately.
bool ChildSubtreePressed(const Control& control)
{
    for (const auto& child : control.Children()) {
        if (child->IsPressedInTree())
            return true;
    }
    return false;
}

std::shared_ptr<qvtl::gl::QvTexture> UploadImage(const QString& path, double ratio)
{
    // ARGB32 pixels lie in memory as B, G, R, A on little-endian machines, which is why the upload
    // names GL_BGRA with unsigned bytes. The target GL context must be current. An image that
    // fails to load gives a null texture.
    const QImage image =
        common::KespApplication::LoadPixmap(path, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, image.width(), image.height(), GL_BGRA,
                                                 GL_UNSIGNED_BYTE, image.bytesPerLine(), image.constBits(), GL_NEAREST);
}

} // namespace

struct ControlManager::Private {
    // A QPointer, so it turns null by itself when the tool is destroyed.
    QPointer<QObject> toolMode;
    // Stays null when the document has no render context; the destructor then has no context in
    // which to delete textures.
    std::shared_ptr<qvtl::gl::QvRenderContext> savedContext;
    std::weak_ptr<TimelineProxy> proxy;
    QHash<int, std::shared_ptr<qvtl::gl::QvTexture>> textures;
    // Ordered by pointer value, so walking this set says nothing about priority or drawing order.
    std::set<ControlPtr> owned;
    /// The owned controls of each object, in the order of `owned`.
    std::unordered_map<qvtl::QvID, std::set<ControlPtr>> ownedByObject;
    // Compared by ownership, not by address, so an entry can still be found and erased after its
    // control has expired.
    std::set<WeakControl, std::owner_less<WeakControl>> registered;
    /// How many registered controls show each object (a control's object never changes).
    std::unordered_map<qvtl::QvID, int> registeredPerObject;
    // Cached results of SortedControls, valid while orderDirty is false. They are weak so that the
    // cache keeps no control alive.
    std::vector<WeakControl> reversedOrder;
    std::vector<WeakControl> sortedOrder;
    bool busy = false;
    // Written only through SetPressed; the routing below uses the pressed flags of the controls
    // themselves.
    bool pressed = false;
    std::map<int, int> controlTypes;
    bool orderDirty = true;
    QTimer hoverTimer;
    QPoint tipPosition;
    QString tipText;
    ControlDrawResources drawResources;
};

ControlManager::ControlManager(const std::shared_ptr<TimelineProxy>& proxy)
    : d(std::make_unique<Private>())
{
    // The static makes the resource registration run once per process, however many managers are
    // created.
    static const bool imagesReady = (InitCrosshairImages(), true);
    (void)imagesReady;
    // Only the document's render context is kept: a context merely current now may belong to a
    // view that goes before this manager.
    d->proxy = proxy;
    const auto document = proxy ? proxy->Document() : nullptr;
    if (document && document->RenderContext()) {
        // MakeCurrent must come first: Current then returns the document's context, and the
        // uploads below go into it.
        document->RenderContext()->MakeCurrent();
        d->savedContext = qvtl::gl::QvRenderContext::Current();
        const double ratio = proxy->DevicePixelRatio();
        d->textures.insert(0, UploadImage(QStringLiteral(":/images/images/crosshairs.png"), ratio));
        d->textures.insert(1, UploadImage(QStringLiteral(":/images/images/crosshairs-hover.png"), ratio));
        // glFinish blocks until the uploads are complete, so the textures are ready before the
        // constructor goes on.
        glFlush();
        glFinish();
    }
    // Single shot, and restarted by each move over a control with a tip, so the tip appears once
    // the pointer has rested for 300 ms.
    d->hoverTimer.setSingleShot(true);
    d->hoverTimer.setInterval(300);
    connect(&d->hoverTimer, &QTimer::timeout, this, &ControlManager::ShowHoverTip);
}

ControlManager::~ControlManager()
{
    bool current = false;
    if (d->savedContext && d->savedContext->Context()) {
        // An exception leaving a destructor would end the program, so a failed switch is logged
        // and the flag stays false, which selects the branch that keeps the textures.
        try {
            d->savedContext->MakeCurrent();
            current = true;
        } catch (const std::exception& e) {
            qWarning() << "Control manager: GL clean-up skipped:" << e.what();
        }
    }
    if (current) {
        glFlush();
        glFinish();
        d->textures.clear();
        d->drawResources.vertexCache.reset();
        d->drawResources.canvasTexture.reset();
        glFlush();
        glFinish();
    } else {
        // Without the context the textures cannot be deleted: they are kept (their names end
        // with the context) rather than deleted through whatever context is current.
        static auto* const abandoned = new std::vector<std::shared_ptr<qvtl::gl::QvTexture>>;
        // The vector is allocated once and never deleted, so static destruction at exit does not
        // run the texture destructors either.
        for (const auto& texture : d->textures)
            abandoned->push_back(texture);
        d->textures.clear();
    }
    // The controls unregister from a manager that is going away: drop them while it still exists.
    d->ownedByObject.clear();
    // With the per-object index already empty, this releases the manager's last references. Left
    // to Private's own destruction, the registered set and its counts, declared later, would be
    // destroyed before the controls.
    d->owned.clear();
}

std::shared_ptr<TimelineProxy> ControlManager::Proxy() const { return d->proxy.lock(); }
QObject* ControlManager::OwningToolMode() const { return d->toolMode.data(); }
void ControlManager::SetOwningToolMode(QObject* tool) { d->toolMode = tool; }

// Takes shared ownership as well as registering. Registering the same control twice adds no second
// entry, but it is activated again. The owned set and its per-object index must change together.
void ControlManager::Register(const ControlPtr& control)
{
    if (!control)
        return;
    if (d->owned.insert(control).second)
        d->ownedByObject[control->ObjectId()].insert(control);
    RegisterWeak(control);
    control->setActive(true);
}

void ControlManager::RegisterWeak(const ControlPtr& control)
{
    // The count rises only for a new entry, which keeps it equal to the number of registered
    // controls for that object.
    if (d->registered.insert(control).second)
        ++d->registeredPerObject[control->ObjectId()];
    d->orderDirty = true;
}

// The count is lowered only if the control was really registered; otherwise HasControlFor could
// turn false while another control still shows the object. The order must be marked dirty here,
// because SortedControls would throw on a cached entry whose control has since died.
void ControlManager::UnregisterWeak(const ControlPtr& control)
{
    if (d->registered.erase(control) != 0)
        ForgetObjectOf(*control);
    d->orderDirty = true;
}

void ControlManager::ForgetObjectOf(const Control& control)
{
    const auto count = d->registeredPerObject.find(control.ObjectId());
    // An entry is erased when its count reaches 0, so its presence alone answers HasControlFor.
    // With two controls on an object, the first removal leaves 1 and the second erases the entry.
    if (count != d->registeredPerObject.end() && --count->second <= 0)
        d->registeredPerObject.erase(count);
}

// Covers weakly registered controls as well as owned ones.
bool ControlManager::HasControlFor(const qvtl::QvID& id) const
{
    return d->registeredPerObject.find(id) != d->registeredPerObject.end();
}

// Takes out one owned control per call, the first in pointer order, even if the object has
// several; RebuildAll copes by calling it again. An object with no owned control is left as it is.
void ControlManager::RemoveControlsForObject(const qvtl::QvID& id)
{
    const auto found = d->ownedByObject.find(id);
    if (found == d->ownedByObject.end())
        return;
    // This copy keeps the control alive while the containers are updated. Empty sets are erased
    // from the index below, so begin() is valid for any entry found.
    ControlPtr control = *found->second.begin();
    found->second.erase(found->second.begin());
    if (found->second.empty())
        d->ownedByObject.erase(found);
    d->owned.erase(control);
    if (d->registered.erase(control) != 0)
        ForgetObjectOf(*control);
    d->orderDirty = true;
    // Released last: the control's destructor may unregister its subtree, and it then meets
    // containers that are already consistent.
    control.reset();
}

void ControlManager::RebuildAll()
{
    // Drop every owned control in drawing order; each takes its registered subtree with it.
    // The order is sorted once a round: controls that an earlier removal of the round took
    // along are skipped, and rounds go on until one removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        std::vector<WeakControl> order;
        {
            // The strong pointers live only in this block. If they outlasted it, removed controls
            // would stay alive through the loop and their subtrees would not be unregistered in
            // time for the test below.
            const auto sorted = SortedControls(0);
            order.assign(sorted.begin(), sorted.end());
        }
        for (const auto& weak : order) {
            if (d->registered.count(weak) == 0)
                continue;
            qvtl::QvID id;
            // The locked pointer goes out of scope with the if statement, so it cannot delay the
            // control's destruction in the removal that follows.
            if (const ControlPtr control = weak.lock())
                id = control->ObjectId();
            else
                continue;
            // A visit counts only if the registered set shrank, so weakly held controls whose
            // object owns nothing cannot keep the rounds going. If A and B show one object and B
            // has the lower pointer, visiting A removes B, B is then skipped, and A goes in the
            // next round.
            const auto before = d->registered.size();
            RemoveControlsForObject(id);
            if (d->registered.size() != before)
                removed = true;
        }
    }
    BuildTimelineControls(*this);
}

// Returns strong pointers in hit-test order, or in the reverse order for 1. Callers loop over this
// copy, so a handler may register or remove controls without upsetting the loop or destroying the
// control being called. Converting an expired weak pointer throws std::bad_weak_ptr, so controls
// must unregister before they die.
std::vector<ControlPtr> ControlManager::SortedControls(int order)
{
    if (d->orderDirty) {
        std::vector<ControlPtr> controls;
        controls.reserve(d->registered.size());
        for (const auto& weak : d->registered)
            controls.push_back(ControlPtr(weak));
        // Control::compare is not a strict weak order: a control without a row compares equal to
        // every other of its priority, while those compare by row. std::sort needs one (with
        // anything else it may read outside the range), so the controls are sorted by a total
        // order that refines compare: priority, then the row (larger first, no row last), then
        // the control type (larger first).
        struct Keyed {
            int priority;
            int row;
            int type;
            ControlPtr control;
        };
        // Rows are looked up once per control here, not in each comparison. For equal priorities,
        // rows 2, -1 and 4 sort as 4, 2, -1. Controls equal in all three keys come out in no
        // particular order.
        std::vector<Keyed> keyed;
        keyed.reserve(controls.size());
        for (const auto& control : controls)
            keyed.push_back({control->Priority(), control->objectIndex(), control->ControlType(), control});
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.priority != b.priority)
                return a.priority < b.priority;
            if (a.row != b.row)
                return a.row > b.row;
            return a.type > b.type;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            controls[i] = std::move(keyed[i].control);
        d->sortedOrder.assign(controls.begin(), controls.end());
        d->reversedOrder.assign(controls.rbegin(), controls.rend());
        d->orderDirty = false;
    }
    const auto& source = order == 1 ? d->reversedOrder : d->sortedOrder;
    std::vector<ControlPtr> result;
    result.reserve(source.size());
    for (const auto& weak : source)
        result.push_back(ControlPtr(weak));
    return result;
}

// The first match in hit-test order wins, which is the control drawn last among those hit. Filters
// run before the hit test, so rejected controls are not tested. Returns null when nothing is hit.
ControlPtr ControlManager::ControlAt(int x, int y, int filters)
{
    // Every control of a layer reads the same layer and view geometry: made once per hit test.
    const GeometryPass pass;
    for (const auto& control : SortedControls(0)) {
        if (PassesFilters(*control, filters) && control->hitTest(x, y))
            return control;
    }
    return nullptr;
}

std::vector<ControlPtr> ControlManager::ControlsOfType(int controlType, int filters)
{
    std::vector<ControlPtr> result;
    for (const auto& control : SortedControls(0)) {
        // Type 1000 stands for any type, leaving only the filters to decide.
        if ((controlType == 1000 || control->ControlType() == controlType) && PassesFilters(*control, filters))
            result.push_back(control);
    }
    return result;
}

// No filter applies here, so inactive and unselected controls are returned too.
std::vector<ControlPtr> ControlManager::MaskPointControlsFor(const qvtl::QvID& id)
{
    std::vector<ControlPtr> result;
    for (const auto& control : SortedControls(0)) {
        if (control->ControlType() == 1032 && control->ObjectId() == id)
            result.push_back(control);
    }
    return result;
}

// Collects at most one modifier per object from the selected controls. When several controls offer
// the same property of the same object, the first in hit-test order supplies it.
std::vector<std::shared_ptr<PropertyModifier>> ControlManager::PropertyModifiers(const char* propertyName,
                                                                                 int dimensions)
{
    std::vector<std::shared_ptr<PropertyModifier>> result;
    std::vector<qvtl::QvID> objects;
    const std::string name(propertyName ? propertyName : "");
    for (const auto& control : SortedControls(0)) {
        if (!control->isSelected())
            continue;
        // A control without an animation counts as flat. Dimensions 1 keeps flat controls, 2 keeps
        // 3D ones, and other values keep both.
        const bool is3D = control->Animation() && control->Animation()->is3D();
        if ((dimensions == 1 && is3D) || (dimensions == 2 && !is3D))
            continue;
        for (const auto& modifier : control->PropertyModifiers()) {
            // A modifier of an object the model does not know has nothing to edit.
            if (modifier->PropertyName() != name || modifier->ObjectHolder().empty())
                continue;
            // The id comes from the modifier, not from the control, because duplicates are judged
            // by the object being edited.
            const qvtl::QvID object = common::DataUtilities::ObjectID(modifier->Kind(), modifier->ObjectHolder());
            if (std::find(objects.begin(), objects.end(), object) != objects.end())
                continue;
            objects.push_back(object);
            result.push_back(modifier);
        }
    }
    return result;
}

std::shared_ptr<qvtl::gl::QvVertexBufferObject> ControlManager::UploadVertices(int byteCount, const void* data)
{
    // The cache is held weakly and may be gone; nothing is uploaded then, and the caller gets
    // null.
    const auto cache = d->drawResources.vertexCache.lock();
    if (!cache)
        return nullptr;
    return cache->Upload(byteCount, data).Buffer();
}

void ControlManager::SetDrawResources(const ControlDrawResources& resources) { d->drawResources = resources; }
const ControlDrawResources& ControlManager::DrawResources() const { return d->drawResources; }
// An unknown key gives a null pointer, as does an image that could not be loaded.
std::shared_ptr<qvtl::gl::QvTexture> ControlManager::Texture(int key) const { return d->textures.value(key); }
void ControlManager::SetControlTypes(const std::map<int, int>& types) { d->controlTypes = types; }
const std::map<int, int>& ControlManager::ControlTypes() const { return d->controlTypes; }
bool ControlManager::IsBusy() const { return d->busy; }
bool ControlManager::IsPressed() const { return d->pressed; }
void ControlManager::SetPressed(bool pressed) { d->pressed = pressed; }

// A missing proxy, document or engine counts as not playing, so input is still routed.
bool ControlManager::IsPlaybackRunning() const
{
    const auto proxy = Proxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto engine = document ? document->PlaybackEngine() : nullptr;
    return engine && engine->IsPlaying();
}

void ControlManager::MarkViewDirty() const
{
    if (const auto proxy = Proxy())
        proxy->SetDirty(true);
}

// Relies on the pressed flags, so it must run after a control has accepted the press. Only the
// trees holding the press are touched.
void ControlManager::HideSiblings()
{
    for (const auto& control : d->owned) {
        if (ChildSubtreePressed(*control) || control->IsPressed())
            control->DeactivateOtherChildren();
    }
}

bool ControlManager::MousePress(const MouseState& state, const qvtl::QvID& pickedObject)
{
    if (IsPlaybackRunning())
        return false;
    d->hoverTimer.stop();
    HideTipSoon();
    BusyGuard busy(d->busy);
    const auto controls = SortedControls(0);
    // Controls of the picked object are asked first, even if others precede them in the order. If
    // all of them decline, the second pass asks every control, including these again.
    if (!pickedObject.IsNull()) {
        for (const auto& control : controls) {
            if (control->ObjectId() != pickedObject || !control->HandleMousePress(state))
                continue;
            HideSiblings();
            if (control->Cursor())
                kivo::CursorUtilities::SetMouseCursor(*control->Cursor());
            return true;
        }
    }
    for (const auto& control : controls) {
        if (control->HandleMousePress(state)) {
            HideSiblings();
            return true;
        }
    }
    return false;
}

// Returns true only when a pressed control takes the drag. Hovering updates the cursor, highlight
// and tip but reports false.
bool ControlManager::MouseMove(const MouseState& state)
{
    if (IsPlaybackRunning())
        return false;
    BusyGuard busy(d->busy);
    const auto controls = SortedControls(0);
    if (controls.empty()) {
        kivo::CursorUtilities::RevertMouseCursor();
        d->hoverTimer.stop();
        HideTipSoon();
        return false;
    }
    // Cleared on all controls first, so at most one is left hovered by the search below, and none
    // during a handled drag.
    for (const auto& control : controls)
        control->SetHovered(false);
    for (const auto& control : controls) {
        if (control->isSelected() && control->isActive() && control->IsPressed() && control->mouseDrag(state))
            return true;
    }
    MarkViewDirty();
    ControlPtr taken;
    for (const auto& control : controls) {
        if (!control->isActive())
            continue;
        // A pressed control keeps the hover even when the pointer has left it, since its hover
        // test is not asked.
        if (control->IsPressed() || control->hoverTest(state)) {
            control->SetHovered(true);
            taken = control;
            break;
        }
    }
    if (!taken) {
        kivo::CursorUtilities::RevertMouseCursor();
        d->hoverTimer.stop();
        HideTipSoon();
        return false;
    }
    if (taken->Cursor())
        kivo::CursorUtilities::SetMouseCursor(*taken->Cursor());
    else
        kivo::CursorUtilities::RevertMouseCursor();
    const auto proxy = Proxy();
    QWidget* widget = proxy ? proxy->Widget() : nullptr;
    // No tip is started while a button is down, and a pending one is cancelled.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || taken->ToolTip().isEmpty() || !widget) {
        HideTipSoon();
        d->hoverTimer.stop();
        return false;
    }
    // The control gives its anchor in device pixels, while mapToGlobal expects logical ones: an x
    // of 300 at a ratio of 2 becomes 150. Fractions are cut off.
    const QPointF anchor = taken->toolTipPosition() / widget->devicePixelRatioF();
    d->tipPosition = widget->mapToGlobal(QPoint(static_cast<int>(anchor.x()), static_cast<int>(anchor.y())));
    d->tipText = taken->ToolTip();
    d->hoverTimer.start();
    return false;
}

void ControlManager::ShowHoverTip()
{
    // Checked again because a button may have gone down in the 300 ms since the timer was started.
    if (d->tipText.isEmpty() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        CloseTipNow();
        return;
    }
    const auto proxy = Proxy();
    common::TipLabel::ShowText(d->tipPosition, d->tipText, proxy ? proxy->Widget() : nullptr);
}

bool ControlManager::MouseRelease(const MouseState& state)
{
    if (IsPlaybackRunning())
        return false;
    BusyGuard busy(d->busy);
    kivo::CursorUtilities::RevertMouseCursor();
    bool result = false;
    for (const auto& control : SortedControls(0)) {
        if (control->HandleMouseRelease(state)) {
            result = true;
            break;
        }
    }
    // Runs whether or not a control took the release. Trees that still hold a press are left
    // alone; for the other active ones, setActive switches the whole subtree back on, undoing what
    // HideSiblings switched off.
    for (const auto& control : d->owned) {
        if (!ChildSubtreePressed(*control) && !control->IsPressed() && control->isActive()) {
            control->setActive(true);
            for (const auto& child : control->Children())
                child->ReactivateChildren();
        }
    }
    return result;
}

bool ControlManager::MouseDoubleClick(const MouseState& state)
{
    if (IsPlaybackRunning())
        return false;
    BusyGuard busy(d->busy);
    for (const auto& control : SortedControls(0)) {
        if (!control->isActive())
            continue;
        // The control counts as pressed while its handler runs and is unpressed afterwards,
        // whether or not it handled the click. The next control is asked only if this one
        // declined.
        control->SetPressed(true);
        const bool handled = control->mouseDoubleClick(state);
        control->SetPressed(false);
        if (handled)
            return true;
    }
    return false;
}

bool ControlManager::MouseTripleClick(const MouseState& state)
{
    if (IsPlaybackRunning())
        return false;
    BusyGuard busy(d->busy);
    // Routed like the double click: active controls in hit-test order, each marked as pressed just
    // for the length of its handler.
    for (const auto& control : SortedControls(0)) {
        if (!control->isActive())
            continue;
        control->SetPressed(true);
        const bool handled = control->mouseTripleClick(state);
        control->SetPressed(false);
        if (handled)
            return true;
    }
    return false;
}

bool ControlManager::KeyPress(QKeyEvent* event) { return RouteKey(event, true); }

bool ControlManager::KeyRelease(QKeyEvent* event) { return RouteKey(event, false); }

bool ControlManager::RouteKey(QKeyEvent* event, bool press)
{
    if (IsPlaybackRunning())
        return false;
    BusyGuard busy(d->busy);
    // Walks the owned set, so keys arrive in pointer order and priority plays no part. An inactive
    // top-level control also keeps keys from its children.
    for (const auto& control : d->owned) {
        if (!control->isActive())
            continue;
        // Children are offered the key before their parent, which gets it only if no child took it
        // and it has asked for keys.
        for (const auto& child : control->Children()) {
            if (press ? child->HandleKeyPress(event) : child->HandleKeyRelease(event))
                return true;
        }
        if (control->WantsKeys() && (press ? control->keyPress(event) : control->keyRelease(event)))
            return true;
    }
    return false;
}

} // namespace kesp::ui::viewer
