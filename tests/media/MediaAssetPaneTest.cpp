// The media asset pane of the bin: its description of the media's facts, its warnings in one
// tooltip, the waveform laid on its ground, and the thumbnail's animation across the modes.

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaPreviewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kesp;
using kesp::ui::media::AbstractMediaWidget;
using kesp::ui::media::MediaAssetTreeWidget;
using kesp::ui::media::MediaPreviewer;

namespace {

/// Opens every file as media with the facts it was given; usable unless told otherwise.
class FactsMedia : public ledra::AbstractMediaBackend {
public:
    // `usable` is passed on to the readers and not acted on here: opening always hands out a
    // reader, and a false value shows up only in that reader's status.
    explicit FactsMedia(ledra::MediaInfo info, bool usable = true)
        : m_info(std::move(info))
        , m_usable(usable)
    {
    }
    // Both arguments are ignored, so no media file is ever decoded. Each reader receives its own
    // copy of the facts and does not depend on this backend staying alive.
    std::shared_ptr<ledra::MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<Reader>(m_info, m_usable);
    }

private:
    class Reader : public ledra::MediaAssetReader {
    public:
        Reader(ledra::MediaInfo info, bool usable)
            : m_info(std::move(info))
            , m_usable(usable)
        {
        }
        // The one place where `usable` has an effect. An Offline reader over a file that does
        // exist is what leads to "File Error" in the status test.
        int Status() const override { return m_usable ? Usable : Offline; }
        bool HasVideo() const override { return m_info.hasVideo; }
        bool HasAudio() const override { return m_info.hasAudio; }
        // Nothing to release or reopen, since the reader holds only facts and no file handle.
        void Sleep() override { }
        void Wake() override { }
        ledra::MediaInfo Info() const override { return m_info; }

    private:
        ledra::MediaInfo m_info;
        bool m_usable;
    };
    ledra::MediaInfo m_info;
    bool m_usable;
};

/// A real file for the media to point at: the file checks of the asset look at the disk.
std::wstring ExistingFile()
{
    // Static, so the folder is created at the first call and stays until the process ends. A local
    // one would delete its file on return and leave the path pointing at nothing.
    static QTemporaryDir folder;
    const QString path = folder.filePath("facts.mov");
    // Written once and then shared by later calls. The content is plain text, which is enough
    // because the facts come from FactsMedia and only the presence of the file matters.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("facts");
    }
    return path.toStdWString();
}

ledra::MediaInfo Video(int width, int height, double rate, int frames)
{
    ledra::MediaInfo info;
    info.hasVideo = true;
    info.width = width;
    info.height = height;
    info.frameRate = rate;
    info.frameCount = frames;
    // 300 frames at 30 give 10,000,000 microseconds. At 29.97002997 the same frames last about
    // 10.01 seconds, so the duration is not simply the time shown in the description. A rate of
    // zero gives a duration of zero instead of a division by zero.
    info.durationMicroseconds = rate > 0 ? (long long)(frames / rate * 1e6) : 0;
    return info;
}

// Leaves the picture facts at their defaults, so the media counts as sound only. The length is
// given in seconds and stored in microseconds: 2.0 becomes 2,000,000.
ledra::MediaInfo Sound(int channels, int rate, double seconds)
{
    ledra::MediaInfo info;
    info.hasAudio = true;
    info.audioChannels = channels;
    info.audioSampleRate = rate;
    info.audioStreamCount = 1;
    info.durationMicroseconds = (long long)(seconds * 1e6);
    return info;
}

/// Media opened with `info`; their sound conformed unless `conformed` is false.
std::shared_ptr<ledra::MediaAsset> Opened(const ledra::MediaInfo& info, bool conformed = true,
                                          const std::wstring& path = ExistingFile(), bool usable = true)
{
    // Create alone leaves the asset unopened, which is the "Loading..." case of the first test;
    // Open is what brings in the facts. The default path is evaluated at each call that omits it,
    // so the file exists by then.
    auto media = ledra::MediaAsset::Create(path);
    media->Open(std::make_shared<FactsMedia>(info, usable));
    // Media without sound has no audio stream, so the pointer is tested first. Attaching samples
    // is what ends the "Conforming Audio..." state; the cache path is only handed over, as no test
    // here creates that file.
    if (conformed && media->AudioStream())
        media->AudioStream()->SetConformedSamples(48000, L"/cache/facts.conformed");
    return media;
}

} // namespace

TEST(MediaAssetPaneTest, DescriptionsOfTheMediasFacts)
{
    ledra::MediaInfo withSound = Video(1920, 1080, 29.97002997, 300);
    withSound.hasAudio = true;
    withSound.audioChannels = 2;
    withSound.audioSampleRate = 48000;
    struct Case {
        const char* what;
        std::shared_ptr<ledra::MediaAsset> media;
        QString text;
    };
    // Timecode counts frames at the rounded rate: 300 frames at 29.97 are 300 / 30 = 10 seconds
    // and 0 frames, and 240 at 23.976 are 240 / 24 = 10, although the real running times are
    // slightly longer. Sound that still waits for its samples replaces the whole text, even when
    // the video facts are known.
    const Case cases[] = {
        {"never opened", ledra::MediaAsset::Create(L"/media/later.mov"), "Loading..."},
        {"neither stream", Opened(ledra::MediaInfo()), "Load Error"},
        {"29.97", Opened(Video(1920, 1080, 29.97002997, 300)), "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps"},
        {"30", Opened(Video(1920, 1080, 30.0, 300)), "1920 x 1080 pixels\n00:00:10:00 @ 30fps"},
        {"23.976", Opened(Video(1280, 720, 23.976023976, 240)), "1280 x 720 pixels\n00:00:10:00 @ 23.976fps"},
        {"video with stereo", Opened(withSound), "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps, stereo @ 48000Hz"},
        {"mono sound", Opened(Sound(1, 44100, 2.0)), "00:00:02:00, mono @ 44100Hz"},
        {"six channels, no video", Opened(Sound(6, 48000, 10.0)), "00:00:10:00, 6 channels @ 48000Hz"},
        {"sound not conformed yet", Opened(Sound(2, 48000, 1.0), false), "Conforming Audio..."},
        {"video whose sound is not conformed yet", Opened(withSound, false), "Conforming Audio..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaAssetTreeWidget::Describe(*c.media), c.text) << c.what;
}

TEST(MediaAssetPaneTest, EveryFileAndLoadStatusHasItsText)
{
    using ledra::MediaAsset;
    // `load` chooses between the two status functions, whose codes are separate sets. `sentence`
    // asks for the long wording, meant to stand alone, instead of the short label.
    struct Case {
        const char* what;
        bool load;
        int status;
        bool sentence;
        QString text;
    };
    // The texts cover only states that are a problem. For a good status, and for codes outside the
    // enum such as 7 and -3, the caller's own fallback comes back unchanged.
    const Case cases[] = {
        {"file found", false, MediaAsset::MediaFileStatus_Found, false, "fallback"},
        {"file missing", false, MediaAsset::MediaFileStatus_Missing, false, "File Not Found"},
        {"file missing, sentence", false, MediaAsset::MediaFileStatus_Missing, true,
         "The media file could not be found."},
        {"file status unknown", false, 7, false, "fallback"},
        {"loaded", true, MediaAsset::MediaLoadStatus_Loaded, false, "fallback"},
        {"not loaded", true, MediaAsset::MediaLoadStatus_NotLoaded, false, "Not Loaded"},
        {"not loaded, sentence", true, MediaAsset::MediaLoadStatus_NotLoaded, true,
         "The media file has not been opened yet."},
        {"failed", true, MediaAsset::MediaLoadStatus_Failed, false, "File Error"},
        {"failed, sentence", true, MediaAsset::MediaLoadStatus_Failed, true, "The media file could not be read."},
        {"load status unknown", true, -3, true, "fallback"},
    };
    for (const Case& c : cases) {
        const QString text = c.load ? MediaAsset::LoadStatusToString(c.status, "fallback", c.sentence)
                                    : MediaAsset::FileStatusToString(c.status, "fallback", c.sentence);
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST(MediaAssetPaneTest, TheDescriptionLineShowsTheStatusTextsOfARealAsset)
{
    const ledra::MediaInfo clip = Video(1920, 1080, 30.0, 300);
    ledra::MediaInfo clipWithSound = clip;
    clipWithSound.hasAudio = true;
    clipWithSound.audioChannels = 2;
    clipWithSound.audioSampleRate = 48000;

    const auto conformFailed = Opened(clipWithSound, false);
    // A failed conform is finished, not pending. The line therefore shows the normal facts
    // including "stereo @ 48000Hz" instead of "Conforming Audio..."; the failure is reported by
    // the warnings.
    conformFailed->AudioStream()->SetConformedFileStatus(ledra::MediaAudioStream::ConformedFileStatus_Failed);
    // The backend opens this path without complaint, yet the asset looks at the disk itself. The
    // missing file must win over the facts the reader supplies.
    const auto gone = Opened(clip, true, L"/nowhere/gone.mov");
    // The opposite mix: the file is on disk but its reader reports Offline, so the text is "File
    // Error" and not "File Not Found".
    const auto unreadable = Opened(clip, true, ExistingFile(), false);
    const auto mergedAudioGone = Opened(clip);
    // The video file itself is present. One missing merged sound file is enough for the whole
    // asset to be described as not found.
    mergedAudioGone->RelinkMergedAudio(L"/nowhere/gone.wav");
    const auto merged = Opened(clip);
    merged->RelinkMergedAudio(ExistingFile());
    struct Case {
        const char* what;
        std::shared_ptr<ledra::MediaAsset> media;
        QString text;
    };
    const Case cases[] = {
        {"audio whose conform failed", conformFailed, "1920 x 1080 pixels\n00:00:10:00 @ 30fps, stereo @ 48000Hz"},
        {"file gone", gone, "File Not Found"},
        {"file unreadable", unreadable, "File Error"},
        {"merged audio gone", mergedAudioGone, "File Not Found"},
        {"merged audio there", merged, "1920 x 1080 pixels\n00:00:10:00 @ 30fps"},
    };
    const auto previewer = std::make_shared<MediaPreviewer>();
    for (const Case& c : cases) {
        // A new pane for each case, so the text comes from that asset alone; only the previewer is
        // shared. Here the label is read, while the first test calls Describe directly, so this
        // covers the status texts that replace the facts.
        MediaAssetTreeWidget pane(c.media, previewer, nullptr);
        pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
        ASSERT_NE(pane.Description(), nullptr) << c.what;
        EXPECT_EQ(pane.Description()->objectName(), "labelDescription") << c.what;
        EXPECT_EQ(pane.Description()->text(), c.text) << c.what;
    }
    previewer->Clear();
}

TEST(MediaAssetPaneTest, AFailedAudioConformWarnsByItsStatus)
{
    const QString channels = "The operating system's audio decoder does not support this number of audio "
                             "channels.\nMedia audio samples will not be available.";
    // Compared character by character, including the space before the line break, so the wording
    // in the pane and here must change together.
    const QString other = "There was an error conforming audio. \nMedia audio samples will not be available.";
    struct Case {
        const char* what;
        int status;
        QStringList warnings;
    };
    // Only the channel count has a message of its own. A code outside the enum, such as 5, is
    // still treated as a failure and gets the general text.
    const Case cases[] = {
        {"fine", ledra::MediaAudioStream::ConformedFileStatus_None, {}},
        {"channel count", ledra::MediaAudioStream::ConformedFileStatus_UnsupportedChannelCount, {channels}},
        {"other failure", ledra::MediaAudioStream::ConformedFileStatus_Failed, {other}},
        {"unknown failure", 5, {other}},
    };
    for (const Case& c : cases) {
        // Opened without samples, so the status alone decides the outcome.
        const auto media = Opened(Sound(6, 48000, 1.0), false);
        media->AudioStream()->SetConformedFileStatus(c.status);
        EXPECT_EQ(MediaAssetTreeWidget::AudioWarnings(*media), c.warnings) << c.what;
        // The two answers exclude each other: without samples and without a failure the sound is
        // still being conformed, whereas a failure ends the wait and brings a warning.
        EXPECT_EQ(MediaAssetTreeWidget::IsConformingAudio(*media), c.warnings.isEmpty()) << c.what;
    }
    // Attaching samples clears a failure.
    const auto media = Opened(Sound(2, 48000, 1.0), false);
    // The failure has to be set first. The samples that follow must reset it, otherwise a later
    // successful conform would leave the old warning standing.
    media->AudioStream()->SetConformedFileStatus(ledra::MediaAudioStream::ConformedFileStatus_Failed);
    media->AudioStream()->SetConformedSamples(48000, L"/cache/facts.conformed");
    EXPECT_TRUE(MediaAssetTreeWidget::AudioWarnings(*media).isEmpty());
}

TEST(MediaAssetPaneTest, WarningsOfTheMedia)
{
    ledra::MediaInfo variable = Video(640, 360, 25.0, 50);
    variable.variableFrameRate = true;
    ledra::MediaInfo hevc = Video(640, 360, 25.0, 50);
    hevc.videoStream.codec = tso::media::QvVideoCodec_HEVC;
    ledra::MediaInfo both = variable;
    both.videoStream.codec = tso::media::QvVideoCodec_HEVC;
    ledra::MediaInfo soundOnly = Sound(2, 48000, 1.0);
    // The flag is set on media that has no picture. No warning is expected, because a variable
    // frame rate matters only where there are video frames.
    soundOnly.variableFrameRate = true;
    const QString vfr = "Media has a variable frame rate.\nConvert media to a constant frame rate before importing to "
                        "synchronize video frames and audio samples.";
    const QString install = "Install HEVC Video Extensions.\nOpen the media properties to learn more.";
    struct Case {
        const char* what;
        ledra::MediaInfo info;
        bool hevcAvailable;
        QStringList warnings;
    };
    // Whether the decoder is installed is passed in, so the result does not depend on the machine
    // that runs the test. With both problems the frame rate text comes first; the lists are
    // compared in order.
    const Case cases[] = {
        {"constant H.264", Video(640, 360, 25.0, 50), false, {}},
        {"variable rate", variable, true, {vfr}},
        {"HEVC without its decoder", hevc, false, {install}},
        {"HEVC with its decoder", hevc, true, {}},
        {"both", both, false, {vfr, install}},
        {"no video", soundOnly, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaAssetTreeWidget::Warnings(*Opened(c.info), c.hevcAvailable), c.warnings) << c.what;
}

TEST(MediaAssetPaneTest, TheWarningIconShowsItsTextsOnTheNextTurnAndAFailedProxyHidesIt)
{
    ledra::MediaInfo variable = Video(640, 360, 25.0, 50);
    variable.variableFrameRate = true;
    const auto media = Opened(variable);
    const auto previewer = std::make_shared<MediaPreviewer>();
    MediaAssetTreeWidget pane(media, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    // The label can become visible only inside a shown window, so without this call the wait below
    // would time out.
    pane.show();
    QLabel* warning = pane.WarningLabel();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->objectName(), "labelWarning");
    // isHidden() looks at the label's own flag and not at its parents. The warning is not worked
    // out during show(), so nothing is seen until the event loop runs.
    EXPECT_TRUE(warning->isHidden());
    // Runs the event loop until the icon appears, for at most two seconds. The wait is fatal
    // because the tooltip and picture checks would say nothing about a label that never came up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 2000));
    EXPECT_TRUE(warning->toolTip().startsWith("Media has a variable frame rate.\n"));
    EXPECT_EQ(warning->property("pixmap-path").toString(), ":/images/images/exclamation.png");

    const auto proxy = ledra::AssetProxy::Create();
    proxy->SetState(ledra::AssetProxy::ProxyState_Failed);
    media->SetProxy(proxy);
    // Setting the proxy is followed by an explicit update, and the label must be hidden when that
    // call returns, as no events are processed in between. The media still has its variable frame
    // rate, so it is the failed proxy that hides the icon.
    pane.UpdateWarnings();
    EXPECT_TRUE(warning->isHidden());
    media->SetProxy(nullptr);
}

TEST(MediaAssetPaneTest, AWaveformIsLaidOnItsGroundAndOlderStylesAreDropped)
{
    const auto media = Opened(Sound(2, 48000, 1.0));
    const auto previewer = std::make_shared<MediaPreviewer>();
    MediaAssetTreeWidget pane(media, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    ASSERT_NE(pane.Thumbnail(), nullptr);

    // Left half an opaque white waveform, right half clear.
    QImage waveform(100, 40, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the clear half must be filled before the left 50
    // columns are painted.
    waveform.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            waveform.setPixel(x, y, qRgba(255, 255, 255, 255));
    // Taken from the preferences and not fixed, because the pane accepts only the style in use at
    // the moment and the test has to work with whatever is set.
    const auto style = tovel::WaveformPreview::Style(ui::common::KespUserPref::AudioWaveformStyle());
    const auto scale = tovel::WaveformPreview::Scale(ui::common::KespUserPref::WaveformScaleType());
    // Adding one modulo 3 gives a valid style that differs from the current one: 0 becomes 1, and
    // 2 wraps round to 0.
    const auto other = tovel::WaveformPreview::Style((int(style) + 1) % 3);

    const QImage before = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    pane.SetWaveformPreview(other, scale, waveform);
    // A preview drawn in a style that is no longer selected may still arrive late; it must leave
    // the thumbnail exactly as it was.
    EXPECT_EQ(pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage(), before);

    pane.SetWaveformPreview(style, scale, waveform);
    const QImage shown = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    // Fatal, because the pixel positions below are only meaningful in an image of this size.
    ASSERT_EQ(shown.size(), QSize(100, 40));
    // The ground (37, 75, 52); white at a quarter over it: ground + (255 - ground) / 4.
    const auto blend = [](int ground) { return ground + (255 - ground) / 4.0; };
    const QColor lit = shown.pixelColor(10, 10);
    EXPECT_NEAR(lit.red(), blend(37), 1.5);
    EXPECT_NEAR(lit.green(), blend(75), 1.5);
    EXPECT_NEAR(lit.blue(), blend(52), 1.5);
    // Column 80 lies in the clear half, where nothing is blended, so the ground must come through
    // exactly and needs no tolerance.
    EXPECT_EQ(shown.pixelColor(80, 10), QColor(37, 75, 52));
}

TEST(MediaAssetPaneTest, ListModeStopsTheAnimationOfAPendingPreview)
{
    const auto media = Opened(Video(640, 360, 25.0, 50));
    const auto previewer = std::make_shared<MediaPreviewer>();
    MediaAssetTreeWidget pane(media, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    ASSERT_NE(pane.Thumbnail(), nullptr);
    // No events are processed between the mode change and these checks, so the preview is still
    // pending and the thumbnail shows its loading animation.
    EXPECT_TRUE(pane.IsLoadingPreview());
    EXPECT_TRUE(pane.Thumbnail()->IsAnimated());
    EXPECT_EQ(pane.height(), 68);
    // The switch happens while the preview is still outstanding. The animation must stop with the
    // mode, not with the arrival of the picture, and the row shrinks from 68 to 23 pixels in the
    // same call.
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    EXPECT_EQ(pane.height(), 23);
    previewer->Clear();
}
