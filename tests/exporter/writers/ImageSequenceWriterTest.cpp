/*
 * Checks the image sequence writer through its public calls: what it reports for each format, how
 * it names files, whether PNG, JPEG and OpenEXR files read back as expected, which folders it
 * refuses, and how writes from several threads behave. Make supplies settings for a 48 x 20 frame
 * and Pixels a matching test picture; tests change single settings, write into a temporary folder
 * and read the files with QImage or OpenEXR. Literal sizes in the tests, such as 144 bytes for a
 * tight RGB row, follow from that 48 x 20 frame.
 */
#include "exporter/writers/ImageSequenceExportDelegate.h"

#include "support/TempFolder.h"

#include <ImathBox.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStorageInfo>
#include <gtest/gtest.h>
#include <half.h>

#include <cmath>
#include <cstring>
#include <future>
#include <thread>

using kesp::ui::exporter::ExportDelegate;
using kesp::ui::exporter::ImageSequenceExportDelegate;
using Settings = ImageSequenceExportDelegate::Settings;

namespace {

// The frame count of 250 sets the width of the number in file names, which is why the tests look
// for three digits, as in image005.png.
Settings Make(int format, int channels, const QString& directory)
{
    Settings s;
    s.format = format;
    s.width = 48;
    s.height = 20;
    s.scaleMode = 3;
    s.channels = channels;
    s.frameCount = 250;
    s.directory = directory;
    s.prefix = QStringLiteral("image");
    return s;
}

// Bytes in the delegate's order: 1 red, green, blue; 2 blue, green, red, alpha (straight).
std::vector<std::uint8_t> Pixels(int width, int height, int order)
{
    const int channels = order == 2 ? 4 : 3;
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * width + x) * channels];
            // At 48 x 20 nothing wraps: red reaches 47 * 5 = 235, green 19 * 12 = 228, blue falls
            // to 153 and alpha reaches 235 + 19 = 254. Alpha starts at 0, so the picture includes
            // a fully transparent pixel that still has colour.
            const std::uint8_t r = std::uint8_t(x * 5), g = std::uint8_t(y * 12), b = std::uint8_t(200 - x);
            if (order == 2) {
                p[0] = b, p[1] = g, p[2] = r, p[3] = std::uint8_t(x * 5 + y);
            } else {
                p[0] = r, p[1] = g, p[2] = b;
            }
        }
    }
    return bytes;
}

} // namespace

TEST(ImageSequenceWriter, OperationsPerFormat)
{
    // `exrDepth` goes in, the columns after it are expected back. In these rows only format 3
    // heeds `exrDepth`, and the render depth decides the data type: 1000 goes with 10, 1001 with
    // 50, 1002 with 60. JPEG stays RGB although channel setting 1 gives alpha in PNG and OpenEXR,
    // and format 7 is treated as PNG.
    const struct {
        int format;
        int channels;
        int exrDepth;
        int depth;
        int order;
        int type;
        const char* description;
    } rows[] = {
        {0, 0, 1001, 1000, 1, 10, "PNG, 48 x 20, RGB"},
        {0, 1, 1001, 1000, 2, 10, "PNG, 48 x 20, RGBA"},
        {1, 1, 1001, 1000, 1, 10, "JPEG, 48 x 20, RGB"},
        {2, 0, 1001, 1000, 1, 10, "BMP, 48 x 20, RGB"},
        {3, 0, 1001, 1001, 0, 50, "OpenEXR 16bit, 48 x 20, RGB"},
        {3, 1, 1002, 1002, 2, 60, "OpenEXR 32bit, 48 x 20, RGBA"},
        {3, 0, 1000, 1001, 0, 50, "OpenEXR 32bit, 48 x 20, RGB"},
        {7, 2, 1001, 1000, 1, 10, "PNG, 48 x 20, "},
    };
    for (const auto& row : rows) {
        Settings s = Make(row.format, row.channels, QStringLiteral("/tmp/x"));
        s.exrBitDepth = row.exrDepth;
        // Set for every row, yet only format 3 is expected to report linear below.
        s.linear = true;
        ImageSequenceExportDelegate delegate(s);
        SCOPED_TRACE(row.description);
        EXPECT_TRUE(delegate.HasVideo());
        EXPECT_FALSE(delegate.HasAudio());
        EXPECT_EQ(delegate.Width(), 48);
        EXPECT_EQ(delegate.Height(), 20);
        EXPECT_EQ(delegate.ScaleMode(), 3);
        EXPECT_EQ(delegate.RenderBitDepth(), row.depth);
        EXPECT_EQ(int(delegate.ChannelOrder()), row.order);
        EXPECT_EQ(int(delegate.PixelDataType()), row.type);
        EXPECT_EQ(delegate.IsOpaque(), row.order != 2);
        EXPECT_EQ(delegate.IsLinear(), row.format == 3);
        EXPECT_EQ(delegate.AudioSampleRate(), 48000);
        EXPECT_EQ(delegate.VideoDescription(), row.description);
        EXPECT_EQ(delegate.AudioDescription(), "");
        EXPECT_EQ(delegate.Finish(), 0);
        EXPECT_TRUE(delegate.SupportsConcurrentWrites());
    }
}

TEST(ImageSequenceWriter, FileNames)
{
    // The number is padded to as many digits as the frame count itself has: 1000 frames give 0003
    // and 0999, although the last index has only three digits. A larger number such as 12345 is
    // not cut. The prefix loses spaces, hyphens, dots and slashes, but keeps plus, dollar and
    // underscore.
    const struct {
        int frameCount;
        const char* prefix;
        int format;
        int frame;
        const char* name;
    } rows[] = {
        {250, "image", 0, 0, "image000.png"},           {250, "image", 0, 249, "image249.png"},
        {250, "image", 0, 7, "image007.png"},           {250, "image", 0, 12345, "image12345.png"},
        {1000, "image", 1, 3, "image0003.jpg"},         {1000, "image", 2, 999, "image0999.bmp"},
        {9, "shot 01-final", 3, 4, "shot01final4.exr"}, {50, "a+b$c_d.e/f\\g", 0, 1, "a+b$c_defg01.png"},
    };
    for (const auto& row : rows) {
        Settings s = Make(row.format, 0, QStringLiteral("/out/seq"));
        s.frameCount = row.frameCount;
        s.prefix = QString::fromUtf8(row.prefix);
        ImageSequenceExportDelegate delegate(s);
        EXPECT_EQ(delegate.FilePath(row.frame), QStringLiteral("/out/seq/") + row.name);
    }
}

TEST(ImageSequenceWriter, PngAndJpegReadBack)
{
    zdtest::TempFolder folder;
    const QString dir = folder.Path("deep/er/seq");
    {
        ImageSequenceExportDelegate png(Make(0, 1, dir));
        const auto pixels = Pixels(48, 20, 2);
        QString error;
        ASSERT_TRUE(png.WriteFrame(5, pixels.data(), 48 * 4, nullptr, 0, &error)) << error.toStdString();
        QImage read(dir + "/image005.png");
        // ARGB32 is not premultiplied, so even pixels of alpha 0 must keep their colour. Pushed
        // bytes run blue, green, red, alpha, hence p[2] goes first into qRgba.
        ASSERT_EQ(read.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 48; ++x) {
                const std::uint8_t* p = &pixels[(std::size_t(y) * 48 + x) * 4];
                ASSERT_EQ(read.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << x << "," << y;
            }
        }
    }
    {
        Settings s = Make(0, 0, dir);
        s.prefix = "rgb";
        ImageSequenceExportDelegate png(s);
        // Rows padded to 160 bytes: only 144 of each are pixels.
        const auto tight = Pixels(48, 20, 1);
        // A writer that ignored the row stride would start row 1 at byte 144, inside the 0xEE
        // filler, and the comparison would fail there.
        std::vector<std::uint8_t> padded(160 * 20, 0xEE);
        for (int y = 0; y < 20; ++y)
            std::memcpy(&padded[std::size_t(y) * 160], &tight[std::size_t(y) * 144], 144);
        QString error;
        ASSERT_TRUE(png.WriteFrame(0, padded.data(), 160, nullptr, 0, &error)) << error.toStdString();
        const QImage read = QImage(dir + "/rgb000.png").convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(std::memcmp(read.constScanLine(y), &tight[std::size_t(y) * 144], 144), 0) << "row " << y;
    }
    {
        Settings s = Make(1, 1, dir);
        s.quality = 95;
        ImageSequenceExportDelegate jpeg(s);
        const auto pixels = Pixels(48, 20, 1);
        QString error;
        ASSERT_TRUE(jpeg.WriteFrame(1, pixels.data(), 48 * 3, nullptr, 0, &error));
        const QImage read(dir + "/image001.jpg");
        EXPECT_FALSE(read.hasAlphaChannel());
        EXPECT_EQ(read.size(), QSize(48, 20));
    }
    // Images of an earlier export stay; one of the same number is replaced.
    EXPECT_TRUE(QFile::exists(dir + "/image005.png"));
}

TEST(ImageSequenceWriter, ExrReadsBackWithinHalfPrecision)
{
    zdtest::TempFolder folder;
    for (int depth : {1001, 1002}) {
        Settings s = Make(3, 1, folder.Path("exr"));
        s.exrBitDepth = depth;
        s.exrCompression = 3;
        s.prefix = QStringLiteral("d%1_").arg(depth);
        ImageSequenceExportDelegate exr(s);
        const int w = 48, h = 20;
        std::vector<float> values(std::size_t(w) * h * 4);
        // Values run from -0.5 to 96 / 37 - 0.5, about 2.09, so negative numbers and numbers above
        // 1 must survive. 97 shares no factor with the four channels, so each channel goes through
        // the whole range.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 97) / 37.0f - 0.5f;
        std::vector<std::uint8_t> bytes;
        if (depth == 1002) {
            bytes.resize(values.size() * 4);
            std::memcpy(bytes.data(), values.data(), bytes.size());
        } else {
            bytes.resize(values.size() * 2);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const half v(values[i]);
                const unsigned short bits = v.bits();
                std::memcpy(&bytes[i * 2], &bits, 2);
            }
        }
        const std::size_t rowBytes = std::size_t(w) * 4 * (depth == 1002 ? 4 : 2);
        QString error;
        ASSERT_TRUE(exr.WriteFrame(2, bytes.data(), rowBytes, nullptr, 0, &error)) << error.toStdString();
        Imf::InputFile file(exr.FilePath(2).toUtf8().constData());
        const Imath::Box2i window = file.header().dataWindow();
        ASSERT_EQ(window.max.x - window.min.x + 1, w);
        ASSERT_EQ(window.max.y - window.min.y + 1, h);
        std::vector<float> read(values.size());
        Imf::FrameBuffer frame;
        // The names follow the pushed order blue, green, red, alpha. Each slice starts at its
        // channel's float in the first pixel and steps 16 bytes a pixel and 768 a row. Reading as
        // FLOAT also widens the half file, so both depths are compared in one type.
        const char* names[] = {"B", "G", "R", "A"};
        for (int c = 0; c < 4; ++c)
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(read.data() + c), 16, w * 16));
        file.setFrameBuffer(frame);
        file.readPixels(window.min.y, window.max.y);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Half keeps 11 significant bits: a relative error of 2^-11, at least 2^-24 near 0.
            const float tolerance = depth == 1002 ? 0.0f : std::max(std::fabs(values[i]) / 2048.0f, 6e-8f);
            // At 32 bits the tolerance is 0, so the chosen compression must be lossless; a half
            // near 2.09 may be off by about 0.001.
            ASSERT_NEAR(read[i], values[i], tolerance) << depth << " at " << i;
        }
    }
    // 32-bit floats with a compression the writer keeps for half only.
    Settings s = Make(3, 0, folder.Path("exr"));
    s.exrBitDepth = 1002;
    s.exrCompression = 6;
    ImageSequenceExportDelegate refused(s);
    std::vector<float> pixels(48 * 20 * 3);
    QString error;
    EXPECT_FALSE(refused.WriteFrame(0, pixels.data(), 48 * 12, nullptr, 0, &error));
    EXPECT_EQ(error, "OpenEXR codec does not support the specified pixel data type.");
}

TEST(ImageSequenceWriter, FolderFailures)
{
    zdtest::TempFolder folder;
    const auto pixels = Pixels(48, 20, 1);
    QString error;
    ImageSequenceExportDelegate empty(Make(0, 0, QString()));
    EXPECT_FALSE(empty.WriteFrame(0, pixels.data(), 144, nullptr, 0, &error));
    EXPECT_EQ(error, "Specified image sequence directory path is empty");

    // The current directory belongs to the whole process, so it is put back before the remaining
    // cases. An absolute path to it and "." must both be recognised.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.Path()));
    ImageSequenceExportDelegate current(Make(0, 0, folder.Path()));
    EXPECT_FALSE(current.WriteFrame(0, pixels.data(), 144, nullptr, 0, &error));
    EXPECT_EQ(error, "Image sequence directory must not be the current directory");
    ImageSequenceExportDelegate dot(Make(0, 0, QStringLiteral(".")));
    EXPECT_FALSE(dot.WriteFrame(0, pixels.data(), 144, nullptr, 0, &error));
    EXPECT_EQ(error, "Image sequence directory must not be the current directory");
    QDir::setCurrent(previous);

    // A plain file where a parent folder is needed makes creating the directory fail.
    QFile blocker(folder.Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ImageSequenceExportDelegate underFile(Make(0, 0, folder.Path("file/seq")));
    EXPECT_FALSE(underFile.WriteFrame(0, pixels.data(), 144, nullptr, 0, &error));
    EXPECT_EQ(error, "Could not create image sequence directory");

    // Reports 99 MB, one below the limit of 100 in the message, for whatever path is asked. The
    // hook is static and would reach later delegates too, so it is cleared right after the write.
    ExportDelegate::SetFreeSpaceHook([](const QString&) { return qint64(99) * 1048576; });
    ImageSequenceExportDelegate full(Make(0, 0, folder.Path("full")));
    EXPECT_FALSE(full.WriteFrame(0, pixels.data(), 144, nullptr, 0, &error));
    ExportDelegate::SetFreeSpaceHook({});
    EXPECT_EQ(error,
              QStringLiteral("The volume '%1' has less than 100 MBs available.\nPlease free some space and "
                             "try again.")
                  .arg(QStorageInfo(folder.Path()).rootPath()));
    // The space check has to come before the folder is made, or a refused export would leave an
    // empty one behind.
    EXPECT_FALSE(QDir(folder.Path("full")).exists());
}

TEST(ImageSequenceWriter, ThreeConcurrentFirstFramesCreateTheFolderOnce)
{
    zdtest::TempFolder folder;
    const QString dir = folder.Path("new/seq");
    ImageSequenceExportDelegate png(Make(0, 0, dir));
    const auto pixels = Pixels(48, 20, 1);
    // Holds all three threads at start.wait() until set_value, so that their first writes, with no
    // folder there yet, overlap as closely as possible.
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::future<QString>> writes;
    for (int frame = 0; frame < 3; ++frame) {
        writes.push_back(std::async(std::launch::async, [&, frame] {
            start.wait();
            QString error;
            // Success becomes an empty string, so that a failing comparison shows the writer's own
            // error.
            return png.WriteFrame(frame, pixels.data(), 144, nullptr, 0, &error) ? QString() : error;
        }));
    }
    go.set_value();
    for (auto& write : writes)
        EXPECT_EQ(write.get(), QString());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"image000.png", "image001.png", "image002.png"}));
}

// Frames written on several threads store their files in the order they were queued: a frame
// coded before the one queued ahead of it waits for that one to be written or let go, and a
// frame that was never queued waits for nothing.
TEST(ImageSequenceWriter, QueuedFramesStoreTheirFilesInQueueOrder)
{
    for (const int format : {ImageSequenceExportDelegate::PNG, ImageSequenceExportDelegate::JPEG}) {
        zdtest::TempFolder folder;
        ImageSequenceExportDelegate delegate(Make(format, 0, folder.Path("frames")));
        const auto pixels = Pixels(48, 20, 1);
        // The future has to be kept or read at once: one from std::async waits for its thread when
        // destroyed. `frame` is captured by value because the thread outlives this call.
        const auto write = [&](int frame) {
            return std::async(std::launch::async, [&, frame] {
                QString error;
                return delegate.WriteFrame(frame, pixels.data(), 48 * 3, nullptr, 0, &error);
            });
        };
        const auto exists = [&](int frame) { return QFile::exists(delegate.FilePath(frame)); };
        // All four are queued before the first write, since a frame written unqueued would wait
        // for nothing.
        for (int frame = 10; frame < 14; ++frame)
            delegate.FrameQueued(frame);
        // Frames 11 and 13 are coded while 10 and 12 are not yet written: neither is stored.
        auto eleven = write(11);
        auto thirteen = write(13);
        // A write that did not wait should be done well within 300 ms. Frame 13 was started right
        // after 11, so its check needs no further wait of its own.
        EXPECT_EQ(eleven.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << format;
        EXPECT_EQ(thirteen.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << format;
        EXPECT_FALSE(exists(11));
        EXPECT_FALSE(exists(13));
        // Frame 10 written: 11 follows, 13 still waits for 12.
        EXPECT_TRUE(write(10).get()) << format;
        EXPECT_TRUE(eleven.get()) << format;
        EXPECT_TRUE(exists(10));
        EXPECT_TRUE(exists(11));
        EXPECT_EQ(thirteen.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << format;
        EXPECT_FALSE(exists(13));
        // Frame 12 let go (its write never came): 13 is stored.
        delegate.FrameDropped(12);
        EXPECT_TRUE(thirteen.get()) << format;
        EXPECT_TRUE(exists(13));
        EXPECT_FALSE(exists(12));
        // A frame that was not queued is written at once.
        delegate.FrameQueued(20);
        EXPECT_TRUE(write(30).get()) << format;
        EXPECT_TRUE(exists(30));
        // A failed write lets the frames behind it go on.
        delegate.FrameQueued(21);
        auto behind = write(21);
        QString error;
        // Null pixels make the write of frame 20 fail, and that failure must release it as
        // FrameDropped would, or `behind` would never finish.
        EXPECT_FALSE(delegate.WriteFrame(20, nullptr, 0, nullptr, 0, &error));
        EXPECT_TRUE(behind.get()) << format;
        EXPECT_TRUE(exists(21));
    }
}
