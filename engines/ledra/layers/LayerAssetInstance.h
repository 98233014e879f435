#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"

namespace kesp::ledra {

class AssetLayer;

/// The use of an asset by an asset layer, as its asset's instance list holds it. Owned by its
/// layer and alive exactly as long as it; it answers with the layer's identifier, asset and
/// composite shot.
class LayerAssetInstance : public AbstractAssetInstance {
public:
    explicit LayerAssetInstance(const AssetLayer& owner);
    LayerAssetInstance(const LayerAssetInstance&) = delete;
    LayerAssetInstance& operator=(const LayerAssetInstance&) = delete;

    qvtl::QvID ID() const override;
    qvtl::QvID AssetID() const override;
    qvtl::QvID ParentTimelineID() const override;
    int InstanceKind() const override { return 2; }
    const AssetLayer& Layer() const { return m_owner; }

private:
    const AssetLayer& m_owner;
};

} // namespace kesp::ledra
