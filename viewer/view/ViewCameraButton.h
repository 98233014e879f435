#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "viewer/camera/CameraController.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace kesp::ui::viewer {

/// The camera button of a view: shows which camera the view looks through and opens the camera
/// menu ("Active Camera", "Perspective", the six orthographic views and "Reset Current View").
/// The flat view (type 0) reads "2D" and has no menu. The view state's view type is the authority;
/// the button mirrors it through `SetViewType`.
class ViewCameraButton : public QToolButton {
    Q_OBJECT

public:
    explicit ViewCameraButton(QWidget* parent);

    int ViewType() const { return m_viewType; }
    /// Shows `viewType`: its entry checked and its name, or "2D" without a menu for type 0.
    void SetViewType(int viewType);
    /// The menu entry of the Active Camera view.
    QAction* ActiveCameraAction() const { return m_activeCamera; }
    QActionGroup* ActionGroup() const { return m_group; }
    QMenu* CameraMenu() const { return m_menu; }
    QAction* ResetAction() const { return m_reset; }

signals:
    /// The user chose another view type from the menu.
    void ViewTypeChanged(kesp::ledra::PanelRenderState::ViewType viewType);
    /// The user chose "Reset Current View"; carries the type shown.
    void ResetView(kesp::ledra::PanelRenderState::ViewType viewType);

private:
    void OnEntry(QAction* action);

    int m_viewType = 0;
    QPointer<QAction> m_activeCamera;
    QPointer<QActionGroup> m_group;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_reset;
};

/// The view type an entry of the camera menu carries; 0 when its data is none.
int ViewTypeOfAction(const QAction& action);

} // namespace kesp::ui::viewer
