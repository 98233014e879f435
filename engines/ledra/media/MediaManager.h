#pragma once

#include "engines/ledra/media/MediaFrameCache.h"

#include <memory>
#include <mutex>

namespace kesp::ledra {

class AbstractMediaBackend;
class AssetList;
class MediaAsset;
class XmlNode;

/// The media side of one project: the backend its media assets open files with, the cache of
/// decoded frames, and the operations on all of its media at once. Each project owns one;
/// the project's media assets name it (`MediaAsset::MediaManager`).
class MediaManager : public std::enable_shared_from_this<MediaManager> {
public:
    MediaManager() = default;
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;

    std::shared_ptr<AbstractMediaBackend> Backend() const;
    void SetBackend(const std::shared_ptr<AbstractMediaBackend>& backend);

    MediaFrameCache& FrameCache() { return m_frameCache; }

    /// Makes the asset name this manager.
    void Adopt(const std::shared_ptr<MediaAsset>& asset);
    /// A media asset read from its "MediaAsset" element, opened with this manager's backend and
    /// naming this manager. Throws `XmlParseException` as `AbstractAsset::CreateFromXml` does,
    /// code 4 for an element of another kind.
    std::shared_ptr<MediaAsset> CreateMediaAssetFromXml(const XmlNode& element, int creationOption);
    /// A hidden media asset of this manager for a file the editor made (a pre-render or a
    /// proxy), not listed in the project. It is not loaded yet.
    std::shared_ptr<MediaAsset> CreateProxyMediaAsset(const std::wstring& path, int creationOption);
    /// An image-sequence media asset of this manager from `firstPath` to `lastPath`, not loaded
    /// yet. An empty `lastPath` names the sequence by its first file: the numbering is followed
    /// on disk (the same digits with one more each step, as wide as the first's when they were
    /// padded) up to the file before the first missing number; a first file with no number, or
    /// with none after it, is a sequence of one frame. A `frameRate` above 0 is the rate its
    /// frames play at, in place of the one the media library reads from the files.
    std::shared_ptr<MediaAsset> CreateImageSequence(const std::wstring& firstPath, const std::wstring& lastPath,
                                                    double frameRate);
    /// Deletes the asset's files in the media cache (variable-frame-rate cache, conformed audio,
    /// waveform peaks) and detaches them from the asset. Returns the number of files deleted.
    int RemoveCachedMediaFiles(const std::shared_ptr<MediaAsset>& asset);
    /// Closes the files of every media asset of the project; the assets keep their facts.
    void SleepAllMedia();
    /// Re-opens what `SleepAllMedia` closed.
    void WakeAllMedia();

    /// The owning project's asset list (null when the project is gone). Set by the project.
    void SetAssetList(const AssetList* assets);

private:
    template <typename Function>
    void ForEachMediaAsset(Function function);

    mutable std::mutex m_mutex;
    std::shared_ptr<AbstractMediaBackend> m_backend;
    const AssetList* m_assets = nullptr;
    MediaFrameCache m_frameCache;
};

} // namespace kesp::ledra
