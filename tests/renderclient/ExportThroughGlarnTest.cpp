/*
 * Renders one shot, a half-transparent red plane over nothing, through the export pipeline and
 * checks what comes out: a shared-memory preview, PNG files and an MP4. Each test builds its own
 * shot and temporary folder, joins a delegate that writes to a renderer that draws, then calls
 * Begin, RenderFrame for successive frames, and Finish or Abort. Output is examined only after
 * that, except for the preview, which a second run of this program reads while the exporter is
 * still alive. The GLEW header stays first because it refuses to compile after another GL header.
 */
#include <GL/glew.h>

#include "support/HalfRedPlaneShot.h"
#include "support/TempFolder.h"

#include "engines/glarn/Glarn.h"
#include "engines/tovel/Tovel.h"
#include "exporter/writers/ImageSequenceExportDelegate.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "renderclient/Exporter.h"
#include "renderclient/GlarnExportRenderer.h"

#include "support/ThisProgram.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace kesp::ui::exporter;

namespace {

constexpr int kWidth = zdtest::HalfRedPlaneShot::kWidth;
constexpr int kHeight = zdtest::HalfRedPlaneShot::kHeight;

// The plane in the shot's centre.
using Shot = zdtest::HalfRedPlaneShot;

// Bounds are half-open, so the plane covers 32 x 24 pixels: x = 16 and x = 47 are inside, x = 48
// is not.
bool InsidePlane(int x, int y) { return x >= 16 && x < 48 && y >= 12 && y < 36; }

constexpr const char* kPreviewKey = "ZD_GLARN_PREVIEW_KEY";

/// Ten RGBA PNG frames of the shot's size, "f00.png" on, in the folder's "png".
ImageSequenceExportDelegate::Settings RgbaPngFrames(const zdtest::TempFolder& folder)
{
    ImageSequenceExportDelegate::Settings s;
    s.format = ImageSequenceExportDelegate::PNG;
    s.width = kWidth;
    s.height = kHeight;
    s.channels = 1;
    // The tests render between one and five of these ten frames, so the files to expect follow
    // from the RenderFrame calls, not from this count.
    s.frameCount = 10;
    s.directory = folder.Path("png");
    s.prefix = "f";
    return s;
}

} // namespace

// Child: reads the preview as the editor does (RGB rows top-down) and prints probe pixels.
TEST(ExportThroughGlarnChild, DISABLED_ReadPreview)
{
    QSharedMemory segment(qEnvironmentVariable(kPreviewKey));
    ASSERT_TRUE(segment.attach(QSharedMemory::ReadOnly));
    ASSERT_TRUE(segment.lock());
    // This image only wraps the segment's memory, with rows of 96 bytes and no padding. The deep
    // copy has to be taken before unlock, or the pixels could change while they are probed.
    const QImage image(static_cast<const uchar*>(segment.constData()), 32, 24, 32 * 3, QImage::Format_RGB888);
    const QImage copy = image.copy();
    segment.unlock();
    QByteArray line;
    // The first and last points lie inside the halved plane, the middle two outside it; the parent
    // compares the colours in this same order.
    for (const QPoint p : {QPoint(12, 10), QPoint(2, 2), QPoint(30, 22), QPoint(20, 15)}) {
        const QRgb c = copy.pixel(p);
        line += QByteArray::number(qRed(c)) + "," + QByteArray::number(qGreen(c)) + "," + QByteArray::number(qBlue(c))
            + ";";
    }
    printf("PREVIEW:%s\n", line.constData());
    // Output to a pipe is buffered, so the flush sends the answer to the waiting parent at once.
    fflush(stdout);
}

TEST(ExportThroughGlarn, PreviewOfTheRenderReadByAnotherProcess)
{
    Shot shot;
    zdtest::TempFolder folder;
    ImageSequenceExportDelegate::Settings s;
    s.width = kWidth;
    s.height = kHeight;
    s.frameCount = 10;
    s.directory = folder.Path("png");
    auto delegate = std::make_shared<ImageSequenceExportDelegate>(s);
    auto renderer = std::make_shared<GlarnExportRenderer>(shot.engine, shot.composition);
    Exporter exporter(25.0, 10, delegate, renderer, nullptr);
    // This id names the preview on both sides: InitPreview receives it, and its string form
    // reaches the child as the key to attach to.
    const QUuid task = QUuid::createUuid();
    QString error;
    ASSERT_TRUE(exporter.InitPreview(task, 32, 24, &error)) << error.toStdString();
    QSignalSpy previews(&exporter, &Exporter::HasPreview);
    ASSERT_TRUE(exporter.Begin(&error));
    ASSERT_TRUE(exporter.RenderFrame(0, true, &error)) << error.toStdString();
    // No event loop runs in between, so the signal must have been emitted by the time RenderFrame
    // returns.
    EXPECT_EQ(previews.count(), 1);
    QProcess child;
    ASSERT_TRUE(
        zdtest::StartThisProgram(child, "ExportThroughGlarnChild.DISABLED_ReadPreview", kPreviewKey, task.toString()));
    // The half-size preview, over black: the plane (now 8..24 x 6..18) is half-opaque red.
    EXPECT_EQ(zdtest::MarkedAnswer(child, "PREVIEW:", 20000), "128,0,0;0,0,0;0,0,0;128,0,0;");
    child.waitForFinished(20000);
    ASSERT_TRUE(exporter.Finish(&error));
}

TEST(ExportThroughGlarn, PngHoldsStraightAlphaOfTheRender)
{
    Shot shot;
    zdtest::TempFolder folder;
    auto delegate = std::make_shared<ImageSequenceExportDelegate>(RgbaPngFrames(folder));
    auto renderer = std::make_shared<GlarnExportRenderer>(shot.engine, shot.composition);
    Exporter exporter(25.0, 10, delegate, renderer, nullptr);
    QString error;
    ASSERT_TRUE(exporter.Begin(&error));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(exporter.RenderFrame(frame, false, &error)) << error.toStdString();
    ASSERT_TRUE(exporter.Finish(&error)) << error.toStdString();
    // The last frame rendered is the one read, so Finish must have completed its file.
    const QImage image(folder.Path("png/f02.png"));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // Half opacity gives 0.5 * 255 = 127.5, hence alpha 128 within 1. Red must stay near 255:
    // premultiplied colour would read about 128 and fail. Where alpha is 0 the colour is not
    // compared.
    for (const QPoint p : {QPoint(20, 15), QPoint(40, 30), QPoint(2, 2), QPoint(60, 44), QPoint(32, 40)}) {
        const QRgb got = image.pixel(p);
        // Straight colour: full red at half coverage inside, nothing outside; ±1 for rounding.
        const int alpha = InsidePlane(p.x(), p.y()) ? 128 : 0;
        EXPECT_NEAR(qAlpha(got), alpha, 1) << p.x() << "," << p.y();
        if (alpha) {
            EXPECT_NEAR(qRed(got), 255, 2);
            EXPECT_NEAR(qGreen(got), 0, 1);
        }
    }
}

TEST(ExportThroughGlarn, Mp4HoldsTheRenderOverBlack)
{
    Shot shot;
    zdtest::TempFolder folder;
    const QString path = folder.Path("shot.mp4");
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = kWidth;
    v.height = kHeight;
    v.profile = 2;
    v.level = 15;
    v.bitrateMode = 0;
    v.bitrate = 2000000;
    v.frameRate = 25.0;
    MP4ExportDelegate::AAC_AudioSettings a;
    a.bitrate = 128000;
    auto delegate = std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
    auto audio = kesp::tovel::Tovel::Create();
    auto exporter = Exporter::Create(shot.project, shot.composition, delegate, shot.engine, audio);
    QString error;
    ASSERT_TRUE(exporter->Begin(&error));
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(exporter->RenderFrame(frame, false, &error)) << error.toStdString();
    ASSERT_TRUE(exporter->Finish(&error)) << error.toStdString();
    ASSERT_EQ(exporter->Delegate()->Finish(), 0);
    // The shot has no sound: its AAC stream holds the silence of its 10 frames.
    QProcess probe;
    // Prints one bare codec name per line; simplified() then joins the lines with a space. If the
    // tool cannot be started, waitForFinished returns false and the test fails.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.readAllStandardOutput().simplified(), "h264 aac");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray decoded = ffmpeg.readAllStandardOutput();
    // Exactly ten frames of three bytes per pixel: a lost or an extra frame changes the size.
    ASSERT_EQ(decoded.size(), kWidth * kHeight * 3 * 10);
    // Red at half opacity over black is (128, 0, 0) inside the plane, black outside.
    double sum = 0;
    for (int i = 0; i < decoded.size(); ++i) {
        // The remainder drops the frame number, as the plane stands still. In a 64 x 48 frame,
        // byte 12156 is pixel 4052, which is 980 in the second frame: x = 20, y = 15, red channel,
        // so 128 is expected.
        const int pixel = (i / 3) % (kWidth * kHeight);
        const int expected = (i % 3 == 0 && InsidePlane(pixel % kWidth, pixel / kWidth)) ? 128 : 0;
        // Without the cast, a signed char would turn 128 into -128.
        const double d = double(std::uint8_t(decoded[i])) - expected;
        sum += d * d;
    }
    // H.264 is lossy, so the error is judged as a whole: 38 dB allows a mean squared error of
    // about 10.3, some 3 levels per byte. An exact match divides by zero, giving infinity, which
    // passes.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / decoded.size()));
    EXPECT_GE(psnr, 38.0);
}

// The renderer hands each frame's pixels over one render later: every file still holds its own
// frame (the plane where it stood when that frame rendered), the last one included; an export
// aborted with a frame still on its way never writes that frame.
TEST(ExportThroughGlarn, FramesReadAheadReachTheirOwnFilesInOrder)
{
    // Pixel centres, y down. Each differs from the others, so swapped frames are noticed, and each
    // keeps the plane wholly in the picture: {16, 12} touches the top left corner, {48, 36} the
    // bottom right.
    const std::array<std::array<int, 2>, 5> centres = {{{32, 24}, {20, 14}, {44, 30}, {16, 12}, {48, 36}}};
    struct Row {
        int frames; // rendered before the export ends
        bool abort;
    };
    // The single-frame row has no later render to bring its pixels out, so Finish alone must
    // deliver them.
    for (const Row row : {Row{5, false}, Row{1, false}, Row{3, true}}) {
        SCOPED_TRACE(testing::Message() << row.frames << " frames" << (row.abort ? ", aborted" : ""));
        Shot shot;
        const auto layer = shot.composition->Layers().At(0);
        zdtest::TempFolder folder;
        auto delegate = std::make_shared<ImageSequenceExportDelegate>(RgbaPngFrames(folder));
        auto renderer = std::make_shared<GlarnExportRenderer>(shot.engine, shot.composition);
        Exporter exporter(25.0, 10, delegate, renderer, nullptr);
        QString error;
        ASSERT_TRUE(exporter.Begin(&error));
        for (int frame = 0; frame < row.frames; ++frame) {
            // The layer's position is its centre's offset from the shot's, y up.
            const auto& c = centres[std::size_t(frame)];
            // Centre {20, 14} becomes (20 - 32, 24 - 14) = (-12, 10). The move comes before this
            // frame's render but while the previous frame may still be on its way, so pixels taken
            // too late would show the wrong place.
            layer->Properties()->SetStaticValue("position",
                                                kesp::ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{
                                                    float(c[0] - kWidth / 2), float(kHeight / 2 - c[1]), 0.0f}));
            ASSERT_TRUE(exporter.RenderFrame(frame, false, &error)) << error.toStdString();
        }
        if (row.abort)
            ASSERT_TRUE(exporter.Abort(&error)) << error.toStdString();
        else
            ASSERT_TRUE(exporter.Finish(&error)) << error.toStdString();
        // After an abort at three frames, f00 and f01 may exist and are checked if they do; f02
        // must not.
        const int written = row.abort ? row.frames - 1 : row.frames;
        for (int frame = 0; frame < written; ++frame) {
            const QString file = folder.Path(QString("png/f%1.png").arg(frame, 2, 10, QChar('0')));
            // An abort may drop writes that had not started.
            if (row.abort && !QFileInfo::exists(file))
                continue;
            const QImage image(file);
            ASSERT_EQ(image.size(), QSize(kWidth, kHeight)) << "frame " << frame;
            const auto& c = centres[std::size_t(frame)];
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = x >= c[0] - 16 && x < c[0] + 16 && y >= c[1] - 12 && y < c[1] + 12;
                    // Straight colour: full red at half coverage inside, nothing outside.
                    ASSERT_NEAR(qAlpha(image.pixel(x, y)), inside ? 128 : 0, 1)
                        << "frame " << frame << " at " << x << "," << y;
                }
            }
        }
        // Index "written" is the first file that must be missing: f05 after five finished frames,
        // f02 after the abort.
        EXPECT_FALSE(QFileInfo::exists(folder.Path(QString("png/f%1.png").arg(written, 2, 10, QChar('0')))));
    }
}
