// The media asset pane of the bin: its description of the media's facts, its warnings in one
// tooltip, the waveform laid on its ground, and the thumbnail's animation across the modes.

#include "app/KespUserPref.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaPreviewer.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kesp;
using kesp::ui::media::AbstractMediaWidget;
using kesp::ui::media::MediaAssetTreeWidget;
using kesp::ui::media::MediaPreviewer;

namespace {

/// Opens every file as usable media with the facts it was given.
class FactsMedia : public ledra::AbstractMediaBackend {
public:
    explicit FactsMedia(ledra::MediaInfo info)
        : m_info(std::move(info))
    {
    }
    std::shared_ptr<ledra::MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<Reader>(m_info);
    }

private:
    class Reader : public ledra::MediaAssetReader {
    public:
        explicit Reader(ledra::MediaInfo info)
            : m_info(std::move(info))
        {
        }
        int Status() const override { return Usable; }
        bool HasVideo() const override { return m_info.hasVideo; }
        bool HasAudio() const override { return m_info.hasAudio; }
        void Sleep() override { }
        void Wake() override { }
        ledra::MediaInfo Info() const override { return m_info; }

    private:
        ledra::MediaInfo m_info;
    };
    ledra::MediaInfo m_info;
};

ledra::MediaInfo Video(int width, int height, double rate, int frames)
{
    ledra::MediaInfo info;
    info.hasVideo = true;
    info.width = width;
    info.height = height;
    info.frameRate = rate;
    info.frameCount = frames;
    info.durationMicroseconds = rate > 0 ? (long long)(frames / rate * 1e6) : 0;
    return info;
}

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
std::shared_ptr<ledra::MediaAsset> Opened(const ledra::MediaInfo& info, bool conformed = true)
{
    auto media = ledra::MediaAsset::Create(L"/media/facts.mov");
    media->Open(std::make_shared<FactsMedia>(info));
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
    const Case cases[] = {
        {"never opened", ledra::MediaAsset::Create(L"/media/later.mov"), "Loading..."},
        {"neither stream", Opened(ledra::MediaInfo()), "Load Error"},
        {"29.97", Opened(Video(1920, 1080, 29.97002997, 300)), "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps"},
        {"30", Opened(Video(1920, 1080, 30.0, 300)), "1920 x 1080 pixels\n00:00:10:00 @ 30fps"},
        {"23.976", Opened(Video(1280, 720, 23.976023976, 240)), "1280 x 720 pixels\n00:00:10:00 @ 23.976fps"},
        {"video with stereo", Opened(withSound), "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps, stereo @ 48000Hz"},
        {"mono sound", Opened(Sound(1, 44100, 2.0)), "00:00:02:00, mono @ 44100Hz"},
        {"six channels, no video", Opened(Sound(6, 48000, 10.0)), "00:00:10:00, 6 channels @ 48000Hz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaAssetTreeWidget::Describe(*c.media), c.text) << c.what;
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
    pane.show();
    QLabel* warning = pane.WarningLabel();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->objectName(), "labelWarning");
    EXPECT_TRUE(warning->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 2000));
    EXPECT_TRUE(warning->toolTip().startsWith("Media has a variable frame rate.\n"));
    EXPECT_EQ(warning->property("pixmap-path").toString(), ":/images/images/exclamation.png");

    const auto proxy = ledra::AssetProxy::Create();
    proxy->SetState(ledra::AssetProxy::ProxyState_Failed);
    media->SetProxy(proxy);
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
    waveform.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            waveform.setPixel(x, y, qRgba(255, 255, 255, 255));
    const auto style = tovel::WaveformPreview::Style(ui::common::KespUserPref::AudioWaveformStyle());
    const auto scale = tovel::WaveformPreview::Scale(ui::common::KespUserPref::WaveformScaleType());
    const auto other = tovel::WaveformPreview::Style((int(style) + 1) % 3);

    const QImage before = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    pane.SetWaveformPreview(other, scale, waveform);
    EXPECT_EQ(pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage(), before);

    pane.SetWaveformPreview(style, scale, waveform);
    const QImage shown = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(shown.size(), QSize(100, 40));
    // The ground (37, 75, 52); white at a quarter over it: ground + (255 - ground) / 4.
    const auto blend = [](int ground) { return ground + (255 - ground) / 4.0; };
    const QColor lit = shown.pixelColor(10, 10);
    EXPECT_NEAR(lit.red(), blend(37), 1.5);
    EXPECT_NEAR(lit.green(), blend(75), 1.5);
    EXPECT_NEAR(lit.blue(), blend(52), 1.5);
    EXPECT_EQ(shown.pixelColor(80, 10), QColor(37, 75, 52));
}

TEST(MediaAssetPaneTest, ListModeStopsTheAnimationOfAPendingPreview)
{
    const auto media = Opened(Video(640, 360, 25.0, 50));
    const auto previewer = std::make_shared<MediaPreviewer>();
    MediaAssetTreeWidget pane(media, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    ASSERT_NE(pane.Thumbnail(), nullptr);
    EXPECT_TRUE(pane.IsLoadingPreview());
    EXPECT_TRUE(pane.Thumbnail()->IsAnimated());
    EXPECT_EQ(pane.height(), 68);
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    EXPECT_EQ(pane.height(), 23);
    previewer->Clear();
}
