#include "app/ContentInstaller.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

using kesp::ui::common::ContentInstaller;
using kesp::ui::common::ExtractProgress;

namespace {

struct Entry {
    QString name;
    QByteArray data;
    enum Kind { File, Folder, SymLink, HardLink } kind = File;
    qint64 mtime = 1600000000; // 2020-09-13
    QString linkTarget = QString();
};

// Writes an archive with libarchive's own writer.
void WriteArchive(const QString& path, const std::vector<Entry>& entries, bool tarGz = false)
{
    archive* a = archive_write_new();
    if (tarGz) {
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
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.linkTarget.toUtf8().constData());
            archive_entry_set_size(entry, 0);
            break;
        }
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name.toStdString();
        if (e.kind == Entry::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

QByteArray Random(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : data)
        c = static_cast<char>(generator.bounded(256));
    return data;
}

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
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

class RecordingProgress : public ExtractProgress {
public:
    void SetMaximum(int kib) override { maximum = kib; }
    void SetValue(int kib) override
    {
        values.push_back(kib);
        if (cancelAbove >= 0 && kib > cancelAbove)
            canceled = true;
    }
    bool WasCanceled() const override { return canceled; }

    int maximum = -1;
    std::vector<int> values;
    int cancelAbove = -1;
    bool canceled = false;
};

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
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], QFileInfo(Target("Project/scene.txt")).absoluteFilePath());
    EXPECT_EQ(Read(Target("Project/scene.txt")), "scene");
    EXPECT_EQ(QFileInfo(Target("Project/scene.txt")).lastModified().toSecsSinceEpoch(), 1500000000);
    EXPECT_EQ(Read(Target("Project/Fonts/Title.ttf")), Random(3000));
    EXPECT_FALSE(QFileInfo::exists(Target("Project/empty.txt")));
    EXPECT_TRUE(QFileInfo(Target("Project/Media")).isDir());
    EXPECT_EQ(progress.maximum, 1 + 3); // 5 bytes and 3000 bytes, each rounded up to a KiB
    EXPECT_EQ(progress.values.back(), 4);
}

TEST_F(ContentInstallerTest, FontSuffixInUpperCaseCountsAndTheFlagIsNeverCleared)
{
    WriteArchive(Archive(), {{"FONT.OTF", "x"}});
    RecordingProgress progress;
    bool font = false;
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, &font, nullptr));
    EXPECT_TRUE(font);

    WriteArchive(m_folder.Path("plain.zip"), {{"readme.txt", "x"}});
    ASSERT_TRUE(ContentInstaller::Extract(m_folder.Path("plain.zip"), Destination(), progress, &font, nullptr));
    EXPECT_TRUE(font);
}

TEST_F(ContentInstallerTest, UpToDateFilesAreKeptAndStillListed)
{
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
    EXPECT_EQ(second, first);
    EXPECT_EQ(Read(Target("a.txt")), "edited");
    EXPECT_EQ(Read(Target("b/c.txt")), "archive c");
}

TEST_F(ContentInstallerTest, EntriesPointingOutsideAreRefusedAndNothingLandsOutside)
{
    zdtest::TempFolder outside;
    QDir().mkpath(Destination());
    ASSERT_TRUE(QFile::link(outside.Path(), Target("escape")));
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
    EXPECT_TRUE(QDir(outside.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ContentInstallerTest, CancelDuringTheSecondFileKeepsTheFirstAndListsNothing)
{
    WriteArchive(Archive(), {{"first.bin", Random(100 * 1024)}, {"second.bin", Random(300 * 1024)}});
    Write(Target("second.bin"), "user's older copy", QDateTime::fromSecsSinceEpoch(1000));
    RecordingProgress progress;
    progress.cancelAbove = 100 + 64; // after the first block of the second file
    std::vector<QString> files{"kept from before"};
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), progress, nullptr, &files));
    EXPECT_EQ(files, std::vector<QString>{"kept from before"});
    EXPECT_EQ(Read(Target("first.bin")), Random(100 * 1024));
    // The partial copy never replaced the file that was there.
    EXPECT_EQ(Read(Target("second.bin")), "user's older copy");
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
    const int middle = bytes.indexOf(big.mid(100 * 1024, 64));
    ASSERT_GT(middle, 0) << "random data is stored as it is";
    bytes[middle + 10] = static_cast<char>(bytes[middle + 10] ^ 0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    Write(Target("broken.bin"), "user data", QDateTime::fromSecsSinceEpoch(1000));

    RecordingProgress progress;
    std::vector<QString> files;
    QString error;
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
    ASSERT_TRUE(ContentInstaller::Extract(Archive(), Destination(), nullptr, &font, &files));
    EXPECT_EQ(files.size(), 1u);
    EXPECT_FALSE(font);
}
