/*
 * Keeps the state that timeline models share and updates it from the messages they send.
 * BeforeNotify records key-frame times, trims the selection and finds the owner row; AfterNotify
 * finishes key-frame removal and expands rows. The key-frame caches are filled together on
 * insertion but emptied in two stages, so a removed key frame can still be looked up until
 * AfterNotify. Playhead and in and out points are stored by subclasses; the code here only
 * computes clamped values and passes them to the virtual setters. Reset has to run before the
 * playback data is used.
 */
#include "common/TimelineModel.h"

#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KespSignals.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/NewTextFormatCopy.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ui::common {

struct TimelineModel::Private {
    PluginHost::PropertyIndex rows;
    // Times per property row key. A multiset is needed because two key frames of one row can share
    // a time, and each then has its own entry.
    std::unordered_map<std::string, std::multiset<int>> keyFrameTimesByRow;
    // The time under which each key frame was last entered in its row's multiset. A key frame that
    // has moved already reports its new time, so this is the way to find the old entry.
    std::unordered_map<qvtl::QvID, int> keyFrameTimes;
    // This map and keyFrames gain and lose their entries together; presence here is the test for a
    // key frame being recorded.
    std::unordered_map<qvtl::QvID, std::shared_ptr<TreeItem>> keyFrameRows;
    std::unordered_map<qvtl::QvID, std::shared_ptr<ledra::KeyFrame>> keyFrames;
    std::shared_ptr<TreeItem> ownerRow;
    QHash<int, QList<qvtl::QvID>> storedSelection;
    bool busy = false;
    int timelineTool = 1000;
    // Null until the first Reset creates it.
    std::shared_ptr<timeline::TovelPlaybackData> playbackData;
    TimelinePropertyTreeItemModel propertyTreeModel;
    std::shared_ptr<ledra::TextTokenFormat> textFormat = text::NewTextFormatCopy(ledra::TextTokenFormat());
    QKeyEvent keyEvent{QEvent::None, 0, Qt::NoModifier, QString(), false, 1};
    int justification = 0;
    KeyFrameTimeShifter timeShifter;
};

TimelineModel::TimelineModel(int modelKind, const std::shared_ptr<KespDocument>& document)
    : CommonModel(modelKind, document)
    , d(std::make_unique<Private>())
{
    // The model is the connection's context object, so Qt drops the connection when the model is
    // destroyed. Without a document or its signals the model does not react to reveal requests.
    if (document && document->Signals())
        connect(document->Signals().get(), &KespSignals::RevealInstance, this, &TimelineModel::OnRevealInstance);
}

TimelineModel::~TimelineModel() = default;

KeyFrameTimeShifter& TimelineModel::TimeShifter()
{
    // Binding waits for the first use because shared_from_this cannot work inside the constructor,
    // before a shared pointer owns the model.
    if (!d->timeShifter.IsBound())
        d->timeShifter.Bind(std::static_pointer_cast<TimelineModel>(shared_from_this()));
    return d->timeShifter;
}

// Clears what depends on the rows and key frames. The tool, text format, justification and busy
// mark survive.
void TimelineModel::Reset()
{
    d->rows.Clear();
    d->keyFrameTimesByRow.clear();
    d->keyFrameTimes.clear();
    d->keyFrameRows.clear();
    d->keyFrames.clear();
    d->storedSelection.clear();
    d->ownerRow.reset();
    // This is a new object, not a cleared one: a shared pointer copied from PlaybackData before
    // the reset still refers to the previous data.
    d->playbackData = std::make_shared<timeline::TovelPlaybackData>();
    d->playbackData->mode = 2;
    d->propertyTreeModel.SetRootItem(TreeItem::CreateRoot());
}

bool TimelineModel::IsRecordedTimeline() const { return false; }

bool TimelineModel::OwnsObject(const boost::any&) const { return false; }

std::shared_ptr<ledra::AbstractLayer> TimelineModel::ActiveCamera() const { return nullptr; }

std::shared_ptr<ledra::CompositionAsset> TimelineModel::Composition() const { return nullptr; }

int TimelineModel::ObjectKind(const qvtl::QvID& id) const
{
    const auto row = Rows().FindByID(id);
    return row ? row->Kind() : TypeNone;
}

boost::any TimelineModel::Object(const qvtl::QvID& id, int dataType) const
{
    switch (dataType) {
    case TypeObjectPropertiesGroup:
    case TypePropertyGroup:
    case TypeFieldRow:
    // The returned any is never empty for the row kinds; when no row has the identifier it holds a
    // null pointer, so callers must test the pointer inside.
    case TypePropertyRow: return boost::any(d->rows.FindByID(id));
    // An unrecorded key frame makes at() throw std::out_of_range, unlike the row kinds above,
    // which return a null pointer.
    case TypeKeyFrame: return boost::any(d->keyFrames.at(id));
    default: throw std::runtime_error("unknown object type");
    }
}

int TimelineModel::TimelineTool() const { return d->timelineTool; }

void TimelineModel::SetTimelineTool(int tool)
{
    // The tool is stored for each model kind, but only the editing sequence and the composite shot
    // announce it; other kinds return below without a message.
    d->timelineTool = tool;
    const int kind = ModelKind();
    if (kind != ModelEditingSequence && kind != ModelCompositeShot)
        return;
    const std::shared_ptr<ledra::Project>& project = Project();
    FieldChangeMsg message;
    if (kind == ModelEditingSequence) {
        std::shared_ptr<ledra::EditorSequence> sequence = project ? project->Sequence() : nullptr;
        message.type = TypeSequence;
        // With no project or sequence the message still goes out, carrying the null identifier and
        // an empty object.
        message.id = sequence ? sequence->ID() : qvtl::QvID::Null();
        message.object = sequence;
        message.field = FieldSequenceTimelineTool;
    } else {
        message.type = TypeCompositionAsset;
        message.id = ID();
        // A composite shot model has the same identifier as its composition asset, so its own ID
        // finds the asset.
        message.object = project ? project->Assets().GetByID(ID()) : std::shared_ptr<ledra::AbstractAsset>();
        message.field = FieldCompositeShotTimelineTool;
    }
    Notify(message);
}

void TimelineModel::StoreSelection(const QHash<int, QList<qvtl::QvID>>& selection) { d->storedSelection = selection; }

const QHash<int, QList<qvtl::QvID>>& TimelineModel::StoredSelection() const { return d->storedSelection; }

std::shared_ptr<TreeItem> TimelineModel::FindKeyFrameEntry(const std::shared_ptr<ledra::KeyFrame>& keyFrame) const
{
    if (!keyFrame)
        return nullptr;
    // Looks up by identifier, so another KeyFrame object with the same ID finds the same row.
    const auto it = d->keyFrameRows.find(keyFrame->ID());
    return it == d->keyFrameRows.end() ? nullptr : it->second;
}

void TimelineModel::MovePlayheadBy(int delta)
{
    const int frameCount = Settings().FrameCount();
    // The sum is formed in long long so that a large delta cannot overflow int before clamping.
    // With the playhead at 95, a delta of 10 and 100 frames, the result is 100, one past the last
    // frame.
    const long long wanted = static_cast<long long>(PlayheadFrame()) + delta;
    const int frame = static_cast<int>(std::max<long long>(0, std::min<long long>(wanted, frameCount)));
    SetPlayheadFrame(frame, false);
}

void TimelineModel::SetInOutPointsLive(int, int) { }

void TimelineModel::SetInPointAtPlayhead()
{
    const std::shared_ptr<CommonModel> self = shared_from_this();
    // The transaction stays in scope to the end of the method so that both setters fall inside it
    // and form one undo step.
    CommandTransaction transaction(self, QCoreApplication::translate("TimelineModel", "Set In/Out Points"));
    const int oldIn = InPoint();
    const int oldOut = OutPoint();
    const int playhead = PlayheadFrame();
    const int frameCount = Settings().FrameCount();
    int newIn = std::max(0, std::min(playhead, frameCount));
    int newOut = 0;
    // The out point is exclusive, so the in point must stay at least one frame below it. At the
    // end of a 100-frame timeline the playhead is at 100, and the points become 99 and 100.
    if (newIn >= frameCount) {
        newIn = frameCount - 1;
        newOut = frameCount;
    } else {
        // An out point that would no longer follow the new in point is pushed to one frame after
        // it: in 60 with an old out of 50 gives 60 and 61.
        newOut = oldOut > newIn ? oldOut : newIn + 1;
    }
    // A point that keeps its value is not written again.
    if (newIn != oldIn)
        SetInPoint(newIn);
    if (newOut != oldOut)
        SetOutPoint(newOut);
}

void TimelineModel::SetOutPointAtPlayhead()
{
    const std::shared_ptr<CommonModel> self = shared_from_this();
    CommandTransaction transaction(self, QCoreApplication::translate("TimelineModel", "Set In/Out Points"));
    const int oldIn = InPoint();
    const int oldOut = OutPoint();
    const int frameCount = Settings().FrameCount();
    // One is added because the out point is exclusive: a playhead at 10 gives 11, so frame 10
    // stays inside the range. The cap keeps a playhead at the very end from passing the frame
    // count.
    const int newOut = std::max(0, std::min(PlayheadFrame() + 1, frameCount));
    // An in point at or after the new out point is pulled back to leave one frame: in 20 with a
    // new out of 11 becomes 10.
    const int newIn = oldIn < newOut ? oldIn : newOut - 1;
    if (newIn != oldIn)
        SetInPoint(newIn);
    if (newOut != oldOut)
        SetOutPoint(newOut);
}

bool TimelineModel::IsBusy() const { return d->busy; }

std::shared_ptr<TreeItem> TimelineModel::OwnerRow() const { return d->ownerRow; }

void TimelineModel::SetOwnerRow(const std::shared_ptr<TreeItem>& row) { d->ownerRow = row; }

const std::multiset<int>& TimelineModel::KeyFrameTimes(const std::string& rowKey) const
{
    // The shared empty set lets the method return a reference for an unknown row. A row that has
    // lost its last key frame looks the same to the caller.
    static const std::multiset<int> none;
    const auto it = d->keyFrameTimesByRow.find(rowKey);
    return it == d->keyFrameTimesByRow.end() ? none : it->second;
}

PluginHost::PropertyIndex& TimelineModel::Rows() { return d->rows; }

const PluginHost::PropertyIndex& TimelineModel::Rows() const { return d->rows; }

std::shared_ptr<TreeItem> TimelineModel::ItemForObject(const qvtl::QvID& id) const { return d->rows.FindByID(id); }

std::shared_ptr<TreeItem> TimelineModel::ItemForKey(const std::string& key) const { return d->rows.FindByKey(key); }

// A const method can hand out a mutable model because constness does not pass through the pointer
// d.
TimelinePropertyTreeItemModel& TimelineModel::PropertyTreeModel() const { return d->propertyTreeModel; }

const std::shared_ptr<timeline::TovelPlaybackData>& TimelineModel::PlaybackData() const { return d->playbackData; }

const std::shared_ptr<ledra::TextTokenFormat>& TimelineModel::CurrentTextFormat() const { return d->textFormat; }

void TimelineModel::SetCurrentTextFormat(const std::shared_ptr<ledra::TextTokenFormat>& format)
{
    // Null is ignored, so the format in use stays in place.
    if (format)
        d->textFormat = format;
}

int TimelineModel::CurrentJustification() const { return d->justification; }

void TimelineModel::SetCurrentJustification(int justification) { d->justification = justification; }

QKeyEvent& TimelineModel::KeyEvent() const { return d->keyEvent; }

// The change is sent as an ordinary message, not stored here, so BeforeNotify sees it too and
// recomputes the owner row for the new selection.
void TimelineModel::PostSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    Notify(message);
}

// The casts are unchecked: each relies on a message's Type() matching its concrete class, so a new
// case must pair the two correctly.
void TimelineModel::BeforeNotify(const Message& message)
{
    switch (message.Type()) {
    case MsgRemove: DeselectRemovedObject(static_cast<const RemoveMsg&>(message)); break;
    case MsgInsertKeyFrame: RecordInsertedKeyFrame(static_cast<const InsertKeyFrameMsg&>(message)); break;
    case MsgRemoveKeyFrame: ForgetRemovedKeyFrameTime(static_cast<const RemoveKeyFrameMsg&>(message)); break;
    case MsgMoveKeyFrame: RecordMovedKeyFrameTime(static_cast<const MoveKeyFrameMsg&>(message)); break;
    case MsgSelectionChanged: FindOwnerRow(static_cast<const SelectionChangedMsg&>(message)); break;
    default: break;
    }
}

void TimelineModel::DeselectRemovedObject(const RemoveMsg& remove)
{
    // Removing a timeline item leaves the selection alone, and an empty selection needs no
    // message.
    if (remove.type == TypeTimelineItem || Selection().isEmpty())
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    // With KeepSelection only the removed identifier is taken out. Without it the hash stays
    // empty, and posting it deselects everything.
    if (remove.flags & RemoveMsg::KeepSelection) {
        selection = Selection();
        for (auto it = selection.begin(); it != selection.end();) {
            it->removeAll(remove.id);
            // A kind whose list becomes empty is dropped entirely, because other code here tests
            // contains() to learn whether a kind is selected. Since erase returns the next entry,
            // the loop advances only when nothing was erased.
            it = it->isEmpty() ? selection.erase(it) : std::next(it);
        }
    }
    PostSelection(selection);
}

void TimelineModel::RecordInsertedKeyFrame(const InsertKeyFrameMsg& insert)
{
    if (!insert.keyFrame)
        return;
    const std::string key = TreeItem::MakePropertyKey(insert.id, insert.property);
    const std::shared_ptr<TreeItem> row = d->rows.FindByKey(key);
    // A key frame whose property has no row is left out of all four caches, and its later removal
    // is then ignored as well.
    if (!row || row->Kind() == TypeNone)
        return;
    const qvtl::QvID& keyFrameId = insert.keyFrame->ID();
    d->keyFrames[keyFrameId] = insert.keyFrame;
    d->keyFrameRows[keyFrameId] = row;
    // The same time goes into the row's multiset and the per-key-frame map; later moves and
    // removals need the second to find the first.
    d->keyFrameTimesByRow[key].insert(insert.keyFrame->Time());
    d->keyFrameTimes[keyFrameId] = insert.keyFrame->Time();
}

// Takes out only the time and the selection. The row and key-frame entries stay, so
// FindKeyFrameEntry and Object still answer until AfterNotify erases them.
void TimelineModel::ForgetRemovedKeyFrameTime(const RemoveKeyFrameMsg& remove)
{
    if (!remove.keyFrame || d->keyFrameRows.count(remove.keyFrame->ID()) == 0)
        return;
    const qvtl::QvID& keyFrameId = remove.keyFrame->ID();
    const std::string key = TreeItem::MakePropertyKey(remove.id, remove.property);
    const auto recorded = d->keyFrameTimes.find(keyFrameId);
    // The recorded time is preferred because it is the value actually in the multiset; the key
    // frame's current time is only the fallback.
    const int time = recorded != d->keyFrameTimes.end() ? recorded->second : remove.keyFrame->Time();
    if (recorded != d->keyFrameTimes.end())
        d->keyFrameTimes.erase(recorded);
    const auto rowTimes = d->keyFrameTimesByRow.find(key);
    if (rowTimes != d->keyFrameTimesByRow.end()) {
        const auto entry = rowTimes->second.find(time);
        // Erasing through the iterator removes a single entry. Erasing by value would turn the
        // times 10, 10, 20 into just 20 and lose the other key frame at 10.
        if (entry != rowTimes->second.end())
            rowTimes->second.erase(entry);
    }
    if (Selection().contains(TypeKeyFrame)) {
        QHash<int, QList<qvtl::QvID>> selection = Selection();
        // All key frames are deselected, not just the removed one; selected objects of other kinds
        // stay selected.
        selection.remove(TypeKeyFrame);
        PostSelection(selection);
    }
}

void TimelineModel::RecordMovedKeyFrameTime(const MoveKeyFrameMsg& move)
{
    if (!move.keyFrame)
        return;
    const std::string key = TreeItem::MakePropertyKey(move.id, move.property);
    const auto rowTimes = d->keyFrameTimesByRow.find(key);
    // A row with no recorded times has had no key frame inserted since the last Reset, so the move
    // is ignored.
    if (rowTimes == d->keyFrameTimesByRow.end())
        return;
    const qvtl::QvID& keyFrameId = move.keyFrame->ID();
    const auto recorded = d->keyFrameTimes.find(keyFrameId);
    // One entry per key frame: another key frame of the row at the same time keeps its own.
    if (recorded != d->keyFrameTimes.end()) {
        const auto entry = rowTimes->second.find(recorded->second);
        if (entry != rowTimes->second.end())
            rowTimes->second.erase(entry);
    }
    // The key frame already holds its new time. With row times 10, 10, 20, moving one key frame
    // from 10 to 15 erases one 10 above and leaves 10, 15, 20.
    rowTimes->second.insert(move.keyFrame->Time());
    d->keyFrameTimes[keyFrameId] = move.keyFrame->Time();
}

// Climbs from each selected row to its top-level row and accepts that as owner if it has a visible
// child. Several selected rows under one top still give one owner; two different accepted tops
// give none.
void TimelineModel::FindOwnerRow(const SelectionChangedMsg& selectionMsg)
{
    // Only a single owner is kept: the walk ends at the second one, and each row is compared
    // with the first owner and the tops already refused, never with a list of every owner.
    std::shared_ptr<TreeItem> owner;
    // Remembering refused tops spares scanning their children again for each further selected row
    // beneath them.
    std::unordered_set<const TreeItem*> refused;
    for (auto it = selectionMsg.selection.cbegin(); it != selectionMsg.selection.cend(); ++it) {
        // Key frames have no rows of their own.
        if (it.key() == TypeKeyFrame)
            continue;
        for (const qvtl::QvID& id : it.value()) {
            const std::shared_ptr<TreeItem> row = d->rows.FindByID(id);
            if (!row)
                continue;
            const std::shared_ptr<TreeItem> top = TreeItem::TopLevelItem(row);
            if (!top || top == owner || refused.count(top.get()) != 0)
                continue;
            const auto& children = top->Children();
            const bool hasVisibleChild =
                std::any_of(children.begin(), children.end(),
                            [](const std::shared_ptr<TreeItem>& child) { return child->IsVisible(); });
            // A top without visible children does not count against the others: selected together
            // with one accepted top, it still leaves that one as the single owner.
            if (!hasVisibleChild) {
                refused.insert(top.get());
                continue;
            }
            if (owner) {
                d->ownerRow = nullptr;
                return;
            }
            owner = top;
        }
    }
    // Null when nothing selected led to an accepted top, which also clears the owner of the
    // previous selection.
    d->ownerRow = owner;
}

void TimelineModel::AfterNotify(const Message& message)
{
    switch (message.Type()) {
    case MsgRemoveKeyFrame: {
        const auto& remove = static_cast<const RemoveKeyFrameMsg&>(message);
        if (!remove.keyFrame)
            break;
        const qvtl::QvID& keyFrameId = remove.keyFrame->ID();
        // This is the second stage of removal, left until now so that the message can be handled
        // with the row and key frame still resolvable. The two maps are filled together, so a
        // missing row entry means there is no key frame to erase either.
        if (d->keyFrameRows.erase(keyFrameId) > 0)
            d->keyFrames.erase(keyFrameId);
        break;
    }
    case MsgExpand: {
        const auto& expand = static_cast<const ExpandMsg&>(message);
        const std::shared_ptr<CommonModel> self = shared_from_this();
        for (auto it = expand.items.cbegin(); it != expand.items.cend(); ++it) {
            if (it.key() == TypeKeyFrame)
                continue;
            for (const qvtl::QvID& id : it.value()) {
                // Identifiers without a row are skipped. Both expansion bits go in one call, so
                // the normal and the timeline state of the ancestors are handled together.
                if (const std::shared_ptr<TreeItem> row = d->rows.FindByID(id))
                    row->ExpandAncestors(TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline, self);
            }
        }
        break;
    }
    default: break;
    }
}

void TimelineModel::OnRevealInstance(const qvtl::QvID& timelineID, const qvtl::QvID& instanceID)
{
    // The signal belongs to the document and reaches each timeline model connected to it, so the
    // identifier picks the one that is meant.
    if (timelineID != ID())
        return;
    const std::shared_ptr<TreeItem> row = d->rows.FindByID(instanceID);
    if (!row)
        return;
    const ObjectTimes times = ObjectTimeRange(row->ID());
    // Marks the model busy for the playhead move below, so code run by that move can see through
    // IsBusy that a navigation is under way. The mark ends with the scope, even if the setter
    // throws.
    ReentrancyGuard guard(std::static_pointer_cast<TimelineModel>(shared_from_this()));
    SetPlayheadFrame(times.startFrame, false);
}

// ---- ReentrancyGuard -----------------------------------------------------------------------

TimelineModel::ReentrancyGuard::ReentrancyGuard(const std::shared_ptr<TimelineModel>& model)
{
    // Only the guard that finds the model idle sets the mark and keeps the pointer. A nested guard
    // stays empty, so its end cannot clear the mark while the outer one is still active.
    if (model && !model->d->busy) {
        model->d->busy = true;
        m_model = model;
    }
}

TimelineModel::ReentrancyGuard::~ReentrancyGuard()
{
    // The pointer held here also keeps the model alive until the mark is cleared.
    if (m_model)
        m_model->d->busy = false;
}

} // namespace kesp::ui::common
