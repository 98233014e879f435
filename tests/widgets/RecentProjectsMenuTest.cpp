#include "widgets/RecentProjectsMenu.h"

#include "common/settings/KespUserPref.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

/// Stores the recent list as the preferences keep it: one "0 <path> <time>" text per project,
/// spaces of the path written as ">".
void StoreRecent(const QStringList& paths, const QDateTime& newest)
{
    QStringList texts;
    for (int i = 0; i < paths.size(); ++i) {
        QString path = paths[i];
        path.replace(' ', '>');
        texts << QString("0 %1 %2").arg(path, newest.addSecs(-60 * i).toString(Qt::ISODate));
    }
    KespUserPref::SetValue("Options", "RecentProjects", texts);
}

QString MakeProject(const zdtest::TempFolder& folder, const QString& name)
{
    const QString path = folder.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

QList<QAction*> ProjectEntries(const QMenu& menu)
{
    QList<QAction*> entries;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            break;
        entries << action;
    }
    return entries;
}

} // namespace

TEST(RecentProjectsMenu, EmptyListGivesASeparatorAndADisabledClear)
{
    KespUserPref::SetValue("Options", "RecentProjects", QStringList());
    KespUserPref preferences;
    RecentProjectsMenu menu;
    menu.SetPreferences(&preferences);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[0]->isSeparator());
    EXPECT_EQ(menu.actions()[1], menu.ClearAction());
    EXPECT_EQ(menu.ClearAction()->text(), "Clear Menu");
    EXPECT_FALSE(menu.ClearAction()->isEnabled());
}

TEST(RecentProjectsMenu, NumbersNewestFirstSkipsMissingFilesAndElidesLongPaths)
{
    zdtest::TempFolder folder;
    QStringList paths;
    for (int i = 1; i <= 11; ++i)
        paths << MakeProject(folder, QString("project %1.zvp").arg(i));
    paths[3] = folder.Path("deleted since.zvp"); // never created
    const QString longName = QString(120, 'x') + " end.zvp";
    paths << MakeProject(folder, longName);
    StoreRecent(paths, QDateTime::currentDateTime().addDays(-1));

    KespUserPref preferences;
    RecentProjectsMenu menu;
    menu.SetPreferences(&preferences);
    const QList<QAction*> entries = ProjectEntries(menu);
    ASSERT_EQ(entries.size(), 11) << "the missing file leaves no gap";
    EXPECT_EQ(entries[0]->text(), "&1 " + paths[0]);
    EXPECT_EQ(entries[3]->text(), "&4 " + paths[4]);
    EXPECT_TRUE(entries[9]->text().startsWith("&10 ")) << entries[9]->text().toStdString();
    EXPECT_EQ(entries[9]->toolTip(), paths[11 - 1]);

    QAction* longEntry = entries[10];
    EXPECT_EQ(longEntry->toolTip(), paths.last());
    const QString shown = longEntry->text().mid(QString("&11 ").size());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(paths.last().left(5)));
    EXPECT_TRUE(shown.endsWith(" end.zvp"));
    EXPECT_LE(menu.fontMetrics().horizontalAdvance(shown), 500);
    EXPECT_TRUE(menu.ClearAction()->isEnabled());

    QSignalSpy opened(&menu, &RecentProjectsMenu::OpenProject);
    entries[1]->trigger();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), paths[1]);
}

TEST(RecentProjectsMenu, FollowsTheListAndClearRemovesTheStoredKey)
{
    zdtest::TempFolder folder;
    const QString first = MakeProject(folder, "first.zvp");
    StoreRecent({first}, QDateTime::currentDateTime().addSecs(-600));
    KespUserPref preferences;
    RecentProjectsMenu menu;
    menu.SetPreferences(&preferences);
    menu.SetPreferences(&preferences); // a second binding keeps one connection
    ASSERT_EQ(ProjectEntries(menu).size(), 1);

    const QString second = MakeProject(folder, "second.zvp");
    ASSERT_TRUE(preferences.AddRecentProject(second));
    ASSERT_EQ(ProjectEntries(menu).size(), 2);
    EXPECT_EQ(ProjectEntries(menu)[0]->toolTip(), second);

    QSignalSpy changed(&preferences, &KespUserPref::RecentProjectsListWasChanged);
    menu.ClearAction()->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(KespUserPref::Contains("Options", "RecentProjects"));
    EXPECT_TRUE(ProjectEntries(menu).isEmpty());
    EXPECT_FALSE(menu.ClearAction()->isEnabled());

    RecentProjectsMenu afterRestart;
    afterRestart.SetPreferences(&preferences);
    EXPECT_TRUE(ProjectEntries(afterRestart).isEmpty());
}

TEST(RecentProjectsMenu, DamagedStoredListShowsNothing)
{
    KespUserPref::SetValue("Options", "RecentProjects", QStringList{"garbage", "7 /x 2020-01-01T00:00:00", ""});
    KespUserPref preferences;
    RecentProjectsMenu menu;
    menu.SetPreferences(&preferences);
    EXPECT_TRUE(ProjectEntries(menu).isEmpty());
    EXPECT_FALSE(menu.ClearAction()->isEnabled());
}
