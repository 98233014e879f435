/*
 * Shows one kind of sequence track, video or audio, as a column of header widgets embedded in a
 * graphics view, and lets the user reorder, insert, remove and rename tracks. User actions become
 * commands pushed to the model; the rows follow from the messages that reach OnMessage, not from
 * the action itself. Row changes start a zero-delay timer, and LayoutRows then stacks the rows in
 * the sequence's order. A drag runs from mouseMoveEvent through StartDrag to the two delegates,
 * which share the dragged track and its target through Private. ModelChanged has to run before the
 * timer does anything, because it connects the timer to the layout.
 */
#include "sequence/timeline/headers/TrackListGpxView.h"

#include "commands/InsertTrackCmd.h"
#include "commands/MoveTrackCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/SequenceTiming.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/Message.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "qvtl/QvID.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/headers/AudioTrackListWidget.h"
#include "sequence/timeline/headers/TrackHeaderControls.h"
#include "sequence/timeline/headers/VideoTrackListWidget.h"
#include "widgets/Drag.h"

#include <boost/any.hpp>

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

// QVariant can only carry these pointers once they are declared as metatypes; the declarations
// stand at global scope and before the first use in AddRow and TrackOf.
Q_DECLARE_METATYPE(std::shared_ptr<kesp::ledra::VideoTrack>)
Q_DECLARE_METATYPE(std::shared_ptr<kesp::ledra::AudioTrack>)

namespace kesp::ui::sequence {

namespace {

/// Horizontal (16) and vertical (32) scrolling at the edges while something is dragged.
constexpr int kOptions =
    common::AutoScrollingGpxView::HorizontalAutoScroll | common::AutoScrollingGpxView::VerticalAutoScroll;

using TrackPtr = TrackListGpxView::TrackPtr;

void RegisterTrackTypes()
{
    // The static initialiser runs once per process, however many views are constructed.
    static const bool registered = [] {
        qRegisterMetaType<std::shared_ptr<ledra::VideoTrack>>("kesp::ledra::VideoTrackPtr");
        qRegisterMetaType<std::shared_ptr<ledra::AudioTrack>>("kesp::ledra::AudioTrackPtr");
        return true;
    }();
    Q_UNUSED(registered);
}

/// What the validator hands to the drop.
struct DragData {
    // CanDrop fills this and puts it into the drop data's extra field; DropMove reads it back,
    // with both indices counting positions in Tracks().
    quint64 source = 0;
    quint64 target = 0;
    QPoint indicator;
};

// Gives the zero-based position of a track, so C in {A, B, C} gives 2. A null or unlisted track
// gives nothing, which callers must tell apart from index 0.
std::optional<quint64> IndexIn(const std::vector<TrackPtr>& tracks, const TrackPtr& track)
{
    const auto at = std::find(tracks.begin(), tracks.end(), track);
    if (!track || at == tracks.end())
        return std::nullopt;
    return quint64(at - tracks.begin());
}

// Video tracks and null pointers fail the cast and count as not being the master.
bool IsMaster(const TrackPtr& track)
{
    const auto* audio = dynamic_cast<const ledra::AudioTrack*>(track.get());
    return audio && audio->IsMaster();
}

} // namespace

struct TrackListGpxView::Private {
    // Judges whether the running drag may drop at a point. CanDrop stores the target and the
    // indicator here, and DropIndex only reports them, so DropIndex is meaningful after a CanDrop
    // that returned true.
    struct DragDelegate : common::DropManager::Validator {
        Private* p = nullptr;
        TrackPtr track;
        QPointer<TrackListGpxView> view;
        quint64 source = 0;
        quint64 target = 0;
        QPoint indicator;

        QStringList AcceptedFormats() const override { return {p->Format()}; }
        Qt::DropActions SupportedActions() const override { return Qt::MoveAction; }
        bool CanDrop(common::DropManager::DropData& data) override;
        qint64 DropIndex(common::DropManager::DropData& data) override
        {
            data.indicatorPos = indicator;
            return qint64(target);
        }
        int DropFrame(common::DropManager::DropData&) override { return 0; }
        int DropLength(common::DropManager::DropData&) override { return 0; }
        void SetSource(const TrackPtr& dragged)
        {
            // The index is looked up before anything is assigned, so a track that is not in the
            // list throws and leaves the delegate as it was.
            const auto index = IndexIn(p->Tracks(), dragged);
            if (!index)
                throw std::runtime_error("source track pointer not in list");
            track = dragged;
            source = *index;
        }
    };
    struct DropDelegate : common::DropManager::Delegate {
        Private* p = nullptr;
        QPointer<TrackListGpxView> view;
        void DropMove(const common::DropManager::IdTable&, common::DropManager::DropData& data) override;
    };

    explicit Private(TrackListGpxView* owner, int kind_)
        : view(owner)
        , kind(kind_)
    {
        dragDelegate.p = this;
        dragDelegate.view = owner;
        dropDelegate.p = this;
        dropDelegate.view = owner;
    }

    TrackListGpxView* view;
    int kind;
    bool pressed = false;
    QPoint pressPos;
    QColor dropBorderColor = Qt::black;
    QBrush dropBrush = QBrush(Qt::lightGray);
    // The map is ordered by pointer, which says nothing about the order on screen; use Tracks()
    // for that. The QPointer values turn null when a row is destroyed elsewhere, so a key may
    // exist without a live row.
    std::map<TrackPtr, QPointer<QGraphicsProxyWidget>> rows;
    std::map<TrackPtr, QPointer<QWidget>> widgets;
    ProxyTrackGpxItem* proxyRow = nullptr;
    QPointer<QMenu> menu;
    DragDelegate dragDelegate;
    DropDelegate dropDelegate;
    QPointer<common::DropManager> drops;
    // Restarting it while it is pending merges a burst of row changes into one layout pass, once
    // control is back in the event loop.
    QTimer layoutTimer;
    // Asks the next layout to scroll a video view to its end; it is kept as a flag because the
    // scroll range is not up to date until the rows have been stacked.
    bool scrollToBottom = false;
    // These are raw pointers in the order of the last layout, so code that deletes a row must also
    // take it out of here.
    std::vector<QGraphicsProxyWidget*> laidOut;
    /// The one window every header widget is a child of. Embedded on its own, each header
    /// would be a window of its own, which the system makes and takes down in many round
    /// trips; a child of an embedded widget embeds as well, without one. It is embedded in a
    /// row of no scene, which owns it, and stays shown so that its children show.
    std::unique_ptr<QGraphicsProxyWidget> hostRow;
    QPointer<QAction> insertAction;
    QPointer<QAction> removeAction;
    QPointer<QAction> removeEmptyAction;
    QPointer<QAction> renameAction;
    QSet<QString> warned;

    // One runner serves all views in the process; while it is empty, StartDrag runs the drag
    // itself.
    static DragRunner& Runner()
    {
        static DragRunner runner;
        return runner;
    }

    bool IsVideo() const { return kind == common::TypeVideoTrack; }
    QString Format() const
    {
        return common::DropManager::Format(IsVideo() ? QStringLiteral("sequence-video-track")
                                                     : QStringLiteral("sequence-audio-track"));
    }
    std::shared_ptr<ledra::EditorSequence> Sequence() const
    {
        const auto model = view->Model();
        return model ? model->Sequence() : nullptr;
    }
    /// The sequence's tracks of the view's kind in list order (the audio master is not one).
    std::vector<TrackPtr> Tracks() const
    {
        // The result is a copy that shares ownership of the tracks, so it stays usable when a
        // command changes the sequence's own list.
        std::vector<TrackPtr> tracks;
        const auto sequence = Sequence();
        if (!sequence)
            return tracks;
        if (IsVideo())
            tracks.assign(sequence->VideoTracks().begin(), sequence->VideoTracks().end());
        else
            tracks.assign(sequence->AudioTracks().begin(), sequence->AudioTracks().end());
        return tracks;
    }
    /// The track of a row item; null for any other item.
    TrackPtr TrackOf(const QGraphicsItem* item) const
    {
        if (!item)
            return nullptr;
        // AddRow stores the track under key 0 with its concrete type, so the type asked for here
        // must be the one that matches the kind.
        const QVariant value = item->data(0);
        if (IsVideo())
            return value.canConvert<std::shared_ptr<ledra::VideoTrack>>()
                ? value.value<std::shared_ptr<ledra::VideoTrack>>()
                : nullptr;
        return value.canConvert<std::shared_ptr<ledra::AudioTrack>>()
            ? value.value<std::shared_ptr<ledra::AudioTrack>>()
            : nullptr;
    }
    /// The track of the row under a viewport point; null off every row.
    TrackPtr TrackAt(const QPoint& viewPoint) const
    {
        // Several items can lie under one point, among them the proxy row, which is not given a
        // track here; those are passed over until an item with a track turns up.
        for (QGraphicsItem* item : view->items(viewPoint)) {
            if (const auto track = TrackOf(item))
                return track;
        }
        return nullptr;
    }
    QGraphicsItem* RowAt(const QPoint& viewPoint) const
    {
        const auto track = TrackAt(viewPoint);
        return track ? view->RowItem(track) : nullptr;
    }
    // Throws std::out_of_range for a track without an entry, and may return null when the widget
    // has been destroyed; HeaderWidget is the variant that does not throw.
    QWidget* Widget(const TrackPtr& track) const { return widgets.at(track).data(); }
    void ForwardField(QWidget* widget, int field) const
    {
        if (auto* video = qobject_cast<VideoTrackListWidget*>(widget))
            video->OnFieldChanged(field);
        else if (auto* audio = qobject_cast<AudioTrackListWidget*>(widget))
            audio->OnFieldChanged(field);
    }
    void Rename(QWidget* widget) const
    {
        if (auto* video = qobject_cast<VideoTrackListWidget*>(widget))
            video->ShowRenameDialog();
        else if (auto* audio = qobject_cast<AudioTrackListWidget*>(widget))
            audio->ShowRenameDialog();
    }
    void OnInsert(const common::InsertMsg& insert);
    /// A row with its header widget for the track; a track that has one keeps it.
    void AddRow(const TrackPtr& track);
    QWidget* Host()
    {
        // Built on first use and then kept. The host must be embedded before a header becomes its
        // child, since Qt embeds a non-top-level widget only if its parent is embedded already.
        if (!hostRow) {
            hostRow = std::make_unique<QGraphicsProxyWidget>();
            auto* host = new QWidget;
            host->setObjectName(QStringLiteral("trackHeaderHost"));
            host->resize(0, 0);
            hostRow->setWidget(host);
        }
        return hostRow->widget();
    }
    /// Every row and header widget goes.
    void DeleteRows()
    {
        for (auto& [track, row] : rows) {
            if (row) {
                // Taking the item out of its scene first leaves the scene with no reference to it
                // when it is deleted.
                if (row->scene())
                    row->scene()->removeItem(row);
                delete row.data();
            }
        }
        // A proxy and its embedded widget share ownership, so deleting the row usually took the
        // widget along; its QPointer is then null and this delete does nothing. Only widgets
        // without a live row are really deleted here.
        for (auto& [track, widget] : widgets)
            delete widget.data();
        rows.clear();
        widgets.clear();
        laidOut.clear();
    }
    void OnRemove(const common::RemoveMsg& remove);
    void OnFieldChange(const common::FieldChangeMsg& change);
    void Warn(const char* what)
    {
        const QString text = QString::fromLocal8Bit(what);
        // Each distinct text is reported once per view, so a message that fails repeatedly does
        // not flood the log.
        if (warned.contains(text))
            return;
        warned.insert(text);
        qWarning("TrackListGpxView: %s", what);
    }
};

// Works out where the dragged track would land and where the indicator line goes. The point is
// looked up afresh on each call, so the target follows the pointer; a refusal returns false before
// data.extra is written.
bool TrackListGpxView::Private::DragDelegate::CanDrop(common::DropManager::DropData& data)
{
    // Only this view's own drag names a source: a drag of the same format from elsewhere, or any
    // drop while no drag of ours runs, would move an unrelated track.
    if (!view || !track)
        return false;
    const QPoint viewPoint = view->viewport()->mapFromGlobal(data.globalPos);
    const std::vector<TrackPtr> tracks = p->Tracks();
    if (tracks.empty())
        return false;
    // A point off every row means the end of the list: with four tracks the target starts as 3,
    // and a row under the pointer replaces it.
    target = quint64(tracks.size() - 1);
    if (const auto over = p->TrackAt(viewPoint)) {
        // A track cannot be dropped on itself, and the audio master is not part of the list, so it
        // has no index to move to.
        if (over == track || IsMaster(over))
            return false;
        const auto index = IndexIn(tracks, over);
        if (!index)
            throw std::runtime_error("target track pointer not in list");
        target = *index;
    } else if (tracks.back() == track) {
        // Past the rows the target is the last position, and the last track is there already.
        return false;
    }
    // Video rows are stacked in reverse, so a higher index sits further up. Dragging video track 0
    // onto 2 gives 2 >= 0 and the line goes to the top edge; for audio, 2 <= 0 is false and it
    // goes to the bottom edge.
    const bool topEdge = p->IsVideo() ? target >= source : target <= source;
    indicator = view->DropIndicatorPosition(viewPoint, topEdge);
    data.extra = DragData{source, target, indicator};
    return true;
}

void TrackListGpxView::Private::DropDelegate::DropMove(const common::DropManager::IdTable&,
                                                       common::DropManager::DropData& data)
{
    if (!view || data.extra.empty())
        return;
    // The indices come from the accepted CanDrop, not from the delegate's fields, so the drop
    // carries out the move that was stored with it.
    const auto move = boost::any_cast<DragData>(data.extra);
    const auto model = view->Model();
    const auto sequence = p->Sequence();
    if (!model || !sequence)
        return;
    const std::vector<TrackPtr> tracks = p->Tracks();
    // The list is read again at the drop and may be shorter than when the drag was judged, so the
    // source index is checked before it is used.
    if (move.source >= tracks.size())
        throw std::out_of_range("source index out of range");
    // The same sequence is both origin and destination, since this view only reorders within one
    // sequence. The rows are not touched here; the move message starts the layout.
    common::CommonModel::Push(
        model, new common::MoveTrackCmd(model, tracks[move.source], sequence, move.source, sequence, move.target));
}

void TrackListGpxView::Private::OnInsert(const common::InsertMsg& insert)
{
    // The any must hold exactly a TrackPtr; another content throws bad_any_cast, which OnMessage
    // turns into a warning.
    AddRow(boost::any_cast<TrackPtr>(insert.object));
}

void TrackListGpxView::Private::AddRow(const TrackPtr& track)
{
    const auto model = view->Model();
    if (!track || !model)
        return;
    // An entry whose row has been destroyed does not count as shown, and a new row replaces it
    // below.
    if (const auto shown = rows.find(track); shown != rows.end() && shown->second) {
        // A track the view already shows (a reset announcing the tracks again) keeps its row.
        if (auto* video = qobject_cast<VideoTrackListWidget*>(Widget(track)))
            video->SyncFromTrack();
        else if (auto* audio = qobject_cast<AudioTrackListWidget*>(Widget(track)))
            audio->SyncFromTrack();
        layoutTimer.start();
        return;
    }
    // The content item as parent puts the row into the view's scene; its position is settled by
    // the later layout.
    auto* row = new QGraphicsProxyWidget(view->ContentItem());
    rows[track] = row;
    QWidget* widget = nullptr;
    if (IsVideo()) {
        const auto video = std::dynamic_pointer_cast<ledra::VideoTrack>(track);
        if (!video)
            throw boost::bad_any_cast();
        // The concrete pointer type is stored because TrackOf asks for that type when it maps an
        // item back to its track.
        row->setData(0, QVariant::fromValue(video));
    } else {
        const auto audio = std::dynamic_pointer_cast<ledra::AudioTrack>(track);
        if (!audio)
            throw boost::bad_any_cast();
        row->setData(0, QVariant::fromValue(audio));
    }
    widget = view->CreateHeaderWidget(model, track);
    widgets[track] = widget;
    // The parent has to be set before setWidget: a header that is a child of the embedded host can
    // be embedded without becoming a window of its own.
    widget->setParent(Host());
    row->setWidget(widget);
    if (auto* video = qobject_cast<VideoTrackListWidget*>(widget))
        video->SyncFromTrack();
    else if (auto* audio = qobject_cast<AudioTrackListWidget*>(widget))
        audio->SyncFromTrack();
    layoutTimer.start();
}

void TrackListGpxView::Private::OnRemove(const common::RemoveMsg& remove)
{
    TrackPtr track;
    if (!remove.object.empty())
        track = boost::any_cast<TrackPtr>(remove.object);
    // Scans the rows for the identifier. If none matches, the track stays null, and as AddRow
    // never stores a null key, the look-up below throws before anything is removed.
    if (!track) {
        // A removal named by its identifier alone.
        for (const auto& [candidate, row] : rows) {
            if (candidate->ID() == remove.id)
                track = candidate;
        }
    }
    QGraphicsProxyWidget* row = rows.at(track).data();
    if (row) {
        if (row->scene())
            row->scene()->removeItem(row);
        delete row;
    }
    rows.erase(track);
    // Held as a QPointer because deleting the row above may already have destroyed the embedded
    // widget; deleting null is harmless.
    QPointer<QWidget> widget = widgets.at(track);
    widgets.erase(track);
    delete widget.data();
    // The row pointer is dead by now and is compared only as a value, so that HeaderRows does not
    // hand it out before the next layout.
    laidOut.erase(std::remove(laidOut.begin(), laidOut.end(), row), laidOut.end());
    layoutTimer.start();
}

// Handles two cases: a new preview size of the sequence, which concerns every header, and a
// changed field of one track, which goes to that track's header only.
void TrackListGpxView::Private::OnFieldChange(const common::FieldChangeMsg& change)
{
    const int sizeField =
        IsVideo() ? common::FieldSequenceVideoTrackPreviewSize : common::FieldSequenceAudioTrackPreviewSize;
    if (change.type == common::TypeSequence && change.field == sizeField) {
        for (const auto& [track, widget] : widgets)
            ForwardField(widget, sizeField);
        layoutTimer.start();
        // Video only sets the flag here, and LayoutRows scrolls once the new heights are in place;
        // audio goes to the top of the scene at once.
        if (IsVideo())
            scrollToBottom = true;
        else
            view->centerOn(0, view->sceneRect().top());
        return;
    }
    if (change.type != kind)
        return;
    const auto track = boost::any_cast<TrackPtr>(change.object);
    // A track without a header throws here, and OnMessage reports it.
    ForwardField(Widget(track), change.field);
}

TrackListGpxView::TrackListGpxView(int kind, QWidget* parent)
    : AbstractTimelineGpxView(0, parent)
    , d(std::make_unique<Private>(this, kind))
{
    RegisterTrackTypes();
    SetOptions(kOptions);
    SetContentItem();
    // The width of 200 equals the fixed width SetUpHeader gives the headers; the height starts at
    // zero, before any row exists.
    ContentItem()->setRect(0, 0, 200, 0);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        TrackHeaderControls::Guarded("TrackListGpxView", [&] { ShowContextMenu(pos); });
    });

    d->menu = new QMenu(this);
    d->drops = new common::DropManager(qvtl::QvID::Generate(), &d->dragDelegate, &d->dropDelegate, this);
    // The filter sits on the viewport because a scroll area receives its mouse and drag events
    // there, not on the outer view.
    viewport()->installEventFilter(d->drops);
    connect(d->drops, &common::DropManager::SignalDragMoved, this,
            [this](const common::DropManager::DropData& data) { emit ShowDropIndicator(data.indicatorPos); });
    // However a drag ends or is judged, these signals take the indicator away; a drag move shows
    // it again.
    for (auto signal : {&common::DropManager::SignalDragAccepted, &common::DropManager::SignalDragRejected,
                        &common::DropManager::SignalDrop})
        connect(d->drops, signal, this, &TrackListGpxView::HideDropIndicator);
}

TrackListGpxView::~TrackListGpxView()
{
    // The timer is stopped first so that no layout is left waiting, and the model is detached
    // while Private still exists. The stored pointers are then dropped ahead of DeleteItems, so
    // that none of them outlives its item.
    d->layoutTimer.stop();
    SetModel(nullptr);
    d->rows.clear();
    d->widgets.clear();
    d->laidOut.clear();
    d->proxyRow = nullptr;
    DeleteItems();
}

// Collects the rows in list order, adds the audio master after the audio tracks and the proxy row
// last, then has the base class place them. A listed track without a row throws out of at(); the
// timer's handler logs that, and the previous laidOut stays, as it is assigned only after the rows
// are collected.
void TrackListGpxView::LayoutRows()
{
    std::vector<QGraphicsItem*> stack;
    std::vector<QGraphicsProxyWidget*> laidOut;
    const auto addRow = [&](const TrackPtr& track) {
        QGraphicsProxyWidget* row = d->rows.at(track).data();
        stack.push_back(row);
        laidOut.push_back(row);
    };
    if (!d->IsVideo() && d->rows.empty())
        return;
    for (const auto& track : d->Tracks())
        addRow(track);
    if (!d->IsVideo()) {
        if (const auto sequence = d->Sequence())
            addRow(sequence->AudioMasterTrack());
    }
    // Creating the proxy row starts the timer again, so the first layout is followed by a second
    // one.
    if (!d->proxyRow)
        SetProxyTrackVisible(false);
    if (const auto sequence = d->Sequence()) {
        QRectF r(0, 0, 200, SequenceCommon::TrackHeight(*sequence, d->kind));
        d->proxyRow->setRect(r);
    }
    stack.push_back(d->proxyRow);
    d->laidOut = laidOut;
    if (d->IsVideo())
        AbstractTimelineGpxView::LayoutRowsReversed(stack);
    else
        AbstractTimelineGpxView::LayoutRows(stack);
    if (d->scrollToBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // A layout that is still pending may change the scroll range again, so the request is kept for
    // it. On the first pass, which creates the proxy row, the timer is active and the flag
    // survives; the second pass scrolls and clears it.
    if (!d->layoutTimer.isActive())
        d->scrollToBottom = false;
}

std::vector<QGraphicsProxyWidget*> TrackListGpxView::HeaderRows() const { return d->laidOut; }

QWidget* TrackListGpxView::HeaderWidget(const TrackPtr& track) const
{
    const auto at = d->widgets.find(track);
    return at == d->widgets.end() ? nullptr : at->second.data();
}

ProxyTrackGpxItem* TrackListGpxView::ProxyTrackRow() const { return d->proxyRow; }
QMenu* TrackListGpxView::Menu() const { return d->menu; }
common::DropManager* TrackListGpxView::Drops() const { return d->drops; }
bool TrackListGpxView::IsLayoutPending() const { return d->layoutTimer.isActive(); }
// The dragged track is set by StartDrag before the drag runs and reset after it, so it doubles as
// the sign of a running drag.
bool TrackListGpxView::IsDragging() const { return d->dragDelegate.track != nullptr; }

void TrackListGpxView::RemoveTrackWithConfirmation(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track,
                                                   const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    if (!model || !track || !sequence)
        return;
    // An empty track goes without a question; otherwise No is the default button, and closing the
    // box without Yes keeps the track.
    if (!track->Objects().IsEmpty()) {
        const QString text =
            tr("The track '%1' contains %2 clip(s) that will also be deleted.\n\nAre you sure you want to continue?")
                .arg(QString::fromStdWString(track->Name()))
                .arg(track->Objects().Count());
        if (QMessageBox::warning(window(), QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    // The transaction lives to the end of the function, so the removal is pushed while it is open.
    common::CommandTransaction transaction(model, tr("Remove Track(s)"));
    common::CommonModel::Push(model, new common::RemoveTrackCmd(model, track, sequence));
}

// Takes the row under the point or, off every row, the last track's row, and returns a global
// position on its left edge. For a row with top 40 and height 30 the scene y is 40 at the top edge
// and 70 at the bottom. Without tracks or a live row it returns a null point.
QPoint TrackListGpxView::DropIndicatorPosition(const QPoint& viewPoint, bool topEdge)
{
    QGraphicsItem* row = d->RowAt(viewPoint);
    if (!row) {
        const std::vector<TrackPtr> tracks = d->Tracks();
        if (tracks.empty())
            return QPoint();
        row = RowItem(tracks.back());
    }
    if (!row)
        return QPoint();
    const QRectF r = row->sceneBoundingRect();
    const QPointF edge = topEdge ? r.topLeft() : QPointF(r.left(), r.top() + r.height());
    return mapToGlobal(mapFromScene(edge));
}

// Throws std::out_of_range for a track that has no entry, unlike HeaderWidget.
QGraphicsItem* TrackListGpxView::RowItem(const TrackPtr& track) { return d->rows.at(track).data(); }

void TrackListGpxView::StartDrag(QGraphicsItem* row)
{
    const TrackPtr track = d->TrackOf(row);
    if (!track || IsMaster(track))
        return;
    // Must come before the drag runs, because CanDrop refuses everything while no dragged track is
    // set.
    d->dragDelegate.SetSource(track);
    QByteArray payload;
    {
        // The inner block ends the stream before the payload is used. CanDrop does not read this
        // payload; it takes the source from the delegate.
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << qint32(11) << QString::fromStdString(track->ID().ToStdString());
    }
    auto* mime = new QMimeData;
    mime->setData(d->Format(), payload);
    // A drop can replace or delete rows while the drag is running, so the widget is watched by a
    // QPointer; SetSelected accepts the null it may become.
    QPointer<QWidget> widget = d->Widget(track);
    TrackHeaderControls::SetSelected(widget, true);
    auto* drag = new common::Drag(this);
    drag->setMimeData(mime);
    if (const DragRunner& runner = Private::Runner()) {
        // A runner stands in for exec. The drag is released through deleteLater afterwards, so a
        // runner must not hold on to the pointer.
        runner(drag);
        drag->deleteLater();
    } else {
        drag->exec(Qt::MoveAction);
    }
    // From here on CanDrop refuses drops again, until another drag starts in this view.
    d->dragDelegate.track.reset();
    TrackHeaderControls::SetSelected(widget, false);
}

void TrackListGpxView::ShowContextMenu(const QPoint& pos)
{
    QAction* remove = d->removeAction;
    QAction* rename = d->renameAction;
    // Both actions start disabled and are enabled again only for a fitting track, so a click on
    // empty space or on the audio master offers neither.
    if (remove)
        remove->setEnabled(false);
    if (rename)
        rename->setEnabled(false);
    setFocus(Qt::MouseFocusReason);
    const QPoint globalPos = viewport()->mapToGlobal(pos);
    const TrackPtr track = d->TrackAt(pos);
    QPointer<QWidget> widget;
    const bool onTrack = track && !IsMaster(track);
    if (track) {
        widget = d->Widget(track);
        TrackHeaderControls::SetSelected(widget, true);
        // At least two tracks are needed, so that one is left after a removal; the audio master is
        // not counted.
        if (onTrack && remove)
            remove->setEnabled(d->Tracks().size() >= 2);
        if (onTrack && rename)
            rename->setEnabled(!track->IsLocked());
    }
    // The menu runs its own event loop, in which this view may be destroyed; no member may be
    // touched before the guard has been checked.
    QPointer<TrackListGpxView> guard(this);
    QAction* chosen = d->menu ? d->menu->exec(globalPos) : nullptr;
    if (!guard)
        return;
    // Model and sequence are read after the menu has closed, since they can change while it is
    // open.
    const auto model = Model();
    const auto sequence = d->Sequence();
    if (chosen && model && sequence) {
        if (chosen == d->insertAction) {
            const std::vector<TrackPtr> tracks = d->Tracks();
            // A new track goes right after the clicked one, otherwise to the end. With three
            // tracks, a click on index 1 inserts at 2, and a click on empty space or the audio
            // master at 3; either way the number in the name is 4.
            quint64 index = tracks.size();
            if (onTrack) {
                const auto at = IndexIn(tracks, track);
                if (!at)
                    throw std::runtime_error("track pointer not in list");
                index = *at + 1;
            }
            TrackPtr created;
            if (d->IsVideo()) {
                const QString name =
                    QCoreApplication::translate("VideoTrackListGpxView", "Video %1").arg(tracks.size() + 1);
                created = ledra::VideoTrack::Create(sequence, name.toStdWString());
            } else {
                const QString name =
                    QCoreApplication::translate("AudioTrackListGpxView", "Audio %1").arg(tracks.size() + 1);
                created = ledra::AudioTrack::Create(sequence, name.toStdWString());
            }
            common::CommonModel::Push(model, new common::InsertTrackCmd(model, created, sequence, index));
        } else if (chosen == d->removeAction && onTrack) {
            RemoveTrackWithConfirmation(model, track, sequence);
        } else if (chosen == d->renameAction && widget) {
            // The widget is checked because its row may have gone while the menu was open.
            d->Rename(widget);
        } else if (chosen == d->removeEmptyAction) {
            SequenceTiming::RemoveEmptyTracks(model, sequence);
        }
    }
    TrackHeaderControls::SetSelected(widget, false);
}

// Brings the rows in line with the model's messages. The message type decides the static_cast, and
// inserts and removals of the other track kind are skipped, so a video and an audio view can
// receive the same messages.
void TrackListGpxView::OnMessage(const common::Message& message)
{
    try {
        switch (message.Type()) {
        case common::MsgInsert: {
            const auto& insert = static_cast<const common::InsertMsg&>(message);
            if (insert.type == d->kind)
                d->OnInsert(insert);
            break;
        }
        case common::MsgRemove: {
            const auto& remove = static_cast<const common::RemoveMsg&>(message);
            if (remove.type == d->kind)
                d->OnRemove(remove);
            break;
        }
        case common::MsgFieldChange: d->OnFieldChange(static_cast<const common::FieldChangeMsg&>(message)); break;
        case common::MsgMove:
            // A move changes only the order in the list. The rows stay as they are, and the layout
            // reads the new order from Tracks().
            if (static_cast<const common::MoveMsg&>(message).field == common::FieldTrackListMove)
                d->layoutTimer.start();
            break;
        default: break;
        }
    } catch (const std::exception& error) {
        // A message the rows cannot follow leaves them as they were.
        d->Warn(error.what());
    }
}

void TrackListGpxView::ModelChanged(const std::shared_ptr<SequenceModel>&,
                                    const std::shared_ptr<SequenceModel>& newModel)
{
    // Clearing removes the previous model's actions and the separators, so that they do not pile
    // up with each model.
    if (d->menu)
        d->menu->clear();
    // Without this, each model change would add another timeout connection and the layout would
    // run several times per timer shot.
    d->layoutTimer.disconnect(this);
    if (d->drops)
        d->drops->SetModel(newModel);
    // The rows of the previous model's tracks go; a model that is current has its tracks' rows
    // made now, as its reset would announce them.
    d->DeleteRows();
    if (!newModel)
        return;
    const auto actions = newModel->Internal().actions;
    if (actions) {
        // The positions are fixed: insert, remove, remove empty, rename. A shorter list makes at()
        // throw.
        const std::vector<QAction*> track = actions->TrackActions();
        d->insertAction = track.at(0);
        d->removeAction = track.at(1);
        d->removeEmptyAction = track.at(2);
        d->renameAction = track.at(3);
        d->menu->addAction(d->insertAction);
        d->menu->addSeparator();
        d->menu->addAction(d->removeAction);
        d->menu->addAction(d->removeEmptyAction);
        d->menu->addSeparator();
        d->menu->addAction(d->renameAction);
    }
    d->layoutTimer.setSingleShot(true);
    d->layoutTimer.setInterval(0);
    connect(&d->layoutTimer, &QTimer::timeout, this,
            [this] { TrackHeaderControls::Guarded("TrackListGpxView", [this] { LayoutRows(); }); });
    if (!newModel->IsCurrent())
        return;
    for (const auto& track : d->Tracks())
        d->AddRow(track);
    // Tracks() leaves the audio master out, so its row has to be made separately.
    if (!d->IsVideo())
        if (const auto sequence = d->Sequence(); sequence && sequence->AudioMasterTrack())
            d->AddRow(sequence->AudioMasterTrack());
}

QColor TrackListGpxView::DropTrackItemBorderColor() const { return d->dropBorderColor; }
void TrackListGpxView::SetDropTrackItemBorderColor(const QColor& color)
{
    // The colour is kept even while there is no proxy row, so that SetProxyTrackVisible can apply
    // it when it creates one.
    d->dropBorderColor = color;
    if (d->proxyRow)
        d->proxyRow->setPen(QPen(color));
}
QBrush TrackListGpxView::DropTrackItemBrush() const { return d->dropBrush; }
void TrackListGpxView::SetDropTrackItemBrush(const QBrush& brush)
{
    d->dropBrush = brush;
    if (d->proxyRow)
        d->proxyRow->setBrush(brush);
}

void TrackListGpxView::SetDragRunner(DragRunner runner) { Private::Runner() = std::move(runner); }

// Creates the proxy row on first use, with the stored pen and brush and, if there is a sequence,
// the height of a track of this kind. Showing or hiding it also starts the timer, so the stack is
// laid out again.
void TrackListGpxView::SetProxyTrackVisible(bool isVisible)
{
    if (!d->proxyRow) {
        d->proxyRow = new ProxyTrackGpxItem(d->kind, ContentItem());
        d->proxyRow->setPen(QPen(d->dropBorderColor));
        d->proxyRow->setBrush(d->dropBrush);
        if (const auto sequence = d->Sequence())
            d->proxyRow->setRect(0, 0, 200, SequenceCommon::TrackHeight(*sequence, d->kind));
    }
    d->proxyRow->setVisible(isVisible);
    d->layoutTimer.start();
}

void TrackListGpxView::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // A flag, not the point: a press at the viewport's (0, 0) is a press too.
        d->pressed = true;
        d->pressPos = event->pos();
    }
    AbstractTimelineGpxView::mousePressEvent(event);
}

void TrackListGpxView::mouseReleaseEvent(QMouseEvent* event)
{
    d->pressed = false;
    d->pressPos = QPoint();
    AbstractTimelineGpxView::mouseReleaseEvent(event);
}

void TrackListGpxView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical travel: with a start distance of 10, a move of 6
    // across and 4 down is enough. Shorter moves go to the base class and leave the press armed.
    if ((event->buttons() & Qt::LeftButton) && d->pressed
        && (d->pressPos - event->pos()).manhattanLength() >= QApplication::startDragDistance()) {
        if (QGraphicsItem* row = d->RowAt(event->pos())) {
            kivo::ViewScroller* scroller = Scroller();
            if (!scroller->IsActive() && (Options() & kOptions))
                scroller->StartScrolling();
            // Cleared before the drag runs, so that later moves of the same press do not start a
            // second one.
            d->pressed = false;
            TrackHeaderControls::Guarded("TrackListGpxView", [&] { StartDrag(row); });
            // Guarded catches a failed drag's standard exceptions, so the scroller is stopped in
            // that case too.
            scroller->StopScrolling();
            AbstractTimelineGpxView::mouseMoveEvent(event);
            return;
        }
    }
    AbstractTimelineGpxView::mouseMoveEvent(event);
}

void TrackListGpxView::scrollContentsBy(int dx, int dy)
{
    AbstractTimelineGpxView::scrollContentsBy(dx, dy);
    // Scrolling brings another row under a pointer that has not moved, so the drag state is
    // refreshed here instead of waiting for the next mouse move.
    if (d->drops)
        d->drops->RefreshDragState();
}

} // namespace kesp::ui::sequence
