#pragma once

#include "engines/tovel/AudioSync.h"
#include "qvtl/QvID.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::media {

class MediaModel;

/// Lining up separately recorded audio with video by the cross-correlation of their sound.
namespace MediaCommon {

/// The best audio found for one video.
struct AudioVideoMatch {
    QString videoPath;
    QString audioPath;
    double offsetSeconds = 0.0; ///< where the audio stands against the video (`MergedAudioOffset`)
    double correlation = 0.0;
};

using MatchProgress = std::function<void(int value, int maximum)>;
/// Correlates one pair at `sampleRate`; the real one is the playback library's.
using Correlator = std::function<tovel::AudioSync::CorrelationResult(
    const std::shared_ptr<ledra::MediaAsset>& video, const std::shared_ptr<ledra::MediaAsset>& audio, int sampleRate,
    const MatchProgress& progress, std::atomic<bool>* cancel)>;

/// The playback library's correlation with the engine of the model's document.
Correlator DocumentCorrelator(const std::shared_ptr<MediaModel>& model);
/// The audio sample rate of the current project's editing sequence; 0 without a project.
int SequenceSampleRate(const std::shared_ptr<MediaModel>& model);

/// Tries one video against one audio; when the score is at least `minimum` (0..1), files a
/// merged asset beside the video and returns its identifier, else the null identifier and
/// nothing is filed. GUI thread. Throws what the correlation throws.
qvtl::QvID MergeAudioVideoAssets(const std::shared_ptr<MediaModel>& model,
                                 const std::shared_ptr<ledra::MediaAsset>& video,
                                 const std::shared_ptr<ledra::MediaAsset>& audio, double minimum);
qvtl::QvID MergeAudioVideoAssets(const std::shared_ptr<MediaModel>& model,
                                 const std::shared_ptr<ledra::MediaAsset>& video,
                                 const std::shared_ptr<ledra::MediaAsset>& audio, double minimum,
                                 const Correlator& correlate);

/// Every video against every audio: for each video path the audio of the highest score that is
/// at least `minimum` (the earlier audio on equal scores). With more than one pair the run
/// reports its own progress (0 of all pairs, at the start of each video, after each pair, and
/// all of them at the end) and each pair runs uninterrupted; a single pair gets `progress` and
/// `cancel` itself. A set `cancel` gives an empty result. Changes nothing: any thread.
std::vector<AudioVideoMatch> FindAudioVideoMatches(const std::shared_ptr<MediaModel>& model,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& videos,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& audios,
                                                   MatchProgress progress, std::atomic<bool>* cancel, double minimum);
std::vector<AudioVideoMatch> FindAudioVideoMatches(const std::shared_ptr<MediaModel>& model,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& videos,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& audios,
                                                   MatchProgress progress, std::atomic<bool>* cancel, double minimum,
                                                   const Correlator& correlate);

/// The bin's merge routine by its other name.
inline std::vector<AudioVideoMatch> FindAudioVideoMerges(const std::shared_ptr<MediaModel>& model,
                                                         const std::vector<std::shared_ptr<ledra::MediaAsset>>& videos,
                                                         const std::vector<std::shared_ptr<ledra::MediaAsset>>& audios,
                                                         MatchProgress progress, std::atomic<bool>* cancel,
                                                         double minimum, const Correlator& correlate)
{
    return FindAudioVideoMatches(model, videos, audios, std::move(progress), cancel, minimum, correlate);
}

} // namespace MediaCommon

} // namespace kesp::ui::media
