/*
 * Exercises what surrounds an editor session: unpacking a tutorial project on request, finding a
 * program file in a folder, and starting a new copy on quit. The onboarding tests drive one
 * function through a stored request flag, a registry path to the installed archive and an edition
 * argument, then judge it by its return value, the unpacked files and the flag. Registry access is
 * redirected to a temporary folder and the process starter is replaced by a recording lambda. Both
 * replacements are global, so they are put back afterwards.
 */
#include "ScopedApplicationNames.h"
#include "StartupEditor.h"
#include "app/DeferredStart.h"
#include "app/Relaunch.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "resources/Resources.h"
#include "shell/MainAppWindow.h"
#include "shell/WindowSystemModel.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteZip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ui;
using kesp::ui::common::KespUserPref;

namespace {

/// A machine hive whose "Tutorials" path is `folder` (none when empty), for the life of the object.
class TutorialsInstalled {
public:
    // Builds the key from the current organization and application names, so those must be set
    // before construction; the fixture's m_names sees to that.
    explicit TutorialsInstalled(const QString& folder)
    {
        using namespace kesp::platform;
        // Redirecting comes before the key is created, so that the write lands in m_hive and not
        // in the real machine settings.
        RegistryHives::SetMachineFolder(m_hive.Path());
        RegistryHives::SetElevatedOverride(1);
        // An empty folder leaves the Paths key uncreated, which is how the failure table gets its
        // unregistered case.
        if (!folder.isEmpty()) {
            RegistryKey key;
            EXPECT_EQ(key.Create(RegistryHive::LocalMachine,
                                 QStringLiteral("SOFTWARE\\%1\\%2\\Paths")
                                     .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName())),
                      RegistryStatus::Ok);
            EXPECT_EQ(key.WriteString(QStringLiteral("Tutorials"), folder), RegistryStatus::Ok);
        }
    }
    // The body runs before m_hive is destroyed, so the redirection ends while its folder still
    // exists. Two of these objects must not overlap, because the first to go clears the
    // redirection for both.
    ~TutorialsInstalled()
    {
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        kesp::platform::RegistryHives::SetMachineFolder(QString());
    }

private:
    zdtest::TempFolder m_hive;
};

class Onboarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unpacked entries are expected below this folder: "Tutorial/media/clip.txt" ends up as
        // MyTutorials/Tutorial/media/clip.txt.
        KespUserPref::SetValue("Options", "TutorialsPath", m_folder.Path("MyTutorials"));
        QDir().mkpath(m_folder.Path("MyTutorials"));
        QDir().mkpath(m_folder.Path("installed"));
    }
    // The edition test makes no check that its request was cleared, so it is withdrawn here to
    // keep it from reaching a later test.
    void TearDown() override { KespUserPref::SetOpenOnboardingProject(false); }
    ScopedApplicationNames m_names;
    zdtest::TempFolder m_folder;
};

TEST_F(Onboarding, Edition6000InstallsTheTutorialAndClearsTheRequest)
{
    zdtest::WriteZip(m_folder.Path("installed/Onboarding Tutorial.zip"),
                     {{"Tutorial/My First Project.cvp", "<KespProject/>"}, {"Tutorial/media/clip.txt", "clip"}});
    TutorialsInstalled tutorials(m_folder.Path("installed"));
    KespUserPref::SetOpenOnboardingProject(true);
    zdtest::StartupEditor editor;
    EXPECT_TRUE(common::OpenOnboardingProjectIfPending(editor.context, common::kCorvelEdition));
    EXPECT_TRUE(QFileInfo::exists(m_folder.Path("MyTutorials/Tutorial/My First Project.cvp")));
    EXPECT_TRUE(QFileInfo::exists(m_folder.Path("MyTutorials/Tutorial/media/clip.txt")));
    EXPECT_FALSE(KespUserPref::OpenOnboardingProject(common::kCorvelEdition));
}

TEST_F(Onboarding, NothingIsInstalledWhenItCannotBeAndTheRequestIsClearedAnyway)
{
    // The archive value also picks how the file is made: empty writes none, "zip" builds a valid
    // archive holding just a readme, and other bytes are written as they stand.
    const struct {
        const char* name;
        bool registered;
        QByteArray archive; // empty: no archive
        bool withProject;
    } rows[] = {
        {"no tutorials folder registered", false, "", true},
        {"no archive", true, "", true},
        {"damaged archive", true, "PK\x03\x04 this is not a zip archive", true},
        {"archive without the project", true, "zip", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row keeps one row's archive from being found by the next.
        zdtest::TempFolder installed;
        if (row.archive == "zip")
            zdtest::WriteZip(installed.Path("Onboarding Tutorial.zip"), {{"Tutorial/readme.txt", "hello"}});
        else if (!row.archive.isEmpty()) {
            // The file closes at the end of this block, so its bytes are on disk before the
            // installer looks for them.
            QFile file(installed.Path("Onboarding Tutorial.zip"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.archive);
        }
        TutorialsInstalled tutorials(row.registered ? installed.Path() : QString());
        KespUserPref::SetOpenOnboardingProject(true);
        zdtest::StartupEditor editor;
        EXPECT_FALSE(common::OpenOnboardingProjectIfPending(editor.context, common::kCorvelEdition));
        // A failed attempt uses up the request too, so it would not be repeated at the next start.
        EXPECT_FALSE(KespUserPref::OpenOnboardingProject(common::kCorvelEdition));
        EXPECT_FALSE(QFileInfo::exists(m_folder.Path("MyTutorials/Tutorial/My First Project.cvp")));
    }
}

TEST_F(Onboarding, ThisEditionNeverInstallsTheTutorial)
{
    // Archive and registration match the successful case, which leaves the edition argument to
    // account for the refusal.
    zdtest::WriteZip(m_folder.Path("installed/Onboarding Tutorial.zip"), {{"Tutorial/My First Project.cvp", "x"}});
    TutorialsInstalled tutorials(m_folder.Path("installed"));
    KespUserPref::SetOpenOnboardingProject(true);
    zdtest::StartupEditor editor;
    EXPECT_FALSE(common::OpenOnboardingProjectIfPending(editor.context, common::kZavoraEdition));
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path("MyTutorials/Tutorial/My First Project.cvp")));
}

TEST(Relaunch, FindProgramFileMatchesPartOfTheNameWithoutLetterCaseAndSkipsFolders)
{
    zdtest::TempFolder folder;
    // This folder's name contains the searched text in its exact case, so a search that accepted
    // folders could return it instead of the lower-case file.
    QDir().mkpath(folder.Path("ZavoraDazezovRenderClient.d"));
    QFile(folder.Path("zavoradazezovrenderclient")).open(QIODevice::WriteOnly);
    QFile(folder.Path("Other")).open(QIODevice::WriteOnly);
    EXPECT_EQ(common::FindProgramFile(folder.Path().toStdWString(), "ZavoraDazezovRenderClient"),
              QDir::toNativeSeparators(folder.Path("zavoradazezovrenderclient")));
    EXPECT_EQ(common::FindProgramFile(folder.Path().toStdWString(), "ZavoraDazezovServer"), QString());
    EXPECT_EQ(common::FindProgramFile(folder.Path("missing").toStdWString(), "Other"), QString());
}

TEST(Relaunch, TwoRestartRequestsStartOneNewCopyWithTheSameArguments)
{
    QList<QStringList> started;
    // Records the arguments in place of launching a process, and returns true to report a
    // successful start.
    common::SetProgramStarterForTesting([&started](const QString& program, const QStringList& arguments) {
        EXPECT_EQ(program, QCoreApplication::applicationFilePath());
        started << arguments;
        return true;
    });
    auto document = std::make_shared<common::KespDocument>();
    common::ConnectRestartRequest(document);
    emit document->Signals()->RequestRestart();
    emit document->Signals()->RequestRestart();
    EXPECT_TRUE(document->RestartRequested());
    // The end of the event loop.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // Both requests came before the quit, yet one start is recorded. The direct call has run the
    // quit handlers by now, and the assertion guards first() against an empty list.
    ASSERT_EQ(started.size(), 1);
    QStringList expected = QCoreApplication::arguments();
    // The first argument is the program's own path, which the starter receives separately.
    expected.removeFirst();
    EXPECT_EQ(started.first(), expected);

    // A quit that is no restart starts nothing.
    document->SetRestartRequested(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(started.size(), 1);
    // The last quit comes after the test has given up its document, and the count must still stay
    // at 1.
    document.reset();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(started.size(), 1);
    common::SetProgramStarterForTesting(nullptr);
}

} // namespace
