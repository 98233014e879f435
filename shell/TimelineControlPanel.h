#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "composition/dragdrop/DropManager.h"
#include "qvtl/QvID.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace kesp::ui::kivo {
class ElidedLabel;
class MiniSplitter;
class SearchLineEdit;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

class ControlPanelTimebarGraphicsView;
class ControlPanelTimelineGraphicsView;
class ControlPanelValueGraphGraphicsView;
class ElidedToolButton;
class ScaleControlWidget;
class ShortcutsController;
class TimelineDurationSpinBox;
class TimelineModel;
class TimelinePropertyTree;
class TreeItem;

/// The content of the controls panel: the property tree of one top-level object of the current
/// timeline (a layer of a composite shot; a clip, track or transition of the sequence) beside
/// its key-frame rows or its value graph, with a breadcrumb above, the current time, the search
/// field, the editor-size, key-frame and interpolation buttons and the pin around them.
///
/// The object shown follows the model's selection (its top-level row) unless the pin is down;
/// the panel is visible only while it shows an object. It keeps "ControlPanel"/"SplitterState"
/// and "ControlPanel"/"TimelineIsVisible" from one run to the next.
class TimelineControlPanel : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    TimelineControlPanel(const qvtl::QvID& panelId, const std::shared_ptr<ShortcutsController>& shortcuts,
                         QWidget* parent);
    ~TimelineControlPanel() override;

    /// A request to show is honoured only while an object is shown; hiding always is.
    void setVisible(bool visible) override;

    QToolButton* PinButton() const;
    QToolButton* TimelineButton() const;
    /// The checkable "Display Timeline" action behind the timeline button.
    QAction* TimelineAction() const;
    QAction* IncrementScaleAction() const;
    QAction* DecrementScaleAction() const;
    kivo::ElidedLabel* Breadcrumb() const;
    kivo::MiniSplitter* Splitter() const;
    kivo::SearchLineEdit* SearchField() const;
    TimelineDurationSpinBox* TimeCounter() const;
    ScaleControlWidget* ScaleWidget() const;
    TimelinePropertyTree* PropertyTree() const;
    ControlPanelTimebarGraphicsView* Timebar() const;
    ControlPanelTimelineGraphicsView* KeyFrameRows() const;
    ControlPanelValueGraphGraphicsView* ValueGraph() const;
    QToolButton* ValueGraphButton() const;
    QToolButton* AutoZoomButton() const;
    QToolButton* LargeEditorsButton() const;
    QToolButton* SmallEditorsButton() const;
    /// The actions of the shown timeline's actions object that the tree carries while it shows
    /// that timeline, so that their keys work there.
    std::vector<QAction*> InstalledActions() const;
    /// The top-level row whose object is shown; empty when none.
    std::shared_ptr<TreeItem> CurrentRow() const;
    /// The drag validator and drop delegate of the tree, replaced on every model change.
    DropManager::Validator* DragDelegate() const;
    DropManager::Delegate* DropDelegate() const;
    DropManager* TreeDropManager() const;

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& previous,
                      const std::shared_ptr<TimelineModel>& current) override;

    /// The menus of the three views for a right click at a viewport position (what their
    /// context-menu requests run).
    void ShowTreeMenu(const QPoint& viewportPos);
    void ShowTimelineMenu(const QPoint& viewportPos);
    void ShowValueGraphMenu(const QPoint& viewportPos);

private:
    void BuildForm();
    void ConnectViews();
    void RestoreSettings();
    void OnTimelineToggled(bool on);
    void OnLockToggled(bool locked);
    void FollowSelection();
    void UpdateBreadcrumb();
    void UpdateTimeRange();
    void DetachActions(const std::shared_ptr<TimelineModel>& previous);
    void AttachActions(const std::shared_ptr<TimelineModel>& current);
    void ReplaceDropHandlers(const std::shared_ptr<TimelineModel>& current);
    void SetCurrentRow(const std::shared_ptr<TreeItem>& row);
    void ClearIndicators();
    /// Runs `menu` at the global position when there is one.
    static void RunMenu(QMenu* menu, const QPoint& globalPos);
    /// The right-click menu of a row of the tree or the timeline (null: the empty area):
    /// value rows, group rows, then the object's own menu of `objectKind`; an empty area of the
    /// tree shows the sequence's selection menu, of the timeline its context menu.
    static void ShowRowMenu(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                            int objectKind, const QPoint& global, bool fromTree);

    struct Form;
    std::unique_ptr<Form> f;
    std::weak_ptr<TreeItem> m_currentRow;
    std::unique_ptr<DropManager::Validator> m_dragDelegate;
    std::unique_ptr<DropManager::Delegate> m_dropDelegate;
    std::unique_ptr<DropManager> m_dropManager;
    QPointer<QAction> m_timelineAction;
    QPointer<QAction> m_increment;
    QPointer<QAction> m_decrement;
    qvtl::QvID m_panelId;
    std::vector<QPointer<QAction>> m_installed;
    std::vector<QMetaObject::Connection> m_actionConnections;
};

/// Posts an empty selection on the panel's model (primary kind 1000, a null primary, both
/// integers 0, broadcast): what a pinned panel does with every message it receives, so that the
/// object it keeps showing is not also the selection.
void PostEmptySelection(TimelineControlPanel& panel);

} // namespace kesp::ui::common
