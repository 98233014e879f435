/*
 * Tests how media assets follow their files on disk and how the caches around them are filled,
 * checked and dropped. A scripted backend replaces real decoding: it hands out readers with facts
 * set by the test and looks only at whether the file exists, so a few arbitrary bytes can serve as
 * a movie. Tests change, touch or delete files in a temporary folder and then ask an asset, a
 * cache or the manager what it noticed. Most cache files attached to assets are mere names; real
 * ones are written where their content is read or their removal is checked.
 */
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaFileModificationCache.h"
#include "engines/ledra/media/MediaFrameCache.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/media/VFRCacheFileHelper.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"

#include "tests/support/TempFolder.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

/// A reader whose facts the test chooses; counts sleeps and wakes.
class ScriptedReader : public MediaAssetReader {
public:
    // Usability is fixed when the reader is made. A file deleted later is noticed only when the
    // backend opens a new reader, which is what a reload does.
    explicit ScriptedReader(const MediaInfo& info, bool usable)
        : m_info(info)
        , m_usable(usable)
    {
    }
    int Status() const override { return m_usable ? Usable : Offline; }
    bool HasVideo() const override { return m_info.hasVideo; }
    bool HasAudio() const override { return m_info.hasAudio; }
    void Sleep() override { asleep = true; }
    void Wake() override { asleep = false; }
    // An offline reader gives empty facts here, so an asset that still shows a size after its file
    // is gone must have kept it from before.
    MediaInfo Info() const override { return m_usable ? m_info : MediaInfo(); }
    // Holds only the latest state, since a wake clears what a sleep set; a test has to look
    // between the two calls.
    bool asleep = false;

private:
    MediaInfo m_info;
    bool m_usable;
};

/// Opens every existing file with the chosen facts; a missing file gives an offline reader.
class ScriptedBackend : public AbstractMediaBackend {
public:
    // The facts are copied into the reader at this moment, so a test has to set info before the
    // asset is opened. The second argument plays no part.
    std::shared_ptr<MediaAssetReader> OpenReader(const std::wstring& path, const std::wstring&) override
    {
        ++opened;
        auto reader = std::make_shared<ScriptedReader>(info, QFile::exists(QString::fromStdWString(path)));
        readers.push_back(reader);
        return reader;
    }
    MediaInfo info;
    int opened = 0;
    // Keeps each reader ever handed out alive, so a test can still inspect one after the asset has
    // let go of it.
    std::vector<std::shared_ptr<ScriptedReader>> readers;
};

// The facts fit together: 50 frames at 25 per second make a two-second clip. Only the sample rate
// varies between tests.
MediaInfo AudioVideo(int sampleRate)
{
    MediaInfo info;
    info.hasVideo = info.hasAudio = true;
    info.width = 320;
    info.height = 240;
    info.frameRate = 25.0;
    info.frameCount = 50;
    info.audioSampleRate = sampleRate;
    info.audioChannels = 2;
    return info;
}

std::shared_ptr<AbstractAsset> Plane() { return SolidAsset::Create(L"Plane", KespColor(), 16, 16, 1.0); }

// Opening with WriteOnly truncates, so writing to an existing file replaces its content, and tests
// change a file's size this way. A failed ASSERT leaves only this helper, not the test that called
// it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void SetModified(const QString& path, qint64 msecs)
{
    QFile file(path);
    // The file has to be open for its time to be set, and ReadWrite, unlike WriteOnly, keeps the
    // content. The size therefore stays the same and only the time changes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(msecs), QFileDevice::FileModificationTime));
}

} // namespace

TEST(MediaPath, KindsAndNames)
{
    struct Row {
        MediaPath path;
        MediaPath::Kind kind;
        std::wstring name;
        std::wstring last;
    };
    // The first name decides: without it the path is empty even if a last one is given. A range
    // without a last name falls back to a single file.
    const Row rows[] = {
        {MediaPath(), MediaPath::Kind_Empty, L"", L""},
        {MediaPath::CreateFilePath(L""), MediaPath::Kind_Empty, L"", L""},
        {MediaPath::CreateFilePath(L"/m/a.mov"), MediaPath::Kind_File, L"/m/a.mov", L""},
        {MediaPath::CreateFolderPath(L"/m/seq"), MediaPath::Kind_Folder, L"/m/seq", L""},
        {MediaPath::CreateFileRangePath(L"/m/f1.png", L"/m/f9.png"), MediaPath::Kind_FileRange, L"/m/f1.png",
         L"/m/f9.png"},
        {MediaPath::CreateFileRangePath(L"/m/f1.png", L""), MediaPath::Kind_File, L"/m/f1.png", L""},
        {MediaPath::CreateFileRangePath(L"", L"/m/f9.png"), MediaPath::Kind_Empty, L"", L""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.path.GetKind(), row.kind);
        EXPECT_EQ(row.path.IsEmpty(), row.kind == MediaPath::Kind_Empty);
        EXPECT_EQ(row.path.IsFolder(), row.kind == MediaPath::Kind_Folder);
        EXPECT_EQ(row.path.IsFileRange(), row.kind == MediaPath::Kind_FileRange);
        EXPECT_EQ(row.path.PathName(), row.name);
        EXPECT_EQ(row.path.LastPathName(), row.last);
    }
    // The kind is part of equality, so the same text as a file and as a folder makes two different
    // paths.
    EXPECT_NE(MediaPath::CreateFilePath(L"/m/seq"), MediaPath::CreateFolderPath(L"/m/seq"));
}

TEST(MediaFileModificationCache, TellsWhichFilesChangedSinceTheyWereRecorded)
{
    zdtest::TempFolder folder;
    const QString a = folder.Path(QStringLiteral("a.mov"));
    const QString b = folder.Path(QStringLiteral("b.png"));
    const QString c = folder.Path(QStringLiteral("c.mov"));
    const QString d = folder.Path(QStringLiteral("d.mov"));
    const QString e = folder.Path(QStringLiteral("e.mov"));
    for (const QString& path : {a, b, c, d, e})
        WriteBytes(path, QByteArray(100, 'm'));
    // Fixed times in the past make the later step of 5000 ms certain to be seen, however coarse
    // the file system's clock is.
    SetModified(a, 1600000000000);
    SetModified(c, 1600000000000);

    auto unchanged = MediaAsset::Create(a.toStdWString());
    auto resized = ImageAsset::Create(b.toStdWString());
    auto touched = MediaAsset::Create(c.toStdWString());
    auto removed = MediaAsset::Create(d.toStdWString());
    auto relinked = MediaAsset::Create(e.toStdWString());
    // Uses the same file as the first asset but is left out of the cache below, to show what
    // Notify says without a record.
    auto neverRecorded = MediaAsset::Create(a.toStdWString());
    auto plane = Plane();

    MediaFileModificationCache cache;
    EXPECT_FALSE(cache.IsActive());
    cache.SetActive(true);
    EXPECT_TRUE(cache.IsActive());
    for (const std::shared_ptr<AbstractAsset>& asset :
         std::vector<std::shared_ptr<AbstractAsset>>{unchanged, resized, touched, removed, relinked, plane})
        cache.Insert(asset);
    EXPECT_EQ(cache.Count(), 5u); // the plane has no file

    // Each change touches one fact: the size drops from 100 to 50 bytes, a time moves on, a file
    // disappears, and an asset is pointed at another file while its old file stays as it was.
    WriteBytes(b, QByteArray(50, 'i'));
    SetModified(c, 1600000005000);
    QFile::remove(d);
    relinked->Relink(a.toStdWString());

    const std::pair<std::shared_ptr<AbstractAsset>, bool> rows[] = {
        {unchanged, false}, {resized, true}, {touched, true},        {removed, true},
        {relinked, true},   {plane, false},  {neverRecorded, false},
    };
    // Changed means different from the record. An asset that has no record, such as the plane or
    // the one never inserted, is therefore reported as unchanged.
    for (const auto& [asset, changed] : rows)
        EXPECT_EQ(cache.Notify(asset), changed) << QString::fromStdWString(asset->Name()).toStdString();
    cache.Clear();
    // This asset was reported as changed a moment ago. Clearing drops its record, and with nothing
    // to compare against the answer becomes false.
    EXPECT_FALSE(cache.Notify(resized));
}

TEST(MediaCacheDatabase, RecordsFindsOnlyForTheSameStateAndForgets)
{
    zdtest::TempFolder home;
    const QString path = home.Path(QStringLiteral("media.db"));
    auto db = MediaCacheDatabase::Open(path);
    ASSERT_TRUE(db);
    // Quotes and SQL in a path are stored as they are.
    const QString source = QStringLiteral("/m/it's \"odd\"; DROP TABLE CacheFiles;--.mov");
    // The arguments are kind, source, size, modification time, a parameter (here the sample rate)
    // and the cache file. All but the last form the key that Find must match.
    EXPECT_TRUE(db->Record(QStringLiteral("conformed"), source, 100, 5, 48000, QStringLiteral("/c/x.cvmc")));
    EXPECT_TRUE(db->Record(QStringLiteral("peaks"), source, 100, 5, 0, QStringLiteral("/c/x.cvpk")));

    // A second connection opened while the first is still in use must see its records, and the
    // removal made through it further down must be visible to the first.
    auto second = MediaCacheDatabase::Open(path);
    ASSERT_TRUE(second);
    struct Row {
        const char* kind;
        qint64 size;
        qint64 modified;
        qint64 parameter;
        const char* found;
    };
    const Row rows[] = {
        {"conformed", 100, 5, 48000, "/c/x.cvmc"}, {"conformed", 100, 5, 44100, ""}, // another rate
        {"conformed", 101, 5, 48000, ""}, // the file grew
        {"conformed", 100, 6, 48000, ""}, // the file was touched
        {"peaks", 100, 5, 0, "/c/x.cvpk"},         {"vfr", 100, 5, 0, ""},
    };
    // An empty result means no match. One differing value is enough: 44100 instead of 48000, 101
    // bytes instead of 100, or time 6 instead of 5.
    for (const Row& row : rows)
        EXPECT_EQ(second->Find(QString::fromLatin1(row.kind), source, row.size, row.modified, row.parameter),
                  QString::fromLatin1(row.found))
            << row.kind << " " << row.size << " " << row.modified << " " << row.parameter;
    EXPECT_EQ(second->FilesOf(source),
              (std::vector<QString>{QStringLiteral("/c/x.cvmc"), QStringLiteral("/c/x.cvpk")}));
    // Removal covers every kind recorded for the source, so both the conformed audio and the peaks
    // are gone afterwards.
    EXPECT_TRUE(second->RemoveFilesOf(source));
    EXPECT_TRUE(db->FilesOf(source).empty());

    QString error;
    // Open does not create missing folders. It returns null and explains itself through the error
    // text, which callers may leave out, as the calls above do.
    EXPECT_FALSE(MediaCacheDatabase::Open(home.Path(QStringLiteral("no/such/folder/media.db")), &error));
    EXPECT_FALSE(error.isEmpty());
    // An existing file that is no database must be refused as well, not overwritten with a new
    // one.
    WriteBytes(home.Path(QStringLiteral("not.db")), QByteArray(4096, 'x'));
    EXPECT_FALSE(MediaCacheDatabase::Open(home.Path(QStringLiteral("not.db")), &error));
}

TEST(VFRCacheFileHelper, DamagedCacheFilesAreRefused)
{
    zdtest::TempFolder folder;
    const QString good = folder.Path(QStringLiteral("good.cvvfr"));
    ASSERT_TRUE(VFRCacheFileHelper::WriteFrameTimes(good, {0, 40000, 80000}));
    std::vector<std::int64_t> times;
    ASSERT_TRUE(VFRCacheFileHelper::ReadFrameTimes(good, times));
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 40000, 80000}));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Pins the layout that the damaged variants rely on: a header of 16 bytes and 8 bytes for each
    // time, so three times make 40 bytes.
    ASSERT_EQ(bytes.size(), 16 + 3 * 8);

    QByteArray hugeCount = bytes;
    // Bytes 8 to 15 hold the count. Changing both the first and the last of them makes it enormous
    // in either byte order, so a reader that allocates before comparing the count with the file
    // size would be caught.
    hugeCount[8] = char(0xff);
    hugeCount[15] = char(0x7f);
    QByteArray unordered = bytes;
    // The second time (40000) goes after the third (80000).
    const QByteArray second = unordered.mid(16 + 8, 8);
    unordered.replace(16 + 8, 8, unordered.mid(16 + 16, 8));
    // Time i starts at 16 + 8 * i, so these are offsets 24 and 32. The file now reads 0, 80000,
    // 40000 with a correct size and count, and only a check of the order can refuse it.
    unordered.replace(16 + 16, 8, second);
    QByteArray wrongVersion = bytes;
    // Byte 4 belongs to the version, which follows the four magic bytes.
    wrongVersion[4] = 2;
    // The lengths tried are 0, 12 (inside the header), 39 and 41 bytes. The last shows that the
    // size must fit the count exactly, not merely be large enough.
    const std::pair<const char*, QByteArray> rows[] = {
        {"empty", QByteArray()},
        {"header only", bytes.left(12)},
        {"cut short", bytes.left(bytes.size() - 1)},
        {"trailing bytes", bytes + "x"},
        {"wrong magic", QByteArray("ABCD") + bytes.mid(4)},
        {"newer version", wrongVersion},
        {"count beyond the file", hugeCount},
        {"times out of order", unordered},
    };
    for (const auto& [name, content] : rows) {
        const QString path = folder.Path(QString::fromLatin1(name) + QStringLiteral(".cvvfr"));
        WriteBytes(path, content);
        EXPECT_FALSE(VFRCacheFileHelper::ReadFrameTimes(path, times)) << name;
        // The vector still holds the three good times when the loop starts, so the first row shows
        // that a failed read empties it instead of leaving old values behind.
        EXPECT_TRUE(times.empty()) << name;
        auto asset = MediaAsset::Create(L"/m/a.mov");
        // The helper validates the file before attaching it: on failure the asset gets no frame
        // times at all.
        EXPECT_FALSE(VFRCacheFileHelper::SetVFRCacheFile(asset, path.toStdWString())) << name;
        EXPECT_EQ(asset->FrameTimes(), nullptr);
    }
    EXPECT_FALSE(VFRCacheFileHelper::ReadFrameTimes(folder.Path(QStringLiteral("missing.cvvfr")), times));
}

TEST(MediaAssetReload, OptionZeroDropsCacheFilesOfAChangedFileOptionOneKeepsThem)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("clip.mov"));
    WriteBytes(path, QByteArray(100, 'v'));
    auto backend = std::make_shared<ScriptedBackend>();
    backend->info = AudioVideo(44100);

    auto asset = MediaAsset::Create(path.toStdWString());
    // File status and load status are separate: the file is found on disk right away, while
    // nothing is loaded and there is no audio stream until Open.
    EXPECT_EQ(asset->MediaFileStatus(), MediaAsset::MediaFileStatus_Found);
    EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_NotLoaded);
    EXPECT_EQ(asset->AudioStream(), nullptr);
    asset->Open(backend);
    ASSERT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_Loaded);
    EXPECT_EQ(asset->Width(), 320);
    EXPECT_EQ(asset->FrameCount(), 50);
    ASSERT_TRUE(asset->AudioStream());
    EXPECT_EQ(asset->AudioStream()->SourceSampleRate(), 44100);
    // These files do not exist on disk; attaching only notes their names. The stream is fetched
    // anew on each call because a reload may replace it, and the test attaches a second time after
    // the files were dropped.
    const auto attach = [&asset] {
        asset->AudioStream()->SetConformedSamples(48000, L"/c/a.cvmc");
        asset->AudioStream()->SetWaveformPeakFile(L"/c/a.cvpk");
        asset->SetVFRCacheFile(L"/c/a.cvvfr", std::make_shared<const std::vector<std::int64_t>>(2, 0));
    };
    attach();

    asset->Reload(MediaAsset::ReloadOption_Reopen); // same file: everything stays
    EXPECT_TRUE(asset->AudioStream()->SamplesAvailable());
    EXPECT_EQ(asset->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_Attached);

    // Grows the file from 100 to 200 bytes, so the reload does meet a change and keeps the cache
    // files only because of the option.
    WriteBytes(path, QByteArray(200, 'v'));
    asset->Reload(MediaAsset::ReloadOption_KeepCacheFiles);
    EXPECT_TRUE(asset->AudioStream()->SamplesAvailable());
    EXPECT_TRUE(asset->AudioStream()->WaveformPreviewAvailable());

    // A further change is needed, because the reload before has already taken in the 200 bytes;
    // without it this reload would see the same file and keep everything.
    WriteBytes(path, QByteArray(300, 'v'));
    asset->Reload(MediaAsset::ReloadOption_Reopen);
    // The stream itself is there, since the file could be opened again. Only the files made from
    // the old content are detached.
    ASSERT_TRUE(asset->AudioStream());
    EXPECT_FALSE(asset->AudioStream()->SamplesAvailable());
    EXPECT_FALSE(asset->AudioStream()->WaveformPreviewAvailable());
    EXPECT_EQ(asset->VFRCacheFilename(), L"");
    EXPECT_EQ(asset->VFRCacheFileStatus(), MediaAsset::VFRCacheFileStatus_NotNeeded);

    // A file that went away: offline, with the facts it had.
    attach();
    QFile::remove(path);
    // The file status follows the disk without a reload, whereas the load status changes only when
    // the reload fails to open the file.
    EXPECT_EQ(asset->MediaFileStatus(), MediaAsset::MediaFileStatus_Missing);
    asset->Reload(MediaAsset::ReloadOption_Reopen);
    EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_Failed);
    EXPECT_TRUE(asset->IsOffline());
    EXPECT_EQ(asset->AudioStream(), nullptr);
    // Width outlives the failed reload although the offline reader reports empty facts, so clips
    // using the asset keep their size.
    EXPECT_EQ(asset->Width(), 320);
}

TEST(MediaAssetReload, RelinkAndCopiesKeepTheirOwnAudioState)
{
    auto backend = std::make_shared<ScriptedBackend>();
    backend->info = AudioVideo(48000);
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("clip.mov"));
    WriteBytes(path, "x");
    auto asset = MediaAsset::Create(path.toStdWString());
    asset->Open(backend);
    asset->AudioStream()->SetWaveformPeakFile(L"/c/a.cvpk");

    const auto duplicate = asset->Duplicate();
    // A duplicate takes over the backend but not the loaded state, and it has an audio stream of
    // its own: samples set on it must not appear in the source.
    EXPECT_EQ(duplicate->MediaLoadStatus(), MediaAsset::MediaLoadStatus_NotLoaded);
    EXPECT_EQ(duplicate->Backend(), asset->Backend());
    duplicate->AudioStream()->SetConformedSamples(48000, L"/c/d.cvmc");
    EXPECT_FALSE(asset->AudioStream()->SamplesAvailable());

    const auto renderCopy = std::static_pointer_cast<MediaAsset>(asset->Copy(nullptr, CopyOption_RenderCopy));
    // A render copy, in contrast, shares the very same stream object, so the conformed audio and
    // peaks need not be attached again.
    EXPECT_EQ(renderCopy->AudioStream(), asset->AudioStream());
    EXPECT_TRUE(renderCopy->IsUnchangedCopyOf(*asset, CopyOption_RenderCopy));
    // The file has not changed, yet the reload alone makes the earlier render copy count as
    // outdated.
    asset->Reload(MediaAsset::ReloadOption_Reopen);
    EXPECT_FALSE(renderCopy->IsUnchangedCopyOf(*asset, CopyOption_RenderCopy));

    // Replacing the merged audio drops the peaks made from the old sound but leaves a stream in
    // place. Relinking the media file goes further and also removes the stream and the loaded
    // state.
    asset->RelinkMergedAudio(L"/m/voice.wav");
    EXPECT_FALSE(asset->AudioStream()->WaveformPreviewAvailable());
    asset->Relink(L"/m/other.mov");
    EXPECT_EQ(asset->MediaLoadStatus(), MediaAsset::MediaLoadStatus_NotLoaded);
    EXPECT_EQ(asset->AudioStream(), nullptr);
}

TEST(MediaManager, ProjectMediaShareTheManagerThatSleepsWakesAndRemovesCacheFiles)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("clip.mov"));
    WriteBytes(path, "x");
    auto backend = std::make_shared<ScriptedBackend>();
    backend->info = AudioVideo(48000);

    auto project = Project::Create(AudioVideoSettings());
    auto first = MediaAsset::Create(path.toStdWString());
    auto second = MediaAsset::Create(path.toStdWString());
    project->Assets().All().PushBack(first);
    project->Assets().All().PushBack(second);
    project->Assets().All().PushBack(Plane());
    // The assets were added before the backend is known. They reach it through the project's
    // manager, so setting it afterwards is enough.
    project->SetMediaBackend(backend);
    ASSERT_EQ(first->MediaManager(), project->MediaManager());
    EXPECT_EQ(project->MediaManager()->Backend(), backend);

    // Without a backend of its own, an asset reloads through its manager's.
    second->Reload(MediaAsset::ReloadOption_Reopen);
    EXPECT_EQ(second->MediaLoadStatus(), MediaAsset::MediaLoadStatus_Loaded);
    first->Reload(MediaAsset::ReloadOption_Reopen);
    // Both assets have to hold a reader by now, which the two reloads ensure. The loops then check
    // every reader the backend gave out, so one left awake would be noticed.
    project->MediaManager()->SleepAllMedia();
    for (const auto& reader : backend->readers)
        EXPECT_TRUE(reader->asleep);
    project->MediaManager()->WakeAllMedia();
    for (const auto& reader : backend->readers)
        EXPECT_FALSE(reader->asleep);

    const QString conformed = folder.Path(QStringLiteral("c.cvmc"));
    const QString peaks = folder.Path(QStringLiteral("c.cvpk"));
    const QString vfr = folder.Path(QStringLiteral("c.cvvfr"));
    WriteBytes(conformed, "c");
    WriteBytes(peaks, "p");
    // This file must be a valid one because SetVFRCacheFile reads it. The other two are attached
    // by name, so any bytes will do.
    ASSERT_TRUE(VFRCacheFileHelper::WriteFrameTimes(vfr, {0, 1}));
    first->AudioStream()->SetConformedSamples(48000, conformed.toStdWString());
    first->AudioStream()->SetWaveformPeakFile(peaks.toStdWString());
    ASSERT_TRUE(VFRCacheFileHelper::SetVFRCacheFile(first, vfr.toStdWString()));
    // The result counts the files removed: conformed audio, peaks and frame times. The asset lets
    // go of them too, so it does not refer to files that no longer exist.
    EXPECT_EQ(project->MediaManager()->RemoveCachedMediaFiles(first), 3);
    for (const QString& file : {conformed, peaks, vfr})
        EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(first->AudioStream()->SamplesAvailable());
    EXPECT_EQ(first->FrameTimes(), nullptr);

    // The render copy has a manager of its own, with the same backend.
    auto copy = Project::Copy(project, CopyOption_RenderCopy);
    EXPECT_NE(copy->MediaManager(), project->MediaManager());
    // Assets keep their identifier in a render copy, so the counterpart is found by it and must
    // answer to the copy's manager, not the source's.
    EXPECT_EQ(std::static_pointer_cast<MediaAsset>(copy->Assets().GetByID(first->ID()))->MediaManager(),
              copy->MediaManager());
    // The manager goes with its project; assets that outlive it have none.
    auto keptManager = project->MediaManager();
    project.reset();
    keptManager->SleepAllMedia(); // its project is gone: nothing to walk
    // Drops the last owner of the manager. The asset does not keep it alive, so it reports null
    // afterwards instead of a dangling pointer.
    keptManager.reset();
    EXPECT_EQ(first->MediaManager(), nullptr);
}

// An image sequence named by its first file follows the numbering on disk: one more each step,
// as wide as the first number when it was padded, up to the file before the first missing
// number. A given last file is kept as it is; the frame rate replaces the files' own.
TEST(MediaManager, AnImageSequenceNamedByItsFirstFileRunsToTheLastNumberOnDisk)
{
    // In the unpadded run, s9 is followed by s10 although the number gets wider, and p999 likewise
    // leads to p1000. After q1 the next name is q2, so q02 does not continue the run.
    const struct {
        const char* name;
        QStringList files; // on disk
        const char* first;
        const char* last; // given; empty: none
        const char* expected; // the asset's last file
    } rows[] = {
        {"padded run", {"f_0001.png", "f_0002.png", "f_0003.png"}, "f_0001.png", "", "f_0003.png"},
        {"from the middle", {"f_0001.png", "f_0002.png", "f_0003.png"}, "f_0002.png", "", "f_0003.png"},
        {"a gap ends it", {"f_01.png", "f_02.png", "f_04.png"}, "f_01.png", "", "f_02.png"},
        {"unpadded past nine", {"s8.exr", "s9.exr", "s10.exr", "s11.exr"}, "s8.exr", "", "s11.exr"},
        {"padded past its width", {"p998.tga", "p999.tga", "p1000.tga"}, "p998.tga", "", "p1000.tga"},
        {"other padding is another run", {"q1.png", "q02.png"}, "q1.png", "", "q1.png"},
        {"no next file", {"alone_7.png"}, "alone_7.png", "", "alone_7.png"},
        {"no number", {"still.png", "still1.png"}, "still.png", "", "still.png"},
        {"a last file given", {"g_1.png", "g_2.png", "g_3.png"}, "g_1.png", "g_2.png", "g_2.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zdtest::TempFolder folder;
        for (const QString& file : row.files) {
            // The files are left empty, because only their names matter for finding the end of a
            // run.
            QFile made(folder.Path(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        const auto manager = std::make_shared<MediaManager>();
        const std::wstring last = *row.last ? folder.Path(row.last).toStdWString() : std::wstring();
        const auto asset = manager->CreateImageSequence(folder.Path(row.first).toStdWString(), last, 29.97);
        EXPECT_EQ(asset->Filename(), folder.Path(row.first).toStdWString());
        EXPECT_EQ(asset->LastFilename(), folder.Path(row.expected).toStdWString());
        EXPECT_TRUE(asset->IsImageSequence());
        EXPECT_EQ(asset->MediaManager(), manager);
        // The override is a pair of a flag and a value, where the flag tells whether the override
        // is in force.
        EXPECT_EQ(asset->Override().FrameRate(), std::make_pair(true, 29.97));
    }
    // Without a rate the files' own stands.
    const auto manager = std::make_shared<MediaManager>();
    // A rate of 0.0 stands for none and leaves the flag false. With the last file given, these
    // paths need not exist.
    EXPECT_FALSE(
        manager->CreateImageSequence(L"/nowhere/f_1.png", L"/nowhere/f_9.png", 0.0)->Override().FrameRate().first);
}

TEST(MediaFrameCache, ClearsOneFileOrAll)
{
    MediaFrameCache cache;
    QImage frame(2, 2, QImage::Format_ARGB32);
    // Entries are keyed by path and frame number together, so the same image under three keys
    // makes three entries.
    cache.Insert(L"/m/a.mov", 0, frame);
    cache.Insert(L"/m/a.mov", 1, frame);
    cache.Insert(L"/m/b.mov", 0, frame);
    EXPECT_FALSE(cache.Find(L"/m/a.mov", 1).isNull());
    // A frame that was never stored comes back as a null image, which is how callers tell a miss
    // from a hit.
    EXPECT_TRUE(cache.Find(L"/m/a.mov", 2).isNull());
    cache.Clear(L"/m/a.mov");
    // Clearing by path removes both frames of that file, and of the three entries only the other
    // file's remains.
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_FALSE(cache.Find(L"/m/b.mov", 0).isNull());
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
}
