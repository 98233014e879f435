#pragma once

#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/model3d/Model3DGeometry.h"
#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ledra {
class Model3DAsset;
}

namespace kesp::glarn {

/// The geometry of each 3D model asset, read from its file on first use and kept until the asset
/// is removed or its file or geometry options change. A file that cannot be read is remembered
/// as such (it is not read again every frame) and gives null. One thread per cache.
class Model3DGeometryCache {
public:
    std::shared_ptr<const ledra::Model3DGeometry> Get(const ledra::Model3DAsset& asset);
    void Remove(const qvtl::QvID& assetId) { m_entries.erase(assetId); }
    void Clear() { m_entries.clear(); }
    bool Contains(const qvtl::QvID& assetId) const { return m_entries.count(assetId) != 0; }
    /// How many files were read so far (a second use of an asset reads nothing).
    int Reads() const { return m_reads; }

private:
    struct Entry {
        std::wstring filename;
        ledra::Model3DImportOptions options;
        std::shared_ptr<const ledra::Model3DGeometry> geometry;
    };
    std::unordered_map<qvtl::QvID, Entry> m_entries;
    int m_reads = 0;
};

} // namespace kesp::glarn
