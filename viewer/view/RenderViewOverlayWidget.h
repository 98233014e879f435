#pragma once

#include "viewer/view/ViewCameraButton.h"
#include "viewer/view/ViewCoordinateLabel.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace kesp::ui::viewer {

class OpenGLView;

/// What a view shows over its picture: the view-type button, the cursor's canvas coordinates, a
/// message and the quality-profile note. It lets the mouse through to the view; the view-type
/// button is a child of the view itself, placed by the overlay, so that it takes its clicks.
class RenderViewOverlayWidget : public QWidget {
    Q_OBJECT

public:
    explicit RenderViewOverlayWidget(OpenGLView* view);
    ~RenderViewOverlayWidget() override;

    /// Shows the button for the view's current view type (only in composite-shot views).
    void UpdateButtons();
    ViewCameraButton* CameraButton() const { return m_cameraButton; }
    ViewCoordinateLabel* CoordinateLabel() const { return m_coordinates; }
    QLabel* XLabel() const { return m_coordinates->XValue(); }
    QLabel* YLabel() const { return m_coordinates->YValue(); }
    QLabel* MessageLabel() const { return m_message; }
    QLabel* DazezovDisabledLabel() const { return m_disabled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<OpenGLView> m_view;
    QPointer<ViewCameraButton> m_cameraButton;
    ViewCoordinateLabel* m_coordinates = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_disabled = nullptr;
};

} // namespace kesp::ui::viewer
