/*
 * Drives Exporter through fake collaborators and checks which buffers, samples and errors reach
 * the writer. FakeRenderer fills a frame's buffer with its frame number and FakeMixer logs the
 * sample ranges asked of it; RecordingDelegate, called from the exporter's writer threads, notes
 * what arrived, so a mixed-up buffer shows as a wrong byte. A full run goes Begin, RenderFrame for
 * each frame, then Finish or Abort, and the recorded writes are read only after that last call.
 * The preview tests start this same program again as a second process that shares memory with the
 * first.
 */
#include "renderclient/Exporter.h"
#include "common/ComThreadPool.h"

#include "platform/PhysicalMemory.h"

#include "support/QtTestEnvironment.h"
#include "support/ThisProgram.h"

#include <QCryptographicHash>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>

using namespace kesp::ui::exporter;
using kesp::glarn::FrameRequest;

namespace {

// A writer that records what it was given and can fail or hold a frame.
class RecordingDelegate : public ExportDelegate {
public:
    // The tests change these fields before they construct the Exporter, because its ring and
    // buffer sizes can be read straight after construction, without Begin. The defaults make a
    // picture of 8 x 4 pixels with three bytes each, 96 bytes in all.
    bool video = true;
    bool audio = true;
    bool concurrent = false;
    int width = 8;
    int height = 4;
    int order = 1;
    int type = 10;
    int rate = 48000;
    int failAt = -1;
    int holdAt = -1;

    struct Write {
        int frame;
        bool pixels;
        std::size_t rowBytes;
        bool samples;
        int sampleBytes;
        std::uint8_t firstByte;
        bool uniform; // every byte of the picture equals the first, as the renderer filled it
    };
    // Guards writes and release. held stays outside it as an atomic, because the test thread polls
    // it without taking the lock.
    std::mutex mutex;
    std::vector<Write> writes;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> held{false};

    bool HasVideo() const override { return video; }
    bool HasAudio() const override { return audio; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int ScaleMode() const override { return 1; }
    int RenderBitDepth() const override { return 1000; }
    tso::media::QvChannelOrder ChannelOrder() const override { return tso::media::QvChannelOrder(order); }
    tso::media::QvChannelDataType PixelDataType() const override { return tso::media::QvChannelDataType(type); }
    bool IsOpaque() const override { return order != 2; }
    bool IsLinear() const override { return false; }
    int AudioSampleRate() const override { return rate; }
    bool SupportsConcurrentWrites() const override { return concurrent; }
    // Notes the call and then reports failure for failAt, so a refused frame is in writes as well.
    // The bytes are examined after a possible hold: whatever was rendered into this buffer while
    // the writer waited would show in firstByte or uniform.
    bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                    QString* error) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (frame == holdAt) {
            held = true;
            // The wait gives up the mutex while it sleeps; otherwise Release could not get in, nor
            // could other writer threads. The predicate also covers a Release that came first: the
            // wait then returns at once.
            released.wait(lock, [this] { return release; });
        }
        const auto* bytes = static_cast<const std::uint8_t*>(pixels);
        // Without a picture the size is 0, so all_of runs over an empty range, never reads through
        // the null pointer and leaves uniform true.
        const std::size_t size = pixels ? rowBytes * std::size_t(height) : 0;
        writes.push_back({frame, pixels != nullptr, rowBytes, samples != nullptr, sampleBytes,
                          pixels ? bytes[0] : std::uint8_t(0),
                          std::all_of(bytes, bytes + size, [&](std::uint8_t b) { return b == bytes[0]; })});
        if (frame == failAt) {
            *error = QStringLiteral("The disk said no at frame %1.").arg(frame);
            return false;
        }
        return true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        released.notify_all();
    }
};

// Fills the export buffer with the frame number and the preview with a known picture.
class FakeRenderer : public ExportRenderer {
public:
    // Tallies over the object's whole life. A test that checks them makes its own renderer, since
    // g_renderer is shared and keeps adding up.
    int begun = 0;
    int ended = 0;
    std::vector<int> frames;
    void BeginExport() override { ++begun; }
    void EndExport() override { ++ended; }
    void CheckGLError() override { }
    void RenderFrame(int frame, FrameRequest& request, FrameRequest* preview) override
    {
        frames.push_back(frame);
        // Only the low byte of the frame number fits: frame 300 would give 44. Filling all of
        // bufferSize leaves no gap, which uniform relies on.
        std::memset(request.buffer, frame & 0xFF, request.bufferSize);
        if (preview) {
            if (preview->beforeRender)
                preview->beforeRender();
            auto* p = static_cast<std::uint8_t*>(preview->buffer);
            // Rows are tightly packed, three bytes a pixel. Neighbouring bytes differ, so a
            // shifted picture changes the hash, and adding the frame number tells frames apart:
            // byte 2 of frame 3 is 17.
            for (std::size_t i = 0; i < std::size_t(preview->width) * preview->height * 3; ++i)
                p[i] = std::uint8_t((i * 7 + frame) & 0xFF);
            if (preview->afterRender)
                preview->afterRender();
        }
    }
};

class FakeMixer : public ExportAudioMixer {
public:
    int resets = 0;
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, int>> requests;
    int produce = -1; // -1: what was asked
    void ResetMixSession() override { ++resets; }
    int GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.emplace_back(start, count);
        const int n = produce < 0 ? count : produce;
        // A sample takes 4 bytes here, so 1920 of them need 7680. A buffer too small for the count
        // is left untouched.
        if (n > 0 && std::size_t(n) * 4 <= bufferSize)
            std::memset(buffer, 0, std::size_t(n) * 4);
        return n;
    }
};

// The exporter keeps the engines weakly: they live as long as the test program.
const auto g_renderer = std::make_shared<FakeRenderer>();
const auto g_mixer = std::make_shared<FakeMixer>();

// Sets the physical memory reported, in megabytes, for one scope. The destructor clears the hook
// even when an ASSERT leaves the test early, but it does not restore an earlier one, so two of
// these must not overlap.
struct MemoryHook {
    explicit MemoryHook(std::uint64_t mb)
    {
        kesp::platform::PhysicalMemory::SetHook([mb] { return mb; });
    }
    ~MemoryHook() { kesp::platform::PhysicalMemory::SetHook({}); }
};

} // namespace

TEST(Exporter, RingSizeFollowsWritesProcessorsAndMemory)
{
    // Video buffers of 30 MB (10240 x 1024 RGB bytes), no audio. One frame at a time: eight
    // slots; concurrently: a worker a processor but one (two to sixteen) and two slots more;
    // either shrunk to what fits in a quarter of the memory, down to one slot or two.
    const struct {
        bool concurrent;
        unsigned processors;
        std::uint64_t memoryMB;
        int slotCount;
        std::size_t threads;
    } rows[] = {
        {false, 8, 4096, 8, 1}, {false, 8, 410, 3, 1}, {false, 8, 205, 1, 1}, {false, 8, 0, 1, 1},
        {true, 8, 4096, 9, 7},  {true, 2, 4096, 4, 2}, {true, 1, 4096, 4, 2}, {true, 64, 4096, 18, 16},
        {true, 8, 410, 3, 1},   {true, 8, 614, 5, 3},  {true, 8, 0, 2, 1},
    };
    auto renderer = std::make_shared<FakeRenderer>();
    // With 410 MB a quarter is 102 MB, room for three 30 MB buffers; 614 MB gives 153 and five. In
    // the concurrent rows the threads are the slots less two, but at least one: five slots give
    // three threads, three or two slots give one.
    for (const auto& row : rows) {
        MemoryHook memory(row.memoryMB);
        kesp::ui::common::ComThreadPool::SetHardwareConcurrencyHook([&] { return row.processors; });
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->audio = false;
        delegate->concurrent = row.concurrent;
        delegate->width = 10240;
        delegate->height = 1024;
        Exporter exporter(25.0, 10, delegate, renderer, nullptr);
        EXPECT_EQ(exporter.VideoBufferSize(), 30u * 1024 * 1024);
        EXPECT_EQ(exporter.SlotCount(), row.slotCount)
            << row.concurrent << " " << row.processors << " " << row.memoryMB;
        EXPECT_EQ(exporter.ThreadCount(), row.threads)
            << row.concurrent << " " << row.processors << " " << row.memoryMB;
    }
    kesp::ui::common::ComThreadPool::SetHardwareConcurrencyHook({});
    // Small buffers keep the full ring even when the memory cannot be read... unless they pass
    // a megabyte: below it the whole-megabyte sum is 0.
    MemoryHook unknown(0);
    auto small = std::make_shared<RecordingDelegate>();
    Exporter exporter(25.0, 10, small, renderer, g_mixer);
    EXPECT_EQ(exporter.SlotCount(), 8);
}

TEST(Exporter, PixelLayoutTables)
{
    // An order or type without a layout yields 0 (order 6, type 40), and since the pixel size is
    // the product, one unknown part makes that 0 as well.
    const struct {
        int order;
        int type;
        int channels;
        int bytes;
    } rows[] = {{0, 10, 3, 1}, {1, 10, 3, 1}, {2, 10, 4, 1}, {5, 20, 4, 2}, {2, 21, 4, 2},
                {3, 30, 4, 4}, {0, 50, 3, 2}, {2, 60, 4, 4}, {6, 10, 0, 1}, {1, 40, 3, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(ChannelCount(row.order), row.channels);
        EXPECT_EQ(BytesPerChannel(row.type), row.bytes);
        EXPECT_EQ(BytesPerPixel(row.type, row.order), row.channels * row.bytes);
    }
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->order = 2;
    delegate->type = 60;
    Exporter exporter(25.0, 10, delegate, g_renderer, nullptr);
    // Order 2 with type 60 means four channels of 4 bytes, 16 bytes a pixel: 128 bytes for a row
    // of 8 and 512 for the 4 rows.
    EXPECT_EQ(exporter.RowBytes(), 8u * 16);
    EXPECT_EQ(exporter.VideoBufferSize(), 8u * 4 * 4 * 4);
}

TEST(Exporter, SampleCountsPerFrame)
{
    // At 30000/1001 frames a second a frame lasts 1601.6 samples, so requests are rounded up to
    // 1602 and the last of ten takes what is left of 16016: 1598. A range that starts later begins
    // at its frame number times the samples per frame, such as 100 x 1920 = 192000.
    const struct {
        double frameRate;
        std::int64_t frameCount;
        int firstFrame;
        int frames;
        std::int64_t start;
        int perFrame;
        int last;
    } rows[] = {
        {25.0, 250, 0, 3, 0, 1920, 1920},
        {30000.0 / 1001.0, 10, 0, 10, 0, 1602, 16016 - 9 * 1602},
        {25.0, 250, 100, 2, 192000, 1920, 1920},
        {24.0, 5, 4, 1, 8000, 2000, 2000},
    };
    for (const auto& row : rows) {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->video = false;
        auto mixer = std::make_shared<FakeMixer>();
        Exporter exporter(row.frameRate, row.frameCount, delegate, g_renderer, mixer);
        EXPECT_EQ(exporter.SamplesPerFrameRoundedUp(), row.perFrame);
        QString error;
        ASSERT_TRUE(exporter.Begin(&error));
        EXPECT_EQ(mixer->resets, 1);
        for (int i = 0; i < row.frames; ++i)
            ASSERT_TRUE(exporter.RenderFrame(row.firstFrame + i, false, &error)) << error.toStdString();
        ASSERT_TRUE(exporter.Finish(&error)) << error.toStdString();
        ASSERT_EQ(int(mixer->requests.size()), row.frames);
        EXPECT_EQ(mixer->requests.front().first, row.start) << row.frameRate;
        std::int64_t next = row.start;
        for (int i = 0; i < row.frames; ++i) {
            // Requests must join without gap or overlap: each starts where the one before ended.
            EXPECT_EQ(mixer->requests[i].first, next);
            next += mixer->requests[i].second;
        }
        EXPECT_EQ(mixer->requests.back().second, row.last) << row.frameRate;
        // An audio-only writer gets no pixels.
        for (const auto& write : delegate->writes) {
            EXPECT_FALSE(write.pixels);
            EXPECT_EQ(write.rowBytes, 0u);
            EXPECT_TRUE(write.samples);
        }
        EXPECT_EQ(delegate->writes.back().sampleBytes, row.last * 4);
    }
}

TEST(Exporter, VideoOnlyWriterGetsNoSamples)
{
    // A mixer is passed although the delegate wants no audio: neither ResetMixSession nor
    // GetSamples may be called on it.
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->audio = false;
    delegate->concurrent = true;
    auto renderer = std::make_shared<FakeRenderer>();
    auto mixer = std::make_shared<FakeMixer>();
    Exporter exporter(25.0, 20, delegate, renderer, mixer);
    QString error;
    ASSERT_TRUE(exporter.Begin(&error));
    for (int frame = 0; frame < 9; ++frame)
        ASSERT_TRUE(exporter.RenderFrame(frame, false, &error));
    ASSERT_TRUE(exporter.Finish(&error));
    EXPECT_EQ(renderer->begun, 1);
    EXPECT_EQ(renderer->ended, 1);
    EXPECT_EQ(mixer->resets, 0);
    EXPECT_TRUE(mixer->requests.empty());
    ASSERT_EQ(delegate->writes.size(), 9u);
    for (const auto& write : delegate->writes) {
        EXPECT_TRUE(write.pixels);
        EXPECT_EQ(write.rowBytes, 8u * 3);
        EXPECT_FALSE(write.samples);
        EXPECT_EQ(write.sampleBytes, 0);
        EXPECT_EQ(write.firstByte, write.frame); // its own slot's picture, not a later one
    }
}

TEST(Exporter, FailedWriteSurfacesWhenItsSlotIsReusedOrInFinish)
{
    // With eight slots, frame f + 8 reuses the slot of frame f. Eleven frames, 0 to 10, are
    // rendered: frame 1's failure comes back from RenderFrame(9), while frame 4's would need frame
    // 12 and is left for Finish to report.
    for (int failAt : {1, 4}) {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->failAt = failAt;
        Exporter exporter(25.0, 100, delegate, g_renderer, g_mixer);
        const int ringSize = exporter.SlotCount();
        ASSERT_EQ(ringSize, 8);
        const int rendered = ringSize + 3; // frame 1's slot comes round again, frame 4's does not
        QString error;
        ASSERT_TRUE(exporter.Begin(&error));
        int failedAt = -1;
        for (int frame = 0; frame < rendered && failedAt < 0; ++frame) {
            if (!exporter.RenderFrame(frame, false, &error))
                failedAt = frame;
        }
        if (failAt + ringSize < rendered) {
            EXPECT_EQ(failedAt, failAt + ringSize);
        } else {
            EXPECT_EQ(failedAt, -1);
            EXPECT_FALSE(exporter.Finish(&error));
        }
        EXPECT_EQ(error, QStringLiteral("The disk said no at frame %1.").arg(failAt));
    }
    // A mixer that produces nothing fails the frame's write.
    auto delegate = std::make_shared<RecordingDelegate>();
    auto mixer = std::make_shared<FakeMixer>();
    mixer->produce = 0;
    Exporter exporter(25.0, 100, delegate, g_renderer, mixer);
    QString error;
    // RenderFrame still succeeds, because the mixing failure counts as a failure of the frame's
    // write and is reported by Finish. Begin is not called here: the frame is accepted without it.
    ASSERT_TRUE(exporter.RenderFrame(7, false, &error));
    EXPECT_FALSE(exporter.Finish(&error));
    EXPECT_EQ(error, "Could not mix audio samples for frame 7");
}

TEST(Exporter, EachWriteGetsItsOwnFrameWholeInOrderOverEveryRange)
{
    // Ranges of one, two and many frames, from the first frame and to the last, through one
    // and several writer threads; a write held on its frame (let go before Finish) keeps the
    // frames rendered behind it from reaching its buffer.
    const struct {
        int first;
        int count;
        bool concurrent;
        int holdAt;
    } rows[] = {
        {0, 1, false, -1}, {0, 2, false, -1}, {98, 2, false, -1}, {0, 100, false, -1},
        {5, 7, true, -1},  {0, 2, false, 0},  {99, 1, false, 99}, {0, 4, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.first << ", " << row.count << " frames, concurrent "
                                        << row.concurrent << ", held at " << row.holdAt);
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->concurrent = row.concurrent;
        delegate->holdAt = row.holdAt;
        auto renderer = std::make_shared<FakeRenderer>();
        Exporter exporter(25.0, 100, delegate, renderer, g_mixer);
        ASSERT_LE(row.holdAt + exporter.SlotCount(), row.first + std::max(row.count, exporter.SlotCount()));
        QString error;
        ASSERT_TRUE(exporter.Begin(&error));
        for (int frame = row.first; frame < row.first + row.count; ++frame)
            ASSERT_TRUE(exporter.RenderFrame(frame, false, &error)) << qPrintable(error);
        // By now all frames of the row are rendered, and the held write reads its buffer only
        // after the release, so a buffer reused too early would show another frame's byte. The
        // held rows have at most four frames, the smallest ring the ring-size test expects with
        // ample memory, so none of them needs the held slot sooner.
        if (row.holdAt >= 0) {
            QTRY_VERIFY(delegate->held.load());
            delegate->Release();
        }
        ASSERT_TRUE(exporter.Finish(&error)) << qPrintable(error);
        EXPECT_EQ(renderer->frames.size(), std::size_t(row.count));
        ASSERT_EQ(int(delegate->writes.size()), row.count);
        std::vector<int> order;
        for (const auto& write : delegate->writes) {
            order.push_back(write.frame);
            EXPECT_EQ(write.firstByte, write.frame & 0xFF) << write.frame;
            EXPECT_TRUE(write.uniform) << write.frame;
        }
        // One writer thread keeps the order of rendering. With several, only the set can be
        // checked: the count is already asserted, so the right lowest and highest number and no
        // duplicates mean each frame came exactly once, as with 5 to 11 for the row of seven.
        if (!row.concurrent) {
            std::vector<int> expected(std::size_t(row.count));
            std::iota(expected.begin(), expected.end(), row.first);
            EXPECT_EQ(order, expected);
        } else {
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order.front(), row.first);
            EXPECT_EQ(order.back(), row.first + row.count - 1);
            EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
        }
    }
}

TEST(Exporter, AbortDropsWritesNotStarted)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->holdAt = 0;
    auto renderer = std::make_shared<FakeRenderer>();
    Exporter exporter(25.0, 100, delegate, renderer, g_mixer);
    QString error;
    ASSERT_TRUE(exporter.Begin(&error));
    ASSERT_TRUE(exporter.RenderFrame(0, false, &error));
    // Frame 0's write has started (and waits); frame 1's is queued behind it on the one thread.
    QTRY_VERIFY(delegate->held.load());
    ASSERT_TRUE(exporter.RenderFrame(1, false, &error));
    // Abort has to wait for the write in progress, which blocks this thread, so another one must
    // let the write go. The pause gives Abort time to drop frame 1; released earlier, the single
    // writer could go on to it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        delegate->Release();
    });
    // EXPECT and not ASSERT: leaving the function before join would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_TRUE(exporter.Abort(&error));
    releaser.join();
    ASSERT_EQ(delegate->writes.size(), 1u);
    EXPECT_EQ(delegate->writes[0].frame, 0);
    // Finish is not called in this test, so it is Abort that must end the renderer's export, and
    // only once.
    EXPECT_EQ(renderer->ended, 1);
}

namespace {

// Environment variable that hands the child its segment key, with "|hold" added when the child
// should only occupy that key.
constexpr const char* kKeyVariable = "ZD_PREVIEW_KEY";

} // namespace

// Child: reads the preview segment as the editor does and prints its hash; or holds a segment.
TEST(ExporterChild, DISABLED_PreviewPeer)
{
    // The DISABLED_ prefix keeps this test out of a normal run; the preview tests start it by
    // name. The field before the bar is the key, and what follows is empty in the reading mode.
    const QString key = qEnvironmentVariable(kKeyVariable);
    QSharedMemory segment(key.section('|', 0, 0));
    if (key.section('|', 1) == "hold") {
        ASSERT_TRUE(segment.create(64));
        printf("HELD:yes\n");
        // Output to a pipe is buffered and the child blocks in fread next; without the flush the
        // parent would wait in vain for the marker.
        fflush(stdout);
        char c;
        (void)fread(&c, 1, 1, stdin); // until the parent closes our input
        return;
    }
    ASSERT_TRUE(segment.attach(QSharedMemory::ReadOnly));
    // The lock keeps the writer out while the bytes are copied; hashing then works on the copy.
    // The size has to match the 24 x 12 preview the parent sets up: 864 bytes.
    ASSERT_TRUE(segment.lock());
    const QByteArray bytes(static_cast<const char*>(segment.constData()), 24 * 12 * 3);
    segment.unlock();
    printf("PREVIEW:%s\n", QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().constData());
    fflush(stdout);
}

TEST(Exporter, PreviewReadByAnotherProcess)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    Exporter exporter(25.0, 100, delegate, g_renderer, g_mixer);
    const QUuid task = QUuid::createUuid();
    QString error;
    ASSERT_TRUE(exporter.InitPreview(task, 24, 12, &error)) << error.toStdString();
    QSignalSpy previews(&exporter, &Exporter::HasPreview);
    ASSERT_TRUE(exporter.RenderFrame(0, false, &error));
    // Only a frame rendered with the preview flag sends HasPreview. The count is read with no
    // event loop in between, so the signal must come before RenderFrame returns.
    EXPECT_EQ(previews.count(), 0);
    ASSERT_TRUE(exporter.RenderFrame(3, true, &error));
    EXPECT_EQ(previews.count(), 1);
    QByteArray expected(24 * 12 * 3, 0);
    // The same formula as in FakeRenderer for frame 3, cut to a byte: byte 37 comes to 262 and is
    // stored as 6.
    for (int i = 0; i < expected.size(); ++i)
        expected[i] = char((i * 7 + 3) & 0xFF);
    QProcess child;
    ASSERT_TRUE(zdtest::StartThisProgram(child, "ExporterChild.DISABLED_PreviewPeer", kKeyVariable, task.toString()));
    EXPECT_EQ(zdtest::MarkedAnswer(child, "PREVIEW:", 20000),
              QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex());
    child.waitForFinished(20000);
    EXPECT_TRUE(exporter.Finish(&error));
}

TEST(Exporter, PreviewKeyHeldElsewhereFailsButTheExportRuns)
{
    const QUuid task = QUuid::createUuid();
    QProcess holder;
    ASSERT_TRUE(zdtest::StartThisProgram(holder, "ExporterChild.DISABLED_PreviewPeer", kKeyVariable,
                                         task.toString() + "|hold"));
    // Waiting for the marker makes the clash certain: until it is printed the child might not own
    // the key yet.
    ASSERT_EQ(zdtest::MarkedAnswer(holder, "HELD:", 20000), "yes");
    auto delegate = std::make_shared<RecordingDelegate>();
    Exporter exporter(25.0, 100, delegate, g_renderer, g_mixer);
    QString error;
    EXPECT_FALSE(exporter.InitPreview(task, 24, 12, &error));
    EXPECT_TRUE(error.startsWith("Could not create the shared pixel buffer (")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("). Export preview will be disabled.")) << error.toStdString();
    QSignalSpy previews(&exporter, &Exporter::HasPreview);
    // Asks for a preview on purpose: without a segment the flag must have no effect, no signal is
    // sent, and the frame is still written.
    ASSERT_TRUE(exporter.RenderFrame(0, true, &error));
    ASSERT_TRUE(exporter.Finish(&error));
    EXPECT_EQ(previews.count(), 0);
    EXPECT_EQ(delegate->writes.size(), 1u);
    // End of input makes the child's fread return, so it leaves and gives up its segment.
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
    // Sizes outside 1 ... 4096 give no preview.
    for (const QSize size : {QSize(0, 10), QSize(10, 4097), QSize(-1, -1)})
        EXPECT_FALSE(exporter.InitPreview(QUuid::createUuid(), size.width(), size.height(), &error));
}
