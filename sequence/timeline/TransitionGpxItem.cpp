/*
 * Draws a transition as a box on a timeline row and lets its edges be dragged. `Place` sets the
 * box from a start frame and the transition's length, passes both frames to the edges and rebuilds
 * their handles when the placement changes. A press makes `BeginEdit` work out how far the edge
 * may go and fill the model's `TransitionManager`. Moves are clamped and pass through `Follow`,
 * which redraws the box and updates that manager. `EndEdit` commits and places the box again. The
 * manager is shared through the model, so its fields must be filled before `Follow` compares
 * against them.
 */
#include "sequence/timeline/TransitionGpxItem.h"

#include "common/QvIDMetaType.h"
#include "common/application/KespApplication.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/drag/TransitionManager.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace kesp::ui::sequence {

namespace {

// Content units for one frame: a box from frame 10 to frame 25 lies at x 400 and is 600 wide.
constexpr double kUnitsPerFrame = 40.0;

/// Tells the user that a transition drag failed, once the mouse handler is done.
void WarnLater(QWidget* parent, const QString& text)
{
    qWarning("A transition drag failed: %s", qPrintable(text));
    // The parent may be deleted before the timer fires. The guard then reads null and the message
    // box opens without a parent.
    QPointer<QWidget> guard(parent);
    // `QMessageBox::warning` runs its own event loop, so it waits for a zero timer instead of
    // opening inside a drag. With `qApp` as the context, the message still appears when the parent
    // is gone.
    QTimer::singleShot(0, qApp, [guard, text] {
        QMessageBox::warning(guard ? guard->window() : nullptr, QApplication::applicationName(), text);
    });
}

/// The sequence's clip of the identifier; null when it holds none.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const SequenceModel& model, const qvtl::QvID& id)
{
    return !id.IsNull() && model.IsSequenceObjectCached(id) ? model.CachedSequenceObject(id) : nullptr;
}

bool ShiftHeld() { return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

} // namespace

TransitionEdges::TransitionEdges(TransitionGpxItem* item, SequenceTimelineGpxView* view)
    : AbstractTrackObject(view, Editable, nullptr)
    , m_item(item)
    , m_timeline(view)
{
    setFlag(ItemHasNoContents);
}

std::shared_ptr<SequenceModel> TransitionEdges::Model() const { return m_timeline ? m_timeline->Model() : nullptr; }

void TransitionEdges::CreateHandles()
{
    // The constructor gets here before any `Place`, with the item's default of `AcrossCut`, so
    // both handles are made first and a later `Place` with another placement replaces them. An
    // unknown placement returns before `m_handlesPlacement` changes, so the present handles stay.
    const int placement = m_item ? m_item->PlacementKind() : TransitionGpxItem::AcrossCut;
    if (placement != TransitionGpxItem::AtStart && placement != TransitionGpxItem::AtEnd
        && placement != TransitionGpxItem::AcrossCut)
        return;
    m_handlesPlacement = placement;
    // A fade in starts where its clip starts and a fade out ends where its clip ends: those
    // edges stay put.
    TransitionHandle* start = nullptr;
    TransitionHandle* end = nullptr;
    if (placement != TransitionGpxItem::AtStart)
        start = new TransitionHandle(m_timeline, common::TrackObjectHandleItem::StartHandle, this, m_item);
    if (placement != TransitionGpxItem::AtEnd)
        end = new TransitionHandle(m_timeline, common::TrackObjectHandleItem::EndHandle, this, m_item);
    for (auto* handle : {start, end}) {
        if (!handle)
            continue;
        handle->SetOptions(common::TrackObjectHandleItem::ScaleWidthWithZoom
                           | common::TrackObjectHandleItem::HoverCursor | common::TrackObjectHandleItem::DragToolTip);
        handle->SetSize(EdgeWidth, TransitionGpxItem::Height);
        handle->SetOffset(0, 0);
        handle->SetAnchor(common::TrackObjectHandleItem::AnchorCentre);
    }
    // The end handle lies above the start handle. Where the two overlap on a short transition, the
    // end handle gets the pointer.
    if (start)
        start->setZValue(30000);
    if (end)
        end->setZValue(40000);
    SetHandles(start, nullptr, end);
    UpdateGeometry();
}

// Asks the sequence which edges show and where their handles sit, then may do the same for the
// transitions beside this one. The nested call passes false, otherwise two neighbours would update
// each other without end.
void TransitionEdges::UpdateEdgeStates(bool neighbours)
{
    const auto model = Model();
    const auto transition = m_item ? m_item->Transition() : nullptr;
    if (!model || !transition || model->DispatchMode() == common::CommonModel::DispatchLocal)
        return;
    // Clips the model does not know yet (a sequence shown before its model caught up) leave
    // the edges as they are until the next change.
    for (const qvtl::QvID& id : {transition->FromObjectID(), transition->ToObjectID()}) {
        // A null identifier is let through, because a fade at the start or end of a clip joins
        // only one clip.
        if (!id.IsNull() && !model->IsSequenceObjectCached(id))
            return;
    }
    common::TrackObjectHandleItem* start = StartHandle();
    common::TrackObjectHandleItem* end = EndHandle();
    try {
        const SequenceCommon::TransitionHandleState state =
            SequenceCommon::TransitionHandleStateOf(*model, *transition);
        if (start) {
            start->setVisible(state.startVisible);
            start->SetAnchor(state.startLimit);
        }
        if (end) {
            end->setVisible(state.endVisible);
            end->SetAnchor(state.endLimit);
        }
        if (!neighbours || !m_timeline)
            return;
        const auto from = ClipOf(*model, transition->FromObjectID());
        const auto to = ClipOf(*model, transition->ToObjectID());
        // The neighbours are the transition coming into the from clip and the one leaving the to
        // clip. With clips A, B, C and D and this transition between B and C, these are A to B and
        // C to D.
        for (const auto& beside :
             {from ? from->IncomingTransition() : nullptr, to ? to->OutgoingTransition() : nullptr}) {
            TransitionGpxItem* item = beside ? m_timeline->TransitionItem(beside->ID()) : nullptr;
            // A neighbour may have no item on this timeline, and an item made without a view has
            // no edges.
            if (item && item != m_item && item->Edges())
                item->Edges()->UpdateEdgeStates(false);
        }
    } catch (const std::exception& error) {
        // The edges keep what they showed; the sequence answers again at the next change.
        qWarning("The edges of a transition could not be updated: %s", error.what());
    }
}

// The from clip decides which track is checked for a lock, and the to clip stands in when there is
// no cached from clip. With neither clip cached there is no track and no drag.
bool TransitionEdges::CanDrag() const
{
    const auto model = Model();
    const auto transition = m_item ? m_item->Transition() : nullptr;
    if (!model || !transition || model->TimelineTool() != SequenceCommon::SelectionTool)
        return false;
    const auto from = ClipOf(*model, transition->FromObjectID());
    const auto to = ClipOf(*model, transition->ToObjectID());
    const auto clip = from ? from : to;
    const auto track = clip ? model->CachedTrack(clip->ParentTrackID()) : nullptr;
    return track && !track->IsLocked();
}

// Shift is read at each call, so pressing or releasing it during a drag changes the mode at the
// next move.
bool TransitionEdges::Mirrored() const
{
    const auto transition = m_item ? m_item->Transition() : nullptr;
    return transition && !transition->FromObjectID().IsNull() && !transition->ToObjectID().IsNull() && !ShiftHeld();
}

void TransitionEdges::ConstrainStart(int& frame)
{
    const Room& room = Mirrored() ? m_mirrored : m_alone;
    // With a saved start of 100 and a room of 10 left and 5 right, the edge stays within 90 and
    // 105, so a drag to 120 gives 105. `std::clamp` needs its low bound not above its high one,
    // which `BeginEdit` ensures by keeping both rooms at zero or more.
    frame = std::clamp(frame, SavedStartFrame() - room.left, SavedStartFrame() + room.right);
}

void TransitionEdges::ConstrainEnd(int& frame)
{
    const Room& room = Mirrored() ? m_mirrored : m_alone;
    frame = std::clamp(frame, SavedEndFrame() - room.left, SavedEndFrame() + room.right);
}

void TransitionEdges::BeginEdit(int handleKind)
{
    AbstractTrackObject::BeginEdit(handleKind);
    // Empty rooms hold the edge at its saved frame, so a press that fails or returns early below
    // leaves nothing to move.
    m_alone = {};
    m_mirrored = {};
    const auto model = Model();
    const auto transition = m_item ? m_item->Transition() : nullptr;
    m_operation = handleKind == common::TrackObjectHandleItem::StartHandle ? SequenceCommon::DragTrimStart
        : handleKind == common::TrackObjectHandleItem::EndHandle           ? SequenceCommon::DragTrimEnd
                                                                           : SequenceCommon::DragNone;
    if (!model || !transition) {
        m_operation = SequenceCommon::DragNone;
        return;
    }
    try {
        if (m_operation != SequenceCommon::DragNone) {
            // Both rooms are taken at the press because Shift can switch between them during the
            // drag. They are stored only after both calls succeed, so an exception in either
            // leaves both at zero.
            const auto alone = SequenceCommon::TransitionEdgeLimits(*model, m_operation, SavedStartFrame(),
                                                                    SavedEndFrame(), *transition, false);
            const auto mirrored = SequenceCommon::TransitionEdgeLimits(*model, m_operation, SavedStartFrame(),
                                                                       SavedEndFrame(), *transition, true);
            // A negative limit becomes zero. A left room of -3 with a right room of 0 would
            // otherwise give `std::clamp` a low bound three frames above the high one.
            m_alone = {std::max(0, alone.left), std::max(0, alone.right)};
            m_mirrored = {std::max(0, mirrored.left), std::max(0, mirrored.right)};
        }
    } catch (const std::exception& error) {
        // With no operation, `Follow` no longer calls the manager, though it still redraws the
        // box.
        m_operation = SequenceCommon::DragNone;
        WarnLater(m_timeline, QString::fromUtf8(error.what()));
    }
    TransitionManager& manager = model->Transitions();
    manager.transition = transition;
    manager.pressStart = SavedStartFrame();
    manager.pressEnd = SavedEndFrame();
    manager.operation = m_operation;
    // The current frames start out equal to the pressed ones, so `Follow` sends nothing until an
    // edge really moves.
    manager.start = SavedStartFrame();
    manager.end = SavedEndFrame();
}

// Works out the other edge from the dragged one, then brings the stored frames, the box and the
// manager into line with both.
void TransitionEdges::Follow(bool startDragged)
{
    int start = StartFrame();
    int end = EndFrame();
    if (Mirrored()) {
        // The sum of both edges stays constant, which keeps the middle in place. From 100 to 140,
        // dragging the start to 95 puts the end at 240 - 95 = 145, so the length grows from 40 to
        // 50.
        if (startDragged)
            end = SavedStartFrame() + SavedEndFrame() - start;
        else
            start = SavedStartFrame() + SavedEndFrame() - end;
    } else if (startDragged) {
        // The other edge goes back to its saved frame, which undoes a mirrored shift made before
        // Shift was pressed.
        end = SavedEndFrame();
    } else {
        start = SavedStartFrame();
    }
    if (start != StartFrame() || end != EndFrame()) {
        StoreStartFrame(start);
        StoreEndFrame(end);
        UpdateGeometry();
    }
    if (m_item)
        m_item->ShowEdges(start, end);
    const auto model = Model();
    if (!model || m_operation == SequenceCommon::DragNone)
        return;
    TransitionManager& manager = model->Transitions();
    // Pointer moves that stay within the same frame end here and do not reach the manager again.
    if (manager.start == start && manager.end == end)
        return;
    try {
        // A failed move is only logged, while a failed press or commit also shows a message. The
        // drag itself goes on.
        manager.UpdateResize(start, end);
    } catch (const std::exception& error) {
        qWarning("A transition drag move failed: %s", error.what());
    }
}

void TransitionEdges::StartChanged() { Follow(true); }
void TransitionEdges::EndChanged() { Follow(false); }

// The box is placed again even when the commit throws. `Place` uses the transition's own length
// and the item's `m_start`, which `ShowEdges` never changes, so the frames drawn during the drag
// do not linger.
void TransitionEdges::EndEdit(int handleKind)
{
    AbstractTrackObject::EndEdit(handleKind);
    m_operation = SequenceCommon::DragNone;
    m_alone = {};
    m_mirrored = {};
    if (const auto model = Model()) {
        try {
            model->Transitions().CommitResize();
        } catch (const std::exception& error) {
            WarnLater(m_timeline, QString::fromUtf8(error.what()));
        }
    }
    // The box and its handles follow the transition as it now stands.
    if (m_item)
        m_item->Place(m_item->PlacementKind(), m_item->StartFrame());
}

TransitionHandle::TransitionHandle(SequenceTimelineGpxView* view, int kind, TransitionEdges* owner,
                                   QGraphicsItem* parent)
    : TrackObjectHandleItem(view, kind, owner, parent)
    , m_edges(owner)
{
    const double ratio = view ? view->devicePixelRatioF() : 1.0;
    const auto cursor = [ratio](const char* path) {
        const QPixmap pixmap = common::KespApplication::LoadPixmap(QString::fromLatin1(path), ratio);
        // The hot spot of -1, -1 means the centre of the pixmap. A missing image gives a plain
        // `QCursor`, whose shape is not `BitmapCursor`, and `hoverEnterEvent` then leaves the
        // pointer alone.
        return pixmap.isNull() ? QCursor() : QCursor(pixmap, -1, -1);
    };
    m_leftCursor = cursor(":/images/images/cursor-resize-left.png");
    m_rightCursor = cursor(":/images/images/cursor-resize-right.png");
}

TransitionHandle::~TransitionHandle()
{
    // `qApp` is null once the application object is gone, and then there is no cursor left to give
    // back.
    if (m_hoverCursorSet && qApp)
        kivo::CursorUtilities::RevertMouseCursor();
}

bool TransitionHandle::IsDraggable() const { return m_edges && m_edges->CanDrag(); }

QString TransitionHandle::DragLabel(int frame) const
{
    if (Kind() != StartHandle && Kind() != EndHandle)
        return QString();
    const int d = frame - DragStartFrame();
    // The sign is written apart so that `FrameLabel` gets a number that is not negative: an offset
    // of -5 becomes a minus sign and the label of 5. No offset shows a plus.
    const QString offset = (d < 0 ? QStringLiteral("-") : QStringLiteral("+")) + FrameLabel(std::abs(d));
    if (!m_edges)
        return QStringLiteral("%1").arg(offset);
    // The item follows its edges live: the length after this step.
    return QCoreApplication::translate("TransitionHandle", "%1 New Duration: %2")
        .arg(offset, FrameLabel(m_edges->EndFrame() - m_edges->StartFrame()));
}

void TransitionHandle::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    const auto model = m_edges ? m_edges->Model() : nullptr;
    // `m_hoverCursorSet` is tested so that each cursor set is matched by one revert, even if a
    // second enter arrives without a leave.
    if ((Options() & HoverCursor) && model && !m_hoverCursorSet && !views.isEmpty() && views.first()->isInteractive()
        && model->TimelineTool() == SequenceCommon::SelectionTool) {
        const QCursor& cursor = Kind() == StartHandle ? m_leftCursor : m_rightCursor;
        if (cursor.shape() == Qt::BitmapCursor) {
            kivo::CursorUtilities::SetMouseCursor(cursor);
            m_hoverCursorSet = true;
        }
    }
    QGraphicsItem::hoverEnterEvent(event);
}

void TransitionHandle::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    // Only the flag counts here, not the tool, because the tool may have changed since the pointer
    // came in.
    if (m_hoverCursorSet) {
        kivo::CursorUtilities::RevertMouseCursor();
        m_hoverCursorSet = false;
    }
    QGraphicsItem::hoverLeaveEvent(event);
}

TransitionGpxItem::TransitionGpxItem(const std::shared_ptr<ledra::Transition>& transition, QGraphicsItem* row,
                                     SequenceTimelineGpxView* view)
    : QGraphicsRectItem(row)
    , m_transition(transition)
{
    // Without a pen the item's bounds are exactly its rectangle; `paint` draws the outline itself.
    setPen(Qt::NoPen);
    setZValue(20000);
    setFlag(QGraphicsItem::ItemIsSelectable);
    if (transition)
        setData(100, QVariant::fromValue(transition->ID()));
    if (view) {
        m_edges = std::make_unique<TransitionEdges>(this, view);
        m_edges->CreateHandles();
    }
}

// The edges go first: they delete their handles, which are this item's children.
TransitionGpxItem::~TransitionGpxItem() { m_edges.reset(); }

void TransitionGpxItem::ShowEdges(int startFrame, int endFrame)
{
    // Edges that have crossed give a box of no width rather than a negative one.
    setRect(startFrame * kUnitsPerFrame, 0, std::max(0, endFrame - startFrame) * kUnitsPerFrame, Height);
}

void TransitionGpxItem::Place(int placement, int startFrame)
{
    // Stored before the edges are touched, since `CreateHandles` reads it through `PlacementKind`.
    m_placement = placement;
    m_start = startFrame;
    const auto transition = m_transition.lock();
    const double length = transition ? static_cast<double>(transition->Length()) : 0.0;
    // A start of 50 and a length of 25 give x 2000, width 1000 and an end frame of 75. When the
    // transition is gone, the length is zero.
    setRect(startFrame * kUnitsPerFrame, 0, length * kUnitsPerFrame, Height);
    if (m_edges) {
        m_edges->StoreStartFrame(startFrame);
        m_edges->StoreEndFrame(startFrame + static_cast<int>(length));
        if (m_edges->HandlesPlacement() != placement)
            m_edges->CreateHandles();
        else
            m_edges->UpdateGeometry();
        // Comes last so that visibility and anchors are set on the handles that now exist,
        // including ones just rebuilt.
        m_edges->UpdateEdgeStates(true);
    }
}

void TransitionGpxItem::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void TransitionGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    if (!m_transition.lock())
        return;
    // In view pixels, so that the box keeps its 24 pixels and its one-pixel edge at every zoom.
    const QRectF box = painter->worldTransform().mapRect(rect());
    if (box.width() < 5)
        return;
    painter->save();
    // `box` is already in device pixels, so the transform must go or it would be applied twice.
    painter->resetTransform();
    painter->setPen(QPen(QColor(22, 22, 22, 255), 0));
    painter->setBrush(isSelected() ? QColor(40, 91, 191, 150) : QColor(0, 0, 0, 64));
    painter->drawRect(box);
    QRectF text(box.x() + 5, box.y(), box.width() - 10, box.height());
    if (box.width() >= 30) {
        // The transition mark, at its logical size, left in the text room and centred on its middle;
        // the name follows 10 pixels after it.
        const QPixmap icon = common::KespApplication::LoadPixmap(
            isSelected() ? QStringLiteral(":/images/images/file-transition-hover.png")
                         : QStringLiteral(":/images/images/file-transition.png"),
            widget ? widget->devicePixelRatioF() : 1.0);
        if (!icon.isNull()) {
            // The pixmap's size is in device pixels: 32 pixels at a ratio of 2 take up 16 here.
            const QSizeF size = icon.size() / icon.devicePixelRatioF();
            const double middle = std::trunc(text.center().y());
            painter->drawPixmap(QPointF(text.x(), middle - std::trunc(size.height() / 2.0)), icon);
            text.setLeft(text.left() + size.width() + 10);
        }
    }
    // The name needs 30 pixels after the mark. With a 16 pixel mark, a box of 60 leaves 60 - 10 -
    // 26 = 24 and shows the mark alone, while a box of 70 leaves 34 and shows both.
    if (text.width() >= 30) {
        painter->setPen(isSelected() ? QColor(201, 201, 201, 255) : QColor(146, 146, 146, 255));
        const QFontMetrics metrics(painter->font());
        // The smaller of the room and the title's own width, so only a title too long for the room
        // is elided.
        const int width = std::min(int(text.width()), metrics.horizontalAdvance(m_title));
        painter->drawText(QRectF(text.x(), text.y(), width, text.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(m_title, Qt::ElideRight, width));
    }
    painter->restore();
}

} // namespace kesp::ui::sequence
