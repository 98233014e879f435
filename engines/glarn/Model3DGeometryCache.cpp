/*
 * Answers with an asset's geometry from the asset itself, from an entry kept under its ID, or from
 * a fresh file read, in that order.
 */
#include "engines/glarn/Model3DGeometryCache.h"

#include "engines/ledra/assets/Model3DAsset.h"

#include <QDebug>

namespace kesp::glarn {

std::shared_ptr<const ledra::Model3DGeometry> Model3DGeometryCache::Get(const ledra::Model3DAsset& asset)
{
    // An asset read on import carries its geometry, made once under its options.
    if (asset.Geometry())
        return asset.Geometry();
    const auto& options = asset.GeometryOptions();
    const auto found = m_entries.find(asset.ID());
    if (found != m_entries.end() && found->second.filename == asset.Filename() && found->second.options == options)
        return found->second.geometry;
    Entry entry;
    entry.filename = asset.Filename();
    entry.options = options;
    QString error;
    entry.geometry = ledra::Model3DGeometry::Read(asset.Filename(), options, &error);
    ++m_reads;
    if (!entry.geometry)
        qWarning().noquote() << error;
    // Replaces an entry whose filename or options no longer match; a caller holding the old
    // geometry keeps it alive through its own shared pointer.
    m_entries[asset.ID()] = entry;
    return entry.geometry;
}

} // namespace kesp::glarn
