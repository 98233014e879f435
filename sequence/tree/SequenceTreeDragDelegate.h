#pragma once

#include "composition/dragdrop/DropManager.h"

#include <QPointer>

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelinePropertyTree;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

class SequenceModel;

/// The clip that owns the row `rowId` (a clip row is its own owner; effect, mask, group and
/// property rows belong to their clip). boost::bad_any_cast when the owner is no clip (a track
/// or a transition) or when the model has no such row.
std::shared_ptr<ledra::AbstractSequenceObject> OwnerSequenceObject(const SequenceModel& model, const qvtl::QvID& rowId);

/// The clip that owns the row under a global point of the tree; empty below the rows, over a row
/// whose owner is no clip, or when the tree shows no sequence.
std::shared_ptr<ledra::AbstractSequenceObject> SequenceObjectAt(common::TimelinePropertyTree* tree,
                                                                const QPoint& globalPos);

/// Whether a drag may be dropped on the controls panel's tree while it shows the editing
/// sequence, and where among the clip's effects or masks it lands: effects and presets of the
/// effects browser and effect rows go to clips of their kind (behaviours to visual clips only),
/// mask rows to visual clips. Media, transitions, geometry and 3D effects, shot-only resources
/// and text-only behaviours on their own are refused.
class SequenceTreeDragDelegate : public common::DropManager::Validator {
public:
    explicit SequenceTreeDragDelegate(common::TimelinePropertyTree* tree);
    ~SequenceTreeDragDelegate() override;

    /// Eleven formats: the effect and preset resources (visual, audio, behaviour, text-only
    /// behaviour), the three effect-row formats and the mask rows.
    QStringList AcceptedFormats() const override;
    Qt::DropActions SupportedActions() const override;
    /// Refused over a disabled, hidden or closed row and below the rows; otherwise by the clip the
    /// row belongs to (see the class comment).
    bool CanDrop(common::DropManager::DropData& data) override;
    /// Over an effect (or mask) row: its index when in the upper half of its block, the next one
    /// in the lower half, with the line drawn there. Elsewhere on a clip: the last effect's
    /// index (0 without effects), or the number of masks. A drag mixing behaviours with visual or
    /// sound effects has no index (0).
    qint64 DropIndex(common::DropManager::DropData& data) override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::sequence
