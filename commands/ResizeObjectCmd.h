#pragma once

#include "commands/FrameDirtying.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Changes the start frame, the end frame or both of one clip of the editing sequence and keeps
/// its transitions within the new length. The transitions are shortened, moved or removed by
/// children that the constructor builds once, from the clip as it is then: redo runs them before
/// the clip's own change, undo after it. Both steps refresh the clip references (reason 2).
class ResizeObjectCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
    Q_DECLARE_TR_FUNCTIONS(ResizeObjectCmd)

public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;

    /// With `removeSharedTransitions`, a transition shared with a neighbour at an edge that
    /// moves is removed instead of being fitted.
    ResizeObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipPtr& clip, const TrackPtr& track,
                    int32_t newStartFrame, int32_t newEndFrame, bool removeSharedTransitions,
                    QUndoCommand* parent = nullptr);

    /// Tag of the form that leaves the clip's transitions as they are (edits that put the
    /// transitions right themselves, such as ripples).
    struct KeepTransitions { };
    /// Resizes the clip only: no transition is fitted, shortened or removed.
    ResizeObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipPtr& clip, const TrackPtr& track,
                    int32_t newStartFrame, int32_t newEndFrame, KeepTransitions, QUndoCommand* parent = nullptr);
    /// Tag of the form built as one of many alike children of a step that names the whole edit
    /// (an offset of a run of clips, a conform): the child has no text of its own, so the
    /// clip's name is not read for each of them.
    struct Unnamed { };
    /// As the first form, under `parent`, without a text.
    ResizeObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipPtr& clip, const TrackPtr& track,
                    int32_t newStartFrame, int32_t newEndFrame, bool removeSharedTransitions, Unnamed,
                    QUndoCommand* parent);

    void OnRedo() override;
    void OnUndo() override;

    /// Off: redo and undo leave the references of behaviour effects to the clip alone, for a
    /// parent that refreshes those of many clips at once afterwards.
    void SetRefreshesReferences(bool refreshes) { refreshesReferences = refreshes; }
    /// The clip and the frames the command gives it.
    const ClipPtr& Clip() const { return clip; }
    int32_t NewStartFrame() const { return newStartFrame; }
    int32_t NewEndFrame() const { return newEndFrame; }

    /// The clip's frames are dirtied here, with those of the transitions its children change,
    /// unless a command above covers them.
    bool CoversChildFrames() const override { return covered; }

    /// Whether a resize of the clip, as it is now, to `newStartFrame` .. `newEndFrame` would fit,
    /// shorten or remove any of its transitions (then the first form builds children).
    static bool FitsTransitions(const ClipPtr& clip, int32_t newStartFrame, int32_t newEndFrame,
                                bool removeSharedTransitions);
    /// Moves the clip's start (its end staying where it is) when `startChanges`, sets its end when
    /// `endChanges`, then posts field changes 2251 and 2252 in that order. Throws
    /// std::invalid_argument "Unknown object type" for a clip that is neither visual nor audio.
    static void ResizeSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame, int32_t endFrame,
                                     bool startChanges, bool endChanges, const std::shared_ptr<CommonModel>& model);

private:
    /// The fields only: no text, no children.
    ResizeObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipPtr& clip, const TrackPtr& track,
                    int32_t newStartFrame, int32_t newEndFrame, QUndoCommand* parent);
    void BuildTransitionChildren(bool removeShared);

    ClipPtr clip;
    TrackPtr track;
    int32_t newStartFrame;
    int32_t oldStartFrame;
    int32_t newEndFrame;
    int32_t oldEndFrame;
    bool startChanges;
    bool endChanges;
    bool refreshesReferences = true;
    /// Built under a command that dirties the frames of its whole edit (as are its children then).
    bool covered = false;
};

} // namespace kesp::ui::common
