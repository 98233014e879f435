#pragma once

#include "composition/dragdrop/CompositionDropDelegate.h"
#include "composition/dragdrop/DropManager.h"
#include "qvtl/QvID.h"

#include <QPoint>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Model3DAssetInstance;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class TimelineProxy;

/// Writes the drop position into the effect parameters whose plug-in marks them as taking it
/// (option 0x800): a point parameter (node type 10) gets the cursor in the target's plane, in a
/// 1280 x 720 frame centred on the target; a colour parameter (node type 14) gets the screen
/// pixel under the cursor. Option 0x1000 negates the value (a colour becomes its complement),
/// 0x2000 adds the parameter's current value. `canvasPlane` measures on the canvas instead of
/// the target's own plane. The values go straight into the instances; inserting them is the
/// undo step. `uiMode` 0 is the composite shot's tree, 1 the editing sequence's (both read the
/// plug-in's one tree). Throws std::runtime_error when the target's plane cannot be inverted.
void FitDazezovToDropPoint(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                           const qvtl::QvID& targetID, const QPoint& globalPos,
                           const std::shared_ptr<TimelineProxy>& proxy, bool canvasPlane, int uiMode);

/// A composite shot's viewer takes drops as the shot's other views do: media, 3D models and 3D
/// effects become layers at the playhead, effects go onto the layer under the cursor, fitted to
/// the drop point. While it drops, the viewer keeps its layout.
class ViewerCompositionDropDelegate : public composition::CompositionDropDelegate {
public:
    explicit ViewerCompositionDropDelegate(std::shared_ptr<TimelineProxy> proxy);
    ~ViewerCompositionDropDelegate() override;
    ViewerCompositionDropDelegate(const ViewerCompositionDropDelegate&) = delete;
    ViewerCompositionDropDelegate& operator=(const ViewerCompositionDropDelegate&) = delete;

    void DropExternal(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data) override;
    int DropTargetType() const override { return 0; }
    std::shared_ptr<composition::CompositionModel> Model() const override;
    std::shared_ptr<ledra::AbstractLayer> ItemAt(const QPoint& globalPos) const override;
    std::shared_ptr<ledra::Model3DAssetInstance> ModelInstanceAt(const QPoint&) const override { return nullptr; }
    void PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                                const QPoint& globalPos) override;

private:
    std::shared_ptr<TimelineProxy> m_proxy;
};

/// The editing sequence's viewer: media become clips at the playhead, a 3D model as the clip of a
/// new composite shot holding a layer of it; visual or audio effects go onto the clip under the
/// cursor (its linked audio clip for audio effects).
class ViewerSequenceDropDelegate : public common::DropManager::Delegate {
public:
    explicit ViewerSequenceDropDelegate(std::shared_ptr<TimelineProxy> proxy);
    ~ViewerSequenceDropDelegate() override;
    ViewerSequenceDropDelegate(const ViewerSequenceDropDelegate&) = delete;
    ViewerSequenceDropDelegate& operator=(const ViewerSequenceDropDelegate&) = delete;

    void DropExternal(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data) override;
    void PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>& effects, const QPoint& globalPos);

private:
    void DropEffects(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data);
    void DropMedia(common::DropManager::DropData& data);

    std::shared_ptr<TimelineProxy> m_proxy;
};

} // namespace kesp::ui::viewer
