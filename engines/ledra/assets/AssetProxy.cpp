/*
 * Attaches finished media to a record, tells whether they hold picture or sound, and runs the
 * callback for a changed source.
 */
#include "engines/ledra/assets/AssetProxy.h"

#include "engines/ledra/assets/MediaAsset.h"

namespace kesp::ledra {

AssetProxy::~AssetProxy() = default;

void AssetProxy::SetVideoAsset(const std::shared_ptr<MediaAsset>& video, const std::shared_ptr<MediaAsset>& second)
{
    m_video = video;
    m_secondVideo = second;
    // Passing null detaches the media but keeps the last stored path, so the record still tells
    // where the file was.
    if (video)
        m_videoPath = video->Filename();
}

void AssetProxy::SetAudioAsset(const std::shared_ptr<MediaAsset>& audio)
{
    m_audio = audio;
    if (audio)
        m_audioPath = audio->Filename();
}

bool AssetProxy::HasVideo() const { return m_video && m_video->HasVideo(); }

bool AssetProxy::HasAudio() const { return m_audio && m_audio->HasAudio(); }

void AssetProxy::SourceChanged() const
{
    // A copy: the callback may drop the record, and this function with it.
    const std::function<void()> callback = m_sourceChanged;
    if (callback)
        callback();
}

} // namespace kesp::ledra
