/*
 * Adapts the general playback engine to one media asset that it does not keep alive. Each method
 * locks the weak pointer for the length of its own call, so the asset may vanish between calls,
 * and each has an answer for that case.
 */
#include "timeline/MediaPlaybackEngine.h"

#include "engines/ledra/assets/MediaAsset.h"

#include <stdexcept>

namespace kesp::ui::common {

MediaPlaybackEngine::MediaPlaybackEngine(std::shared_ptr<ledra::Project> project, std::shared_ptr<tovel::Tovel> tovel)
    : MediaPlaybackEngine(CreateTovelPlaybackEngineDelegate(std::move(project), std::move(tovel)))
{
}

MediaPlaybackEngine::MediaPlaybackEngine(std::unique_ptr<Delegate> delegate)
    : PlaybackEngine(std::move(delegate))
{
    // The direct connection runs the lambda in the thread that emits FrameReady, before that emit
    // returns. A frame that arrives after the asset is gone is dropped.
    connect(
        this, &PlaybackEngine::FrameReady, this,
        [this](ledra::FrameNumber frame) {
            if (const auto media = m_media.lock())
                emit DisplayFrame(media, frame);
        },
        Qt::DirectConnection);
}

MediaPlaybackEngine::~MediaPlaybackEngine() = default;

void MediaPlaybackEngine::SetMediaAsset(std::weak_ptr<ledra::MediaAsset> media) { m_media = std::move(media); }

int32_t MediaPlaybackEngine::FrameCount()
{
    const auto media = m_media.lock();
    if (!media)
        return 0;
    // A medium with neither stream is an error, unlike a missing one, which counts as empty.
    if (media->HasVideo() || media->HasAudio())
        return media->FrameCount();
    throw std::runtime_error("The media file has no audio samples or video frames.");
}

qvtl::QvID MediaPlaybackEngine::AssetID()
{
    const auto media = m_media.lock();
    return media ? media->ID() : qvtl::QvID::Null();
}

void MediaPlaybackEngine::Initialize()
{
    const auto media = m_media.lock();
    if (!media)
        return;
    if (!PlaybackDelegate().Initialize(media))
        throw std::runtime_error(
            "Could not initialize the playback engine.\nEnsure you have a working audio device or speakers.");
}

} // namespace kesp::ui::common
