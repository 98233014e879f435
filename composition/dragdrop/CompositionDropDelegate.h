#pragma once

#include "composition/dragdrop/DropManager.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Model3DAssetInstance;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// The drop delegates of a composite shot's views (its property tree, its layer timeline, its
/// viewer) share how objects from outside the view go in: assets and new layers become layers
/// at the drop's index and frame as one step "Insert Layer(s)", 3D models become 3D model layers,
/// effects go into the layer under the point. Each view answers where that is.
class CompositionDropDelegate : public common::DropManager::Delegate {
public:
    ~CompositionDropDelegate() override;

    void DropExternal(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data) override;

    /// 1 for the property tree, 0 for the timeline and the viewer.
    virtual int DropTargetType() const = 0;
    virtual std::shared_ptr<CompositionModel> Model() const = 0;
    /// The layer under a global point (the layer that owns the row there), or none.
    virtual std::shared_ptr<ledra::AbstractLayer> ItemAt(const QPoint& globalPos) const = 0;
    /// The 3D model instance whose row is at, or above, a global point, or none.
    virtual std::shared_ptr<ledra::Model3DAssetInstance> ModelInstanceAt(const QPoint& globalPos) const = 0;
    /// Called with the dropped effects just before they go in.
    virtual void PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                                        const QPoint& globalPos);

    /// Inside the caller's open transaction: asks for a camera where the new layers need one,
    /// then inserts them at the drop index (one below when a camera came in at the top) and the
    /// drop frame, and makes them the selection. Nothing when the camera was declined.
    void InsertDroppedLayers(const QList<std::shared_ptr<ledra::AbstractLayer>>& layers,
                             const common::DropManager::DropData& data, QHash<int, QList<qvtl::QvID>>& selection);
};

} // namespace kesp::ui::composition
