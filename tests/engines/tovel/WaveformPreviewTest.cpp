// Waveform pictures drawn from a peak file written here byte by byte.

#include "engines/tovel/WaveformPreview.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kesp::tovel::WaveformPeakFileHelper;
using kesp::tovel::WaveformPreview;

namespace {

void PutLE(QByteArray& bytes, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

/// Ten peaks a second over one second of two channels: channel 0 reaches half scale on even
/// peaks and is silent on odd ones, channel 1 a quarter throughout.
QString WritePeakFile(const zdtest::TempFolder& folder)
{
    QByteArray bytes("ZDPK");
    PutLE(bytes, 1, 4);
    PutLE(bytes, 2560, 4); // 2560 / 256 = 10 peaks a second
    PutLE(bytes, 2, 4);
    PutLE(bytes, 256, 4);
    PutLE(bytes, 10, 8);
    for (int peak = 0; peak < 10; ++peak) {
        const qint16 first = peak % 2 == 0 ? 16384 : 0;
        for (const qint16 value : {qint16(-first), first, qint16(-8192), qint16(8192)})
            PutLE(bytes, quint16(value), 2);
    }
    const QString path = folder.Path("tone.peaks");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

bool Lit(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 255; }

} // namespace

TEST(WaveformPreviewTest, EachColumnSpansThePeaksOfItsTimeFromTheStartOffset)
{
    zdtest::TempFolder folder;
    const QString path = WritePeakFile(folder);
    WaveformPeakFileHelper::Peaks peaks;
    ASSERT_TRUE(WaveformPeakFileHelper::ReadPeaks(path, peaks));
    ASSERT_EQ(peaks.Count(), 10u);

    // 21 rows: the middle is row 10, full scale reaches 10 rows either side.
    const struct {
        const char* name;
        double start;
        int column;
        double level; ///< the loudest channel's level there; 0: nothing drawn
    } rows[] = {
        {"even peak", 0.0, 0, 0.5},    {"odd peak", 0.0, 1, 0.25},    {"shifted half a second", 0.5, 0, 0.25},
        {"shifted even", 0.5, 1, 0.5}, {"past the end", 0.5, 6, 0.0},
    };
    for (const auto& row : rows) {
        QImage image(10, 21, QImage::Format_ARGB32);
        image.fill(Qt::red);
        WaveformPreview preview(2560, 2560, 2, path.toStdWString(), row.start);
        preview.SetStyle(WaveformPreview::Style_Combined);
        preview.SetScale(WaveformPreview::Scale_Linear);
        ASSERT_EQ(preview.CreateImage(10, 21, 1, image.bits(), std::size_t(image.sizeInBytes())), 0) << row.name;
        for (int y = 0; y < 21; ++y) {
            const double reach = row.level * 10.0;
            const double distance = std::abs(y - 10);
            if (row.level == 0.0) {
                EXPECT_EQ(image.pixel(row.column, y), 0u) << row.name << " row " << y;
            } else if (distance < reach - 0.5) {
                EXPECT_TRUE(Lit(image, row.column, y)) << row.name << " row " << y;
            } else if (distance > reach + 0.5) {
                EXPECT_EQ(image.pixel(row.column, y), 0u) << row.name << " row " << y;
            }
        }
    }
}

TEST(WaveformPreviewTest, ChannelsHaveBandsOfTheirOwnAndRectifiedRisesFromTheBottom)
{
    zdtest::TempFolder folder;
    const QString path = WritePeakFile(folder);
    QImage image(10, 40, QImage::Format_ARGB32);
    WaveformPreview preview(2560, 2560, 2, path.toStdWString(), 0.0);
    preview.SetScale(WaveformPreview::Scale_Linear);
    preview.SetStyle(WaveformPreview::Style_Channels);
    ASSERT_EQ(preview.CreateImage(10, 40, 1, image.bits(), std::size_t(image.sizeInBytes())), 0);
    // Band 0 is rows 0-19 (middle 9.5), band 1 rows 20-39 (middle 29.5).
    EXPECT_TRUE(Lit(image, 0, 6)); // channel 0 at half scale: 9.5 - 4.75
    EXPECT_FALSE(Lit(image, 0, 3));
    EXPECT_FALSE(Lit(image, 1, 6)); // silent there
    EXPECT_TRUE(Lit(image, 1, 29));
    EXPECT_FALSE(Lit(image, 1, 24)); // a quarter reaches 29.5 - 2.4 only
    preview.SetStyle(WaveformPreview::Style_Rectified);
    ASSERT_EQ(preview.CreateImage(10, 40, 1, image.bits(), std::size_t(image.sizeInBytes())), 0);
    EXPECT_TRUE(Lit(image, 0, 19));
    EXPECT_TRUE(Lit(image, 0, 12)); // half of 19 rows above row 19
    EXPECT_FALSE(Lit(image, 0, 8));
    EXPECT_FALSE(Lit(image, 0, 0));
}

TEST(WaveformPreviewTest, TheDecibelScaleAndTheFailures)
{
    for (const double amplitude : {1.0, 0.5, 0.1, 0.01})
        EXPECT_NEAR(WaveformPreview::Level(amplitude, WaveformPreview::Scale_Decibel),
                    1.0 + 20.0 * std::log10(amplitude) / 60.0, 1e-9);
    EXPECT_EQ(WaveformPreview::Level(0.0005, WaveformPreview::Scale_Decibel), 0.0);
    EXPECT_EQ(WaveformPreview::Level(-0.5, WaveformPreview::Scale_Linear), 0.5);

    zdtest::TempFolder folder;
    const QString path = WritePeakFile(folder);
    QImage image(10, 21, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QImage before = image;
    const std::size_t bytes = std::size_t(image.sizeInBytes());
    EXPECT_EQ(WaveformPreview(2560, 2560, 2, folder.Path("none.peaks").toStdWString(), 0.0)
                  .CreateImage(10, 21, 1, image.bits(), bytes),
              WaveformPreview::Result_UnreadablePeaks);
    EXPECT_EQ(WaveformPreview(2560, 2560, 2, path.toStdWString(), 0.0).CreateImage(10, 21, 1, image.bits(), bytes - 1),
              WaveformPreview::Result_BadArguments);
    EXPECT_EQ(WaveformPreview(2560, 2560, 2, path.toStdWString(), 0.0).CreateImage(10, 21, 0, image.bits(), bytes),
              WaveformPreview::Result_BadArguments);
    EXPECT_EQ(image, before);
}

TEST(WaveformPreviewTest, ASampleRangeAndTwoColours)
{
    zdtest::TempFolder folder;
    const QString path = WritePeakFile(folder);
    const unsigned char ground[4] = {0, 0, 64, 255}; // opaque dark blue
    const unsigned char wave[4] = {255, 128, 0, 255}; // opaque orange
    QImage image(10, 21, QImage::Format_ARGB32);
    WaveformPreview preview(2560, 2560, 2, path.toStdWString(), 0.0);
    preview.SetStyle(WaveformPreview::Style_Combined);
    preview.SetScale(WaveformPreview::Scale_Linear);
    preview.SetBackgroundColor(ground);
    preview.SetWaveformColor(wave);
    // Samples 1280..2560 are the second half second, two columns a peak: columns 0 and 1 show
    // peak 5 (odd: a quarter), columns 2 and 3 peak 6.
    preview.SetPreviewRangeSamples(1280, 2560);
    ASSERT_EQ(preview.CreateImage(10, 21, 1, image.bits(), std::size_t(image.sizeInBytes())), 0);
    EXPECT_EQ(image.pixel(0, 10), qRgb(255, 128, 0));
    EXPECT_EQ(image.pixel(0, 10 - 4), qRgb(0, 0, 64)); // a quarter reaches 2.5 rows only
    EXPECT_EQ(image.pixel(2, 10 - 4), qRgb(255, 128, 0)); // peak 6 (even: half) reaches 5
    // No samples: the ground only.
    preview.SetPreviewRangeSamples(1280, 1280);
    ASSERT_EQ(preview.CreateImage(10, 21, 1, image.bits(), std::size_t(image.sizeInBytes())), 0);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 21; ++y)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 64)) << x << " " << y;
}

TEST(WaveformPreviewTest, ThePeakFileReadsBackValueForValueAndRefusesACountItsBytesDoNotHold)
{
    zdtest::TempFolder folder;
    const QString path = WritePeakFile(folder);
    WaveformPeakFileHelper::Peaks peaks;
    ASSERT_TRUE(WaveformPeakFileHelper::ReadPeaks(path, peaks));
    EXPECT_EQ(peaks.sampleRate, 2560);
    EXPECT_EQ(peaks.channels, 2);
    EXPECT_EQ(peaks.samplesPerPeak, 256);
    // Min then max, channel after channel, peak after peak, as written.
    std::vector<std::int16_t> expected;
    for (int peak = 0; peak < 10; ++peak) {
        const std::int16_t first = peak % 2 == 0 ? 16384 : 0;
        expected.insert(expected.end(), {std::int16_t(-first), first, std::int16_t(-8192), std::int16_t(8192)});
    }
    EXPECT_EQ(peaks.values, expected);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"one byte short", whole.left(whole.size() - 1)},
        {"one peak short", whole.left(whole.size() - 8)},
        {"one peak too many", whole + QByteArray(8, '\0')},
        {"header only", whole.left(28)},
    };
    for (const auto& row : damaged) {
        const QString damagedPath = folder.Path(QStringLiteral("damaged.peaks"));
        QFile out(damagedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.bytes);
        out.close();
        WaveformPeakFileHelper::Peaks read;
        read.channels = 9;
        EXPECT_FALSE(WaveformPeakFileHelper::ReadPeaks(damagedPath, read)) << row.name;
        EXPECT_TRUE(read.values.empty()) << row.name;
        EXPECT_EQ(read.Count(), 0u) << row.name;
    }
}
