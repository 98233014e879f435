// The proxy transcoder program, run as a child the way the editor runs it, its results read back
// with ffprobe and ffmpeg.

#include "platform/ProcessIdentity.h"
#include "tests/support/ColourBars.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Starts the transcoder as a child process and judges it by its exit code, its XML on standard
// output, its line on standard error and the video it leaves behind. Transcode runs the child,
// usually on arguments passed through WithKey, and Elements parses its report. Probe, KeyFrames
// and raw ffmpeg decodes then examine the result, so both ffmpeg and ffprobe must be found on the
// path. One source clip is coded before the first test and shared by the suite, while each test
// writes into its own folder.
bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    // A program that can't be started and one that overruns the two minutes both make the wait
    // return false, so the exit code is read only after a finished run.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

// Stream facts by ffprobe key (codec_name, pix_fmt, width, height, nb_read_frames, r_frame_rate,
// bit_rate).
std::map<QString, QString> Probe(const QString& path)
{
    QProcess probe;
    // Without -count_frames ffprobe doesn't decode the stream and nb_read_frames carries no
    // number.
    probe.start("ffprobe",
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,pix_fmt,width,height,nb_read_frames,r_frame_rate,bit_rate", "-of",
                 "default=noprint_wrappers=1", path});
    EXPECT_TRUE(probe.waitForFinished(120000));
    std::map<QString, QString> facts;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        // Splits at the first equals sign only and drops a line with no key before it; "width=960"
        // becomes width and 960.
        if (eq > 0)
            facts[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    // Callers look facts up with operator[], so a key ffprobe didn't print reads as an empty
    // string and fails the comparison instead of throwing.
    return facts;
}

// The frame numbers of the key frames.
std::vector<int> KeyFrames(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=key_frame", "-of", "csv=p=0", path});
    EXPECT_TRUE(probe.waitForFinished(120000));
    std::vector<int> keys;
    int n = 0;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (line.trimmed().startsWith('1'))
            keys.push_back(n);
        // Counts every non-empty line, key frame or not, because n is the frame number.
        ++n;
    }
    return keys;
}

// The -1 is kept for a child that didn't end normally; the exit codes these tests expect run from
// 0 to 4.
struct ChildRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The key is made from this test's own process ID, since the test is the process that launches the
// transcoder. A key made for another process wouldn't fit.
QStringList WithKey(const QStringList& arguments)
{
    return QStringList{"-k", kesp::platform::ProcessLaunchKey(QCoreApplication::applicationPid())} + arguments;
}

ChildRun Transcode(const QStringList& arguments)
{
    QProcess child;
    child.start(ZD_TRANSCODER, arguments);
    EXPECT_TRUE(child.waitForStarted(30000));
    EXPECT_TRUE(child.waitForFinished(240000));
    // After a crash exitCode() has no meaning, so the exit status decides first whether to use it.
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, child.readAllStandardOutput(),
            child.readAllStandardError()};
}

// The elements of the standard output, in order; fails when it is not well-formed XML.
std::vector<std::pair<QString, QString>> Elements(const QByteArray& output)
{
    std::vector<std::pair<QString, QString>> elements;
    QXmlStreamReader reader(output);
    EXPECT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QLatin1String("Transcoder"));
    // Stops at the end tag of the root or at a parse error. readElementText consumes each child
    // through its end tag, which leaves the reader ready for the next sibling; a nested element
    // would raise an error.
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        elements.emplace_back(name, reader.readElementText());
    }
    // The loop ends the same way on truncated output as on a complete document, and only this
    // check tells them apart.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << output.toStdString();
    return elements;
}

// GoogleTest builds a new fixture object for each test, so `out` starts fresh every time, whereas
// s_folder is static and lives from SetUpTestSuite to TearDownTestSuite. Tests should only read
// the clip in it.
class TranscoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new zdtest::TempFolder;
        // 2 s of 1920 x 1080 at 30 frames a second.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=2", "-c:v", "libx264",
                               "-preset", "veryfast", "-pix_fmt", "yuv420p", s_folder->Path("hd.mp4")}));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static QString Source() { return s_folder->Path("hd.mp4"); }

    zdtest::TempFolder out;
    static zdtest::TempFolder* s_folder;
};

zdtest::TempFolder* TranscoderTest::s_folder = nullptr;

TEST_F(TranscoderTest, AWrongOrMissingKeyIsRefusedBeforeAnyWork)
{
    const QString output = out.Path("video.mp4");
    // Covers a wrong key of full length, no key at all and one that is too short. The rest of the
    // command line is valid, so the key alone can cause the refusal.
    for (const QStringList& key : {QStringList{"-k", "00000000"}, QStringList{}, QStringList{"-k", "12"}}) {
        const ChildRun run = Transcode(key + QStringList{"-o", output, "-i", Source()});
        EXPECT_EQ(run.exitCode, 2) << key.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(TranscoderTest, PerformanceHalvesTheSizeKeepsEveryFrameAndHitsTheBitRate)
{
    const QString output = out.Path("video.mp4");
    const ChildRun run = Transcode(
        WithKey({"-c", "2047", "-r", "2", "-b", "10000000", "-g", "2", "-o", output, "-t", "-s", "-i", Source()}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const auto elements = Elements(run.output);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().first, "Device");
    // Starting below zero lets a first report of 0 pass the strict comparison; a repeated value
    // such as 40, 40 fails.
    int last = -1;
    for (const auto& [name, text] : elements) {
        if (name != "ProgressPcnt")
            continue;
        EXPECT_GT(text.toInt(), last) << "progress only rises";
        last = text.toInt();
    }
    // Also fails if no progress element came at all, as last would still be -1.
    EXPECT_EQ(last, 100);

    auto facts = Probe(output);
    EXPECT_EQ(facts["codec_name"], "h264");
    EXPECT_EQ(facts["pix_fmt"], "yuv420p");
    EXPECT_EQ(facts["width"], "960");
    EXPECT_EQ(facts["height"], "540");
    EXPECT_EQ(facts["nb_read_frames"], "60");
    EXPECT_EQ(facts["r_frame_rate"], "30/1");
    const double rate = facts["bit_rate"].toDouble();
    EXPECT_NEAR(rate, 10000000.0, 1500000.0) << "within 15 % of the asked bit rate";
    // With -g 2 the 60 frames have key frames at 0, 2, 4 and so on up to 58, and nowhere else.
    std::vector<int> expected;
    for (int n = 0; n < 60; n += 2)
        expected.push_back(n);
    EXPECT_EQ(KeyFrames(output), expected);
}

TEST_F(TranscoderTest, QualityKeepsTheFullSizeAtConstantQualityWithAKeyFrameEveryEight)
{
    const QString output = out.Path("video.mp4");
    const ChildRun run =
        Transcode(WithKey({"-r", "1", "-b", "-1", "-g", "8", "-o", output, "-t", "-p", "-i", Source()}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    auto facts = Probe(output);
    EXPECT_EQ(facts["width"], "1920");
    EXPECT_EQ(facts["height"], "1080");
    EXPECT_EQ(facts["nb_read_frames"], "60");
    // With -g 8 the key frames are 0, 8, 16 and so on up to 56; the last group holds just four
    // frames, 56 to 59.
    std::vector<int> expected;
    for (int n = 0; n < 60; n += 8)
        expected.push_back(n);
    EXPECT_EQ(KeyFrames(output), expected);
}

// Ten numbered PNG files, frame n filled with grey level 20 n: the proxy shows them in order.
TEST_F(TranscoderTest, APngRangeBecomesItsFramesInOrder)
{
    for (int n = 1; n <= 10; ++n) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(20 * n, 20 * n, 20 * n));
        // Pads the number with zeros to three digits, so 1 gives shot_001.png and 10 gives
        // shot_010.png, the two names passed as -i and -j.
        ASSERT_TRUE(image.save(out.Path(QString("shot_%1.png").arg(n, 3, 10, QChar('0')))));
    }
    const QString output = out.Path("video.mp4");
    const ChildRun run = Transcode(WithKey({"-r", "1", "-b", "-1", "-g", "8", "-o", output, "-t", "-i",
                                            out.Path("shot_001.png"), "-j", out.Path("shot_010.png"), "-q"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", output, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray grey = ffmpeg.readAllStandardOutput();
    // Grey output has one byte per pixel and no row padding, so ten frames make 30720 bytes. A
    // lost or doubled frame fails here, before the indexing below could run past the end.
    ASSERT_EQ(grey.size(), 64 * 48 * 10);
    for (int n = 1; n <= 10; ++n) {
        // The middle pixel of frame n (limited range stretched back by the decoder).
        const int value = static_cast<unsigned char>(grey[(n - 1) * 64 * 48 + 24 * 64 + 32]);
        EXPECT_NEAR(value, 20 * n, 4) << "frame " << n;
    }
}

// A high-definition source halved to a standard-definition size keeps its matrix and names it, so
// that the proxy shows the source's colours: tagged BT.709, untagged (BT.709 at that size) and
// tagged BT.601.
TEST_F(TranscoderTest, AHalvedProxyKeepsTheColoursOfItsSource)
{
    using zdtest::colourbars::Coding;
    const struct {
        const char* name;
        Coding coding;
        const char* proxyTag;
    } rows[] = {
        {"tagged BT.709", {1920, 1080, "bt709", "tv", "bt709", "libx264"}, "bt709"},
        {"untagged", {1920, 1080, "bt709", "tv", nullptr, "libx264"}, "bt709"},
        {"tagged BT.601 full", {1280, 720, "bt601", "pc", "smpte170m", "libx264"}, "smpte170m"},
    };
    for (const auto& row : rows) {
        // The rows reuse both paths, so each run has to replace the files of the row before. The
        // assertions on coding and exit code end the test before a stale proxy could be judged.
        const QString source = out.Path("bars.mp4");
        ASSERT_TRUE(zdtest::colourbars::CodeBars(out, row.coding, source)) << row.name;
        const QString output = out.Path("proxy.mp4");
        const ChildRun run = Transcode(WithKey({"-r", "2", "-b", "-1", "-g", "8", "-o", output, "-i", source}));
        ASSERT_EQ(run.exitCode, 0) << row.name << run.output.toStdString();
        QProcess probe;
        probe.start("ffprobe",
                    {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=color_space,color_range", "-of",
                     "csv=p=0", output});
        ASSERT_TRUE(probe.waitForFinished(60000));
        // ffprobe prints the range before the matrix whatever order they are asked in. The range
        // is "tv" in every row, even for the source coded as "pc".
        EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), std::string("tv,") + row.proxyTag) << row.name;
        const int width = row.coding.width / 2;
        const int height = row.coding.height / 2;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-i", output, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        const QByteArray rgb = ffmpeg.readAllStandardOutput();
        // 960 x 540 x 3 is 1555200 bytes for the first two rows. This confirms the halved size and
        // that the buffer holds all the rows read below.
        ASSERT_EQ(rgb.size(), width * height * 3) << row.name;
        // Through a lossy 4:2:0 coding: a few levels.
        zdtest::colourbars::ExpectBars(reinterpret_cast<const std::uint8_t*>(rgb.constData()), width, height, width * 3,
                                       3, 0, 1, 2, 4, row.name);
    }
}

TEST_F(TranscoderTest, QOnStandardInputStopsTheWorkAndRemovesThePartFile)
{
    const QString output = out.Path("video.mp4");
    QProcess child;
    child.start(ZD_TRANSCODER, WithKey({"-r", "1", "-b", "-1", "-g", "8", "-o", output, "-t", "-i", Source()}));
    ASSERT_TRUE(child.waitForStarted(30000));
    // Wait for the first progress report: the work is under way.
    QByteArray seen;
    // Searches everything gathered so far, since one read may end in the middle of a tag. The
    // state check ends the loop if the child exits without reporting progress.
    while (!seen.contains("<ProgressPcnt>") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        seen += child.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains("<ProgressPcnt>"));
    child.write("q");
    ASSERT_TRUE(child.waitForFinished(60000));
    seen += child.readAllStandardOutput();
    // The child may finish before it reads the "q". A report of 100 means that happened, and then
    // neither the stop code nor the missing output can be expected.
    if (!seen.contains("<ProgressPcnt>100</ProgressPcnt>")) {
        EXPECT_EQ(child.exitCode(), 4);
        EXPECT_FALSE(QFile::exists(output));
    }
    // Called for its own checks: even a stopped run must close its XML properly.
    Elements(seen);
}

TEST_F(TranscoderTest, ABadInputReportsAnErrorElementAndExitsWithThree)
{
    QFile bad(out.Path("bad.mp4"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no video");
    bad.close();
    // One input exists but holds no video, the other doesn't exist; both must end the same way.
    for (const QString& input : {bad.fileName(), out.Path("missing.mp4")}) {
        const QString output = out.Path("video.mp4");
        const ChildRun run = Transcode(WithKey({"-r", "2", "-b", "10000000", "-g", "2", "-o", output, "-i", input}));
        EXPECT_EQ(run.exitCode, 3);
        const auto elements = Elements(run.output);
        ASSERT_FALSE(elements.empty());
        // Other elements may come before the error, but none may follow it.
        EXPECT_EQ(elements.back().first, "Error");
        EXPECT_FALSE(elements.back().second.isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

// A refused start exits with 1 after one line on standard error saying what was expected, and
// writes nothing on standard output.
TEST_F(TranscoderTest, BadFlagsOrValuesExitWithOneAndSayWhatWasExpected)
{
    const struct {
        QStringList arguments;
        const char* line;
    } cases[] = {
        {{"-x"},
         "QvMediaTranscoder: unknown argument \"-x\"; expected -k <key> [-c <switches>] [-r <reduction>] "
         "[-b <bit rate>|-1] [-g <key-frame interval>] -o <output.mp4> [-t] [-s|-p] -i <file> [-j <last file>] [-q]\n"},
        {{"-r", "0", "-o", "a.mp4", "-i", "b.mp4"},
         "QvMediaTranscoder: -r expects a divisor of the size from 1 to 64, not \"0\"\n"},
        {{"-b", "ten"}, "QvMediaTranscoder: -b expects a bit rate in bit/s or -1, not \"ten\"\n"},
        {{"-g", "0"}, "QvMediaTranscoder: -g expects a key-frame interval from 1 to 10000, not \"0\"\n"},
        {{"-c", "x"}, "QvMediaTranscoder: -c expects the media switches as a whole number, not \"x\"\n"},
        {{"-o"}, "QvMediaTranscoder: -o expects a value after it\n"},
        {{"-o", "a.mp4"}, "QvMediaTranscoder: expected the input after -i\n"},
        {{"-i", "b.mp4"}, "QvMediaTranscoder: expected the output file after -o\n"},
        {{"-q", "-i", "a.png", "-j", "b.png", "-o", "a.mp4"},
         "QvMediaTranscoder: -i and -j expect the first and last files of one numbered image sequence\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The valid key goes in front, so the run gets past the key check and the exit code
        // belongs to the flag under test. The named files needn't exist, because these refusals
        // come before any input is opened.
        const ChildRun run = Transcode(WithKey(c.arguments));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.toStdString(), std::string(c.line));
        EXPECT_TRUE(run.output.isEmpty());
    }
    // The same kind of command without a key gives 2 instead of 1, which keeps a key refusal
    // distinct from a bad flag.
    const ChildRun keyless = Transcode({"-o", "a.mp4", "-i", "b.mp4"});
    EXPECT_EQ(keyless.exitCode, 2);
    EXPECT_EQ(keyless.errors.toStdString(),
              std::string("QvMediaTranscoder: -k expects the launching process's key (8 hex digits)\n"));
}

} // namespace
