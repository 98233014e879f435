#pragma once

// A shot whose asset layer shows a 320 x 240, 25 fps, 40-frame video of a textured 48 x 48
// square on a dark grey ground, moving (4, 2) pixels a frame: its centre is at
// (64 + 4n, 84 + 2n) from the top left corner at frame n. The layer holds one tracker whose
// 64 x 64 feature sits on the square at frame 0.

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace zdtest {

/// Opens files through the media library; before each frame is read, `beforeRead(frame)` runs on
/// the reading thread, and the read fails when it answers false.
class HookedFramesMedia : public kesp::ledra::AbstractMediaBackend {
public:
    explicit HookedFramesMedia(std::function<bool(int frame)> beforeRead)
        : m_beforeRead(std::move(beforeRead))
    {
    }
    std::shared_ptr<kesp::ledra::MediaAssetReader> OpenReader(const std::wstring& path,
                                                              const std::wstring& lastPath) override
    {
        return std::make_shared<Reader>(tso::media::QvMediaBackend().OpenReader(path, lastPath), m_beforeRead);
    }

private:
    class Reader : public kesp::ledra::MediaAssetReader {
    public:
        Reader(std::shared_ptr<kesp::ledra::MediaAssetReader> inner, std::function<bool(int)> beforeRead)
            : m_inner(std::move(inner))
            , m_beforeRead(std::move(beforeRead))
        {
        }
        int Status() const override { return m_inner->Status(); }
        bool HasVideo() const override { return m_inner->HasVideo(); }
        bool HasAudio() const override { return m_inner->HasAudio(); }
        void Sleep() override { m_inner->Sleep(); }
        void Wake() override { m_inner->Wake(); }
        kesp::ledra::MediaInfo Info() const override { return m_inner->Info(); }
        bool ReadVideoFrame(int frame, kesp::ledra::VideoFramePixels& pixels) override
        {
            return m_beforeRead(frame) && m_inner->ReadVideoFrame(frame, pixels);
        }
        void SetDecodeThreads(int threads) override { m_inner->SetDecodeThreads(threads); }

    private:
        std::shared_ptr<kesp::ledra::MediaAssetReader> m_inner;
        std::function<bool(int)> m_beforeRead;
    };
    std::function<bool(int)> m_beforeRead;
};

/// Opens files through the media library; the readers fail every frame from `failFrom` on.
class FailingFramesMedia : public HookedFramesMedia {
public:
    explicit FailingFramesMedia(int failFrom)
        : HookedFramesMedia([failFrom](int frame) { return frame < failFrom; })
    {
    }
};

/// Writes the moving square's video (see above) to `path` with the encoder, lossless; with
/// `frames`, `width` and `height` a longer or larger one of the same square on the same path, for
/// as long as it stays in the picture. The encoder's errors, empty when it succeeded.
inline QString WriteMovingSquareVideo(const QString& path, int frames = 40, int width = 320, int height = 240)
{
    const QString ground =
        QStringLiteral("color=c=0x303030:s=%1x%2:r=25:d=%3").arg(width).arg(height).arg(frames / 25 + 1);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  ground,
                  "-f",
                  "lavfi",
                  "-i",
                  "testsrc=s=48x48:r=25",
                  "-filter_complex",
                  "[0][1]overlay=x='40+4*n':y='60+2*n':shortest=1",
                  "-frames:v",
                  QString::number(frames),
                  "-c:v",
                  "libx264",
                  "-qp",
                  "0",
                  "-pix_fmt",
                  "yuv420p",
                  path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QString::fromLocal8Bit(ffmpeg.readAllStandardError()) + QStringLiteral(" (the encoder failed)");
    return QString();
}

struct MovingSquareShot {
    static constexpr int kFrames = 40;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    /// The square's centre at frame n, with the origin at the frame's centre and y up, as in the
    /// layer's own space.
    static qvtl::matl::QvPoint2_32f Centre(int n)
    {
        return {64.0f + 4.0f * n - kWidth / 2.0f, kHeight / 2.0f - (84.0f + 2.0f * n)};
    }

    /// Writes the video; `media` opens it (the media library's backend when null).
    explicit MovingSquareShot(std::shared_ptr<kesp::ledra::AbstractMediaBackend> media = nullptr)
    {
        using namespace kesp::ledra;
        path = folder.Path("square.mp4");
        const QString failure = WriteMovingSquareVideo(path);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        asset = MediaAsset::Create(path.toStdWString());
        asset->Open(media ? media : std::make_shared<tso::media::QvMediaBackend>());
        project->Assets().All().PushBack(asset);
        layer = AssetLayer::Create(asset->ID(), L"Square", 0, kFrames, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        tracker = Tracker::Create(layer->ID(), L"Tracker 1", 64.0f, 16.0f);
        tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featurePosition", PropertyValue(Centre(0)));
        layer->Trackers().PushBack(tracker);
    }

    TempFolder folder;
    QString path;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ledra::MediaAsset> asset;
    std::shared_ptr<kesp::ledra::AssetLayer> layer;
    kesp::ledra::TrackerPtr tracker;
};

} // namespace zdtest
