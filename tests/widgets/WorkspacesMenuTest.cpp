#include "shell/WorkspacesMenu.h"

#include "shell/Workspaces.h"
#include "support/WorkspaceHomeTest.h"
#include "support/WriteFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

class WorkspacesMenuTest : public zdtest::WorkspaceHomeTest {
protected:
    void AddPreset(const QString& file, const QString& name)
    {
        zdtest::WriteFile(
            ShippedFolder() + "/" + file + ".cvw",
            QString("<Workspace Type=\"1\"><Name>%1</Name><Layout>preset %1</Layout></Workspace>").arg(name).toUtf8());
    }
    static WorkspaceInfo AddUser(const QString& name)
    {
        const WorkspaceInfo info{qvtl::QvID(), false, name, "layout of " + name};
        Workspaces::Write(info);
        return info;
    }
    static QStringList Texts(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QString("|") : action->text());
        return texts;
    }
};

} // namespace

TEST_F(WorkspacesMenuTest, PresetsThenUserWorkspacesThenTheCommands)
{
    AddPreset("compositing", "Compositing");
    AddPreset("animation", "Animation");
    AddUser("mine");
    const WorkspaceInfo alpha = AddUser("Alpha");
    AddUser("Alpha"); // a second file of the same name replaces the first
    const WorkspaceInfo light = AddUser("Colour & Light");

    WorkspacesMenu menu;
    menu.Populate(2);
    EXPECT_EQ(Texts(menu),
              (QStringList{"Animation", "Compositing", "|", "Alpha", "Colour && Light", "mine", "|",
                           "Save Workspace...", "Delete Workspace...", "Reset Workspace"}));
    EXPECT_EQ(menu.SaveAction()->toolTip(), "Save Workspace");
    EXPECT_EQ(menu.DeleteAction()->toolTip(), "Delete Workspace");

    QSignalSpy opened(&menu, &WorkspacesMenu::OpenWorkspace);
    menu.actions()[4]->trigger();
    ASSERT_EQ(opened.count(), 1);
    const auto chosen = opened[0][0].value<WorkspaceInfo>();
    EXPECT_EQ(chosen.name, light.name);
    EXPECT_EQ(chosen.id, light.id);
    EXPECT_EQ(chosen.layout, light.layout);
    EXPECT_FALSE(chosen.isDefault);
    menu.actions()[0]->trigger();
    EXPECT_TRUE(opened[1][0].value<WorkspaceInfo>().isDefault);
    EXPECT_EQ(opened[1][0].value<WorkspaceInfo>().layout, "preset Animation");

    // The entries keep the records of the moment they were built.
    Workspaces::Remove(light);
    menu.actions()[4]->trigger();
    EXPECT_EQ(opened.count(), 3);
    EXPECT_EQ(opened[2][0].value<WorkspaceInfo>().name, light.name);
    Q_UNUSED(alpha);
}

// A saved workspace whose file does not read (here one written with a control character in
// its name) stays in the menu with its reason, and cannot be chosen.
TEST_F(WorkspacesMenuTest, AFileThatDoesNotReadIsShownWithItsReason)
{
    AddUser("Readable");
    const QString name = "3f2a9c1e-5b7d-4e8f-9a01-23456789abcd.cvw";
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(ZD_TEST_DATA_DIR "/workspaces/") + name, Workspaces::UserFolder() + "/" + name));
    WorkspacesMenu menu;
    menu.Populate(2);
    const QStringList texts = Texts(menu);
    ASSERT_EQ(texts.mid(0, 3),
              (QStringList{"|", "Readable", name + " cannot be read: Line number: 0 - Failed to load workspace - "}));
    EXPECT_FALSE(menu.actions()[2]->isEnabled());
    QSignalSpy opened(&menu, &WorkspacesMenu::OpenWorkspace);
    menu.actions()[2]->trigger();
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(WorkspacesMenuTest, CommandStatesPerScreenAndStore)
{
    const struct {
        const char* name;
        bool presets;
        bool users;
        int screen;
        bool save, remove, reset;
    } rows[] = {
        {"effects screen with user workspaces", true, true, 2, true, true, true},
        {"effects screen with presets only", true, false, 2, true, false, true},
        {"home screen", true, true, 0, false, false, false},
        {"empty store", false, false, 2, true, false, true},
    };
    for (const auto& row : rows) {
        QDir(ShippedFolder()).removeRecursively();
        QDir().mkpath(ShippedFolder());
        for (const WorkspaceInfo& listed : Workspaces::List())
            Workspaces::Remove(listed);
        if (row.presets)
            AddPreset("p", "Preset");
        if (row.users)
            AddUser("Own");
        WorkspacesMenu menu;
        menu.Populate(row.screen);
        EXPECT_EQ(menu.SaveAction()->isEnabled(), row.save) << row.name;
        EXPECT_EQ(menu.DeleteAction()->isEnabled(), row.remove) << row.name;
        EXPECT_EQ(menu.ResetAction()->isEnabled(), row.reset) << row.name;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action != menu.SaveAction() && action != menu.DeleteAction()
                && action != menu.ResetAction()) {
                EXPECT_TRUE(action->isEnabled()) << row.name << " " << action->text().toStdString();
            }
        }
    }
}

TEST_F(WorkspacesMenuTest, RepeatedRebuildsEmitEachCommandOnce)
{
    AddUser("Own");
    WorkspacesMenu menu;
    QSignalSpy saved(&menu, &WorkspacesMenu::SaveWorkspace);
    QSignalSpy deleted(&menu, &WorkspacesMenu::DeleteWorkspace);
    QSignalSpy reset(&menu, &WorkspacesMenu::ResetWorkspace);
    for (int i = 0; i < 4; ++i)
        menu.Populate(2);
    // The separator before the entry is kept (QMenu only hides it): two separators, one entry and
    // the three commands.
    EXPECT_EQ(menu.actions().size(), 6);
    menu.SaveAction()->trigger();
    menu.DeleteAction()->trigger();
    menu.ResetAction()->trigger();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(reset.count(), 1);
}
