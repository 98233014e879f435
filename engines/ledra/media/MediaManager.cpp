/*
 * Creates media assets, ties them to this manager and its backend, and cleans up or suspends them
 * in bulk. Assets made here pass through Adopt, and those in the asset list are adopted again
 * whenever all media are put to sleep or woken. The mutex guards only the backend pointer; the
 * asset list is used without it.
 */
#include "engines/ledra/media/MediaManager.h"

#include "engines/ledra/media/NumberedFiles.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace kesp::ledra {

std::shared_ptr<AbstractMediaBackend> MediaManager::Backend() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller gets its own reference, so the backend stays alive for it even if SetBackend
    // replaces it meanwhile.
    return m_backend;
}

void MediaManager::SetBackend(const std::shared_ptr<AbstractMediaBackend>& backend)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_backend = backend;
}

void MediaManager::Adopt(const std::shared_ptr<MediaAsset>& asset)
{
    if (asset)
        asset->SetMediaManager(shared_from_this());
}

std::shared_ptr<MediaAsset> MediaManager::CreateMediaAssetFromXml(const XmlNode& element, int creationOption)
{
    // Checked before the cast below, which does not verify that the created asset is a MediaAsset.
    if (element.Name() != QLatin1String("MediaAsset"))
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: MediaAsset\nFound: " + element.Name()).toStdString());
    auto asset = std::static_pointer_cast<MediaAsset>(
        AbstractAsset::CreateFromXml(element, Backend(), nullptr, nullptr, creationOption));
    Adopt(asset);
    return asset;
}

std::shared_ptr<MediaAsset> MediaManager::CreateProxyMediaAsset(const std::wstring& path, int)
{
    // Both ways of making one (a fresh result, a restored record) give the same asset here.
    auto asset = MediaAsset::Create(path);
    asset->SetHidden(true);
    Adopt(asset);
    return asset;
}

namespace {

/// The last file of the numbered run that starts at `first`: the file before the first number
/// that is missing on disk. `first` itself when it has no number or no next file.
QString LastOfNumberedRun(const QString& first)
{
    // An empty name for the next number means there is nothing to count on from.
    if (NumberedFileAt(first, 1).isEmpty())
        return first;
    const auto fileAt = [&](long long offset) { return NumberedFileAt(first, offset); };
    // As long a range as the media library opens.
    constexpr long long kMostFrames = 10000000;
    long long offset = 0;
    // With files numbered 5, 6, 7 and 9 and the run starting at 5, offsets 1 and 2 exist and 3
    // does not, so the result is file 7. The offset stops at 9999999, which makes ten million
    // files with the first.
    while (offset + 1 < kMostFrames && QFileInfo::exists(fileAt(offset + 1)))
        ++offset;
    return offset == 0 ? first : fileAt(offset);
}

} // namespace

std::shared_ptr<MediaAsset> MediaManager::CreateImageSequence(const std::wstring& firstPath,
                                                              const std::wstring& lastPath, double frameRate)
{
    const QString first = QString::fromStdWString(firstPath);
    // The search works on forward slashes and its result is turned back to native separators; a
    // last path given by the caller is used unchanged.
    const QString last = lastPath.empty()
        ? QDir::toNativeSeparators(LastOfNumberedRun(QDir::fromNativeSeparators(first)))
        : QString::fromStdWString(lastPath);
    auto asset = MediaAsset::Create(firstPath, last.toStdWString());
    // Zero, negative, infinite and NaN rates leave the asset's own frame rate in force.
    if (frameRate > 0.0 && std::isfinite(frameRate))
        asset->Override().SetFrameRate({true, frameRate});
    Adopt(asset);
    return asset;
}

int MediaManager::RemoveCachedMediaFiles(const std::shared_ptr<MediaAsset>& asset)
{
    if (!asset)
        return 0;
    int removed = 0;
    const auto remove = [&removed](const std::wstring& path) {
        // Only files really deleted are counted; an empty name or a failed deletion adds nothing.
        if (!path.empty() && QFile::remove(QString::fromStdWString(path)))
            ++removed;
    };
    // Each name is used before it is cleared, since the asset and its stream are where the paths
    // come from. They are cleared even when the deletion failed, so the asset no longer refers to
    // a file that may still be on disk.
    remove(asset->VFRCacheFilename());
    asset->SetVFRCacheFile(std::wstring(), nullptr);
    if (const auto audio = asset->AudioStream()) {
        remove(audio->ConformedAudioFilename());
        remove(audio->WaveformPeakFilename());
        audio->ClearConformedSamples();
        audio->SetWaveformPeakFile(std::wstring());
    }
    return removed;
}

template <typename Function>
void MediaManager::ForEachMediaAsset(Function function)
{
    if (!m_assets)
        return;
    for (const auto& asset : m_assets->GetByType(AssetType_Media)) {
        // The list was asked for media assets only, which is what makes the unchecked cast valid.
        // Adopting comes first so that the asset knows its manager when the function runs.
        auto media = std::static_pointer_cast<MediaAsset>(asset);
        Adopt(media);
        function(*media);
    }
}

void MediaManager::SleepAllMedia()
{
    ForEachMediaAsset([](MediaAsset& asset) { asset.Sleep(); });
}

void MediaManager::WakeAllMedia()
{
    ForEachMediaAsset([](MediaAsset& asset) { asset.Wake(); });
}

// The list is not owned: it must outlive its use here, or be replaced by null, which turns
// sleeping and waking into no-ops.
void MediaManager::SetAssetList(const AssetList* assets) { m_assets = assets; }

} // namespace kesp::ledra
