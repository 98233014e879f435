/*
 * Takes a snapshot of each asset's file with Insert and compares it with the disk in Notify.
 * Records are keyed by asset identifier, and Notify leaves them as they are, so a change is
 * reported again until Insert or Clear is called.
 */
#include "engines/ledra/media/MediaFileModificationCache.h"

#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"

namespace kesp::ledra {

QString MediaFileModificationCache::FileOf(const AbstractAsset& asset)
{
    // The casts are unchecked and rely on the type value matching the asset's class.
    switch (asset.Type()) {
    case AssetType_Media: return QString::fromStdWString(static_cast<const MediaAsset&>(asset).Filename());
    case AssetType_Image: return QString::fromStdWString(static_cast<const ImageAsset&>(asset).Filename());
    case AssetType_Model3DAnimation:
        return QString::fromStdWString(static_cast<const Model3DAnimationAsset&>(asset).Filename());
    default: return QString();
    }
}

void MediaFileModificationCache::Insert(const std::shared_ptr<AbstractAsset>& asset)
{
    if (!asset)
        return;
    const QString path = FileOf(*asset);
    if (path.isEmpty())
        return;
    m_records[asset->ID()] = {path, MediaCacheFiles::SignatureOf(path)};
}

bool MediaFileModificationCache::Notify(const std::shared_ptr<AbstractAsset>& asset) const
{
    if (!asset)
        return false;
    const auto found = m_records.find(asset->ID());
    if (found == m_records.end())
        return false;
    const QString path = FileOf(*asset);
    // The paths are compared first, so the disk is read only when they match. A file missing both
    // then and now counts as unchanged.
    return path != found->second.first || MediaCacheFiles::SignatureOf(path) != found->second.second;
}

} // namespace kesp::ledra
