#pragma once

#include "commands/ListItemCmdT.h"

#include <QCoreApplication>

namespace kesp::ledra {
class AbstractLayer;
class Tracker;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The record of the tracker commands (the tracker, the layer that owns it, its index in the
/// layer's trackers) and their two list bodies.
class TrackerCmd : public ListItemCmdT<std::shared_ptr<ledra::Tracker>, std::shared_ptr<ledra::AbstractLayer>> {
    Q_DECLARE_TR_FUNCTIONS(TrackerCmd)

public:
    using TrackerPtr = std::shared_ptr<ledra::Tracker>;
    using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

    /// Index 0, no text.
    TrackerCmd(const std::shared_ptr<CommonModel>& model, const TrackerPtr& tracker, const LayerPtr& layer,
               QUndoCommand* parent);

    /// Puts the tracker at `index` of the layer's trackers, gives it the layer and posts an
    /// InsertMsg (kind 2400) when a model is given.
    static void InsertIntoLayer(const TrackerPtr& tracker, const LayerPtr& layer, std::size_t index,
                                const std::shared_ptr<CommonModel>& model);
    /// Takes the tracker out of the layer's trackers at the position it has now, posts a
    /// RemoveMsg with that position and leaves the tracker without layer. A tracker that is no
    /// longer there changes nothing.
    static void RemoveFromLayer(const TrackerPtr& tracker, const LayerPtr& layer,
                                const std::shared_ptr<CommonModel>& model);

protected:
    TrackerCmd(const std::shared_ptr<CommonModel>& model, const TrackerPtr& tracker, const LayerPtr& layer,
               std::size_t index, const QString& text, QUndoCommand* parent);
};

} // namespace kesp::ui::common
