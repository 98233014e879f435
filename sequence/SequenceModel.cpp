/*
 * Keeps the editing sequence's objects in caches keyed by id and answers lookups, playhead and
 * time questions from them and from the project's sequence. The sequence is reached through the
 * document on demand, so most queries have a fallback for when there is none. Reset empties the
 * caches and sends insertion messages for the tracks and scope effects; handling those messages
 * fills the caches again. The dispatch mode follows this cycle: silent after construction, local
 * while resetting, broadcast afterwards. Changes reach observers as field messages, and the in and
 * out points go through commands.
 */
#include "sequence/SequenceModel.h"

#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineItem.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/tree/SequenceTreeItemDelegate.h"

#include <algorithm>

namespace kesp::ui::sequence {

using namespace common;

namespace {

/// The project's metadata keys naming the timeline the viewer shows.
constexpr int MetadataTimelineKind = 11000;
constexpr int MetadataTimelineId = 11001;

} // namespace

// Construction has two stages because the helpers need a pointer to the finished model, and no
// shared_ptr to it exists while its constructor runs.
std::shared_ptr<SequenceModel> SequenceModel::Create(const std::shared_ptr<KespDocument>& document)
{
    // The timeline property tree shows the model's rows with the sequence's delegate.
    SequenceTreeItemDelegate::Register();
    std::shared_ptr<SequenceModel> model(new SequenceModel(document));
    // The model owns these helpers through d, so they are given a weak pointer; a strong one
    // stored there would form a cycle and keep the model alive.
    const std::weak_ptr<SequenceModel> weak = model;
    model->d->objectManager->SetModel(weak);
    model->d->transitionManager->SetModel(weak);
    model->d->dropPreview->SetModel(weak);
    model->d->pluginServices->SetModel(std::static_pointer_cast<TimelineModel>(model));
    return model;
}

SequenceModel::SequenceModel(const std::shared_ptr<KespDocument>& document)
    : TimelineModel(ModelEditingSequence, document)
    , d(std::make_unique<SequenceModelPrivate>(this))
{
    // Silent until the first Reset. IsCurrent relies on this mode to tell that the model has not
    // been filled yet.
    SetDispatchMode(DispatchSilent);
    if (document && document->ColorLabelManager())
        QObject::connect(document->ColorLabelManager().get(), &ColorLabelManager::IsDirty, this,
                         &SequenceModel::OnColorLabelsDirty);
}

// Defined here, where SequenceModelPrivate.h is included, since unique_ptr needs the complete type
// to delete it.
SequenceModel::~SequenceModel() = default;

SequenceModelPrivate& SequenceModel::Internal() const { return *d; }
SequenceDropPreview& SequenceModel::DropPreview() const { return *d->dropPreview; }
SequenceObjectManager& SequenceModel::ObjectManager() const { return *d->objectManager; }
TransitionManager& SequenceModel::Transitions() const { return *d->transitionManager; }

// Looked up anew on each call, so a different project or sequence in the document is seen at once.
// Null when the document, project or sequence is absent; callers have to test for it.
std::shared_ptr<ledra::EditorSequence> SequenceModel::Sequence() const
{
    const auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    return project ? project->Sequence() : nullptr;
}

std::shared_ptr<SequenceActions> SequenceModel::Actions() const { return Internal().actions; }

qvtl::QvID SequenceModel::ID() const
{
    const auto sequence = Sequence();
    return sequence ? sequence->ID() : qvtl::QvID::Null();
}

const std::shared_ptr<PluginHost::PluginServices>& SequenceModel::PluginServices() const { return d->pluginServices; }

// Reports a change of the sequence itself. The message carries no value, so the new one has to be
// read from the sequence, which must be updated before this is called.
void SequenceModel::PostSequenceField(int field)
{
    FieldChangeMsg message;
    message.type = TypeSequence;
    message.id = ID();
    message.object = Sequence();
    message.field = field;
    message.marker = 1;
    message.broadcast = true;
    Notify(message);
}

// Rebuilds the model from the project. The steps depend on their order: caches are cleared before
// the insertions that refill them, the selection and sequence fields are announced before any
// track, and broadcasting resumes once everything is in place.
void SequenceModel::Reset()
{
    SetDispatchMode(DispatchLocal);
    TimelineModel::Reset();
    d->ClearCaches();
    // Read once: every cached object asks, and each read opens the settings.
    d->autoExpandDuringReset = KespUserPref::AutoExpandControlPanelItems() ? 1 : 0;
    // Puts the flag back to -1, the state in which the preference is read on demand. A destructor
    // does it so that the flag is restored even if a notification throws, as ClipKind does for an
    // unknown clip.
    struct ReadEachTime {
        int& flag;
        ~ReadEachTime() { flag = -1; }
    } readEachTime{d->autoExpandDuringReset};

    AnnounceReset();

    const auto sequence = Sequence();
    // Remembered so that IsCurrent can tell later whether the caches still describe the project's
    // sequence.
    d->resetSequence = sequence;
    if (sequence) {
        const qvtl::QvID id = sequence->ID();
        const std::vector<std::shared_ptr<ledra::VideoTrack>> video = sequence->VideoTracks();
        for (std::size_t i = 0; i < video.size(); ++i) {
            // Cast to the base pointer because boost::any matches the exact stored type: a held
            // VideoTrack pointer would not be found by a cast to the AbstractSequenceTrack
            // pointer.
            InsertMsg insert(TypeVideoTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(video[i]), id, i);
            Notify(insert);
        }
        const std::vector<std::shared_ptr<ledra::AudioTrack>> audio = sequence->AudioTracks();
        for (std::size_t i = 0; i < audio.size(); ++i) {
            InsertMsg insert(TypeAudioTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(audio[i]), id, i);
            Notify(insert);
        }
        // The master track is announced as an audio track right after the ordinary ones: with
        // three audio tracks at 0, 1 and 2 it gets index 3.
        if (const auto& master = sequence->AudioMasterTrack()) {
            InsertMsg insert(TypeAudioTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(master), id,
                             audio.size());
            Notify(insert);
        }
    }
    if (const auto document = Document())
        if (const auto& project = document->Project()) {
            const std::vector<std::shared_ptr<ledra::EffectInstance>> scope = project->ScopeDazezov();
            for (const auto& effect : scope) {
                if (!effect)
                    continue;
                InsertMsg insert(TypeScopeEffect, effect, qvtl::QvID::Null(), 0);
                Notify(insert);
            }
        }
    SetDispatchMode(DispatchBroadcast);
}

// Shared by Reset and Reopen: clears the selection, sets the timeline tool and posts the fields
// listed in ResetFields, so observers read those values again.
void SequenceModel::AnnounceReset()
{
    SelectionChangedMsg selection(QHash<int, QList<qvtl::QvID>>(), TypeNone, qvtl::QvID::Null(), 0, 0);
    Notify(selection);
    SetTimelineTool(1000);
    for (const int field : ResetFields)
        PostSequenceField(field);
}

// True when the caches were filled from the sequence the project has now. A remembered sequence
// that has since been destroyed locks to null and compares unequal, so it cannot be mistaken for a
// new one.
bool SequenceModel::IsCurrent() const
{
    const auto sequence = Sequence();
    return sequence && DispatchMode() != DispatchSilent && d->resetSequence.lock() == sequence;
}

// Cheaper than Reset when the sequence is unchanged: caches and rows are kept and just the reset
// announcements are repeated, in local mode as during a Reset.
void SequenceModel::Reopen()
{
    if (!IsCurrent()) {
        Reset();
        return;
    }
    SetDispatchMode(DispatchLocal);
    AnnounceReset();
    SetDispatchMode(DispatchBroadcast);
}

// Finds an object by id. With TypeNone the kind is worked out first, from the track cache and then
// from the id's row; an id with neither gives an empty any. A caller that knows the kind avoids
// the row search.
boost::any SequenceModel::Object(const qvtl::QvID& id, int dataType) const
{
    if (dataType == TypeNone) {
        // Tracks are tried first, so a track is found even when it has no row.
        if (const auto it = d->tracks.find(id); it != d->tracks.end())
            return it->second;
        const std::shared_ptr<TreeItem> row = Rows().FindByID(id);
        if (!row)
            return boost::any();
        dataType = row->Kind();
        if (dataType == TypeNone)
            return boost::any();
    }
    switch (dataType) {
    case TypeSequence: return Sequence();
    case TypeVideoTrack:
    case TypeAudioTrack:
    case 1207: return CachedAt(d->tracks, id);
    case TypeVisualClip:
    case TypeAudioClip:
    case TypeSequenceObject: return CachedAt(d->sequenceObjects, id);
    case TypeTransition: return CachedAt(d->transitions, id);
    case TypeMask: return CachedAt(d->masks, id);
    case TypePathPoint: return CachedAt(d->pathPoints, id);
    case TypeMotionPath: return CachedAt(d->motionPaths, id);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeBehaviorEffect: return CachedAt(d->effectInstances, id);
    case TypeTimelineItem: return CachedAt(d->timelineItems, id);
    // Kinds this model does not cache are left to the base class.
    default: return TimelineModel::Object(id, dataType);
    }
}

// Finds the object whose time range applies to an id: a clip, transition or audio track is its own
// owner, an effect belongs to the clip named by its ParentID, and other kinds go to their
// top-level row. A path point below a mask of a clip, for example, climbs to the row at the top of
// that branch.
boost::any SequenceModel::OwnerObject(const qvtl::QvID& id, int dataType) const
{
    if (dataType == TypeNone) {
        const std::shared_ptr<TreeItem> row = Rows().FindByID(id);
        if (!row)
            return boost::any();
        dataType = row->Kind();
    }
    switch (dataType) {
    case TypeAudioTrack:
    case TypeVisualClip:
    case TypeAudioClip: return Object(id, dataType);
    case TypeTransition: return Object(id, TypeNone);
    case TypeVisualEffect:
    case TypeBehaviorEffect: return Object(CachedAt(d->effectInstances, id)->ParentID(), TypeVisualClip);
    case TypeAudioEffect: return Object(CachedAt(d->effectInstances, id)->ParentID(), TypeAudioClip);
    default: {
        const std::shared_ptr<TreeItem> row = Rows().FindByID(id);
        const std::shared_ptr<TreeItem> top = row ? TreeItem::TopLevelItem(row) : nullptr;
        if (!top)
            return boost::any();
        return Object(top->ID(), top->Kind());
    }
    }
}

// Unlike OwnerObject, this goes by rows alone and ignores the data type passed in. An id without a
// row gives an empty any.
boost::any SequenceModel::TopLevelObject(const qvtl::QvID& id, int) const
{
    const std::shared_ptr<TreeItem> row = Rows().FindByID(id);
    const std::shared_ptr<TreeItem> top = row ? TreeItem::TopLevelItem(row) : nullptr;
    if (!top)
        return boost::any();
    return Object(top->ID(), top->Kind());
}

std::shared_ptr<ledra::AbstractSequenceTrack> SequenceModel::CachedTrack(const qvtl::QvID& id) const
{
    return CachedAt(d->tracks, id);
}

std::shared_ptr<common::TimelineItem> SequenceModel::CachedTimelineItem(const qvtl::QvID& id) const
{
    return CachedAt(d->timelineItems, id);
}

void SequenceModel::PrefetchTimelineItem(const qvtl::QvID& id) const { d->timelineItems.prefetch(id); }

void SequenceModel::PrefetchTimelineItemObject(const qvtl::QvID& id) const { d->timelineItems.prefetchValue(id); }

std::shared_ptr<ledra::AbstractSequenceObject> SequenceModel::CachedSequenceObject(const qvtl::QvID& id) const
{
    return CachedAt(d->sequenceObjects, id);
}

// InsertChildren and RemoveChildren use this to decide which of two joined clips brings or takes
// their transition.
bool SequenceModel::IsSequenceObjectCached(const qvtl::QvID& id) const { return d->sequenceObjects.count(id) != 0; }

std::shared_ptr<ledra::AbstractSequenceObject> SequenceModel::SequenceObject(const qvtl::QvID& id) const
{
    return ObjectAs<ledra::AbstractSequenceObject>(id, TypeSequenceObject);
}

// Throws std::logic_error without a sequence, where the neighbouring getters return a default, so
// callers must know that one exists.
ledra::AudioVideoSettings SequenceModel::Settings() const
{
    const auto sequence = Sequence();
    if (!sequence)
        throw std::logic_error("The project has no editing sequence.");
    return sequence->Settings();
}

int SequenceModel::PlayheadFrame() const
{
    const auto sequence = Sequence();
    return sequence ? sequence->CurrentFrame() : 0;
}

void SequenceModel::SetPlayheadFrame(int frame, bool fromPlayback)
{
    const auto sequence = Sequence();
    if (!sequence)
        return;
    const int count = sequence->Settings().FrameCount();
    // Held to the frames that exist: with 100 frames, 150 becomes 99 and -5 becomes 0. With no
    // frames the inner minimum is -1 and the outer maximum lifts it to 0.
    const int clamped = std::max(0, std::min(frame, count - 1));
    // Returning here spares observers a message when the clamped position is where the playhead
    // already stands.
    if (clamped == sequence->CurrentFrame())
        return;
    sequence->SetCurrentFrame(clamped);
    // During playback a separate field is posted unless the preference asks for refreshing, so
    // observers can tell playback steps from a deliberate move.
    const bool quiet = fromPlayback && !KespUserPref::RefreshPropertiesDuringPlayback();
    PostSequenceField(quiet ? FieldPlayheadDuringPlayback : FieldPlayhead);
}

int SequenceModel::InPoint() const
{
    const auto sequence = Sequence();
    return sequence ? sequence->InPoint() : 0;
}

int SequenceModel::OutPoint() const
{
    const auto sequence = Sequence();
    return sequence ? sequence->OutPoint() : 0;
}

namespace {

// Changes the point through a command instead of writing to the sequence. shared_from_this
// requires that the model is already held by a shared_ptr, as Create arranges.
void PushPointChange(SequenceModel& model, int field, int frame)
{
    const auto self = std::static_pointer_cast<CommonModel>(model.shared_from_this());
    CommonModel::Push(self,
                      new SetFieldCmd(self, TypeSequence, boost::any(model.Sequence()), field, boost::any(frame),
                                      boost::any(), nullptr));
}

} // namespace

void SequenceModel::SetInPoint(int frame)
{
    // Setting the same frame again pushes no command.
    if (frame != InPoint())
        PushPointChange(*this, 1201, frame);
}

void SequenceModel::SetOutPoint(int frame)
{
    if (frame != OutPoint())
        PushPointChange(*this, 1202, frame);
}

namespace {

// Calls visit with the start and end of each clip, track by track. The frames arrive unsorted and
// may repeat, so the callers keep a running best.
template <typename Visit>
void ForEachClipEdge(const ledra::EditorSequence& sequence, Visit visit)
{
    sequence.ForEachTrack([&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
        if (!track)
            return;
        for (const auto& clip : track->Objects().Items()) {
            visit(clip->StartFrame());
            visit(clip->EndFrame());
        }
    });
}

} // namespace

// The nearest clip edge strictly before frame, or 0. With clips at 0 to 100 and 120 to 200, frame
// 150 gives 120, and frame 120 gives 100, so repeated calls keep moving back.
int SequenceModel::PreviousEditPoint(int frame) const
{
    const auto sequence = Sequence();
    int best = 0;
    if (sequence)
        ForEachClipEdge(*sequence, [&](int point) {
            if (point < frame && point > best)
                best = point;
        });
    return best;
}

int SequenceModel::NextEditPoint(int frame) const
{
    const auto sequence = Sequence();
    if (!sequence)
        return 0;
    // Starting from the frame count makes the sequence's end the answer when no edge follows. With
    // clips at 0 to 100 and 120 to 200, frame 150 gives 200.
    int best = sequence->Settings().FrameCount();
    ForEachClipEdge(*sequence, [&](int point) {
        if (point > frame && point < best)
            best = point;
    });
    return best;
}

int SequenceModel::TimeDisplayFormat() const
{
    const auto sequence = Sequence();
    return sequence ? sequence->TimeFormat() : 1000;
}

// Written straight to the sequence, with no command pushed, unlike the in and out points.
void SequenceModel::SetTimeDisplayFormat(int format)
{
    if (const auto sequence = Sequence())
        sequence->SetTimeFormat(format);
    PostSequenceField(FieldTimeFormat);
}

int SequenceModel::ObjectPlayheadTime(const qvtl::QvID& id) const { return ObjectTimeRange(id).playheadTime; }

// Gives start, end and playhead time for the owner of the id, so asking for an effect answers with
// its clip's range. The pointer form of any_cast returns null on a type mismatch, which lets the
// owner's type be tested case by case.
TimelineModel::ObjectTimes SequenceModel::ObjectTimeRange(const qvtl::QvID& id) const
{
    const boost::any owner = OwnerObject(id, TypeNone);
    const auto sequence = Sequence();
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&owner)) {
        const double rate = sequence ? sequence->Settings().FrameRate() : 0.0;
        // Without a sequence the rate is 0 and the time stays 0.
        const int time = rate > 0.0 ? static_cast<int>((*clip)->PlayheadRelativeTime(PlayheadFrame(), rate)) : 0;
        return ObjectTimes{(*clip)->StartFrame(), (*clip)->EndFrame(), time};
    }
    if (const auto* transition = boost::any_cast<std::shared_ptr<ledra::Transition>>(&owner)) {
        // Looks each side up again through the model, so a clip the model does not hold counts as
        // absent and the transition is placed by the other side.
        const auto clipOf = [this](const std::shared_ptr<ledra::AbstractSequenceObject>& side) {
            if (!side)
                return std::shared_ptr<ledra::AbstractSequenceObject>();
            const boost::any found = Object(side->ID(), TypeNone);
            return found.empty() ? std::shared_ptr<ledra::AbstractSequenceObject>()
                                 : boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(found);
        };
        const auto before = clipOf((*transition)->FromObject());
        const auto after = clipOf((*transition)->ToObject());
        const int length = static_cast<int>((*transition)->Length());
        int start = 0;
        // Between two clips the offset is measured from the first clip's end: an end of 100, an
        // offset of -10 and a length of 20 give 90 to 110. With just the first clip the transition
        // ends with it, 80 to 100; with just the second, starting at 100, it runs from 100 to 120.
        // With neither it starts at 0.
        if (before && after)
            start = before->EndFrame() + (*transition)->RelativeStartFrame();
        else if (before)
            start = before->EndFrame() - length;
        else if (after)
            start = after->StartFrame();
        return ObjectTimes{start, start + length, 0};
    }
    // A track covers the whole sequence, and its time is the playhead's position in milliseconds.
    if (boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&owner)) {
        const ledra::AudioVideoSettings settings = Settings();
        ledra::KespTime time(settings);
        time.SetFrame(PlayheadFrame());
        return ObjectTimes{0, settings.FrameCount(), static_cast<int>(time.Milliseconds())};
    }
    // Reached when the owner is empty, as for an id without a row, or of another type.
    // ObjectPlayheadTime passes the exception on.
    throw boost::bad_any_cast();
}

// True when the project's metadata names this sequence, by kind and by id, as the timeline shown
// in the viewer. Each value is checked for presence before it is read, so a project without the
// entries gives false.
bool SequenceModel::IsRecordedTimeline() const
{
    const auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project || !project->Sequence())
        return false;
    const ledra::ProjectMetadata& metadata = project->Metadata();
    const qvtl::QvID& owner = project->ID();
    return metadata.HasIntegerValue(owner, MetadataTimelineKind)
        && metadata.IntegerValue(owner, MetadataTimelineKind) == TypeSequence
        && metadata.HasQvIDValue(owner, MetadataTimelineId) && metadata.QvIDValue(owner, MetadataTimelineId) == ID();
}

// Accepts an asset instance or a clip and compares its parent id with this sequence's. The any
// must hold exactly one of these two pointer types; a null pointer or another type gives false.
bool SequenceModel::OwnsObject(const boost::any& object) const
{
    if (const auto* instance = boost::any_cast<std::shared_ptr<ledra::AbstractAssetInstance>>(&object)) {
        if (!*instance || ((*instance)->InstanceKind() != 0 && (*instance)->InstanceKind() != 1))
            return false;
        return (*instance)->ParentTimelineID() == ID();
    }
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&object))
        return *clip && (*clip)->ParentSequenceID() == ID();
    return false;
}

// Points the scope effects' services at this model, provided the viewer's recorded timeline is
// this one, and returns how many were linked. Effects without such services are skipped and not
// counted.
int SequenceModel::LinkScopeEffects()
{
    const auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project || !IsRecordedTimeline())
        return 0;
    int linked = 0;
    for (const auto& effect : project->ScopeDazezov()) {
        const auto services =
            effect ? std::dynamic_pointer_cast<PluginHost::UIServices>(effect->UIServices()) : nullptr;
        if (!services)
            continue;
        services->SetCurrentObject(d->pluginServices);
        ++linked;
    }
    return linked;
}

void SequenceModel::OnColorLabelsDirty()
{
    const auto sequence = Sequence();
    if (!sequence)
        return;
    const auto post = [this](int kind, const std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>>& tracks) {
        // The clip list is copied before the loop, so an observer that changes the track in
        // response to a message does not disturb the iteration.
        for (const auto& track : tracks)
            for (const auto& clip : std::vector<ledra::SequenceObjectPtr>(track->Objects().Items())) {
                FieldChangeMsg message;
                message.type = kind;
                message.id = clip->ID();
                message.object = clip;
                message.field = 2259;
                message.marker = 1;
                message.broadcast = true;
                Notify(message);
            }
    };
    post(TypeVisualClip, {sequence->VideoTracks().begin(), sequence->VideoTracks().end()});
    post(TypeAudioClip, {sequence->AudioTracks().begin(), sequence->AudioTracks().end()});
}

} // namespace kesp::ui::sequence
