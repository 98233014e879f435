/*
 * Exercises the proxy and pre-render page with real managers and temporary folders. SetUp adds the
 * two managers to the document that the base fixture prepared. The page tests set up project and
 * stored paths, call OpenPage, and then use ChooseFolder and Delete, which click a button and
 * answer the dialog it brings up. Results are read from the widgets, from QSettings and from the
 * disk. The last test calls RemoveTaskFolders directly, to pin down which folder names it removes.
 */
#include "OptionsPageFixture.h"
#include "engines/ledra/project/Project.h"
#include "options/ProxyAndPreRenderSettingsWidget.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/TaskFolders.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>

using namespace kesp::ui::common;

namespace {

// An identifier in groups of 8, 4, 4, 4 and 12 characters. It contains lower-case letters, so its
// upper-case form is a different file name where case counts.
const QString kTask = QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666");

/// A folder as the managers leave it: one task folder with a file, and a folder of the user's.
void FillFolder(const zdtest::TempFolder& folder)
{
    // Both folders get the same content, so only their names can decide which one is deleted.
    for (const QString& sub : {kTask, QStringLiteral("Holiday")}) {
        ASSERT_TRUE(QDir(folder.Path()).mkpath(sub));
        QFile file(folder.Path(sub + "/frame.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
}

class ProxiesPage : public zdtest::OptionsPageTest {
protected:
    void SetUp() override
    {
        // Comes first because it prepares the document that the managers below are built on.
        OptionsPageTest::SetUp();
        document->SetProxyMediaManager(std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
            document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{}));
        document->SetPreRenderManager(std::make_shared<kesp::ui::prerender::PreRenderManager>(document, nullptr));
    }
    void OpenPage()
    {
        dialog = Open(OptionsDialog::ProxiesAndPreRenders);
        page = PageOf<ProxyAndPreRenderSettingsWidget>(dialog, OptionsDialog::ProxiesAndPreRenders);
    }

    void ChooseFolder(const char* button, const QString& folder)
    {
        // The second callable's click opens the dialog and the first answers it. An empty `folder`
        // stands for cancelling.
        zdtest::AnswerFileDialog(
            [&](QFileDialog* fileDialog) {
                if (folder.isEmpty())
                    fileDialog->reject();
                else
                    zdtest::AcceptFileName(fileDialog, folder);
            },
            [&] { Child<QToolButton>(page, button)->click(); });
    }

    /// Clicks a delete button and answers its prompt; notes the prompt's texts.
    void Delete(const char* button, QMessageBox::StandardButton answer)
    {
        // Armed before the click, which doesn't return until the prompt is answered. That also
        // keeps the captured `answer` alive for as long as it is needed. The texts are copied into
        // members so that tests can read them once the box is gone.
        zdtest::AnswerNextMessageBox([&](QMessageBox* box) {
            question = box->text();
            informative = box->informativeText();
            return box->button(answer);
        });
        Child<QToolButton>(page, button)->click();
    }

    OptionsDialog* dialog = nullptr;
    ProxyAndPreRenderSettingsWidget* page = nullptr;
    QString question;
    QString informative;
};

TEST_F(ProxiesPage, DefaultsWithTheKeysAbsent)
{
    OpenPage();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditProxyDirectoryPath")->text(),
              QDir::toNativeSeparators(data + "/Proxies"));
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditPreRenderDirectoryPath")->text(),
              QDir::toNativeSeparators(data + "/Pre-Renders"));
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditProxyDirectoryPath")->toolTip(),
              Child<QLineEdit>(page, "lineEditProxyDirectoryPath")->text());
    EXPECT_EQ(Child<QComboBox>(page, "comboBoxProxyQuality")->currentText(), "None");
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxPreferIntegratedGPU")->isChecked());
    EXPECT_FALSE(Child<QToolButton>(page, "toolButtonDeleteProxiesForProject")->isEnabled()) << "no project";
    EXPECT_FALSE(Child<QToolButton>(page, "toolButtonDeletePreRendersForProject")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>(page, "toolButtonDeleteAllProxies")->isEnabled());

    // A project opened later does not enable them.
    document->SetProject(kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings()));
    EXPECT_FALSE(Child<QToolButton>(page, "toolButtonDeleteProxiesForProject")->isEnabled());
    // The buttons keep the state they got when the page was opened, so it takes a new dialog to
    // see them enabled.
    Close(dialog, true);
    OpenPage();
    EXPECT_TRUE(Child<QToolButton>(page, "toolButtonDeleteProxiesForProject")->isEnabled());
}

TEST_F(ProxiesPage, AChosenFolderIsStoredAsReturnedOnlyAtOk)
{
    zdtest::TempFolder chosen;
    OpenPage();
    const QString before = Child<QLineEdit>(page, "lineEditProxyDirectoryPath")->text();
    // An empty path cancels the chooser, which must leave the field as it was.
    ChooseFolder("toolButtonSelectProxyDirectoryPath", QString());
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditProxyDirectoryPath")->text(), before);
    ChooseFolder("toolButtonSelectPreRenderDirectoryPath", chosen.Path());
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditPreRenderDirectoryPath")->text(),
              QDir::toNativeSeparators(chosen.Path()));
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditPreRenderDirectoryPath")->toolTip(),
              QDir::toNativeSeparators(chosen.Path()));
    Close(dialog, false);
    // Tests for the key itself, since reading a value couldn't tell an absent key from an empty
    // one.
    EXPECT_FALSE(QSettings().contains("Options/PreRenderDirectoryPath"));

    OpenPage();
    ChooseFolder("toolButtonSelectPreRenderDirectoryPath", chosen.Path());
    Close(dialog, true);
    // The stored path is the cleaned one with forward slashes; the platform's separators are for
    // display in the field.
    EXPECT_EQ(Stored("Options/PreRenderDirectoryPath").toString(), QDir::cleanPath(chosen.Path()));
    EXPECT_EQ(Stored("Options/ProxyMediaQuality").toInt(), 0);
    // OK also stores options nobody touched. True can't come from a missing key, whose empty
    // variant converts to false.
    EXPECT_EQ(Stored("Options/ProxyPreferIntegratedGPU").toBool(), true);
}

TEST_F(ProxiesPage, TheFourPromptsAndWhatTheirAnswersDelete)
{
    struct Case {
        const char* button;
        const char* question;
        const char* informative;
    };
    const char* proxiesNote = "In-progress proxies will be cancelled. This cannot be undone.";
    const char* preRendersNote = "In-progress pre-renders will be cancelled. This cannot be undone.";
    const Case cases[] = {
        {"toolButtonDeleteProxiesForProject", "Are you sure you want to delete all proxies in the current project?",
         proxiesNote},
        {"toolButtonDeleteAllProxies", "Are you sure you want to delete all proxies for all projects?", proxiesNote},
        {"toolButtonDeletePreRendersForProject",
         "Are you sure you want to delete all pre-renders in the current project?", preRendersNote},
        {"toolButtonDeleteAllPreRenders", "Are you sure you want to delete all pre-renders for all projects?",
         preRendersNote},
    };
    // Set before OpenPage, because the two buttons for the current project stay disabled on a page
    // opened without one.
    document->SetProject(kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings()));
    zdtest::TempFolder proxies, preRenders;
    FillFolder(proxies);
    FillFolder(preRenders);
    QSettings().setValue("Options/ProxyDirectoryPath", proxies.Path());
    QSettings().setValue("Options/PreRenderDirectoryPath", preRenders.Path());
    OpenPage();
    // All four prompts are answered with No first, so one check per folder afterwards covers both
    // of its buttons.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.button);
        Delete(row.button, QMessageBox::No);
        EXPECT_EQ(question, row.question);
        EXPECT_EQ(informative, row.informative);
    }
    EXPECT_TRUE(QFileInfo::exists(proxies.Path(kTask + "/frame.png"))) << "No deletes nothing";
    EXPECT_TRUE(QFileInfo::exists(preRenders.Path(kTask + "/frame.png")));

    // "All" clears the stored folder, not one chosen on the page and not yet committed.
    zdtest::TempFolder chosen;
    FillFolder(chosen);
    ChooseFolder("toolButtonSelectProxyDirectoryPath", chosen.Path());
    Delete("toolButtonDeleteAllProxies", QMessageBox::Yes);
    EXPECT_FALSE(QFileInfo::exists(proxies.Path(kTask)));
    EXPECT_TRUE(QFileInfo::exists(proxies.Path("Holiday/frame.png"))) << "not a task folder";
    EXPECT_TRUE(QFileInfo::exists(chosen.Path(kTask + "/frame.png")));
    // Deleting all proxies leaves the pre-renders alone, so their task folder is still there for
    // the next deletion.
    EXPECT_TRUE(QFileInfo::exists(preRenders.Path(kTask)));
    Delete("toolButtonDeleteAllPreRenders", QMessageBox::Yes);
    EXPECT_FALSE(QFileInfo::exists(preRenders.Path(kTask)));
    EXPECT_TRUE(QFileInfo::exists(preRenders.Path("Holiday/frame.png")));
}

TEST(TaskFolders, OnlyIdentifierNamedSubFoldersGo)
{
    zdtest::TempFolder folder;
    // The near misses: the second name is one character short, with 35 instead of 36, and the
    // third has the right length but ends in "x", which is no hexadecimal digit.
    const QString names[] = {kTask, "0a1b2c3d-1111-2222-3333-44445555666", "0a1b2c3d-1111-2222-3333-44445555666x",
                             "Holiday"};
    // The inner folder makes each candidate non-empty, so the removal has to take the contents
    // along.
    for (const QString& name : names)
        ASSERT_TRUE(QDir(folder.Path()).mkpath(name + "/inner"));
    QFile loose(folder.Path(kTask.toUpper()));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly)) << "a file with a task folder's name stays";
    loose.close();
    zdtest::TempFolder outside;
    ASSERT_TRUE(QDir(outside.Path()).mkpath("keep"));
    // The link's own name is a valid identifier, so the name alone wouldn't protect what it points
    // to.
    const QString link = folder.Path("1a1b2c3d-1111-2222-3333-444455556666");
    ASSERT_TRUE(QFile::link(outside.Path(), link));

    EXPECT_TRUE(kesp::ui::prerender::RemoveTaskFolders(folder.Path()));
    EXPECT_FALSE(QFileInfo::exists(folder.Path(kTask)));
    // Starts at 1 because names[0] is the task folder that has just been removed.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(QFileInfo::exists(folder.Path(names[i] + "/inner"))) << names[i].toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.Path(kTask.toUpper())));
    EXPECT_TRUE(QFileInfo::exists(outside.Path("keep"))) << "a link is not followed";
    // A folder that doesn't exist counts as success, as there is nothing to remove.
    EXPECT_TRUE(kesp::ui::prerender::RemoveTaskFolders(folder.Path("missing")));
}

} // namespace
