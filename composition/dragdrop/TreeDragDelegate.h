#pragma once

#include "composition/dragdrop/DropManager.h"

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>
#include <vector>

class QMimeData;

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelinePropertyTree;
}

namespace kesp::ui::composition {

class CompositionModel;

/// Where effects dropped on a composite shot's property tree go: the layer whose rows are under
/// the point (none over an empty part of the tree), and the position in its effect list when
/// the point is over one of its effect rows (-1 otherwise: the effects are appended).
struct TreeDropTarget {
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<ledra::AbstractLayer> layer;
    long long index = -1;
};

/// The effect plug-ins an effects-resource drag carries (its identifier list), in drag order.
/// Entries that are no identifier are left out; a payload whose count does not fit its bytes,
/// or that ends early, gives nothing.
std::vector<qvtl::QvID> DroppedEffectPluginIDs(const QMimeData* data);
/// New instances of the effect plug-ins (those the plug-in manager knows and that are effects).
std::vector<std::shared_ptr<ledra::EffectInstance>> NewEffectInstances(const std::shared_ptr<CompositionModel>& model,
                                                                       const std::vector<qvtl::QvID>& pluginIds);

/// Whether a drag may be dropped on a composite shot's property tree: effects dragged from the
/// effects browser, when the tree shows a composite shot, at least one effect is of an installed
/// plug-in and there is a layer to take it (the one under the point, or the selected layers).
class TreeDragDelegate : public common::DropManager::Validator {
public:
    explicit TreeDragDelegate(QPointer<common::TimelinePropertyTree> tree);
    ~TreeDragDelegate() override;

    bool CanDrop(common::DropManager::DropData& data) override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

/// Performs a drop of effects on a composite shot's property tree: new instances of the dragged
/// plug-ins go in through `DropInsertTools` (inserted at the effect row under the point, appended
/// otherwise) and become the selection.
class TreeDropDelegate : public common::DropManager::Delegate {
public:
    explicit TreeDropDelegate(QPointer<common::TimelinePropertyTree> tree);
    ~TreeDropDelegate() override;

    bool Drop(const common::DropManager::DropData& data) override;

    /// The target of a drop at `globalPos` on the tree; no model when the tree shows no composite
    /// shot.
    static TreeDropTarget TargetAt(common::TimelinePropertyTree* tree, const QPoint& globalPos);

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::composition
