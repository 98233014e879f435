#pragma once

#include "../../sequence/timeline/previews/RecordingMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"

#include <QString>

#include <memory>
#include <string>

namespace zdtest {

/// The ffmpeg source of a 2 s stereo sound at 48 kHz: 0.5 s of 440 Hz, 1 s of silence, 0.5 s of
/// 440 Hz.
inline const char* ToneSilenceToneSource()
{
    return "aevalsrc=exprs='(lt(t\\,0.5)+gte(t\\,1.5))*0.8*sin(2*PI*440*t)|"
           "(lt(t\\,0.5)+gte(t\\,1.5))*0.8*sin(2*PI*440*t)':s=48000:d=2";
}

/// That sound alone, as a WAV file.
inline bool MakeToneSilenceTone(const QString& path)
{
    return RunFfmpeg({"-f", "lavfi", "-i", ToneSilenceToneSource(), "-c:a", "pcm_s16le", path});
}

/// The media asset of a sound file, opened, with its real peak file made in the playback
/// library's media cache and attached; the peak file's name through `peaks`.
inline std::shared_ptr<kesp::ledra::MediaAsset> OpenWithPeaks(const QString& path, kesp::tovel::Tovel& tovel,
                                                              std::wstring* peaks = nullptr)
{
    auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    if (!media->AudioStream())
        return media;
    const std::wstring file = kesp::tovel::WaveformPeakFileHelper::CreateWaveformPeakFile(
        media, tovel.MediaCacheFolderPath(), tovel.MediaCacheErrorLog(), tovel.OpenMediaDatabaseConnection(), L".cvpk");
    kesp::tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(media, file);
    if (peaks)
        *peaks = file;
    return media;
}

} // namespace zdtest
