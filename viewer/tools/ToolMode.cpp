/*
 * Provides the default behaviour of a viewer tool: pointer and wheel events are refused, while
 * keys go to the tool's own control manager. Derived tools override the events they want and
 * choose their controls from the shared maps at the end. The state sits behind a plain owning
 * pointer that the constructor allocates and the destructor deletes.
 */
#include "viewer/tools/ToolMode.h"

#include "render/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

struct ToolMode::Private {
    int mode = 0;
    std::shared_ptr<ControlManager> manager;
    std::weak_ptr<viewer::TimelineProxy> proxy;
    QCursor cursor;
    QCursor pressedCursor;
};

ToolMode::ToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode, const QCursor& cursor,
                   const QCursor& pressedCursor)
    : QObject(nullptr)
    , d(new Private)
{
    d->mode = mode;
    // The destructor does not run for an object whose constructor throws, so the private state has
    // to be freed by hand before the exception goes on.
    try {
        d->manager = std::make_shared<ControlManager>(proxy);
    } catch (...) {
        delete d;
        throw;
    }
    // The manager receives this pointer while only the base part exists; virtual calls through it
    // would not yet reach the derived tool.
    d->manager->SetOwningToolMode(this);
    d->proxy = proxy;
    d->cursor = cursor;
    d->pressedCursor = pressedCursor;
}

ToolMode::~ToolMode() { delete d; }

int ToolMode::Mode() const { return d->mode; }
QCursor ToolMode::Cursor() const { return d->cursor; }
QCursor ToolMode::PressedCursor() const { return d->pressedCursor; }
void ToolMode::SetCursor(const QCursor& cursor) { d->cursor = cursor; }
const std::shared_ptr<ControlManager>& ToolMode::Manager() const { return d->manager; }

std::shared_ptr<viewer::TimelineProxy> ToolMode::TimelineProxy() const
{
    // Building from the weak pointer throws where lock() would return null, which is why callers
    // use the result without a check.
    return std::shared_ptr<viewer::TimelineProxy>(d->proxy);
}

bool ToolMode::MousePress(MouseState&) { return false; }
bool ToolMode::MouseMove(MouseState&) { return false; }
bool ToolMode::MouseRelease(MouseState&) { return false; }
bool ToolMode::MouseDoubleClick(MouseState&) { return false; }
bool ToolMode::MouseTripleClick(MouseState&) { return false; }
bool ToolMode::MouseWheel(MouseState&, int) { return false; }
bool ToolMode::KeyPress(QKeyEvent* event) { return d->manager->KeyPress(event); }
bool ToolMode::KeyRelease(QKeyEvent* event) { return d->manager->KeyRelease(event); }

void ToolMode::Refresh()
{
    d->manager->Refresh();
    emit RefreshView();
}

bool ToolMode::AcceptsRubberBand() { return false; }
void ToolMode::SetCameraController(const std::shared_ptr<CameraController>&) { }
bool ToolMode::ToolButtonDoubleClicked() { return false; }

std::map<int, int> SelectionControlTypes(int proxyKind)
{
    // Kind 1500 gets the same control type in a shot and in a layer view. An unknown proxy kind
    // yields an empty map, not an error.
    switch (proxyKind) {
    case 0: return {{1203, 1001}};
    case 1:
        return {{1500, 1002}, {1501, 1016}, {1502, 1038}, {1503, 1039},
                {1504, 1002}, {1505, 1018}, {1506, 1024}, {1507, 1003}};
    case 2: return {{1500, 1002}};
    default: return {};
    }
}

std::map<int, int> CameraToolControlTypes(int proxyKind)
{
    return proxyKind == 1 ? SelectionControlTypes(1) : std::map<int, int>();
}

} // namespace kesp::ui::viewer
