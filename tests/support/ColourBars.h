#pragma once

// Bars of exact RGB values, coded by the ffmpeg program as YUV with a known matrix and range,
// losslessly, so that what a decoder gives back measures its colour conversion alone.

#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace zdtest::colourbars {

struct Rgb {
    int r, g, b;
};

inline const Rgb kBars[] = {{255, 255, 255}, {255, 255, 0},  {0, 255, 255},  {0, 255, 0},
                            {255, 0, 255},   {255, 0, 0},    {0, 0, 255},    {0, 0, 0},
                            {200, 50, 50},   {30, 144, 255}, {90, 200, 120}, {128, 128, 128}};
constexpr int kBarCount = int(sizeof(kBars) / sizeof(kBars[0]));

/// How the bars are coded.
struct Coding {
    int width, height;
    const char* matrix; // the matrix the scale filter codes with ("bt709", "bt601")
    const char* range; // "tv" (limited) or "pc" (full)
    const char* tag; // the matrix the stream names ("bt709", "smpte170m" ...); null: none
    const char* codec; // "libx264" (at quantiser 0) or "ffv1", 4:4:4
};

/// Codes one frame of the bars, left to right, into `path` (its container from the name);
/// false, with a test failure, when the ffmpeg program fails.
inline bool CodeBars(const TempFolder& folder, const Coding& c, const QString& path)
{
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(c.width).arg(c.height).toLatin1();
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const Rgb& bar = kBars[x * kBarCount / c.width];
            ppm.append(char(bar.r)).append(char(bar.g)).append(char(bar.b));
        }
    }
    const QString bars = folder.Path(QStringLiteral("bars.ppm"));
    QFile file(bars);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ppm);
    file.close();
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-i",
                          bars,
                          "-vf",
                          QStringLiteral("scale=out_color_matrix=%1:out_range=%2:flags=accurate_rnd+full_chroma_int,"
                                         "format=yuv444p")
                              .arg(c.matrix, c.range),
                          "-c:v",
                          c.codec,
                          "-color_range",
                          c.range};
    if (QByteArray(c.codec) == "libx264")
        arguments << "-qp"
                  << "0";
    if (c.tag)
        arguments << "-colorspace" << c.tag;
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

/// Compares the middle of every bar in the middle row of an 8-bit picture (`red`, `green` and
/// `blue` the channels' byte offsets in a pixel of `pixelBytes`) with the bar's colour, within
/// `tolerance`.
inline void ExpectBars(const std::uint8_t* pixels, int width, int height, int rowBytes, int pixelBytes, int red,
                       int green, int blue, int tolerance, const std::string& what)
{
    for (int bar = 0; bar < kBarCount; ++bar) {
        const int x = (2 * bar + 1) * width / (2 * kBarCount);
        const std::uint8_t* p = pixels + std::size_t(height / 2) * rowBytes + std::size_t(x) * pixelBytes;
        const int got[3] = {p[red], p[green], p[blue]};
        const int expected[3] = {kBars[bar].r, kBars[bar].g, kBars[bar].b};
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(got[channel] - expected[channel]), tolerance)
                << what << ": bar " << bar << " channel " << channel << " reads " << got[channel] << " for "
                << expected[channel];
    }
}

} // namespace zdtest::colourbars
