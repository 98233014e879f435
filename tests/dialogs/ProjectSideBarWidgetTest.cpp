// The home screen's side bar over a temporary recent-projects list and the application's own
// actions for "New project" and "Open project", shown under Xvfb.

#include "support/TempFolder.h"

#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "dialogs/RecentProjectsListView.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;

namespace {

// Holds the document, the shortcuts controller and two actions that stand for the application's
// commands. The side bar is built by Show() and not in SetUp, once the actions are registered.
class ProjectSideBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preference is reached through static calls and is not tied to this fixture, so it is
        // emptied before and after each test; a leftover project would make the list visible from
        // the start.
        KespUserPref::SetValue("Options", "RecentProjects", QStringList());
        document = std::make_shared<KespDocument>();
        shortcuts = std::make_shared<ShortcutsController>(document->ProductEdition(), true);
        document->SetShortcutsController(shortcuts);
        newProject.setText(QStringLiteral("New Project..."));
        openProject.setText(QStringLiteral("Open Project..."));
        // Registration also gives the action its shortcut: nothing here sets Ctrl+N, yet the
        // button test finds it on newProject.
        shortcuts->RegisterAction(3, &newProject, qvtl::QvID::Null());
        shortcuts->RegisterAction(4, &openProject, qvtl::QvID::Null());
    }
    void TearDown() override
    {
        // The side bar goes first, so that no live list is there to react when the preference is
        // cleared.
        side.reset();
        KespUserPref::SetValue("Options", "RecentProjects", QStringList());
    }
    void Show()
    {
        side = std::make_unique<ProjectSideBarWidget>(document);
        side->setGeometry(200, 200, 300, 500);
        side->show();
        // A failed ASSERT leaves this helper only, and the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(side.get()));
    }
    QWidget* Projects() const { return side->findChild<QWidget*>(QStringLiteral("widgetProjects")); }

    zdtest::TempFolder folder;
    std::shared_ptr<KespDocument> document;
    std::shared_ptr<ShortcutsController> shortcuts;
    QAction newProject;
    QAction openProject;
    std::unique_ptr<ProjectSideBarWidget> side;
};

TEST_F(ProjectSideBarTest, TheListShowsOnceItHoldsAProject)
{
    Show();
    ASSERT_TRUE(Projects());
    auto* label = Projects()->findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Jump back in"));
    // isVisible() is also false while a parent is hidden, so this says something about the section
    // only because Show() has already put the side bar on screen.
    EXPECT_FALSE(Projects()->isVisible()) << "no recent projects: heading and list hidden";

    const QString path = folder.Path("first.zvp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // No event loop runs between this call and the next check, so the section has to appear during
    // the call itself.
    ASSERT_TRUE(document->UserPref().AddRecentProject(path));
    EXPECT_TRUE(Projects()->isVisible()) << "shown without reopening";
    EXPECT_EQ(side->RecentProjectsList()->model()->rowCount(), 1);
}

TEST_F(ProjectSideBarTest, ButtonsAreTheApplicationsCommands)
{
    Show();
    auto* create = side->findChild<QToolButton*>(QStringLiteral("toolButtonNew"));
    auto* open = side->findChild<QToolButton*>(QStringLiteral("toolButtonOpen"));
    ASSERT_TRUE(create && open);
    EXPECT_EQ(create->text(), QStringLiteral("Create New"));
    EXPECT_EQ(create->toolTip(),
              QStringLiteral("Create New (%1)").arg(newProject.shortcut().toString(QKeySequence::PortableText)));
    // Pins the shortcut itself; the comparison above would also hold if both sides had the same
    // wrong key.
    EXPECT_EQ(newProject.shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(create->toolTip(), QStringLiteral("Create New (Ctrl+N)"));
    // QAction derives iconText by dropping the trailing dots, so "Open Project..." becomes "Open
    // Project". The New button differs in having a text of its own, "Create New".
    EXPECT_EQ(open->text(), openProject.iconText()) << "a tool button shows the action's text without the dots";
    EXPECT_EQ(open->toolTip(), openProject.toolTip());

    // The spies watch the actions and not the buttons, so the counts show that each click reaches
    // the shared command exactly once.
    QSignalSpy created(&newProject, &QAction::triggered);
    QSignalSpy opened(&openProject, &QAction::triggered);
    create->click();
    open->click();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(opened.count(), 1);
}

} // namespace
