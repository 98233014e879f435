/*
 * Checks the audio preview worker from request to picture: waveforms drawn from a generated tone
 * file, the cache, ClearClip during a drawing and a renderer that throws. The suite makes one wav
 * in a shared temporary folder, and each fixture test opens it with its peaks and asks a new
 * worker object for images. Results come back through a callback, so a test blocks in
 * CallbackResults until the expected number has arrived. Cache hits are recognised by
 * QImage::cacheKey, which copies of one image share.
 */
#include "timeline/previews/AudioPreviewActiveObject.h"

#include "../../../composition/layertimeline/ToneSilenceTone.h"
#include "support/TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using kesp::tovel::WaveformPreview;
using kesp::ui::sequence::AudioPreviewActiveObject;

namespace {

using Results = zdtest::CallbackResults<AudioPreviewActiveObject::CallbackInfo>;

/// A stereo file of 0.5 s of 440 Hz, 1 s of silence and 0.5 s of 440 Hz, with its peak file.
class AudioPreview : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new zdtest::TempFolder;
        s_wav = s_home->Path(QStringLiteral("tone_silence_tone.wav"));
        ASSERT_TRUE(zdtest::MakeToneSilenceTone(s_wav));
    }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(tovel->Initialize(s_home->Path(QStringLiteral("cache/Media Cache"))),
                  kesp::tovel::Tovel::InitResult_Ok);
        std::wstring peaks;
        asset = zdtest::OpenWithPeaks(s_wav, *tovel, &peaks);
        ASSERT_TRUE(asset->AudioStream());
        ASSERT_FALSE(peaks.empty());
    }

    // Asks for one waveform and waits for it, so requests made through here run one after another.
    // A null return can mean a null picture or no result at all; the check on WaitFor tells the
    // two apart.
    QImage One(const qvtl::QvID& clip, double start, double end, int width, int height)
    {
        Results results;
        object.ExtractWaveform(asset, clip, start, end, width, height, WaveformPreview::Style_Combined,
                               WaveformPreview::Scale_Linear, results.Callback());
        EXPECT_TRUE(results.WaitFor(1));
        const auto all = results.All();
        if (all.empty())
            return QImage();
        EXPECT_EQ(all[0].objectID, clip);
        return all[0].frame;
    }

    static zdtest::TempFolder* s_home;
    static QString s_wav;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<kesp::ledra::MediaAsset> asset;
    // Declared last, so it is destroyed first, while the asset and tovel above still exist.
    AudioPreviewActiveObject object{nullptr};
};

zdtest::TempFolder* AudioPreview::s_home = nullptr;
QString AudioPreview::s_wav;

/// Pixels of a column that differ from the inverted empty ground (white, transparent).
int MarkedInColumn(const QImage& image, int x)
{
    // Ground is white with alpha 0, so an opaque white pixel would count as marked too.
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != 0x00ffffffu)
            ++marked;
    return marked;
}

} // namespace

TEST(AudioPreviewOffset, MergedAudioStartsAtItsFirstSampleOverTheConformedRate)
{
    struct Row {
        bool merged;
        std::int64_t first;
        int rate;
        double offset;
    };
    // Merged audio gives 24000 / 48000 = 0.5 s. The same numbers unmerged give 0, and a rate of 0
    // gives 0 instead of a division by zero.
    const Row rows[] = {
        {true, 24000, 48000, 0.5}, {true, 0, 48000, 0.0}, {false, 24000, 48000, 0.0}, {true, 24000, 0, 0.0}};
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(AudioPreviewActiveObject::MergedOffset(row.merged, row.first, row.rate), row.offset)
            << row.merged << " " << row.first << " " << row.rate;
}

TEST_F(AudioPreview, TheWaveformDiffersFromTheBarOnlyOverTheTones)
{
    const QImage wave = One(qvtl::QvID(), 0.0, 2.0, 200, 55);
    ASSERT_FALSE(wave.isNull());
    ASSERT_EQ(wave.size(), QSize(200, 55));
    EXPECT_EQ(wave.format(), QImage::Format_ARGB32);
    // 100 columns a second: tones over columns 0-49 and 150-199, silence between.
    for (int x : {5, 25, 45, 155, 175, 195})
        EXPECT_GT(MarkedInColumn(wave, x), 30) << "column " << x;
    // The sampled columns keep about five columns clear of the changes at 50 and 150, where one
    // column may cover both tone and silence.
    for (int x : {55, 80, 100, 120, 145})
        EXPECT_LE(MarkedInColumn(wave, x), 1) << "column " << x;
    // The drawing is white on transparent, inverted: the wave is black, the ground white.
    EXPECT_EQ(wave.pixel(25, 27), 0xff000000u);
    EXPECT_EQ(qAlpha(wave.pixel(100, 0)), 0);
}

TEST_F(AudioPreview, AnEndWithinAlmostEqualIsServedFromTheCache)
{
    const qvtl::QvID clip;
    const QImage first = One(clip, 0.0, 2.0, 200, 55);
    ASSERT_FALSE(first.isNull());
    // 2.0 + 1e-13 is a different double from 2.0, so a key compared bit by bit would miss. The end
    // of 1.0 then shows that the end does count in the key.
    EXPECT_EQ(One(clip, 0.0, 2.0 + 1e-13, 200, 55).cacheKey(), first.cacheKey());
    EXPECT_NE(One(clip, 0.0, 1.0, 200, 55).cacheKey(), first.cacheKey());
}

TEST_F(AudioPreview, HeightZeroGivesANullImage) { EXPECT_TRUE(One(qvtl::QvID(), 0.0, 2.0, 200, 0).isNull()); }

TEST_F(AudioPreview, ClearClipWhileDrawingDeliversButDoesNotCache)
{
    std::mutex mutex;
    std::condition_variable condition;
    bool drawing = false, release = false;
    int draws = 0;
    object.SetRenderer([&](QImage& image, std::uint32_t, std::uint64_t, std::uint8_t, const std::wstring&, double,
                           double, double, int, int) {
        // The lock is held until wait() gives it up, which lets the test thread see drawing and
        // set release. Release stays true afterwards, so the second drawing passes straight
        // through.
        std::unique_lock<std::mutex> lock(mutex);
        ++draws;
        drawing = true;
        condition.notify_all();
        condition.wait(lock, [&] { return release; });
        image.fill(Qt::transparent);
        return 0;
    });
    const qvtl::QvID clip;
    Results results;
    object.ExtractWaveform(asset, clip, 0.0, 2.0, 100, 23, WaveformPreview::Style_Combined,
                           WaveformPreview::Scale_Linear, results.Callback());
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(condition.wait_for(lock, std::chrono::seconds(20), [&] { return drawing; }));
    }
    // The renderer is still held here, so this call has to return without waiting for the drawing;
    // otherwise release would not be set.
    object.ClearClip(clip);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    condition.notify_all();
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_FALSE(results.All().at(0).frame.isNull());
    // Same clip, times and size as before: a cached image would come back without a drawing and
    // leave draws at 1.
    EXPECT_FALSE(One(clip, 0.0, 2.0, 100, 23).isNull());
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(draws, 2) << "the cleared clip's waveform must have been drawn again";
}

TEST_F(AudioPreview, ARendererThatThrowsGivesANullImageAndTheNextJobRuns)
{
    int calls = 0;
    object.SetRenderer([&](QImage& image, std::uint32_t, std::uint64_t, std::uint8_t, const std::wstring&, double,
                           double, double, int, int) {
        // The worker has to turn this exception into a null result and go on to the next job. The
        // second request is identical, so a cached failure would leave calls at 1.
        if (++calls == 1)
            throw std::runtime_error("unreadable peaks");
        image.fill(Qt::transparent);
        return 0;
    });
    const qvtl::QvID clip;
    EXPECT_TRUE(One(clip, 0.0, 2.0, 100, 23).isNull());
    EXPECT_FALSE(One(clip, 0.0, 2.0, 100, 23).isNull()) << "a failed drawing must not have been cached";
    EXPECT_EQ(calls, 2);
}
