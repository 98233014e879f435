/*
 * Builds the fixed set of actions of the trimmer from one table and carries out those that mark
 * points or put the clip into the timeline. The constructor turns each table row into a QAction in
 * one of three groups, registers its shortcut and connects four of them to handlers here; the
 * others are only handed out through accessors. Setting a point either pushes field commands on a
 * bin asset or emits a trim signal for a sequence clip, while insert and overlay emit document
 * signals. Messages and model changes decide what is enabled: groups are switched as a whole, and
 * insert and overlay follow the kind of the active timeline as well.
 */
#include "trimmer/TrimmerActions.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/RemoveMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace kesp::ui::trimmer {

namespace {

// Serves both as the metadata key read from the project and as the field number looked for in
// field-change messages, so both uses must stay on the same value.
constexpr int MetadataTimelineKind = 11000;
constexpr int TimelineSequence = 1200;
constexpr int TimelineCompositeShot = 1404;
// Stands in when the project has no kind recorded; it equals neither kind above, so insert and
// overlay both end up disabled.
constexpr int TimelineNone = 1000;

// These values index kRows and Private::actions alike. A new entry needs its row at the same
// position in kRows, otherwise every later action gets the text and command of its neighbour.
// IndexCount must stay last because it sizes both arrays.
enum ActionIndex : int {
    IndexLoop,
    IndexSetIn,
    IndexSetOut,
    IndexToStart,
    IndexToEnd,
    IndexNext,
    IndexPrevious,
    IndexJumpForward,
    IndexJumpBackward,
    IndexToIn,
    IndexToOut,
    IndexNextEdit,
    IndexPreviousEdit,
    IndexPlayPause,
    IndexInsert,
    IndexOverlay,
    IndexShuttleLeft,
    IndexShuttleRight,
    IndexShuttleStop,
    IndexScaleToFit,
    IndexZoomIn,
    IndexZoomOut,
    IndexCount
};

// The values index Private::groups, which has room for exactly these three; another group needs a
// larger array.
enum GroupIndex : int { GroupTransport, GroupInsert, GroupView };

struct ActionRow {
    const char* text;
    int group;
    // The number under which the action is registered with the shortcuts controller. It is
    // independent of the row's position: "Next Frame" has 23 and stands before "Previous Frame"
    // with 22.
    quint32 command;
    /// 0 none, 1 fires on press and is tracked, 2 tracked only.
    int tracking = 0;
    // Needed only where tracking is not 0; it is not read for other rows.
    const char* event = nullptr;
};

// Rows follow the order of ActionIndex. The texts are only marked for translation here and are
// translated in the constructor, and the untranslated text also becomes the object name, so
// rewording a row changes that name too.
const ActionRow kRows[IndexCount] = {
    {QT_TRANSLATE_NOOP("TrimmerActions", "Loop Playback"), GroupTransport, 31},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Set In Point"), GroupTransport, 20, 1, "trimmer set in point"},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Set Out Point"), GroupTransport, 21, 1, "trimmer set out point"},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead To Start"), GroupTransport, 26},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead To End"), GroupTransport, 27},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Next Frame"), GroupTransport, 23},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Previous Frame"), GroupTransport, 22},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Jump 10 Frames Forward"), GroupTransport, 25},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Jump 10 Frames Backward"), GroupTransport, 24},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead to In Point"), GroupTransport, 28},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead to Out Point"), GroupTransport, 29},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead to Next Edit Point"), GroupTransport, 1101},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Move Playhead to Previous Edit Point"), GroupTransport, 1100},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Play/Pause"), GroupTransport, 30},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Insert Clip"), GroupInsert, 4000, 2, "trimmer insert clip"},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Overlay Clip"), GroupInsert, 4001, 2, "trimmer overlay clip"},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Shuttle Left"), GroupTransport, 32},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Shuttle Right"), GroupTransport, 33},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Shuttle Stop"), GroupTransport, 34},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Scale to Fit"), GroupView, 40},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Zoom In"), GroupView, 41},
    {QT_TRANSLATE_NOOP("TrimmerActions", "Zoom Out"), GroupView, 42},
};

} // namespace

// The pointers are QPointers, so they turn null if an action or group is deleted elsewhere. That
// is why the code that walks or updates them later checks each one first.
struct TrimmerActions::Private {
    qvtl::QvID context = qvtl::QvID::Null();
    QPointer<QAction> actions[IndexCount];
    QPointer<QActionGroup> groups[3];
};

TrimmerActions::TrimmerActions(QObject* parent, const qvtl::QvID& context,
                               const std::shared_ptr<common::ShortcutsController>& shortcuts, QWidget* widget)
    : QObject(parent)
    , d(new Private)
{
    d->context = context;
    for (auto& group : d->groups) {
        group = new QActionGroup(this);
        // In an exclusive group the user could not uncheck the loop action by clicking it again,
        // since Qt keeps one checked action there.
        group->setExclusive(false);
        // Groups start disabled, and actions created in them take that state, so nothing can be
        // triggered until SetGroupsEnabled(true) is called.
        group->setEnabled(false);
    }
    for (int i = 0; i < IndexCount; ++i) {
        const ActionRow& row = kRows[i];
        // The group is the action's parent and this object is the group's parent, so Qt deletes
        // them all along with this object.
        auto* action = new QAction(QCoreApplication::translate("TrimmerActions", row.text), d->groups[row.group]);
        // Uses the untranslated text, so the name is the same in every interface language.
        action->setObjectName(QString::fromLatin1(row.text));
        // The shortcut fires only while a widget holding the action, or one of its children, has
        // the focus. It therefore depends on the addAction call below; without a widget, the
        // action has to be added to one elsewhere.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (row.tracking == 1)
            action->setProperty("trigger-on-mouse-down", true);
        if (row.tracking != 0) {
            action->setProperty("track-action", true);
            action->setProperty("tracked-action-event-name", QString::fromLatin1(row.event));
        }
        if (shortcuts)
            shortcuts->RegisterAction(row.command, action, context);
        if (widget)
            widget->addAction(action);
        d->actions[i] = action;
    }
    d->actions[IndexLoop]->setCheckable(true);
    connect(d->actions[IndexSetIn], &QAction::triggered, this, &TrimmerActions::OnSetInPoint);
    connect(d->actions[IndexSetOut], &QAction::triggered, this, &TrimmerActions::OnSetOutPoint);
    connect(d->actions[IndexInsert], &QAction::triggered, this, &TrimmerActions::OnInsertClip);
    connect(d->actions[IndexOverlay], &QAction::triggered, this, &TrimmerActions::OnOverlayClip);
}

TrimmerActions::~TrimmerActions() = default;

// The accessors return the stored pointer as it is, which is null once the action has been
// deleted.
QAction* TrimmerActions::LoopPlayback() const { return d->actions[IndexLoop]; }
QAction* TrimmerActions::SetInPoint() const { return d->actions[IndexSetIn]; }
QAction* TrimmerActions::SetOutPoint() const { return d->actions[IndexSetOut]; }
QAction* TrimmerActions::MoveToStart() const { return d->actions[IndexToStart]; }
QAction* TrimmerActions::MoveToEnd() const { return d->actions[IndexToEnd]; }
QAction* TrimmerActions::NextFrame() const { return d->actions[IndexNext]; }
QAction* TrimmerActions::PreviousFrame() const { return d->actions[IndexPrevious]; }
QAction* TrimmerActions::JumpForward() const { return d->actions[IndexJumpForward]; }
QAction* TrimmerActions::JumpBackward() const { return d->actions[IndexJumpBackward]; }
QAction* TrimmerActions::MoveToInPoint() const { return d->actions[IndexToIn]; }
QAction* TrimmerActions::MoveToOutPoint() const { return d->actions[IndexToOut]; }
QAction* TrimmerActions::MoveToNextEditPoint() const { return d->actions[IndexNextEdit]; }
QAction* TrimmerActions::MoveToPreviousEditPoint() const { return d->actions[IndexPreviousEdit]; }
QAction* TrimmerActions::PlayPause() const { return d->actions[IndexPlayPause]; }
QAction* TrimmerActions::InsertClip() const { return d->actions[IndexInsert]; }
QAction* TrimmerActions::OverlayClip() const { return d->actions[IndexOverlay]; }
QAction* TrimmerActions::ShuttleLeft() const { return d->actions[IndexShuttleLeft]; }
QAction* TrimmerActions::ShuttleRight() const { return d->actions[IndexShuttleRight]; }
QAction* TrimmerActions::ShuttleStop() const { return d->actions[IndexShuttleStop]; }
QAction* TrimmerActions::ScaleToFit() const { return d->actions[IndexScaleToFit]; }
QAction* TrimmerActions::ZoomIn() const { return d->actions[IndexZoomIn]; }
QAction* TrimmerActions::ZoomOut() const { return d->actions[IndexZoomOut]; }
QActionGroup* TrimmerActions::TransportGroup() const { return d->groups[GroupTransport]; }
QActionGroup* TrimmerActions::InsertGroup() const { return d->groups[GroupInsert]; }
QActionGroup* TrimmerActions::ViewGroup() const { return d->groups[GroupView]; }

// Returns the actions in a fixed order of its own, not in table order. Insert and overlay are
// included although they belong to the insert group; the three view actions are left out. Deleted
// actions are skipped, so positions in the result are not fixed.
std::vector<QAction*> TrimmerActions::TransportActions() const
{
    const int order[] = {IndexPrevious,     IndexNext,         IndexJumpForward, IndexJumpBackward, IndexToStart,
                         IndexToEnd,        IndexSetIn,        IndexSetOut,      IndexToIn,         IndexToOut,
                         IndexNextEdit,     IndexPreviousEdit, IndexPlayPause,   IndexLoop,         IndexShuttleLeft,
                         IndexShuttleRight, IndexShuttleStop,  IndexInsert,      IndexOverlay};
    std::vector<QAction*> result;
    for (int index : order)
        if (d->actions[index])
            result.push_back(d->actions[index]);
    return result;
}

std::vector<QAction*> TrimmerActions::AllActions() const
{
    std::vector<QAction*> result;
    for (const auto& action : d->actions)
        if (action)
            result.push_back(action);
    return result;
}

// Qt leaves an action that was explicitly disabled alone when its group is enabled. Insert or
// overlay, once turned off by UpdateInsertion, thus stays off when the groups come on.
void TrimmerActions::SetGroupsEnabled(bool enabled)
{
    for (const auto& group : d->groups)
        if (group)
            group->setEnabled(enabled);
}

void TrimmerActions::OnSetInPoint() { SetPoint(true); }

void TrimmerActions::OnSetOutPoint() { SetPoint(false); }

// Moves the in or out point to the playhead. Without a model or an asset, or with a source other
// than the two handled below, nothing is changed.
void TrimmerActions::SetPoint(bool inPoint)
{
    const auto model = Model();
    if (!model || !model->Asset())
        return;
    // The former state is remembered and put back instead of simply unblocking, so a call made
    // while already blocked leaves the block in place. Restore does this on every way out,
    // including the early returns, and only after the transactions in the inner scopes have ended.
    const bool wasBlocked = IsBlocked();
    SetBlocked(true);
    struct Restore {
        TrimmerActions* self;
        bool blocked;
        ~Restore() { self->SetBlocked(blocked); }
    } restore{this, wasBlocked};

    const int frame = model->Playhead();
    if (model->Source() == BinAsset) {
        const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(model->Asset());
        if (!media)
            return;
        // Read before the first command is pushed, so the comparison below uses the opposite point
        // as it was.
        const int other = inPoint ? media->TrimmerOutPoint() : media->TrimmerInPoint();
        common::CommandTransaction transaction(model, tr("Set Trimmer In/Out Point(s)"));
        const boost::any object = model->Asset();
        const int field = inPoint ? common::FieldTrimmerInPoint : common::FieldTrimmerOutPoint;
        common::CommonModel::Push(
            model, new common::SetFieldCmd(model, common::TypeMediaAsset, object, field, frame, boost::any(), nullptr));
        // Keeps the in point from lying after the out point by dragging the other one along. With
        // in 40 and out 100, setting in at 150 puts both at 150; setting out at 30 puts both at
        // 30. An equal frame needs no second command.
        if (inPoint ? frame > other : frame < other) {
            const int otherField = inPoint ? common::FieldTrimmerOutPoint : common::FieldTrimmerInPoint;
            common::CommonModel::Push(model,
                                      new common::SetFieldCmd(model, common::TypeMediaAsset, object, otherField, frame,
                                                              boost::any(), nullptr));
        }
    } else if (model->Source() == SequenceClip) {
        // For a clip no field is written here; the trimming is left to whoever is connected to the
        // document's signals. The transaction is opened only after the checks and stays open
        // during the emit.
        const auto document = model->Document();
        if (!document || !document->Signals())
            return;
        common::CommandTransaction transaction(model, inPoint ? tr("Set Clip In Point") : tr("Set Clip Out Point"));
        if (inPoint)
            emit document->Signals()->TrimSequenceObjectStart(model->SequenceObject(), frame);
        else
            emit document->Signals()->TrimSequenceObjectEnd(model->SequenceObject(), frame);
    }
}

void TrimmerActions::OnInsertClip()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    // A non-null document implies a non-null model, so the model can be used here without its own
    // check.
    if (document && document->Signals() && model->Asset())
        emit document->Signals()->InsertTrimmerAsset(model->Asset());
}

void TrimmerActions::OnOverlayClip()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (document && document->Signals() && model->Asset())
        emit document->Signals()->OverlayTrimmerAsset(model->Asset());
}

// Insert is enabled for a sequence and a composite shot, overlay for a sequence only: kind 1404
// gives insert without overlay, 1200 gives both. Without a model both keep their current state.
// While their group is disabled, Qt keeps them disabled until the group is enabled.
void TrimmerActions::UpdateInsertion()
{
    const auto model = Model();
    if (!model)
        return;
    int kind = TimelineNone;
    if (const auto& project = model->Project()) {
        const auto& metadata = project->Metadata();
        if (metadata.HasIntegerValue(project->ID(), MetadataTimelineKind))
            kind = metadata.IntegerValue(project->ID(), MetadataTimelineKind);
    }
    if (d->actions[IndexInsert])
        d->actions[IndexInsert]->setEnabled(kind == TimelineSequence || kind == TimelineCompositeShot);
    if (d->actions[IndexOverlay])
        d->actions[IndexOverlay]->setEnabled(kind == TimelineSequence);
}

void TrimmerActions::ModelChanged(const std::shared_ptr<TrimmerModel>&, const std::shared_ptr<TrimmerModel>&)
{
    // Only a change of the active timeline is announced: one that was active before the actions
    // were attached counts as well.
    UpdateInsertion();
}

// These cases only ever switch the groups off; switching them on is left to callers of
// SetGroupsEnabled. The static casts rely on the message type matching the message class.
void TrimmerActions::OnMessage(const common::Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    switch (message.Type()) {
    case common::MsgSelectionChanged: SetGroupsEnabled(false); break;
    case common::MsgRemove: {
        const auto& remove = static_cast<const common::RemoveMsg&>(message);
        if (remove.type == common::TypeVisualClip || remove.type == common::TypeAudioClip) {
            // Only removal of the very object in the trimmer counts. boost::any_cast throws if the
            // held type differs, so the object type has to be tested before the cast.
            if (model->SequenceObject()
                && boost::any_cast<ledra::SequenceObjectPtr>(remove.object) == model->SequenceObject())
                SetGroupsEnabled(false);
        } else if (remove.type == common::TypeMediaAsset || remove.type == common::TypeImageAsset) {
            if (model->Asset() && boost::any_cast<ledra::AssetPtr>(remove.object) == model->Asset())
                SetGroupsEnabled(false);
        }
        break;
    }
    case common::MsgFieldChange:
        // A change of any other field cannot affect insert and overlay, so it is ignored.
        if (static_cast<const common::FieldChangeMsg&>(message).field == MetadataTimelineKind)
            UpdateInsertion();
        break;
    default: break;
    }
}

} // namespace kesp::ui::trimmer
