#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "viewer/tools/ToolMode.h"

#include <QColor>
#include <QImage>
#include <QOpenGLWidget>
#include <QPointF>

#include <memory>

namespace qvtl::gl {
class QvFrameBuffer;
}

namespace kesp::ui::viewer {

class CameraController;
class RenderViewOverlayWidget;
class TimelineProxy;
class VBOCache;

/// The OpenGL widget that shows one view of a timeline in a viewer panel. It presents the frame
/// the render thread rendered for its view state at the view's zoom and pan over the background,
/// draws the active tool's on-canvas controls over it and hands mouse, key and wheel input to
/// that tool. The camera, zoom and pan live in the proxy's active view state; the view reads and
/// writes them there. Every view shares the editor's render context. GUI thread only.
///
/// A view made without a proxy shows only its background colour (the viewer panels use one until
/// they are bound to a timeline).
class OpenGLView : public QOpenGLWidget {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QColor activeBorderColor READ ActiveBorderColor WRITE SetActiveBorderColor)
    Q_PROPERTY(QColor backgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QColor layoutBackgroundColor READ LayoutBackgroundColor WRITE SetLayoutBackgroundColor)
    Q_PROPERTY(int layoutSpacing READ LayoutSpacing WRITE SetLayoutSpacing)
    Q_PROPERTY(int layoutHorizontalPadding READ LayoutHorizontalPadding WRITE SetLayoutHorizontalPadding)
    Q_PROPERTY(int layoutVerticalPadding READ LayoutVerticalPadding WRITE SetLayoutVerticalPadding)

public:
    OpenGLView(const std::shared_ptr<TimelineProxy>& proxy, QWidget* parent);
    explicit OpenGLView(QWidget* parent);
    ~OpenGLView() override;

    /// The view's picture as the widget's grab gives it, rendered and read back in one OpenGL turn
    /// (the render thread draws meanwhile on drivers that need turns).
    QImage grabFramebuffer();

    /// Empty for a view without a proxy or when the proxy is gone.
    std::shared_ptr<TimelineProxy> Proxy() const;
    RenderViewOverlayWidget* Overlay() const;

    // Tools (the tool bar, the panels, the responder).
    /// Installs the tool of `code` when the proxy accepts it; `takeToolDefaults` gives it its own
    /// control types, otherwise it keeps those of the tool it replaces.
    void SetToolMode(int code, bool takeToolDefaults);
    /// Returns from a temporary tool to the one it stands in for.
    void RestoreToolMode();
    /// Installs the tool of `code` for one drag, keeping the current tool to come back to; false
    /// when the view cannot install it.
    bool BeginTemporaryToolMode(int code);
    const std::shared_ptr<ToolMode>& CurrentToolMode() const;
    const std::shared_ptr<ToolMode>& SavedToolMode() const;
    const std::shared_ptr<CameraController>& Controller() const;

    // View state.
    void SetViewType(ledra::PanelRenderState::ViewType type);
    /// Fits the canvas into the widget (view types 0 and 1 only).
    void ZoomToFit();
    void SetZoom(double zoom, bool fit);
    void SetActiveInLayout(bool active);
    bool IsActiveInLayout() const;
    void UpdateActiveCameraAction();
    void StartPlaybackTimings();
    /// The panel clears it when playback stops.
    void SetPlaying(bool playing);
    bool IsPlaying() const;
    /// The text over the view (a playback error); empty when none shows.
    QString OverlayMessage() const;
    void SetOverlayMessage(const QString& text);
    /// Moves the active view state's zoom anchor to the canvas point under `point` (device pixels
    /// of a viewport of width x height) without moving the picture.
    static void SetZoomAnchor(TimelineProxy& proxy, QPointF point, float width, float height);

    // GL resources.
    /// Makes the view's context current and drops every GL object of the view.
    void ReleaseGLResources();
    bool IsPaintingEnabled() const;
    /// The panel clears it when it releases the view's GL objects; the view then paints only its
    /// background.
    void SetPaintingEnabled(bool enabled);
    VBOCache& VertexCache();
    const std::shared_ptr<qvtl::gl::QvFrameBuffer>& PrimaryFrameBuffer();
    const std::shared_ptr<qvtl::gl::QvFrameBuffer>& SecondaryFrameBuffer();
    bool IsBeingDestroyed() const;
    bool IsResizePending() const;

    // The panels' older names.
    bool IsDrawingAllowed() const { return IsPaintingEnabled(); }
    void SetDrawingAllowed(bool allowed) { SetPaintingEnabled(allowed); }
    void ReleaseGL() { ReleaseGLResources(); }
    QColor ClearColor() const { return BackgroundColor(); }
    /// How many paints the view has run.
    int FrameCount() const;
    /// The text of the key presses the view has been given.
    const QString& TypedText() const;

    QColor BorderColor() const;
    void SetBorderColor(const QColor& color);
    QColor ActiveBorderColor() const;
    void SetActiveBorderColor(const QColor& color);
    QColor BackgroundColor() const;
    void SetBackgroundColor(const QColor& color);
    QColor LayoutBackgroundColor() const;
    void SetLayoutBackgroundColor(const QColor& color);
    int LayoutSpacing() const;
    void SetLayoutSpacing(int spacing);
    int LayoutHorizontalPadding() const;
    void SetLayoutHorizontalPadding(int padding);
    int LayoutVerticalPadding() const;
    void SetLayoutVerticalPadding(int padding);

    /// How many exceptions input handlers caught and dropped since the view was made.
    int DroppedInputErrors() const;

    // Input (public so that the responder and the panels can forward keys).
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

signals:
    void SignalToolModeChanged(kesp::ui::viewer::ViewerToolMode mode);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void initializeGL() override;
    void paintGL() override;

private slots:
    void OnViewTypeChanged(kesp::ledra::PanelRenderState::ViewType type);
    void OnResetView(kesp::ledra::PanelRenderState::ViewType type);
    void OnCaretTimer();
    void ApplyResize();

private:
    struct Private;
    void Construct();
    void ConnectController();
    void PaintView(class QPainter& painter);
    void DrawRenderTimings(class QPainter& painter);
    void MarkActive();
    void UpdateMouse(int x, int y, Qt::KeyboardModifiers modifiers);
    void UpdateCoordinateLabels(const QPoint& widgetPoint);
    void WrapCursor();
    void PrimePicking();
    void PressEvent(QMouseEvent* event);
    void MoveEvent(QMouseEvent* event);
    void ReleaseEvent(QMouseEvent* event);
    void WheelStep(QWheelEvent* event);
    void DropInputError(const char* handler, const std::exception& error);

    std::unique_ptr<Private> d;
};

/// Makes sure the layout position has a view state (of `viewType` when it has none) and makes it
/// the layout's active one.
void PrepareViewState(ledra::PanelRenderState& state, unsigned position, ledra::PanelRenderState::ViewType viewType,
                      int layout);

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ui::viewer::ViewerToolMode)
