/*
 * Turns pointer events into selection for one tool and into panning for the other. In the
 * selection tool a press selects before the controls see it, while moves and releases go to the
 * controls first and reach band or click selection only when no control handled them. The hand
 * tool feeds a drag to a weakly held camera controller as Navigate calls whose last argument is 0
 * on press, 1 on each move and 2 on release. Between those calls m_axisLock carries the axis
 * choice made by the first move.
 */
#include "viewer/tools/SelectionToolMode.h"

#include "viewer/textcontrols/TextEditContextMenu.h"

#include "render/TimelineProxy.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/selection/CanvasSelection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>

#include <cstdlib>

namespace kesp::ui::viewer {

namespace {

// The same kind as case 2 of SelectionControlTypes; moves and releases on such a proxy reach the
// controls but never band or click selection.
constexpr int kLayerProxy = 2;

bool IsMouseButton(int button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

SelectionToolMode::SelectionToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const QCursor& cursor, const QCursor& pressedCursor)
    : ToolMode(proxy, mode, cursor, pressedCursor)
{
}

std::map<int, int> SelectionToolMode::DefaultControlTypes()
{
    return SelectionControlTypes(TimelineProxy()->ProxyType());
}

bool SelectionToolMode::MousePress(MouseState& state)
{
    auto proxy = TimelineProxy();
    qvtl::QvID picked = qvtl::QvID::Null();
    // Selection comes before the controls' turn, so that they get the press together with `picked`
    // as this call left it; it stays null if nothing sets it.
    SelectAtPoint(proxy, Manager(), state, picked);
    if (Manager()->MousePress(state, picked))
        emit RefreshView();
    return true;
}

bool SelectionToolMode::MouseMove(MouseState& state)
{
    const bool handled = Manager()->MouseMove(state);
    if (handled)
        emit RefreshView();
    auto proxy = TimelineProxy();
    if (proxy->ProxyType() == kLayerProxy || handled)
        return false;
    // Holding any modifier key during the drag suspends band selection for that move.
    if (!state.bandActive || state.modifiers != Qt::NoModifier)
        return false;
    return RubberBandSelect(proxy, Manager(), state.bandRect);
}

bool SelectionToolMode::MouseRelease(MouseState& state)
{
    if (Manager()->MouseRelease(state)) {
        emit RefreshView();
        return true;
    }
    // A right button that ends a band drag opens no menu. With no active control under the pointer
    // the release is refused here, before click selection is considered.
    if (!state.bandActive && state.releaseButton == Qt::RightButton) {
        auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
        if (!control)
            return false;
        if (auto object = control->contextMenuObject()) {
            // An AbstractContextMenu is shown by a direct call; any other object is reached by
            // name through Qt's meta-object system, so it needs an invokable "show" without
            // arguments.
            if (auto* menu = qobject_cast<AbstractContextMenu*>(object.get()))
                menu->Show();
            else
                QMetaObject::invokeMethod(object.get(), "show");
            return true;
        }
        if (QMenu* menu = control->contextMenu()) {
            menu->exec(QCursor::pos());
            return true;
        }
    }
    auto proxy = TimelineProxy();
    if (proxy->ProxyType() == kLayerProxy)
        return false;
    // The end of a band drag must not count as a click too, or it would replace what the band
    // selected.
    if (state.bandWasActive || state.pressButton != Qt::LeftButton)
        return false;
    return ClickSelect(proxy, Manager(), state);
}

bool SelectionToolMode::MouseDoubleClick(MouseState& state)
{
    if (!Manager()->MouseDoubleClick(state))
        return false;
    emit RefreshView();
    return true;
}

bool SelectionToolMode::AcceptsRubberBand() { return true; }

HandToolMode::HandToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode, const QCursor& cursor,
                           const QCursor& pressedCursor, const std::shared_ptr<CameraController>& controller)
    : ToolMode(proxy, mode, cursor, pressedCursor)
    , m_controller(controller)
{
}

HandToolMode::~HandToolMode() = default;

std::map<int, int> HandToolMode::DefaultControlTypes() { return SelectionControlTypes(TimelineProxy()->ProxyType()); }

bool HandToolMode::MousePress(MouseState& state)
{
    if (state.leftDown || state.middleDown || state.rightDown) {
        // The press is accepted even when the controller is gone; the pan then simply does not
        // start.
        if (auto controller = m_controller.lock()) {
            m_axisLock = 0;
            controller->Navigate(5, 0, 0, 0);
        }
    }
    return true;
}

bool HandToolMode::MouseMove(MouseState& state)
{
    if (!state.leftDown && !state.middleDown && !state.rightDown)
        return false;
    auto controller = m_controller.lock();
    if (!controller)
        return false;
    int dx = state.x - state.previousX;
    int dy = state.y - state.previousY;
    // The first move of a drag decides once. With Shift, dx = -7 and dy = 3 give 2, so dy is
    // dropped; equal distances also count as horizontal. Without Shift the lock becomes 1, and
    // pressing Shift later in the same drag changes nothing.
    if (m_axisLock == 0) {
        if (state.modifiers & Qt::ShiftModifier)
            m_axisLock = std::abs(dx) >= std::abs(dy) ? 2 : 3;
        else
            m_axisLock = 1;
    }
    if (m_axisLock == 2)
        dy = 0;
    else if (m_axisLock == 3)
        dx = 0;
    controller->Navigate(5, dx, dy, 1);
    // Panning shifts text on the screen without any edit, so the input method is told that the
    // cursor rectangle has moved.
    QGuiApplication::inputMethod()->cursorRectangleChanged();
    return true;
}

bool HandToolMode::MouseRelease(MouseState& state)
{
    if (!IsMouseButton(state.releaseButton))
        return false;
    auto controller = m_controller.lock();
    if (!controller)
        return false;
    controller->Navigate(5, 0, 0, 2);
    return true;
}

void HandToolMode::SetCameraController(const std::shared_ptr<CameraController>& controller)
{
    m_controller = controller;
}

} // namespace kesp::ui::viewer
