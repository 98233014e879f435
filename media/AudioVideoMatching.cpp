/*
 * Pairs separately recorded audio with video by scoring how well their sound correlates. The
 * one-pair merge and the many-pair search each come in two overloads: the shorter builds a
 * correlator from the model's document and passes it to the one that takes any correlator. The
 * score decides what is kept, and the offset, counted in samples at the sequence's rate, is
 * divided by that rate to give seconds. The merge changes the model by filing an asset, while the
 * search only returns its matches.
 */
#include "media/AudioVideoMatching.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"

#include <QHash>

namespace kesp::ui::media::MediaCommon {

namespace {

// A null flag means that the run cannot be cancelled.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

QString PathOf(const ledra::MediaAsset& asset) { return QString::fromStdWString(asset.Filename()); }

} // namespace

// The returned function shares ownership of the engine, so the engine stays alive for as long as
// the function does, even when it runs later. Without a model, document or playback library the
// captured engine is null and is passed on as such.
Correlator DocumentCorrelator(const std::shared_ptr<MediaModel>& model)
{
    const auto document = model ? model->Document() : nullptr;
    const auto tovel = document ? document->Tovel() : nullptr;
    std::shared_ptr<tovel::PlaybackEngine> engine = tovel ? tovel->Playback() : nullptr;
    return [engine](const std::shared_ptr<ledra::MediaAsset>& video, const std::shared_ptr<ledra::MediaAsset>& audio,
                    int sampleRate, const MatchProgress& progress, std::atomic<bool>* cancel) {
        return tovel::AudioSync::CrossCorrelate(engine, video, audio, sampleRate, progress, cancel);
    };
}

int SequenceSampleRate(const std::shared_ptr<MediaModel>& model)
{
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !project->Sequence())
        return 0;
    return ledra::AudioVideoSettings::AudioSampleRateValue(project->Sequence()->Settings().AudioSampleRate());
}

qvtl::QvID MergeAudioVideoAssets(const std::shared_ptr<MediaModel>& model,
                                 const std::shared_ptr<ledra::MediaAsset>& video,
                                 const std::shared_ptr<ledra::MediaAsset>& audio, double minimum)
{
    return MergeAudioVideoAssets(model, video, audio, minimum, DocumentCorrelator(model));
}

qvtl::QvID MergeAudioVideoAssets(const std::shared_ptr<MediaModel>& model,
                                 const std::shared_ptr<ledra::MediaAsset>& video,
                                 const std::shared_ptr<ledra::MediaAsset>& audio, double minimum,
                                 const Correlator& correlate)
{
    const int rate = SequenceSampleRate(model);
    // A positive rate also proves that the model is not null, because SequenceSampleRate gives 0
    // for a null model. The folder lookup and the division further down both rely on this check.
    if (!video || !audio || rate <= 0)
        return qvtl::QvID::Null();
    const auto result = correlate(video, audio, rate, nullptr, nullptr);
    if (minimum > result.score)
        return qvtl::QvID::Null();
    std::shared_ptr<ledra::BinFolder> folder;
    // The folder stays null when the video has no parent or the parent is not among the model's
    // folders.
    if (!video->ParentFolderID().IsNull()) {
        const auto found = model->Folders().find(video->ParentFolderID());
        if (found != model->Folders().end())
            folder = found->second;
    }
    // An offset of 24000 samples at 48000 Hz is passed as 0.5 seconds.
    const auto merged =
        CreateMergedMediaAsset(model, folder, PathOf(*video), PathOf(*audio), double(result.offset) / double(rate));
    return merged ? merged->ID() : qvtl::QvID::Null();
}

std::vector<AudioVideoMatch> FindAudioVideoMatches(const std::shared_ptr<MediaModel>& model,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& videos,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& audios,
                                                   MatchProgress progress, std::atomic<bool>* cancel, double minimum)
{
    return FindAudioVideoMatches(model, videos, audios, std::move(progress), cancel, minimum,
                                 DocumentCorrelator(model));
}

std::vector<AudioVideoMatch> FindAudioVideoMatches(const std::shared_ptr<MediaModel>& model,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& videos,
                                                   const std::vector<std::shared_ptr<ledra::MediaAsset>>& audios,
                                                   MatchProgress progress, std::atomic<bool>* cancel, double minimum,
                                                   const Correlator& correlate)
{
    const int total = int(videos.size() * audios.size());
    const bool batch = videos.size() > 1 || audios.size() > 1;
    const auto report = [&](int value) {
        if (batch && progress)
            progress(value, total);
    };
    report(0);
    const int rate = SequenceSampleRate(model);
    // Keyed by path, so two assets of the same file compete for one entry. A QHash has no
    // dependable order, hence the separate list of paths.
    QHash<QString, AudioVideoMatch> best;
    std::vector<QString> order; // the videos in the order they first matched
    int done = 0;
    for (std::size_t i = 0; i < videos.size(); ++i) {
        if (Cancelled(cancel))
            return {};
        // Two videos against three audios report 0, 0, 1, 2, 3, 3, 4, 5, 6 and 6 of 6.
        report(int(i * audios.size()));
        for (std::size_t j = 0; j < audios.size() && !Cancelled(cancel); ++j) {
            // In a batch the pair gets no progress callback, as its own values would mix with the
            // count of finished pairs.
            const auto result = batch ? correlate(videos[i], audios[j], rate, nullptr, nullptr)
                                      : correlate(videos[i], audios[j], rate, progress, cancel);
            report(++done);
            if (result.score < minimum)
                continue;
            const QString videoPath = PathOf(*videos[i]);
            const auto found = best.find(videoPath);
            // Only a strictly higher score replaces an entry, and the video keeps the place in the
            // order that its first match gave it.
            if (found != best.end() && !(result.score > found->correlation))
                continue;
            if (found == best.end())
                order.push_back(videoPath);
            const double offset = rate > 0 ? double(result.offset) / double(rate) : 0.0;
            best[videoPath] = AudioVideoMatch{videoPath, PathOf(*audios[j]), offset, result.score};
        }
        // The inner loop also ends early on a cancel, so the flag is read again here and the
        // partial matches are dropped.
        if (Cancelled(cancel))
            return {};
    }
    report(total);
    std::vector<AudioVideoMatch> matches;
    for (const QString& path : order)
        matches.push_back(best[path]);
    return matches;
}

} // namespace kesp::ui::media::MediaCommon
