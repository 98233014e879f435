#include "engines/ledra/assets/PreRenders.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"

#include <mutex>
#include <unordered_map>

namespace kesp::ledra {

namespace {

struct Records {
    std::mutex mutex;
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

} // namespace kesp::ledra
