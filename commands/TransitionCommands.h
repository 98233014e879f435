#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstddef>
#include <limits>
#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// What the transition commands share: the transition and the steps that attach it to its clips
/// and detach it. The association is held on both sides (the transition names its clips, the
/// from-clip holds it as its outgoing and the to-clip as its incoming transition) and in the
/// track's list of transitions while any clip holds it.
class TransitionCmd : public CommonModelCmd {
public:
    using TransitionPtr = std::shared_ptr<ledra::Transition>;
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

    static constexpr std::size_t kLast = std::numeric_limits<std::size_t>::max();

    /// Attaches the transition to the clips given (either may be empty) and, with `notify`, posts
    /// its insert message and (with `dirty`) dirties its frames. A transition the track does not
    /// list yet goes to `position` in the track's list of transitions (the end by default).
    static void AttachTransition(const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                 const std::shared_ptr<CommonModel>& model, bool notify, std::size_t position = kLast,
                                 bool dirty = true);
    /// Takes the transition off the clips given, posts its remove message (with `notify`; its
    /// frames are dirtied first, with `dirty` too), and only then clears its identifiers on those
    /// sides, so observers still see the association. Returns the position it had in the track's
    /// list.
    static std::size_t DetachTransition(const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                        const std::shared_ptr<CommonModel>& model, bool notify, bool dirty = true);

    /// The checks of an attachment: the transition is free, the clips have no transition on
    /// that side, and a shared transition joins touching clips of one track. Throws
    /// std::logic_error with the failing check's text.
    static void CheckAttach(const ledra::Transition& transition, const ClipPtr& from, const ClipPtr& to);
    /// The checks of a detachment: the transition is attached and the clips given hold it.
    static void CheckDetach(const ledra::Transition& transition, const ClipPtr& from, const ClipPtr& to);
    /// The check that a shared transition joins touching clips of one track.
    static void CheckShared(const ClipPtr& from, const ClipPtr& to);

protected:
    TransitionCmd(const std::shared_ptr<CommonModel>& model, const TransitionPtr& transition, QUndoCommand* parent);

    TransitionPtr transition;
};

/// Attaches a free transition to one clip or between two touching clips of a track.
class InsertTransitionCmd : public TransitionCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertTransitionCmd)

public:
    /// Throws std::logic_error (nothing built) when a check fails, or "The transition needs a
    /// clip." without clips.
    InsertTransitionCmd(const std::shared_ptr<CommonModel>& model, const TransitionPtr& transition, const ClipPtr& from,
                        const ClipPtr& to);

    void OnRedo() override;
    void OnUndo() override;

private:
    ClipPtr from;
    ClipPtr to;
};

/// Takes a transition off its clips. Two removals of one transition in a transaction share a
/// key (kind 5), so only the first acts.
class RemoveTransitionCmd : public TransitionCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveTransitionCmd)

public:
    /// Throws std::logic_error (nothing built) when a check fails, or "The transition needs a
    /// clip." without clips. `covered`: the command it is built under dirties the transition's
    /// frames (`FrameDirtying::TransitionFrames`) for it, before its redo and after its undo.
    RemoveTransitionCmd(const std::shared_ptr<CommonModel>& model, const TransitionPtr& transition, const ClipPtr& from,
                        const ClipPtr& to, QUndoCommand* parent = nullptr, bool covered = false);

    /// The from-clip's identifier (when given), the transition's, the to-clip's (when given).
    QString Key() const override;
    int KeyKind() const override { return 5; }
    void OnRedo() override;
    void OnUndo() override;

private:
    ClipPtr from;
    ClipPtr to;
    std::size_t position = kLast;
    bool covered = false;
};

/// Moves a transition from one pair of clips to another; posts only a field change (2302).
class MoveTransitionCmd : public TransitionCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveTransitionCmd)

public:
    MoveTransitionCmd(const std::shared_ptr<CommonModel>& model, const ClipPtr& oldFrom, const ClipPtr& oldTo,
                      const TransitionPtr& transition, const ClipPtr& newFrom, const ClipPtr& newTo);

    void OnRedo() override;
    void OnUndo() override;

    static void ReattachTransition(const TransitionPtr& transition, const ClipPtr& oldFrom, const ClipPtr& oldTo,
                                   const ClipPtr& newFrom, const ClipPtr& newTo,
                                   const std::shared_ptr<CommonModel>& model);

private:
    ClipPtr oldFrom;
    ClipPtr oldTo;
    ClipPtr newFrom;
    ClipPtr newTo;
};

} // namespace kesp::ui::common
