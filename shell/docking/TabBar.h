#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"
#include "shell/WindowSystemModel.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMimeData;
class QScrollArea;
class QToolButton;

namespace kesp::ui::common {
class SignalSlotController;
}

namespace kesp::ui {

class AbstractPanel;
class DazezovScreen;
class Tab;
class TabBarOverlay;
class TabLayout;
class TabViewport;

/// The strip below a container's panels with one tab per panel, scroll buttons at both ends and
/// a menu button. Everything it does to panels and containers is a request: a field change
/// posted to the observed window-system model (1400 active panel, 1401 reset the spacers,
/// 1402/1403 show or hide the screen-edge drop strips) or a signal of the document's
/// `SignalSlotController`. It follows the model to style the active and current tabs.
///
/// Dragging the bar's free area drags the whole container (format in DockingDrag.h).
class TabBar : public QWidget, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT
    Q_PROPERTY(bool active READ IsActive WRITE SetActive)

public:
    TabBar(const qvtl::QvID& containerId, const std::shared_ptr<common::KespDocument>& document, QWidget* parent);
    ~TabBar() override;

    const qvtl::QvID& ContainerID() const;
    bool IsActive() const;
    /// Stores the value and restyles the bar when it changes.
    void SetActive(bool active);

    /// `index`: -1 or the item count for the end, else the index of the spacer the tab goes
    /// before.
    void AddTab(int index, AbstractPanel* panel);
    /// Nothing when the panel has no tab here.
    void RemoveTab(const qvtl::QvID& panelId);
    /// The scroll area is at least as wide as the widest tab.
    void UpdateMinimumWidth();

    Tab* TabOf(const qvtl::QvID& panelId) const;
    TabViewport* Viewport() const;
    TabLayout* Layout() const;
    TabBarOverlay* Overlay() const;
    QScrollArea* ScrollArea() const;
    QToolButton* ScrollLeftButton() const;
    QToolButton* ScrollRightButton() const;
    QToolButton* MenuButton() const;
    QMenu* Menu() const;
    QAction* FloatAction() const;

    /// The container drag data of this bar.
    QMimeData* CreateMimeData() const;
    /// Refills the menu: float, the container's panels, "Add Panel...".
    void BuildMenu();

    void OnMessage(const common::Message& message) override;

public slots:
    void SlotScrollRangeChanged(int min, int max);
    void SlotScrollValueChanged(int value);
    void SlotShowScrollButtons(bool enable);
    void SlotTabClicked(qvtl::QvID panelId);
    void SlotClosePanel(qvtl::QvID panelId);
    void SlotUndockPanel(qvtl::QvID panelId);
    void SlotUndockContainer();
    void SlotTabEnableGhost(qvtl::QvID panelId, QImage image, bool isEnabled);
    void SlotShowGhostTab(qvtl::QvID panelId, bool isEnabled);
    void SlotEnableScreenDropOverlay(bool enable);
    void SlotSetOverlayZone(int zone);
    void SlotScrollTabs();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollButtons();
    void AddPanelEntry(QMenu* menu, int type, const QString& title);
    void Post(const qvtl::QvID& objectId, int field);
    void StartContainerDrag(const QPoint& position);
    std::shared_ptr<common::SignalSlotController> Controller() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
