#include "dialogs/RecentProjectsListFileEditorWidget.h"
#include "dialogs/RecentProjectsListView.h"

#include "ShownWindow.h"
#include "WindowInput.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "engines/kivo/ElidedLabel.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

/// Receives the addresses the desktop services would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

QString MakeFile(const zdtest::TempFolder& folder, const QString& name, qint64 size)
{
    const QString path = folder.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return path;
}

QString InfoLabelText(QWidget* row) { return row->findChild<QLabel*>("labelFileInfo")->text(); }

TEST(RecentEntry, SizesUseTheThresholdsWithIntegerDivision)
{
    const struct {
        qint64 size;
        const char* text;
    } rows[] = {
        {0, "Just now | 0 Bytes"},       {1024, "Just now | 1024 Bytes"}, {1025, "Just now | 1 KB"},
        {1048576, "Just now | 1024 KB"}, {1048577, "Just now | 1 MB"},    {1073741824, "Just now | 1024 MB"},
        {1073741825, "Just now | 1 GB"}, {5368709120, "Just now | 5 GB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RecentProjectsListFileEditorWidget::InfoText("Just now", row.size), row.text) << row.size;
}

TEST(RecentEntry, AgeIsJustNowUnderAMinuteAndInTheFuture)
{
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(RecentProjectsListFileEditorWidget::AgeText(now.addSecs(-30)), "Just now");
    EXPECT_EQ(RecentProjectsListFileEditorWidget::AgeText(now.addSecs(3600)), "Just now");
    EXPECT_EQ(RecentProjectsListFileEditorWidget::AgeText(now.addSecs(-59)), "1 minute ago");
    EXPECT_EQ(RecentProjectsListFileEditorWidget::AgeText(now.addDays(-3).addSecs(-10)), "3 days ago");
}

TEST(RecentEntry, ShowsNameSizeAndToolTipOfARealFile)
{
    zdtest::TempFolder folder;
    const QString path = MakeFile(folder, "a project with a rather long name to elide.zvp", 1025);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime modified(QDate(2024, 3, 5), QTime(14, 7));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    auto* row = new RecentProjectsListFileEditorWidget({path, QDateTime::currentDateTime().addDays(-8)}, nullptr);
    zdtest::ShownWindow shown(row, QSize(120, 70));
    ASSERT_TRUE(shown.Exposed());
    auto* name = row->findChild<kesp::ui::kivo::ElidedLabel*>("labelFileName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "a project with a rather long name to elide.zvp");
    EXPECT_NE(name->DisplayedText(), name->text()) << "a long name is elided, not widening the row";
    EXPECT_EQ(row->width(), 120);
    EXPECT_EQ(InfoLabelText(row), "1 week ago | 1 KB");
    EXPECT_EQ(row->toolTip(),
              QString("Path: %1\n\nLast Modified: %2")
                  .arg(QDir::toNativeSeparators(path), modified.toString("dd MMMM yyyy hh:mm")));
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(row->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST(RecentEntry, AMissingFileShowsNoSizeAndNoTime)
{
    zdtest::TempFolder folder;
    RecentProjectsListFileEditorWidget row({folder.Path("gone.zvp"), QDateTime::currentDateTime()}, nullptr);
    EXPECT_EQ(InfoLabelText(&row), "Just now | 0 Bytes");
    EXPECT_TRUE(row.toolTip().endsWith("Last Modified: "));
}

TEST(RecentEntry, RevealOpensTheFolderOfAnExistingFile)
{
    zdtest::TempFolder folder;
    const QString path = MakeFile(folder, "shown.zvp", 10);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    RecentProjectsListFileEditorWidget row({path, QDateTime::currentDateTime()}, nullptr);
    ASSERT_EQ(row.actions().size(), 1);
    QAction* reveal = row.actions().at(0);
    EXPECT_EQ(reveal->text(), "Open Project Location...");
    reveal->trigger();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.at(0), QUrl::fromLocalFile(folder.Path()));

    QFile::remove(path);
    reveal->trigger();
    EXPECT_EQ(recorder.opened.size(), 1) << "nothing to reveal for a deleted file";
    QDesktopServices::unsetUrlHandler("file");
}

class RecentList : public ::testing::Test {
protected:
    void SetUp() override
    {
        KespUserPref::SetValue("Options", "RecentProjects", QStringList());
        document = std::make_shared<KespDocument>();
        first = MakeFile(folder, "first.zvp", 100);
        second = MakeFile(folder, "second.zvp", 2048);
        third = MakeFile(folder, "third.zvp", 3 * 1048576 + 5);
        for (const QString& path : {first, second, third})
            ASSERT_TRUE(document->UserPref().AddRecentProject(path));
    }

    void TearDown() override { KespUserPref::SetValue("Options", "RecentProjects", QStringList()); }

    QStringList RowNames(RecentProjectsListView* view) const
    {
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QWidget* row = view->indexWidget(view->model()->index(r, 0));
            names << (row ? row->findChild<kesp::ui::kivo::ElidedLabel*>("labelFileName")->text() : "<none>");
        }
        return names;
    }

    zdtest::TempFolder folder;
    std::shared_ptr<KespDocument> document;
    QString first, second, third;
};

TEST_F(RecentList, ShowsTheRowsNewestFirstAndGrowsToThem)
{
    auto side = std::make_unique<ProjectSideBarWidget>(document);
    side->setGeometry(200, 200, 300, 500);
    RecentProjectsListView* view = side->RecentProjectsList();
    EXPECT_EQ(view->objectName(), "listViewRecentProjects");
    side->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(side.get()));
    EXPECT_EQ(RowNames(view), (QStringList{"third.zvp", "second.zvp", "first.zvp"}));
    QWidget* row = view->indexWidget(view->model()->index(0, 0));
    EXPECT_EQ(InfoLabelText(row), "Just now | 3 MB");

    const QRect last = view->visualRect(view->model()->index(2, 0));
    EXPECT_EQ(view->sizeHint().height(), last.bottom() + 1 + view->height() - view->viewport()->height());
    EXPECT_GE(last.height(), row->sizeHint().height());
    QTRY_COMPARE(view->height(), view->sizeHint().height());
}

TEST_F(RecentList, FollowsThePreferenceAndReloadsOnActivation)
{
    auto side = std::make_unique<ProjectSideBarWidget>(document);
    side->setGeometry(200, 200, 300, 500);
    RecentProjectsListView* view = side->RecentProjectsList();
    side->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(side.get()));

    ASSERT_TRUE(document->UserPref().AddRecentProject(first));
    EXPECT_EQ(RowNames(view), (QStringList{"first.zvp", "third.zvp", "second.zvp"}));

    // A file deleted outside stays until the next reload, with no size; becoming active reloads.
    ASSERT_TRUE(QFile::remove(second));
    QWidget* row = view->indexWidget(view->model()->index(2, 0));
    EXPECT_TRUE(InfoLabelText(row).endsWith("| 2 KB"));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(view->model()->rowCount(), 3);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(RowNames(view), (QStringList{"first.zvp", "third.zvp"}));
}

TEST_F(RecentList, AClickAsksToOpenThatProjectAndSelectsNothing)
{
    auto side = std::make_unique<ProjectSideBarWidget>(document);
    side->setGeometry(200, 200, 300, 500);
    RecentProjectsListView* view = side->RecentProjectsList();
    side->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(side.get()));
    QSignalSpy open(document->Signals().get(), &KespSignals::OpenProject);

    QWidget* row = view->indexWidget(view->model()->index(1, 0));
    ASSERT_TRUE(row);
    zdtest::Press(row, row->rect().center());
    zdtest::Release(row, row->rect().center());
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QDir::fromNativeSeparators(second));
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(RecentList, AnEmptyListShrinksToItsFrame)
{
    KespUserPref::SetValue("Options", "RecentProjects", QStringList());
    RecentProjectsListView view;
    view.SetDocument(document);
    view.Refresh();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.sizeHint().height(), view.height() - view.viewport()->height());
}

} // namespace

#include "RecentProjectsTest.moc"
