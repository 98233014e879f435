/*
 * Draws mask shapes on a clip or layer, either by dragging in the view or by fitting one to the
 * selected object when the tool button is double-clicked. A press finds the target and arms the
 * tool; the first move beyond a small threshold creates the mask, its shape generator and, for
 * some modes, an option panel; further moves rebuild the same mask's path. The release stores the
 * drawn points as defaults and disarms the tool. The generator outlives the drag, because the
 * panel goes on referring to it. While the tool is not armed, mouse events are offered to the
 * control manager first.
 */
#include "viewer/tools/MaskShapeToolMode.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

constexpr int kSequenceViewer = 0;
constexpr int kCompositionViewer = 1;
constexpr int kLayerViewer = 2;

/// Forwards the tool's selection questions to the view's canvas selection.
class DefaultDelegate : public MaskShapeToolMode::Delegate {
public:
    explicit DefaultDelegate(const std::shared_ptr<TimelineProxy>& proxy)
        : m_proxy(proxy)
    {
    }

    // The viewer:: prefix is needed here and in ClickSelect(): without it the name would find this
    // member instead of the free function. If the view or the manager is gone, the answer is
    // false.
    bool SelectAtPoint(const MouseState& state, qvtl::QvID& out) override
    {
        const auto proxy = m_proxy.lock();
        const auto manager = LockedManager();
        return proxy && manager && viewer::SelectAtPoint(proxy, manager, state, out);
    }

    bool ClickSelect(const MouseState& state) override
    {
        const auto proxy = m_proxy.lock();
        const auto manager = LockedManager();
        return proxy && manager && viewer::ClickSelect(proxy, manager, state);
    }

private:
    std::weak_ptr<TimelineProxy> m_proxy;
};

// Null for a missing proxy as well as for a model of another kind, so callers need just one test.
std::shared_ptr<common::TimelineModel> TimelineModelOf(const std::shared_ptr<TimelineProxy>& proxy)
{
    return std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
}

/// The one selected object when it may take a mask; false for none or several.
bool SingleSelectedTarget(const std::shared_ptr<TimelineProxy>& proxy, MaskTarget& target)
{
    const auto model = TimelineModelOf(proxy);
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return false;
    const int kind = proxy->ProxyType();
    // Sequence viewers take clips and the other two take layers. Either way the target keeps a
    // weak reference, so it does not hold the object alive.
    if (kind == kSequenceViewer) {
        const auto clips = common::DataUtilities::SelectionOwningVisualObjects(model, qvtl::QvID::Null());
        if (clips.size() != 1 || !MaskToolModeHelper::IsMaskTargetClip(project, *clips.begin()))
            return false;
        target = std::weak_ptr<ledra::AbstractSequenceObject>(*clips.begin());
        return true;
    }
    if (kind != kCompositionViewer && kind != kLayerViewer)
        return false;
    const auto layers = common::DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null());
    if (layers.size() != 1 || !MaskToolModeHelper::IsMaskTargetLayer(project, *layers.begin()))
        return false;
    target = std::weak_ptr<ledra::AbstractLayer>(*layers.begin());
    return true;
}

} // namespace

MaskShapeToolMode::Delegate::~Delegate() = default;

std::shared_ptr<MaskShapeToolMode::Delegate> MaskShapeToolMode::Delegate::MakeDefault(
    const std::shared_ptr<viewer::TimelineProxy>& proxy)
{
    return std::make_shared<DefaultDelegate>(proxy);
}

MaskShapeToolMode::MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<Delegate>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate ? delegate : Delegate::MakeDefault(proxy))
{
    m_delegate->SetManager(Manager());
}

// The panel is a child of the view's widget, not of the tool, so it would stay open after the tool
// is gone.
MaskShapeToolMode::~MaskShapeToolMode()
{
    if (m_widget)
        m_widget->close();
}

std::map<int, int> MaskShapeToolMode::DefaultControlTypes()
{
    return MaskToolControlTypes(TimelineProxy()->ProxyType());
}

// Builds the box in view coordinates from the press to the current point. A press at (100, 100)
// moved to (130, 80) gives w = 30 and h = -20. Shift cuts both to the shorter length and keeps
// their signs: 20 and -20.
MaskShapeDrag MaskShapeToolMode::BuildDrag(const MouseState& state)
{
    MaskShapeDrag drag;
    drag.inObjectSpace = 0;
    drag.pressPoint = {static_cast<float>(state.pressX), static_cast<float>(state.pressY)};
    drag.currentPoint = {static_cast<float>(state.x), static_cast<float>(state.y)};
    drag.modifiers = state.modifiers;
    // The box's sides are the distance moved, so a drag one way and its mirror cover boxes of
    // the same size.
    float w = static_cast<float>(state.x - state.pressX);
    float h = static_cast<float>(state.y - state.pressY);
    if (state.modifiers & Qt::ShiftModifier) {
        const float d = std::min(std::fabs(w), std::fabs(h));
        w = w > 0.0f ? d : -d;
        h = h > 0.0f ? d : -d;
    }
    float x = static_cast<float>(state.pressX), y = static_cast<float>(state.pressY);
    // Alt makes the press point the centre. Without Shift the example starts at (70, 120) with w =
    // 60 and h = -40, so it covers x 70 to 130 and y 80 to 120. Coming after the Shift step, it
    // keeps a square square.
    if (state.modifiers & Qt::AltModifier) {
        x -= w;
        y -= h;
        w *= 2.0f;
        h *= 2.0f;
    }
    MaskPoint2* c = drag.corners;
    c[0] = {x, y};
    c[1] = {x + w, y};
    c[2] = {x + w, y + h};
    c[3] = {x, y + h};
    // Whatever the drag direction, the corners end up in the order (min x, min y), (max x, min y),
    // (max x, max y), (min x, max y). Corners are swapped in pairs so that the outline stays a
    // rectangle and does not cross itself.
    if (c[0].x > c[1].x) {
        std::swap(c[0], c[1]);
        std::swap(c[3], c[2]);
    }
    if (c[1].y > c[2].y) {
        std::swap(c[1], c[2]);
        std::swap(c[0], c[3]);
    }
    return drag;
}

// Modes outside 1004 to 1008 have no generator, and both callers give up on null.
std::shared_ptr<MaskShapeGenerator> MaskShapeToolMode::MakeGenerator() const
{
    const std::weak_ptr<viewer::TimelineProxy> proxy = TimelineProxy();
    switch (Mode()) {
    case 1004: return std::make_shared<MaskRectangleShapeGenerator>(proxy);
    case 1005: return std::make_shared<MaskEllipseShapeGenerator>(proxy);
    case 1006: return std::make_shared<MaskPolygonShapeGenerator>(proxy);
    case 1007: return std::make_shared<MaskRoundedRectShapeGenerator>(proxy);
    case 1008: return std::make_shared<MaskStarShapeGenerator>(proxy);
    default: return nullptr;
    }
}

// Modes 1004 and 1005 have no panel and return early. m_generator must be set before the call,
// since the panel is attached to it at the end.
void MaskShapeToolMode::PreparePanel(int width, int height)
{
    const int mode = Mode();
    const auto proxy = TimelineProxy();
    QWidget* parent = proxy ? proxy->Widget() : nullptr;
    if (mode < 1006 || mode > 1008 || !m_generator || !parent)
        return;
    // An open panel is reused if it is the one for this mode; otherwise it is closed and a new one
    // made, which ShowPanel() still has to link and show.
    const bool matches = m_widget
        && ((mode == 1006 && qobject_cast<MaskPolygonShapeWidget*>(m_widget.data()))
            || (mode == 1007 && qobject_cast<MaskRoundedRectShapeWidget*>(m_widget.data()))
            || (mode == 1008 && qobject_cast<MaskStarShapeWidget*>(m_widget.data())));
    if (m_widget && !matches) {
        m_widget->close();
        m_widget.clear();
    }
    if (!m_widget) {
        if (mode == 1006)
            m_widget = new MaskPolygonShapeWidget(parent);
        else if (mode == 1007)
            m_widget = new MaskRoundedRectShapeWidget(parent);
        else
            m_widget = new MaskStarShapeWidget(parent);
        m_widgetLinked = false;
    }
    // The last value is half the target's shorter side: 100 for a target of 300 by 200.
    if (mode == 1007)
        if (auto* radius = m_widget->Editor(QStringLiteral("widgetRadius")))
            radius->SetRange(0, 10000, 0, std::min(width, height) / 2);
    // Needed for a reused panel too: each drawing makes a new generator, and the panel would
    // otherwise keep changing the previous shape.
    m_widget->SetGenerator(m_generator);
}

// Called on each move of a drag, but it links and shows a given panel only once.
void MaskShapeToolMode::ShowPanel()
{
    if (!m_widget || m_widgetLinked)
        return;
    m_widget->SetModel(TimelineModelOf(TimelineProxy()));
    m_widgetLinked = true;
    m_widget->show();
}

// The current selection has priority. Only if it offers no target is the object under the press
// selected and the search repeated, so a press over another object does not change a selection
// that can already take the mask.
bool MaskShapeToolMode::FindTarget(const MouseState& state, MaskTarget& target)
{
    const auto proxy = TimelineProxy();
    if (FindMaskTarget(proxy, false, target))
        return true;
    if (!m_delegate->ClickSelect(state))
        return false;
    return FindMaskTarget(proxy, true, target);
}

bool MaskShapeToolMode::MousePress(MouseState& state)
{
    // Existing controls come first, so a press on a handle edits that handle and does not start a
    // new shape.
    if (Manager()->MousePress(state, qvtl::QvID::Null())) {
        emit RefreshView();
        return true;
    }
    if (state.pressButton != Qt::LeftButton)
        return false;
    const int kind = TimelineProxy()->ProxyType();
    if (kind != kSequenceViewer && kind != kCompositionViewer && kind != kLayerViewer)
        return true;
    MaskTarget target;
    if (!FindTarget(state, target))
        return false;
    // No mask is made yet: a plain click arms the tool and the release disarms it again, leaving
    // the target unchanged.
    m_target = target;
    m_armed = true;
    m_dragStarted = false;
    m_mask.reset();
    return true;
}

bool MaskShapeToolMode::MouseMove(MouseState& state)
{
    // Once the tool is armed, the controls get no moves until the release, so the drag cannot grab
    // a handle on its way.
    if (!m_armed && Manager()->MouseMove(state)) {
        emit RefreshView();
        return true;
    }
    if (!state.leftDown || !m_armed)
        return false;
    if (!m_dragStarted) {
        const int w = state.x - state.pressX, h = state.y - state.pressY;
        // The distance is compared squared and must exceed 5 pixels: a move of (3, 4) gives 25 and
        // is still ignored, (4, 4) gives 32 and starts the shape. After that the flag stays set,
        // so the shape can be dragged back to a smaller size.
        m_dragStarted = w * w + h * h > 25;
        if (!m_dragStarted)
            return false;
    }
    const auto proxy = TimelineProxy();
    const auto model = proxy->Model();
    const auto project = model ? model->Project() : nullptr;
    bool isNew = false;
    if (!m_mask) {
        // The generator left from the previous drawing still belongs to the previous mask, so a
        // new mask always gets a new one.
        m_generator.reset();
        m_mask = ledra::Mask::Create(qvtl::QvID::Null(), L"Mask");
        isNew = true;
    }
    if (!m_generator) {
        m_generator = MakeGenerator();
        if (!m_generator)
            return false;
        m_generator->SetMask(m_mask);
        const int width = TargetWidth(m_target, project), height = TargetHeight(m_target, project);
        if (!m_generator->Initialize(TargetIs3D(m_target), TargetWorldMatrix(m_target, proxy), width, height)) {
            // The view cannot be mapped onto the target: this drag adds nothing.
            m_mask.reset();
            return false;
        }
        PreparePanel(width, height);
    }
    if (!m_mask)
        return false;
    // The mask is added once, on the move that created it, and only after Initialize() has
    // accepted the target, so a failed mapping adds nothing. If adding fails, the tool is disarmed
    // and the rest of the drag is ignored.
    if (isNew && !AddMaskAndSelect(model, m_mask, m_target)) {
        m_mask.reset();
        m_armed = false;
        return false;
    }
    m_generator->Drag() = BuildDrag(state);
    m_generator->Generate();
    ShowPanel();
    emit RefreshView();
    return true;
}

bool MaskShapeToolMode::MouseRelease(MouseState& state)
{
    if (!m_armed && Manager()->MouseRelease(state)) {
        emit RefreshView();
        return true;
    }
    if (m_mask) {
        // The drawn shape becomes the points' default, as a reset of a point brings back.
        for (const auto& point : m_mask->Path()->Points()) {
            auto& properties = *point->Properties();
            for (const char* key : {"position", "leftHandle", "rightHandle"})
                properties.SetDefaultValue(key, properties.StaticValue(key));
        }
        // Only the mask is let go below. The generator stays for the panel, which can thus still
        // change the finished shape.
        if (m_generator)
            m_generator->CenterOrigin();
        m_mask.reset();
        emit RefreshView();
    }
    // Every drawing measures its own threshold: a jitter on a later press makes no mask.
    const bool armed = m_armed;
    m_dragStarted = false;
    m_armed = false;
    m_target = MaskTarget();
    // The flag is copied before it is cleared, so the release of an armed press counts as handled
    // even when no mask was drawn.
    return armed;
}

bool MaskShapeToolMode::MouseWheel(MouseState& state, int)
{
    // No zooming while a shape is being dragged.
    return state.leftDown && m_mask;
}

// Fits a shape to the single selected object without a drag. The mask and generator start as
// locals, and each step that can fail comes before the mask is added, so an early return leaves
// the target without a new mask.
bool MaskShapeToolMode::ToolButtonDoubleClicked()
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto project = model ? model->Project() : nullptr;
    MaskTarget target;
    if (!project || !SingleSelectedTarget(proxy, target))
        return false;
    MaskFitBox box = TargetFitBox(target, project);
    auto mask = ledra::Mask::Create(qvtl::QvID::Null(), L"Mask");
    auto generator = MakeGenerator();
    if (!generator)
        return false;
    // PreparePanel() reads the member, so it has to be set first. The panel also gets the full box
    // size, before the box is made square below.
    m_generator = generator;
    PreparePanel(static_cast<int>(box.width), static_cast<int>(box.height));
    // These two modes use a square of the shorter side about the same centre: a box of 1920 by
    // 1080 becomes 1080 by 1080.
    if (Mode() == 1006 || Mode() == 1008)
        box.width = box.height = std::min(box.width, box.height);
    generator->SetMask(mask);
    int width = TargetWidth(target, project), height = TargetHeight(target, project);
    // A target that reports no size of its own borrows that of the box.
    if (width == 0 && height == 0) {
        width = static_cast<int>(box.width);
        height = static_cast<int>(box.height);
    }
    if (!generator->Initialize(TargetIs3D(target), TargetWorldMatrix(target, proxy), width, height))
        return false;
    const float cx = box.centreX, cy = box.centreY, hw = box.width / 2.0f, hh = box.height / 2.0f;
    MaskShapeDrag drag;
    // The points below are in the target's own space, unlike those of BuildDrag(), which are view
    // positions. The corners keep the same order as there, and the drag runs from the centre to
    // the middle of the box's max y edge, 540 units for a height of 1080.
    drag.inObjectSpace = 1;
    drag.pressPoint = {cx, cy};
    drag.currentPoint = {cx, cy + box.height / 2.0f};
    drag.corners[0] = {cx - hw, cy - hh};
    drag.corners[1] = {cx + hw, cy - hh};
    drag.corners[2] = {cx + hw, cy + hh};
    drag.corners[3] = {cx - hw, cy + hh};
    drag.modifiers = 0;
    generator->Drag() = drag;
    if (!generator->Generate())
        return false;
    ShowPanel();
    AddMaskAndSelect(model, mask, target);
    emit RefreshView();
    return true;
}

} // namespace kesp::ui::viewer
