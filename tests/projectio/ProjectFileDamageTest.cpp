/*
 * Checks that project files survive an interrupted save and that damaged ones fail in a controlled
 * way. For the first, the test program starts itself again as a child that saves without end,
 * kills it during a write and loads what is left. For the second, a saved sample is mutated in
 * several hundred ways, and each result must either load fully or give one of the known user
 * texts.
 */
#include "ProjectFileFixture.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "projectio/ProjectIO.h"
#include "support/XmlMutator.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>

using namespace kesp::ui::common;
using kesp::ledra::testkit::SampleProject;
using kesp::ledra::testkit::TestPluginManager;
using projectiotest::ProjectFileTest;

namespace {

constexpr int kEdition = 5000;
// Carries the target path from the parent test to the child process; the child skips itself when
// it is not set.
constexpr char kChildTargetVariable[] = "ZD_SAVE_CHILD_TARGET";

// Calls the load task directly and synchronously, without the dialog and its worker, which keeps
// hundreds of loads in a row cheap.
ProjectLoadResult Load(const QString& path)
{
    ProjectLoadResult result;
    ProjectIO::LoadProjectTask(path, std::make_shared<TestPluginManager>(), nullptr, nullptr, kEdition, result,
                               nullptr);
    return result;
}

/// The texts a failed open may show: parser and exception texts must never reach the user.
bool IsUserText(const QString& text, const QString& fileName)
{
    // The two newer-version texts go on with details such as a plug-in name, so they are matched
    // by their beginning; the others must match in full.
    const QString unreadable = "Zavora Dazezov cannot open '" + fileName + "'.\n\n";
    return text == unreadable + "The contents of the file cannot be read."
        || text.startsWith(unreadable + "This file was saved with a newer version")
        || text.startsWith(unreadable + "The file was saved with a newer version of the")
        || text
        == "Zavora Dazezov cannot open '" + fileName
            + "' because it contains timelines which exceed dimension restrictions.";
}

} // namespace

// Run only as the child of the test below: saves a large project over the target until killed.
TEST(InterruptedSaveChild, DISABLED_SavesUntilKilled)
{
    const QString target = qEnvironmentVariable(kChildTargetVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of the interrupted-save test";
    // A large project makes each save last long enough for the parent to catch it in the middle of
    // a write.
    const auto project = SampleProject::CreateLarge(1500);
    for (;;)
        ProjectIO::SaveProject(kEdition, target, project, 2, QString(), QString(), false);
}

TEST_F(ProjectFileTest, ASaveKilledMidWriteLeavesTheOldFileIntact)
{
    const QString target = File("project.zavpx");
    ASSERT_TRUE(ProjectIO::SaveProject(kEdition, target, SampleProject::Create(), 2, QString(), QString(), false));
    const QByteArray original = Read(target);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildTargetVariable, target);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    // Both arguments are needed: googletest passes over DISABLED_ tests by default, and the filter
    // keeps the child from running the whole suite, this test included.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=InterruptedSaveChild.DISABLED_SavesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());

    // Wait until the child is saving: its temporary file stands beside the target.
    bool midWrite = false;
    QElapsedTimer clock;
    clock.start();
    while (!midWrite && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        // The folder held only the target so far, so a second entry is the child's temporary file.
        // Hidden files are listed too, in case its name starts with a dot.
        midWrite = QDir(Folder()).entryList(QDir::Files | QDir::Hidden).size() > 1;
        if (!midWrite)
            QThread::msleep(1);
    }
    child.kill(); // SIGKILL: no handler, no cleanup
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_TRUE(midWrite) << "the child never started writing";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The target is the old file, or a whole new one the child finished before it was killed.
    const QByteArray after = Read(target);
    // Different bytes are allowed only if they form a complete project, and the name shows that it
    // is the child's and not the original sample.
    if (after != original) {
        const ProjectLoadResult result = Load(target);
        EXPECT_TRUE(result.succeeded) << "a killed save left a damaged project file";
        EXPECT_EQ(result.project->Name(), L"Large project");
    }
    EXPECT_TRUE(Load(target).succeeded);
}

TEST_F(ProjectFileTest, DamagedProjectFilesFailWithTheirOwnTextsOnly)
{
    const QString seedPath = File("seed.zavpx");
    ASSERT_TRUE(ProjectIO::SaveProject(kEdition, seedPath, SampleProject::Create(), 2,
                                       "<OpenCompositeShots><Shot/></OpenCompositeShots>", "<Screen Type=\"Dazezov\"/>",
                                       false));
    const zdtest::XmlMutator mutator(QString::fromUtf8(Read(seedPath)),
                                     {"", "-1", "abc", "99999999999", "8193", "%Textures%/../x", "1.5", "\\\\srv\\a"},
                                     "Version");
    std::vector<QString> cases;
    // Files once found to break the reader are kept and replayed.
    QDirIterator kept(ZD_TEST_DATA_DIR "/damaged", {"*.zavpx"}, QDir::Files);
    while (kept.hasNext())
        cases.push_back(QString::fromUtf8(Read(kept.next())));
    // The fixed seed gives the mutator the same number stream on each run, so that a failing case
    // can be reproduced.
    std::mt19937 random(20261218);
    for (int i = 0; i < 300; ++i)
        cases.push_back(mutator.Mutate(random, i % zdtest::XmlMutator::KindCount));
    for (const QString& text : mutator.EveryTextReplaced({"", "x", "-7"}))
        cases.push_back(text);

    const QString path = File("damaged.zavpx");
    int failures = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        // One path is reused for all cases, and its name has to match the one given to IsUserText
        // below.
        Write(path, cases[i].toUtf8());
        const ProjectLoadResult result = Load(path);
        // A mutation may leave the file readable. That is accepted, but then there must be a
        // project and no error text.
        if (result.succeeded) {
            EXPECT_NE(result.project, nullptr);
            EXPECT_TRUE(result.errorText.isNull());
            continue;
        }
        ++failures;
        EXPECT_EQ(result.project, nullptr);
        EXPECT_TRUE(IsUserText(result.errorText, "damaged.zavpx"))
            << "case " << i << ": " << result.errorText.toStdString();
    }
    // Without this the test would also pass if no mutation ever damaged anything.
    EXPECT_GT(failures, 0);
}
