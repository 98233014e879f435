#pragma once

#include "viewer/tools/ToolMode.h"

#include <QWidget>

#include <memory>

class QAction;
class QToolButton;

namespace kesp::ui::viewer {

class ViewerActions;

/// The column of tool buttons at the left edge of a viewer: selection, hand, text, the mask
/// shapes, the mask pen and the camera orbit above, the floor plane and the motion path below.
/// Every button shows one of the viewer actions; the three buttons that hold several tools open
/// a menu of them on a click-hold and then take the chosen tool as their own. The bar reports
/// the tool switched on and double clicks on the tool buttons. GUI thread only.
class ViewerToolBar : public QWidget {
    Q_OBJECT

public:
    explicit ViewerToolBar(QWidget* parent = nullptr);
    ~ViewerToolBar() override;

    /// Binds the buttons to the viewer actions.
    void SetActions(const std::shared_ptr<ViewerActions>& actions);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// A tool action was switched on: by a button, a button's menu or from elsewhere.
    void ToolModeChanged(kesp::ui::viewer::ViewerToolMode toolMode);
    /// A tool button was double-clicked.
    void ToolModeButtonWasDoubleClicked(kesp::ui::viewer::ViewerToolMode toolMode);

private:
    void OnToolActionToggled(QAction* action, bool on);
    void UpdateMaskShapeButton(QAction* action, int code, bool on);
    void UpdateMaskPenButton(QAction* action, int code, bool on);
    void OnOrbitToggled(QAction* action);

    struct Form;
    std::unique_ptr<Form> ui;
};

} // namespace kesp::ui::viewer
