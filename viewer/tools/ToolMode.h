#pragma once

#include <QCursor>
#include <QObject>

#include <map>
#include <memory>

class QKeyEvent;

namespace kesp::ui::viewer {

class CameraController;
class ControlManager;
class TimelineProxy;
struct MouseState;

/// Tool-mode codes of the viewers; 1000 means no tool.
enum ViewerToolMode {
    ToolModeNone = 1000,
    ToolModeSelection = 1001,
    ToolModeHand = 1002,
    ToolModeText = 1003,
    ToolModeRectangleMask = 1004,
    ToolModeEllipseMask = 1005,
    ToolModePolygonMask = 1006,
    ToolModeRoundedRectangleMask = 1007,
    ToolModeStarMask = 1008,
    ToolModeFreehandMask = 1009,
    ToolModeFreehandPath = 1010,
    ToolModeOrbitSelection = 1011,
    ToolModeOrbitPoint = 1012,
    ToolModePanCamera = 1013,
    ToolModeDollyCamera = 1014,
    ToolModeRotateCamera = 1015,
    ToolModeZoomCamera = 1016,
};

/// What a press, drag, release, click, wheel turn or key means for the active tool of a view.
/// The view hands every event to its tool; the tool owns the control manager of the controls
/// shown while it is active and knows the view's proxy only weakly. GUI thread only.
class ToolMode : public QObject {
    Q_OBJECT

public:
    ToolMode(const std::shared_ptr<TimelineProxy>& proxy, int mode, const QCursor& cursor,
             const QCursor& pressedCursor);
    ~ToolMode() override;

    int Mode() const;
    QCursor Cursor() const;
    QCursor PressedCursor() const;
    /// The cursor the view shows over it from the next move on (a plug-in's controls may ask).
    void SetCursor(const QCursor& cursor);
    const std::shared_ptr<ControlManager>& Manager() const;
    /// Raises std::bad_weak_ptr when the view's proxy is gone.
    std::shared_ptr<viewer::TimelineProxy> TimelineProxy() const;

    /// Object kind to control type: the controls the tool shows.
    virtual std::map<int, int> DefaultControlTypes() = 0;
    /// True: the press is accepted (the view shows the pressed cursor).
    virtual bool MousePress(MouseState& state);
    virtual bool MouseMove(MouseState& state);
    virtual bool MouseRelease(MouseState& state);
    virtual bool MouseDoubleClick(MouseState& state);
    virtual bool MouseTripleClick(MouseState& state);
    /// True: the wheel is consumed (otherwise the view zooms through its camera controller).
    virtual bool MouseWheel(MouseState& state, int steps);
    virtual bool KeyPress(QKeyEvent* event);
    virtual bool KeyRelease(QKeyEvent* event);
    /// Refreshes the controls' selection and always asks the view to repaint.
    virtual void Refresh();
    virtual bool AcceptsRubberBand();
    virtual void SetCameraController(const std::shared_ptr<CameraController>& controller);
    virtual bool ToolButtonDoubleClicked();

signals:
    void RefreshView();

private:
    struct Private;
    Private* d;
};

/// The kind-to-control-type map that the selection, hand and zoom camera tools share, by proxy
/// kind (0 sequence, 1 composite shot, 2 layer).
std::map<int, int> SelectionControlTypes(int proxyKind);
/// The map of the other camera tools: the composite-shot map for a composite shot, else empty.
std::map<int, int> CameraToolControlTypes(int proxyKind);

} // namespace kesp::ui::viewer
