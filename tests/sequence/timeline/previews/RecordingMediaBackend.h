#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zdtest {

/// The FFmpeg backend with every frame read counted and the reading threads kept. Reads can be
/// held at a gate (to catch a job in the middle) or made to fail.
class RecordingMediaBackend : public kesp::ledra::AbstractMediaBackend {
public:
    std::shared_ptr<kesp::ledra::MediaAssetReader> OpenReader(const std::wstring& path,
                                                              const std::wstring& lastPath) override
    {
        ++opens;
        return std::make_shared<Reader>(*this, m_inner.OpenReader(path, lastPath));
    }

    int Reads() const { return reads.load(); }
    bool ReadOnThread(std::thread::id id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.count(id) != 0;
    }
    /// Reads wait at the gate while it is closed; `WaitForHeldRead` returns once one does.
    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_held = 0;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_condition.notify_all();
    }
    bool WaitForHeldRead()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::seconds(20), [this] { return m_held > 0; });
    }

    std::atomic<int> reads{0};
    std::atomic<int> opens{0};
    std::atomic<bool> failReads{false};

private:
    class Reader : public kesp::ledra::MediaAssetReader {
    public:
        Reader(RecordingMediaBackend& owner, std::shared_ptr<kesp::ledra::MediaAssetReader> inner)
            : m_owner(owner)
            , m_inner(std::move(inner))
        {
        }
        int Status() const override { return m_inner->Status(); }
        bool HasVideo() const override { return m_inner->HasVideo(); }
        bool HasAudio() const override { return m_inner->HasAudio(); }
        void Sleep() override { m_inner->Sleep(); }
        void Wake() override { m_inner->Wake(); }
        kesp::ledra::MediaInfo Info() const override { return m_inner->Info(); }
        bool ReadVideoFrame(int frame, kesp::ledra::VideoFramePixels& pixels) override
        {
            ++m_owner.reads;
            {
                std::unique_lock<std::mutex> lock(m_owner.m_mutex);
                m_owner.m_threads.insert(std::this_thread::get_id());
                ++m_owner.m_held;
                m_owner.m_condition.notify_all();
                m_owner.m_condition.wait(lock, [this] { return m_owner.m_open; });
            }
            if (m_owner.failReads)
                return false;
            return m_inner->ReadVideoFrame(frame, pixels);
        }
        void SetDecodeThreads(int threads) override { m_inner->SetDecodeThreads(threads); }

    private:
        RecordingMediaBackend& m_owner;
        std::shared_ptr<kesp::ledra::MediaAssetReader> m_inner;
    };

    tso::media::QvMediaBackend m_inner;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::set<std::thread::id> m_threads;
    bool m_open = true;
    int m_held = 0;
};

/// Runs ffmpeg with the arguments; false (and a test failure) when it does not succeed.
inline bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    const bool finished = ffmpeg.waitForFinished(120000);
    EXPECT_TRUE(finished);
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return finished && ffmpeg.exitCode() == 0;
}

/// 50 frames of 64 x 48 at 25 frames per second, lossless; frame n is red 2n, green and blue 0.
inline bool MakeFrameCodedVideo(const QString& path)
{
    return RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-vf", "format=gbrp,geq=r='2*N':g=0:b=0",
                      "-c:v", "ffv1", path});
}

/// The frame-coded video, made once per suite in a folder of its own.
class FrameCodedVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder;
        s_video = s_folder->Path(QStringLiteral("framecoded.mkv"));
        ASSERT_TRUE(MakeFrameCodedVideo(s_video));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static inline TempFolder* s_folder = nullptr;
    static inline QString s_video;
};

/// The results of a preview worker's callbacks, which arrive on the worker thread.
template <typename Info>
class CallbackResults {
public:
    std::function<void(const Info&)> Callback()
    {
        return [this](const Info& info) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_infos.push_back(info);
            m_condition.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::seconds(30), [&] { return m_infos.size() >= count; });
    }
    std::vector<Info> All()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_infos;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<Info> m_infos;
};

} // namespace zdtest
