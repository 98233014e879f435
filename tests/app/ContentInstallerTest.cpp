/*
 * Exercises ContentInstaller::Extract from end to end on real archives and real files. A typical
 * test builds an archive in a fresh temporary folder, sometimes puts older files in the
 * destination or harms the archive, runs Extract, and then checks the return value, the error
 * text, the list of files, the progress numbers and what lies on disk. A true result means that
 * the run was not refused as a whole: refused or damaged entries show up in the error text, and
 * cancelling also gives true. The helpers fall into two groups, ordinary archives made with
 * libarchive and hand-made ones whose declared sizes are huge or false.
 */
#include "common/application/ContentInstaller.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <limits>

using kesp::ui::common::ContentInstaller;
using kesp::ui::common::ExtractProgress;

namespace {

// One archive entry to write. The tests fill it by position, so the order of the members matters
// and new ones belong at the end. Only File entries use `data`, and only the two link kinds use
// `linkTarget`.
struct Entry {
    QString name;
    QByteArray data;
    enum Kind { File, Folder, SymLink, HardLink, Fifo, CharDevice, BlockDevice } kind = File;
    qint64 mtime = 1600000000; // 2020-09-13
    QString linkTarget = QString();
};

// Writes an archive with libarchive's own writer.
void WriteArchive(const QString& path, const std::vector<Entry>& entries, bool tarGz = false)
{
    // A failed ASSERT below returns from this helper only, and the calling test runs on.
    archive* a = archive_write_new();
    if (tarGz) {
        // Tests with links, pipes or devices ask for this form. They still write to content.zip,
        // so the installer has to tell the format from the content and not from the suffix.
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    } else {
        archive_write_set_format_zip(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_mtime(entry, e.mtime, 0);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Entry::SymLink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
            break;
        case Entry::HardLink:
            // In libarchive a hard link is a regular entry with a link target set. It declares
            // size 0 and carries no data, so a reader must find the content through the target.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.linkTarget.toUtf8().constData());
            archive_entry_set_size(entry, 0);
            break;
        case Entry::Fifo:
        case Entry::CharDevice:
        case Entry::BlockDevice:
            archive_entry_set_filetype(entry,
                                       e.kind == Entry::Fifo             ? AE_IFIFO
                                           : e.kind == Entry::CharDevice ? AE_IFCHR
                                                                         : AE_IFBLK);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_rdev(entry, e.kind == Entry::Fifo ? 0 : 0x0103);
            break;
        }
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name.toStdString();
        // An empty file is finished with its header, which already declares 0 bytes.
        if (e.kind == Entry::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive, for a zip the central directory, so the file is
    // complete only after this.
    archive_write_close(a);
    archive_write_free(a);
}

// Returns the same bytes on each call because the seed is fixed, so tests can call it again to get
// the expected content. A shorter result is the beginning of a longer one. The bytes hardly
// compress, which keeps archive sizes predictable.
QByteArray Random(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : data)
        c = static_cast<char>(generator.bounded(256));
    return data;
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& data, const QDateTime& time)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Buffered data written after the time is set would move the modification time to now, so the
    // data must reach the file first.
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Stands in for the progress display: it stores what Extract reports and can cancel the run at a
// chosen point. The cancel is decided in SetValue and seen by Extract when it next asks
// WasCanceled, and once set it stays set.
class RecordingProgress : public ExtractProgress {
public:
    void SetMaximum(qint64 kib) override { maximum = kib; }
    void SetValue(qint64 kib) override
    {
        values.push_back(kib);
        // The limit itself does not cancel yet: with cancelAbove = 164, a value of 164 goes on and
        // 165 cancels. A negative limit turns this off.
        if (cancelAbove >= 0 && kib > cancelAbove)
            canceled = true;
    }
    bool WasCanceled() const override { return canceled; }

    // Stays -1 until Extract announces a total.
    qint64 maximum = -1;
    std::vector<qint64> values;
    qint64 cancelAbove = -1;
    bool canceled = false;
};

// Gives each test its own temporary folder. The destination is only a path below it and is not
// created here, so tests can check that a refused archive leaves no folder behind.
class ContentInstallerTest : public ::testing::Test {
protected:
    QString Archive() const { return m_folder.Path("content.zip"); }
    QString Destination() const { return m_folder.Path("dest"); }
    QString Target(const QString& name) const { return Destination() + "/" + name; }

    zdtest::TempFolder m_folder;
};

} // namespace

TEST_F(ContentInstallerTest, InstallsFilesWithTheirTimesAndReportsFonts)
{
    WriteArchive(Archive(),
                 {{"Project/", {}, Entry::Folder},
                  {"Project/scene.txt", "scene", Entry::File, 1500000000},
                  {"Project/Fonts/Title.ttf", Random(3000), Entry::File},
                  {"Project/empty.txt", {}, Entry::File},
                  {"Project/Media/", {}, Entry::Folder}});
    RecordingProgress progress;
    bool font = false;
    std::vector<QString> files;
    QString error;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, &font, &files, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(font);
    // Three file entries but two results: the empty file is neither created nor listed, and as the
    // error text is empty too, it is passed over in silence.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], QFileInfo(Target("Project/scene.txt")).absoluteFilePath());
    EXPECT_EQ(Read(Target("Project/scene.txt")), "scene");
    // The time comes from the entry, not from the moment of installing. The up-to-date check in a
    // later run depends on this.
    EXPECT_EQ(QFileInfo(Target("Project/scene.txt")).lastModified().toSecsSinceEpoch(), 1500000000);
    EXPECT_EQ(Read(Target("Project/Fonts/Title.ttf")), Random(3000));
    EXPECT_FALSE(QFileInfo::exists(Target("Project/empty.txt")));
    EXPECT_TRUE(QFileInfo(Target("Project/Media")).isDir());
    EXPECT_EQ(progress.maximum, 1 + 3); // 5 bytes and 3000 bytes, each rounded up to a KiB
    // A finished run ends exactly at its maximum.
    EXPECT_EQ(progress.values.back(), 4);
}

TEST_F(ContentInstallerTest, FontSuffixInUpperCaseCountsAndTheFlagIsNeverCleared)
{
    WriteArchive(Archive(), {{"FONT.OTF", "x"}});
    RecordingProgress progress;
    bool font = false;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, &font, nullptr));
    EXPECT_TRUE(font);

    // The second archive holds no font, and `font` goes in as true from the first run. It must
    // come out true, so that one flag can serve a series of archives.
    WriteArchive(m_folder.Path("plain.zip"), {{"readme.txt", "x"}});
    ASSERT_TRUE(ContentInstaller::Extract(m_folder.Path("plain.zip"), Destination(), progress, &font, nullptr));
    EXPECT_TRUE(font);
}

TEST_F(ContentInstallerTest, UpToDateFilesAreKeptAndStillListed)
{
    // Both entries carry the default time 1600000000, against which the edited files below are
    // set.
    WriteArchive(Archive(), {{"a.txt", "archive a"}, {"b/c.txt", "archive c"}});
    RecordingProgress progress;
    std::vector<QString> first;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &first));
    // The user edits one file afterwards but keeps it as new as the archive's.
    Write(Target("a.txt"), "edited", QDateTime::fromSecsSinceEpoch(1600000000));
    // An older file is replaced.
    Write(Target("b/c.txt"), "old", QDateTime::fromSecsSinceEpoch(1000000000));

    std::vector<QString> second;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &second));
    // a.txt is not written the second time but is listed all the same: the list names what the
    // archive provides, not what this run wrote.
    EXPECT_EQ(second, first);
    // Equal times count as up to date, so only a strictly older file is replaced.
    EXPECT_EQ(Read(Target("a.txt")), "edited");
    EXPECT_EQ(Read(Target("b/c.txt")), "archive c");
}

TEST_F(ContentInstallerTest, EntriesPointingOutsideAreRefusedAndNothingLandsOutside)
{
    zdtest::TempFolder outside;
    QDir().mkpath(Destination());
    // A link already in the destination leads outside, so "escape/through-link.txt" would leave
    // the folder although its name holds neither ".." nor a leading slash.
    ASSERT_TRUE(QFile::link(outside.Path(), Target("escape")));
    // "ok/../../up.txt" starts inside but resolves to one level above the destination. good.txt
    // comes last to show that the refusals before it do not stop the run.
    WriteArchive(Archive(),
                 {{"../parent.txt", "x"},
                  {"/tmp/absolute-zd-test.txt", "x"},
                  {"ok/../../up.txt", "x"},
                  {"link", {}, Entry::SymLink, 1600000000, outside.Path()},
                  {"hard", {}, Entry::HardLink, 1600000000, "/etc/passwd"},
                  {"escape/through-link.txt", "x"},
                  {"good.txt", "good"}},
                 /*tarGz=*/true);
    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    // Six refused entries still give true; the caller learns of them from the error text.
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Read(Target("good.txt")), "good");
    for (const char* name :
         {"../parent.txt", "/tmp/absolute-zd-test.txt", "ok/../../up.txt", "link", "hard", "escape/through-link.txt"})
        EXPECT_TRUE(error.contains(QString("\"%1\" was not installed").arg(name))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path("parent.txt")));
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute-zd-test.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path("up.txt")));
    EXPECT_FALSE(QFileInfo(Target("link")).exists());
    // Looks at the far end of the link, where a file written through "escape" would have landed.
    EXPECT_TRUE(QDir(outside.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ContentInstallerTest, CancelDuringTheSecondFileKeepsTheFirstAndListsNothing)
{
    WriteArchive(Archive(), {{"first.bin", Random(100 * 1024)}, {"second.bin", Random(300 * 1024)}});
    Write(Target("second.bin"), "user's older copy", QDateTime::fromSecsSinceEpoch(1000));
    RecordingProgress progress;
    // first.bin ends at 100 KiB, below the limit, and is finished. The run is cancelled once
    // progress passes 164 KiB, well before the 400 KiB of both files.
    progress.cancelAbove = 100 + 64; // after the first block of the second file
    // The entry that is already there shows that a cancelled run leaves the caller's list
    // untouched, neither cleared nor extended.
    std::vector<QString> files{"kept from before"};
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files));
    EXPECT_EQ(files, std::vector<QString>{"kept from before"});
    EXPECT_EQ(Read(Target("first.bin")), Random(100 * 1024));
    // The partial copy never replaced the file that was there.
    EXPECT_EQ(Read(Target("second.bin")), "user's older copy");
    // Just first.bin and the old second.bin: a partial copy left behind under another visible name
    // would make three.
    EXPECT_EQ(QDir(Destination()).entryList(QDir::Files).size(), 2);
}

TEST_F(ContentInstallerTest, UnreadableArchivesAreRefusedWithoutWriting)
{
    const QString garbage = m_folder.Path("garbage.zip");
    Write(garbage, "this is not an archive at all", QDateTime::currentDateTime());
    for (const QString& path : {garbage, m_folder.Path("missing.zip")}) {
        RecordingProgress progress;
        std::vector<QString> files;
        QString error;
        EXPECT_FALSE(ContentInstaller::Extract(path, Destination(), progress, nullptr, &files, &error));
        EXPECT_TRUE(files.empty());
        EXPECT_TRUE(error.contains("could not be opened")) << error.toStdString();
        // The archive must be opened before the destination is created. Both rounds share one
        // destination, so a folder made in the first would fail the second as well.
        EXPECT_FALSE(QFileInfo::exists(Destination()));
    }
}

TEST_F(ContentInstallerTest, DamagedEntryLeavesTheUsersFileAlone)
{
    const QByteArray big = Random(200 * 1024);
    WriteArchive(Archive(), {{"intact.txt", "intact"}, {"broken.bin", big}});
    QFile file(Archive());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Deflate stores data it cannot shrink unchanged, so a piece of the random content can be
    // found in the archive byte for byte.
    const int middle = bytes.indexOf(big.mid(100 * 1024, 64));
    ASSERT_GT(middle, 0) << "random data is stored as it is";
    // XOR with a nonzero value is sure to change the byte. Sizes and headers stay valid, so the
    // damage shows only in the checksum, after the entry's data have been read.
    bytes[middle + 10] = static_cast<char>(bytes[middle + 10] ^ 0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    // Older than the entry, so the installer sets out to replace it. A newer file would be kept as
    // up to date and the test would show nothing.
    Write(Target("broken.bin"), "user data", QDateTime::fromSecsSinceEpoch(1000));

    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    // One damaged entry does not make the run fail: the intact file is installed and is the only
    // one listed.
    EXPECT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
    EXPECT_TRUE(error.contains("\"broken.bin\" is damaged")) << error.toStdString();
    EXPECT_EQ(Read(Target("broken.bin")), "user data");
    EXPECT_EQ(Read(Target("intact.txt")), "intact");
    EXPECT_EQ(files.size(), 1u);
}

TEST_F(ContentInstallerTest, TruncatedArchiveKeepsWhatCameBefore)
{
    WriteArchive(Archive(), {{"one.txt", "one"}, {"two.bin", Random(300 * 1024)}, {"three.txt", "three"}},
                 /*tarGz=*/true);
    QFile file(Archive());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The random data make up nearly the whole archive, about 300 KiB, so the cut at half falls
    // inside two.bin. one.txt lies wholly before it and three.txt is lost.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();

    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    EXPECT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_EQ(Read(Target("one.txt")), "one");
    EXPECT_FALSE(QFileInfo::exists(Target("two.bin")));
    EXPECT_FALSE(QFileInfo::exists(Target("three.txt")));
    EXPECT_EQ(files.size(), 1u);
}

TEST_F(ContentInstallerTest, ProgressDialogFormWorksWithoutAParent)
{
    WriteArchive(Archive(), {{"a.txt", Random(5000)}});
    bool font = false;
    std::vector<QString> files;
    // The third argument is a null parent here instead of a progress object, and the results must
    // be the same as in the other form.
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), nullptr, &font, &files));
    EXPECT_EQ(files.size(), 1u);
    EXPECT_FALSE(font);
}

namespace {

// The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
constexpr qint64 kTiB = qint64(1) << 40;

// A ustar header for a plain file of `size` bytes, the size in the base-256 form that holds
// sizes past 8 GiB.
QByteArray TarHeader(const QByteArray& name, qint64 size)
{
    QByteArray header(512, '\0');
    // At most 99 bytes are copied, so the 100-byte name field keeps a terminating zero.
    std::memcpy(header.data(), name.constData(), size_t(qMin(name.size(), 99)));
    std::memcpy(header.data() + 100, "0000644", 7);
    std::memcpy(header.data() + 108, "0000000", 7);
    std::memcpy(header.data() + 116, "0000000", 7);
    // The high bit in the first byte of the size field marks the number as binary instead of octal
    // digits.
    header[124] = char(0x80);
    // Big-endian, with the lowest byte at 135. For 1.5 TiB, which is 0x18000000000, header[130]
    // becomes 0x01 and header[131] 0x80, and the other size bytes stay 0.
    for (int i = 0; i < 8; ++i)
        header[135 - i] = char((size >> (8 * i)) & 0xff);
    std::memcpy(header.data() + 136, "13727024000", 11); // 1600000000
    header[156] = '0';
    std::memcpy(header.data() + 257, "ustar", 6);
    std::memcpy(header.data() + 263, "00", 2);
    // The checksum is taken with its own field filled with spaces and covers the whole header, so
    // every other field must be set before this.
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    // Writes six octal digits and a zero, bytes 148 to 154. The largest possible sum, 512 * 255,
    // is 377000 in octal and still fits. The space that ends the field follows separately.
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    header[155] = ' ';
    return header;
}

// A tar of plain files of `size` bytes each whose data are holes of the archive file itself:
// a few KiB on disk that declare terabytes.
void WriteHugeTar(const QString& path, const QStringList& names, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    qint64 offset = 0;
    for (const QString& name : names) {
        ASSERT_TRUE(file.seek(offset));
        file.write(TarHeader(name.toUtf8(), size));
        // One header block plus the data rounded up to whole blocks: a size of 1000 would take 512
        // + 1024 bytes.
        offset += 512 + (size + 511) / 512 * 512;
    }
    // A tar ends with two zero blocks of 512 bytes. Growing the file also creates the last hole,
    // so the file system must support holes and files of this length.
    ASSERT_TRUE(file.resize(offset + 1024));
}

// A zip of one stored-as-deflated file whose every size field is changed to `declared`: its data
// outgrow what the archive declares.
void WriteLyingZip(const QString& path, const QString& name, const QByteArray& data, quint32 declared)
{
    // after.txt is there to show whether the run goes on past the false entry.
    WriteArchive(path, {{name, data}, {"after.txt", "after"}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const quint32 real = quint32(data.size());
    // Zip stores sizes in little-endian order: 2097155, or 0x200003, is the byte sequence 03 00 20
    // 00.
    const char from[4] = {char(real & 0xff), char((real >> 8) & 0xff), char((real >> 16) & 0xff), char(real >> 24)};
    const char to[4] = {char(declared & 0xff), char((declared >> 8) & 0xff), char((declared >> 16) & 0xff),
                        char(declared >> 24)};
    int patched = 0;
    // Replaces every match, so the real size has to be a value whose four bytes do not turn up
    // elsewhere in the archive. Old and new values are equally long, which keeps all offsets
    // valid.
    for (int at = bytes.indexOf(QByteArray(from, 4)); at >= 0; at = bytes.indexOf(QByteArray(from, 4), at + 4)) {
        bytes.replace(at, 4, QByteArray(to, 4));
        ++patched;
    }
    ASSERT_GE(patched, 2) << "the local and the central size fields";
    file.seek(0);
    file.write(bytes);
}

bool Contains(const QString& error, const QString& fragment) { return error.contains(fragment); }

} // namespace

TEST_F(ContentInstallerTest, TerabyteDeclarationsAreCountedIn64BitsAndRefusedWithoutSpace)
{
    // Two files of 1.5 TiB make 3 TiB, or 3221225472 KiB, more than a 32-bit int can hold even
    // when counting in KiB.
    WriteHugeTar(m_folder.Path("huge.tar"), {"one.bin", "two.bin"}, 3 * kTiB / 2);
    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    // No free-space query is passed, so the refusal relies on the test disk having less than 3 TiB
    // free.
    EXPECT_FALSE(
        ContentInstaller::Extract(m_folder.Path("huge.tar"), Destination(), progress, nullptr, &files, &error));
    EXPECT_TRUE(Contains(error, "needs 3.00 TiB of free space")) << error.toStdString();
    EXPECT_TRUE(Contains(error, "nothing was installed")) << error.toStdString();
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(QFileInfo::exists(Destination()));
}

TEST_F(ContentInstallerTest, TerabyteProgressStaysPositive)
{
    WriteHugeTar(m_folder.Path("huge.tar"), {"one.bin", "two.bin"}, 3 * kTiB / 2);
    RecordingProgress progress;
    progress.cancelAbove = 0; // after the first block: nothing near a terabyte is written
    std::vector<QString> files;
    // Claims unlimited space, so the run gets past the free-space check and reaches the progress
    // reports.
    const auto plenty = [](const QString&) { return std::numeric_limits<qint64>::max(); };
    ASSERT_TRUE(ContentInstaller::Extract(m_folder.Path("huge.tar"), Destination(), progress, nullptr, &files, nullptr,
                                          plenty));
    EXPECT_EQ(progress.maximum, 3 * kTiB / 1024);
    // A total or value cut to 32 bits would turn negative or break the upper bound.
    for (qint64 value : progress.values) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, progress.maximum);
    }
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(QFileInfo::exists(Target("one.bin")));
}

TEST_F(ContentInstallerTest, DeclaredTotalIsCheckedAgainstFreeSpace)
{
    // 100 KiB + 200 KiB + a hard-linked copy of the 100 KiB file.
    WriteArchive(Archive(),
                 {{"a.bin", Random(100 * 1024)},
                  {"b.bin", Random(200 * 1024)},
                  {"c.bin", {}, Entry::HardLink, 1600000000, "a.bin"}},
                 /*tarGz=*/true);
    // 100 + 200 + 100 KiB: the hard link is installed as a full copy, so it counts with the size
    // of its target although its own entry declares 0.
    const qint64 needed = 400 * 1024;
    struct Row {
        qint64 free;
        bool installs;
    };
    // One byte too few refuses and the exact amount is enough. A negative answer means that the
    // free space is unknown, which does not block the installation.
    for (const Row& row : {Row{needed - 1, false}, Row{needed, true}, Row{-1, true}}) {
        SCOPED_TRACE(row.free);
        // A new folder for each row, so that files installed by one row cannot affect the next.
        zdtest::TempFolder folder;
        const QString destination = folder.Path("dest");
        QString asked;
        const auto query = [&](const QString& path) {
            asked = path;
            return row.free;
        };
        RecordingProgress progress;
        std::vector<QString> files;
        QString error;
        EXPECT_EQ(ContentInstaller::Extract(Archive(), destination, progress, nullptr, &files, &error, query),
                  row.installs);
        // The destination does not exist yet and cannot be asked about, so the query gets its
        // parent.
        EXPECT_EQ(asked, folder.Path()) << "the nearest existing folder of the destination";
        EXPECT_EQ(files.size(), row.installs ? 3u : 0u);
        EXPECT_EQ(QFileInfo::exists(destination), row.installs);
        EXPECT_EQ(error.contains("of free space"), !row.installs) << error.toStdString();
    }
}

// A 16 KiB file and three hard links, each naming the one before: four copies, 64 KiB, though
// counting only the links to the file gives 32 KiB. The archive starts with a "." folder entry.
TEST_F(ContentInstallerTest, HardLinkChainsCountTheirFinalTargetsAgainstFreeSpace)
{
    const QString archive = QStringLiteral(ZD_TEST_DATA_DIR "/hard-link-chain.tar.gz");
    const qint64 written = 4 * 16 * 1024;
    struct Row {
        qint64 free;
        bool installs;
    };
    // 65535 bytes must be refused and 65536 accepted, which pins the count to four full copies.
    for (const Row& row : {Row{written - 1, false}, Row{written, true}}) {
        SCOPED_TRACE(row.free);
        zdtest::TempFolder folder;
        const QString destination = folder.Path("dest");
        RecordingProgress progress;
        std::vector<QString> files;
        QString error;
        EXPECT_EQ(ContentInstaller::Extract(archive, destination, progress, nullptr, &files, &error,
                                            [&](const QString&) { return row.free; }),
                  row.installs);
        if (!row.installs) {
            EXPECT_TRUE(error.contains("needs 64") && error.contains("of free space")) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(destination)) << "nothing is written";
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(files.size(), 4u);
        // In KiB, four copies of 16 each: progress counts links with the size of their final
        // target, as the space check does.
        EXPECT_EQ(progress.maximum, 64);
        for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
            EXPECT_EQ(QFileInfo(destination + "/" + name).size(), 16 * 1024) << name;
    }
}

TEST_F(ContentInstallerTest, EntryHoldingMoreThanItDeclaresStopsTheRun)
{
    // Zeros shrink to a small archive entry, and the odd 3 bytes make the size easier to find
    // among the other bytes when it is patched.
    const QByteArray zeros(2 * 1024 * 1024 + 3, '\0');
    WriteLyingZip(Archive(), "bomb.bin", zeros, 4096);
    Write(Target("bomb.bin"), "user data", QDateTime::fromSecsSinceEpoch(1000));
    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    // Still true, although the run stops early. Only the error text and the empty list tell the
    // caller.
    EXPECT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
    EXPECT_TRUE(Contains(error, "\"bomb.bin\" holds more data than the archive declares")) << error.toStdString();
    EXPECT_EQ(Read(Target("bomb.bin")), "user data");
    EXPECT_FALSE(QFileInfo::exists(Target("after.txt"))) << "the run stops at the lying entry";
    EXPECT_TRUE(files.empty());
    // The entry declares 4 KiB but unpacks to more than 2048, and the surplus must not push
    // progress past the announced maximum.
    for (qint64 value : progress.values)
        EXPECT_LE(value, progress.maximum);
}

TEST_F(ContentInstallerTest, SparseEntriesAreRefusedWithAMessage)
{
    const QString source = m_folder.Path("source");
    ASSERT_TRUE(QDir().mkpath(source));
    QFile zeros(source + "/zeros-1MiB.bin");
    // Resizing without writing leaves the whole file a hole, while the next file has a few bytes
    // of data between two holes.
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly) && zeros.resize(1024 * 1024));
    zeros.close();
    QFile holes(source + "/holes-3GiB.bin");
    ASSERT_TRUE(holes.open(QIODevice::WriteOnly) && holes.seek(1000000));
    holes.write("data in the middle");
    ASSERT_TRUE(holes.resize(qint64(3) << 30));
    holes.close();
    // Two entries of 1.5 TiB each: together more KiB than an int counts.
    for (const char* name : {"hole-a-1.5TiB.bin", "hole-b-1.5TiB.bin"}) {
        QFile huge(source + "/" + name);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(3 * kTiB / 2));
    }
    Write(source + "/plain.txt", "plain", QDateTime::fromSecsSinceEpoch(1600000000));
    const QString archive = m_folder.Path("sparse.tar");
    QProcess tar;
    tar.setWorkingDirectory(source);
    const QStringList sparse = {"zeros-1MiB.bin", "holes-3GiB.bin", "hole-a-1.5TiB.bin", "hole-b-1.5TiB.bin"};
    // Needs a GNU tar on the path, as --sparse makes it record the holes instead of writing them
    // out as zeros.
    tar.start("tar", QStringList{"--sparse", "--format=gnu", "-cf", archive} + sparse + QStringList{"plain.txt"});
    ASSERT_TRUE(tar.waitForFinished(60000) && tar.exitCode() == 0) << tar.readAllStandardError().toStdString();
    // Proves that the holes were stored as such. Otherwise the entries would be plain files and
    // the checks below would test something else.
    ASSERT_LT(QFileInfo(archive).size(), 1024 * 1024);

    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    // The sparse entries declare over 3 TiB, yet the run is not refused for lack of space: entries
    // that will not be written do not count.
    ASSERT_TRUE(ContentInstaller::Extract(archive, Destination(), progress, nullptr, &files, &error));
    for (const QString& name : sparse) {
        EXPECT_TRUE(Contains(error, QString("\"%1\" was not installed because it is a sparse file").arg(name)))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Target(name))) << name.toStdString();
    }
    EXPECT_EQ(Read(Target("plain.txt")), "plain");
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(progress.maximum, 1) << "only what is written counts";
    for (qint64 value : progress.values)
        EXPECT_TRUE(value >= 0 && value <= 1) << value;
}

// An entry named after the destination folder itself holds a folder, which is there already, or
// something that has nowhere to go: the user hears of each such entry, and the rest installs.
TEST_F(ContentInstallerTest, AnEntryNamingTheDestinationItselfIsToldUnlessItIsAFolder)
{
    struct Row {
        Entry entry;
        bool told;
    };
    const Row rows[] = {
        {{".", {}, Entry::Folder}, false},
        {{"./", {}, Entry::Folder}, false},
        {{".", "data under the folder's name", Entry::File}, true},
        {{".", {}, Entry::SymLink, 1600000000, "data/original.txt"}, true},
    };
    for (const Row& row : rows) {
        // Several rows share the name ".", so the kind is added to tell them apart.
        SCOPED_TRACE(row.entry.name.toStdString() + " " + std::to_string(row.entry.kind));
        WriteArchive(Archive(), {row.entry, {"data/original.txt", "original content"}}, /*tarGz=*/true);
        RecordingProgress progress;
        std::vector<QString> files;
        QString error;
        ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
        EXPECT_EQ(error.contains("names the destination folder itself"), row.told) << error.toStdString();
        EXPECT_EQ(Read(Target("data/original.txt")), "original content");
        EXPECT_TRUE(QFileInfo(Destination()).isDir());
        // Without this, original.txt from the previous row would be up to date, and its check
        // would pass even if the current row installed nothing.
        QDir(Destination()).removeRecursively();
    }
}

TEST_F(ContentInstallerTest, LinksAndSpecialFilesGetTheirOwnMessages)
{
    struct Row {
        Entry entry;
        const char* message; // null: installed
    };
    // Symbolic link targets are resolved from the folder of the link: "../data/original.txt" in
    // data/ stays inside, "../../outside.txt" climbs out. Hard link targets start at the root of
    // the archive, so deep/copy.txt names "./data/original.txt" without any "..".
    const Row rows[] = {
        {{"near", {}, Entry::SymLink, 1600000000, "data/original.txt"}, "is a symbolic link"},
        {{"data/sibling", {}, Entry::SymLink, 1600000000, "../data/original.txt"}, "is a symbolic link"},
        {{"data/climbing", {}, Entry::SymLink, 1600000000, "../../outside.txt"}, "points outside the destination"},
        {{"absolute", {}, Entry::SymLink, 1600000000, "/etc/passwd"}, "points outside the destination"},
        {{"pipe", {}, Entry::Fifo}, "is a named pipe"},
        {{"tty", {}, Entry::CharDevice}, "is a device"},
        {{"disk", {}, Entry::BlockDevice}, "is a device"},
        {{"copy.txt", {}, Entry::HardLink, 1600000000, "data/original.txt"}, nullptr},
        {{"deep/copy.txt", {}, Entry::HardLink, 1600000000, "./data/original.txt"}, nullptr},
        {{"orphan.txt", {}, Entry::HardLink, 1600000000, "not/in/archive.txt"}, "the file it links to"},
        {{"escape.txt", {}, Entry::HardLink, 1600000000, "../outside.txt"}, "points outside the destination"},
    };
    // The original stands first, as a tar hard link refers to an earlier entry. Its time differs
    // from that of the links, so the check below can tell whose time a copy received.
    std::vector<Entry> entries{{"data/original.txt", "original content", Entry::File, 1500000000}};
    for (const Row& row : rows)
        entries.push_back(row.entry);
    WriteArchive(Archive(), entries, /*tarGz=*/true);

    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files, &error));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry.name.toStdString());
        // Picks the message for this entry from the error text, one per line. The opening quote in
        // the pattern keeps "copy.txt" from matching "deep/copy.txt".
        const QString line =
            error.split('\n').filter(QString("\"%1\" was not installed").arg(row.entry.name)).join('\n');
        if (row.message) {
            EXPECT_TRUE(line.contains(row.message)) << error.toStdString();
            // exists() follows links and is false for a dangling one, so isSymLink() is asked as
            // well.
            EXPECT_FALSE(QFileInfo(Target(row.entry.name)).exists() || QFileInfo(Target(row.entry.name)).isSymLink());
        } else {
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
            const QFileInfo copy(Target(row.entry.name));
            EXPECT_TRUE(copy.isFile() && !copy.isSymLink());
            EXPECT_EQ(Read(copy.filePath()), "original content");
            // A copy takes the time of its own link entry, not the 1500000000 of the original.
            EXPECT_EQ(copy.lastModified().toSecsSinceEpoch(), 1600000000);
        }
    }
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(progress.maximum, 3) << "the original and its two copies, a KiB each";
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path("outside.txt")));
}
