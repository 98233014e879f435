/*
 * Builds a panel that shows a property tree beside either key-frame rows or a value graph, and
 * keeps the three on the same timeline model. The constructor wires the buttons, the filter and
 * the scroll bar; after that ModelChanged hands each new model to the views and swaps the actions.
 * Selection messages just refresh the root row. The child widgets belong to the panel through Qt's
 * parent links, and the QPointer members turn null when a child is destroyed.
 */
#include "timeline/TimelineControlPanel.h"

#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "composition/CompositionActions.h"
#include "composition/CompositionModel.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"
#include "timeline/ControlPanelValueGraphGraphicsView.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

TimelineControlPanel::TimelineControlPanel(const qvtl::QvID&, const std::shared_ptr<ShortcutsController>&,
                                           QWidget* parent)
    : QWidget(parent)
    , m_pin(new QToolButton(this))
    , m_tree(new TimelinePropertyTree(this))
    , m_rows(new ControlPanelTimelineGraphicsView(this))
    , m_graph(new ControlPanelValueGraphGraphicsView(this))
    , m_pages(new QStackedWidget(this))
    , m_graphButton(new QToolButton(this))
    , m_autoZoom(new QToolButton(this))
{
    m_pin->setObjectName(QStringLiteral("toolButtonPin"));
    m_pin->setCheckable(true);
    m_tree->setObjectName(QStringLiteral("treeViewProperties"));
    // Adds the root item option to those the tree already has.
    m_tree->SetOptions(m_tree->Options() | PropertyTree::OptionRootItem);
    m_rows->setObjectName(QStringLiteral("graphicsViewKeyFrames"));
    m_graph->setObjectName(QStringLiteral("graphicsViewValueGraph"));
    m_graphButton->setObjectName(QStringLiteral("toolButtonValueGraph"));
    m_graphButton->setCheckable(true);
    m_autoZoom->setObjectName(QStringLiteral("toolButtonAutoZoom"));
    m_autoZoom->setCheckable(true);
    m_autoZoom->setChecked(true);
    // The panel opens on the rows page, where auto-zoom has no use; the graph button's handler
    // enables it.
    m_autoZoom->setEnabled(false);
    // The first page added becomes the current one, which matches the unchecked graph button.
    m_pages->addWidget(m_rows);
    m_pages->addWidget(m_graph);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_graphButton);
    buttons->addWidget(m_autoZoom);
    buttons->addWidget(m_pin);
    layout->addLayout(buttons);
    auto* rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(m_tree, 1);
    rows->addWidget(m_pages, 2);
    layout->addLayout(rows, 1);

    connect(m_graphButton, &QToolButton::toggled, this, [this](bool graph) {
        // The cast gives both branches a common type, as the two views are of different classes.
        m_pages->setCurrentWidget(graph ? static_cast<QWidget*>(m_graph) : m_rows);
        m_autoZoom->setEnabled(graph);
    });
    // Uses clicked rather than toggled, so a setChecked() from code does not reach the graph.
    connect(m_autoZoom, &QToolButton::clicked, m_graph, [this](bool on) { m_graph->SetAutoZoom(on); });

    // The pin keeps the tree's and the rows' object; a filter being typed holds the rows still.
    connect(m_pin, &QToolButton::toggled, this, [this](bool pinned) {
        m_tree->SetRootItemPinned(pinned);
        m_rows->SetPinned(pinned);
        m_graph->SetSelectionLocked(pinned);
    });
    // The two filter signals work as a pair: FilterWasSet stops the row layout and
    // FilterWasApplied starts it again. If the second did not follow the first, the rows would
    // stay frozen.
    if (PropertyTreeFilterProxyModel* proxy = m_tree->FilterProxyModel()) {
        connect(proxy, &PropertyTreeFilterProxyModel::FilterWasSet, m_rows,
                [this] { m_rows->SetRowLayoutEnabled(false); });
        connect(proxy, &PropertyTreeFilterProxyModel::FilterWasApplied, m_rows,
                [this] { m_rows->SetRowLayoutEnabled(true); });
    }
    // Keeps each key-frame row level with its property as the tree scrolls. The link wired here
    // runs one way, from tree to rows.
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, m_rows,
            [this](int y) { m_rows->SetVerticalScrollPosition(y); });
}

TimelineControlPanel::~TimelineControlPanel() = default;

QToolButton* TimelineControlPanel::PinButton() const { return m_pin; }

TimelinePropertyTree* TimelineControlPanel::PropertyTree() const { return m_tree; }

ControlPanelTimelineGraphicsView* TimelineControlPanel::KeyFrameRows() const { return m_rows; }

ControlPanelValueGraphGraphicsView* TimelineControlPanel::ValueGraph() const { return m_graph; }

QToolButton* TimelineControlPanel::ValueGraphButton() const { return m_graphButton; }

QToolButton* TimelineControlPanel::AutoZoomButton() const { return m_autoZoom; }

// Does nothing when the panel has no model. The broadcast flag must be set before Notify, which
// hands the message on.
void PostEmptySelection(TimelineControlPanel& panel)
{
    if (const auto model = panel.Model()) {
        SelectionChangedMsg message({}, 1000, qvtl::QvID::Null(), 0, 0);
        message.broadcast = true;
        model->Notify(message);
    }
}

void TimelineControlPanel::ModelChanged(const std::shared_ptr<CommonModel>&, const std::shared_ptr<CommonModel>& model)
{
    // Null for a null model and for one that is not a timeline; the three views are then given a
    // null model.
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    m_tree->SetTimelineModel(timeline);
    m_rows->SetModel(timeline);
    m_graph->SetModel(timeline);
    // The root row is set after SetModel, so the rows view already has the model that the row
    // comes from.
    if (timeline)
        m_rows->SetRootItem(timeline->OwnerRow());
    // Passes the model as it came, null included, so that the former shot's actions are removed
    // even when nothing replaces them.
    InstallActions(model);
}

// Leaves out actions destroyed since they were installed, so the result can be shorter than
// m_installed.
std::vector<QAction*> TimelineControlPanel::InstalledActions() const
{
    std::vector<QAction*> actions;
    for (const QPointer<QAction>& action : m_installed) {
        if (action)
            actions.push_back(action);
    }
    return actions;
}

void TimelineControlPanel::InstallActions(const std::shared_ptr<CommonModel>& model)
{
    // The old actions belong to another object and may be gone already, hence the QPointer test
    // before each removal.
    for (const QPointer<QAction>& action : m_installed) {
        if (action)
            removeAction(action);
    }
    m_installed.clear();
    // Cuts the links to the former shot. Otherwise its Rename would still act on this tree, and
    // showing the same shot again would connect it twice and run each slot twice.
    for (const QMetaObject::Connection& connection : m_actionConnections)
        disconnect(connection);
    m_actionConnections.clear();
    const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(model);
    const auto actions = shot ? shot->Actions() : nullptr;
    // Leaving here after the cleanup means a model without composite-shot actions ends with none
    // installed.
    if (!actions)
        return;
    for (QAction* action : actions->ControlPanelActions()) {
        // QWidget::addAction does not take ownership; the action stays with its owner.
        addAction(action);
        m_installed.emplace_back(action);
    }
    m_actionConnections.push_back(connect(actions.get(), &composition::CompositionActions::Rename, m_tree.data(),
                                          &PropertyTree::RenameSelectedItem));
    m_actionConnections.push_back(connect(actions.get(), &composition::CompositionActions::CollapseAll, m_tree.data(),
                                          &PropertyTree::CollapseAllIfFocused));
}

// The row is read from the model, not from the message. The pin is not tested here, because the
// rows view was told of it through SetPinned.
void TimelineControlPanel::OnMessage(const Message& message)
{
    if (message.Type() != MsgSelectionChanged)
        return;
    if (const auto timeline = std::dynamic_pointer_cast<TimelineModel>(Model()))
        m_rows->SetRootItem(timeline->OwnerRow());
}

} // namespace kesp::ui::common
