#pragma once

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class Transition;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// Carries one drag of a transition's edge on the sequence timeline, from the press of its
/// handle to one "Resize Transition" undo step. The transition item writes the drag state at
/// the press; each move calls UpdateResize and the release CommitResize. One per sequence model.
/// GUI thread only.
class TransitionManager {
    Q_DECLARE_TR_FUNCTIONS(TransitionManager)

public:
    std::shared_ptr<SequenceModel> Model() const { return model.lock(); }
    void SetModel(const std::weak_ptr<SequenceModel>& owner) { model = owner; }

    /// Records the new edges of the running drag and keeps the sequence viewer's editing view
    /// informed: the frames on both sides of the transition at the new edges.
    void UpdateResize(int newStart, int newEnd);
    /// Pushes the field commands that turn the edges at the press into the present ones.
    void ApplyResize();
    /// Ends the drag: one undo step, the viewer back to its normal view, the state reset.
    void CommitResize();

    std::weak_ptr<SequenceModel> model;
    std::shared_ptr<ledra::Transition> transition;
    /// 10 none, 14 the start edge is dragged, 15 the end edge.
    int operation = 10;
    int pressStart = -1;
    int pressEnd = -1;
    int start = -1;
    int end = -1;
    bool viewerModePosted = false;
};

} // namespace kesp::ui::sequence
