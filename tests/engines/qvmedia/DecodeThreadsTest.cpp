// The threads a reader decodes video with: by default the decoder takes several (one per
// processor), with one set it decodes on the reading thread alone; the frames are the same.

#include "engines/qvmedia/QvMediaBackend.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString DataFile(const char* name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + QLatin1String(name); }

/// The threads of this process.
int ProcessThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(DecodeThreads, OneThreadDecodesOnTheReadersThreadAndGivesTheSameFrames)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one processor: the decoder takes no threads of its own";
    const std::wstring path = DataFile("constant_rate.mp4").toStdWString();
    tso::media::QvMediaBackend backend;
    struct Case {
        int threads;
        bool addsThreads;
    };
    std::vector<std::vector<std::uint8_t>> frames[2];
    int index = 0;
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        const auto reader = backend.OpenReader(path, L"");
        ASSERT_EQ(reader->Status(), kesp::ledra::MediaAssetReader::Usable);
        reader->SetDecodeThreads(c.threads);
        const int before = ProcessThreads();
        for (int frame : {0, 1, 5, 9}) {
            kesp::ledra::VideoFramePixels pixels;
            ASSERT_TRUE(reader->ReadVideoFrame(frame, pixels)) << c.threads << " " << frame;
            frames[index].push_back(pixels.rgba);
        }
        // The decoder stays open between reads, its threads with it.
        EXPECT_EQ(ProcessThreads() > before, c.addsThreads) << c.threads;
        reader->Sleep();
        EXPECT_EQ(ProcessThreads(), before) << c.threads;
        ++index;
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (std::size_t i = 0; i < frames[0].size(); ++i)
        EXPECT_EQ(frames[0][i], frames[1][i]) << i;
}
