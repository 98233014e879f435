#pragma once

#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class EditorSequence;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// Placing a transition between two clips (or as a fade of one) with the transitions already
/// there made way for, for the timeline's drops and drags of transitions.
class TransitionTools {
    Q_DECLARE_TR_FUNCTIONS(TransitionTools)

public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TransitionPtr = std::shared_ptr<ledra::Transition>;
    using ModelPtr = std::shared_ptr<SequenceModel>;

    /// With `viaCommand` one "Set Transition Relative Start Frame" command; otherwise set on the
    /// transition directly (one not in the sequence yet).
    static void SetRelativeStart(const ModelPtr& model, const TransitionPtr& transition, int value, bool viaCommand);
    /// Makes way for `transition` of `length` frames between `from` and `to` (either empty for a
    /// fade) and, for a shared placement, gives it its relative start:
    ///
    ///   | from's out, to's in        | relative start           | already there               |
    ///   |----------------------------|--------------------------|-----------------------------|
    ///   | none, none                 | trunc(−length / 2)       | -                           |
    ///   | none, the transition       | −(length / 2)            | -                           |
    ///   | none, another              | in's length − its length | in removed                  |
    ///   | one shared transition      | its relative start       | removed (unless it is this) |
    ///   | out and in differ          | −(out's length)          | both removed (unless this)  |
    ///   | the transition, none       | −(length / 2)            | -                           |
    ///   | another, none              | −(out's length)          | out removed                 |
    ///
    /// One-sided: a transition the clip shares with its neighbour becomes the neighbour's fade,
    /// shortened by `length`; any other fade there is removed.
    static void ResolveExistingTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                           const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                           int length, bool viaCommand);
    /// "Insert Transition(s)": places a new transition and files it under 1205 in `selection`
    /// (the caller posts it).
    static void InsertTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                  const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to, int length,
                                  QHash<int, QList<qvtl::QvID>>& selection);
    /// "Move Transition(s)": moves a transition of the sequence to from/to with `length` frames
    /// and selects it.
    static void MoveTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to, int length);
};

} // namespace kesp::ui::sequence
