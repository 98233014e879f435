#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;

class QStackedWidget;
class QToolButton;

namespace kesp::ui::common {

class ControlPanelTimelineGraphicsView;
class ControlPanelValueGraphGraphicsView;
class ShortcutsController;
class TimelinePropertyTree;

/// The controls of the current timeline's selected object: its property tree (the rows below the
/// object) beside their key-frame rows or, on the graph page ("toolButtonValueGraph", checkable),
/// the value graph of the selected property with its auto-zoom button ("toolButtonAutoZoom",
/// enabled on the graph page only), and the pin button ("toolButtonPin", checkable), with which
/// the panel stops following the current timeline and keeps its rows and its graph's property.
class TimelineControlPanel : public QWidget, public ModelObserverAdaptor<CommonModel> {
    Q_OBJECT

public:
    TimelineControlPanel(const qvtl::QvID& panelId, const std::shared_ptr<ShortcutsController>& shortcuts,
                         QWidget* parent);
    ~TimelineControlPanel() override;

    QToolButton* PinButton() const;
    TimelinePropertyTree* PropertyTree() const;
    ControlPanelTimelineGraphicsView* KeyFrameRows() const;
    ControlPanelValueGraphGraphicsView* ValueGraph() const;
    /// The editing and key frame actions of the shown composite shot's panel, installed on this
    /// panel so that their keys work here; they follow the shot shown.
    std::vector<QAction*> InstalledActions() const;
    QToolButton* ValueGraphButton() const;
    QToolButton* AutoZoomButton() const;

    /// A new selection shows the rows of its object.
    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<CommonModel>& oldModel,
                      const std::shared_ptr<CommonModel>& newModel) override;

private:
    /// Swaps the installed actions for those of the model's composite-shot panel, if any.
    void InstallActions(const std::shared_ptr<CommonModel>& model);

    std::vector<QPointer<QAction>> m_installed;
    std::vector<QMetaObject::Connection> m_actionConnections;
    QPointer<QToolButton> m_pin;
    QPointer<TimelinePropertyTree> m_tree;
    QPointer<ControlPanelTimelineGraphicsView> m_rows;
    QPointer<ControlPanelValueGraphGraphicsView> m_graph;
    QPointer<QStackedWidget> m_pages;
    QPointer<QToolButton> m_graphButton;
    QPointer<QToolButton> m_autoZoom;
};

/// Posts an empty selection on the panel's model (primary kind 1000, a null primary, both
/// integers 0, broadcast): what a pinned panel does with every message it receives, so that the
/// object it keeps showing is not also the selection.
void PostEmptySelection(TimelineControlPanel& panel);

} // namespace kesp::ui::common
