/*
 * Keeps the pre-render records in one process-wide map beside the shots, keyed by the shot's
 * address and guarded by one mutex. Look-ups hand out shared pointers, so a record in use outlives
 * its replacement in the map. The last functions work on a record alone and never touch the map.
 */
#include "engines/ledra/assets/PreRenders.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/CopyOptions.h"

#include <mutex>
#include <unordered_map>

namespace kesp::ledra {

namespace {

struct Records {
    std::mutex mutex;
    // The key is a bare address that keeps no asset alive. An entry must be dropped when its asset
    // goes, or a later asset at the same address would find it.
    std::unordered_map<const AbstractAsset*, std::shared_ptr<AssetProxy>> byShot;
};

Records& All()
{
    static Records records;
    return records;
}

} // namespace

std::shared_ptr<AssetProxy> PreRenderOf(const CompositionAsset& shot)
{
    Records& records = All();
    std::lock_guard<std::mutex> lock(records.mutex);
    const auto found = records.byShot.find(&shot);
    // The shared pointer is copied while the lock is still held, so the caller's record stays
    // alive when another thread replaces the entry.
    return found == records.byShot.end() ? nullptr : found->second;
}

void SetPreRender(const CompositionAsset& shot, std::shared_ptr<AssetProxy> record)
{
    std::shared_ptr<AssetProxy> previous;
    Records& records = All();
    {
        std::lock_guard<std::mutex> lock(records.mutex);
        const AbstractAsset* key = &shot;
        if (record) {
            // For a shot without an entry this creates an empty slot, and `previous` stays null.
            auto& slot = records.byShot[key];
            previous = std::move(slot);
            slot = std::move(record);
        } else if (const auto found = records.byShot.find(key); found != records.byShot.end()) {
            previous = std::move(found->second);
            records.byShot.erase(found);
        }
    }
    // `previous` (and the media it holds) is let go outside the lock.
}

void ForgetPreRender(const AbstractAsset* asset)
{
    // Declared ahead of the locked block so that the record is destroyed after the unlock. The
    // pointer passed in serves only as a key and is not dereferenced.
    std::shared_ptr<AssetProxy> previous;
    Records& records = All();
    {
        std::lock_guard<std::mutex> lock(records.mutex);
        if (const auto found = records.byShot.find(asset); found != records.byShot.end()) {
            previous = std::move(found->second);
            records.byShot.erase(found);
        }
    }
}

std::wstring DrawnVideoPath(const std::shared_ptr<AssetProxy>& record)
{
    if (!record || record->State() != AssetProxy::ProxyState_Ready || !record->VideoAsset())
        return {};
    return record->VideoAssetPath();
}

std::shared_ptr<AssetProxy> DrawingCopyOf(const std::shared_ptr<AssetProxy>& record, unsigned options)
{
    // An empty path also covers a null record and one without a video, which is why the lines
    // below can dereference both.
    if (!(options & CopyOption_ShareMediaReaders) || DrawnVideoPath(record).empty())
        return nullptr;
    auto copy = AssetProxy::Create();
    copy->SetState(AssetProxy::ProxyState_Ready);
    copy->SetQuality(record->Quality());
    // The cast relies on a media asset's Copy returning a media asset.
    copy->SetVideoAsset(std::static_pointer_cast<MediaAsset>(record->VideoAsset()->Copy(nullptr, options)), nullptr);
    copy->SetVideoAssetPath(record->VideoAssetPath());
    return copy;
}

} // namespace kesp::ledra
