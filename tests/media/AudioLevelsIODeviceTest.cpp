// The voiceover recorder's level device fed with known sample blocks, its record-time text and
// its sample-rate choice.

#include "media/AudioLevelsIODevice.h"

#include <QAudio>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kesp::ui::media;

namespace {

// Describes uncompressed PCM samples. The defaults, one channel in little-endian order, suit the
// tests that vary only the size and type.
QAudioFormat Format(int bits, QAudioFormat::SampleType type, int channels = 1,
                    QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

/// The linear level the device reports for one block (its signal carries the logarithmic one).
float LevelOf(AudioLevelsIODevice& device, const QByteArray& block)
{
    // One write must give exactly one signal. The device also has to report the whole block as
    // written, even when it leaves part of it out of the level.
    QSignalSpy spy(&device, &AudioLevelsIODevice::LevelChanged);
    EXPECT_EQ(device.write(block), block.size());
    EXPECT_EQ(spy.count(), 1);
    // A level is never negative, so -1 makes the caller's comparison fail too, and takeFirst() is
    // not called on an empty list.
    if (spy.isEmpty())
        return -1.0f;
    const float logarithmic = spy.takeFirst().at(0).toFloat();
    // Undoes the logarithmic scale so the tests can compare with simple fractions. The round trip
    // is not exact, which is why the callers allow a tolerance.
    return float(QAudio::convertVolume(logarithmic, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
}

// Lays the samples out byte by byte in the requested order, so the blocks are the same whatever
// the byte order of the machine running the test.
QByteArray Int16(std::initializer_list<qint16> samples, bool bigEndian = false)
{
    QByteArray bytes;
    for (qint16 sample : samples) {
        uchar two[2];
        if (bigEndian)
            qToBigEndian(sample, two);
        else
            qToLittleEndian(sample, two);
        bytes.append(reinterpret_cast<const char*>(two), 2);
    }
    return bytes;
}

} // namespace

TEST(AudioLevelsIODeviceTest, FullScaleFollowsTheFormat)
{
    // Signed samples of n bits reach 2^(n-1) - 1 and unsigned ones 2^n - 1: 32767 and 65535 for 16
    // bits. Combinations the device does not handle, 24-bit or 8-bit float here, give 0, and
    // 32-bit float shares the signed 32-bit figure.
    struct Case {
        int bits;
        QAudioFormat::SampleType type;
        quint32 full;
    };
    for (const Case& c : {Case{8, QAudioFormat::SignedInt, 127u}, Case{8, QAudioFormat::UnSignedInt, 255u},
                          Case{8, QAudioFormat::Float, 0u}, Case{16, QAudioFormat::SignedInt, 32767u},
                          Case{16, QAudioFormat::UnSignedInt, 65535u}, Case{32, QAudioFormat::SignedInt, 2147483647u},
                          Case{32, QAudioFormat::UnSignedInt, 4294967295u}, Case{32, QAudioFormat::Float, 2147483647u},
                          Case{24, QAudioFormat::SignedInt, 0u}})
        EXPECT_EQ(AudioLevelsIODevice(Format(c.bits, c.type)).MaximumAmplitude(), c.full) << c.bits << int(c.type);
}

TEST(AudioLevelsIODeviceTest, LevelIsThePeakOfTheBlockOverEveryChannel)
{
    AudioLevelsIODevice signed8(Format(8, QAudioFormat::SignedInt));
    // QIODevice refuses to write to a device that is not open for writing, so each device is
    // opened before its first block.
    signed8.open(QIODevice::WriteOnly);
    // -128 is more than full scale: capped to 1.
    EXPECT_FLOAT_EQ(LevelOf(signed8, QByteArray(1, char(-128))), 1.0f);
    // The bytes are 16 and -64 as signed values. The peak goes by magnitude, so the level is 64 /
    // 127, about 0.504.
    EXPECT_NEAR(LevelOf(signed8, QByteArray::fromRawData("\x10\xC0", 2)), 64.0f / 127.0f, 1e-5);

    // Stereo 16-bit: the louder channel of any frame counts; no decay from the block before.
    AudioLevelsIODevice stereo(Format(16, QAudioFormat::SignedInt, 2));
    stereo.open(QIODevice::WriteOnly);
    EXPECT_NEAR(LevelOf(stereo, Int16({100, -16384, 200, 300})), 16384.0f / 32767.0f, 1e-5);
    // This block is much quieter than the one before, and the level drops to about 0.1 at once.
    EXPECT_NEAR(LevelOf(stereo, Int16({0, 0, 3276, 0})), 3276.0f / 32767.0f, 1e-5);
    // A partial frame at the end is left out: the loud last sample has no partner.
    EXPECT_NEAR(LevelOf(stereo, Int16({1000, 0, 32000})), 1000.0f / 32767.0f, 1e-5);

    AudioLevelsIODevice big(Format(16, QAudioFormat::SignedInt, 1, QAudioFormat::BigEndian));
    big.open(QIODevice::WriteOnly);
    // -8192 is stored as the bytes E0 00. Read in the wrong order they would be 224, a level below
    // 0.01 instead of 0.25.
    EXPECT_NEAR(LevelOf(big, Int16({-8192}, true)), 8192.0f / 32767.0f, 1e-5);

    AudioLevelsIODevice unsigned8(Format(8, QAudioFormat::UnSignedInt));
    unsigned8.open(QIODevice::WriteOnly);
    // Unsigned samples are measured from 0, not from the middle of their range: 51 / 255 is 0.2.
    EXPECT_NEAR(LevelOf(unsigned8, QByteArray(1, char(51))), 51.0f / 255.0f, 1e-5);

    AudioLevelsIODevice floats(Format(32, QAudioFormat::Float));
    floats.open(QIODevice::WriteOnly);
    // Float samples are already fractions of full scale, so the level is the largest magnitude
    // itself, here 0.5 from -0.5.
    const float samples[] = {0.25f, -0.5f};
    EXPECT_NEAR(LevelOf(floats, QByteArray(reinterpret_cast<const char*>(samples), sizeof samples)), 0.5f, 1e-5);
}

TEST(AudioLevelsIODeviceTest, AnUnknownSampleSizeRepeatsTheLastLevel)
{
    AudioLevelsIODevice device(Format(24, QAudioFormat::SignedInt));
    device.open(QIODevice::WriteOnly);
    // Six bytes make two 24-bit samples. They cannot be evaluated, but the signal is still sent,
    // carrying the last level, which is 0 on a new device.
    EXPECT_FLOAT_EQ(LevelOf(device, QByteArray(6, char(0x7f))), 0.0f);
    EXPECT_FLOAT_EQ(device.LastLevel(), 0.0f);
}

TEST(AudioLevelsIODeviceTest, RecordTimeTextHasTwoDigitParts)
{
    EXPECT_EQ(FormatRecordTime(0), QStringLiteral("00:00:00"));
    // The argument is in milliseconds and the fraction of a second is cut off, not rounded: 999 ms
    // more still read as 3 seconds, and 59999 ms stay at 59 seconds.
    EXPECT_EQ(FormatRecordTime((3600 + 2 * 60 + 3) * 1000 + 999), QStringLiteral("01:02:03"));
    EXPECT_EQ(FormatRecordTime(59999), QStringLiteral("00:00:59"));
    EXPECT_EQ(FormatRecordTime(11LL * 3600000), QStringLiteral("11:00:00"));
}

TEST(AudioLevelsIODeviceTest, SampleRateChoiceTakesTheEqualThenTheNearerThenTheEarlier)
{
    struct Case {
        std::vector<int> rates;
        int preferred;
        int index;
    };
    // The index refers to the list as given, which need not be sorted. 46500 is 1500 from 48000
    // and 2400 from 44100, so 48000 wins; 45000 is nearer to 44100. A preference of 0 ends at the
    // lowest rate, index 2 in the last case. An empty list gives -1, which callers must check
    // before indexing.
    for (const Case& c : {Case{{8000, 16000, 44100, 48000}, 44100, 2}, Case{{8000, 16000, 44100, 48000}, 0, 0},
                          Case{{8000, 16000, 44100, 48000}, 46500, 3}, Case{{8000, 16000, 44100, 48000}, 45000, 2},
                          // Equally near 16000 and 24000: the earlier.
                          Case{{8000, 16000, 24000}, 20000, 1}, Case{{}, 48000, -1}, Case{{96000, 48000, 44100}, 0, 2}})
        EXPECT_EQ(ChooseSampleRateIndex(c.rates, c.preferred), c.index) << c.preferred;
}
