/*
 * Loads real media files through QvMediaBackend and compares what MediaAsset reports about them
 * (statuses, frame counts, stream facts) with known values. An asset gets its backend either
 * handed to Open or from the static default of AbstractMediaBackend, which a test sets before it
 * reloads a duplicate and clears again afterwards. Duplicates are opened on worker threads, and
 * their reader may then be moved to the asset they came from. For files of variable frame rate, a
 * cache file is built from an opened asset, recorded in a database and attached to the asset in a
 * separate step.
 */
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"
#include "engines/ledra/media/VFRCacheFileHelper.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/qvmedia/QvVideoCodec.h"

#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <thread>

using namespace kesp::ledra;

namespace {

// The test data folder is joined to "/" by the preprocessor, so ZD_TEST_DATA_DIR has to be a
// string literal. Names are read as Latin-1.
std::wstring Fixture(const char* name)
{
    return (QStringLiteral(ZD_TEST_DATA_DIR "/") + QString::fromLatin1(name)).toStdWString();
}

// The asset gets a backend of its own, so it doesn't depend on the default. Whether the open
// worked isn't checked here: truncated.mp4 comes back as an asset whose load failed, and the
// failure tests rely on that.
std::shared_ptr<MediaAsset> LoadedAsset(const char* name)
{
    auto asset = MediaAsset::Create(Fixture(name));
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    return asset;
}

} // namespace

TEST(MediaAssetLoad, ReloadTakesTheFactsAndStatusesOfTheFile)
{
    // The facts expected of one file. Both statuses are held as plain integers and compared with
    // the asset's own enum values.
    struct Row {
        const char* file;
        int loadStatus;
        int vfrStatus;
        bool hasAudioStream;
        int frameCount;
    };
    const Row rows[] = {
        {"constant_rate.mp4", MediaAsset::MediaLoadStatus_Loaded, MediaAsset::VFRCacheFileStatus_NotNeeded, true, 10},
        {"variable_rate.mp4", MediaAsset::MediaLoadStatus_Loaded, MediaAsset::VFRCacheFileStatus_Needed, false, 25},
        // Half a second of sound counts 15 frames at the sound's own 30 frames per second.
        {"audio_only.wav", MediaAsset::MediaLoadStatus_Loaded, MediaAsset::VFRCacheFileStatus_NotNeeded, true, 15},
        {"truncated.mp4", MediaAsset::MediaLoadStatus_Failed, MediaAsset::VFRCacheFileStatus_NotNeeded, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        auto asset = MediaAsset::Create(Fixture(row.file));
        asset->Open(std::make_shared<tso::media::QvMediaBackend>());
        // Found holds for the truncated file as well: the file status tells whether the file is
        // there, the load status whether it could be read.
        EXPECT_EQ(asset->MediaFileStatus(), MediaAsset::MediaFileStatus_Found);
        EXPECT_EQ(asset->MediaLoadStatus(), row.loadStatus);
        EXPECT_EQ(asset->VFRCacheFileStatus(), row.vfrStatus);
        EXPECT_EQ(asset->AudioStream() != nullptr, row.hasAudioStream);
        EXPECT_EQ(asset->FrameCount(), row.frameCount);
        // Offline follows the load status alone, so truncated.mp4 is offline although it was
        // found.
        EXPECT_EQ(asset->IsOffline(), row.loadStatus != MediaAsset::MediaLoadStatus_Loaded);
    }
    const auto withAudio = LoadedAsset("constant_rate.mp4");
    EXPECT_EQ(withAudio->AudioStream()->SourceSampleRate(), 22050);
    EXPECT_EQ(withAudio->Width(), 64);
    EXPECT_TRUE(withAudio->HasAudio());
}

TEST(MediaAssetLoad, DuplicateOpensOnAnotherThreadWithoutTouchingTheAsset)
{
    // Only created, never opened, so whatever the duplicate loads later can't be mistaken for a
    // state the asset already had.
    auto asset = MediaAsset::Create(Fixture("variable_rate.mp4"));
    // Reload is handed no backend, so the default has to be in place before the worker calls it.
    tso::media::QvMediaBackend::InstallAsDefault();
    EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_NotLoaded);
    const std::shared_ptr<MediaAsset> duplicate = asset->Duplicate();
    ASSERT_NE(duplicate, asset);
    // The copy is a separate object but keeps the ID, so the two can still be matched.
    EXPECT_EQ(duplicate->ID(), asset->ID());
    // The lambda holds the shared pointer by value, which keeps the duplicate alive for as long as
    // the thread runs.
    std::thread worker([duplicate] { duplicate->Reload(MediaAsset::ReloadOption_Reopen); });
    // Joined before the default is cleared, or the worker could find no backend while it is still
    // opening the file. The join also makes the duplicate's new state visible to the checks below.
    worker.join();
    AbstractMediaBackend::SetDefault(nullptr);
    EXPECT_EQ(duplicate->MediaLoadStatus(), MediaAsset::MediaLoadStatus_Loaded);
    EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_NotLoaded);
    EXPECT_EQ(asset->FrameCount(), 0);
}

TEST(MediaAssetLoad, TheAssetTakesTheReaderItsDuplicateOpenedOnlyWhileItStillFitsTheFile)
{
    // What happens between the duplicate's open on a worker and the asset taking its reader.
    enum Change { Nothing, Relinked, FileTouched, NotOpened, Unreadable };
    // One course of events: the file to copy, what happens to it before the hand-over, and whether
    // the asset should accept the duplicate's reader.
    struct Row {
        const char* name;
        const char* file;
        Change change;
        bool taken;
    };
    const Row rows[] = {
        {"unchanged", "constant_rate.mp4", Nothing, true},
        {"relinked to another file", "constant_rate.mp4", Relinked, false},
        {"file written again", "constant_rate.mp4", FileTouched, false},
        {"duplicate never opened", "constant_rate.mp4", NotOpened, false},
        {"file cannot be read", "truncated.mp4", Nothing, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row works on its own copy of the fixture, so changing the modification time below
        // can't disturb the other rows or tests.
        zdtest::TempFolder home;
        const QString path = home.Path(QStringLiteral("clip.mp4"));
        ASSERT_TRUE(QFile::copy(QString::fromStdWString(Fixture(row.file)), path));
        auto asset = MediaAsset::Create(path.toStdWString());
        const auto backend = std::make_shared<tso::media::QvMediaBackend>();
        AbstractMediaBackend::SetDefault(backend);
        const std::shared_ptr<MediaAsset> duplicate = asset->Duplicate();
        // For NotOpened the duplicate stays as Duplicate made it, so it has nothing loaded to hand
        // over.
        if (row.change != NotOpened) {
            std::thread worker([duplicate] { duplicate->Reload(MediaAsset::ReloadOption_Reopen); });
            worker.join();
        }
        AbstractMediaBackend::SetDefault(nullptr);
        // Remembered before the change and the hand-over, so that the checks can tell by identity
        // which of the two assets holds this reader afterwards.
        const auto opened = duplicate->GetReader();
        // Only the asset is pointed at another file. The duplicate still holds a reader of
        // clip.mp4, which no longer fits.
        if (row.change == Relinked)
            asset->Relink(Fixture("variable_rate.mp4"));
        // ReadWrite doesn't truncate, so the contents stay the same and only the modification time
        // differs. Sixty seconds ahead is a clear difference even where a file system stores
        // coarse times. The file is closed at the end of this block, before the hand-over.
        if (row.change == FileTouched) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
        }

        EXPECT_EQ(asset->TakeReaderOf(*duplicate), row.taken);
        if (row.taken) {
            // The reader is moved, not opened again or shared: the asset holds the very same
            // object and the duplicate is left unloaded. The facts come along with it, as the
            // size, length and sound checks below show.
            EXPECT_EQ(asset->GetReader(), opened);
            EXPECT_FALSE(duplicate->IsMediaLoaded());
            EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_Loaded);
            EXPECT_EQ(asset->Width(), 64);
            EXPECT_EQ(asset->Height(), 48);
            EXPECT_EQ(asset->FrameCount(), 10);
            ASSERT_NE(asset->AudioStream(), nullptr);
            EXPECT_EQ(asset->AudioStream()->SourceSampleRate(), 22050);
            EXPECT_EQ(asset->AudioStream()->Channels(), 1);
        } else {
            // A refusal changes neither side: the asset stays unloaded and the duplicate keeps
            // what it had.
            EXPECT_FALSE(asset->IsMediaLoaded());
            EXPECT_EQ(duplicate->GetReader(), opened);
        }
    }
}

TEST(VFRCacheFile, BuiltOnceRecordedAndAttached)
{
    // Cache folder and database both live in a temporary home, so no earlier run can supply a
    // recorded file.
    zdtest::TempFolder home;
    const QString cacheFolder = home.Path(QStringLiteral("MediaCache"));
    auto log = std::make_shared<MediaCacheErrorLog>();
    auto database = MediaCacheDatabase::Open(home.Path(QStringLiteral("media.db")));
    ASSERT_TRUE(database);

    auto asset = LoadedAsset("variable_rate.mp4");
    const std::wstring made =
        VFRCacheFileHelper::CreateVFRCacheFile(asset, cacheFolder.toStdWString(), log, database, L".cvvfr");
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(QString::fromStdWString(made).startsWith(cacheFolder));
    EXPECT_TRUE(QString::fromStdWString(made).endsWith(QStringLiteral(".cvvfr")));
    // Building the file doesn't attach it. The asset still needs one until SetVFRCacheFile is
    // called with the name.
    EXPECT_EQ(asset->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Needed);

    ASSERT_TRUE(VFRCacheFileHelper::SetVFRCacheFile(asset, made));
    EXPECT_EQ(asset->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Attached);
    ASSERT_TRUE(asset->FrameTimes());
    // One time for each of the file's 25 frames. The size is asserted first because the next line
    // looks up an entry by index.
    ASSERT_EQ(asset->FrameTimes()->size(), 25u);
    EXPECT_EQ(asset->FrameTimes()->at(5), 800000);

    // A second request, from another connection, finds the recorded file instead of building it:
    // its reader is asleep and could not read the frame times again.
    auto other = LoadedAsset("variable_rate.mp4");
    other->Sleep();
    auto secondConnection = MediaCacheDatabase::Open(home.Path(QStringLiteral("media.db")));
    EXPECT_EQ(
        VFRCacheFileHelper::CreateVFRCacheFile(other, cacheFolder.toStdWString(), log, secondConnection, L".cvvfr"),
        made);
    // Neither the build nor the lookup counts as an error.
    EXPECT_TRUE(log->Entries().empty());
}

// Three assets that can't give a cache file: one never opened, one whose load failed, and one with
// sound only. Each returns an empty name and adds exactly one entry to the log.
TEST(VFRCacheFile, FailuresReturnNoFileAndAreLogged)
{
    zdtest::TempFolder home;
    auto log = std::make_shared<MediaCacheErrorLog>(home.Path(QStringLiteral("errors.log")));
    auto database = MediaCacheDatabase::Open(home.Path(QStringLiteral("media.db")));
    const std::wstring folder = home.Path(QStringLiteral("cache")).toStdWString();

    auto notOpened = MediaAsset::Create(Fixture("variable_rate.mp4"));
    auto truncated = LoadedAsset("truncated.mp4");
    auto audioOnly = LoadedAsset("audio_only.wav");
    for (const auto& asset : {notOpened, truncated, audioOnly})
        EXPECT_TRUE(VFRCacheFileHelper::CreateVFRCacheFile(asset, folder, log, database, L".cvvfr").empty());
    EXPECT_EQ(log->Entries().size(), 3u);
    QFile written(log->LogFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The log file has one line for each entry, each ended by a newline, so counting newlines
    // counts the failures.
    EXPECT_EQ(written.readAll().count('\n'), 3);

    // An empty name, as a failed job hands it over, attaches nothing.
    auto vfr = LoadedAsset("variable_rate.mp4");
    EXPECT_FALSE(VFRCacheFileHelper::SetVFRCacheFile(vfr, std::wstring()));
    // The failed attempt leaves the status as it was, so the same asset can still be given a cache
    // file by the call below.
    EXPECT_EQ(vfr->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Needed);
    // Found-or-built in one call.
    EXPECT_TRUE(VFRCacheFileHelper::SetVFRCacheFile(vfr, folder, log, database, L".cvvfr"));
    EXPECT_EQ(vfr->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Attached);
}

// Six jobs ask for the cache file of the same source at once. Whichever builds it, all have to
// come back with one name, and one file may be left on disk.
TEST(VFRCacheFile, JobsOnSeveralThreadsWithTheirOwnConnectionsAgree)
{
    zdtest::TempFolder home;
    const QString dbPath = home.Path(QStringLiteral("media.db"));
    // Checks that the database opens at all before the jobs compete for it. This connection isn't
    // kept; every job opens its own.
    ASSERT_TRUE(MediaCacheDatabase::Open(dbPath));
    auto log = std::make_shared<MediaCacheErrorLog>();
    const std::wstring folder = home.Path(QStringLiteral("cache")).toStdWString();
    const auto source = LoadedAsset("variable_rate.mp4");

    constexpr int kJobs = 6;
    // Sized before the threads start and never resized after, so each job can write its own
    // element without a lock.
    std::vector<std::wstring> results(kJobs);
    std::vector<std::thread> workers;
    for (int i = 0; i < kJobs; ++i) {
        auto duplicate = source->Duplicate();
        // The index and the duplicate change with each turn of the loop, so they are copied into
        // the lambda. The rest is taken by reference and outlives the threads because they are
        // joined below.
        workers.emplace_back([&, i, duplicate] {
            duplicate->Reload(MediaAsset::ReloadOption_Reopen);
            results[i] = VFRCacheFileHelper::CreateVFRCacheFile(duplicate, folder, log,
                                                                MediaCacheDatabase::Open(dbPath), L".cvvfr");
        });
    }
    for (auto& worker : workers)
        worker.join();
    for (const auto& result : results)
        EXPECT_EQ(result, results.front());
    // Needed besides the comparison above: six failed jobs would also agree, on an empty name.
    EXPECT_FALSE(results.front().empty());
    EXPECT_TRUE(log->Entries().empty());
    // A second file here would mean that a job built its own copy or left a partial one behind.
    EXPECT_EQ(QDir(QString::fromStdWString(folder)).entryList(QDir::Files).size(), 1);
}

TEST(MediaAssetLoad, EveryAudioStreamAndTheContainerAreTold)
{
    AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
    // The facts expected of one sound stream. A negative bitRate means that the rate isn't
    // compared.
    struct Stream {
        std::string codec;
        double bitRate;
        int sampleRate;
        int bits;
        int channels;
        int format;
        std::string title;
    };
    struct Case {
        const char* file;
        int fileType;
        std::vector<Stream> streams;
    };
    // For uncompressed sound the bit rate is sample rate times bits times channels: 8000 * 16 * 1
    // = 128000 for the commentary, 8000 * 32 * 6 = 1536000 for the six-channel file. The AAC
    // stream in Matroska is expected to report 0, which is compared like any other value.
    const Case cases[] = {
        {"two_audio.mkv",
         0, // Matroska is none of the kinds the library names
         {{"aac", 0.0, 48000, 32, 1, MediaAudioStreamInfo::SampleFormat_Float, ""},
          {"pcm_s16le", 128000.0, 8000, 16, 1, MediaAudioStreamInfo::SampleFormat_Integer, "Commentary"}}},
        {"six_float.wav", 11, {{"pcm_f32le", 1536000.0, 8000, 32, 6, MediaAudioStreamInfo::SampleFormat_Float, ""}}},
        // The MP4 sample entry declares 16-bit samples for its AAC; the decoder's are 32-bit floats.
        {"constant_rate.mp4", 4, {{"aac", -1.0, 22050, 32, 1, MediaAudioStreamInfo::SampleFormat_Float, ""}}},
        {"variable_rate.mp4", 4, {}},
    };
    for (const Case& c : cases) {
        auto asset = MediaAsset::Create(Fixture(c.file));
        asset->Open(AbstractMediaBackend::Default());
        EXPECT_EQ(asset->MediaFileType(), c.fileType) << c.file;
        // Asserted, because the loop below uses one index for both lists. A file without sound has
        // to report zero streams, and then the loop doesn't run.
        ASSERT_EQ(asset->AudioStreamCount(), c.streams.size()) << c.file;
        for (std::size_t i = 0; i < c.streams.size(); ++i) {
            const MediaAudioStreamInfo info = asset->AudioStreamInfo(i);
            const Stream& expected = c.streams[i];
            EXPECT_EQ(info.codec.name, expected.codec) << c.file << " " << i;
            if (expected.bitRate >= 0.0) { // an AAC stream in MP4 tells its own rate
                EXPECT_DOUBLE_EQ(info.codec.bitRate, expected.bitRate) << c.file << " " << i;
            }
            EXPECT_EQ(info.sampleRate, expected.sampleRate) << c.file << " " << i;
            EXPECT_EQ(info.bitsPerSample, expected.bits) << c.file << " " << i;
            EXPECT_EQ(info.channels, expected.channels) << c.file << " " << i;
            EXPECT_EQ(info.sampleFormat, expected.format) << c.file << " " << i;
            EXPECT_EQ(info.title, expected.title) << c.file << " " << i;
        }
        // An index outside the list is never looked up in it.
        EXPECT_EQ(asset->AudioStreamInfo(c.streams.size()).channels, 0) << c.file;
        // The largest possible index, for which a bounds test written as index + 1 would wrap
        // round to 0. Here too an empty description is expected.
        EXPECT_TRUE(asset->AudioStreamInfo(std::size_t(-1)).codec.name.empty()) << c.file;
    }
    AbstractMediaBackend::SetDefault(nullptr);
}

TEST(MediaAssetLoad, HEVCVideoIsReportedAvailableAndItsFramesDecode)
{
    ASSERT_TRUE(tso::media::QvMediaIsHEVCAvailable());
    AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
    auto asset = MediaAsset::Create(Fixture("hevc.mp4"));
    asset->Open(AbstractMediaBackend::Default());
    ASSERT_TRUE(asset->GetReader());
    VideoFramePixels pixels;
    // Frames count from 0, so this is the second picture: decoding has to get past the first one.
    ASSERT_TRUE(asset->GetReader()->ReadVideoFrame(1, pixels));
    EXPECT_EQ(pixels.width, 64);
    EXPECT_EQ(pixels.height, 48);
    AbstractMediaBackend::SetDefault(nullptr);
}

TEST(MediaAssetLoad, TheVideoStreamTellsItsCodecBitDepthChannelsAndColourFacts)
{
    // What differs between the two files. The bit depth and channel order checked in the loop are
    // the same for both.
    struct Case {
        const char* file;
        int codec;
        const char* name;
        const char* detail;
        bool levelsKnown;
    };
    const Case cases[] = {
        {"constant_rate.mp4", tso::media::QvVideoCodec_H264, "h264", "High", false},
        {"hevc.mp4", tso::media::QvVideoCodec_HEVC, "hevc", "Main", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Held in a local for the whole turn, since the reference taken below may point into the
        // asset.
        const auto asset = LoadedAsset(c.file);
        ASSERT_TRUE(asset->HasVideo());
        const MediaVideoStreamInfo& video = asset->VideoStreamInfo();
        EXPECT_EQ(video.codec, c.codec);
        EXPECT_EQ(video.codecName, std::string(c.name));
        EXPECT_EQ(video.codecDetail, std::string(c.detail));
        EXPECT_EQ(video.pixelBitCount, 8);
        EXPECT_EQ(video.pixelChannelOrder, tso::media::QvChannelOrder_RGB); // four-two-zero has no alpha
        EXPECT_EQ(video.colorLevelsValid, c.levelsKnown);
        // A copy keeps the facts.
        const auto copy = asset->Duplicate();
        EXPECT_EQ(copy->VideoStreamInfo().codecName, video.codecName);
    }
    // Sound alone: no video facts.
    EXPECT_TRUE(LoadedAsset("audio_only.wav")->VideoStreamInfo().codecName.empty());
}

// A movie whose sound stops before its pictures: the sound stream keeps its own length, and
// counts as frames at a rate the frames that hold any of it.
TEST(MediaAssetLoad, TheSoundStreamKeepsItsOwnLengthAndCountsItsFrames)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("short_sound.mov"));
    QProcess ffmpeg;
    // The pictures last 2 s at 25 frames per second, 50 frames, but the sound only 1.6 s, 40
    // frames. The sound is stored as PCM, so no codec padding changes its length: 1.6 * 48000 =
    // 76800 samples.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                  "sine=frequency=440:sample_rate=48000:duration=1.6", "-c:v", "qtrle", "-c:a", "pcm_s16le", path});
    // Two minutes at most. It also returns false when ffmpeg can't be started, so the test needs
    // the program on the search path.
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    auto asset = MediaAsset::Create(path.toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(asset->IsOffline());
    EXPECT_EQ(asset->FrameCount(), 50);
    ASSERT_TRUE(asset->AudioStream());
    EXPECT_NEAR(asset->AudioStream()->DurationSeconds(), 1.6, 1e-6);
    EXPECT_EQ(asset->AudioStream()->FrameCount(25.0), 40);

    struct Row {
        double seconds;
        double rate;
        int frames;
    };
    // A frame that is only partly covered counts: 1.61 * 25 = 40.25 gives 41, and 2.0 * 29.97 =
    // 59.94 gives 60. An excess as small as that of 1.6000000001 * 25 = 40.0000000025 doesn't add
    // a frame. No length or no rate gives 0.
    const Row rows[] = {
        {1.6, 25.0, 40}, {1.61, 25.0, 41}, {1.6000000001, 25.0, 40}, {2.0, 29.97, 60}, {0.0, 25.0, 0}, {1.6, 0.0, 0},
    };
    for (const Row& row : rows) {
        // Built without any file, so only the duration set below and the rate decide the count.
        MediaAudioStream stream(0, 48000, 2);
        stream.SetDurationSeconds(row.seconds);
        EXPECT_EQ(stream.FrameCount(row.rate), row.frames) << row.seconds << " s at " << row.rate;
    }
}
