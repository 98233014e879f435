#pragma once

#include "commands/particles/EmitterVariant.h"
#include "composition/dragdrop/CompositionDropDelegate.h"

#include <QPointer>

#include <optional>

namespace kesp::ui::common {
class TimelinePropertyTree;
}

namespace kesp::ui::composition {

/// Performs drops on a property tree that shows a composite shot: objects from outside go in
/// as the composite shot's views share it, at the rows under the point; rows dragged inside the
/// tree are moved or copied to the drop position of the parent under the point, one undo step
/// per dragged kind, and the moved objects or the copies become the selection.
class TreeDropDelegate : public CompositionDropDelegate {
public:
    explicit TreeDropDelegate(common::TimelinePropertyTree* tree);
    ~TreeDropDelegate() override;

    int DropTargetType() const override { return 1; }
    std::shared_ptr<CompositionModel> Model() const override;
    std::shared_ptr<ledra::AbstractLayer> ItemAt(const QPoint& globalPos) const override;
    std::shared_ptr<ledra::Model3DAssetInstance> ModelInstanceAt(const QPoint& globalPos) const override;

    /// Moves the dragged objects of each kind together, in drag order, to `dropIndex` of the
    /// parent under the point (an index among that parent's children before the move): objects
    /// above the position in the same parent go to one less, each other one to the next place.
    /// Objects already in place stay (for layers the first one in place ends the kind). Dazezov
    /// stay on their layer where the target layer does not take their plug-in.
    void DropMove(const common::DropManager::IdTable& ids, common::DropManager::DropData& data) override;
    /// Inserts copies of the dragged objects of each kind at `dropIndex`, `dropIndex` + 1 ... of
    /// the parent under the point, in drag order; effect copies lose the picks that make no sense
    /// on their new layer.
    void DropCopy(const common::DropManager::IdTable& ids, common::DropManager::DropData& data) override;

private:
    /// The mobile emitter whose row is at or above the row under the point, else such an
    /// emitter; none without either.
    std::optional<common::EmitterVariant> ParticleSystemTargetAt(const QPoint& globalPos) const;

    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::composition
