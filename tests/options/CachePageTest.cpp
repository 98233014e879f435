/*
 * Drives the cache page of the options dialog through its widgets and checks three places: what
 * the labels show, what lands in the settings, and what reaches the running caches, the plugin
 * manager and the render thread. A test puts its settings, cache files and document objects in
 * place before it opens the page, then clicks or types, closes with OK (true) or Cancel (false),
 * and compares. Folder sizes arrive later than the page itself, so a label first reads
 * "Calculating..." and the tests wait for the real text. One group works on the settings model
 * alone, without a dialog, to check how measurements stop.
 */
#include "OptionsPageFixture.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "engines/zelk/PluginManager.h"
#include "options/CacheSettingsModel.h"
#include "options/CacheSettingsWidget.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

using namespace kesp::ui::common;

namespace {

// Sets the size with resize() instead of writing data, since the sizes are what these tests look
// at. A failing ASSERT leaves just this helper: the test is marked as failed, but the calling code
// runs on.
void WriteFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(bytes));
}

class CachePage : public zdtest::OptionsPageTest {
protected:
    void OpenPage()
    {
        dialog = Open(OptionsDialog::Cache);
        page = PageOf<CacheSettingsWidget>(dialog, OptionsDialog::Cache);
    }

    /// Waits until the usage label no longer reads "Calculating..." and gives its text.
    QString Usage(const char* label) const
    {
        // Returns as soon as the text differs from the placeholder, so the event loop runs while
        // it waits. If the wait times out, the EXPECT fails and the placeholder itself is
        // returned, which then fails the caller's comparison too.
        QLabel* value = Child<QLabel>(page, label);
        EXPECT_TRUE(QTest::qWaitFor([value] { return value->text() != "Calculating..."; }));
        return value->text();
    }

    // Both pointers are set by OpenPage and belong to that one opening. After Close, call OpenPage
    // again before using them.
    OptionsDialog* dialog = nullptr;
    CacheSettingsWidget* page = nullptr;
};

TEST_F(CachePage, SizesAreCountedOverTheCacheFilesOnly)
{
    struct Case {
        qint64 counted;
        const char* text;
    };
    // The rows sit on both sides of each change of unit. Exactly 1024 still reads as bytes and
    // 1025 is the first size in KB; likewise 1048576 is 1,024 KB and 1048577 becomes 1 MB.
    // Fractions are dropped: 1025 / 1024 is a little over 1 and reads "1 KB".
    const Case cases[] = {
        {0, "0 bytes"}, {1024, "1,024 bytes"}, {1025, "1 KB"}, {1048576, "1,024 KB"}, {1048577, "1 MB"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        zdtest::TempFolder media, timeline;
        // Split over the counted extensions; the rest is not counted.
        WriteFile(media.Path("a.cvmc"), row.counted / 2);
        // Taking the remainder keeps the sum exact for odd sizes: 1025 gives 512 in the first file
        // and 513 here. Two halves of 512 would add up to 1024 and show the wrong unit.
        WriteFile(media.Path("b.cvvfr"), row.counted - row.counted / 2);
        WriteFile(media.Path("other.txt"), 5000);
        ASSERT_TRUE(QDir(media.Path()).mkpath("sub"));
        // The extension is a counted one, but the file lies in a subfolder, so this shows that the
        // measurement does not descend. Were it counted, the first row would read "4 KB" instead
        // of "0 bytes".
        WriteFile(media.Path("sub/c.cvmc"), 5000);
        WriteFile(timeline.Path("f.cvfr"), row.counted);
        // The two caches count different extensions: .cvmc belongs to the media folder and must
        // add nothing to the timeline folder's size.
        WriteFile(timeline.Path("f.cvmc"), 5000);
        QSettings().setValue("Options/MediaCacheFiles", media.Path());
        QSettings().setValue("Options/TimelineCacheFiles", timeline.Path());
        OpenPage();
        // Read without waiting, because the placeholder is expected right after opening. Going
        // through Usage here would skip past it.
        EXPECT_EQ(Child<QLabel>(page, "labelValueUsage")->text(), "Calculating...");
        EXPECT_EQ(Usage("labelValueUsage"), row.text);
        EXPECT_EQ(Usage("labelTimelineValueUsage"), row.text);
        Close(dialog, false);
    }
    // A folder that does not exist counts as empty and is not reported as an error. UsageText
    // returns its result directly, so no wait is needed.
    EXPECT_EQ(CacheSettingsModel::UsageText("/nonexistent/folder", CacheSettingsModel::MediaFilters()), "0 bytes");
}

TEST_F(CachePage, TheDefaultFoldersStoredAreMeasuredAndMeasuredAgainWhenChanged)
{
    // The page loads the folders the model measures from the start: their sizes still arrive,
    // and a folder chosen while that measurement may run is measured anew.
    const QString media = KespUserPref::DefaultMediaCacheFiles();
    const QString timeline = KespUserPref::DefaultTimelineCacheFiles();
    // These are the default folders themselves and not temporary ones, so the test creates them
    // here and removes them at its end. Files left in them would add to the sizes of a later test
    // that uses the defaults.
    ASSERT_TRUE(QDir().mkpath(media));
    ASSERT_TRUE(QDir().mkpath(timeline));
    WriteFile(QDir(media).filePath("a.cvmc"), 3000);
    WriteFile(QDir(timeline).filePath("f.cvfr"), 1025);
    QSettings().setValue("Options/MediaCacheFiles", media);
    QSettings().setValue("Options/TimelineCacheFiles", timeline);
    OpenPage();
    EXPECT_EQ(Child<QLabel>(page, "labelValueUsage")->text(), "Calculating...");
    // 3000 / 1024 is about 2.9, and the fraction is cut off, not rounded up.
    EXPECT_EQ(Usage("labelValueUsage"), "2 KB");
    EXPECT_EQ(Usage("labelTimelineValueUsage"), "1 KB");
    Close(dialog, false);

    zdtest::TempFolder other;
    WriteFile(other.Path("b.cvmc"), 10);
    OpenPage();
    auto* model = page->findChild<CacheSettingsModel*>();
    ASSERT_NE(model, nullptr);
    // Sets the folder straight on the page's model, with no wait after opening, so that the first
    // folder's measurement may still be under way.
    model->setData(model->index(CacheSettingsModel::MediaFolder, 0), other.Path(), Qt::EditRole);
    // Usage takes the first text that follows the placeholder. A late result for the earlier
    // folder would therefore show up here as "2 KB" and fail the test.
    EXPECT_EQ(Usage("labelValueUsage"), "10 bytes");
    Close(dialog, false);
    QDir(media).removeRecursively();
    QDir(timeline).removeRecursively();
}

TEST_F(CachePage, AnotherFolderIsMeasuredBeforeOkAndCancelKeepsTheStoredOne)
{
    zdtest::TempFolder stored, chosen;
    WriteFile(chosen.Path("x.cvmc"), 2048);
    QSettings().setValue("Options/MediaCacheFiles", stored.Path());
    OpenPage();
    EXPECT_EQ(Usage("labelValueUsage"), "0 bytes");
    QString title;
    // The first callback answers the dialog and the second one opens it. The title is copied out
    // inside the first, while the dialog exists, and compared afterwards.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* fileDialog) {
            title = fileDialog->windowTitle();
            zdtest::AcceptFileName(fileDialog, chosen.Path());
        },
        [&] { Child<QToolButton>(page, "toolButtonCache")->click(); });
    EXPECT_EQ(title, "Choose media cache folder path");
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditCache")->text(), QDir::toNativeSeparators(chosen.Path()));
    EXPECT_EQ(Usage("labelValueUsage"), "2 KB");
    Close(dialog, false);
    EXPECT_EQ(Stored("Options/MediaCacheFiles").toString(), stored.Path());
}

TEST_F(CachePage, ResetShowsTheDefaultsAndStoresThemOnlyAtOk)
{
    // All three values differ from the defaults of 30 days, switched on and 5 seconds, so a reset
    // that skips one of them is noticed.
    QSettings().setValue("Options/DaysToKeepMediaCacheFiles", 7);
    QSettings().setValue("Options/AutoCacheRenderEnabled", false);
    QSettings().setValue("Options/AutoCacheRenderDelaySeconds", 60);
    OpenPage();
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxDays")->value(), 7);
    RestoreDefaults(dialog);
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxDays")->value(), 30);
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxTimelineDays")->value(), 30);
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxUseAutomaticRenderCache")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(page, "spinBoxRenderCacheDelay")->value(), 5);
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditCache")->text(), KespUserPref::DefaultMediaCacheFiles());
    // Cancel after a reset must leave the stored 7 and 60 alone. The second half repeats the reset
    // with OK, which is what writes the defaults.
    Close(dialog, false);
    EXPECT_EQ(Stored("Options/DaysToKeepMediaCacheFiles").toInt(), 7);
    EXPECT_EQ(Stored("Options/AutoCacheRenderDelaySeconds").toInt(), 60);

    OpenPage();
    RestoreDefaults(dialog);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/DaysToKeepMediaCacheFiles").toInt(), 30);
    EXPECT_EQ(Stored("Options/AutoCacheRenderEnabled").toBool(), true);
    EXPECT_EQ(Stored("Options/AutoCacheRenderDelaySeconds").toInt(), 5);
}

// With a project open the caches may still be in use: the deletion waits for the exit.
TEST_F(CachePage, DeletingACacheWaitsForTheExitWhileAProjectIsOpen)
{
    zdtest::TempFolder folder;
    auto tovel = kesp::tovel::Tovel::Create();
    ASSERT_EQ(tovel->Initialize(folder.Path("media")), kesp::tovel::Tovel::InitResult_Ok);
    std::string error;
    auto timeline = kesp::ledra::CacheDBManager::Create(kesp::ledra::CacheDBManager::kTimelineDatabase,
                                                        folder.Path("timeline.db").toStdWString(),
                                                        folder.Path("frames").toStdWString(), &error, 0);
    ASSERT_TRUE(timeline) << error;
    document->SetTovel(tovel);
    document->SetTimelineCache(timeline);
    // The two numbers differ, so handing a value to the wrong cache would show. Neither is 0,
    // because 0 is what the caches are given when their deletion is put off.
    tovel->SetDaysToKeepMediaCacheFiles(12);
    timeline->SetDaysToKeepCacheFiles(13);
    const QString app = QCoreApplication::applicationName();

    // The round without a project has to come first. The round with one leaves both caches at 0
    // days, and the checks for 12 and 13 after answering No would then fail.
    for (bool withProject : {false, true}) {
        SCOPED_TRACE(withProject ? "project open" : "no project");
        zdtest::TempFolder files;
        QSettings().setValue("Options/MediaCacheFiles", files.Path());
        document->SetProject(withProject ? kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings()) : nullptr);
        OpenPage();
        EXPECT_EQ(Usage("labelValueUsage"), "0 bytes");
        // Called for the wait alone: the timeline measurement should be finished before the
        // buttons are clicked.
        Usage("labelTimelineValueUsage");
        // A file the cache gains meanwhile shows only when the folder is measured again.
        WriteFile(files.Path("late.cvmc"), 2048);
        {
            // Lives in its own block so that it is gone before the Yes answerer is created, and
            // each round of clicks gets one kind of answer.
            zdtest::BoxAnswerer no(QMessageBox::No);
            Child<QToolButton>(page, "toolButtonDeleteCache")->click();
            Child<QToolButton>(page, "toolButtonDeleteTimelineCache")->click();
        }
        EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), 12);
        EXPECT_EQ(timeline->DaysToKeepCacheFiles(), 13);
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        Child<QToolButton>(page, "toolButtonDeleteCache")->click();
        Child<QToolButton>(page, "toolButtonDeleteTimelineCache")->click();
        const QString when = withProject ? " from your computer when the application exits." : " from your computer.";
        // An ASSERT, because the lines below index into the list and must not run if a box is
        // missing.
        ASSERT_EQ(yes.texts.size(), 2);
        EXPECT_EQ(yes.texts[0],
                  "This will delete all " + app + " media cache files" + when
                      + "\n\nAre you sure you want to continue?");
        EXPECT_EQ(yes.texts[1],
                  "This will delete all " + app + " timeline cache files" + when
                      + "\n\nAre you sure you want to continue?");
        // With a project open, Yes sets the days to 0 and leaves the deletion for later. Without
        // one, the 12 and 13 days stay as they were.
        EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), withProject ? 0 : 12);
        EXPECT_EQ(timeline->DaysToKeepCacheFiles(), withProject ? 0 : 13);
        // late.cvmc lies in the folder from the settings, while tovel was initialized on another
        // one, so the file outlasts the deletion. Without a project the folder is measured again
        // and its 2048 bytes read "2 KB". With a project nothing is measured again, and the old "0
        // bytes" stays.
        EXPECT_EQ(Usage("labelValueUsage"), withProject ? "0 bytes" : "2 KB") << "measured again after deleting";
        Close(dialog, false);
    }
}

TEST_F(CachePage, ChangedDaysReachTheRunningCaches)
{
    auto tovel = kesp::tovel::Tovel::Create();
    zdtest::TempFolder folder;
    ASSERT_EQ(tovel->Initialize(folder.Path("media")), kesp::tovel::Tovel::InitResult_Ok);
    document->SetTovel(tovel);
    tovel->SetDaysToKeepMediaCacheFiles(30);
    OpenPage();
    QSpinBox* days = Child<QSpinBox>(page, "spinBoxDays");
    days->setValue(3);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/DaysToKeepMediaCacheFiles").toInt(), 3);
    EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), 3);
    // Makes the running cache differ from the stored 3. If OK handed on the page's value
    // regardless of a change, the 9 would turn back into 3.
    tovel->SetDaysToKeepMediaCacheFiles(9);
    Close(Open(OptionsDialog::Cache), true);
    EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), 9) << "unchanged days are not handed on";
}

TEST_F(CachePage, TheOpenFXCacheGoesWhenThePluginManagerDoes)
{
    const QString cache = kesp::zelk::PluginManager::PluginCacheFolder();
    // Stops the test before it creates or deletes anything if the plugin folder lies outside the
    // user's cache location.
    ASSERT_TRUE(cache.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    ASSERT_TRUE(QDir().mkpath(cache + "/plugin"));
    WriteFile(cache + "/plugin/cache.bin", 10);
    auto manager = kesp::zelk::PluginManager::Create();
    document->SetPluginManager(manager);
    OpenPage();
    {
        zdtest::BoxAnswerer no(QMessageBox::No);
        Child<QToolButton>(page, "toolButtonDeletePluginCache")->click();
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts[0],
                  "This will delete all " + QCoreApplication::applicationName()
                      + " OpenFX plugin cache files from your computer when the application exits.\n\n"
                        "Are you sure you want to continue?");
    }
    EXPECT_FALSE(manager->DeleteCacheOnExit());
    {
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        // Yes just sets a flag on the manager. The folder stays until the manager is destroyed,
        // which the lines below bring about.
        Child<QToolButton>(page, "toolButtonDeletePluginCache")->click();
    }
    EXPECT_TRUE(manager->DeleteCacheOnExit());
    Close(dialog, false);
    EXPECT_TRUE(QFileInfo::exists(cache)) << "kept until the runtime goes";
    // The editor's document holds the runtime until the end of the run.
    document = std::make_shared<KespDocument>();
    UseEdition(5000);
    // Gives up the test's own reference, after the document holding another was replaced above.
    // While a reference remains, the manager is not destroyed and the folder stays.
    manager.reset();
    EXPECT_FALSE(QFileInfo::exists(cache));
}

} // namespace

namespace {

TEST(CacheSettingsModelStop, StoppedMeasurementsEndAtTheNextFileAndNoneStartsAgain)
{
    zdtest::TempFolder big;
    // Many files make it likely that the measurement is still running when it is told to stop.
    for (int i = 0; i < 3000; ++i)
        WriteFile(big.Path(QStringLiteral("%1.cvmc").arg(i)), 1);
    QSettings().setValue("Options/MediaCacheFiles", big.Path());
    CacheSettingsModel model(nullptr);
    model.setData(model.index(CacheSettingsModel::MediaFolder, 0), big.Path(), Qt::EditRole);
    model.StopSizeTasks();
    const QModelIndex usage = model.index(CacheSettingsModel::MediaUsage, 0);
    // Runs the event loop for a moment, so that a result already on its way would be delivered and
    // change the text.
    QTest::qWait(50);
    EXPECT_EQ(usage.data().toString(), "Calculating...") << "the stopped measurement shows nothing";
    // The stop is final for this model: asking for a new measurement afterwards must have no
    // effect.
    model.ComputeMediaUsage();
    QTest::qWait(50);
    EXPECT_EQ(usage.data().toString(), "Calculating...") << "no measurement after the stop";
    EXPECT_EQ(CacheSettingsModel::UsageText(big.Path(), CacheSettingsModel::MediaFilters()), "2 KB")
        << "3000 one-byte files";
}

} // namespace

namespace {

class CachePageRender : public zdtest::OptionsPageTest { };

// The delay reaches the render thread only when it changed on the page.
TEST_F(CachePageRender, AChangedDelayReachesTheRenderThread)
{
    auto thread = std::make_shared<kesp::ui::viewer::GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    auto manager = std::make_shared<kesp::ui::viewer::RenderManager>(thread, true);
    document->SetRenderManager(manager);
    // 7000 milliseconds differs from the page's default of 5 seconds, so handing on an unchanged
    // value would overwrite it and be seen.
    thread->SetAutoCacheDelay(7000);

    Close(Open(OptionsDialog::Cache), true);
    EXPECT_EQ(thread->AutoCacheDelay(), 7000) << "an unchanged delay touches nothing";

    OptionsDialog* dialog = Open(OptionsDialog::Cache);
    auto* page = PageOf<CacheSettingsWidget>(dialog, OptionsDialog::Cache);
    // The page and the settings hold seconds while the thread takes milliseconds: 9 is stored as 9
    // and reaches the thread as 9000.
    Child<QSpinBox>(page, "spinBoxRenderCacheDelay")->setValue(9);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/AutoCacheRenderDelaySeconds").toInt(), 9);
    EXPECT_EQ(thread->AutoCacheDelay(), 9000);
}

} // namespace
