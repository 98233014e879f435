#pragma once

#include "engines/kivo/ElidedLabel.h"
#include "viewer/view/ViewCameraButton.h"
#include "viewer/view/ViewCoordinateLabel.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <memory>

namespace kesp::ui::viewer {

class OpenGLView;
struct MouseState;

/// What a view shows over its picture: the view-type button (top left), the camera drag buttons
/// (Dolly, Pan, Zoom and Rotate, top right), the cursor's canvas coordinates (bottom right), the
/// view's message, the render cache's error and the quality-profile note (bottom left), a
/// one-pixel frame in the view's border colour and the painted part of the current tool's
/// controls. It covers the whole view: clicks on its empty area go on to the view, clicks on its
/// widgets stay there. Dragging on a camera button navigates with that camera tool, the pointer
/// hidden and held at the overlay's centre, and gives the user's tool and the pointer back on
/// release.
class RenderViewOverlayWidget : public QWidget {
    Q_OBJECT

public:
    explicit RenderViewOverlayWidget(OpenGLView* view);
    ~RenderViewOverlayWidget() override;

    /// Shows the view-type button in 3D composite-shot views, and the camera drag buttons by the
    /// view type: all four in the Active Camera view of a 3D shot (enabled while its camera is
    /// there and unlocked) and in the perspective view of a 3D shot, Pan and Zoom in the
    /// orthographic views, none in the flat view.
    void UpdateButtons();
    /// The zoom button's picture: "camera-fov" for the Active Camera and perspective views, else
    /// "camera-zoom".
    void UpdateZoomIcon(int viewType);
    /// The camera drag buttons: Dolly, Pan, Zoom, Rotate.
    QToolButton* DragButton(int index) const { return m_dragButtons[static_cast<std::size_t>(index)]; }
    bool IsDragging() const { return m_dragging; }
    ViewCameraButton* CameraButton() const { return m_cameraButton; }
    ViewCoordinateLabel* CoordinateLabel() const { return m_coordinates; }
    QLabel* XLabel() const { return m_coordinates->XValue(); }
    QLabel* YLabel() const { return m_coordinates->YValue(); }
    QLabel* MessageLabel() const { return m_message; }
    QLabel* CacheErrorLabel() const { return m_cacheError; }
    QLabel* DazezovDisabledLabel() const { return m_disabled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<OpenGLView> m_view;
    QPointer<ViewCameraButton> m_cameraButton;
    ViewCoordinateLabel* m_coordinates = nullptr;
    kivo::ElidedLabel* m_message = nullptr;
    kivo::ElidedLabel* m_cacheError = nullptr;
    kivo::ElidedLabel* m_disabled = nullptr;
    std::array<QPointer<QToolButton>, 4> m_dragButtons;
    QPoint m_savedCursor;
    bool m_dragging = false;
    std::unique_ptr<MouseState> m_mouse;

    QPoint GlobalCentre() const;
    void ConnectCacheErrors();
};

} // namespace kesp::ui::viewer
