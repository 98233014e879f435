#pragma once

#include "sequence/SequenceCommon.h"
#include "sequence/SequenceEditData.h"

#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QMimeData;

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class AbstractSequenceObject;
class AbstractSequenceTrack;
class CompositionAsset;
class EditorSequence;
class PropertyManager;
class TextBox;
class Transition;
class VideoTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::sequence {

class RelinkAgent;
class SequenceEditTarget;
class SequenceModel;

/// One asset to be placed: its length and in point in sequence frames and which of its kinds
/// are used.
struct ClipSource {
    std::shared_ptr<ledra::AbstractAsset> asset;
    int length = 0;
    int inPoint = 0;
    bool useVideo = true;
    bool useAudio = true;
};

/// Operations on a whole editing sequence, as commands pushed on a model.
class SequenceTools {
    Q_DECLARE_TR_FUNCTIONS(SequenceTools)

public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
    using TransitionPtr = std::shared_ptr<ledra::Transition>;
    using ModelPtr = std::shared_ptr<SequenceModel>;

    // In and out points to the contents or the view; fitting visual clips to the frame.

    /// "Set In/Out Points To Contents": the sequence's in and out points become the span of all
    /// its clips (locked and hidden tracks too), clamped to its length; 0 and the length without
    /// clips. Only the points that differ are set.
    static void SetInOutToContents(const std::shared_ptr<common::CommonModel>& model);
    /// "Set In/Out Points To View": the same with the first and last frames the view shows.
    static void SetInOutToView(const std::shared_ptr<common::CommonModel>& model, int in, int out);
    /// Kind 0 "Fit To Frame" (both axes, unlinked), 1 "Fit To Frame Width", 2 "Fit To Frame
    /// Height" (linked): the clip's scale makes its picture cover the sequence frame along the
    /// axes, its rotation and anchor are cleared and it is centred, each property written at the
    /// playhead (a keyframe when animated). A clip without a picture size (an asset without
    /// video, an empty text box) is left alone.
    static void FitClipsToFrame(const std::shared_ptr<common::CommonModel>& model, const ClipPtr& clip, int kind);
    /// "Center In Frame": an asset or grade clip goes to position (0, 0), a text clip so that
    /// the middle of its text box sits at the frame's centre.
    static void ResetPosition(const std::shared_ptr<common::CommonModel>& model, const ClipPtr& clip);

    using ObjectSet = std::set<std::shared_ptr<ledra::AbstractSequenceObject>>;

    /// The model's selection as objects, each once however often and under however many kinds
    /// it is selected:
    ///
    ///   | query                   | kinds read          | looked up as        |
    ///   |-------------------------|---------------------|---------------------|
    ///   | SelectedVisualObjects   | 1203                | 1206                |
    ///   | SelectedAudioObjects    | 1204                | 1206                |
    ///   | SelectedSequenceObjects | 1203, 1204, 1206    | the kind it was read |
    ///   | SelectedTransitions     | 1205                | 1205                |
    ///
    /// An identifier the model does not hold throws std::out_of_range, an object of another
    /// kind boost::bad_any_cast.
    static ObjectSet SelectedVisualObjects(const common::CommonModel& model);
    static ObjectSet SelectedAudioObjects(const common::CommonModel& model);
    static ObjectSet SelectedSequenceObjects(const common::CommonModel& model);
    static std::set<std::shared_ptr<ledra::Transition>> SelectedTransitions(const common::CommonModel& model);

    /// The clipboard and drag formats of effect instances copied from the sequence: a fixed
    /// text ending in a dash, followed by the application's version.
    static QString InsertVisualEffectMime();
    static QString InsertBehaviorEffectMime();
    static QString InsertAudioEffectMime();

    // Slicing clips and clearing a frame range. Every change is a command pushed on the model;
    // the slices open a transaction of their own (which joins an open one), the other operations
    // none.

    /// Cuts the clip at a frame strictly inside it: the clip keeps start .. frame − 1, the new
    /// piece returned holds frame .. end − 1, continues in the source where the clip stops, takes
    /// the clip's outgoing transition and keeps its keyframes where they were on the timeline.
    /// A template clip's piece shows a copy of the asset, added to the bin. A frame on an edge or
    /// outside slices nothing and returns empty.
    static ClipPtr SplitClip(const ModelPtr& model, const ClipPtr& clip, int frame);
    /// "Slice Clip": splits the clip and its linked clip (unless that one's track is locked) and
    /// links the two new pieces.
    static ClipPtr SliceClip(const ModelPtr& model, const ClipPtr& clip, int frame);
    /// "Slice Clip(s)": SliceClip for each clip in order; the new pieces made.
    static std::vector<ClipPtr> SliceSelectedClips(const ModelPtr& model, const std::vector<ClipPtr>& clips, int frame);
    /// "Slice All Clips": splits the clip under the frame on every unlocked track, except the
    /// excluded clips, and links the pieces of linked clips again.
    static void SliceAllClips(const ModelPtr& model, int frame, const QList<ClipPtr>& excluded);
    /// Makes the clip give up the frames first .. last − 1: removed when it lies inside, its
    /// tail or head cut (its one-sided transition there shortened, a shared one removed), or cut
    /// in two when the range lies strictly inside it; the new right piece is returned.
    static ClipPtr OverwriteClip(const ModelPtr& model, int first, int last, const ClipPtr& clip);
    /// OverwriteClip for every clip of the track meeting first .. last − 1 but the excluded ones,
    /// each piece recorded in the agent.
    static void ClearRange(const ModelPtr& model, RelinkAgent& agent, int first, int last, const TrackPtr& track,
                           const QList<ClipPtr>& excluded);
    /// The same with the excluded clips hashed, for edits that exclude many.
    static void ClearRangeExcluding(const ModelPtr& model, RelinkAgent& agent, int first, int last,
                                    const TrackPtr& track,
                                    const std::unordered_set<const ledra::AbstractSequenceObject*>& excluded);

    // Transitions kept consistent.

    /// "Reinsert Transition": attaches the transition between `fromClip` and `toClip` (or as
    /// `fromClip`'s fade-out) and fits it: a shared one whose part before the cut no longer fits
    /// starts at fromClip's start and keeps its end; a fade-out is clamped to the clip. Nothing
    /// for an empty transition.
    static void ReinsertTransition(const ModelPtr& model, const TransitionPtr& transition, const ClipPtr& toClip,
                                   const ClipPtr& fromClip);
    /// "Remove Dirty Transitions": removes the shared transitions of the clips whose partner no
    /// longer touches them. One-sided transitions are never dirty.
    static void RemoveDirtyTransitions(const ModelPtr& model, const QList<ClipPtr>& clips);
    static void RemoveDirtyTransitions(const ModelPtr& model, const std::vector<ClipPtr>& clips);
    /// After a roll, slide or ripple drag: where a clip's incoming and outgoing transitions
    /// overlap, one gives way. With `incomingYields` the incoming one ends where the outgoing one
    /// begins (or, when the outgoing one covers the whole clip, it starts at the clip's start
    /// keeping its end and the incoming one becomes the previous clip's fade-out); otherwise the
    /// outgoing one begins where the incoming one ends (or becomes the next clip's fade-in). A
    /// transition handed on where there is no neighbour is removed. No transaction of its own.
    static void RepairTransitions(const ModelPtr& model, const QList<ClipPtr>& clips, bool incomingYields);

    // Offsetting clips, extending the timeline and selecting clips by time.

    /// "Offset Clips": OffsetTrackClips in mode 0 on every video track, then every audio track.
    static void OffsetClips(const ModelPtr& model, int offset, int from, const QList<ClipPtr>& excluded,
                            bool removeDirty, bool commit, SequenceEditRecords& records);
    /// Moves the clips of an unlocked track that lie from `from` on by `offset` frames, the last
    /// first when moving right. The first of them stays when it starts before `from` (mode 0) or
    /// at or before it (mode 1). A move left stops at frame 0 and at the previous clip's end. A
    /// clip pushed past ten hours of frames is removed, one across the limit cut at it. Committed,
    /// each move is a command, dirty transitions go when asked and the timeline grows to fit;
    /// otherwise only records are appended and the model is left alone.
    static void OffsetTrackClips(const ModelPtr& model, const TrackPtr& track, int offset, int from, int mode,
                                 const QList<ClipPtr>& excluded, bool removeDirty, bool commit,
                                 SequenceEditRecords& records);
    /// The same on a target: the model (commands or records) or a copy of the sequence, whose
    /// records are applied as they are made.
    static void OffsetTrackClips(SequenceEditTarget& target, const TrackPtr& track, int offset, int from, int mode,
                                 const QList<ClipPtr>& excluded, bool removeDirty);
    /// Moves one clip by `offset` (cut at `limit`, removed when it would start there or later);
    /// raises `maxEnd` to its new end.
    static void OffsetClip(const ModelPtr& model, const ClipPtr& clip, int offset, int limit, int& maxEnd, bool commit,
                           SequenceEditRecords& records);
    /// "Extend Timeline": when `end` lies in the last tenth of the timeline or past it, the frame
    /// count becomes one minute of frames past max(end, count) (with `force`, past `end`
    /// whatever the count), never past ten hours of frames. No step when nothing changes.
    static void ExtendTimeline(const ModelPtr& model, int end, bool force);
    /// The transitions between copied clips go between their copies (`copies` by the source's
    /// identifier) when the copies still meet on one track; one to a clip that was not copied
    /// stays behind. With `openEnds` a fade in or out of a source (a transition with no clip on
    /// its other side) goes with its copy too.
    static void InsertCopiedTransitions(const ModelPtr& model, const QList<ClipPtr>& sources,
                                        const std::unordered_map<qvtl::QvID, ClipPtr>& copies, bool openEnds);
    /// Select the clips after (before) the frame on every unlocked track, with their linked
    /// clips; the selection is posted even when empty.
    static void SelectClipsAfter(const ModelPtr& model, int frame, bool includeCovering);
    static void SelectClipsBefore(const ModelPtr& model, int frame, bool includeCovering);
    /// The same on one track; a locked track posts nothing.
    static void SelectTrackClipsAfter(const ModelPtr& model, const TrackPtr& track, int frame, bool includeCovering);
    static void SelectTrackClipsBefore(const ModelPtr& model, const TrackPtr& track, int frame, bool includeCovering);

    // Inserting and overlaying an asset's clips.

    /// "Insert Sequence Clip(s)": slices every unlocked track at the frame, pushes everything from
    /// it on right by the asset's length and places the asset's video and audio clips (linked)
    /// in the gap on the first video and audio tracks; selects them, grows the timeline and moves
    /// the playhead on by the length. Nothing when neither clip has an unlocked track or the
    /// asset has no length.
    static void InsertClips(const ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset, int frame);
    /// "Overlay Sequence Clip(s)": as InsertClips, but the frames the clips need are cleared on
    /// their tracks (empty: the first of the kind) instead, and split linked pairs are linked
    /// again; the playhead goes to the clips' end.
    static void OverlayClips(const ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset, int frame,
                             const TrackPtr& audioTrack, const TrackPtr& videoTrack);
    // Matching the sequence's settings to the first material put into it.

    /// True only for an empty sequence and material that agrees within itself in size, pixel
    /// aspect, frame rate and sample rate, has video, fits the largest texture (at most 8192 a
    /// side) and differs from the sequence in one of them.
    static bool SettingsDifferFromSequence(const ledra::EditorSequence& sequence,
                                           const QList<std::shared_ptr<ledra::AbstractAsset>>& assets);
    /// Asks whether the sequence should take the clip's settings (remembered under
    /// "ShowMatchClipDialog"); on Yes changes them and conforms the pending insert's frame,
    /// in point and length to the new frame rate.
    static void MatchSequenceSettings(const ModelPtr& model, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                      ClipSource& source, int& length, int& frame, bool useTrimmerRange);
    /// "Edit Editor Settings" with the size, pixel aspect, frame rate (1 to 100) and sample rate
    /// of the source's asset, when they differ.
    static void ApplyAssetSettingsToSequence(const ModelPtr& model, const ClipSource& source);
    /// The length of online media with video at the sequence's frame rate now (its trimmer
    /// range with `useTrimmerRange`); other material keeps `length`.
    static void ConformInsertLength(const ModelPtr& model, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                    bool useTrimmerRange, int& length);

    // Copy, cut, Select All and paste.

    /// How pasted clips meet clips already there.
    enum PasteMode : int { PasteOverlay = 0, PasteInsert = 1, PasteNewTracks = 2 };

    /// With the viewer the active panel: the text box of a selected text clip in editing mode,
    /// or of the text layer a selected template composite-shot clip has sub-selected; else none.
    static std::shared_ptr<ledra::TextBox> ActiveTextBox(const ModelPtr& model);
    /// The clipboard data of the selection (the caller owns it): the single-clip formats, the
    /// sequence objects in track order, masks or else effects with their plug-ins. The selected
    /// text of an active text box instead. Null when nothing was written.
    static QMimeData* CopyClips(const ModelPtr& model);
    /// CopyClips, then RemoveSelection when something was copied; "Cut Text" of an active text box.
    static QMimeData* CutClips(const ModelPtr& model);
    /// Selects every clip of the unlocked tracks (the text of an active text box instead).
    static void SelectAll(const ModelPtr& model);
    /// "Paste Asset Instances": the clipboard's sequence objects with their earliest start at
    /// `frame`, each on the track of its copied index (kept at the same distance from
    /// `targetTrack` for its kind, or above the existing tracks in new-track mode), overwriting
    /// (overlay), after opening a gap of the pasted span (insert) or on new tracks. Linked copies
    /// are linked again, transitions between copied clips go between the copies and a template
    /// clip's copy shows a fresh copy of its asset. Clips past ten hours or for a locked track are
    /// left out; the pasted clips are selected (also when none was pasted).
    static void PasteClips(const ModelPtr& model, const QMimeData* mimeData, int frame, const TrackPtr& targetTrack,
                           int mode);
    /// What is not a clip, pasted onto the clips: while a selected clip's text is edited, the
    /// clipboard goes into that text; otherwise the first the clipboard holds of masks (each
    /// appended to each visual clip that owns the selection, a step "Add Mask" apiece), effect
    /// instances (visual, behaviour, audio: one step "Paste Effect(s)"), property values and
    /// motion paths ("Paste Properties"). What was pasted becomes the selection, its rows
    /// expanded; what could not be read is told in one warning.
    static void PasteAttributes(const ModelPtr& model, const QMimeData* mimeData);

    // Links and duplicates.

    /// "Link Clips" for exactly one selected visual and one selected audio clip, both unlinked.
    static void LinkClips(const ModelPtr& model);
    /// "Unlink Clips" for exactly one selected visual and one selected audio clip linked to
    /// each other.
    static void UnlinkClips(const ModelPtr& model);
    /// "Duplicate Mask(s)": a copy right after each selected mask, the copies selected and
    /// expanded. Nothing without a selected mask.
    static void DuplicateMasks(const ModelPtr& model);

    // Delete and removing effects.

    /// Delete: the first kind of selected thing decides, each one undo step. With the viewer or
    /// layer panel active, the selected mask points ("Delete Mask Point(s)"); then the clips
    /// with the selected transitions ("Remove Sequence Clip(s)"), the transitions alone
    /// ("Remove Transition(s)"), the masks ("Remove Mask(s)"), the effects ("Remove Effect(s)"),
    /// the key frames. Nothing selected: nothing.
    static void RemoveSelection(const ModelPtr& model);
    /// "Remove Effect(s)": every effect of the clips; no step when none has any.
    static void RemoveDazezov(const ModelPtr& model, const ObjectSet& clips);

    // Moving and copying dragged clips inside the timeline. The timeline's drop opens the
    // transaction around them; each clip goes where its timeline item's drag preview puts it.

    /// Moves the placement's clips to their previews' places, overwriting what lies there on the
    /// target tracks (created when missing); a clip that would start at or after ten hours of
    /// frames is removed, one that would end past it cut there. Transitions whose clips part
    /// are removed, the timeline grows to fit, the moved clips are selected (a linked pair
    /// through its visual clip) and pieces cut from linked clips are linked again. Nothing at all
    /// when both direction codes of the placement are 0. `onAudioView`: dropped on the audio
    /// view. Shift first opens a gap of `span` frames at the drop frame (PrepareInsertDrop).
    static void MoveClips(const ModelPtr& model, const SequenceCommon::DragPlacement& placement, bool onAudioView,
                          int dropFrame, int span, Qt::KeyboardModifiers modifiers);
    /// Inserts copies of the clips at their previews' places, the clips staying where they are;
    /// copies of linked clips are linked to each other and a template clip's copy shows a fresh
    /// copy of its asset. Otherwise as MoveClips.
    static void DropClips(const ModelPtr& model, const QList<ClipPtr>& clips, int dropFrame, int span,
                          Qt::KeyboardModifiers modifiers);
    /// With Shift held (and neither track-select tool current): cuts every unlocked track at the
    /// drop frame and moves everything from it on `span` frames later, the excluded clips aside.
    static void PrepareInsertDrop(const ModelPtr& model, int dropFrame, int span, Qt::KeyboardModifiers modifiers,
                                  const QList<ClipPtr>& excluded);

    /// The first unlocked video track without a clip meeting first .. last (a clip starting at
    /// `last` counts), or a new last one, "Video n".
    static std::shared_ptr<ledra::VideoTrack> FindOrCreateFreeVideoTrack(const ModelPtr& model, int first, int last);
    /// The first unlocked track of the kind (0 video, 1 audio) at or after `from`; the number of
    /// tracks when there is none. 0 for any other kind.
    static std::size_t FirstUnlockedTrackIndex(const ModelPtr& model, int kind, std::size_t from);
    /// The track of the kind at the index, appending "Video n" / "Audio n" tracks up to it.
    static TrackPtr GetOrInsertTrack(const ModelPtr& model, int kind, std::size_t index);

    // Clip speed and duration, and trims to a frame of the clip's asset.

    /// "Edit Speed/Duration": per clip, a new speed (when `changeSpeed` and it differs) keeps the
    /// source frame the clip starts on and re-times its relative keyframes; a new length (when
    /// `changeLength`) never reaches over the next clip; the timeline grows to fit. Without
    /// commit only the speed, instance start and resize records are appended and nothing
    /// changes. std::invalid_argument "Unknown object type" for a clip neither visual nor audio.
    static void EditSpeedDuration(const ModelPtr& model, const std::vector<ClipPtr>& clips, double speed, int length,
                                  bool changeSpeed, bool changeLength, bool commit, SequenceEditRecords& records);
    /// Moves the clip's start (or end) so that it begins with (ends with) the asset's frame, its
    /// linked clip with it, within the clips' edit limits. Nothing for a clip that shows no asset
    /// of the project.
    static void TrimSequenceObjectStart(const ModelPtr& model, const ClipPtr& clip, int assetStartFrame);
    static void TrimSequenceObjectEnd(const ModelPtr& model, const ClipPtr& clip, int assetEndFrame);
    /// Moves the clip's start by `delta` frames, its source and keyframes staying where they are on
    /// the timeline; no transaction of its own.
    static void TrimStart(const ModelPtr& model, const ClipPtr& clip, int delta);
    /// Moves the clip's end by `delta` frames; no transaction of its own.
    static void TrimEnd(const ModelPtr& model, const ClipPtr& clip, int delta);

    // Composite shots made from clips.

    /// "Make Composite Shot" of the selected clip (one, or a clip and its linked partner, the
    /// picture clip leading): one undo step, then the new clips are selected, the composite shot
    /// opens and the video-memory warning shows when its frame does not fit the card. `from` and
    /// `attributes` are the dialog's answers (1000 selected clip, 1001 editing sequence; 1002
    /// move with clip, 1003 leave here). Nothing for any other selection.
    static void MakeCompositeShot(const ModelPtr& model, const QString& compName, int from, int attributes);
    /// A new composite shot named after `layer`, of the sequence's size, pixel aspect and sample
    /// rate, its rate clamped to 1 - 100 and `length` frames long, holding the layer (and a new
    /// camera when the layer is not 2D), registered in the project as a step of the running
    /// transaction. Null, with nothing changed, without a sequence or a layer.
    static std::shared_ptr<ledra::CompositionAsset> CompositeShotFromLayer(
        const ModelPtr& model, const std::shared_ptr<ledra::AbstractLayer>& layer, int length);
    /// Replaces the clip (and a partner showing the same stretch of the same asset) by clips of a
    /// new composite shot of one layer showing the clip's asset, in one transaction; a clip
    /// without a partner gets a new one of the other kind. Null, with nothing changed, for a
    /// clip whose asset is not in the project.
    static ClipPtr ReplaceWithCompositeShot(const ModelPtr& model, const ClipPtr& clip, const QString& compName,
                                            int from, int attributes);
    /// The new shot's size, rate, pixel aspect, sample rate and (from video media) length.
    static void ApplyCompositeShotSettings(const ledra::EditorSequence& sequence,
                                           const std::shared_ptr<ledra::AbstractAsset>& asset,
                                           const std::shared_ptr<ledra::CompositionAsset>& shot, int from);
    /// Copies the clip's effects, masks (the copies' pickers re-pointed) and transform onto the layer.
    static void MoveClipAttributesToLayer(const std::shared_ptr<ledra::CompositionAsset>& shot, const ClipPtr& clip,
                                          const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// One property with its keyframes; a flat point becomes a point at depth 0 where the layer's is 3D.
    static void CopyClipPropertyToLayer(const std::shared_ptr<ledra::PropertyManager>& from,
                                        const std::shared_ptr<ledra::PropertyManager>& to, const char* key);
    /// Copies the clip's effects, properties and masks onto the new clip.
    static void CopyClipAttributesToClip(const qvtl::QvID& sequenceId, const ClipPtr& clip, const ClipPtr& made);
};

} // namespace kesp::ui::sequence
