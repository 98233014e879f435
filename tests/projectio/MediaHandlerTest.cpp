/*
 * Drives a real MediaHandler with a real project, cache folder and media files through loading,
 * audio conforming and waveform making. In normal use a request starts a job on the handler's
 * thread pool, and the result is attached to the asset on the GUI thread when that thread
 * processes events. The tests therefore have to pump events, through WaitUntil or processEvents,
 * before they can see a result. JobRecorder hooks into the start of the jobs to count them and to
 * hold one in place, which makes the timing cases repeatable. Synchronous mode skips both the pool
 * and the signals.
 */
#include "projectio/MediaHandler.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "projectio/ProjectIO.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using kesp::ledra::MediaAsset;
using kesp::ui::common::MediaHandler;
namespace ledra = kesp::ledra;

namespace {

// The folder is joined to the name at compile time, so ZD_TEST_DATA_DIR must be a string literal;
// cleanPath then resolves the "..".
std::wstring Fixture(const char* name)
{
    return QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../engines/qvmedia/data/") + QLatin1String(name))
        .toStdWString();
}

// Processes events between checks, because results are delivered through the calling thread's
// event loop and a plain sleep would never let them land. The condition is tested first, so one
// that already holds returns true without any event being processed. With a condition that is
// always false, the function serves as a timed pump that gives a late result the chance to show
// up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

/// Records every job's kind and thread; a kind can be held at the start of its jobs until released.
class JobRecorder {
public:
    JobRecorder()
    {
        // The hook runs on the thread of the job. It is one static hook for all handlers, so only
        // one recorder can be in use at a time.
        MediaHandler::SetJobHook([this](MediaHandler::JobKind kind) {
            {
                // The lock ends with this block, before the wait at the gate. Were it still held
                // there, Count() on the GUI thread would block as long as the job does. Because a
                // job is recorded before it waits, a count of 1 tells that the held job has
                // started.
                QMutexLocker lock(&m_mutex);
                m_jobs.emplace_back(kind, QThread::currentThread());
            }
            if (m_held.load() == kind)
                m_gate.acquire();
        });
    }
    ~JobRecorder()
    {
        // Waiting jobs are let go before the hook is removed, so that a test that stops early at
        // an ASSERT leaves no worker blocked at the gate.
        Release();
        MediaHandler::SetJobHook(nullptr);
    }
    // Takes effect only for jobs that have not yet passed the check in the hook, so call it before
    // making the request.
    void Hold(MediaHandler::JobKind kind) { m_held = kind; }
    // Clearing m_held first lets later jobs pass without touching the gate; the 100 permits are
    // for those already waiting or about to. Unused permits stay: after one waiting job 99 are
    // left, and a second Hold on the same recorder would not stop anything until they are used up.
    // Use a new recorder for another hold.
    void Release()
    {
        m_held = -1;
        m_gate.release(100);
    }
    int Count(MediaHandler::JobKind kind)
    {
        QMutexLocker lock(&m_mutex);
        return static_cast<int>(std::count_if(m_jobs.begin(), m_jobs.end(), [&](auto& j) { return j.first == kind; }));
    }
    // One entry for each job, repeats included, so the size is the number of jobs and not of
    // distinct threads. Returned as a copy, so the caller can walk it while jobs go on.
    std::vector<QThread*> Threads()
    {
        QMutexLocker lock(&m_mutex);
        std::vector<QThread*> threads;
        for (const auto& job : m_jobs)
            threads.push_back(job.second);
        return threads;
    }

private:
    // Guards m_jobs, which workers fill while the test reads it. m_held is atomic and needs no
    // lock.
    QMutex m_mutex;
    std::vector<std::pair<MediaHandler::JobKind, QThread*>> m_jobs;
    // The held kind as a number; -1 means that none is held.
    std::atomic<int> m_held{-1};
    QSemaphore m_gate;
};

class MediaHandlerTest : public ::testing::Test {
protected:
    // The library is initialized with its cache folder before the handler gets it, and the
    // project's audio rate is 48000, the rate that conformed audio is expected to have unless a
    // test changes it.
    void SetUp() override
    {
        ASSERT_EQ(tovel->Initialize(m_home.Path("Media Cache")), kesp::tovel::Tovel::InitResult_Ok);
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        ledra::AudioVideoSettings settings;
        settings.SetAudioSampleRate(ledra::AudioSamplingRate_48000);
        project = ledra::Project::Create(settings);
        handler->SetPlaybackLibrary(tovel);
        handler->SetProject(project);
    }
    void TearDown() override
    {
        // Jobs are stopped first, while the backend, the project and the cache folder still exist.
        // The default backend is static and would otherwise carry over into the next test.
        handler->CancelAll();
        ledra::AbstractMediaBackend::SetDefault(nullptr);
    }

    // Creates the asset and adds it to the project, but does not read the file: that waits for
    // LoadMedia or Open.
    std::shared_ptr<MediaAsset> Asset(const char* name)
    {
        auto asset = MediaAsset::Create(Fixture(name));
        project->Assets().All().PushBack(asset);
        return asset;
    }
    QStringList CacheFiles(const QString& pattern) const
    {
        return QDir(QString::fromStdWString(tovel->MediaCacheFolderPath())).entryList({pattern}, QDir::Files);
    }

    // Declared first and so destroyed last, after the handler and the library that work in this
    // folder.
    zdtest::TempFolder m_home;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<ledra::AbstractMediaBackend> backend;
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<MediaHandler> handler = MediaHandler::Create();
};

} // namespace

TEST_F(MediaHandlerTest, LoadConformAndWaveformRunOnThePoolAndAttachOnTheGuiThread)
{
    JobRecorder jobs;
    const auto asset = Asset("constant_rate.mp4");
    QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
    QSignalSpy conformed(handler.get(), &MediaHandler::AudioSamplesAvailable);
    QSignalSpy waveform(handler.get(), &MediaHandler::WaveformPreviewAvailable);

    handler->LoadMedia(asset);
    // Not a race: even if the worker has already finished, its result cannot be attached before
    // this thread processes events.
    EXPECT_FALSE(asset->IsMediaLoaded()) << "loading must not happen on the calling thread";
    // Waits for the two results that follow a load, without asking for either: LoadMedia alone
    // sets off the conform and the waveform.
    ASSERT_TRUE(WaitUntil([&] { return conformed.count() == 1 && waveform.count() == 1; }));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(asset->IsMediaLoaded());
    ASSERT_NE(asset->AudioStream(), nullptr);
    EXPECT_TRUE(asset->AudioStream()->SamplesAvailable());
    EXPECT_EQ(asset->AudioStream()->ConformedSampleRate(), 48000);
    EXPECT_TRUE(asset->AudioStream()->WaveformPreviewAvailable());
    EXPECT_EQ(CacheFiles("*.cvmc").size(), 1);
    EXPECT_EQ(CacheFiles("*.cvpk").size(), 1);

    EXPECT_EQ(jobs.Count(MediaHandler::Job_Load), 1);
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Conform), 1);
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Waveform), 1);
    for (QThread* thread : jobs.Threads())
        EXPECT_NE(thread, QThread::currentThread());

    // Everything is in place: asking again starts nothing.
    handler->LoadMedia(asset);
    handler->ConformAllAudio(project);
    handler->EnsureAllWaveformPreviews(project);
    QCoreApplication::processEvents();
    // Still the load, the conform and the waveform from before; the three repeated calls add no
    // job.
    EXPECT_EQ(jobs.Threads().size(), 3u);
}

namespace {

/// The media library's backend, recording the thread of every file it opens.
class OpeningRecorder : public ledra::AbstractMediaBackend {
public:
    std::shared_ptr<ledra::MediaAssetReader> OpenReader(const std::wstring& path, const std::wstring& last) override
    {
        {
            // Noted before the file is opened, so failed attempts count too. The lock is dropped
            // before the real open, so the recorder does not force parallel opens into a line.
            QMutexLocker lock(&m_mutex);
            m_threads.push_back(QThread::currentThread());
        }
        return m_inner.OpenReader(path, last);
    }
    std::vector<QThread*> Threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    // Does the real work. The recorder only notes the thread and passes the result through
    // unchanged.
    tso::media::QvMediaBackend m_inner;
    QMutex m_mutex;
    std::vector<QThread*> m_threads;
};

} // namespace

TEST_F(MediaHandlerTest, ALoadOpensAGoodFileOnlyOnThePoolAndRetriesAnUnreadableOneWhereItLands)
{
    const auto opening = std::make_shared<OpeningRecorder>();
    // Takes the place of the default set in SetUp, so that the handler's opens come through the
    // recorder. TearDown clears it.
    ledra::AbstractMediaBackend::SetDefault(opening);
    struct Row {
        const char* file;
        bool usable;
    };
    // A file that cannot be read is tried again where the result lands; a good one never is.
    for (const Row& row :
         {Row{"constant_rate.mp4", true}, Row{"variable_rate.mp4", true}, Row{"truncated.mp4", false}}) {
        SCOPED_TRACE(row.file);
        // The recorder keeps its list across all rows, so this row's opens start at this index.
        const std::size_t before = opening->Threads().size();
        const auto asset = Asset(row.file);
        QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
        handler->LoadMedia(asset);
        ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
        EXPECT_EQ(asset->MediaLoadStatus(),
                  row.usable ? MediaAsset::MediaLoadStatus_Loaded : MediaAsset::MediaLoadStatus_Failed);
        const std::vector<QThread*> threads = opening->Threads();
        // Makes sure that threads[before] exists before it is read.
        ASSERT_GE(threads.size(), before + 1);
        EXPECT_NE(threads[before], QThread::currentThread()) << "the first open is the worker's";
        // Counts only from this row's first open onwards. The truncated file must show exactly one
        // open on this thread, the retry; the good files none.
        const auto onGui = std::count(threads.begin() + long(before), threads.end(), QThread::currentThread());
        EXPECT_EQ(onGui, row.usable ? 0 : 1);
        if (row.usable) {
            EXPECT_EQ(asset->Width(), 64);
            EXPECT_EQ(asset->HasAudio(), std::string(row.file) == "constant_rate.mp4");
        }
    }
    // The file with audio starts further jobs after its load, and these may still be running when
    // the last row is done. They are finished and their results delivered before the locals go
    // away.
    handler->ThreadPool()->waitForDone();
    QCoreApplication::processEvents();
}

TEST_F(MediaHandlerTest, AVariableRateFileGetsItsFrameTimeCacheAndNoAudioJobs)
{
    JobRecorder jobs;
    const auto asset = Asset("variable_rate.mp4");
    QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
    handler->LoadMedia(asset);
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(asset->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Attached);
    EXPECT_TRUE(QFile::exists(QString::fromStdWString(asset->VFRCacheFilename())));
    // ".cvvfr" has 6 characters. The size test comes first because size() - 6 would wrap around on
    // a shorter name and make substr throw.
    EXPECT_TRUE(asset->VFRCacheFilename().size() > 6
                && asset->VFRCacheFilename().substr(asset->VFRCacheFilename().size() - 6) == L".cvvfr");
    // Loaded may arrive before any follow-up job would start. A count of zero proves something
    // only once the pool is empty and the events are handled.
    handler->ThreadPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Conform), 0);
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Waveform), 0);
}

TEST_F(MediaHandlerTest, AnOpenedProjectsMediaGetTheirFrameTimeCachesBeforeItIsHandedOver)
{
    zdtest::ExpectQtMessage unmappedFocus("major code: 42 (SetInputFocus)"); // see ProjectFileFixture.h
    const auto asset = Asset("variable_rate.mp4");
    const QString path = m_home.Path("with media.zavpx");
    // Saved while the asset is not loaded, so no frame time cache has been made yet.
    ASSERT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 2, QString(), QString(), false));

    const auto result = kesp::ui::common::ProjectIO::OpenProject(
        path, 5000, std::make_shared<ledra::testkit::TestPluginManager>(), nullptr, handler, nullptr);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    // The asset read back is a different object from the one saved, so it is found by its ID. The
    // cast checks no type; the ASSERT after it only shows that the ID was found.
    const auto read = std::static_pointer_cast<MediaAsset>(result.project->Assets().GetByID(asset->ID()));
    ASSERT_NE(read, nullptr);
    // There is no wait between OpenProject and these checks: loading and the cache must be
    // complete when the call returns.
    EXPECT_TRUE(read->IsMediaLoaded());
    EXPECT_EQ(read->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Attached);
    // The asset that was saved is never loaded here, so this one file comes from opening the
    // project.
    EXPECT_EQ(CacheFiles("*.cvvfr").size(), 1);
}

TEST_F(MediaHandlerTest, AFileThatCannotBeOpenedStillEndsItsLoad)
{
    const auto asset = Asset("truncated.mp4");
    QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
    handler->LoadMedia(asset);
    // Loaded also follows a failed load, so that whoever waits for it is not left hanging. It
    // means that the attempt is over; the asset's state tells how it went.
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
    EXPECT_TRUE(asset->IsOffline());
}

TEST_F(MediaHandlerTest, RequestsDuringALoadCollapseIntoOneFollowUp)
{
    JobRecorder jobs;
    jobs.Hold(MediaHandler::Job_Load);
    const auto asset = Asset("variable_rate.mp4");
    QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
    handler->LoadMedia(asset);
    // The requests below must arrive while the first job is running, so the test waits until that
    // job stands at the gate.
    ASSERT_TRUE(WaitUntil([&] { return jobs.Count(MediaHandler::Job_Load) == 1; }));
    for (int i = 0; i < 3; ++i)
        handler->LoadMedia(asset);
    jobs.Release();
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
    handler->ThreadPool()->waitForDone();
    QCoreApplication::processEvents();
    // The held job and one more: the three requests made meanwhile share a single follow-up, and
    // Loaded is reported once in all.
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Load), 2);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(MediaHandlerTest, CancelAllLeavesNoLateResult)
{
    JobRecorder jobs;
    jobs.Hold(MediaHandler::Job_Load);
    // With one thread, the held job keeps the other two loads in the queue, so CancelAll meets
    // both a running job and waiting ones.
    handler->ThreadPool()->setMaxThreadCount(1);
    const std::vector<std::shared_ptr<MediaAsset>> assets = {Asset("constant_rate.mp4"), Asset("variable_rate.mp4"),
                                                             Asset("audio_only.wav")};
    QSignalSpy loaded(handler.get(), &MediaHandler::Loaded);
    QSignalSpy conformed(handler.get(), &MediaHandler::AudioSamplesAvailable);
    for (const auto& asset : assets)
        handler->LoadMedia(asset);
    ASSERT_TRUE(WaitUntil([&] { return jobs.Count(MediaHandler::Job_Load) == 1; }));

    // The running job is let go only while the GUI thread waits inside CancelAll.
    std::thread releaser([&] {
        // Gives the main thread time to get into CancelAll, so that the job ends while that call
        // is waiting for it.
        QThread::msleep(200);
        jobs.Release();
    });
    handler->CancelAll();
    // A std::thread that is still joinable when destroyed ends the program.
    releaser.join();
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Load), 3) << "queued jobs run at once and return empty";
    // Pumps events for 300 ms, so that a result posted before or during the cancel would be
    // delivered and counted below.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(conformed.count(), 0);
    for (const auto& asset : assets)
        EXPECT_FALSE(asset->IsMediaLoaded());

    // The handler works again afterwards.
    handler->LoadMedia(assets[1]);
    EXPECT_TRUE(WaitUntil([&] { return loaded.count() == 1; }));
}

TEST_F(MediaHandlerTest, AConformWhoseProjectRateChangedAttachesNothing)
{
    JobRecorder jobs;
    const auto asset = Asset("audio_only.wav");
    // Opened directly and not through the handler, so the only job is the conform requested below.
    asset->Open(backend);
    ASSERT_TRUE(asset->IsMediaLoaded());
    jobs.Hold(MediaHandler::Job_Conform);
    QSignalSpy conformed(handler.get(), &MediaHandler::AudioSamplesAvailable);
    handler->ConformAudio(asset);
    ASSERT_TRUE(WaitUntil([&] { return jobs.Count(MediaHandler::Job_Conform) == 1; }));
    // The job was requested at 48000 and is still held. When it finishes, the project wants 44100,
    // and samples at the old rate must not be attached.
    project->Sequence()->Settings().SetAudioSampleRate(ledra::AudioSamplingRate_44100);
    jobs.Release();
    handler->ThreadPool()->waitForDone();
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(conformed.count(), 0);
    EXPECT_FALSE(asset->AudioStream()->SamplesAvailable());

    // At the new rate it conforms; a later change of rate detaches and conforms again.
    handler->ConformAudio(asset);
    ASSERT_TRUE(WaitUntil([&] { return conformed.count() == 1; }));
    EXPECT_EQ(asset->AudioStream()->ConformedSampleRate(), 44100);
    project->Sequence()->Settings().SetAudioSampleRate(ledra::AudioSamplingRate_48000);
    handler->ConformAudio(asset);
    // Checked without pumping events: the old samples are taken off within the call itself, and
    // the asset has none until the new conform lands.
    EXPECT_FALSE(asset->AudioStream()->SamplesAvailable());
    ASSERT_TRUE(WaitUntil([&] { return conformed.count() == 2; }));
    EXPECT_EQ(asset->AudioStream()->ConformedSampleRate(), 48000);
}

namespace {

/// Runs FFmpeg to make `path`; true when the file is there afterwards.
bool MakeWithFfmpeg(const QStringList& arguments, const QString& path)
{
    QProcess ffmpeg;
    // The output path goes last, as ffmpeg expects, and "-y" overwrites without asking, which
    // would otherwise stall the run. The program is looked up on the PATH; if it is missing or
    // takes over 60 seconds, waitForFinished gives false.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).isFile();
}

/// The sample rate and frame count in a conformed-audio file's header; {0, 0} when unreadable.
std::pair<quint32, quint64> ConformedHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    // The part read is 24 bytes: "ZDCA" at 0, the rate in bytes 8 to 11 and the frame count in
    // bytes 16 to 23, both with the low byte first. The bytes between them are not looked at.
    const QByteArray head = file.read(24);
    if (head.size() != 24 || !head.startsWith("ZDCA"))
        return {0, 0};
    // Goes through quint8 because char may be signed, and a byte such as 0xAC would then smear
    // ones over the higher bits. The 64-bit result leaves room for shifts up to 56. For 44100 the
    // bytes are 0x44 and 0xAC: 68 + 172 * 256 = 44100.
    const auto byteAt = [&](int i) { return quint64(quint8(head[i])); };
    quint32 rate = 0;
    quint64 frames = 0;
    for (int i = 0; i < 4; ++i)
        rate |= quint32(byteAt(8 + i) << (8 * i));
    for (int i = 0; i < 8; ++i)
        frames |= byteAt(16 + i) << (8 * i);
    return {rate, frames};
}

} // namespace

TEST_F(MediaHandlerTest, ASynchronousConformMakesTheFileBeforeItReturnsAndOnlyOnce)
{
    // A 48 kHz recording and a silent movie, conformed for a 44100 Hz project.
    const QString wav = m_home.Path("tone48k.wav");
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "0.5", "-ac", "2"}, wav));
    const QString silent = m_home.Path("silent.mp4");
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=64x48:rate=25:d=1", "-c:v", "libx264"}, silent));
    project->Sequence()->Settings().SetAudioSampleRate(ledra::AudioSamplingRate_44100);
    // From here on ConformAudio does its work in the calling thread.
    handler->SetSynchronous(true);
    JobRecorder jobs;
    QSignalSpy conformed(handler.get(), &MediaHandler::AudioSamplesAvailable);

    auto tone = MediaAsset::Create(wav.toStdWString());
    project->Assets().All().PushBack(tone);
    tone->Open(backend);
    ASSERT_TRUE(tone->IsMediaLoaded());
    ASSERT_TRUE(tone->HasAudio());
    // From a thread of the caller's own, as the render client's set-up jobs call it.
    std::thread caller([&] { handler->ConformAudio(tone); });
    // After the join nothing pumps events before the checks, so the samples must have been
    // attached by the call itself.
    caller.join();
    ASSERT_TRUE(tone->AudioStream()->SamplesAvailable());
    EXPECT_EQ(tone->AudioStream()->ConformedSampleRate(), 44100);
    const QStringList made = CacheFiles("*.cvmc");
    ASSERT_EQ(made.size(), 1);
    const QString file = QDir(QString::fromStdWString(tovel->MediaCacheFolderPath())).filePath(made.front());
    const auto header = ConformedHeader(file);
    EXPECT_EQ(header.first, 44100u);
    // The source has 24000 frames at 48000 Hz; 24000 * 44100 / 48000 = 22050. The margin of 2
    // leaves room for rounding in the resampler.
    EXPECT_NEAR(double(header.second), 22050.0, 2.0); // 0.5 s at 44100 Hz
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Conform), 0); // not through the pool
    EXPECT_EQ(conformed.count(), 0); // and nothing reported

    // Already there at that rate: left alone.
    const QDateTime written = QFileInfo(file).lastModified();
    handler->ConformAudio(tone);
    EXPECT_EQ(CacheFiles("*.cvmc"), made);
    // An unchanged time shows that the file was not written again under the same name.
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(tone->AudioStream()->ConformedSampleRate(), 44100);

    // A movie without audio makes nothing.
    auto movie = MediaAsset::Create(silent.toStdWString());
    project->Assets().All().PushBack(movie);
    movie->Open(backend);
    ASSERT_TRUE(movie->IsMediaLoaded());
    EXPECT_FALSE(movie->HasAudio());
    handler->ConformAudio(movie);
    EXPECT_EQ(CacheFiles("*.cvmc"), made);

    // At another rate the samples are detached and conformed again, still before the call returns.
    project->Sequence()->Settings().SetAudioSampleRate(ledra::AudioSamplingRate_48000);
    handler->ConformAudio(tone);
    EXPECT_EQ(tone->AudioStream()->ConformedSampleRate(), 48000);
    // One file for each rate: the new conform does not remove the 44100 Hz file.
    EXPECT_EQ(CacheFiles("*.cvmc").size(), 2);
    EXPECT_EQ(jobs.Count(MediaHandler::Job_Conform), 0);
}

TEST_F(MediaHandlerTest, CollaboratorsAreKeptOnlyOnce)
{
    auto other = kesp::tovel::Tovel::Create();
    handler->SetPlaybackLibrary(other);
    // The second library is ignored as long as the first one is alive.
    EXPECT_EQ(handler->PlaybackLibrary(), tovel);
    // Drops the last owner. The handler does not keep the library alive itself, so whoever sets it
    // must hold on to it.
    tovel.reset();
    EXPECT_EQ(handler->PlaybackLibrary(), nullptr);
    handler->SetPlaybackLibrary(other);
    EXPECT_EQ(handler->PlaybackLibrary(), other) << "a library that has gone is replaced";
}

TEST(FolderSequencePath, StartsAtTheFoldersFirstFileInNaturalOrder)
{
    zdtest::TempFolder folder;
    // The second argument, a last file name, is what makes the asset an image sequence; its text
    // does not matter here.
    const auto sequence = [](const QString& path) { return MediaAsset::Create(path.toStdWString(), L"last"); };
    EXPECT_TRUE(MediaHandler::FolderSequencePath(sequence(folder.Path())).IsEmpty()) << "an empty folder";
    EXPECT_TRUE(MediaHandler::FolderSequencePath(sequence(folder.Path("absent"))).IsEmpty());
    // Numbers are compared by value and letter case is ignored, so shot_2 comes before Shot_9 and
    // shot_10. Plain character order would put Shot_9 first because of its capital letter.
    for (const char* name : {"shot_10.png", "Shot_9.png", "shot_010b.png", "shot_2.png"})
        QFile(folder.Path(name)).open(QIODevice::WriteOnly);
    // Sorts before all the files, but must be passed over because it is a folder.
    QDir().mkpath(folder.Path("aaa-subfolder"));
    const ledra::MediaPath path = MediaHandler::FolderSequencePath(sequence(folder.Path()));
    EXPECT_EQ(path.PathName(), QDir::toNativeSeparators(folder.Path("shot_2.png")).toStdWString());
    // The "last" given to the asset is not carried over; the result names only the first file.
    EXPECT_TRUE(path.LastPathName().empty());
    // The same folder with its files, but the asset has no last file name.
    EXPECT_TRUE(MediaHandler::FolderSequencePath(MediaAsset::Create(folder.Path().toStdWString())).IsEmpty())
        << "not an image sequence";
    EXPECT_TRUE(MediaHandler::FolderSequencePath(sequence(folder.Path("shot_2.png"))).IsEmpty()) << "not a folder";
}
