/*
 * Checks the waveform strips of asset layers in the real shot panel, from the sound file to the
 * pixels on screen. A generated sound is opened with its peaks and put on a layer; the timeline
 * then asks for a picture of the visible part, and the layer's strip ends up with either a preview
 * or an error text. That result arrives later, through the event loop, so the tests poll for it
 * with a time limit before they look at the strip. Layer changes made directly, without a command
 * or message, are followed by an explicit refresh of the strip.
 */
#include "ShotPanelFixture.h"
#include "ToneSilenceTone.h"
#include "support/HeldThreadPool.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "composition/layertimeline/AssetLayerGraphicsItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerWaveformManager.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "platform/ComInit.h"

#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::ui::composition::AssetLayerGraphicsItem;
using kesp::ui::composition::LayerBarGpxItem;
using kesp::ui::composition::LayerTimelineGpxView;

namespace {

// Shared by the whole suite and held by pointer, so that the folder is created and deleted at set
// times rather than during static construction and destruction.
zdtest::TempFolder* s_home = nullptr;
QString s_wav;

/// The real shot panel with an asset layer of the 2 s tone-silence-tone sound from frame 0 to 50.
class LayerStrips : public zdtest::ShotPanelFixture {
protected:
    // Writes the sound once, since the tests only read it.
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
        // The media is opened with this Tovel, so its cache has to be ready first.
        ASSERT_EQ(tovel->Initialize(s_home->Path(QStringLiteral("cache/Media Cache"))),
                  kesp::tovel::Tovel::InitResult_Ok);
        media = zdtest::OpenWithPeaks(s_wav, *tovel);
        // With the peaks known to be there, a strip that stays empty later points to the drawing,
        // not to the sound file.
        ASSERT_TRUE(media->AudioStream() && media->AudioStream()->WaveformPreviewAvailable());
        // The callback adds the media to the project before the layer refers to it by ID.
        BuildShot(0, 50, [this] {
            project->Assets().All().PushBack(media);
            layer->SetAssetID(media->ID());
            layer->SetWaveformIsVisible(true);
        });
    }
    void TearDown() override
    {
        // The switch is static and would carry over into the next test. Resetting it here works
        // even when a test stops early at a failed assertion.
        kesp::platform::ComInit::SetForceFailure(false);
        ShotPanelFixture::TearDown();
    }
    /// Waits until the layer's strip has a waveform or an error.
    bool WaitForPreview(const std::shared_ptr<AbstractLayer>& shown)
    {
        // Gives up after 200 waits of 25 ms, about 5 seconds. An error counts as a result too, so
        // callers that need a picture check for it themselves.
        for (int i = 0; i < 200; ++i) {
            // Looked up again in every round, because the strip may not exist yet.
            const AssetLayerGraphicsItem* strip = timeline->StripOf(shown);
            if (strip && (!strip->Preview().isNull() || !strip->ErrorText().isEmpty()))
                return true;
            // Waiting this way keeps the event loop running, which a plain sleep would block along
            // with the result.
            QTest::qWait(25);
        }
        return false;
    }

    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<MediaAsset> media;
};

TEST_F(LayerStrips, ContentLengths)
{
    // Builds the shot anew without the callback used in SetUp, so the sound is added again below
    // beside the two other assets.
    BuildShot(0, 50);
    auto video = MediaAsset::Create(L"/media/pictures.mov");
    video->SetMediaInfo(true, false, 64, 48, 50.0, 80); // 80 frames at 50 fps: 40 at 25
    auto nested = CompositionAsset::Create(L"Nested", shot->Settings());
    for (const std::shared_ptr<AbstractAsset>& asset :
         std::vector<std::shared_ptr<AbstractAsset>>{video, nested, media})
        project->Assets().All().PushBack(asset);
    struct Case {
        qvtl::QvID asset;
        double speed;
        double expected;
    };
    // Lengths are in shot frames at 25 per second, divided by the speed: 2 s of sound are 50
    // frames, or 25 at double speed, and the nested shot's 100 frames become 200 at half speed. An
    // ID that no asset has gives -1.
    const Case cases[] = {
        {media->ID(), 1.0, 50.0},   {media->ID(), 2.0, 25.0},   {video->ID(), 1.0, 40.0},
        {nested->ID(), 1.0, 100.0}, {nested->ID(), 0.5, 200.0}, {qvtl::QvID::Generate(), 1.0, -1.0},
    };
    for (const Case& c : cases) {
        // The probe is 10 frames long in each case, which shows that the content length comes from
        // the asset and the speed, not from the layer's own range.
        auto probe = AssetLayer::Create(c.asset, L"Probe", 0, 10, true, true);
        probe->Properties()->SetStaticValue("speed", PropertyValue(c.speed));
        EXPECT_NEAR(LayerTimelineGpxView::LayerContentLength(*probe, project->Assets(), 25.0), c.expected, 1e-6)
            << c.speed << " " << c.expected;
    }
}

TEST_F(LayerStrips, TheWaveformShowsOverTheTonesOnly)
{
    ShowPanel(1400, 420);
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Length(), 50);
    ASSERT_TRUE(WaitForPreview(layer));
    EXPECT_TRUE(strip->ErrorText().isEmpty());
    EXPECT_EQ(strip->PreviewFirstFrame(), 0);
    // Only the part on screen is drawn.
    EXPECT_GT(strip->PreviewLength(), 20.0);
    EXPECT_LE(strip->PreviewLength(), 50.0);
    // The default style is dark: the bar over the waveform adds its colour.
    LayerBarGpxItem* bar = timeline->BarOf(layer);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->WaveformBlend(), 1);
    // A light style multiplies it instead.
    timeline->SetLayerItemBorderColor(Qt::white);
    timeline->RefreshWaveform(layer, false);
    EXPECT_EQ(bar->WaveformBlend(), 2);
    timeline->SetLayerItemBorderColor(Qt::black);
    timeline->RefreshWaveform(layer, false);
    // Back to the dark style, so the pixel checks below see the waveform added to the bar.
    EXPECT_EQ(bar->WaveformBlend(), 1);
    QTest::qWait(50);

    // Shot frames 0..12.5 hold the first tone, 12.5..37.5 silence, 37.5..50 the second tone.
    // Over silence the strip is its fill and a flat line, the same in every column; over a tone
    // the waveform shows through the bar.
    const auto differing = [&](double frame, double silentFrame) {
        // Compares two columns of one screenshot and returns the number of rows in which they
        // differ. The column over silence serves as the reference, so no colour has to be written
        // into the test. The strip's position is read on each call, which keeps this valid after
        // the trim below moves the strip.
        const QImage grab = timeline->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int top = timeline->mapFromScene(strip->scenePos()).y();
        const int height = int(strip->boundingRect().height()) - 1;
        const int x = int(timeline->ViewXOfFrame(frame));
        const int silent = int(timeline->ViewXOfFrame(silentFrame));
        // The strip's outermost rows are left out, so only its inside is compared.
        int count = 0;
        for (int y = top + 1; y < top + height - 1; ++y)
            count += grab.pixel(x, y) != grab.pixel(silent, y) ? 1 : 0;
        return count;
    };
    const int height = int(strip->boundingRect().height()) - 1;
    QTest::qWait(50);
    // A tone has to change more than a quarter of the strip's height; over silence not a single
    // row may differ.
    for (double frame : {1.0, 5.0, 10.0})
        EXPECT_GT(differing(frame, 20.0), height / 4) << frame;
    for (double frame : {15.0, 20.0, 25.0})
        EXPECT_EQ(differing(frame, 18.0), 0) << frame;

    // Trimmed to show the content from its frame 25 at frame 0: the strip starts 25 frames
    // before the view, and the part on screen, content 25..50, is asked for.
    layer->SetInstanceStart(25);
    layer->SetEndFrame(25);
    timeline->RefreshAssetStrip(layer, false);
    // WaitForPreview would return at once here, because the old picture is still a picture. The
    // change of its first frame from 0 to about 25 is what tells the new one apart.
    for (int i = 0; i < 200 && strip->PreviewFirstFrame() < 20; ++i)
        QTest::qWait(25);
    // From the frame at the view's left edge, a little before it.
    ASSERT_GE(strip->PreviewFirstFrame(), 24);
    ASSERT_LE(strip->PreviewFirstFrame(), 25);
    QTest::qWait(50);
    // Shot frames 0..12.5 now silence, 12.5..25 the second tone.
    for (double frame : {15.0, 19.0, 23.0})
        EXPECT_GT(differing(frame, 6.0), height / 4) << frame;
    for (double frame : {2.0, 5.0, 10.0})
        EXPECT_EQ(differing(frame, 6.0), 0) << frame;
}

TEST_F(LayerStrips, AFailureShowsItsTextAndANestedShotHasNoWaveform)
{
    // Set after SetUp has opened the sound and read its peaks, and before the panel is shown, so
    // it is the drawing of the preview that fails.
    kesp::platform::ComInit::SetForceFailure(true);
    auto nested = CompositionAsset::Create(L"Nested", shot->Settings());
    project->Assets().All().PushBack(nested);
    auto inner = AddLayer(AssetLayer::Create(nested->ID(), L"Inner", 0, 40, true, false));
    ShowPanel(1400, 420);
    ASSERT_TRUE(WaitForPreview(layer));
    EXPECT_EQ(timeline->StripOf(layer)->ErrorText(), QStringLiteral("Error generating preview: 'COM not initialized'"));
    EXPECT_TRUE(timeline->StripOf(layer)->Preview().isNull());

    AssetLayerGraphicsItem* innerStrip = timeline->StripOf(inner);
    ASSERT_TRUE(innerStrip);
    // The strip covers the nested shot's whole 100 frames, although the layer shows only 40 of
    // them.
    EXPECT_EQ(innerStrip->Length(), 100);
    // Leaves time for a result that must not come. The forced failure is still on, so an empty
    // error text also means that no waveform was attempted.
    QTest::qWait(100);
    EXPECT_TRUE(innerStrip->Preview().isNull());
    EXPECT_TRUE(innerStrip->ErrorText().isEmpty());
}

TEST_F(LayerStrips, ShowingAndHidingTheWaveformIsOneUndoableStep)
{
    layer->SetWaveformIsVisible(false);
    ShowPanel(1400, 420);
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    ASSERT_TRUE(strip);
    // The preview would arrive late, so checking at once would pass even if one had been asked
    // for.
    QTest::qWait(100);
    EXPECT_TRUE(strip->Preview().isNull());

    // What the layer menu's "Show Waveform" pushes.
    const auto common = std::static_pointer_cast<kesp::ui::common::CommonModel>(model);
    {
        // The transaction ends with this block, so the step is complete before the checks and the
        // undo.
        const kesp::ui::common::CommandTransaction step(common, QStringLiteral("Toggle Layer Waveform(s)"));
        // boost::any gives its value back only under the exact type it was stored with, hence the
        // explicit pointer to AbstractLayer around the asset layer.
        kesp::ui::common::CommonModel::Push(
            common,
            new kesp::ui::common::SetFieldCmd(
                common, kesp::ui::common::TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(layer)),
                kesp::ui::common::FieldAssetLayerShowWaveform, boost::any(true), boost::any(), nullptr));
    }
    ASSERT_TRUE(layer->WaveformIsVisible());
    ASSERT_TRUE(WaitForPreview(layer));
    EXPECT_FALSE(strip->Preview().isNull());
    Stack().undo();
    EXPECT_FALSE(layer->WaveformIsVisible());
    // Lets pending events run, so that the strip has caught up with the undo.
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip->Preview().isNull());
}

TEST_F(LayerStrips, AnotherAudioStreamDrawsTheWaveformAgain)
{
    ShowPanel(1400, 420);
    ASSERT_TRUE(WaitForPreview(layer));
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    kesp::ui::common::FieldChangeMsg stream;
    stream.type = kesp::ui::common::TypeMediaAsset;
    stream.id = media->ID();
    stream.object = std::static_pointer_cast<AbstractAsset>(media);
    stream.field = kesp::ui::common::FieldMediaAudioStream;
    {
        // The drawing that follows waits until the drop is checked.
        const zdtest::HeldThreadPool held;
        // The strip and the manager's cache are both checked right after this call, with no events
        // processed in between, so the drop must happen within Notify itself.
        model->Notify(stream);
        // The kept picture is dropped at once and drawn again from the stream.
        EXPECT_TRUE(strip->Preview().isNull());
        EXPECT_EQ(timeline->WaveformManager()->CachedWindows(media->ID()), 0u);
    }
    // The pool was released at the end of the block. The old picture is gone, so whatever this
    // wait finds is a new result.
    ASSERT_TRUE(WaitForPreview(layer));
    EXPECT_FALSE(strip->Preview().isNull());
}

TEST_F(LayerStrips, DoublingTheSpeedHalvesTheStripAndANarrowStripIsOnlyFilled)
{
    ShowPanel(1400, 420);
    layer->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    // The speed was set on the property directly, with no command or message, so the strip is
    // refreshed by hand. Its 50 frames become 25.
    timeline->RefreshAssetStrip(layer, true);
    EXPECT_EQ(timeline->StripOf(layer)->Length(), 25);

    // A strip of at most 30 pixels shows its fill only, even with a waveform or an error.
    QGraphicsRectItem row(0, 0, 100, 23);
    row.setTransform(QTransform::fromScale(0.5, 1.0)); // zoomed out: a frame is 20 pixels
    AssetLayerGraphicsItem narrow(&row);
    narrow.SetBrush(QBrush(QColor(10, 20, 30)));
    narrow.SetContent(1, 0, 0, 25.0);
    // White stands out from the dark fill, so any part of the preview that gets drawn fails the
    // pixel check.
    QPixmap white(30, 22);
    white.fill(Qt::white);
    QImage painted(narrow.boundingRect().size().toSize() + QSize(2, 2), QImage::Format_RGB32);
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            narrow.SetPreview(white, 0, 1.0);
        else
            narrow.SetError(QStringLiteral("Error generating preview: 'x'"));
        // Black differs from the fill as well, so a pixel that paint leaves out is also caught.
        painted.fill(Qt::black);
        QPainter painter(&painted);
        QStyleOptionGraphicsItem option;
        // There is no scene here to fill in the option, and its exposed area is empty by default.
        option.exposedRect = narrow.boundingRect();
        narrow.paint(&painter, &option, nullptr);
        // The painter has to finish before the image's pixels are read.
        painter.end();
        ASSERT_LE(narrow.boundingRect().width(), 30.0);
        for (int x = 0; x < int(narrow.boundingRect().width()); ++x)
            for (int y = 0; y < int(narrow.boundingRect().height()) - 1; ++y)
                ASSERT_EQ(painted.pixel(x, y), qRgb(10, 20, 30)) << variant << " " << x << " " << y;
    }
}

} // namespace

TEST_F(LayerStrips, ScrollingAsksForThePartThatComesIntoView)
{
    // The panel is narrow on purpose: the 50-frame layer must not fit, or there would be nothing
    // to scroll to.
    ShowPanel(500, 420);
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    ASSERT_TRUE(strip);
    ASSERT_TRUE(WaitForPreview(layer));
    ASSERT_LE(strip->PreviewFirstFrame(), 1);
    const double shownFrames = strip->PreviewLength();
    ASSERT_LT(shownFrames, 40.0) << "the layer reaches past the view";

    // Scrolled until frame 25 is at the left edge: the waveform from there is asked for once
    // the scrolling has settled.
    QScrollBar* bar = timeline->horizontalScrollBar();
    // The difference between two positions gives the width of 25 frames in pixels, whatever the
    // current scroll offset.
    const int step = int(timeline->ViewXOfFrame(25) - timeline->ViewXOfFrame(0));
    bar->setValue(bar->value() + step);
    // The first picture stays until the new one replaces it, so the wait looks at its first frame
    // instead of at whether a preview exists.
    for (int i = 0; i < 200 && strip->PreviewFirstFrame() < 20; ++i)
        QTest::qWait(25);
    // The picture may begin up to two frames before the view's left edge, but not after it, which
    // would leave a gap there.
    EXPECT_GE(strip->PreviewFirstFrame(), 23);
    EXPECT_LE(strip->PreviewFirstFrame(), 25);
    EXPECT_TRUE(strip->ErrorText().isEmpty());
}
