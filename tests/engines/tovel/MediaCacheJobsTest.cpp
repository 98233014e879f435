/*
 * Runs the media cache jobs on fixture files and checks what they leave behind: files of resampled
 * audio, files of waveform peaks, database records and log entries. The usual path is a Library
 * for the cache, an asset from Loaded, a Create call given the cache folder, the log and a
 * database connection, then a read of the file from disk and a Set call that attaches it to the
 * asset's audio stream. The Set calls check what they are given and refuse a wrong rate, an empty
 * name or a damaged file. Other tests cover initialisation failures and jobs that run at the same
 * time on a thread pool.
 */
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"

#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRunnable>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kesp;
using kesp::tovel::ConformedAudioFileHelper;
using kesp::tovel::WaveformPeakFileHelper;

namespace {

/// The media fixtures live beside the media library's tests.
std::wstring Fixture(const char* name)
{
    // ZD_TEST_DATA_DIR has to be a string literal, since it is joined to the rest at compile time.
    // cleanPath resolves the ".." parts as text only, so the name of a file that does not exist
    // still gives a path.
    return QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../qvmedia/data/") + QString::fromLatin1(name))
        .toStdWString();
}

std::shared_ptr<ledra::MediaAsset> Loaded(const char* name)
{
    // The result of Open is not checked: a missing or damaged file still yields an asset, which
    // the tests of failing media rely on.
    auto asset = ledra::MediaAsset::Create(Fixture(name));
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    return asset;
}

/// A playback library whose cache folder and database are in a private home folder.
struct Library {
    // Declared before the library, so destroyed after it: the library is let go while its home
    // folder is still there.
    zdtest::TempFolder home;
    std::shared_ptr<tovel::Tovel> tovel = tovel::Tovel::Create();
    Library()
    {
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor. A failure is reported, but the test goes on.
        EXPECT_EQ(tovel->Initialize(home.Path(QStringLiteral("cache/Media Cache"))), tovel::Tovel::InitResult_Ok);
    }
    std::wstring Folder() const { return tovel->MediaCacheFolderPath(); }
};

/// Sign changes of the first channel: twice the number of periods of a pure tone.
int ZeroCrossings(const std::vector<float>& samples, int channels)
{
    // Samples are interleaved, so a step of `channels` stays on the first channel, and `channels`
    // must be at least 1 for the loop to advance. Starting at the second frame keeps the look back
    // in range; no samples or a single frame give 0. Zero counts as positive, so a touch of zero
    // from above is no crossing.
    int crossings = 0;
    for (std::size_t i = channels; i < samples.size(); i += channels)
        if ((samples[i - channels] < 0.0f) != (samples[i] < 0.0f))
            ++crossings;
    return crossings;
}

} // namespace

TEST(Tovel, InitialisesTheCacheFolderDatabaseAndLog)
{
    Library library;
    const QString folder = QString::fromStdWString(library.Folder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(library.tovel->MediaDatabasePath(), QDir(folder).filePath(QStringLiteral("MediaCache.db")));
    EXPECT_TRUE(QFile::exists(library.tovel->MediaDatabasePath()));
    ASSERT_TRUE(library.tovel->MediaCacheErrorLog());
    EXPECT_EQ(library.tovel->MediaCacheErrorLog()->LogFilePath(),
              QDir(folder).filePath(QStringLiteral("MediaCacheErrors.log")));
    auto first = library.tovel->OpenMediaDatabaseConnection();
    auto second = library.tovel->OpenMediaDatabaseConnection();
    // Both connections are held at once, so different pointers mean two separate objects and not
    // one address used twice.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
}

TEST(Tovel, UnusableFoldersAndDatabasesAreReported)
{
    zdtest::TempFolder home;
    QFile blocker(home.Path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The content matters as well as the kind of file: the same file is passed below as a cache
    // folder and as a database, and has to be refused as both.
    blocker.write(QByteArray(64, 'x'));
    blocker.close();

    auto tovel = tovel::Tovel::Create();
    EXPECT_EQ(tovel->Initialize(QString()), tovel::Tovel::InitResult_CacheFolderUnusable);
    EXPECT_EQ(tovel->Initialize(blocker.fileName()), tovel::Tovel::InitResult_CacheFolderUnusable);
    EXPECT_EQ(tovel->OpenMediaDatabaseConnection(), nullptr);
    // A database path that names a file of another kind.
    EXPECT_EQ(tovel->Initialize(home.Path(QStringLiteral("cache")), blocker.fileName()),
              tovel::Tovel::InitResult_DatabaseUnusable);
    // The folder of the last call was usable, but without its database there is still no
    // connection.
    EXPECT_EQ(tovel->OpenMediaDatabaseConnection(), nullptr);
    // An exact count after three failed initialisations and two refused connections, so a change
    // in which failures are logged shows up here.
    EXPECT_EQ(tovel->MediaCacheErrorLog()->Entries().size(), 2u);
}

TEST(ConformedAudio, ResamplesToTheProjectRate)
{
    // A fixture, the rate to conform it to, and the length and pitch its sound has at any rate.
    struct Row {
        const char* file;
        int rate;
        double seconds;
        double toneHz;
    };
    // The AAC track adds its encoder delay; the PCM file is exact.
    const Row rows[] = {
        {"audio_only.wav", 44100, 0.5, 1000.0},
        {"audio_only.wav", 8000, 0.5, 1000.0},
        {"constant_rate.mp4", 48000, 1.0, 440.0},
    };
    // One cache serves all rows. The two rows of audio_only.wav must both report Status_Created,
    // so a file made for one rate may not be taken for another.
    Library library;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + std::to_string(row.rate));
        const auto asset = Loaded(row.file);
        const auto result = ConformedAudioFileHelper::CreateConformedAudioFile(
            asset, row.rate, library.Folder(), library.tovel->MediaCacheErrorLog(),
            library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
        ASSERT_EQ(result.status, ConformedAudioFileHelper::Status_Created);
        EXPECT_TRUE(QString::fromStdWString(result.filename).endsWith(QStringLiteral(".cvmc")));

        ConformedAudioFileHelper::Header header;
        std::vector<float> samples;
        // The samples come from the file on disk, so this checks what was written and not just
        // what the call reported.
        ASSERT_TRUE(ConformedAudioFileHelper::ReadSamples(QString::fromStdWString(result.filename), header, samples));
        EXPECT_EQ(header.sampleRate, row.rate);
        EXPECT_EQ(header.channels, 1);
        // Within 5% of the length: resampler and codec delays are a few milliseconds.
        EXPECT_NEAR(double(header.frames), row.seconds * row.rate, 0.05 * row.seconds * row.rate);
        // The tone keeps its pitch: its period count over the length, within 3%.
        const double periods = ZeroCrossings(samples, header.channels) / 2.0;
        // Two crossings make a period. At 44100 Hz, 22050 frames of the 1000 Hz tone should hold
        // 500 periods, give or take 15. The expected count uses the real number of frames, so a
        // codec delay that lengthens the file is not mistaken for a change of pitch.
        EXPECT_NEAR(periods, row.toneHz * header.frames / row.rate, 0.03 * row.toneHz * row.seconds);

        ASSERT_TRUE(ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, row.rate, result));
        EXPECT_TRUE(asset->AudioStream()->SamplesAvailable());
        EXPECT_EQ(asset->AudioStream()->ConformedSampleRate(), row.rate);
        // The file holds samples at row.rate, so asking for one hertz more is refused.
        EXPECT_FALSE(ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, row.rate + 1, result));
        // The samples attached before stay, and so no failure is recorded.
        EXPECT_TRUE(asset->AudioStream()->SamplesAvailable());
        EXPECT_EQ(asset->AudioStream()->ConformedFileStatus(), ledra::MediaAudioStream::ConformedFileStatus_None);
        ConformedAudioFileHelper::SetAudioSamplesUnavailable(asset);
        EXPECT_FALSE(asset->AudioStream()->SamplesAvailable());
    }
    EXPECT_TRUE(library.tovel->MediaCacheErrorLog()->Entries().empty());
}

TEST(ConformedAudio, MadeOnceThenFoundForTheSameRate)
{
    Library library;
    const auto asset = Loaded("audio_only.wav");
    const auto log = library.tovel->MediaCacheErrorLog();
    const auto made = ConformedAudioFileHelper::CreateConformedAudioFile(
        asset, 48000, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
    ASSERT_EQ(made.status, ConformedAudioFileHelper::Status_Created)
        << (log->Entries().empty() ? std::string() : log->Entries().front().toStdString());
    // A new connection is used here, so the hit cannot depend on anything kept in the first one.
    const auto found = ConformedAudioFileHelper::CreateConformedAudioFile(
        asset, 48000, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
    EXPECT_EQ(found.status, ConformedAudioFileHelper::Status_Found);
    EXPECT_EQ(found.filename, made.filename);
    const auto otherRate = ConformedAudioFileHelper::CreateConformedAudioFile(
        asset, 44100, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
    EXPECT_EQ(otherRate.status, ConformedAudioFileHelper::Status_Created);
    EXPECT_NE(otherRate.filename, made.filename);

    // A damaged cache file is made again rather than used.
    QFile damaged(QString::fromStdWString(made.filename));
    // ReadWrite keeps the contents; WriteOnly alone would empty the file on opening.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Three bytes less are enough to make the file unfit, so a record and an existing file do not
    // suffice for Status_Found.
    ASSERT_TRUE(damaged.resize(damaged.size() - 3));
    damaged.close();
    const auto remade = ConformedAudioFileHelper::CreateConformedAudioFile(
        asset, 48000, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
    EXPECT_EQ(remade.status, ConformedAudioFileHelper::Status_Created);
    ConformedAudioFileHelper::Header header;
    // Only a readable header is asked for; whether the new file takes the old name is left open.
    EXPECT_TRUE(ConformedAudioFileHelper::ReadHeader(QString::fromStdWString(remade.filename), header));
}

TEST(MediaCacheJobs, MediaWithoutUsableAudioGiveTheEmptyResultAndALogEntry)
{
    Library library;
    const auto log = library.tovel->MediaCacheErrorLog();
    const char* files[] = {"variable_rate.mp4", "truncated.mp4", "missing.wav"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto asset = Loaded(file);
        const auto conformed = ConformedAudioFileHelper::CreateConformedAudioFile(
            asset, 48000, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvmc");
        EXPECT_EQ(conformed.status, ConformedAudioFileHelper::Status_None);
        EXPECT_TRUE(conformed.filename.empty());
        EXPECT_TRUE(WaveformPeakFileHelper::CreateWaveformPeakFile(
                        asset, library.Folder(), log, library.tovel->OpenMediaDatabaseConnection(), L".cvpk")
                        .empty());
        // Attaching the empty result fails, and this call is also what marks the stream as failed
        // for the check below.
        EXPECT_FALSE(ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, 48000, conformed));
        // A stream that has audio but no samples now knows that none are coming.
        if (const auto audio = asset->AudioStream()) {
            EXPECT_EQ(audio->ConformedFileStatus(), ledra::MediaAudioStream::ConformedFileStatus_Failed);
        }
        EXPECT_FALSE(WaveformPeakFileHelper::SetWaveformPreviewAvailable(asset, std::wstring()));
    }
    // Three files with two failed jobs each make six entries; the refused Set calls add none.
    EXPECT_EQ(log->Entries().size(), 6u);
    // Nothing half-written is left in the cache folder.
    const QStringList left = QDir(QString::fromStdWString(library.Folder()))
                                 .entryList({QStringLiteral("*.cvmc"), QStringLiteral("*.cvpk")}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST(WaveformPeaks, PeaksFollowTheSignal)
{
    Library library;
    const auto asset = Loaded("audio_only.wav");
    const std::wstring file =
        WaveformPeakFileHelper::CreateWaveformPeakFile(asset, library.Folder(), library.tovel->MediaCacheErrorLog(),
                                                       library.tovel->OpenMediaDatabaseConnection(), L".cvpk");
    ASSERT_FALSE(file.empty());
    WaveformPeakFileHelper::Peaks peaks;
    // Values are stored in pairs, the lowest and then the highest sample of each block, for one
    // channel here.
    ASSERT_TRUE(WaveformPeakFileHelper::ReadPeaks(QString::fromStdWString(file), peaks));
    EXPECT_EQ(peaks.sampleRate, 8000);
    EXPECT_EQ(peaks.channels, 1);
    EXPECT_EQ(peaks.samplesPerPeak, WaveformPeakFileHelper::SamplesPerPeak);
    // 4000 samples in blocks of 256: 15 full blocks and one of 160.
    EXPECT_EQ(peaks.Count(), 16u);
    // The generated tone has an amplitude of 1/8; each block holds several periods.
    for (std::size_t i = 0; i < peaks.Count(); ++i) {
        // 32767 / 8 is 4095 in whole numbers, so the low peak must lie from -4295 to -3895 and the
        // high one from 3895 to 4295. The short last block is held to the same range: its 160
        // samples at 8000 Hz still span 20 periods of the 1000 Hz tone.
        EXPECT_NEAR(peaks.values[2 * i], -32767 / 8, 200) << "peak " << i;
        EXPECT_NEAR(peaks.values[2 * i + 1], 32767 / 8, 200) << "peak " << i;
    }
    ASSERT_TRUE(WaveformPeakFileHelper::SetWaveformPreviewAvailable(asset, file));
    EXPECT_EQ(asset->AudioStream()->WaveformPeakFilename(), file);

    QFile damaged(QString::fromStdWString(file));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damaged.resize(damaged.size() - 1));
    damaged.close();
    // A second asset, because the first already has a preview attached and could not show that the
    // damaged file was refused.
    const auto other = Loaded("audio_only.wav");
    EXPECT_FALSE(WaveformPeakFileHelper::SetWaveformPreviewAvailable(other, file));
    EXPECT_FALSE(other->AudioStream()->WaveformPreviewAvailable());
}

TEST(MediaCacheJobs, JobsOnAThreadPoolEachWithItsOwnConnection)
{
    Library library;
    const auto source = Loaded("constant_rate.mp4");
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QMutex mutex;
    QSet<QThread*> threads;
    // Sized before any job starts, so each job writes its own element, nothing is reallocated and
    // no lock is needed. The mutex guards only the set of threads.
    std::vector<ConformedAudioFileHelper::ConformedResult> conformed(8);
    std::vector<std::wstring> peaks(8);
    for (int i = 0; i < 8; ++i) {
        auto duplicate = source->Duplicate();
        // `i` and the duplicate are captured by value, as both change with each turn of the loop;
        // the rest is captured by reference and must outlive the jobs.
        pool.start(QRunnable::create([&, i, duplicate] {
            duplicate->Reload(ledra::MediaAsset::ReloadOption_Reopen);
            // Opened on the job's own thread and shared by its two calls, never with another job.
            const auto connection = library.tovel->OpenMediaDatabaseConnection();
            conformed[i] = ConformedAudioFileHelper::CreateConformedAudioFile(
                duplicate, 48000, library.Folder(), library.tovel->MediaCacheErrorLog(), connection, L".cvmc");
            peaks[i] = WaveformPeakFileHelper::CreateWaveformPeakFile(
                duplicate, library.Folder(), library.tovel->MediaCacheErrorLog(), connection, L".cvpk");
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThread());
        }));
    }
    // Must come before the results are read, and before the locals the jobs refer to go out of
    // scope.
    pool.waitForDone();
    EXPECT_FALSE(threads.contains(QThread::currentThread()));
    for (int i = 0; i < 8; ++i) {
        // Which job creates the file and which ones find it depends on timing, so either status
        // will do, but all must end with the same file.
        EXPECT_NE(conformed[i].status, ConformedAudioFileHelper::Status_None);
        EXPECT_EQ(conformed[i].filename, conformed[0].filename);
        EXPECT_EQ(peaks[i], peaks[0]);
    }
    EXPECT_TRUE(library.tovel->MediaCacheErrorLog()->Entries().empty());
    // The files were made through duplicates, yet they attach to the source: a cache file belongs
    // to the media, not to one asset object.
    ASSERT_TRUE(ConformedAudioFileHelper::SetAudioSamplesAvailable(source, 48000, conformed[0]));
    EXPECT_TRUE(WaveformPeakFileHelper::SetWaveformPreviewAvailable(source, peaks[0]));
}

TEST(Tovel, TheExportClientsEngineIsMadeInitialisedOrNotAtAll)
{
    zdtest::TempFolder home;
    QFile blocker(home.Path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write(QByteArray(64, 'x')); // neither a folder nor a database
    blocker.close();

    std::string text;
    // This overload takes the database before the folder, the reverse of Initialize. It returns
    // null on failure and puts the reason in `text`.
    auto engine = tovel::Tovel::Create(home.Path(QStringLiteral("cache/MediaCache.db")).toStdWString(),
                                       home.Path(QStringLiteral("cache")).toStdWString(), &text, 1);
    ASSERT_TRUE(engine);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(QString::fromStdWString(engine->MediaCacheFolderPath()), home.Path(QStringLiteral("cache")));
    EXPECT_FALSE(engine->IsExport());
    engine->SetIsExport(true);
    EXPECT_TRUE(engine->IsExport());
    EXPECT_TRUE(engine->Playback()); // made without an output device

    struct Case {
        QString database, folder;
        std::string text;
    };
    // Each case spoils one of the two paths and leaves the other usable, so the message shows
    // which one was refused.
    const Case cases[] = {
        {home.Path(QStringLiteral("db")), blocker.fileName(),
         "the media cache folder '" + blocker.fileName().toStdString() + "' cannot be used"},
        {blocker.fileName(), home.Path(QStringLiteral("cache2")), "the media cache database cannot be opened"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the previous case cannot pass for this one's.
        text.clear();
        EXPECT_FALSE(tovel::Tovel::Create(c.database.toStdWString(), c.folder.toStdWString(), &text, 1));
        EXPECT_EQ(text, c.text);
    }
}
