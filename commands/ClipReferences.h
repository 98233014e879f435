#pragma once

#include <memory>
#include <vector>

class QUndoCommand;

namespace kesp::ledra {
class AbstractSequenceObject;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Keeps the references between clips sound when clips change: behaviour effects of visual clips
/// pick other clips through layer-picker properties (the picked clip's identifier).
class ClipReferences {
public:
    /// Builds, as children of `parentCommand` (a clip removal), one property command per layer
    /// picker of another visual clip's behaviour effect that picks `removed`, setting it to the
    /// null identifier: video tracks in order, clips in list order, effects, then keys in order.
    static void ClearLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                           const std::shared_ptr<ledra::AbstractSequenceObject>& removed,
                                           QUndoCommand* parentCommand);
    /// After a clip's frames or track changed (or the change was undone): the layer pickers of
    /// the clip's own behaviour effects that pick something, and those of other visual clips
    /// that pick this clip, are refreshed with `reason` (0 insertion, 1 undo of a move, 2 redo of
    /// a move and both steps of a resize). The ordinary effects a visual clip holds on the next
    /// turn of the event loop are re-parented to the sequence then, unless clip or sequence are
    /// gone by then.
    static void RefreshLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                             const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int reason);
    /// The same for many clips at once, with one walk of the sequence for all of them (a walk per
    /// clip would make retiming a whole sequence quadratic in its clips).
    static void RefreshLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                             const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& clips,
                                             int reason);

    /// A clip was put into a track (called by the insertion step): while a `PickIndexScope` of
    /// its sequence lives, the picks of the clip's behaviour effects join its index.
    static void NoteInserted(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);

    /// While one lives, `ClearLayerPickerReferences` for its sequence reads the picks from an
    /// index made with one walk of the sequence, instead of walking the sequence for every
    /// removed clip, and builds the same commands in the same order. The index follows clips
    /// inserted, removed and moved, effects leaving clips and pickers cleared; a picker of a clip
    /// already in the sequence set to another clip, or an effect added to such a clip, is not
    /// seen, so a scope is for edits that do neither (paste, move, asset removal). GUI thread;
    /// scopes do not nest.
    class PickIndexScope {
    public:
        explicit PickIndexScope(const std::shared_ptr<ledra::EditorSequence>& sequence);
        ~PickIndexScope();
        PickIndexScope(const PickIndexScope&) = delete;
        PickIndexScope& operator=(const PickIndexScope&) = delete;

    private:
        bool m_owns = false;
    };
};

} // namespace kesp::ui::common
