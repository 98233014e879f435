#pragma once

#include "common/TimelineModel.h"

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class EditorSequence;
class Model3DMaterial;
} // namespace kesp::ledra

namespace kesp::ui::common {
class FieldChangeMsg;
class MoveMsg;
class PropertyChangeMsg;
class SelectionChangedMsg;
class TimelineItem;
namespace PluginHost {
class PluginServices;
}
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

class SequenceActions;
class SequenceDropPreview;
class SequenceObjectManager;
class TransitionManager;
class SequenceModelPrivate;

/// The editing sequence of the document as every view sees it (model kind 2). It owns no
/// sequence data: it keeps identifier-keyed caches of the sequence's tracks, clips, transitions,
/// effects, masks, motion paths and path points, one property row tree per track, clip,
/// transition, effect and mask, and the timeline interface over the project's sequence. The
/// caches and rows follow the insert and remove messages posted to it: an inserted object is
/// cached with its rows before the observers see the message, and the objects below it are
/// announced after them; the objects below a removed one are announced removed before the
/// observers see it, and it leaves the caches after them. Silent (dispatch mode 0) until the
/// first Reset.
class SequenceModel : public common::TimelineModel {
    Q_OBJECT

public:
    /// Selection options of a SelectionChangedMsg (its `command` field).
    enum SelectionOption : int {
        /// A plain click on a clip of a multiple selection keeps the whole selection.
        KeepMultipleSelection = 0x1,
        /// Ctrl toggles instead of adding; the stored previous selection stays as it is.
        ToggleSelection = 0x2,
        /// Turns KeepMultipleSelection off.
        SingleSelection = 0x4,
    };

    /// The sequence's own fields that Reset announces, in order.
    static constexpr int ResetFields[] = {1214, 1215, 1213, 1211, 1216, 1210, 1204, 1205, 1203, 1201, 1202, 1209};
    static constexpr int FieldPlayhead = 1203;
    /// The playhead moved during playback with the property rows left as they are.
    static constexpr int FieldPlayheadDuringPlayback = 5550;
    static constexpr int FieldTimeFormat = 1210;

    static std::shared_ptr<SequenceModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~SequenceModel() override;

    /// The identifier of the project's editing sequence; null without a project.
    qvtl::QvID ID() const override;
    /// The project's editing sequence; empty without a project.
    std::shared_ptr<ledra::EditorSequence> Sequence() const;
    /// The sequence panel's actions; empty while no panel shows the sequence.
    std::shared_ptr<SequenceActions> Actions() const;
    /// Kind 1000 answers a cached track, else goes through the object's row (empty when there is
    /// none, never throwing); 1200 is the sequence; a cached kind answers its cache's exact
    /// shared-pointer type or throws std::out_of_range "invalid unordered_map<K, T> key"; other
    /// kinds as TimelineModel answers.
    boost::any Object(const qvtl::QvID& id, int dataType) const override;
    /// The clip an effect, behaviour or row belongs to (a track, clip or transition itself).
    boost::any OwnerObject(const qvtl::QvID& id, int dataType) const override;
    /// The track, clip or transition whose top-level row holds the row `id` (the owner of its key
    /// frames); empty for an id without a row.
    boost::any TopLevelObject(const qvtl::QvID& id, int dataType) const override;
    /// The cached track or clip; std::out_of_range "invalid unordered_map<K, T> key" when not cached.
    std::shared_ptr<ledra::AbstractSequenceTrack> CachedTrack(const qvtl::QvID& id) const;
    std::shared_ptr<ledra::AbstractSequenceObject> CachedSequenceObject(const qvtl::QvID& id) const;
    bool IsSequenceObjectCached(const qvtl::QvID& id) const;
    /// The timeline item of a clip, as the timeline view posted it (kind 2501); std::out_of_range
    /// "invalid unordered_map<K, T> key" when not cached.
    std::shared_ptr<common::TimelineItem> CachedTimelineItem(const qvtl::QvID& id) const;
    /// Starts loading where CachedTimelineItem looks the id up, for a walk over many clips that
    /// asks a few clips ahead so that their cache misses overlap. Changes nothing.
    void PrefetchTimelineItem(const qvtl::QvID& id) const;
    /// The next step for an id PrefetchTimelineItem asked for a few clips before: looks it up
    /// and starts loading the item itself. Changes nothing.
    void PrefetchTimelineItemObject(const qvtl::QvID& id) const;
    /// The cached clip (looked up as kind 1206).
    std::shared_ptr<ledra::AbstractSequenceObject> SequenceObject(const qvtl::QvID& id) const;

    /// Rebuilds caches, rows and selection from the project's sequence (see the class comment).
    void Reset() override;
    /// Whether the caches and rows stand for the project's present sequence: a Reset has built
    /// them from it, and they have followed its messages since.
    bool IsCurrent() const;
    /// For views that open over the model: a model that is current keeps its caches and rows and
    /// tells its observers what a Reset tells them besides (the selection cleared, the selection
    /// tool, the sequence's fields); one that is not is Reset. Views attached to a current model
    /// take its tracks and clips as they attach.
    void Reopen();
    ledra::AudioVideoSettings Settings() const override;
    int PlayheadFrame() const override;
    /// Clamped to 0 .. frame count - 1; a change posts FieldPlayhead (or, during playback with
    /// "RefreshPropertiesDuringPlayback" off, FieldPlayheadDuringPlayback).
    void SetPlayheadFrame(int frame, bool fromPlayback) override;
    int InPoint() const override;
    /// A new value is one undoable field change (1201); the current value pushes nothing. The
    /// model must be held by a std::shared_ptr (std::bad_weak_ptr otherwise).
    void SetInPoint(int frame) override;
    int OutPoint() const override;
    void SetOutPoint(int frame) override;
    /// The nearest clip start or end before / after the frame on any track; the frame itself
    /// when there is none.
    int PreviousEditPoint(int frame) const override;
    int NextEditPoint(int frame) const override;
    int TimeDisplayFormat() const override;
    /// Stores the format and announces field 1210 (not an undo step).
    void SetTimeDisplayFormat(int format) override;
    int ObjectPlayheadTime(const qvtl::QvID& id) const override;
    /// Clip: its frames and the playhead in its milliseconds; track: the whole sequence and the
    /// playhead's milliseconds; transition: its frames from its clips. boost::bad_any_cast for
    /// any other owner.
    ObjectTimes ObjectTimeRange(const qvtl::QvID& id) const override;
    /// Whether the project names this sequence as the timeline the viewer shows (metadata 11000
    /// and 11001).
    bool IsRecordedTimeline() const override;
    /// Whether the object is a clip of this sequence.
    bool OwnsObject(const boost::any& object) const override;

    /// What the effects and transitions of the sequence reach the editor through.
    const std::shared_ptr<common::PluginHost::PluginServices>& PluginServices() const;
    /// Points every scope effect of the project at this model's services when this sequence is
    /// the current timeline; returns how many.
    int LinkScopeEffects();
    /// Whether the 3D model asset that holds the material is shown by a clip of this sequence,
    /// directly or inside a composite shot.
    bool ShowsMaterial(const std::shared_ptr<ledra::Model3DMaterial>& material) const;

    /// The caches and row operations, for the panels and the tests.
    SequenceModelPrivate& Internal() const;
    /// The preview of a drag over the sequence's views.
    SequenceDropPreview& DropPreview() const;
    /// The clip drags and the transition edge drags of the sequence timeline.
    SequenceObjectManager& ObjectManager() const;
    TransitionManager& Transitions() const;

public slots:
    /// Announces field 2259 of every clip so that their colour labels are repainted.
    void OnColorLabelsDirty();

protected:
    void BeforeNotify(const common::Message& message) override;
    void AfterNotify(const common::Message& message) override;
    /// Takes in a message of another model that concerns this sequence, and asks for a new frame
    /// when another model changed something this sequence shows while it is the current timeline.
    void OnBroadcastMessage(const common::Message& message) override;

private:
    explicit SequenceModel(const std::shared_ptr<common::KespDocument>& document);
    void PostSequenceField(int field);
    /// What a Reset tells the observers besides the rows: the selection cleared, the selection
    /// tool, the sequence's fields.
    void AnnounceReset();
    // The insertion and removal cascades (SequenceMessages.cpp).
    void InsertChildren(const common::Message& message);
    void RemoveChildren(const common::Message& message);
    void Uncache(const common::Message& message);
    // The reactions to selections, moves, field and property changes (SequenceChanges.cpp).
    void AdjustSelection(common::SelectionChangedMsg& selection);
    void MoveRow(const common::MoveMsg& move);
    void FieldChanged(const common::FieldChangeMsg& change);
    void PropertyChanged(const common::PropertyChangeMsg& change);

    std::unique_ptr<SequenceModelPrivate> d;
};

} // namespace kesp::ui::sequence
