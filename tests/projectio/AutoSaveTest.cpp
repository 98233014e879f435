/*
 * Checks how AutoSave numbers, finds and removes the auto-save files of several projects sharing
 * one folder. The fixture points the auto-save preference at a temporary folder, the tests fill it
 * with empty files, and the results are compared with file names. A name joins a project id, an
 * extension that depends on the edition (5000 gives .zavpx, 6000 gives .cvp) and a number.
 */
#include "projectio/AutoSave.h"
#include "app/UserPrefTestFixture.h"
#include "common/settings/KespUserPref.h"
#include "qvtl/QvID.h"

#include <QDir>
#include <QFile>

#include <vector>

using namespace kesp::ui::common;

namespace {

class AutoSaveFiles : public zdtest::UserPrefTest {
protected:
    void SetUp() override
    {
        UserPrefTest::SetUp();
        KespUserPref::SetAutoSavePath(m_folder.Path());
    }
    // A failed ASSERT here returns only from Touch; the calling test is marked as failed but goes
    // on.
    void Touch(const QString& name)
    {
        QFile file(m_folder.Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    /// The folder's file names in sorted order.
    QStringList Names() const
    {
        QStringList names = QDir(m_folder.Path()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // The ids are generated anew, so which of two sorts first changes between runs. Expected lists
    // must be sorted like Names().
    static QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }
    QString Path(const QString& name) const { return m_folder.Path(name); }

    const QString id = QString::fromStdString(qvtl::QvID::Generate().ToStdString());
    const QString other = QString::fromStdString(qvtl::QvID::Generate().ToStdString());

private:
    zdtest::TempFolder m_folder;
};

// The temporary std::string lives until the end of the full expression, so the pointer stays valid
// while the QvID is constructed.
qvtl::QvID Id(const QString& text) { return qvtl::QvID(text.toStdString().c_str()); }

} // namespace

TEST(AutoSaveNumbers, AreReadFromTheLastSuffix)
{
    struct Row {
        const char* name;
        int number;
    };
    // A missing or unreadable number gives 0, a minus sign is kept, and the suffix is matched with
    // its case.
    const Row rows[] = {{"a.zavpx.autosave7", 7}, {"a.zavpx.autosave", 0},    {"a.zavpx.autosave12", 12},
                        {"a.zavpx.autosaveX", 0}, {"a.zavpx.autosave-3", -3}, {"a.zavpx.AUTOSAVE4", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(AutoSave::FileNumber(row.name), row.number) << row.name;
}

TEST_F(AutoSaveFiles, TheNextFileFollowsTheProjectsHighestNumber)
{
    struct Row {
        std::vector<QString> present;
        int edition;
        QString expected;
    };
    // Numbers are compared as numbers: 10 and 9 lead to 11, where text order would take 9 as the
    // highest. A file without a number counts as 0, so 1 follows. Another project's 9 and the
    // other extension's 5 are ignored, which leaves 2 and gives 3.
    const std::vector<Row> rows = {
        {{}, 5000, id + ".zavpx.autosave1"},
        {{id + ".zavpx.autosave1", id + ".zavpx.autosave7"}, 5000, id + ".zavpx.autosave8"},
        {{id + ".zavpx.autosave"}, 5000, id + ".zavpx.autosave1"},
        {{other + ".zavpx.autosave9", id + ".cvp.autosave5", id + ".zavpx.autosave2"}, 5000, id + ".zavpx.autosave3"},
        {{id + ".zavpx.autosave4"}, 6000, id + ".cvp.autosave1"},
        {{id + ".cvp.autosave10", id + ".cvp.autosave9"}, 6000, id + ".cvp.autosave11"},
    };
    for (const Row& row : rows) {
        // All rows share one folder, so the files of the previous row have to go first.
        for (const QString& name : Names())
            QFile::remove(Path(name));
        for (const QString& name : row.present)
            Touch(name);
        const QFileInfo next = AutoSave::LatestFile(Id(id), row.edition);
        EXPECT_EQ(next.fileName(), row.expected);
        EXPECT_EQ(next.absolutePath(), QDir(Path("")).absolutePath());
        // LatestFile only proposes a name; it does not create the file.
        EXPECT_FALSE(next.exists());
    }
}

TEST_F(AutoSaveFiles, RemovalsTakeOnlyWhatTheyName)
{
    for (const QString& name : {id + ".zavpx.autosave1", id + ".zavpx.autosave2", other + ".zavpx.autosave1",
                                id + ".cvp.autosave1", QString("notes.txt")})
        Touch(name);

    // A null id matches no project, so all five files stay.
    AutoSave::RemoveFiles(qvtl::QvID::Null(), 5000);
    EXPECT_EQ(Names().size(), 5);
    AutoSave::RemoveFiles(Id(id), 5000);
    EXPECT_EQ(Names(), Sorted({id + ".cvp.autosave1", "notes.txt", other + ".zavpx.autosave1"}));

    // The placeholder entry shows what HasFiles does with the list: it is replaced when files are
    // found and left alone when none are.
    QList<QFileInfo> files{QFileInfo("unchanged")};
    EXPECT_TRUE(AutoSave::HasFiles(files, 6000));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.front().fileName(), id + ".cvp.autosave1");

    // Removes the files of every project, but only with this edition's extension, so the .cvp file
    // survives.
    AutoSave::RemoveAll(5000);
    EXPECT_EQ(Names(), Sorted({id + ".cvp.autosave1", "notes.txt"}));
    files = {QFileInfo("unchanged")};
    EXPECT_FALSE(AutoSave::HasFiles(files, 5000));
    EXPECT_EQ(files.front().fileName(), "unchanged");
}

TEST_F(AutoSaveFiles, TheIntervalIsTheFrequencyInMilliseconds)
{
    // With no stored value the frequency is 10 minutes, or 600000 ms. The stored 3 then gives
    // 180000, so the preference is read again on the second call.
    EXPECT_EQ(AutoSave::IntervalMs(), 10 * 60000);
    Store("AutoSaveFrequency", 3);
    EXPECT_EQ(AutoSave::IntervalMs(), 3 * 60000);
}
