#pragma once

#include "engines/ledra/view/PanelRenderState.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QAction;

namespace kesp::ui::viewer {

class OpenGLView;

/// The view-type button of a view: a menu of the view types with a reset entry. Shows the view
/// type of the view's active view state.
class ViewCameraButton : public QToolButton {
    Q_OBJECT

public:
    explicit ViewCameraButton(QWidget* parent);

    int ViewType() const { return m_viewType; }
    void SetViewType(int type);
    /// The menu entry of the Active Camera view.
    QAction* ActiveCameraAction() const { return m_activeCamera; }

signals:
    void ViewTypeChanged(kesp::ledra::PanelRenderState::ViewType viewType);
    void ResetView(kesp::ledra::PanelRenderState::ViewType viewType);

private:
    int m_viewType = 0;
    QAction* m_activeCamera = nullptr;
};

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
    QLabel* XLabel() const { return m_x; }
    QLabel* YLabel() const { return m_y; }
    QLabel* MessageLabel() const { return m_message; }
    QLabel* DazezovDisabledLabel() const { return m_disabled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<OpenGLView> m_view;
    QPointer<ViewCameraButton> m_cameraButton;
    QLabel* m_x = nullptr;
    QLabel* m_y = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_disabled = nullptr;
};

} // namespace kesp::ui::viewer
