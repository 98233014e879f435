#include "engines/glarn/GlarnSelect.h"

namespace kesp::glarn {

void GlarnSelect::AddModel3D(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
{
    m_models[assetId] = geometryBatchCount;
}

void GlarnSelect::RemoveFromCache(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
{
    (void)geometryBatchCount;
    m_models.erase(assetId);
}

} // namespace kesp::glarn
