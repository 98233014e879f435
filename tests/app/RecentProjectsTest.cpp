#include "common/settings/KespUserPref.h"
#include "tests/app/UserPrefTestFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using kesp::ui::common::KespUserPref;
using kesp::ui::common::ProjectFileInfoList;

namespace {

class RecentProjects : public zdtest::UserPrefTest {
protected:
    QString MakeProject(const QString& name)
    {
        const QString path = m_projects.Path(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<ZavoraDazezovProject/>");
        return path;
    }

    static QStringList Paths(const ProjectFileInfoList& list)
    {
        QStringList paths;
        for (const auto& info : list)
            paths << info.path;
        return paths;
    }

    static QStringList StoredTexts() { return Stored(QStringLiteral("RecentProjects")).toStringList(); }

    zdtest::TempFolder m_projects;
};

TEST_F(RecentProjects, FreshStoreIsEmpty) { EXPECT_TRUE(KespUserPref::RecentProjects().isEmpty()); }

TEST_F(RecentProjects, AddingPutsTheProjectFirstAndSignals)
{
    KespUserPref pref;
    QSignalSpy spy(&pref, &KespUserPref::RecentProjectsListWasChanged);
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(pref.AddRecentProject(a));
    ASSERT_TRUE(pref.AddRecentProject(b));

    const ProjectFileInfoList list = KespUserPref::RecentProjects();
    EXPECT_EQ(Paths(list), (QStringList{b, a}));
    EXPECT_GE(list.first().time, before);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(Paths(spy.at(1).at(0).value<ProjectFileInfoList>()), (QStringList{b, a}));
    ASSERT_EQ(StoredTexts().size(), 2);
    EXPECT_TRUE(StoredTexts()[0].startsWith(QStringLiteral("0 ") + b + QLatin1Char(' ')));
}

TEST_F(RecentProjects, SeventhProjectDropsTheOldest)
{
    KespUserPref pref;
    QStringList added;
    for (int i = 0; i < 7; ++i) {
        added.prepend(MakeProject(QStringLiteral("p%1.zdp").arg(i)));
        ASSERT_TRUE(pref.AddRecentProject(added.first()));
    }
    EXPECT_EQ(StoredTexts().size(), 6);
    EXPECT_EQ(Paths(KespUserPref::RecentProjects()), added.mid(0, 6));
}

TEST_F(RecentProjects, ReAddingMovesToTheFrontWithTheNewTime)
{
    KespUserPref pref;
    const QString a = MakeProject(QStringLiteral("dir/a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    // An entry from yesterday, so that re-adding shows the new time.
    Store(
        QStringLiteral("RecentProjects"),
        QStringList{QStringLiteral("0 %1 %2").arg(a, QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate))});
    ASSERT_TRUE(pref.AddRecentProject(b));
    ASSERT_TRUE(pref.AddRecentProject(a));
    const ProjectFileInfoList list = KespUserPref::RecentProjects();
    EXPECT_EQ(Paths(list), (QStringList{a, b}));
    EXPECT_GT(list.first().time, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_EQ(StoredTexts().size(), 2);
}

TEST_F(RecentProjects, SpacesAreStoredAsMarkers)
{
    KespUserPref pref;
    const QString spaced = MakeProject(QStringLiteral("My Shots/intro final.zdp"));
    ASSERT_TRUE(pref.AddRecentProject(spaced));
    const QString text = StoredTexts().value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("My>Shots/intro>final.zdp"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char(' ')), 2);
    EXPECT_EQ(Paths(KespUserPref::RecentProjects()), QStringList{spaced});
}

TEST_F(RecentProjects, DeletedFileDisappearsAtOnceAndFromTheStoreAtTheNextAddition)
{
    KespUserPref pref;
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    ASSERT_TRUE(pref.AddRecentProject(a));
    ASSERT_TRUE(QFile::remove(a));
    EXPECT_TRUE(KespUserPref::RecentProjects().isEmpty());
    EXPECT_EQ(StoredTexts().size(), 1);
    ASSERT_TRUE(pref.AddRecentProject(b));
    EXPECT_EQ(StoredTexts().size(), 1);
}

TEST_F(RecentProjects, FoldersAndMissingFilesAreRefused)
{
    KespUserPref pref;
    QSignalSpy spy(&pref, &KespUserPref::RecentProjectsListWasChanged);
    EXPECT_FALSE(pref.AddRecentProject(m_projects.Path()));
    EXPECT_FALSE(pref.AddRecentProject(m_projects.Path(QStringLiteral("missing.zdp"))));
    EXPECT_FALSE(pref.AddRecentProject(QString()));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(IsStored(QStringLiteral("RecentProjects")));
}

TEST_F(RecentProjects, OtherFormatNumberEndsTheReading)
{
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    const QString c = MakeProject(QStringLiteral("c.zdp"));
    // Stored oldest first: a format stop returns what was gathered without sorting it.
    Store(QStringLiteral("RecentProjects"),
          QStringList{
              QStringLiteral("0 %1 2020-01-01T10:00:00").arg(a), QStringLiteral("0 %1 2021-01-01T10:00:00").arg(b),
              QStringLiteral("1 %1 2022-01-01T10:00:00").arg(c), QStringLiteral("0 %1 2023-01-01T10:00:00").arg(c)});
    EXPECT_EQ(Paths(KespUserPref::RecentProjects()), (QStringList{a, b}));
}

TEST_F(RecentProjects, DamagedEntriesAreSkipped)
{
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    const QString tabbed = MakeProject(QStringLiteral("tab\tname.zdp"));
    Store(QStringLiteral("RecentProjects"),
          QStringList{QStringLiteral("0 %1 2020-01-01T10:00:00").arg(a),
                      QStringLiteral("0 %1").arg(b), // no time
                      QStringLiteral("0 %1 yesterday").arg(b), // bad time
                      QStringLiteral("0 %1 2024-01-01T10:00:00").arg(m_projects.Path()), // a folder
                      QStringLiteral("0 %1 2024-01-01T10:00:00").arg(tabbed), // cut at the tab
                      QStringLiteral("x %1 2021-01-01T10:00:00").arg(b), // not a number: 0
                      QString()});
    EXPECT_EQ(Paths(KespUserPref::RecentProjects()), (QStringList{b, a}));
}

TEST_F(RecentProjects, NotAListReadsEmpty)
{
    Store(QStringLiteral("RecentProjects"), 42);
    EXPECT_TRUE(KespUserPref::RecentProjects().isEmpty());
    KespUserPref pref;
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    ASSERT_TRUE(pref.AddRecentProject(a));
    EXPECT_EQ(Paths(KespUserPref::RecentProjects()), QStringList{a});
}

TEST_F(RecentProjects, SortedNewestFirst)
{
    const QString a = MakeProject(QStringLiteral("a.zdp"));
    const QString b = MakeProject(QStringLiteral("b.zdp"));
    const QString c = MakeProject(QStringLiteral("c.zdp"));
    Store(QStringLiteral("RecentProjects"),
          QStringList{QStringLiteral("0 %1 2020-01-01T10:00:00").arg(a),
                      QStringLiteral("0 %1 2023-06-01T10:00:00").arg(b),
                      QStringLiteral("0 %1 2021-01-01T10:00:00").arg(c)});
    const ProjectFileInfoList list = KespUserPref::RecentProjects();
    EXPECT_EQ(Paths(list), (QStringList{b, c, a}));
    EXPECT_EQ(list.first().time, QDateTime(QDate(2023, 6, 1), QTime(10, 0)));
}

} // namespace
