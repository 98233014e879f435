// The bin's panes of composite shots, 3D models and their animations: descriptions of their
// settings and files, the shot's thumbnail from its stored picture or its pre-render, and the
// thumbnail clicks.

#include "common/application/KespApplication.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "media/AbstractMediaWidget.h"
#include "media/CompositionAssetTreeWidget.h"
#include "media/MediaPreviewer.h"
#include "media/Model3DAssetTreeWidget.h"
#include "prerender/ProgressLabels.h"
#include "support/FixedMediaBackend.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kesp;
using kesp::ui::media::AbstractMediaWidget;
using kesp::ui::media::CompositionAssetTreeWidget;
using kesp::ui::media::MediaPreviewer;
using kesp::ui::media::Model3DAnimationAssetTreeWidget;
using kesp::ui::media::Model3DAssetTreeWidget;

namespace {

// Builds a shot in memory, with no project or file behind it. The pane's length text comes from
// frames and rate, so 250 frames at 25 fps read as ten seconds. The sample rate is given in hertz
// and turned into the settings' own value here.
std::shared_ptr<ledra::CompositionAsset> Shot(int width, int height, double rate, int frames, int hertz)
{
    ledra::AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameRate(rate);
    settings.SetFrameCount(frames);
    settings.SetAudioSampleRate(ledra::AudioVideoSettings::AudioSampleRateFromValue(hertz));
    return ledra::CompositionAsset::Create(L"Shot", settings);
}

// Each call makes a new previewer, so no request or picture carries over from one pane to the
// next. The size is the box a pre-render's frame is fitted into; the expected sizes in the tests
// below are worked out from it and change with it.
std::shared_ptr<MediaPreviewer> BinPreviewer()
{
    auto previewer = std::make_shared<MediaPreviewer>();
    previewer->SetPreviewSize(QSize(106, 60));
    previewer->SetAspectRatioMode(Qt::KeepAspectRatio);
    return previewer;
}

// The image is measured in device pixels, not in the label's layout units. At a screen ratio of 2
// a 60 high thumbnail gives an image 120 high, which is why the tests multiply their sizes by the
// ratio.
QImage Shown(const AbstractMediaWidget& pane) { return pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage(); }

// The ratio must be the one of the pane under test, since a picture loaded for another ratio may
// differ in size. The tests convert both sides to ARGB32 before comparing, because images of
// different formats compare unequal even when they look the same.
QImage ShotPicture(double ratio)
{
    return ui::common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/file-comp-preview.png"), ratio)
        .toImage();
}

} // namespace

TEST(ShotPaneTest, DescriptionsOfTheShotsSettings)
{
    // One row per frame rate. The timecode counts whole frame numbers, not real seconds: 300
    // frames at 29.97 fps last about 10.01 seconds but read 00:00:10:00, as 30 frames fill one
    // timecode second. In the same way 240 frames at 23.976 fps count 24 to the second and give
    // ten.
    struct Case {
        double rate;
        int frames;
        int hertz;
        QString text;
    };
    const Case cases[] = {
        {29.97002997, 300, 48000, "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps, stereo @ 48000Hz"},
        {23.976023976, 240, 48000, "1920 x 1080 pixels\n00:00:10:00 @ 23.976fps, stereo @ 48000Hz"},
        {30.0, 300, 44100, "1920 x 1080 pixels\n00:00:10:00 @ 30fps, stereo @ 44100Hz"},
        {25.0, 50, 48000, "1920 x 1080 pixels\n00:00:02:00 @ 25fps, stereo @ 48000Hz"},
    };
    for (const Case& c : cases) {
        const auto shot = Shot(1920, 1080, c.rate, c.frames, c.hertz);
        // The text is checked without a widget first, so a wrong description can be told from a
        // pane that fails to show a right one. The rate printed on failure names the row.
        EXPECT_EQ(CompositionAssetTreeWidget::Describe(*shot), c.text) << c.rate;
        // The real pane shows the same in preview mode.
        CompositionAssetTreeWidget pane(shot, BinPreviewer(), nullptr);
        pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
        EXPECT_EQ(pane.Description()->text(), c.text) << c.rate;
        EXPECT_EQ(pane.height(), 68);
        // Going back to list mode must undo the preview layout: the pane shrinks from 68 to 23 and
        // the description goes.
        pane.SetDisplayMode(AbstractMediaWidget::ListMode);
        EXPECT_EQ(pane.height(), 23);
        // The pane is not shown in this test, so isVisible would be false in both modes. isHidden
        // tells whether the label itself was hidden, which is what the mode decides.
        EXPECT_TRUE(pane.Description()->isHidden());
    }
}

TEST(ShotPaneTest, AStoredThumbnailIsScaledToThePreviewHeightAndNeverAnimates)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("thumb.png");
    // The picture is 2:1 while the shot is 16:9, so the result shows which shape is followed. 100
    // pixels of height become 60, and 200 of width become 120, wider than the previewer's 106:
    // only the height is bound here.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 120, 230));
    ASSERT_TRUE(picture.save(path));

    const auto shot = Shot(1920, 1080, 25.0, 250, 48000);
    shot->SetThumbnailPath(path.toStdWString());
    const auto previewer = BinPreviewer();
    // The spy is set up before the pane enters preview mode, so that an answer to a request made
    // during the switch would be counted too. It counts the previewer's answers, and a pane with a
    // stored thumbnail should cause none.
    QSignalSpy requests(previewer.get(), &MediaPreviewer::CompositionFrameReady);
    CompositionAssetTreeWidget pane(shot, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    ASSERT_NE(pane.Thumbnail(), nullptr);
    const double ratio = pane.devicePixelRatioF();
    const QImage shown = Shown(pane);
    // Scaled to int(60 x ratio) high, the width following the picture's shape.
    EXPECT_EQ(shown.height(), int(60 * ratio));
    EXPECT_EQ(shown.width(), int(120 * ratio));
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(10, 120, 230));
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    EXPECT_FALSE(pane.IsLoadingPreview());

    // A thumbnail file that is gone shows the offline picture, neither the picture nor the
    // shot's own, and asks the previewer nothing.
    shot->SetThumbnailPath(folder.filePath("gone.png").toStdWString());
    // The shot's path has changed under the pane, and the test asks for the reload itself instead
    // of relying on the setter to reach the pane.
    pane.Refresh();
    const QImage offline = Shown(pane);
    ASSERT_FALSE(offline.isNull());
    // Two checks rule out two wrong pictures: the size differs from that of the thumbnail loaded
    // before, so a stale one is noticed, and the pixels differ from the shot's own placeholder.
    EXPECT_NE(offline.size(), shown.size());
    EXPECT_NE(offline.convertToFormat(QImage::Format_ARGB32),
              ShotPicture(ratio).convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    // Runs the event loop for a moment. Without it, an answer that was still queued would be
    // missed and the zero count below would prove little.
    QTest::qWait(20);
    EXPECT_EQ(requests.count(), 0);

    // A new thumbnail file told in list mode changes nothing; in preview mode it shows.
    const QString second = folder.filePath("second.png");
    QImage red(100, 100, QImage::Format_ARGB32);
    red.fill(qRgb(220, 30, 30));
    ASSERT_TRUE(red.save(second));
    shot->SetThumbnailPath(second.toStdWString());
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    // The label must still hold the offline picture after this call, although the path already
    // names a readable file. The same call is made again after the switch to preview mode, and
    // there the red picture has to appear.
    pane.OnFieldChanged(2627);
    EXPECT_EQ(Shown(pane), offline);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    pane.OnFieldChanged(2627);
    const QImage square = Shown(pane);
    // A square file stays square, 60 x 60 at ratio 1. The first thumbnail was twice as wide as
    // high, so the size alone tells the two apart.
    EXPECT_EQ(square.size(), QSize(int(60 * ratio), int(60 * ratio)));
    EXPECT_EQ(QColor(square.pixel(5, 5)), QColor(220, 30, 30));
}

TEST(ShotPaneTest, APreRenderWithVideoAnimatesThePlaceholderUntilItsFrameArrives)
{
    const auto shot = Shot(1920, 1080, 25.0, 250, 48000);
    const auto record = ledra::AssetProxy::Create();
    // The record is made complete before it is attached: state, then video, then the link to the
    // shot. The pane built later finds all of it in place on its first look.
    record->SetState(ledra::AssetProxy::ProxyState_Ready);
    auto video = ledra::MediaAsset::Create(L"/cache/shot_prerender.mp4");
    ledra::MediaInfo info;
    info.hasVideo = true;
    info.width = 192;
    info.height = 108;
    info.frameRate = 25.0;
    info.frameCount = 10;
    // The media is handed in ready-made with a single fill colour, so the frame that reaches the
    // label can be recognised by that colour and no video has to be decoded.
    video->Open(std::make_shared<zdtest::FixedMedia>(info, zdtest::FixedMedia::Fill({250, 200, 0})));
    record->SetVideoAsset(video, nullptr);
    ledra::SetPreRender(*shot, record);
    // A stop here points to the setup. Without video in the record, the pane would have no frame
    // to wait for and the test would only end at the long wait below.
    ASSERT_TRUE(record->HasVideo());

    const auto previewer = BinPreviewer();
    CompositionAssetTreeWidget pane(shot, previewer, nullptr);
    // What the bin's tree does with the previewer's answers.
    QObject::connect(
        previewer.get(), &MediaPreviewer::CompositionFrameReady, &pane,
        [&pane](const ledra::CompositionAssetPtr&, int, int, const QImage& preview) { pane.ShowPreview(preview); });
    // Connected after the slot that shows the frame. Direct connections run in the order they were
    // made, so when the signal comes on the pane's thread and the count reaches one, the pane has
    // already been given the image.
    QSignalSpy frames(previewer.get(), &MediaPreviewer::CompositionFrameReady);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    const double ratio = pane.devicePixelRatioF();
    // No events are processed between the mode switch and these checks, so a queued answer cannot
    // have arrived yet. The pane must show the shot's picture and animate it right away.
    EXPECT_TRUE(pane.IsLoadingPreview());
    EXPECT_TRUE(pane.Thumbnail()->IsAnimated());
    EXPECT_EQ(Shown(pane).convertToFormat(QImage::Format_ARGB32),
              ShotPicture(ratio).convertToFormat(QImage::Format_ARGB32));
    // The limit is generous for slow machines; the wait ends as soon as the first answer is
    // counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000));
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    const QImage shown = Shown(pane);
    // 192 x 108 fitted into 106 x 60: 106 x 60 at ratio 1 (each side times the ratio).
    EXPECT_EQ(shown.size(), QSize(int(std::lround(106 * ratio)), int(std::lround(60 * ratio))));
    EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(250, 200, 0));
    // The previewer drops its work first, and only then is the record taken off the shot, so the
    // video is not withdrawn while a request for it may still be open.
    previewer->Clear();
    ledra::SetPreRender(*shot, nullptr);
}

TEST(ShotPaneTest, WithoutThumbnailOrPreRenderTheShotsPictureShows)
{
    const auto shot = Shot(1280, 720, 25.0, 250, 48000);
    const auto previewer = BinPreviewer();
    QSignalSpy frames(previewer.get(), &MediaPreviewer::CompositionFrameReady);
    CompositionAssetTreeWidget pane(shot, previewer, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    EXPECT_EQ(Shown(pane).convertToFormat(QImage::Format_ARGB32),
              ShotPicture(pane.devicePixelRatioF()).convertToFormat(QImage::Format_ARGB32));
    // With neither a stored picture nor a pre-render there is no frame on its way, so an animation
    // would run without end.
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    // A previewer error shows the same picture.
    pane.ShowErrorPreview();
    EXPECT_EQ(Shown(pane).convertToFormat(QImage::Format_ARGB32),
              ShotPicture(pane.devicePixelRatioF()).convertToFormat(QImage::Format_ARGB32));
    QTest::qWait(20);
    EXPECT_EQ(frames.count(), 0);
}

namespace {

/// An OBJ of three groups, each one box of six quads.
void WriteThreeBoxes(const QString& path)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only, and the calling test goes on. The missing
    // file then shows up when the model is read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text;
    for (int box = 0; box < 3; ++box) {
        text += "g part" + QByteArray::number(box) + '\n';
        // The three low bits of i choose the signs of x, y and z, and each box is moved 4 along x.
        // For i = 5 in box 2, the bits 101 give x = 1 + 8 = 9, y = -1, z = 1. The boxes are 2
        // wide, so they do not touch.
        for (int i = 0; i < 8; ++i)
            text += "v " + QByteArray::number((i & 1 ? 1 : -1) + box * 4) + ' ' + QByteArray::number(i & 2 ? 1 : -1)
                + ' ' + QByteArray::number(i & 4 ? 1 : -1) + '\n';
        // Corner numbers start at 1, as OBJ wants, so corner 5 is i = 4. Vertex numbers run on
        // through the whole file instead of restarting in each group, hence the step of 8 per box:
        // the first quad of box 1 is written as 13 14 16 15.
        const int quads[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {2, 4, 8, 6}, {1, 5, 7, 3}, {3, 7, 8, 4}, {1, 2, 6, 5}};
        for (const auto& q : quads) {
            text += 'f';
            for (int corner : q)
                text += ' ' + QByteArray::number(corner + box * 8);
            text += '\n';
        }
    }
    // A failed write returns -1 and a short one fewer bytes, so both end here.
    ASSERT_EQ(file.write(text), text.size());
}

} // namespace

TEST(ShotPaneTest, ThePrimarySwitchTheRingAndThePropertiesButtonFollowTheShot)
{
    const auto shot = Shot(1920, 1080, 25.0, 250, 48000);
    CompositionAssetTreeWidget pane(shot, BinPreviewer(), nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    pane.show();
    // The pane has to be on screen for the isVisible checks further down, since a child of a
    // window that is not shown counts as invisible whatever its own state.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* primary = pane.findChild<QToolButton*>("toolButtonPrimary");
    auto* properties = pane.findChild<QToolButton*>("toolButtonProperties");
    auto* ring = pane.findChild<ui::prerender::PreRenderProgressLabel*>("labelPreRenderProgress");
    ASSERT_TRUE(primary && properties && ring);
    EXPECT_EQ(primary->toolTip(), "Set primary composite shot for Zavora integration");
    EXPECT_EQ(properties->toolTip(), "Show Properties");
    EXPECT_TRUE(primary->isCheckable());

    // The switch shows the flag without asking for a change; a click asks for the other state.
    std::vector<std::pair<std::shared_ptr<ledra::CompositionAsset>, bool>> asked;
    QObject::connect(&pane, &CompositionAssetTreeWidget::SetPrimary, &pane,
                     [&asked](const std::shared_ptr<ledra::CompositionAsset>& asset, bool isPrimary) {
                         asked.emplace_back(asset, isPrimary);
                     });
    EXPECT_FALSE(primary->isChecked());
    shot->SetPrimary(true);
    pane.OnFieldChanged(2624);
    EXPECT_TRUE(primary->isChecked());
    // Showing the shot's state must not come back as a request, or each update from the shot would
    // ask to change the shot again.
    EXPECT_TRUE(asked.empty());
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, shot);
    // The shot is primary at the time of the click, so the request is for false. The pane reports
    // the wish through its signal, and the shot is compared by pointer, not by name.
    EXPECT_FALSE(asked[0].second);

    // The ring shows only while the shot has a pre-render, with its progress.
    EXPECT_FALSE(ring->isVisible());
    const auto record = ledra::AssetProxy::Create();
    record->SetState(ledra::AssetProxy::ProxyState_InProgress);
    ledra::SetPreRender(*shot, record);
    pane.OnFieldChanged(2625);
    EXPECT_TRUE(ring->isVisible());
    // The progress is set on the record, which the shot already holds; the pane reads it from
    // there when told.
    record->SetProgress(42);
    pane.OnFieldChanged(2626);
    EXPECT_EQ(ring->Percentage(), 42);
    ledra::SetPreRender(*shot, nullptr);
    pane.OnFieldChanged(2625);
    EXPECT_FALSE(ring->isVisible());
    pane.OnFieldChanged(2626); // no record: nothing to show
    // With the record gone, the update leaves the last value alone: it neither resets the hidden
    // ring to 0 nor reads through a null record.
    EXPECT_EQ(ring->Percentage(), 42);

    // The properties button of a shot whose template may be edited asks for its settings; the
    // pane of a locked template has none.
    std::vector<std::shared_ptr<ledra::AbstractAsset>> settings;
    QObject::connect(&pane, &CompositionAssetTreeWidget::ShowProperties, &pane,
                     [&settings](const std::shared_ptr<ledra::AbstractAsset>& asset) { settings.push_back(asset); });
    ASSERT_TRUE(properties->isVisible());
    QTest::mouseClick(properties, Qt::LeftButton);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0], shot);
    const auto locked = Shot(640, 360, 25.0, 25, 48000);
    // Locked before the pane is built, so the pane meets a template that cannot be edited from the
    // start.
    locked->Template().SetEditable(false);
    CompositionAssetTreeWidget lockedPane(locked, BinPreviewer(), nullptr);
    lockedPane.show();
    // Needed for the check to mean anything: before the window is shown, the button would be
    // invisible for an editable template too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lockedPane));
    EXPECT_FALSE(lockedPane.findChild<QToolButton*>("toolButtonProperties")->isVisible());
}

TEST(ShotPaneTest, ThePrimarySwitchDrawsAStarFilledWhileTheShotIsPrimary)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    // A scope guard: the pointer is null, but a shared_ptr given a deleter runs it anyway when the
    // last owner goes. The style sheet is removed even if an ASSERT leaves the test early, and
    // only after the pane, which is declared later and so destroyed first.
    const std::shared_ptr<void> plain(nullptr, [](void*) { qApp->setStyleSheet(QString()); });
    const auto shot = Shot(1920, 1080, 25.0, 250, 48000);
    CompositionAssetTreeWidget pane(shot, BinPreviewer(), nullptr);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* primary = pane.findChild<QToolButton*>("toolButtonPrimary");
    ASSERT_TRUE(primary);
    // The star's pixels: the style's grey of a switch at rest.
    const auto starPixels = [primary] {
        // grab paints the button anew at each call, so there is no need to wait for a repaint
        // after the shot changes.
        const QImage shown = primary->grab().toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // Each channel may be up to 11 away from 170, that is 159 to 181. This takes in
                // slightly blended pixels but leaves out fainter edge pixels and the background.
                count +=
                    std::abs(c.red() - 170) < 12 && std::abs(c.green() - 170) < 12 && std::abs(c.blue() - 170) < 12;
            }
        return count;
    };
    const int outline = starPixels();
    shot->SetPrimary(true);
    pane.OnFieldChanged(2624);
    const int filled = starPixels();
    EXPECT_GT(outline, 0) << "the outline shows while the shot is not primary";
    // Filling must add more than a quarter to the count, so small drawing differences do not pass:
    // with 80 outline pixels, more than 100 are needed.
    EXPECT_GT(filled, outline + outline / 4) << "the filled star while it is";
}

TEST(ModelPaneTest, FacesAndTheRootsOwnTransformGroupsAreCounted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("boxes.obj");
    WriteThreeBoxes(path);
    std::shared_ptr<ledra::Model3DAsset> model;
    try {
        model = ledra::Model3DAsset::Create(path.toStdWString(), *ledra::Model3DImportOptions::Create());
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(model->RootGroup());
    // A reference into the root group, so the model must stay alive while it is used. The new
    // group below is appended to a child and leaves this list at three.
    const auto& children = model->RootGroup()->ChildGroups();
    ASSERT_EQ(children.size(), 3u);
    // Two of three with a transform of their own; the third's grandchild has one, which does
    // not count.
    children[0]->SetUseIndividualTransform(true);
    children[1]->SetUseIndividualTransform(true);
    // Set explicitly on all three children, so the count of two does not hang on what the import
    // chooses by default.
    children[2]->SetUseIndividualTransform(false);
    auto grandchild = ledra::Model3DGroup::Create(L"inner");
    grandchild->SetUseIndividualTransform(true);
    children[2]->AppendChildGroup(grandchild);
    // Eighteen quads, two triangles each.
    EXPECT_EQ(Model3DAssetTreeWidget::Describe(*model), "36 face(s)\n2 transform group(s)");

    // A record with nothing read: no faces, no groups.
    EXPECT_EQ(Model3DAssetTreeWidget::Describe(*ledra::Model3DAsset::Create(L"/models/later.obj")),
              "0 face(s)\n0 transform group(s)");

    Model3DAssetTreeWidget pane(model, nullptr);
    EXPECT_EQ(pane.objectName(), "Model3DAssetTreeWidget");
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    EXPECT_EQ(pane.height(), 68);
    EXPECT_EQ(pane.Description()->text(), "36 face(s)\n2 transform group(s)");
    EXPECT_FALSE(Shown(pane).isNull());
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    // A click on a model's thumbnail offers nothing.
    QSignalSpy relink(&pane, &AbstractMediaWidget::RelinkAsset);
    pane.show();
    // The animation's pane further down emits RelinkAsset for the same click when its file is
    // gone; a model's pane must stay silent.
    QTest::mouseClick(pane.Thumbnail(), Qt::LeftButton);
    EXPECT_EQ(relink.count(), 0);
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_EQ(pane.height(), 23);
    EXPECT_TRUE(pane.Thumbnail()->isHidden());
}

TEST(ModelPaneTest, AnimationDescriptionsFollowTheFilesStatus)
{
    // Only status 0 uses the frames and the rate. Rows 1, 2 and 5 carry the same valid numbers as
    // the first row, which shows that the status decides before them, and a status without a text
    // of its own gives an empty description.
    struct Case {
        int status;
        int frames;
        double rate;
        QString text;
    };
    const Case cases[] = {
        {0, 120, 24.0, "00:00:05:00 @ 24fps"},
        {0, 120, 29.97002997, "00:00:04:00 @ 29.97fps"},
        {0, 240, 23.976023976, "00:00:10:00 @ 23.976fps"},
        {1, 120, 24.0, "File Not Found"},
        {2, 120, 24.0, "File Error"},
        {5, 120, 24.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model3DAnimationAssetTreeWidget::Describe(c.status, c.frames, c.rate), c.text) << c.status;
}

TEST(ModelPaneTest, AnAnimationWhoseFileIsGoneShowsItAndAClickAsksForANewFile)
{
    const auto animation = ledra::Model3DAnimationAsset::Create(L"/models/gone/walker.gltf");
    // The path leads nowhere, so the status is already Missing after Create. Checking it first
    // separates a wrong status from a wrong display.
    ASSERT_EQ(animation->Status(), ledra::Model3DAnimationAsset::Status_Missing);
    Model3DAnimationAssetTreeWidget pane(animation, nullptr);
    EXPECT_EQ(pane.objectName(), "Model3DAnimationAssetTreeWidget");
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    EXPECT_EQ(pane.Description()->text(), "File Not Found");
    EXPECT_FALSE(Shown(pane).isNull());
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());
    QSignalSpy relink(&pane, &AbstractMediaWidget::RelinkAsset);
    pane.show();
    QTest::mouseClick(pane.Thumbnail(), Qt::LeftButton);
    // One click gives exactly one request for a new file. The pane only asks; nothing in this test
    // supplies a file or changes the animation.
    EXPECT_EQ(relink.count(), 1);
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_EQ(pane.height(), 23);
    EXPECT_TRUE(pane.Description()->isHidden());
}
