/*
 * Answers each identifier query by asking the owning layer at the moment of the call, so this
 * object keeps no copy that could go stale.
 */
#include "engines/ledra/layers/LayerAssetInstance.h"

#include "engines/ledra/layers/AssetLayer.h"

namespace kesp::ledra {

LayerAssetInstance::LayerAssetInstance(const AssetLayer& owner)
    : m_owner(owner)
{
}

qvtl::QvID LayerAssetInstance::ID() const { return m_owner.ID(); }

qvtl::QvID LayerAssetInstance::AssetID() const { return m_owner.AssetID(); }

qvtl::QvID LayerAssetInstance::ParentTimelineID() const { return m_owner.ParentCompositionID(); }

} // namespace kesp::ledra
