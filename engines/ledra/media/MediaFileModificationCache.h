#pragma once

#include "engines/ledra/media/MediaCacheFiles.h"

#include "qvtl/QvID.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace kesp::ledra {

class AbstractAsset;

/// Remembers the state (presence, size, modification time) of assets' files, to tell later which
/// of them changed on disk. Used while the application is in the background. Media, image and
/// 3D-model-animation assets have a file; other kinds are never reported as changed.
class MediaFileModificationCache {
public:
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

    /// Records the current state of the asset's file (replacing an earlier record).
    void Insert(const std::shared_ptr<AbstractAsset>& asset);
    /// True when the asset was recorded and its file (the same path) now differs in presence,
    /// size or modification time, or when the asset now names another file.
    bool Notify(const std::shared_ptr<AbstractAsset>& asset) const;
    void Clear() { m_records.clear(); }
    std::size_t Count() const { return m_records.size(); }

    /// The file an asset reads; empty for kinds without one.
    static QString FileOf(const AbstractAsset& asset);

private:
    bool m_active = false;
    std::unordered_map<qvtl::QvID, std::pair<QString, MediaFileSignature>> m_records;
};

} // namespace kesp::ledra
