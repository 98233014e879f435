#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/TabBarHost.h"

#include <QWidget>

#include <memory>
#include <set>

class QXmlStreamWriter;

namespace kesp::ui::common {
class KespDialogTitleBar;
class SignalSlotController;
class StackedWidget;
class WindowBorder;
} // namespace kesp::ui::common

namespace kesp::ui {

class AbstractPanel;
class DazezovPanelManager;
class PanelOverlay;
class TabBar;

/// Where a drop lands beside a container, and the sides of the effects screen.
enum DropZone : int {
    DropNorth = 0,
    DropEast = 1,
    DropSouth = 2,
    DropWest = 3,
    DropNone = 5,
};

/// A docking container: panels stacked on top of each other with a tab bar below them, docked
/// in a container layout or floating as a frameless tool window with a title bar and resize
/// borders. It never restructures the docking tree: drops, docking and closing leave it as
/// signals of the document's `SignalSlotController`, which the effects screen acts on. It
/// follows the window-system model to mark the active and the current panel.
///
/// A docked container accepts drags of a tab ("application/kesp-tab-<version>") of another
/// container, or of its own when it holds more than one panel, and of another container
/// ("application/kesp-container-<version>"); it then shows its drop overlay, and a drop on one
/// of the overlay's four arrows asks for a new container on that side.
class Container : public QWidget, public common::ModelObserverAdaptor<WindowSystemModel>, public TabBarHost {
    Q_OBJECT

public:
    Container(const std::shared_ptr<WindowSystemModel>& model, const std::shared_ptr<DazezovPanelManager>& panels,
              bool hasFocus, bool undocked, QWidget* parent);
    ~Container() override;

    const qvtl::QvID& ID() const;
    bool HasFocus() const;
    bool IsUndocked() const override;
    TabBar* GetTabBar() const;
    common::StackedWidget* PanelStack() const;
    PanelOverlay* Overlay() const;
    common::KespDialogTitleBar* TitleBar() const;
    /// The drop zone under the cursor during a drag; 5 otherwise.
    int Zone() const;
    bool IsClosable() const;
    bool IsMaximized() const;

    /// `index`: -1 appends, else the tab-strip position of the new tab.
    void AddPanel(int index, AbstractPanel* panel);
    /// The panel keeps its parent and is not deleted.
    void RemovePanel(AbstractPanel* panel);
    /// Moves the other container's panels here, in its tab order.
    void TakePanelsFrom(Container* other);
    std::set<AbstractPanel*> Panels() const;
    /// The live panels in tab order.
    QList<AbstractPanel*> PanelsInTabOrder() const;
    bool HoldsPanel(const qvtl::QvID& panelId) const;
    void SetPanelTitle(const qvtl::QvID& panelId, const QString& title);
    bool AcceptsPanelType(int panelType) const override;
    int PanelCount() const override;
    void SerializePanels(QXmlStreamWriter& writer) const;
    /// Leaves the docking tree: a docked container hides its bar and stack and removes the
    /// splitter beside it; then it is deleted later.
    void Dispose();
    void ToggleMaximized();

    void OnMessage(const common::Message& message) override;

signals:
    void SignalSetOverlayZone(int dropZone);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UpdateCloseButton();
    void SetZone(int zone);
    void ShowOverlay(bool show);
    std::shared_ptr<common::SignalSlotController> Controller() const;

    struct Private;
    std::unique_ptr<Private> d;
};

/// Centres `widget` with `size` on the main window; nothing without a main window.
void CenterOnMainWindow(QWidget* widget, QSize size);

} // namespace kesp::ui
