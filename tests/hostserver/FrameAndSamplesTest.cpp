/*
 * Drives a running server process as a host does: an item asks for a frame or samples, the result
 * lands in memory this process describes with a token, and a 16-byte reply carries the status.
 * Most tests share a fixture that opens a one-colour project and shuts the server down again; the
 * last two build a picture and a tone, then compare the served bytes with what the renderer and
 * the mixer give in this process. Each reply is received before the next item is sent, which keeps
 * items and replies in step.
 */
#include "TestHost.h"
#include "hostserver/WorkHandlers.h"
#include "support/GLTestContext.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "exporter/TimelineAudioMixer.h"
#include "qvtl/gl/QvRenderContext.h"

#include <QImage>
#include <QProcess>

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "projectio/ProjectIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

using namespace zdtest;
using kesp::hostserver::WorkItemType;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;
// 64 x 36 pixels of 4 bytes make 9216 bytes, in rows of 256. GradientPicture's colour formulas
// also depend on this size.
constexpr int kFrameBytes = kWidth * kHeight * 4;
// The plane's colour.
constexpr double kRed = 0.2, kGreen = 0.4, kBlue = 0.6;

/// A sequence of 100 frames at 25 a second and 48000 Hz, covered by one opaque plane of its size.
QString WritePlaneProject(const QString& path)
{
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    auto project = Project::Create(settings);
    auto plane = SolidAsset::Create(L"Plane", KespColor(float(kRed), float(kGreen), float(kBlue), 1, false), kWidth,
                                    kHeight, 1.0);
    project->Assets().All().PushBack(plane);
    auto clip = AssetVisualObject::Create(plane);
    // The clip covers frames 0 to 99, the whole sequence, so any valid frame number shows the
    // plane and nothing else.
    clip->SetFrames(0, 100);
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    // A fatal assertion needs a function that returns void, so a failed save is only recorded here
    // and the path is returned all the same.
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

// A server with the plane project already open, for the length of one test. Construction and
// destruction both check the server, so every test that uses this also proves that it still ends
// cleanly after the test's items.
struct FrameServer {
    ServerInstallation installation;
    // Declared after the installation it is built from, so it is also destroyed before it.
    TestHost host{installation};
    QString path;

    FrameServer()
    {
        path = WritePlaneProject(installation.Path(QStringLiteral("Plane.zavpx")));
        host.Start();
        EXPECT_TRUE(host.WaitReady());
        host.Send(PathItemBytes(WorkItemType::OpenProject, path));
        // The 8-byte reply has to be taken here, or the first frame or sample request would read
        // it as its own. Status 11 is what a served item gets throughout these tests.
        EXPECT_EQ(Field(host.Receive(8), 0), 11);
    }
    ~FrameServer()
    {
        // Shutdown gets no reply, so the end of the process is what is waited for, up to 30
        // seconds.
        host.Send(TypeBytes(1));
        EXPECT_TRUE(host.Exited(30000));
        EXPECT_EQ(host.ExitStatus(), 0);
    }
    // Sends one item and returns its whole reply unchecked, so that tests can expect refusals too.
    // The size asked for is always the sequence's own.
    QByteArray Frame(const _zvmemorytoken& token, int frame = 0)
    {
        host.Send(VideoFrameBytes(path, frame, kWidth, kHeight, token));
        return host.Receive(16);
    }
    // Takes the project path as an argument, unlike Frame, so a test can name a file the server
    // has not opened. The first sample and the count go out as given, negative values included.
    QByteArray Samples(const QString& project, std::int64_t first, int count, const _zvmemorytoken& token)
    {
        host.Send(AudioSamplesBytes(project, first, count, token));
        return host.Receive(16);
    }
};

// Every pixel is the plane's colour in blue, green, red, alpha bytes.
void ExpectPlanePixels(const unsigned char* pixels)
{
    // In the order of the bytes in memory: 0.6, 0.4 and 0.2 of 255 give 153, 102 and 51, then an
    // alpha of 255.
    const int expected[4] = {int(std::lround(kBlue * 255)), int(std::lround(kGreen * 255)),
                             int(std::lround(kRed * 255)), 255};
    // Counting the wrong bytes gives one failure with a total instead of up to 9216 separate ones.
    // The caller must pass at least a whole frame of readable memory.
    int wrong = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        for (int c = 0; c < 4; ++c)
            // One step of 8-bit rounding between the shader's arithmetic and this one.
            if (std::abs(int(pixels[i * 4 + c]) - expected[c]) > 1)
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(FrameAndSamples, RendersAFrameIntoTheHostsSharedAndPlainMemory)
{
    FrameServer server;
    // The frame starts 64 bytes into the shared memory, so a server that ignored the token's
    // offset would leave the wrong pixels where the test looks.
    HostBuffer shared = HostBuffer::Shared(kFrameBytes, 64);
    QByteArray reply = server.Frame(shared.Token(), 12);
    ASSERT_EQ(reply.size(), 16);
    EXPECT_EQ(Field(reply, 0), 11);
    // The second field is 4 in replies to frames and 5 in replies to samples.
    EXPECT_EQ(Field(reply, 4), 4);
    EXPECT_EQ(Field(reply, 8), kFrameBytes);
    EXPECT_EQ(Field(reply, 12), kWidth * 4);
    ExpectPlanePixels(shared.Data());

    HostBuffer heap = HostBuffer::Heap(kFrameBytes);
    reply = server.Frame(heap.Token(), 24);
    EXPECT_EQ(Field(reply, 0), 11);
    ExpectPlanePixels(heap.Data());
    // The plane does not change over time, so frames 12 and 24 must be equal byte for byte,
    // whichever way they were delivered. This is stricter than the colour check, which allows one
    // step.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(heap.Data()), kFrameBytes),
              QByteArray(reinterpret_cast<const char*>(shared.Data()), kFrameBytes));
}

TEST(FrameAndSamples, TokensThatCannotBeUsedAreRefusedAndTheBufferIsLeftAlone)
{
    struct Case {
        const char* name;
        // A function instead of a finished buffer, because one case needs the server's process id,
        // which is known only once the server has started.
        std::function<HostBuffer(pid_t server)> make;
    };
    // The first two buffers hold 9215 bytes, one less than a frame. The shared one that runs past
    // its end starts at 64 in 9216 bytes, so its frame would end at 9280.
    const std::vector<Case> cases = {
        {"one byte short", [](pid_t) { return HostBuffer::Shared(kFrameBytes - 1); }},
        {"plain memory one byte short", [](pid_t) { return HostBuffer::Heap(kFrameBytes - 1); }},
        {"kind 2",
         [](pid_t) {
             HostBuffer b = HostBuffer::Heap(kFrameBytes);
             b.Token().kind = 2;
             return b;
         }},
        {"the server's own process",
         [](pid_t server) {
             HostBuffer b = HostBuffer::Heap(kFrameBytes);
             // The memory belongs to the test, but the token claims that it is the server's, which
             // must not be written on a host's word.
             b.Token().processId = server;
             return b;
         }},
        {"a third process",
         [](pid_t) {
             HostBuffer b = HostBuffer::Heap(kFrameBytes);
             b.Token().processId = 1;
             return b;
         }},
        {"past the end of the shared memory", [](pid_t) { return HostBuffer::Shared(kFrameBytes, 64, kFrameBytes); }},
        {"negative offset",
         [](pid_t) {
             HostBuffer b = HostBuffer::Shared(kFrameBytes, 0);
             b.Token().offset = -64;
             return b;
         }},
        {"an address range that wraps",
         [](pid_t) {
             HostBuffer b = HostBuffer::Heap(kFrameBytes);
             // This base plus 9216 wraps round to 9199, so a bounds check on the plain sum would
             // see a small, harmless-looking end address.
             b.Token().base = ~std::uint64_t(0) - 16;
             return b;
         }},
    };
    // One server takes all the cases in turn, so each refusal must also leave it able to answer
    // the next item.
    FrameServer server;
    for (const Case& c : cases) {
        HostBuffer buffer = c.make(server.host.ServerPid());
        // Only as much as the token's size is filled and compared, 9215 bytes for the short
        // buffers, and never more than one frame.
        const int size = std::max(0, std::min(buffer.Token().size, kFrameBytes));
        // The wrapping token's base is no address to write to, so that buffer is neither filled
        // here nor compared below.
        if (buffer.Token().base != ~std::uint64_t(0) - 16)
            std::memset(buffer.Data(), 0xAB, size_t(size));
        // A refusal has the same length as a success and reports 0 bytes written. The 0xAB pattern
        // then shows that nothing was written before the refusal either.
        const QByteArray reply = server.Frame(buffer.Token());
        ASSERT_EQ(reply.size(), 16) << c.name;
        EXPECT_EQ(Field(reply, 0), 8) << c.name;
        EXPECT_EQ(Field(reply, 4), 4) << c.name;
        EXPECT_EQ(Field(reply, 8), 0) << c.name;
        if (buffer.Token().base != ~std::uint64_t(0) - 16) {
            for (int i = 0; i < size; ++i)
                ASSERT_EQ(buffer.Data()[i], 0xAB) << c.name << " byte " << i;
        }
    }
}

TEST(FrameAndSamples, FrameNumbersAtTheCountAreOutOfRange)
{
    FrameServer server;
    // One byte too small for both requests, so the status tells which check answered. Frames run
    // from 0 to 99: 100 gets 9 for its number, while 99 passes that check and gets 8 for the
    // buffer.
    HostBuffer shared = HostBuffer::Shared(kFrameBytes - 1);
    EXPECT_EQ(Field(server.Frame(shared.Token(), 100), 0), 9);
    // The range is tested before the buffer.
    EXPECT_EQ(Field(server.Frame(shared.Token(), 99), 0), 8);
}

TEST(FrameAndSamples, SamplesAreClampedToTheTimelinesLength)
{
    FrameServer server;
    // 100 frames at 25 a second, 48000 Hz: 192000 sample frames.
    struct Case {
        std::int64_t first;
        int count;
        int status;
        int frames;
        int bytes;
    };
    // A sample frame is 4 bytes, two channels of 16 bits. From 191990 only 10 of the 100 asked for
    // are left, hence 40 bytes. A start at 192000 has nothing left and gets status 10, while a
    // count of 0 inside the timeline succeeds with nothing.
    const std::vector<Case> cases = {
        {0, 100, 11, 100, 400},
        {191990, 100, 11, 10, 40},
        {192000, 1, 10, 0, 0},
        {5, 0, 11, 0, 0},
        // A first sample from far below the timeline: its sum with the count is never taken.
        {std::numeric_limits<std::int64_t>::min(), -1, 8, 0, 0},
        {std::numeric_limits<std::int64_t>::min() + 1, std::numeric_limits<int>::min(), 8, 0, 0},
    };
    for (const Case& c : cases) {
        // 400 bytes hold the largest request, 100 sample frames, so a status of 8 in the table
        // does not come from a short buffer.
        HostBuffer buffer = HostBuffer::Shared(400);
        const QByteArray reply = server.Samples(server.path, c.first, c.count, buffer.Token());
        ASSERT_EQ(reply.size(), 16);
        EXPECT_EQ(Field(reply, 0), c.status) << c.first;
        EXPECT_EQ(Field(reply, 4), 5);
        EXPECT_EQ(Field(reply, 8), c.frames) << c.first;
        EXPECT_EQ(Field(reply, 12), c.bytes) << c.first;
    }
    // Ten sample frames need 40 bytes, so 39 is refused.
    HostBuffer small = HostBuffer::Shared(39);
    EXPECT_EQ(Field(server.Samples(server.path, 0, 10, small.Token()), 0), 8);
}

TEST(FrameAndSamples, SamplesOfAPathNotYetOpenOpenIt)
{
    FrameServer server;
    // The fixture has opened only its own project; this one is saved afterwards and never gets an
    // OpenProject item.
    const QString other = WritePlaneProject(server.installation.Path(QStringLiteral("Other.zavpx")));
    HostBuffer buffer = HostBuffer::Shared(40);
    EXPECT_EQ(Field(server.Samples(other, 0, 10, buffer.Token()), 0), 11);
    server.host.Send(PathItemBytes(WorkItemType::VideoInfo, other));
    EXPECT_EQ(Field(server.host.Receive(48), 0), 11);
}

// A project path that names a pipe or a device is not opened: the server answers at once and
// goes on serving (its destructor's Shutdown ends it with 0).
TEST(FrameAndSamples, APathThatIsNoPlainFileIsNotOpenedAndTheServerGoesOn)
{
    FrameServer server;
    const QString pipe = server.installation.Path(QStringLiteral("Pipe.zavpx"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, while
    // /dev/zero has no end to read to. A server that opened either as a project could hang instead
    // of answering 2.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, QStringLiteral("/dev/zero")}) {
        HostBuffer buffer = HostBuffer::Shared(40);
        EXPECT_EQ(Field(server.Samples(path, 0, 10, buffer.Token()), 0), 2) << path.toStdString();
    }
    // The project opened at the start is still served by the same process after both refusals.
    HostBuffer buffer = HostBuffer::Shared(40);
    EXPECT_EQ(Field(server.Samples(server.path, 0, 10, buffer.Token()), 0), 11);
}

namespace {

// A picture of the sequence's size whose rows and columns all differ, with alpha falling from
// the top row (opaque) to the bottom one.
QImage GradientPicture()
{
    // This format keeps colour and alpha apart, so pixelColor later returns the exact values set
    // here; a premultiplied one would round them.
    QImage picture(kWidth, kHeight, QImage::Format_RGBA8888);
    // Each channel stays within 0 to 255 at this size: red reaches 252, green 245, blue falls to
    // 74 and alpha to 150. A width of 65 would already take red to 256.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.setPixelColor(x, y, QColor(x * 4, y * 7, 200 - x * 2, 255 - y * 3));
    return picture;
}

} // namespace

TEST(FrameAndSamples, AFrameIsTheRenderersOwnBottomRowFirst)
{
    ServerInstallation installation;
    const QString picturePath = installation.Path(QStringLiteral("gradient.png"));
    const QImage picture = GradientPicture();
    ASSERT_TRUE(picture.save(picturePath));
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(20);
    auto project = Project::Create(settings);
    auto image = ImageAsset::Create(picturePath.toStdWString());
    project->Assets().All().PushBack(image);
    auto clip = AssetVisualObject::Create(image);
    clip->SetFrames(0, 20);
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    const QString path = installation.Path(QStringLiteral("Picture.zavpx"));
    ASSERT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));

    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.WaitReady());
    host.Send(PathItemBytes(WorkItemType::OpenProject, path));
    ASSERT_EQ(Field(host.Receive(8), 0), 11);
    // The memory belongs to this process, so the pixels can still be read after the server has
    // exited.
    HostBuffer served = HostBuffer::Shared(kFrameBytes);
    host.Send(VideoFrameBytes(path, 3, kWidth, kHeight, served.Token()));
    ASSERT_EQ(Field(host.Receive(16), 0), 11);
    host.Send(TypeBytes(1));
    ASSERT_TRUE(host.Exited(30000));

    // The same request of the renderer in this process.
    SharedGLContext();
    auto renderer =
        kesp::glarn::Glarn::Create(qvtl::gl::QvRenderContext::Current(), nullptr, "test", "test", true, false, false);
    renderer->SetProject(project, true);
    std::vector<unsigned char> own(kFrameBytes, 0);
    // Built by the function from the server's handler header, so this render uses that function's
    // pixel format and not a copy of its settings.
    kesp::glarn::FrameRequest request = kesp::hostserver::HostFrameRequest(kWidth, kHeight, own.data(), kFrameBytes);
    ASSERT_EQ(renderer->RenderFrame(project->Sequence(), 3, request, nullptr), 0);
    // The renderer's rows, the bottom one first.
    int rowsOff = 0;
    // Served row 0 is compared with the renderer's row 35, row 1 with row 34 and so on. The match
    // must be exact, with no rounding allowed.
    for (int y = 0; y < kHeight; ++y)
        rowsOff += std::memcmp(own.data() + std::size_t(kHeight - 1 - y) * kWidth * 4,
                               served.Data() + std::size_t(y) * kWidth * 4, std::size_t(kWidth) * 4)
            != 0;
    EXPECT_EQ(rowsOff, 0);

    // The picture over the sequence's black, bottom row first, in blue, green, red, alpha bytes:
    // each channel times the picture's alpha, and opaque.
    int wrong = 0;
    // Checks against the source picture, which catches a mistake that the server and the local
    // renderer would share.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // For x 10 in served row 0 this is picture row 35: red 40, green 245, blue 180, alpha
            // 150. Times 150/255, the bytes wanted are 106, 144, 24 and 255.
            const QColor c = picture.pixelColor(x, kHeight - 1 - y);
            const unsigned char* p = served.Data() + (y * kWidth + x) * 4;
            const double a = c.alpha() / 255.0;
            const int want[4] = {int(std::lround(c.blue() * a)), int(std::lround(c.green() * a)),
                                 int(std::lround(c.red() * a)), 255};
            // One step of 8-bit rounding in the blend.
            const int tolerance = 1;
            if (std::abs(p[0] - want[0]) > tolerance || std::abs(p[1] - want[1]) > tolerance
                || std::abs(p[2] - want[2]) > tolerance || p[3] != want[3]) {
                // Only the first six wrong pixels are described, but every one is counted for the
                // check at the end.
                if (wrong++ < 6)
                    ADD_FAILURE() << x << "," << y << " got " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                                  << " " << int(p[3]) << " want " << want[0] << " " << want[1] << " " << want[2];
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(FrameAndSamples, SamplesAreTheTimelineMixOfItsSound)
{
    ServerInstallation installation;
    // A 1 kHz tone at half scale, 2 s (made by: ffmpeg -f lavfi -i
    // "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=2" tone.wav).
    const QString wav = installation.Path(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=2", wav});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    auto project = Project::Create(settings);
    auto sound = MediaAsset::Create(wav.toStdWString());
    // The asset is described by hand, not opened: sound without picture, 50 frames at 25 a second,
    // which is the tone's 2 seconds.
    sound->SetMediaInfo(false, true, 0, 0, 25.0, 50);
    project->Assets().All().PushBack(sound);
    auto clip = AssetAudioObject::Create(sound);
    clip->SetFrames(0, 50);
    project->Sequence()->AudioTracks().front()->InsertObject(clip);
    const QString path = installation.Path(QStringLiteral("Tone.zavpx"));
    ASSERT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));

    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.WaitReady());
    constexpr int kCount = 48000;
    HostBuffer served = HostBuffer::Shared(kCount * 4);
    // No OpenProject goes out first; the samples item itself makes the server open the project.
    host.Send(AudioSamplesBytes(path, 0, kCount, served.Token()));
    const QByteArray reply = host.Receive(16);
    EXPECT_EQ(Field(reply, 0), 11);
    EXPECT_EQ(Field(reply, 8), kCount);
    EXPECT_EQ(Field(reply, 12), kCount * 4);
    host.Send(TypeBytes(1));
    ASSERT_TRUE(host.Exited(30000));

    // Two 16-bit values per sample frame: 96000 values, or 192000 bytes, the same size as the
    // served buffer.
    std::vector<std::int16_t> own(std::size_t(kCount) * 2, 0);
    kesp::ui::exporter::TimelineAudioMixer mixer(project, project->Sequence(), 48000, nullptr);
    ASSERT_EQ(mixer.GetSamples(0, kCount, own.data(), own.size() * 2), kCount);
    EXPECT_EQ(std::memcmp(own.data(), served.Data(), own.size() * 2), 0);
    // The peak is checked as well because two silent buffers would also compare equal.
    int peak = 0;
    for (std::int16_t v : own)
        peak = std::max(peak, std::abs(int(v)));
    // The tone at half scale, give or take the resampler's ripple.
    EXPECT_NEAR(peak / 32767.0, 0.5, 0.05);
}
