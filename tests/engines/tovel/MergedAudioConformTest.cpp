// The conformed sound of a merged asset starts where the video does: a positive offset drops the
// audio file's start, a negative one waits in silence first.

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/tovel/ConformedAudioFileHelper.h"

#include "tests/support/TempFolder.h"

#include <QDataStream>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp;
using kesp::tovel::ConformedAudioFileHelper;

namespace {

// Both the rate of the WAV and the rate asked for, so samples can be compared one to one without
// resampling.
constexpr int kRate = 8000;

/// A mono 16-bit WAV whose sample i is (i mod 1000) - 500, at 8 kHz.
void WriteRamp(const QString& path, int frames)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(frames) * 2;
    out.writeRawData("RIFF", 4);
    // The bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data chunk's
    // header, then the samples; 8036 for 4000 frames.
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (int i = 0; i < frames; ++i)
        out << qint16(i % 1000 - 500);
}

// Only for i of 0 or more, as % keeps the sign of a negative number. The ramp starts at -500, so
// its first sample differs from silence.
float Ramp(int i) { return float(i % 1000 - 500) / 32768.0f; }

} // namespace

TEST(MergedAudioConform, TheOffsetMovesTheSoundAgainstTheVideo)
{
    zdtest::TempFolder folder;
    WriteRamp(folder.Path("sound.wav"), 4000);
    struct Case {
        double offset;
        int shift; // conformed[i] is ramp[i + shift]
    };
    // At 8000 Hz, 0.05 s drops 400 samples and leaves 3600; -0.025 s adds 200 of silence and gives
    // 4200.
    for (const Case& c : {Case{0.0, 0}, Case{0.05, 400}, Case{-0.025, -200}}) {
        zdtest::TempFolder cache;
        auto merged = ledra::MediaAsset::Create(folder.Path("movie.mp4").toStdWString());
        merged->RelinkMergedAudio(folder.Path("sound.wav").toStdWString());
        merged->SetMergedAudioOffset(c.offset);
        const auto result = ConformedAudioFileHelper::CreateConformedAudioFile(
            merged, kRate, cache.Path().toStdWString(), nullptr, nullptr, L"cvmc");
        ASSERT_EQ(result.status, ConformedAudioFileHelper::Status_Created) << c.offset;
        ConformedAudioFileHelper::Header header;
        std::vector<float> samples;
        ASSERT_TRUE(ConformedAudioFileHelper::ReadSamples(QString::fromStdWString(result.filename), header, samples));
        ASSERT_EQ(header.channels, 1);
        EXPECT_EQ(int(header.frames), 4000 - c.shift) << c.offset;
        for (int i = 0; i < int(header.frames); ++i) {
            const float expected = i + c.shift < 0 ? 0.0f : Ramp(i + c.shift);
            // Neighbouring ramp samples differ by about 3e-5, so a shift wrong by one sample
            // fails.
            ASSERT_NEAR(samples[std::size_t(i)], expected, 1e-6f) << c.offset << " at " << i;
        }
    }
}
