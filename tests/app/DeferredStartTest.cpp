/*
 * Runs the editor's deferred start against real project files in a temporary folder and checks
 * which project, message or dialog results. The fixture points the autosave preference into that
 * folder first, since the recovery step reads it. Test bodies save projects to disk, build a fresh
 * StartupEditor, pass DeferredStart an argument list whose first entry is the program name, and
 * then read the document and window. Preferences are static, so a value set in one test outlives
 * the editor it was set for.
 */
#include "app/DeferredStart.h"
#include "StartupEditor.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/AutoSaveRecoveryDialog.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "projectio/ProjectIO.h"
#include "qvtl/QvID.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "../widgets/ModalAnswer.h"

using namespace kesp::ui;
using kesp::ui::common::KespUserPref;

namespace {

// Hands back the path it was given, so a test can save a project and name it as an argument in one
// expression. A failed save is recorded as a test failure, but the path is still returned.
QString SavedProject(const QString& path, const QString& name)
{
    auto project = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
    project->SetName(name.toStdWString());
    EXPECT_TRUE(common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

class DeferredStartStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The autosave folder is new for each test, so recovery finds only what that test put
        // there.
        KespUserPref::SetValue("Options", "AutoSavePath", m_folder.Path("AutoSave"));
        QDir().mkpath(m_folder.Path("AutoSave"));
    }
    QString ProjectName(const zdtest::StartupEditor& editor) const
    {
        // An empty string means either no project or a project without a name, so callers assert
        // the project first where that matters.
        return editor.document->Project() ? QString::fromStdWString(editor.document->Project()->Name()) : QString();
    }
    zdtest::TempFolder m_folder;
};

TEST_F(DeferredStartStep, TheFileArgumentIsOpenedOrAnUntitledProjectStarts)
{
    const QString project = SavedProject(m_folder.Path("Harbour.zavpx"), "Harbour");
    const struct {
        const char* name;
        QStringList arguments;
        const char* expected;
    } rows[] = {
        {"project", {"editor", project}, "Harbour"},
        {"no argument", {"editor"}, ""},
        // Only the first argument is the file: "console" before it opens nothing.
        {"console first", {"editor", "console", project}, ""},
        {"option word first", {"editor", "--export", project}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zdtest::StartupEditor editor;
        common::DeferredStart(editor.context, row.arguments);
        ASSERT_TRUE(editor.document->Project());
        // An empty expected name stands for an untitled project: its name is left open, and the
        // row only requires that Harbour was not loaded.
        if (*row.expected)
            EXPECT_EQ(ProjectName(editor), QString(row.expected));
        else
            EXPECT_NE(ProjectName(editor), QString("Harbour"));
    }
}

TEST_F(DeferredStartStep, AProjectArgumentThatCannotBeOpenedGivesItsMessageAndAnUntitledProject)
{
    // A project file cut off after its first part.
    const QString damaged = SavedProject(m_folder.Path("damaged.zavpx"), "Damaged");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Keeps the first two thirds, so a 900-byte file is cut to 600: the file exists and has its
    // beginning, but its end is gone.
    ASSERT_TRUE(file.resize(file.size() * 2 / 3));
    file.close();
    const QString missing = m_folder.Path("Missing Harbour.zavpx");

    const struct {
        const char* name;
        QString path;
        QString message;
    } rows[] = {
        {"damaged", damaged, QStringLiteral("Zavora Dazezov cannot open 'damaged.zavpx'.")},
        {"missing", missing, "Zavora Dazezov cannot find the file:\n\n" + QDir::toNativeSeparators(missing)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zdtest::StartupEditor editor;
        QString text;
        // The answer has to be arranged before the start, because the message box is modal and
        // DeferredStart would otherwise wait in it.
        zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
        common::DeferredStart(editor.context, {"editor", row.path});
        EXPECT_TRUE(text.startsWith(row.message)) << text.toStdString();
        ASSERT_TRUE(editor.document->Project());
        EXPECT_TRUE(editor.window->windowTitle().startsWith("Untitled")) << editor.window->windowTitle().toStdString();
    }
}

TEST_F(DeferredStartStep, AutosavesLeftBehindAreOffered)
{
    const qvtl::QvID id;
    // The name joins an id, the project extension and an autosave suffix. The file stays in place
    // for both passes below, so only the preference differs between them.
    SavedProject(m_folder.Path("AutoSave/" + QString::fromStdString(id.ToStdString()) + ".zavpx.autosave1"),
                 "Lost work");
    for (const bool autosave : {true, false}) {
        SCOPED_TRACE(autosave);
        KespUserPref::SetValue("Options", "AutoSave", autosave);
        zdtest::StartupEditor editor;
        common::DeferredStart(editor.context, {"editor"});
        common::AutoSaveRecoveryDialog* dialog = editor.window->RecoveryDialog();
        // The dialog pointer may be null when nothing is offered, and that counts as not visible.
        EXPECT_EQ(dialog && dialog->isVisible(), autosave);
        if (dialog)
            dialog->close();
    }
    // The loop ends with autosave switched off, so it is switched on again for the tests that
    // follow.
    KespUserPref::SetValue("Options", "AutoSave", true);
}

TEST_F(DeferredStartStep, OneBatchOptionAloneRunsNoBatchAndTheSettingIsKept)
{
    const QString project = SavedProject(m_folder.Path("Harbour.zavpx"), "Harbour");
    // Starts from false, so the last check shows whether the start changed the setting.
    KespUserPref::SetSerializeScreenLayout(false);
    zdtest::StartupEditor editor;
    bool quit = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, editor.window.get(),
                     [&quit] { quit = true; });
    common::DeferredStart(editor.context, {"editor", project, "--export", m_folder.Path("q.cveq")});
    EXPECT_EQ(ProjectName(editor), QString("Harbour"));
    EXPECT_FALSE(quit);
    EXPECT_FALSE(KespUserPref::SerializeScreenLayout());
}

} // namespace
