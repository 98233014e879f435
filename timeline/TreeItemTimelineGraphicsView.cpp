#include "timeline/TreeItemTimelineGraphicsView.h"

#include "commands/KeyFrameActions.h"
#include "commands/MergeKeyFrameMovesCmd.h"
#include "common/AheadOfPaintCall.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorRowHeight.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "timeline/GraphEditor.h"
#include "timeline/TimelineKeyFrameEditor.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "timeline/TimelineModelFollower.h"
#include "timeline/TreeItemTrackGraphicsItem.h"
#include "widgets/TipLabel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QScopeGuard>

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>

#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace kesp::ui::common {

namespace {

constexpr int kRowHeight = 23;

bool HasFlag(const TreeItem& item, int flag) { return (item.ItemFlags() & flag) != 0; }
bool HasState(const TreeItem& item, uint32_t bit) { return (item.State() & bit) != 0; }

} // namespace

TreeItemTimelineGraphicsView::TreeItemTimelineGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(
        EdgeMargins | RubberBandSelection | MiddleButtonPan | HorizontalAutoScroll | VerticalAutoScroll, parent)
{
    SetContentItem();
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    m_detachedRowsSeen = TreeItem::WatchDetachedRows();
    m_relayoutTimer.setSingleShot(true);
    m_relayoutTimer.setInterval(0);
    connect(&m_relayoutTimer, &QTimer::timeout, this, &TreeItemTimelineGraphicsView::RelayoutRows);
    connect(scene(), &QGraphicsScene::selectionChanged, this, &TreeItemTimelineGraphicsView::SceneSelectionChanged);
}

void TreeItemTimelineGraphicsView::SceneSelectionChanged()
{
    const std::shared_ptr<TimelineModel> model = Model();
    if (!model)
        return;
    const QSignalBlocker block(scene());
    const CommonModel::Observer::BlockGuard quiet(this);
    std::set<ledra::KeyFramePtr> keyFrames;
    std::set<std::shared_ptr<TreeItem>> rows;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() != TimelineKeyFrameGraphicsItem::Type)
            continue;
        if (const ledra::KeyFramePtr keyFrame = static_cast<TimelineKeyFrameGraphicsItem*>(item)->KeyFrame()) {
            keyFrames.insert(keyFrame);
            if (const std::shared_ptr<TreeItem> row = model->FindKeyFrameEntry(keyFrame))
                rows.insert(row);
        }
    }
    TimelineSelection::PostKeyFramesAndRows(*model, keyFrames, rows);
}

void TreeItemTimelineGraphicsView::SelectMarksOfModel()
{
    const std::shared_ptr<TimelineModel> model = Model();
    if (!model)
        return;
    const QSignalBlocker block(scene());
    scene()->clearSelection();
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(*model)) {
        if (TimelineKeyFrameGraphicsItem* mark = KeyFrameItem(keyFrame))
            mark->setSelected(true);
    }
}

TreeItemTimelineGraphicsView::~TreeItemTimelineGraphicsView()
{
    // The scene deletes the marks and rows after this view is no longer a key-frame view: it
    // must not hear of their selection going, and the maps must not point at them.
    disconnect(scene(), nullptr, this, nullptr);
    // Rows never laid out belong to no scene (nor do their marks): they go with the view.
    for (const auto& [item, row] : m_rows) {
        if (!row->scene())
            delete row;
    }
    m_marks.clear();
    m_parkedMarks.clear();
    m_rows.clear();
    TreeItem::UnwatchDetachedRows();
}

void TreeItemTimelineGraphicsView::SetLargeEditors(bool on)
{
    m_largeEditors = on;
    ScheduleRelayout();
}

void TreeItemTimelineGraphicsView::SetRowLayoutEnabled(bool on)
{
    m_rowLayoutEnabled = on;
    if (on)
        ScheduleRelayout();
    else
        m_layoutCurrent = false;
}

void TreeItemTimelineGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                                const std::shared_ptr<TimelineModel>& model)
{
    Clear();
    if (m_editor)
        disconnect(m_editor.get(), nullptr, this, nullptr);
    m_editor = TimelineKeyFrameEditor::Create(this);
    connect(m_editor.get(), &TimelineKeyFrameEditor::KeyFrameTimesWereChanged, this,
            &TreeItemTimelineGraphicsView::OnKeyFrameTimesWereChanged, Qt::DirectConnection);
    if (!model)
        return;
    m_settings = model->Settings();
    ApplyTimelineModel(*this, *model);
}

void TreeItemTimelineGraphicsView::Clear()
{
    const QSignalBlocker block(scene());
    m_layoutCurrent = false;
    m_root.reset();
    m_marks.clear();
    m_parkedMarks.clear();
    m_pressSelection.clear();
    m_copySet.clear();
    m_pressedMark = nullptr;
    for (const auto& [item, row] : m_rows)
        delete row;
    m_rows.clear();
    m_shownItems.clear();
}

void TreeItemTimelineGraphicsView::SetRootItem(const std::shared_ptr<TreeItem>& item)
{
    const std::shared_ptr<TreeItem> current = m_root.lock();
    if (m_pinned && current)
        return;
    if (item == current)
        return;
    Clear();
    if (!item)
        return;
    m_root = item;
    AddRows(item, nullptr);
    RelayoutRows();
}

bool TreeItemTimelineGraphicsView::IsRowReachable(const std::shared_ptr<TreeItem>& item) const
{
    for (std::shared_ptr<TreeItem> ancestor = item->Parent(); ancestor; ancestor = ancestor->Parent()) {
        if (!ancestor->Parent())
            return true;
        if (!OpensChildren(*ancestor, RowItem(ancestor)))
            return false;
    }
    return true;
}

bool TreeItemTimelineGraphicsView::OpensChildren(const TreeItem& item, const TreeItemTrackGraphicsItem* row) const
{
    if (!HasState(item, TreeItem::StateVisible))
        return false;
    if (row) {
        if (m_controlPanelLayout && HasFlag(item, 0x2) && !HasState(item, TreeItem::StateExpandedInTimeline))
            return false;
        if (!m_controlPanelLayout && HasFlag(item, 0x1) && !HasState(item, TreeItem::StateExpanded))
            return false;
    }
    return true;
}

TreeItemTrackGraphicsItem* TreeItemTimelineGraphicsView::CreateRowItem(const std::shared_ptr<TreeItem>& item)
{
    if (item->Kind() == TypeNone || HasFlag(*item, 0x8))
        return nullptr;
    if (m_controlPanelLayout && (item == m_root.lock() || !HasFlag(*item, 0x2)))
        return nullptr;
    if (!m_controlPanelLayout && !HasFlag(*item, 0x1))
        return nullptr;
    const bool property = item->Kind() == TypeFieldRow || item->Kind() == TypePropertyRow;
    const int height = m_controlPanelLayout ? RowHeight(item->Editor(), m_largeEditors) : kRowHeight;
    return new TreeItemTrackGraphicsItem(item, &m_settings, height, property ? m_propertyBorder : m_groupBorder,
                                         property ? m_propertyBrush : m_groupBrush);
}

void TreeItemTimelineGraphicsView::AddRows(const std::shared_ptr<TreeItem>& item, bool* changed)
{
    if (!item || !IsRowReachable(item))
        return;
    AddReachableRows(item, changed);
}

void TreeItemTimelineGraphicsView::AddReachableRows(const std::shared_ptr<TreeItem>& item, bool* changed)
{
    if (item != m_root.lock() || m_controlPanelLayout) {
        if (!RowItem(item)) {
            if (TreeItemTrackGraphicsItem* row = CreateRowItem(item)) {
                m_rows[item] = row;
                if (!item->Parent() && item != m_root.lock())
                    m_parentlessRows = true;
                if (changed)
                    *changed = true;
                if (item->Kind() == TypePropertyRow && HasFlag(*item, 0x4)) {
                    try {
                        AddMarks(item, row, nullptr);
                    } catch (const std::exception& error) {
                        // The row stays without marks; nothing raised here leaves a Qt handler.
                        static bool warned = false;
                        if (!std::exchange(warned, true))
                            qWarning("Key-frame rows: %s", error.what());
                    }
                }
            }
        }
    }
    // The children are reachable through a reachable row that opens them: whether they are is
    // carried down, not asked again of each child's every ancestor.
    if (item->Parent() && !OpensChildren(*item, RowItem(item)))
        return;
    for (const std::shared_ptr<TreeItem>& child : item->Children())
        AddReachableRows(child, changed);
}

void TreeItemTimelineGraphicsView::AddMarks(const std::shared_ptr<TreeItem>& row, TreeItemTrackGraphicsItem* rowItem,
                                            const ledra::KeyFramePtr& only)
{
    const std::shared_ptr<TimelineModel> model = Model();
    if (!model || !m_editor)
        return;
    const boost::any top = model->TopLevelObject(row->ID(), TypeNone);
    const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&top);
    const auto* object = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&top);
    const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&top);
    const bool transition = boost::any_cast<std::shared_ptr<ledra::Transition>>(&top) != nullptr;
    if (!layer && !object && !track && !transition)
        throw std::runtime_error("unsupported top level type");
    const std::shared_ptr<TreeItem> objectRow = model->ItemForObject(row->OwnerID());
    if (!objectRow)
        return;
    const boost::any owner = model->Object(objectRow->ID(), objectRow->Kind());
    const auto properties = DataUtilities::PropertyManager(objectRow->Kind(), owner);
    const std::string& name = row->PropertyKey();
    if (!properties || !properties->HasProperty(name))
        return;
    if (!m_graphEditors.count(row)) {
        const auto project = model->Project();
        const ledra::BPC depth = project ? project->Settings().ColorBitDepth() : ledra::BPC_8BitInteger;
        const ledra::PropertyValue& value = properties->StaticValue(name);
        const ledra::PropertyValueRange range =
            properties->HasRange(name) ? properties->Range(name) : ledra::PropertyValueRange(value, value);
        m_graphEditors[row] = GraphEditor::Create(value, range, false, depth, true);
    }
    if (transition)
        return;
    for (const ledra::KeyFramePtr& keyFrame : properties->KeyFrames(name)) {
        if ((only && keyFrame != only) || KeyFrameItem(keyFrame))
            continue;
        // A key frame put back during a drag gets its parked mark back, the same object.
        const auto parked = m_parkedMarks.find(keyFrame);
        if (parked != m_parkedMarks.end() && m_editor->IsDragging()) {
            TimelineKeyFrameGraphicsItem* mark = parked->second;
            m_parkedMarks.erase(parked);
            mark->setOpacity(1.0);
            m_marks[keyFrame] = mark;
            m_editor->UpdateItemPosition(mark);
            continue;
        }
        TimelineKeyFrameGraphicsItem* mark = nullptr;
        if (layer)
            mark = m_editor->CreateKeyFrameItem(std::weak_ptr<ledra::AbstractLayer>(*layer), keyFrame, rowItem);
        else if (object)
            mark =
                m_editor->CreateKeyFrameItem(std::weak_ptr<ledra::AbstractSequenceObject>(*object), keyFrame, rowItem);
        else
            mark = m_editor->CreateKeyFrameItem(std::weak_ptr<ledra::AbstractSequenceTrack>(*track), keyFrame, rowItem);
        m_marks[keyFrame] = mark;
        m_editor->UpdateItemPosition(mark);
    }
}

void TreeItemTimelineGraphicsView::ForgetMarksOf(TreeItemTrackGraphicsItem* rowItem)
{
    // The row's own marks are its children: each is looked up by its key frame. A mark whose
    // key frame has ended can no longer be looked up; then every mark is looked at.
    bool lookAtAll = false;
    for (QGraphicsItem* child : rowItem->childItems()) {
        if (child->type() != TimelineKeyFrameGraphicsItem::Type)
            continue;
        auto* mark = static_cast<TimelineKeyFrameGraphicsItem*>(child);
        const ledra::KeyFramePtr keyFrame = mark->KeyFrame();
        if (!keyFrame) {
            lookAtAll = true;
            break;
        }
        for (auto* marks : {&m_marks, &m_parkedMarks}) {
            const auto found = marks->find(keyFrame);
            if (found == marks->end() || found->second != mark)
                continue;
            if (m_pressedMark == mark)
                m_pressedMark = nullptr;
            marks->erase(found);
        }
    }
    if (!lookAtAll)
        return;
    for (auto* marks : {&m_marks, &m_parkedMarks}) {
        for (auto it = marks->begin(); it != marks->end();) {
            if (it->second && it->second->parentItem() == rowItem) {
                if (m_pressedMark == it->second)
                    m_pressedMark = nullptr;
                it = marks->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TreeItemTimelineGraphicsView::RemoveRows(const std::shared_ptr<TreeItem>& item, bool* changed)
{
    if (!item)
        return;
    for (const std::shared_ptr<TreeItem>& child : item->Children())
        RemoveRows(child, changed);
    const auto found = m_rows.find(item);
    if (found == m_rows.end())
        return;
    // The marks go with their row: the map forgets them first.
    ForgetMarksOf(found->second);
    delete found->second;
    m_rows.erase(found);
    m_layoutCurrent = false;
    m_graphEditors.erase(item);
    if (changed)
        *changed = true;
}

TreeItemTrackGraphicsItem* TreeItemTimelineGraphicsView::RowItem(const std::shared_ptr<TreeItem>& item) const
{
    const auto found = m_rows.find(item);
    return found == m_rows.end() ? nullptr : found->second;
}

TimelineKeyFrameGraphicsItem* TreeItemTimelineGraphicsView::KeyFrameItem(const ledra::KeyFramePtr& keyFrame) const
{
    const auto found = m_marks.find(keyFrame);
    return found == m_marks.end() ? nullptr : found->second;
}

std::shared_ptr<GraphEditor> TreeItemTimelineGraphicsView::RowGraphEditor(const std::shared_ptr<TreeItem>& row) const
{
    const auto found = m_graphEditors.find(row);
    return found == m_graphEditors.end() ? nullptr : found->second;
}

void TreeItemTimelineGraphicsView::ScheduleRelayout()
{
    m_layoutCurrent = false;
    if (!m_rowLayoutEnabled || !m_root.lock())
        return;
    // A relayout is already due at the next turn of the event loop: a burst of changes (one
    // removal step of many rows) costs one layout, not one per other change.
    if (m_relayoutTimer.isActive())
        return;
    // The relayout that is due, run ahead of the timer once the step ends or before the next paint.
    const auto relayoutIfDue = [this] {
        if (!m_relayoutTimer.isActive())
            return;
        m_relayoutTimer.stop();
        RelayoutRows();
    };
    // Within an undo step more changes of rows may follow (removing many layers reports each
    // layer), so the rows are laid out once, when the step is over.
    const std::shared_ptr<TimelineModel> model = Model();
    const std::shared_ptr<KespDocument> document = model ? model->Document() : nullptr;
    if (document && document->CommandProcessor().IsRunning()) {
        setUpdatesEnabled(false);
        m_relayoutTimer.start();
        if (!m_relayoutAtStepEnd)
            m_relayoutAtStepEnd = new StepEndCall(relayoutIfDue, this);
        m_relayoutAtStepEnd->ArmFor(document->CommandProcessor());
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRelayoutTime < 250) {
        setUpdatesEnabled(false);
        m_lastRelayoutTime = 0;
        m_relayoutTimer.start();
        if (!m_relayoutAheadOfPaint)
            m_relayoutAheadOfPaint = new AheadOfPaintCall(relayoutIfDue, this);
        m_relayoutAheadOfPaint->Post();
        return;
    }
    m_lastRelayoutTime = now;
    RelayoutRows();
}

void TreeItemTimelineGraphicsView::CollectShownRows(const std::shared_ptr<TreeItem>& item,
                                                    std::vector<QGraphicsItem*>& shown,
                                                    std::vector<std::weak_ptr<TreeItem>>& shownItems)
{
    // Only the reachable part of the tree is walked, its reachability carried down: the rows of
    // collapsed branches (most of a large shot's) are not visited, and those shown at the last
    // layout are hidden by RelayoutRows.
    const uint32_t filterBit = m_controlPanelLayout ? TreeItem::StateAcceptedInTimeline : TreeItem::StateAcceptedInTree;
    for (const std::shared_ptr<TreeItem>& child : item->Children()) {
        TreeItemTrackGraphicsItem* row = RowItem(child);
        if (row) {
            const bool show = HasState(*child, TreeItem::StateVisible) && HasState(*child, filterBit);
            row->setOpacity(show ? 1.0 : 0.0);
            row->setVisible(show);
            if (show) {
                if (!row->parentItem())
                    row->setParentItem(RowsItem());
                shown.push_back(row);
                shownItems.push_back(child);
            }
        }
        if (OpensChildren(*child, row))
            CollectShownRows(child, shown, shownItems);
    }
}

void TreeItemTimelineGraphicsView::RelayoutRows()
{
    if (!m_rowLayoutEnabled)
        return;
    const std::shared_ptr<TreeItem> root = m_root.lock();
    if (root) {
        std::vector<QGraphicsItem*> shown;
        std::vector<std::weak_ptr<TreeItem>> shownItems;
        const bool isTop = !root->Parent();
        if (isTop || (IsRowReachable(root) && OpensChildren(*root, RowItem(root)))) {
            m_attachingRows = true;
            const auto attached = qScopeGuard([this] { m_attachingRows = false; });
            CollectShownRows(root, shown, shownItems);
        }
        // Rows shown last time that the walk did not reach now lie in a collapsed or hidden
        // branch, or left the tree.
        const std::unordered_set<QGraphicsItem*> now(shown.begin(), shown.end());
        for (const std::weak_ptr<TreeItem>& before : m_shownItems) {
            const std::shared_ptr<TreeItem> item = before.lock();
            TreeItemTrackGraphicsItem* row = item ? RowItem(item) : nullptr;
            if (row && !now.count(row)) {
                row->setOpacity(0.0);
                row->setVisible(false);
            }
        }
        m_shownItems = std::move(shownItems);
        LayoutRows(shown);
        m_layoutCurrent = true;
    }
    setUpdatesEnabled(true);
}

namespace {

/// Whether `row` lies below `above` in its tree.
bool IsBelow(const TreeItem& row, const TreeItem& above)
{
    for (std::shared_ptr<TreeItem> up = row.Parent(); up; up = up->Parent()) {
        if (up.get() == &above)
            return true;
    }
    return false;
}

} // namespace

bool TreeItemTimelineGraphicsView::RelayoutBranch(const std::shared_ptr<TreeItem>& item)
{
    if (!item || !m_layoutCurrent || !m_rowLayoutEnabled || m_relayoutTimer.isActive() || !m_root.lock())
        return false;
    TreeItemTrackGraphicsItem* row = RowItem(item);
    const std::vector<QGraphicsItem*>& laidOut = LaidOutRows();
    if (!row || !row->isVisible() || laidOut.size() != m_shownItems.size())
        return false;
    // The laid-out rows are stacked top down: the row is found by its place.
    auto at = std::lower_bound(laidOut.begin(), laidOut.end(), row->y(),
                               [](const QGraphicsItem* laid, qreal y) { return laid->y() < y; });
    while (at != laidOut.end() && *at != row && (*at)->y() <= row->y())
        ++at;
    if (at == laidOut.end() || *at != row)
        return false;
    const std::size_t first = std::size_t(at - laidOut.begin()) + 1;
    if (m_shownItems[first - 1].lock() != item)
        return false;
    // The rows shown below the row last time follow it, up to the first row not below it.
    std::size_t end = first;
    for (; end < m_shownItems.size(); ++end) {
        const std::shared_ptr<TreeItem> below = m_shownItems[end].lock();
        if (!below)
            return false;
        if (!IsBelow(*below, *item))
            break;
    }
    std::vector<QGraphicsItem*> shown;
    std::vector<std::weak_ptr<TreeItem>> shownItems;
    if (IsRowReachable(item) && OpensChildren(*item, row)) {
        m_attachingRows = true;
        const auto attached = qScopeGuard([this] { m_attachingRows = false; });
        CollectShownRows(item, shown, shownItems);
    }
    // The same rows as before (the branch's rows were shown with it already, as when the rows
    // below are expanded in turn after it): every row keeps its place.
    if (std::equal(shown.begin(), shown.end(), laidOut.begin() + std::ptrdiff_t(first),
                   laidOut.begin() + std::ptrdiff_t(end)))
        return true;
    const std::unordered_set<QGraphicsItem*> now(shown.begin(), shown.end());
    for (std::size_t i = first; i < end; ++i) {
        if (!now.count(laidOut[i])) {
            laidOut[i]->setOpacity(0.0);
            laidOut[i]->setVisible(false);
        }
    }
    const auto from = m_shownItems.begin() + std::ptrdiff_t(first);
    m_shownItems.insert(m_shownItems.erase(from, m_shownItems.begin() + std::ptrdiff_t(end)), shownItems.begin(),
                        shownItems.end());
    RelayoutRowsFrom(first, end - first, shown);
    return true;
}

void TreeItemTimelineGraphicsView::UpdateKeyFrameItem(const ledra::KeyFramePtr& keyFrame)
{
    const std::shared_ptr<TimelineModel> model = Model();
    TimelineKeyFrameGraphicsItem* mark = KeyFrameItem(keyFrame);
    if (model && mark && m_editor && model->FindKeyFrameEntry(keyFrame))
        m_editor->UpdateItemPosition(mark);
}

bool TreeItemTimelineGraphicsView::IsItemInteractive(QGraphicsItem* item)
{
    return item && item->type() == TimelineKeyFrameGraphicsItem::Type;
}

void TreeItemTimelineGraphicsView::DropRowsOfGoneItems()
{
    const std::shared_ptr<TreeItem> root = m_root.lock();
    bool changed = false;
    const auto dropIfGone = [&](std::map<std::weak_ptr<TreeItem>, TreeItemTrackGraphicsItem*,
                                         std::owner_less<std::weak_ptr<TreeItem>>>::iterator it) {
        const std::shared_ptr<TreeItem> item = it->first.lock();
        if (item && (item == root || item->Parent()))
            return std::next(it);
        ForgetMarksOf(it->second);
        delete it->second;
        changed = true;
        m_layoutCurrent = false;
        return m_rows.erase(it);
    };
    // A row held here can only leave its tree by losing its parent or ending: the rows logged
    // as such since the last look are all that need looking at.
    std::vector<std::weak_ptr<TreeItem>> detached;
    const bool logged = TreeItem::DetachedRowsSince(m_detachedRowsSeen, detached) && !m_parentlessRows;
    m_parentlessRows = false;
    if (logged) {
        for (const std::weak_ptr<TreeItem>& row : detached) {
            const auto found = m_rows.find(row);
            if (found != m_rows.end())
                dropIfGone(found);
        }
    } else {
        for (auto it = m_rows.begin(); it != m_rows.end();)
            it = dropIfGone(it);
    }
    if (changed)
        ScheduleRelayout();
}

void TreeItemTimelineGraphicsView::OnMessage(const Message& message)
{
    const std::shared_ptr<TimelineModel> model = Model();
    switch (message.Type()) {
    case MsgInsert: {
        const std::shared_ptr<TreeItem> item =
            model ? model->ItemForObject(static_cast<const InsertMsg&>(message).id) : nullptr;
        if (!item || !item->Parent())
            break;
        std::shared_ptr<TreeItem> root = m_root.lock();
        if (!m_controlPanelLayout && !root) {
            for (root = item; root->Parent(); root = root->Parent()) { }
            SetRootItem(root);
            break;
        }
        if (m_controlPanelLayout && TreeItem::TopLevelItem(item) != root)
            break;
        bool changed = false;
        AddRows(item, &changed);
        if (changed)
            ScheduleRelayout();
        break;
    }
    case MsgRemove: {
        const auto& removed = static_cast<const RemoveMsg&>(message);
        const std::shared_ptr<TreeItem> item = model ? model->ItemForObject(removed.id) : nullptr;
        if (m_controlPanelLayout && item && item == m_root.lock()) {
            SetRootItem(nullptr);
            break;
        }
        bool changed = false;
        if (item)
            RemoveRows(item, &changed);
        if (changed)
            ScheduleRelayout();
        // Rows whose tree items the model has already let go.
        DropRowsOfGoneItems();
        break;
    }
    case 4: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (model && change.id == model->ID()) {
            const TimelineField field = ApplyTimelineField(*this, *model, change.field);
            if (field == TimelineField::Rate || field == TimelineField::Length) {
                m_settings = model->Settings();
                for (const auto& [keyFrame, mark] : m_marks)
                    m_editor->UpdateItemPosition(mark);
                RelayoutRows();
            }
            if (field != TimelineField::None)
                break;
        }
        if (change.field == 5601) {
            ScheduleRelayout();
        } else if (change.field == 5600) {
            // An expansion or collapse changes the rows below the row only.
            const auto item = boost::any_cast<std::shared_ptr<TreeItem>>(change.object);
            bool changed = false;
            AddRows(item, &changed);
            if (!RelayoutBranch(item))
                ScheduleRelayout();
        } else if (change.field == 5607) {
            const auto item = boost::any_cast<std::shared_ptr<TreeItem>>(change.object);
            if (TreeItemTrackGraphicsItem* row = item ? RowItem(item) : nullptr)
                row->setEnabled(item->IsEnabled());
        } else if (change.field == 4004) {
            const auto keyFrame = boost::any_cast<std::shared_ptr<ledra::KeyFrame>>(change.object);
            if (TimelineKeyFrameGraphicsItem* mark = KeyFrameItem(keyFrame))
                mark->UpdateIcons();
        }
        break;
    }
    case MsgMove: {
        const auto& moved = static_cast<const MoveMsg&>(message);
        static constexpr int kRowLists[] = {3010, 3502, 3802, 4103, 4202, 4303, 4410, 9400, 9700};
        if (std::find(std::begin(kRowLists), std::end(kRowLists), moved.field) != std::end(kRowLists) && model
            && model->ItemForObject(moved.id))
            ScheduleRelayout();
        break;
    }
    case 7: {
        // A key frame taken off its list loses its mark; during a drag the mark is parked, as
        // the drag may put the key frame back.
        const auto& removed = static_cast<const KeyFrameMsg&>(message);
        const auto found = m_marks.find(removed.keyFrame);
        if (found == m_marks.end())
            break;
        const QSignalBlocker block(scene());
        TimelineKeyFrameGraphicsItem* mark = found->second;
        m_marks.erase(found);
        if (m_editor && m_editor->IsDragging()) {
            mark->setOpacity(0.0);
            m_parkedMarks[removed.keyFrame] = mark;
        } else {
            if (m_pressedMark == mark)
                m_pressedMark = nullptr;
            delete mark;
        }
        break;
    }
    case 6: {
        const auto& inserted = static_cast<const KeyFrameMsg&>(message);
        const std::shared_ptr<TimelineModel> model = Model();
        const std::shared_ptr<TreeItem> row = model ? model->FindKeyFrameEntry(inserted.keyFrame) : nullptr;
        TreeItemTrackGraphicsItem* rowItem = row ? RowItem(row) : nullptr;
        if (!rowItem)
            break;
        {
            const QSignalBlocker block(scene());
            if (!KeyFrameItem(inserted.keyFrame))
                AddMarks(row, rowItem, inserted.keyFrame);
        }
        // A key frame dragged since the press and put back is selected again.
        if (m_editor && m_editor->IsDragging() && m_pressSelection.count(inserted.keyFrame))
            TimelineSelection::PostWithKeyFrameAdded(*model, inserted.keyFrame);
        break;
    }
    case 8:
        if (!m_editor || !m_editor->IsDragging())
            UpdateKeyFrameItem(static_cast<const KeyFrameMsg&>(message).keyFrame);
        break;
    case MsgSelectionChanged:
        if (!m_editor || !m_editor->IsDragging())
            SelectMarksOfModel();
        break;
    default: break;
    }
}

TreeItemTimelineGraphicsView::Hit TreeItemTimelineGraphicsView::HitTest(const QPoint& viewportPos) const
{
    Hit hit;
    for (QGraphicsItem* item : items(viewportPos)) {
        for (QGraphicsItem* each = item; each; each = each->parentItem()) {
            if (each->type() != TreeItemTrackGraphicsItem::Type)
                continue;
            if (const auto row = static_cast<TreeItemTrackGraphicsItem*>(each)->Row()) {
                hit.objectKind = row->Kind();
                hit.row = row;
                return hit;
            }
        }
    }
    return hit;
}

void TreeItemTimelineGraphicsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QGraphicsItem* item = itemAt(event->pos());
    const std::shared_ptr<TimelineModel> model = Model();
    if (model && item && item->type() == TimelineKeyFrameGraphicsItem::Type) {
        if (const ledra::KeyFramePtr keyFrame = static_cast<TimelineKeyFrameGraphicsItem*>(item)->KeyFrame())
            KeyFrameActions::MovePlayheadToKeyFrame(model, keyFrame);
    }
    AbstractTimelineGpxView::mouseDoubleClickEvent(event);
}

void TreeItemTimelineGraphicsView::mousePressEvent(QMouseEvent* event)
{
    AbstractTimelineGpxView::mousePressEvent(event);
    m_pressedMark = nullptr;
    m_copySet.clear();
    if (event->button() != Qt::LeftButton || !m_editor)
        return;
    QGraphicsItem* item = itemAt(event->pos());
    if (!item || item->type() != TimelineKeyFrameGraphicsItem::Type)
        return;
    auto* mark = static_cast<TimelineKeyFrameGraphicsItem*>(item);
    std::set<TimelineKeyFrameGraphicsItem*> selected{mark};
    for (QGraphicsItem* each : scene()->selectedItems()) {
        if (each->type() == TimelineKeyFrameGraphicsItem::Type)
            selected.insert(static_cast<TimelineKeyFrameGraphicsItem*>(each));
    }
    m_pressSelection.clear();
    for (TimelineKeyFrameGraphicsItem* each : selected) {
        if (const ledra::KeyFramePtr keyFrame = each->KeyFrame())
            m_pressSelection.insert(keyFrame);
    }
    m_copying = (event->modifiers() & Qt::ControlModifier) != 0;
    if (m_copying) {
        for (TimelineKeyFrameGraphicsItem* each : selected) {
            if (const ledra::KeyFramePtr keyFrame = each->KeyFrame())
                m_copySet.insert(keyFrame);
        }
    }
    m_pressedMark = mark;
    m_editor->BeginDrag(mark, selected, (event->modifiers() & Qt::AltModifier) != 0);
}

QString TreeItemTimelineGraphicsView::ToolTipText(const TimelineKeyFrameGraphicsItem& mark) const
{
    const std::shared_ptr<TimelineModel> model = Model();
    const ledra::KeyFramePtr keyFrame = mark.KeyFrame();
    const std::shared_ptr<TreeItem> row = model && keyFrame ? model->FindKeyFrameEntry(keyFrame) : nullptr;
    if (!row)
        return QString();
    const std::shared_ptr<TreeItem> objectRow = model->ItemForObject(row->OwnerID());
    const QString object = fontMetrics().elidedText(objectRow ? objectRow->Label() : QString(), Qt::ElideMiddle, 250);
    const int frame = static_cast<int>(std::round(mark.x() / UnitsPerFrame));
    const QString time = TimeFormat() == 1000 && FrameRate() > 0
        ? QString::fromStdWString(ledra::TimeCode::FromFrame(frame, FrameRate()).ToWideString())
        : tr("Frame: %1").arg(frame);
    QString value;
    if (const std::shared_ptr<GraphEditor> editor = RowGraphEditor(row)) {
        for (std::size_t i = 0; i < editor->ComponentCount(); ++i)
            value += QString::number(editor->ComponentValue(keyFrame->Value(), i), 'f', 2) + QLatin1Char(' ');
    }
    return QStringLiteral("%1 > %2\n%3\n%4").arg(object, row->Label(), time, value);
}

void TreeItemTimelineGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    AbstractTimelineGpxView::mouseMoveEvent(event);
    if (dragMode() != QGraphicsView::NoDrag || (event->buttons() & ~Qt::LeftButton))
        return;
    TimelineKeyFrameGraphicsItem* mark = m_pressedMark;
    if (!mark) {
        QGraphicsItem* item = itemAt(event->pos());
        if (item && item->type() == TimelineKeyFrameGraphicsItem::Type)
            mark = static_cast<TimelineKeyFrameGraphicsItem*>(item);
    }
    const QString text = mark ? ToolTipText(*mark) : QString();
    if (text.isEmpty()) {
        TipLabel::HideText();
        return;
    }
    const QPoint at = viewport()->mapToGlobal(mapFromScene(mark->scenePos()));
    TipLabel::ShowText(at, text, viewport());
}

void TreeItemTimelineGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    AbstractTimelineGpxView::mouseReleaseEvent(event);
    if (m_editor && m_editor->IsDragging()) {
        const QSignalBlocker block(scene());
        m_editor->EndDrag();
        for (const auto& [keyFrame, mark] : m_parkedMarks)
            delete mark;
        m_parkedMarks.clear();
    }
    m_pressSelection.clear();
    m_pressedMark = nullptr;
    m_copySet.clear();
}

void TreeItemTimelineGraphicsView::OnKeyFrameTimesWereChanged(
    const std::vector<std::pair<ledra::KeyFramePtr, ledra::RelativeTime>>& changes)
{
    const std::shared_ptr<TimelineModel> model = Model();
    if (!model)
        return;
    std::vector<MergeKeyFrameMovesCmd::Target> targets;
    std::vector<MergeKeyFrameMovesCmd::Move> moves;
    moves.reserve(changes.size());
    // The marks of one row share its property: each row's is looked up once.
    std::map<const TreeItem*, std::size_t> rows;
    for (const auto& [keyFrame, newTimeMs] : changes) {
        const std::shared_ptr<TreeItem> row = model->FindKeyFrameEntry(keyFrame);
        if (!row)
            continue;
        auto target = rows.find(row.get());
        if (target == rows.end()) {
            const std::shared_ptr<TreeItem> objectRow = model->ItemForObject(row->OwnerID());
            if (!objectRow)
                continue;
            targets.push_back(
                {objectRow->Kind(), model->Object(objectRow->ID(), objectRow->Kind()), row->PropertyKey()});
            target = rows.emplace(row.get(), targets.size() - 1).first;
        }
        MergeKeyFrameMovesCmd::Move move;
        move.target = target->second;
        move.keyFrame = keyFrame;
        move.newTime = newTimeMs;
        move.newValue = keyFrame->Value();
        // Each key frame is copied once, at the time it had when the drag began.
        if (m_copySet.erase(keyFrame))
            move.copies.insert(keyFrame);
        moves.push_back(std::move(move));
    }
    if (!moves.empty())
        CommonModel::Push(model, new MergeKeyFrameMovesCmd(model, std::move(targets), std::move(moves)));
}

} // namespace kesp::ui::common
