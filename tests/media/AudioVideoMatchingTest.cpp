// Lining up separately recorded audio with video: the correlation of two signals, the matching of
// lists of videos and audios, and merging a real movie with its sound recorded apart.

#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "engines/tovel/AudioSync.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "media/AudioVideoMatching.h"
#include "media/MediaModel.h"

#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using kesp::tovel::AudioSync;

namespace {

// Checks the pairing of picture and sound at three depths: AudioSync's correlation on generated
// noise, the search over lists of videos and audios, and the merge of real recordings. The noise
// tests shift or spoil a known signal, so the offset and score to expect follow from arithmetic.
// The search tests replace the correlation with the fixture's Table(), which answers from a map
// and logs its calls in `rates`, `handedOn` and `pairs`; its hook `duringPair` lets a test act in
// the middle of a batch. The merge test decodes its result again and correlates it with the
// movie's own sound.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// Repeatable noise: one seed gives the same samples at each call within a run, and two seeds give
// signals that agree only by chance, which is how the tests make "unrelated" sound.
std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    // The mean is zero because a constant level shared by two signals would make them look alike
    // at many offsets.
    std::normal_distribution<float> normal(0.0f, 0.3f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = normal(random);
    return samples;
}

/// `samples` heard `delay` samples later (negative: earlier, its start cut).
std::vector<float> Delayed(const std::vector<float>& samples, int delay)
{
    std::vector<float> out;
    if (delay >= 0) {
        // Silence goes in front, so the result grows: a delay of 300 on 8000 samples gives 8300,
        // and old sample 0 sits at index 300.
        out.assign(std::size_t(delay), 0.0f);
        out.insert(out.end(), samples.begin(), samples.end());
    } else {
        // A delay of -700 on 8000 samples leaves 7300, starting with old sample 700. The cut must
        // not be longer than the signal, or the start iterator would pass the end.
        out.assign(samples.begin() + (-delay), samples.end());
    }
    return out;
}

} // namespace

TEST(CrossCorrelateSignals, FindsTheDelayOfTheSameSoundAndScoresUnrelatedSoundLow)
{
    const std::vector<float> video = Noise(8000, 1);
    struct Case {
        int delay;
        std::size_t keep; // how much of the delayed sound the recording holds
    };
    // The first three cases keep the whole shifted signal: 8000, 8000 + 1234 and 8000 - 700. The
    // last cuts 8400 samples down to 5000, so only 5000 - 400 = 4600 samples of the video's sound
    // are there to be found.
    for (const Case& c : {Case{0, 8000}, Case{1234, 9234}, Case{-700, 7300}, Case{400, 5000}}) {
        std::vector<float> audio = Delayed(video, c.delay);
        audio.resize(c.keep);
        const auto result = AudioSync::CrossCorrelateSignals(video, audio, nullptr);
        // The sign follows Delayed(): a positive offset means the audio carries the sound later
        // than the video does.
        EXPECT_EQ(result.offset, c.delay) << c.delay;
        // The same samples where they overlap: the score is 1 up to float rounding.
        EXPECT_NEAR(result.score, 1.0, 1e-3) << c.delay;
    }
    // The same sound under as much noise of its own: the peak stays, the score halves.
    std::vector<float> noisy = Delayed(video, 300);
    // A third seed with the same deviation, so the hiss is as strong as the sound but independent
    // of it. It also covers the 300 silent samples at the start.
    const std::vector<float> hiss = Noise(noisy.size(), 9);
    for (std::size_t i = 0; i < noisy.size(); ++i)
        noisy[i] += hiss[i];
    const auto heard = AudioSync::CrossCorrelateSignals(video, noisy, nullptr);
    EXPECT_EQ(heard.offset, 300);
    // With sound and hiss of equal power P, the normalised product is P / sqrt(P * 2P), about
    // 0.707. The tolerance leaves room for the chance agreement of finite noise.
    EXPECT_NEAR(heard.score, 1.0 / std::sqrt(2.0), 0.05);

    const auto unrelated = AudioSync::CrossCorrelateSignals(video, Noise(8000, 2), nullptr);
    // Not compared with zero: the best of many offsets finds some agreement by luck. At one
    // offset, 8000 independent samples scatter by about 1 / sqrt(8000) = 0.011, and the peak is a
    // few times that.
    EXPECT_LT(unrelated.score, 0.1);
    EXPECT_GE(unrelated.score, 0.0);

    // The flag is up before the call. Two identical signals would otherwise score 1, so the 0 can
    // only come from the cancel.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(AudioSync::CrossCorrelateSignals(video, video, &cancel).score, 0.0);
    // An empty signal is a valid input that scores 0.
    EXPECT_EQ(AudioSync::CrossCorrelateSignals(video, {}, nullptr).score, 0.0);
}

namespace {

class AudioVideoMatchingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        // This rate is what the batch test expects to reach the correlator, and what turns its
        // offset of 4800 samples into 0.1 s.
        settings.SetAudioSampleRate(AudioSamplingRate_48000);
        project = Project::Create(settings);
        document->SetProject(project);
        model = MediaModel::Create(document);
    }
    // Clears the undo steps while project and model still exist; the members are destroyed after
    // this.
    void TearDown() override { document->CommandProcessor().UndoStack()->clear(); }

    // The path need not name a real file as long as Table() does the correlating, since that looks
    // at the file name alone.
    static std::shared_ptr<MediaAsset> At(const wchar_t* path) { return MediaAsset::Create(path); }

    /// A correlation that answers from a table of scores by file name, offset 4800 samples
    /// (0.1 s), and notes what it was handed.
    MediaCommon::Correlator Table(std::map<std::pair<QString, QString>, double> scores)
    {
        // Copies the scores but refers to the fixture through `this`, so the correlator must not
        // be called after the test has ended.
        return [this, scores](const std::shared_ptr<MediaAsset>& video, const std::shared_ptr<MediaAsset>& audio,
                              int rate, const MediaCommon::MatchProgress& progress, std::atomic<bool>* cancel) {
            rates.push_back(rate);
            // True only if both were passed on; a batch is expected to withhold them.
            handedOn.push_back(progress != nullptr && cancel != nullptr);
            // Called before the counter goes up, so the hook gets the pair's index from 0.
            if (duringPair)
                duringPair(pairs);
            ++pairs;
            // Keeps what follows the last slash: "/m/v1.mp4" becomes "v1.mp4".
            const auto found = scores.find({QString::fromStdWString(video->Filename()).section('/', -1),
                                            QString::fromStdWString(audio->Filename()).section('/', -1)});
            // A pair that is not in the table scores 0 but still reports the offset.
            return AudioSync::CorrelationResult{found == scores.end() ? 0.0 : found->second, 4800};
        };
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<MediaModel> model;
    std::vector<int> rates;
    std::vector<bool> handedOn;
    // Empty unless a test sets it; gets the index of the pair now being correlated.
    std::function<void(int)> duringPair;
    int pairs = 0;
};

} // namespace

TEST_F(AudioVideoMatchingTest, ABatchReportsItsProgressAndKeepsTheBestAudioOfEachVideo)
{
    const std::vector videos{At(L"/m/v1.mp4"), At(L"/m/v2.mp4"), At(L"/m/v3.mp4")};
    const std::vector audios{At(L"/m/a1.wav"), At(L"/m/a2.wav")};
    std::vector<std::pair<int, int>> reports;
    std::atomic<bool> cancel{false};
    const auto matches = MediaCommon::FindAudioVideoMatches(
        model, videos, audios, [&reports](int value, int maximum) { reports.emplace_back(value, maximum); }, &cancel,
        0.25,
        Table({{{"v1.mp4", "a1.wav"}, 0.9},
               {{"v1.mp4", "a2.wav"}, 0.3},
               {{"v2.mp4", "a1.wav"}, 0.25}, // exactly the minimum matches
               {{"v3.mp4", "a1.wav"}, 0.2499},
               {{"v3.mp4", "a2.wav"}, 0.2499}}));
    // Six is 3 videos times 2 audios. Read it as an opening 0, then 0 1 2, 2 3 4 and 4 5 6 for the
    // three videos, then a closing 6, so a count repeats where one video gives way to the next.
    const std::vector<std::pair<int, int>> expected{{0, 6}, {0, 6}, {1, 6}, {2, 6}, {2, 6}, {3, 6},
                                                    {4, 6}, {4, 6}, {5, 6}, {6, 6}, {6, 6}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(rates, std::vector<int>(6, 48000));
    EXPECT_EQ(handedOn, std::vector<bool>(6, false)); // each pair of a batch runs uninterrupted
    ASSERT_EQ(matches.size(), 2u); // v3 scored below the minimum
    // Sorted by video path, so the checks do not depend on the order of the matches.
    std::map<QString, MediaCommon::AudioVideoMatch> byVideo;
    for (const auto& match : matches)
        byVideo[match.videoPath] = match;
    // Its other audio passed the minimum too, with 0.3, but lost to 0.9.
    EXPECT_EQ(byVideo["/m/v1.mp4"].audioPath, QString("/m/a1.wav"));
    EXPECT_DOUBLE_EQ(byVideo["/m/v1.mp4"].correlation, 0.9);
    EXPECT_DOUBLE_EQ(byVideo["/m/v1.mp4"].offsetSeconds, 0.1);
    // a1 matched two videos: it is reported for both.
    EXPECT_EQ(byVideo["/m/v2.mp4"].audioPath, QString("/m/a1.wav"));
}

TEST_F(AudioVideoMatchingTest, OnePairHandsTheCallbackAndTheCancelFlagToTheCorrelation)
{
    std::vector<std::pair<int, int>> reports;
    std::atomic<bool> cancel{false};
    const auto matches = MediaCommon::FindAudioVideoMatches(
        model, {At(L"/m/v1.mp4")}, {At(L"/m/a1.wav")},
        [&reports](int value, int maximum) { reports.emplace_back(value, maximum); }, &cancel, 0.25,
        Table({{{"v1.mp4", "a1.wav"}, 0.5}}));
    // With a single pair the search reports nothing itself. Progress is left to the correlation,
    // and Table() does not call the callback it is given.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(handedOn, std::vector<bool>{true});
    ASSERT_EQ(matches.size(), 1u);
}

TEST_F(AudioVideoMatchingTest, VideosOfOneFileShareOneResultWithTheEarlierAudioOnEqualScores)
{
    // Two separate assets with one path. The callback and the cancel flag are both null here,
    // which the search has to bear.
    const auto matches = MediaCommon::FindAudioVideoMatches(
        model, {At(L"/m/v1.mp4"), At(L"/m/v1.mp4")}, {At(L"/m/a1.wav"), At(L"/m/a2.wav")}, nullptr, nullptr, 0.25,
        Table({{{"v1.mp4", "a1.wav"}, 0.5}, {{"v1.mp4", "a2.wav"}, 0.5}}));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches.front().audioPath, QString("/m/a1.wav"));
}

TEST_F(AudioVideoMatchingTest, CancellingDuringAnyPairGivesNothing)
{
    for (int cancelAt : {0, 3, 5}) { // 5 is the last of six pairs
        std::atomic<bool> cancel{false};
        // The counter belongs to the fixture and would otherwise run on from the previous round,
        // so the hook would miss its pair.
        pairs = 0;
        duringPair = [&cancel, cancelAt](int pair) {
            if (pair == cancelAt)
                cancel = true;
        };
        // The minimum is 0.0 and the empty table scores every pair 0.0, which would be enough to
        // match. An empty result therefore comes from the cancel and not from low scores.
        const auto matches =
            MediaCommon::FindAudioVideoMatches(model, {At(L"/m/v1.mp4"), At(L"/m/v2.mp4"), At(L"/m/v3.mp4")},
                                               {At(L"/m/a1.wav"), At(L"/m/a2.wav")}, nullptr, &cancel, 0.0, Table({}));
        EXPECT_TRUE(matches.empty()) << cancelAt;
        EXPECT_EQ(pairs, cancelAt + 1) << cancelAt; // nothing runs after the flag is seen
    }
}

TEST_F(AudioVideoMatchingTest, AMovieAndItsSoundRecordedApartMergeBesideTheMovieWithTheOffsetFound)
{
    auto folder = BinFolder::Create(L"Takes");
    project->Bin()->AppendFolder(folder);
    // The folder was put into the bin directly, so the model is reset to start from the bin as it
    // is now.
    model->Reset();
    auto movie = MediaAsset::Create(Fixture("take.mp4").toStdWString());
    auto recording = MediaAsset::Create(Fixture("take_delayed.wav").toStdWString());
    // The movie is not filed in the folder; it only names it as its parent. That is enough for the
    // merged asset to land there, and it explains why the folder later holds exactly one asset.
    movie->SetParentFolderID(folder->ID());

    // Not the same sound: nothing is filed.
    auto tone = MediaAsset::Create(Fixture("tone.wav").toStdWString());
    EXPECT_TRUE(MediaCommon::MergeAudioVideoAssets(model, movie, tone, 0.25).IsNull());
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), 0);

    const auto id = MediaCommon::MergeAudioVideoAssets(model, movie, recording, 0.25);
    ASSERT_FALSE(id.IsNull());
    ASSERT_EQ(folder->Assets().size(), 1u);
    const auto merged = std::dynamic_pointer_cast<MediaAsset>(folder->Assets().front());
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->ID(), id);
    EXPECT_EQ(merged->Name(), std::wstring(L"take.mp4 (Merged)"));
    EXPECT_EQ(merged->Filename(), movie->Filename());
    EXPECT_EQ(merged->MergedAudioFilename(), recording->Filename());
    // The recording starts 0.5 s late; one sample of the 8 kHz comparison is 0.125 ms.
    EXPECT_NEAR(merged->MergedAudioOffset(), 0.5, 0.001);
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), 1);

    // Its conformed sound is the movie's own sound, in step: the recording's first 0.5 s is gone.
    zdtest::TempFolder cache;
    // Conforms the merged asset, not the recording, so the offset found by the merge has to be
    // applied on the way.
    const auto conformed = kesp::tovel::ConformedAudioFileHelper::CreateConformedAudioFile(
        merged, 48000, cache.Path().toStdWString(), nullptr, nullptr, L"cvmc");
    ASSERT_EQ(conformed.status, kesp::tovel::ConformedAudioFileHelper::Status_Created);
    kesp::tovel::ConformedAudioFileHelper::Header header;
    std::vector<float> samples;
    ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(QString::fromStdWString(conformed.filename), header,
                                                                   samples));
    std::vector<float> own;
    ASSERT_TRUE(kesp::tovel::AudioFileDecoder::Decode(
        Fixture("take.mp4"), 0, 48000,
        [&own](const float* data, int frames, int channels) {
            // The data is interleaved, so frame i of the first channel is at i * channels. The
            // conformed samples are reduced the same way below, which makes the two signals
            // comparable.
            for (int i = 0; i < frames; ++i)
                own.push_back(data[std::size_t(i) * channels]);
            return true;
        },
        nullptr, nullptr));
    std::vector<float> mono;
    for (std::size_t i = 0; i < header.frames; ++i)
        mono.push_back(samples[i * std::size_t(header.channels)]);
    // 1.7 s of the recording remain after its first 0.5 s.
    EXPECT_NEAR(double(header.frames) / 48000.0, 1.7, 0.002);
    // Cross-checks the merge by content: if the offset had been applied with the wrong sign, the
    // two sounds would be about a second apart.
    const auto inStep = AudioSync::CrossCorrelateSignals(own, mono, nullptr);
    EXPECT_LE(std::abs(inStep.offset), 48); // 1 ms at 48 kHz
    EXPECT_GT(inStep.score, 0.8);
}
