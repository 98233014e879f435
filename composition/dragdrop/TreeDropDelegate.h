#pragma once

#include "composition/dragdrop/CompositionDropDelegate.h"

#include <QPointer>

namespace kesp::ui::common {
class TimelinePropertyTree;
}

namespace kesp::ui::composition {

/// Performs drops on a property tree that shows a composite shot: objects from outside go in
/// as the composite shot's views share it, at the rows under the point.
class TreeDropDelegate : public CompositionDropDelegate {
public:
    explicit TreeDropDelegate(common::TimelinePropertyTree* tree);
    ~TreeDropDelegate() override;

    int DropTargetType() const override { return 1; }
    std::shared_ptr<CompositionModel> Model() const override;
    std::shared_ptr<ledra::AbstractLayer> ItemAt(const QPoint& globalPos) const override;
    std::shared_ptr<ledra::Model3DAssetInstance> ModelInstanceAt(const QPoint& globalPos) const override;

private:
    QPointer<common::TimelinePropertyTree> m_tree;
};

} // namespace kesp::ui::composition
