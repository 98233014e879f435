/*
 * Checks what the probe and the reader report about media files, and what both give for input that
 * cannot be opened. Probe fills a result whose stream indices lead into its own stream list, while
 * the backend's OpenReader hands back a reader that carries success or failure in its status.
 * Ready-made files come from the test data folder; broken and numbered files are written to a
 * temporary folder by the test that needs them. OpenReader's second path names the last file of an
 * image range and is left empty for a single file.
 */
#include "engines/qvmedia/QvMediaProbe.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"

#include "tests/support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace tso::media;

namespace {

// ZD_TEST_DATA_DIR has to be a string literal, because it is joined to the slash at compile time.
QString Fixture(const char* name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + QString::fromLatin1(name); }

// Rows are filled by position, so the field order here has to match the table below. Size is
// compared only when hasVideo is set, sample rate and channels only when hasAudio is. The frame
// rate and count are compared for every row, so a file without video must report zero for both.
struct ProbeRow {
    const char* file;
    bool hasVideo;
    bool hasAudio;
    int width;
    int height;
    double frameRate;
    int frameCount;
    bool variable;
    int sampleRate;
    int channels;
    std::int64_t durationMicroseconds;
};

class ProbeTable : public ::testing::TestWithParam<ProbeRow> { };

} // namespace

TEST_P(ProbeTable, ReportsStreamsTimingAndRate)
{
    const ProbeRow& row = GetParam();
    const MediaFileInfo info = QvMediaProbe::Probe(Fixture(row.file));
    // Stops here on failure, since a file that did not open has no streams to index below.
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.HasVideo(), row.hasVideo);
    EXPECT_EQ(info.HasAudio(), row.hasAudio);
    EXPECT_EQ(info.variableFrameRate, row.variable);
    EXPECT_EQ(info.frameCount, row.frameCount);
    // Averages come from rationals such as 625/46; a thousandth of a frame per second is exact enough.
    EXPECT_NEAR(info.frameRate, row.frameRate, 1e-3);
    // Container durations are rounded to the time base of the longest stream (AAC adds priming).
    EXPECT_NEAR(static_cast<double>(info.durationMicroseconds), static_cast<double>(row.durationMicroseconds), 50000.0);
    if (row.hasVideo) {
        const MediaStreamInfo& video = info.streams.at(info.videoStream);
        EXPECT_EQ(video.type, StreamType::Video);
        EXPECT_EQ(video.width, row.width);
        EXPECT_EQ(video.height, row.height);
        EXPECT_EQ(video.codecName, QStringLiteral("h264"));
    }
    if (row.hasAudio) {
        const MediaStreamInfo& audio = info.streams.at(info.audioStream);
        EXPECT_EQ(audio.type, StreamType::Audio);
        EXPECT_EQ(audio.sampleRate, row.sampleRate);
        EXPECT_EQ(audio.channels, row.channels);
        EXPECT_EQ(info.audioStreamCount, 1);
    }
}

// The variable file lasts as long as its frames together: 5 of 160000 microseconds and 20 of 40000
// give 800000 + 800000 = 1600000.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProbeTable,
    ::testing::Values(ProbeRow{"constant_rate.mp4", true, true, 64, 48, 10.0, 10, false, 22050, 1, 1000000},
                      ProbeRow{"variable_rate.mp4", true, false, 64, 48, 625.0 / 46.0, 25, true, 0, 0, 1600000},
                      ProbeRow{"audio_only.wav", false, true, 0, 0, 0.0, 0, false, 8000, 1, 500000}));

TEST(QvMediaProbe, UnopenableFilesGiveTheEmptyResultAndAnOfflineReader)
{
    zdtest::TempFolder folder;
    const QString empty = folder.Path(QStringLiteral("empty.mp4"));
    const QString garbage = folder.Path(QStringLiteral("garbage.mov"));
    // Opening for writing creates the file with no bytes in it, and the temporary closes it again
    // at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile text(garbage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes, so the probe finds all 4096 on disk.
    text.close();

    const QString cases[] = {
        Fixture("truncated.mp4"), folder.Path(QStringLiteral("missing.mp4")), empty, garbage, folder.Path(), QString()};
    QvMediaBackend backend;
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const MediaFileInfo info = QvMediaProbe::Probe(path);
        EXPECT_FALSE(info.opened);
        EXPECT_TRUE(info.streams.empty());
        EXPECT_EQ(info.durationMicroseconds, 0);
        EXPECT_EQ(info.frameCount, 0);

        const auto reader = backend.OpenReader(path.toStdWString(), std::wstring());
        // A failed open still gives a reader object; the failure shows in its status, not in a
        // null pointer.
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->Status(), kesp::ledra::MediaAssetReader::Offline);
        EXPECT_FALSE(reader->HasVideo());
        EXPECT_FALSE(reader->HasAudio());
        std::vector<std::int64_t> times;
        EXPECT_FALSE(reader->ReadFrameTimes(times));
        EXPECT_TRUE(times.empty());
    }
}

TEST(QvMediaProbe, FrameTimesFollowThePresentationTimesOfEveryFrame)
{
    std::vector<std::int64_t> times;
    ASSERT_TRUE(QvMediaProbe::ReadVideoFrameTimes(Fixture("variable_rate.mp4"), times));
    ASSERT_EQ(times.size(), 25u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The step changes at frame 5: frame 4 starts at 640000, frame 5 at 800000 and frame 6 at
        // 840000.
        const std::int64_t expected = i < 5 ? std::int64_t(i) * 160000 : 800000 + std::int64_t(i - 5) * 40000;
        EXPECT_EQ(times[i], expected) << "frame " << i;
    }

    ASSERT_TRUE(QvMediaProbe::ReadVideoFrameTimes(Fixture("constant_rate.mp4"), times));
    // The vector still held 25 times from the file before, so a size of 10 shows that a read
    // replaces the contents and does not append.
    ASSERT_EQ(times.size(), 10u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], std::int64_t(i) * 100000) << "frame " << i;

    // A file without video fails the read and also empties the vector, which held 10 times until
    // now.
    EXPECT_FALSE(QvMediaProbe::ReadVideoFrameTimes(Fixture("audio_only.wav"), times));
    EXPECT_TRUE(times.empty());
}

TEST(QvMediaProbe, ReaderReportsTheFactsTheDataModelKeeps)
{
    QvMediaBackend backend;
    const auto reader = backend.OpenReader(Fixture("constant_rate.mp4").toStdWString(), std::wstring());
    ASSERT_EQ(reader->Status(), kesp::ledra::MediaAssetReader::Usable);
    const kesp::ledra::MediaInfo info = reader->Info();
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.frameCount, 10);
    EXPECT_DOUBLE_EQ(info.frameRate, 10.0);
    EXPECT_DOUBLE_EQ(info.pixelAspectRatio, 1.0);
    EXPECT_FALSE(info.variableFrameRate);
    EXPECT_EQ(info.audioSampleRate, 22050);
    EXPECT_EQ(info.audioChannels, 1);

    // Asleep, the reader reads nothing from the file; awake again, it does.
    auto& qvReader = static_cast<QvMediaReader&>(*reader);
    std::vector<std::int64_t> times;
    qvReader.Sleep();
    EXPECT_FALSE(qvReader.ReadFrameTimes(times));
    qvReader.Wake();
    EXPECT_TRUE(qvReader.ReadFrameTimes(times));
    EXPECT_EQ(times.size(), 10u);
}

TEST(QvMediaProbe, FileRangeLengthFromTheNumbersOfTheFirstAndLastFile)
{
    struct Row {
        const char* first;
        const char* last;
        int length;
    };
    // Both ends count, so the length is last minus first plus one: 120 - 1 + 1 = 120. Pairs that
    // make no usable range fall back to 1, the length of a single file. None of these paths is
    // created here.
    const Row rows[] = {
        {"/a/shot_0001.png", "/a/shot_0120.png", 120},
        {"/a/img7.png", "/a/img7.png", 1},
        {"/a/img10.png", "/a/img2.png", 1}, // reversed
        {"/a/still.png", "/a/other.png", 1}, // no numbers
        {"/a/frame0.exr", "/a/frame99999999.exr", 1}, // beyond any sequence on disk
    };
    for (const Row& row : rows)
        EXPECT_EQ(QvMediaProbe::FileRangeLength(QString::fromLatin1(row.first), QString::fromLatin1(row.last)),
                  row.length)
            << row.first << " " << row.last;
}

TEST(QvMediaProbe, NumberedImageRangeIsOneFramePerFile)
{
    zdtest::TempFolder folder;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The number is padded with zeros to four digits, giving shot_0001.png to shot_0003.png, the
    // names the range is opened with below.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(image.save(folder.Path(QStringLiteral("shot_%1.png").arg(i, 4, 10, QLatin1Char('0')))));
    QvMediaBackend backend;
    const auto reader = backend.OpenReader(folder.Path(QStringLiteral("shot_0001.png")).toStdWString(),
                                           folder.Path(QStringLiteral("shot_0003.png")).toStdWString());
    ASSERT_EQ(reader->Status(), kesp::ledra::MediaAssetReader::Usable);
    const kesp::ledra::MediaInfo info = reader->Info();
    EXPECT_TRUE(info.hasVideo);
    EXPECT_FALSE(info.hasAudio);
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.frameCount, 3);
    // A range has no frame times of its own: one frame per file.
    std::vector<std::int64_t> times;
    EXPECT_FALSE(reader->ReadFrameTimes(times));
}
