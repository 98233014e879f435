/*
 * Turns drags of a clip's handles into calls on the sequence's drag manager. BeginEdit picks the
 * operation from the tool and the handle, stores the limits and opens the drag; the change
 * callbacks all end in Move, which passes on the offset from the saved frames; EndEdit commits and
 * reads the clip's frames again. The Constrain methods clamp against the limits that BeginEdit
 * stored. The handles ask OperationFor whether a drag is possible, both for dragging and for the
 * hover cursor. Exceptions from the manager's drag calls are caught here and logged, and a failed
 * start or commit is also shown to the user.
 */
#include "sequence/timeline/SequenceObjectGpxItem.h"

#include "common/application/KespApplication.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace kesp::ui::sequence {

namespace {

/// Tells the user that a clip drag failed, once the mouse handler that met the failure is done.
void WarnLater(QWidget* parent, const QString& text)
{
    qWarning("A clip drag failed: %s", qPrintable(text));
    // The parent can be deleted before the timer fires; the guard is null then and the box opens
    // without a parent.
    QPointer<QWidget> guard(parent);
    QTimer::singleShot(0, qApp, [guard, text] {
        QMessageBox::warning(guard ? guard->window() : nullptr, QApplication::applicationName(), text);
    });
}

} // namespace

SequenceObjectGpxItem::SequenceObjectGpxItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                             SequenceTimelineGpxView* view, double height, QGraphicsItem* row)
    : AbstractTrackObject(view, Editable, row)
    , m_clip(clip)
    , m_timeline(view)
    , m_height(height)
{
    setFlag(ItemHasNoContents);
    setZValue(2);
    StoreStartFrame(clip->StartFrame());
    StoreEndFrame(clip->EndFrame());
}

SequenceObjectGpxItem::~SequenceObjectGpxItem() = default;

std::shared_ptr<SequenceModel> SequenceObjectGpxItem::Model() const
{
    return m_timeline ? m_timeline->Model() : nullptr;
}

namespace {

using Handle = common::TrackObjectHandleItem;

// Shared by MakeBodyHandle and ConfigureHandles, so a body handle made late gets the same setup as
// one that was there already.
void ConfigureBody(Handle* body, double height)
{
    body->SetSize(SequenceObjectGpxItem::EdgeWidth, height);
    body->SetOptions(Handle::ScaleWidthWithZoom | Handle::HoverCursor | Handle::DragToolTip | Handle::ToolTipAtCursor);
    body->SetAnchor(Handle::AnchorCentre);
}

} // namespace

void SequenceObjectGpxItem::CreateHandles()
{
    // Made and stacked before they join the row, which the scene then takes in one step each.
    auto* start = new SequenceObjectHandle(m_timeline, Handle::StartHandle, this, nullptr);
    auto* end = new SequenceObjectHandle(m_timeline, Handle::EndHandle, this, nullptr);
    // Above the clip's bar (3000): the body (3500), then the start edge, then the end edge on top.
    start->setZValue(4000);
    end->setZValue(5000);
    for (QGraphicsItem* handle : {static_cast<QGraphicsItem*>(start), static_cast<QGraphicsItem*>(end)})
        handle->setParentItem(parentItem());
    // The body slot stays null until BodyHandle() is first asked for it.
    SetHandles(start, nullptr, end);
    ConfigureHandles(m_height);
    UpdateGeometry();
}

common::TrackObjectHandleItem* SequenceObjectGpxItem::BodyHandle() const
{
    if (Handle* built = BuiltBodyHandle())
        return built;
    // No edges: the handles are not made yet or went with the scene.
    if (!StartHandle() || !parentItem())
        return nullptr;
    // Creation on demand from a const getter: the cast is needed because making the handle stores
    // it in this item.
    return const_cast<SequenceObjectGpxItem*>(this)->MakeBodyHandle();
}

// Builds the body handle after the edges are in place, so it has to pick up the state the item has
// by now: its enabled flag, row and height. It is registered with SetBodyHandle before
// UpdateGeometry runs, so that the geometry pass can find it.
common::TrackObjectHandleItem* SequenceObjectGpxItem::MakeBodyHandle()
{
    auto* body = new SequenceObjectHandle(m_timeline, Handle::BodyHandle, this, nullptr);
    body->setZValue(3500);
    body->setVisible(false);
    body->setEnabled(isEnabled());
    body->setParentItem(parentItem());
    ConfigureBody(body, m_height);
    SetBodyHandle(body);
    UpdateGeometry();
    return body;
}

void SequenceObjectGpxItem::ConfigureHandles(double height)
{
    const int edgeOptions =
        Handle::ScaleWidthWithZoom | Handle::OutsideWhenNarrow | Handle::HoverCursor | Handle::DragToolTip;
    for (Handle* edge : {StartHandle(), EndHandle()}) {
        if (edge) {
            edge->SetSize(EdgeWidth, height);
            edge->SetOptions(edgeOptions);
        }
    }
    // BuiltBodyHandle rather than BodyHandle, since the latter would create a body handle for each
    // clip that is merely configured.
    if (Handle* body = BuiltBodyHandle())
        ConfigureBody(body, height);
    UpdateEdgeModes();
}

void SequenceObjectGpxItem::UpdateEdgeModes()
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    // Without a model or sequence the edges fall back to the default modes.
    const SequenceCommon::EdgeModes modes =
        sequence ? SequenceCommon::ClipEdgeModes(*sequence, Clip()) : SequenceCommon::EdgeModes{};
    // The anchor is set only when it differs, so repeated calls with unchanged neighbours leave
    // the handles alone.
    if (StartHandle() && StartHandle()->HandleAnchor() != modes.start)
        StartHandle()->SetAnchor(modes.start);
    if (EndHandle() && EndHandle()->HandleAnchor() != modes.end)
        EndHandle()->SetAnchor(modes.end);
}

void SequenceObjectGpxItem::Refresh()
{
    const auto clip = Clip();
    // The clip is held weakly; once it is gone the handles keep their last frames.
    if (!clip)
        return;
    StoreStartFrame(clip->StartFrame());
    StoreEndFrame(clip->EndFrame());
    UpdateGeometry();
}

// Answers in two steps: the tool and zone give a code, then CanDrag decides whether this clip
// allows it now. Either step can end in DragNone, as does a missing model or clip.
int SequenceObjectGpxItem::OperationFor(int zone) const
{
    const auto model = Model();
    const auto clip = Clip();
    if (!model || !clip)
        return SequenceCommon::DragNone;
    const int code = SequenceCommon::DragOperation(model->TimelineTool(), zone);
    if (code == SequenceCommon::DragNone || !SequenceCommon::CanDrag(*model, clip, code))
        return SequenceCommon::DragNone;
    return code;
}

// The limits are distances from the saved frame, not absolute frames. With a saved start of 100,
// left 10 and right 5, the frame is kept within 90 to 105. std::clamp needs left + right to be no
// less than zero.
void SequenceObjectGpxItem::ConstrainStart(int& frame)
{
    frame = std::clamp(frame, SavedStartFrame() - m_limits.left, SavedStartFrame() + m_limits.right);
}

void SequenceObjectGpxItem::ConstrainEnd(int& frame)
{
    frame = std::clamp(frame, SavedEndFrame() - m_limits.left, SavedEndFrame() + m_limits.right);
}

// A move shifts both edges by the same offset, so limiting the start limits the whole clip.
void SequenceObjectGpxItem::ConstrainMove(int& startFrame) { ConstrainStart(startFrame); }

// Passes the saved frames of both edges along with the dragged one; a non-zero answer from the
// view means that it snapped.
bool SequenceObjectGpxItem::SnapStart(int frame, int* snappedFrame)
{
    return m_timeline
        && m_timeline->SnapObjectStart(frame, SavedStartFrame(), SavedEndFrame(), snappedFrame, true) != 0;
}

bool SequenceObjectGpxItem::SnapEnd(int frame, int* snappedFrame)
{
    return m_timeline && m_timeline->SnapObjectEnd(frame, SavedStartFrame(), SavedEndFrame(), snappedFrame, true) != 0;
}

void SequenceObjectGpxItem::BeginEdit(int handleKind)
{
    AbstractTrackObject::BeginEdit(handleKind);
    // Move compares against this, so an offset of 0 right after the press sends nothing.
    m_lastDelta = 0;
    m_limits = {};
    const auto model = Model();
    const auto clip = Clip();
    if (!model || !clip)
        return;
    try {
        m_operation = SequenceCommon::DragOperation(model->TimelineTool(), handleKind);
        QList<SequenceCommon::SequenceObjectPtr> clips;
        // The two Alt trims act on the grabbed clip alone; other operations take the whole
        // selection.
        if (m_operation == SequenceCommon::DragTrimStartAlt || m_operation == SequenceCommon::DragTrimEndAlt) {
            clips.append(clip);
        } else {
            for (const auto& selected : SequenceTools::SelectedSequenceObjects(*model))
                clips.append(selected);
        }
        m_limits = SequenceCommon::EditLimits(*model, m_operation, clips, clip);
        SequenceObjectManager& manager = model->ObjectManager();
        // Reset comes first so that it cannot clear the grabbed clip and operation set for the new
        // drag.
        manager.Reset();
        manager.SetGrabbedClip(clip);
        manager.SetOperation(m_operation);
        manager.BeginDrag(m_operation);
    } catch (const std::exception& error) {
        m_limits = {};
        // With no operation, Move ignores the rest of this drag. EndEdit still calls CommitDrag on
        // release, so the manager has to accept that after a Reset.
        m_operation = SequenceCommon::DragNone;
        model->ObjectManager().Withdraw();
        model->ObjectManager().Reset();
        WarnLater(m_timeline, QString::fromUtf8(error.what()));
    }
}

void SequenceObjectGpxItem::Move(int delta)
{
    // Only changes are sent: offsets 0, 5, 5, 0 after a press reach the manager as 5 and 0.
    if (delta == m_lastDelta || m_operation == SequenceCommon::DragNone)
        return;
    // Stored before the call, so an offset that fails is not tried again until the pointer reaches
    // another frame.
    m_lastDelta = delta;
    const auto model = Model();
    if (!model)
        return;
    try {
        model->ObjectManager().DragMove(delta);
    } catch (const std::exception& error) {
        // Only logged, because a message box for every failing mouse move would pile up; the drag
        // carries on.
        qWarning("A clip drag move failed: %s", error.what());
    }
}

// A start saved at 100 and now at 107 gives an offset of 7.
void SequenceObjectGpxItem::StartChanged() { Move(StartFrame() - SavedStartFrame()); }
void SequenceObjectGpxItem::EndChanged() { Move(EndFrame() - SavedEndFrame()); }
void SequenceObjectGpxItem::Moved() { Move(StartFrame() - SavedStartFrame()); }

void SequenceObjectGpxItem::EndEdit(int handleKind)
{
    AbstractTrackObject::EndEdit(handleKind);
    m_limits = {};
    // Cleared before the commit, so a Move reached from within CommitDrag does nothing.
    m_operation = SequenceCommon::DragNone;
    m_lastDelta = 0;
    if (const auto model = Model()) {
        SequenceObjectManager& manager = model->ObjectManager();
        try {
            manager.CommitDrag();
        } catch (const std::exception& error) {
            // What the transaction did stays as one step; the drag's items go and the viewer
            // returns to its normal view.
            try {
                // Withdraw may throw as well; that is swallowed so that Reset and the warning
                // still happen.
                manager.Withdraw();
            } catch (const std::exception&) {
            }
            manager.Reset();
            WarnLater(m_timeline, QString::fromUtf8(error.what()));
        }
    }
    // Runs after success and failure alike, putting the handles back on the frames the clip really
    // has.
    Refresh();
}

SequenceObjectHandle::SequenceObjectHandle(SequenceTimelineGpxView* view, int kind, SequenceObjectGpxItem* owner,
                                           QGraphicsItem* parent)
    : TrackObjectHandleItem(view, kind, owner, parent)
    , m_clipOwner(owner)
{
}

SequenceObjectHandle::~SequenceObjectHandle()
{
    // qApp is null once the application object is gone, and the cursor is left alone then.
    if (m_hoverCursorSet && qApp)
        kivo::CursorUtilities::RevertMouseCursor();
}

bool SequenceObjectHandle::IsDraggable() const
{
    return m_clipOwner && m_clipOwner->OperationFor(Kind()) != SequenceCommon::DragNone;
}

QString SequenceObjectHandle::HoverCursorImage(int tool, int kind)
{
    const bool start = kind == StartHandle;
    const bool end = kind == EndHandle;
    const bool body = kind == BodyHandle;
    // Gives the two edges a picture each and the body none, while `any` gives all three kinds the
    // same one.
    const auto edges = [&](const char* left, const char* right) {
        return start ? QString::fromLatin1(left) : end ? QString::fromLatin1(right) : QString();
    };
    const auto any = [&](const char* path) { return start || end || body ? QString::fromLatin1(path) : QString(); };
    switch (tool) {
    case SequenceCommon::SelectionTool:
        return edges(":/images/images/cursor-resize-left.png", ":/images/images/cursor-resize-right.png");
    case SequenceCommon::SlipTool: return any(":/images/images/cursor-slip.png");
    case SequenceCommon::SlideTool: return any(":/images/images/cursor-slide.png");
    case SequenceCommon::RippleEditTool:
        return edges(":/images/images/cursor-ripple-left.png", ":/images/images/cursor-ripple-right.png");
    case SequenceCommon::RollEditTool: return any(":/images/images/cursor-rolling.png");
    case SequenceCommon::RateStretchTool:
        return edges(":/images/images/cursor-stretch-left.png", ":/images/images/cursor-stretch-right.png");
    default: return {};
    }
}

void SequenceObjectHandle::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    const auto model = m_clipOwner ? m_clipOwner->Model() : nullptr;
    // The m_hoverCursorSet test keeps each cursor set here paired with one revert, in the leave
    // event or the destructor.
    if (model && !m_hoverCursorSet && !views.isEmpty() && views.first()->isInteractive()) {
        const QString image = HoverCursorImage(model->TimelineTool(), Kind());
        // The picture is looked up first, so CanDrag is not asked for tools that have no cursor
        // for this handle.
        if (!image.isEmpty() && m_clipOwner->OperationFor(Kind()) != SequenceCommon::DragNone) {
            const QPixmap pixmap = common::KespApplication::LoadPixmap(image, views.first()->devicePixelRatioF());
            if (!pixmap.isNull()) {
                // A hot spot of -1, -1 makes Qt use the centre of the pixmap.
                kivo::CursorUtilities::SetMouseCursor(QCursor(pixmap, -1, -1));
                m_hoverCursorSet = true;
            }
        }
    }
    // Goes straight to QGraphicsItem, past TrackObjectHandleItem, and so does the leave event.
    QGraphicsItem::hoverEnterEvent(event);
}

void SequenceObjectHandle::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_hoverCursorSet) {
        kivo::CursorUtilities::RevertMouseCursor();
        m_hoverCursorSet = false;
    }
    QGraphicsItem::hoverLeaveEvent(event);
}

// For a signed label, a drag from frame 100 to 92 gives d = -8, shown as "-" and the label of 8;
// no movement shows "+". The sign is added by hand because FrameLabel gets the absolute value. The
// body, and a ripple of exactly one selected clip, use the base class's label.
QString SequenceObjectHandle::DragLabel(int frame) const
{
    const auto model = m_clipOwner ? m_clipOwner->Model() : nullptr;
    if (model && Kind() != BodyHandle) {
        const int tool = model->TimelineTool();
        const bool signedOffset = tool == SequenceCommon::RollEditTool
            || (tool == SequenceCommon::RippleEditTool && SequenceTools::SelectedSequenceObjects(*model).size() != 1);
        if (signedOffset) {
            const int d = frame - DragStartFrame();
            return (d < 0 ? QStringLiteral("-") : QStringLiteral("+")) + FrameLabel(std::abs(d));
        }
    }
    return TrackObjectHandleItem::DragLabel(frame);
}

} // namespace kesp::ui::sequence
