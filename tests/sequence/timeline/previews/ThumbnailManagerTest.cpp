/*
 * Drives the thumbnail manager against a fake timeline view and checks which pictures arrive,
 * which frame they show and in what order. The view records its results in a vector owned by the
 * test. Pictures made on the worker reach the view through the event loop, so the tests run events
 * with WaitFor or processEvents, whereas a shot is answered inside the call. In the frame-coded
 * video red is twice the frame number, so a pixel tells which source frame was used.
 */
#include "timeline/previews/ThumbnailManager.h"

#include "RecordingMediaBackend.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kesp::ui::sequence::ThumbnailClient;
using kesp::ui::sequence::ThumbnailManager;
using kesp::ui::sequence::VisualPreviewActiveObject;

namespace {

// One result as the view received it. A waveform comes without a frame type and is stored as
// FirstFrame, so the type alone does not tell it from a picture.
struct Delivered {
    qvtl::QvID id = qvtl::QvID::Null();
    VisualPreviewActiveObject::FrameType type = VisualPreviewActiveObject::FirstFrame;
    QImage image;
    int first = 0, last = 0;
};

/// A timeline view as the manager sees it: its kind, assets and preview sizes, and the results.
class FakeView : public QObject, public ThumbnailClient {
public:
    FakeView(int kind, std::vector<Delivered>& delivered)
        : m_kind(kind)
        , m_delivered(delivered)
    {
    }
    // ThumbnailClient is not itself a QObject, so this hands out the QObject side of the same
    // view, whose destruction Qt can track.
    QObject* ThumbnailClientObject() override { return this; }
    int TimelineKind() const override { return m_kind; }
    const kesp::ledra::AssetList* PreviewAssets() const override { return &assets; }
    int VideoPreviewSize() const override { return videoSize; }
    int AudioPreviewSize() const override { return 1002; }
    void OnFrameExtracted(const qvtl::QvID& id, VisualPreviewActiveObject::FrameType type, const QImage& image,
                          int first, int last) override
    {
        m_delivered.push_back({id, type, image, first, last});
    }
    void OnWaveformExtracted(const qvtl::QvID& id, const QImage& image, int first, int last) override
    {
        m_delivered.push_back({id, VisualPreviewActiveObject::FirstFrame, image, first, last});
    }

    kesp::ledra::AssetList assets;
    int videoSize = 1002;

private:
    int m_kind;
    // A reference, so that results stay readable after the view is destroyed. The vector has to
    // outlive the view.
    std::vector<Delivered>& m_delivered;
};

class ThumbnailManaging : public zdtest::FrameCodedVideoTest {
protected:
    void SetUp() override
    {
        media = kesp::ledra::MediaAsset::Create(s_video.toStdWString());
        media->Open(std::make_shared<zdtest::RecordingMediaBackend>());
        view.assets.All().PushBack(media);
    }
    /// Waits until `count` results reached the view.
    bool WaitFor(std::size_t count)
    {
        // qWaitFor processes events while it polls, which is what lets queued results arrive. A
        // plain blocking wait on this thread would hold them back until the timeout.
        return QTest::qWaitFor([&] { return delivered.size() >= count; }, 30000);
    }

    std::vector<Delivered> delivered;
    // Takes a reference to the vector above, so it is built after it and destroyed before it. A
    // manager made in a test body is a local and is gone before this view.
    FakeView view{ThumbnailClient::VideoTimelineKind, delivered};
    std::shared_ptr<kesp::ledra::MediaAsset> media;
};

} // namespace

TEST(ThumbnailManagerTables, PreviewHeightsAndProxyDownsamples)
{
    // Of these sizes 1001 to 1003 have a height; 1000 and the values just outside the range, 999
    // and 1004, give 0.
    const std::pair<int, int> heights[] = {{1000, 0}, {1001, 23}, {1002, 55}, {1003, 120}, {999, 0}, {1004, 0}};
    for (const auto& [size, height] : heights)
        EXPECT_EQ(ThumbnailManager::PreviewHeight(size), height) << size;
    struct Row {
        double x, y;
        int downsample;
    };
    // The smaller of the two numbers decides, whichever axis it is on: 50 gives 1 and 25 gives 2,
    // while 60 on both axes still gives 0.
    const Row rows[] = {{100, 100, 0}, {50, 100, 1}, {100, 50, 1}, {25, 100, 2}, {100, 25, 2}, {60, 60, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(ThumbnailManager::ProxyDownsample(row.x, row.y), row.downsample) << row.x << " " << row.y;
}

TEST_F(ThumbnailManaging, AClipOfSpeedTwoFromFrameTenShowsFrameTwentyFirst)
{
    ThumbnailManager manager(nullptr, &view);
    auto clip = kesp::ledra::AssetVisualObject::Create(media);
    clip->SetFrames(0, 9);
    // The clip starts 10 frames into its source timeline, and the speed then scales that position:
    // (0 + 10) * 2 = source frame 20.
    clip->SetInstanceStart(10);
    clip->Properties()->SetStaticValue("speed", 2.0);
    // Mode 1 asks for the first frame alone, hence exactly one result. Mode 0, used in the next
    // test, asks for the first and the last.
    manager.ExtractFrames(1, clip, 25.0);
    ASSERT_TRUE(WaitFor(1));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, clip->ID());
    EXPECT_EQ(delivered[0].type, VisualPreviewActiveObject::FirstFrame);
    // A single frame has no range and reports -1 here, while a strip hands back the first and last
    // it was asked for.
    EXPECT_EQ(delivered[0].first, -1);
    ASSERT_FALSE(delivered[0].image.isNull());
    // Frame 20 of the file is red 40.
    EXPECT_NEAR(qRed(delivered[0].image.pixel(80, 60)), 40, 2);
}

TEST_F(ThumbnailManaging, WhichAskedFramesAndStripsArrive)
{
    ThumbnailManager manager(nullptr, &view);
    auto clip = kesp::ledra::AssetVisualObject::Create(media);
    clip->SetFrames(0, 49);
    manager.ExtractFrames(0, clip, 25.0);
    // Asked for after the two frames and expected third, so results have to keep the order of the
    // requests.
    manager.ExtractFilmStrip(clip, 0, QRectF(0, 0, 740, 55), 300, 0, 20, 25.0);
    ASSERT_TRUE(WaitFor(3));
    EXPECT_EQ(delivered[0].type, VisualPreviewActiveObject::FirstFrame);
    EXPECT_EQ(delivered[1].type, VisualPreviewActiveObject::LastFrame);
    // The clip's last frame is 49, so red is 2 * 49 = 98.
    EXPECT_NEAR(qRed(delivered[1].image.pixel(80, 60)), 98, 2);
    EXPECT_EQ(delivered[2].type, VisualPreviewActiveObject::FilmStrip);
    EXPECT_EQ(delivered[2].image.size(), QSize(300, 55));
    EXPECT_EQ(delivered[2].first, 0);
    EXPECT_EQ(delivered[2].last, 20);

    // A Small track: the strip has no height and arrives empty.
    view.videoSize = 1000;
    // The manager already exists when the size changes, so it has to ask the view for the size
    // again instead of keeping the one from its construction.
    manager.ExtractFilmStrip(clip, 0, QRectF(0, 0, 740, 10), 300, 0, 20, 25.0);
    ASSERT_TRUE(WaitFor(4));
    EXPECT_TRUE(delivered[3].image.isNull());
}

TEST_F(ThumbnailManaging, StillsAndShotsAnswerAsTheirKindsDo)
{
    const QString path = s_folder->Path("still.png");
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    auto still = kesp::ledra::ImageAsset::Create(path.toStdWString());
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", kesp::ledra::AudioVideoSettings());
    view.assets.All().PushBack(still);
    view.assets.All().PushBack(shot);
    ThumbnailManager manager(nullptr, &view);

    auto stillClip = kesp::ledra::AssetVisualObject::Create(still);
    manager.ExtractFrames(1, stillClip, 25.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty()) << "only 'first and last' asks for a still's picture";

    auto shotClip = kesp::ledra::AssetVisualObject::Create(shot);
    manager.ExtractFrames(2, shotClip, 25.0);
    // No events are run before this check, so both null results have to be delivered from inside
    // ExtractFrames.
    ASSERT_EQ(delivered.size(), 2u) << "a shot answers at once";
    EXPECT_EQ(delivered[0].type, VisualPreviewActiveObject::FirstFrame);
    EXPECT_EQ(delivered[1].type, VisualPreviewActiveObject::LastFrame);
    EXPECT_TRUE(delivered[0].image.isNull());
    EXPECT_TRUE(delivered[1].image.isNull());
    manager.ExtractFilmStrip(shotClip, 0, QRectF(0, 0, 100, 55), 100, 0, 5, 25.0);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[2].type, VisualPreviewActiveObject::FilmStrip);

    manager.ExtractFrames(0, stillClip, 25.0);
    ASSERT_TRUE(WaitFor(4));
    EXPECT_EQ(delivered[3].type, VisualPreviewActiveObject::FirstFrame);
    // The 30 x 30 picture is enlarged to the same height of 120 that video frames get.
    EXPECT_EQ(delivered[3].image.height(), 120);
}

TEST_F(ThumbnailManaging, ResultsAfterTheViewIsGoneAreDropped)
{
    int reached = 0;
    {
        // Declared before the view that writes to it, so it can still be counted once the view is
        // gone.
        std::vector<Delivered> lost;
        auto gone = std::make_unique<FakeView>(ThumbnailClient::VideoTimelineKind, lost);
        gone->assets.All().PushBack(media);
        ThumbnailManager manager(nullptr, gone.get());
        auto clip = kesp::ledra::AssetVisualObject::Create(media);
        clip->SetFrames(0, 49);
        manager.ExtractFrames(0, clip, 25.0);
        // Let the jobs finish on the worker, so their results wait in the event queue.
        QThread::msleep(500);
        // msleep runs no events, so finished results are still queued when the view dies, and
        // processEvents then gives them their chance to arrive. The manager is still alive with a
        // pointer to the destroyed view, so it has to notice the loss before it calls.
        gone.reset();
        QCoreApplication::processEvents();
        reached = int(lost.size());
    }
    EXPECT_EQ(reached, 0);
}

TEST_F(ThumbnailManaging, AnotherKindOfViewGetsAnInertManager)
{
    FakeView other(7, delivered);
    other.assets.All().PushBack(media);
    // For a kind the manager does not serve both worker objects are null, so ExtractFrames has to
    // return without using them and without answering the view.
    ThumbnailManager manager(nullptr, &other);
    EXPECT_EQ(manager.VisualObject(), nullptr);
    EXPECT_EQ(manager.AudioObject(), nullptr);
    auto clip = kesp::ledra::AssetVisualObject::Create(media);
    manager.ExtractFrames(0, clip, 25.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}
