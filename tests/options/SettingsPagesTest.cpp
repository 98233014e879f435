/*
 * Checks the general, display, prompts and interface pages of the options dialog, and what they
 * share: OK, Cancel, restored defaults and the restart prompt. A test stores values, opens the
 * dialog at a page, works the widgets by object name with simulated input, closes the dialog and
 * reads the settings again. The pages write at OK, except that the quick actions box and the
 * interface page's reset store at once. The answer to a restart prompt has to be arranged before
 * Close, because the message box comes up during the close. The interface tests also run on a
 * temporary folder of translations.
 */
#include "OptionsPageFixture.h"
#include "app/KespStyle.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "options/DisplaySettingsWidget.h"
#include "options/GeneralSettingsWidget.h"
#include "options/InterfaceSettingsWidget.h"
#include "options/WarningSettingsWidget.h"
#include "support/GLTestContext.h"
#include "support/InstalledPaths.h"
#include "support/TempFolder.h"
#include "widgets/AVTemplate.h"
#include "widgets/LanguageComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>

using namespace kesp::ui::common;

namespace {

using Page = OptionsDialog::OptionsPage;

class SettingsPages : public zdtest::OptionsPageTest {
protected:
    /// Moves a combo box to `index` as the user does, with the keyboard.
    static void Choose(QComboBox* box, int index)
    {
        // Down raises the index and Up lowers it, so the box passes through the entries in
        // between. The index has to name an entry that exists, since the loops end only on
        // reaching it.
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    /// Types a value into a spin box and leaves the field, as the user does.
    static void Type(QSpinBox* box, int value)
    {
        // With everything selected the digits replace the old value: 50 typed over 30 gives 50.
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        // Enter makes the spin box take over the typed text.
        QTest::keyClick(box, Qt::Key_Enter);
    }
};

// ---------------------------------------------------------------- the page framework

TEST_F(SettingsPages, OkWithNothingChangedRewritesVisitedPagesAndPromptsNothing)
{
    QSignalSpy restart(document->Signals().get(), &KespSignals::RequestRestart);
    OptionsDialog* dialog = Open(OptionsDialog::General);
    // The pages have to be visited for this test: OK leaves the settings of a page that was never
    // opened alone.
    for (Page page : {OptionsDialog::Display, OptionsDialog::PromptsAndWarnings, OptionsDialog::Interface})
        dialog->ShowPage(page);
    Close(dialog, true);
    EXPECT_FALSE(document->UserPref().RestartRequired());
    EXPECT_EQ(restart.count(), 0);
    EXPECT_FALSE(QSettings().contains("Options/MaxUndo")) << "an unchanged undo depth is not written";
    EXPECT_EQ(Stored("Options/CompositionLength").toString(), "00:00:30:00");
    // Track sizes are stored as the list index plus 1000, so the default is the third entry.
    EXPECT_EQ(Stored("Options/DefaultVideoTrackSize").toInt(), 1002);
    EXPECT_EQ(Stored("Options/BackgroundColor").value<QColor>(), QColor(Qt::black));
    // The two kinds of prompt setting differ here. A plain switch is written as true, while a
    // prompt that remembers an answer has no key as long as its box is checked.
    EXPECT_EQ(Stored("Options/ShowQuickTimeDialog").toBool(), true);
    EXPECT_FALSE(QSettings().contains("Options/ShowGPUWarning"));
    EXPECT_FALSE(QSettings().contains("Options/OverrideLanguage"));
}

TEST_F(SettingsPages, CancelStoresNothing)
{
    OptionsDialog* dialog = Open(OptionsDialog::General);
    auto* general = PageOf<GeneralSettingsWidget>(dialog, OptionsDialog::General);
    // 50 differs from the default of 30, so OK would have written it.
    Type(Child<QSpinBox>(general, "spinBoxMaxUndo"), 50);
    // A change on a second page shows that Cancel drops the edits of every visited page, not just
    // of the one in front.
    dialog->ShowPage(OptionsDialog::Display);
    Child<QCheckBox>(dialog->PageWidget(OptionsDialog::Display), "checkBoxShowMouseCoordinates")->click();
    Close(dialog, false);
    EXPECT_FALSE(QSettings().contains("Options/MaxUndo"));
    EXPECT_FALSE(QSettings().contains("Options/ShowMouseCoordinates"));
    EXPECT_FALSE(document->UserPref().RestartRequired());
}

TEST_F(SettingsPages, RestoredDefaultsAreWrittenOnlyByOk)
{
    // The color and the frame count differ from the defaults, black and 100, so the reset can be
    // told from the stored state.
    QSettings().setValue("Options/BackgroundColor", QColor(Qt::red));
    QSettings().setValue("Options/MotionPathKeyFrames", 50);
    // This key belongs to another page and shows whether the reset reaches beyond the page in
    // front.
    QSettings().setValue("Options/ShowGPUWarning", 1024);
    OptionsDialog* dialog = Open(OptionsDialog::Display);
    auto* display = PageOf<DisplaySettingsWidget>(dialog, OptionsDialog::Display);
    EXPECT_EQ(Child<kesp::ui::kivo::ColorBlockWidget>(display, "colorBlockWidgetBackgroundColor")->Color(),
              QColor(Qt::red));
    RestoreDefaults(dialog);
    EXPECT_EQ(Child<kesp::ui::kivo::ColorBlockWidget>(display, "colorBlockWidgetBackgroundColor")->Color(),
              QColor(Qt::black));
    EXPECT_EQ(Child<QSpinBox>(display, "spinBoxMotionPathFrames")->value(), 100);
    Close(dialog, false);
    // Cancel after the reset: the widgets had shown the defaults, but the settings keep the old
    // values.
    EXPECT_EQ(Stored("Options/BackgroundColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(Stored("Options/MotionPathKeyFrames").toInt(), 50);

    // The same reset once more, this time confirmed with OK.
    dialog = Open(OptionsDialog::Display);
    RestoreDefaults(dialog);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/BackgroundColor").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(Stored("Options/MotionPathKeyFrames").toInt(), 100);
    EXPECT_EQ(Stored("Options/ShowGPUWarning").toInt(), 1024) << "the warnings page was never opened";
}

TEST_F(SettingsPages, ADescriptionClickTogglesItsBoxAndShowsItsToolTip)
{
    // A local object installed on the whole application, so it is taken out again before the test
    // ends.
    KespEventFilter filter;
    qApp->installEventFilter(&filter);
    // The color picker row is hidden in edition 5000, and the click needs a visible label.
    UseEdition(6000);
    OptionsDialog* dialog = Open(OptionsDialog::Interface);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QWidget* page = dialog->PageWidget(OptionsDialog::Interface);
    auto* box = Child<QCheckBox>(page, "checkBoxUseNativeColorPicker");
    auto* label = Child<QLabel>(page, "labelUseNativeColorPicker");
    EXPECT_EQ(label->toolTip(), "Use the native system color picker rather than the one provided by the application.");
    // The test compares with the state found here, so it does not depend on the default of the
    // box.
    const bool before = box->isChecked();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_NE(box->isChecked(), before);
    // Polls while events are processed, as the focus need not have arrived when the click returns.
    QTRY_VERIFY(box->hasFocus());
    qApp->removeEventFilter(&filter);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/UseNativeColorPicker").toBool(), !before) << "the toggle reached the model";
}

TEST_F(SettingsPages, RestartCaptionsCarryAStarAndPagesEndWithTheHint)
{
    OptionsDialog* dialog = Open(OptionsDialog::General);
    dialog->ShowPage(OptionsDialog::Interface);
    const QString hint = "Changes to settings marked with a '*' will take effect when you next start the application.";
    // Each of these pages has a setting that waits for the next start, so each needs the hint and
    // a starred caption.
    for (Page page : {OptionsDialog::General, OptionsDialog::Interface}) {
        QStringList texts;
        for (const QLabel* label : dialog->PageWidget(page)->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(hint)) << int(page);
        EXPECT_TRUE(texts.contains(page == OptionsDialog::General ? "Maximum Undo*:" : "Language*:")) << int(page);
    }
    const auto* caption = dialog->PageWidget(OptionsDialog::General)->findChild<QLabel*>();
    ASSERT_TRUE(caption);
    Close(dialog, false);
}

// ---------------------------------------------------------------- General

TEST_F(SettingsPages, UndoLevelsOutOfRangeLoadAsDefaultAndAreLeftAlone)
{
    // One value below the accepted range and one above it. Both show as 30, and as the box is not
    // edited, OK counts the depth as unchanged: the stored number stays and no restart is due.
    for (int stored : {0, 500}) {
        SCOPED_TRACE(stored);
        QSettings().setValue("Options/MaxUndo", stored);
        OptionsDialog* dialog = Open(OptionsDialog::General);
        EXPECT_EQ(Child<QSpinBox>(dialog->PageWidget(OptionsDialog::General), "spinBoxMaxUndo")->value(), 30);
        Close(dialog, true);
        EXPECT_EQ(Stored("Options/MaxUndo").toInt(), stored);
        EXPECT_FALSE(document->UserPref().RestartRequired());
    }
}

TEST_F(SettingsPages, ChangedUndoLevelsAreStoredAndOfferARestart)
{
    const QString application = QCoreApplication::applicationName();
    QSignalSpy restart(document->Signals().get(), &KespSignals::RequestRestart);
    OptionsDialog* dialog = Open(OptionsDialog::General);
    Type(Child<QSpinBox>(dialog->PageWidget(OptionsDialog::General), "spinBoxMaxUndo"), 50);
    QString asked;
    // Arranged before Close, which does not return until the box has been answered. The button is
    // found by its text, and the text of the box goes into `asked`.
    zdtest::AnswerNextMessageBox(
        [application](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Restart " + application + " Now")
                    return button;
            // Both returns of the lambda need the same type for its result to be deduced, and a
            // bare nullptr has another.
            return static_cast<QAbstractButton*>(nullptr);
        },
        &asked);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/MaxUndo").toInt(), 50);
    EXPECT_EQ(asked, application + " must be restarted for your changes to take effect.");
    // The "Now" button is what sends the request.
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(SettingsPages, ABadCompositionLengthLoadsAsThirtySecondsAndIsWrittenBack)
{
    // Text that is no timecode, a length of zero and eleven hours are all refused. The default of
    // 30 seconds shows as 900 frames at 30 frames per second.
    for (const char* stored : {"junk", "00:00:00:00", "11:00:00:00"}) {
        SCOPED_TRACE(stored);
        QSettings().setValue("Options/CompositionLength", stored);
        OptionsDialog* dialog = Open(OptionsDialog::General);
        EXPECT_EQ(Child<QSpinBox>(dialog->PageWidget(OptionsDialog::General), "spinBoxCompDuration")->value(), 900);
        Close(dialog, true);
        // Unlike the undo depth, the length is written at each OK, so the bad text is replaced
        // without an edit.
        EXPECT_EQ(Stored("Options/CompositionLength").toString(), "00:00:30:00");
    }
}

TEST_F(SettingsPages, TheStoredNewProjectFormatIsReadSoundly)
{
    // One stored key and the format expected from it. The other keys are missing and give the
    // defaults: 30 frames per second, 1920 by 1080 and 48000 Hz.
    struct Row {
        const char* key;
        QVariant stored;
        double frameRate;
        int width;
        int sampleRate;
    };
    zdtest::SharedGLContext();
    // The limit of the graphics has to be at least 8192, or it would cap the width first and the
    // expected value below would not hold.
    ASSERT_GE(kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth(), 8192) << "Mesa's software renderer: 16384";
    const int widest = 8192;
    // Frame rates go to the nearest rate known: 25.4 becomes 25, 29.969 becomes 29.97 and 30.02
    // becomes 30. Widths are clamped, 10000 to 8192 and 0 to 1. A sample rate that is not offered,
    // such as 22050, gives 48000, while 44100 is kept.
    const Row rows[] = {
        {"FrameRate", 29.969, 29.97, 1920, 48000},
        {"FrameRate", 30.02, 30.0, 1920, 48000},
        {"FrameRate", 25.4, 25.0, 1920, 48000},
        {"FrameRate", 24.0, 24.0, 1920, 48000},
        {"FrameRate", 59.95, 59.94, 1920, 48000},
        {"Width", 10000, 30.0, widest, 48000},
        {"Width", 0, 30.0, 1, 48000},
        {"AudioSampleRate", 22050, 30.0, 1920, 48000},
        {"AudioSampleRate", 44100, 30.0, 1920, 44100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.stored.toString().toStdString());
        // Leaves only the key of this row in the group.
        QSettings().remove("Editor");
        QSettings().setValue(QString("Editor/") + row.key, row.stored);
        const AVData data = GeneralSettingsWidget::StoredNewProjectFormat();
        // 30000/1001 is 29.97003, which is within the tolerance of the 29.97 in the table, while
        // 30 is not.
        EXPECT_NEAR(data.frameRate, row.frameRate, 1e-3) << "the library's fractional rates are 1000/1001 of whole";
        EXPECT_EQ(data.width, row.width);
        EXPECT_EQ(data.height, 1080);
        EXPECT_EQ(data.audioSampleRate, row.sampleRate);
    }
}

TEST_F(SettingsPages, ATemplateWritesTheFiveEditorKeysAndCustomNone)
{
    zdtest::TempFolder installation;
    ASSERT_TRUE(QDir().mkpath(installation.Path("Templates/AV")));
    {
        // The file lives in a scope of its own, so it is flushed and closed before the dialog
        // looks for templates.
        QFile file(installation.Path("Templates/AV/HD.cvt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Width and sample rate differ from the defaults of 1920 and 48000, so finding 1280 and
        // 44100 in the settings proves that they came from the template.
        file.write("<?xml version=\"1.0\"?>\n<Templates><Template Version=\"0\"><SystemTemplate>1</SystemTemplate>"
                   "<Name>HD 720</Name><Width>1280</Width><Height>720</Height><FrameRate>25</FrameRate><PAR>0</PAR>"
                   "<PARValue>1</PARValue><AudioSampleRate>44100</AudioSampleRate></Template></Templates>\n");
    }
    zdtest::SharedGLContext();
    // Declared after the folder and therefore destroyed before it.
    const zdtest::InstalledPaths paths("Templates", installation.Path("Templates"));
    QSettings().remove("Editor");
    OptionsDialog* dialog = Open(OptionsDialog::General);
    auto* templates = Child<QComboBox>(dialog->PageWidget(OptionsDialog::General), "comboBoxTemplate");
    ASSERT_GT(templates->count(), 1);
    const int custom = templates->findText("Custom");
    ASSERT_GE(custom, 0);
    ASSERT_GE(templates->findText("HD 720"), 0);
    Choose(templates, templates->findText("HD 720"));
    Close(dialog, true);
    for (const char* key : {"Width", "Height", "FrameRate", "PixelAspectRatio", "AudioSampleRate"})
        EXPECT_TRUE(QSettings().contains(QString("Editor/") + key)) << key;
    EXPECT_EQ(Stored("Editor/Width").toInt(), 1280);
    EXPECT_EQ(Stored("Editor/AudioSampleRate").toInt(), 44100);

    // The second half starts without the keys that the template wrote, so any key found at the end
    // would come from "Custom".
    QSettings().remove("Editor");
    dialog = Open(OptionsDialog::General);
    templates = Child<QComboBox>(dialog->PageWidget(OptionsDialog::General), "comboBoxTemplate");
    Choose(templates, templates->findText("Custom"));
    Close(dialog, true);
    QSettings settings;
    settings.beginGroup("Editor");
    EXPECT_TRUE(settings.childKeys().isEmpty()) << settings.childKeys().join(",").toStdString();
}

TEST_F(SettingsPages, TheWaveformIsAnnouncedOncePerChange)
{
    QSignalSpy changed(document->Signals().get(), &KespSignals::AudioWaveformStyleChanged);
    // An OK without a change must stay silent.
    Close(Open(OptionsDialog::General), true);
    EXPECT_EQ(changed.count(), 0);

    OptionsDialog* dialog = Open(OptionsDialog::General);
    auto* waveform = Child<QComboBox>(dialog->PageWidget(OptionsDialog::General), "comboBoxWaveForm");
    EXPECT_EQ(waveform->currentText(), "RMS Amplitude");
    // Entry 0 is not the one shown at the start, so this is a real change.
    Choose(waveform, 0);
    Close(dialog, true);
    ASSERT_EQ(changed.count(), 1);
    // The first argument is the style just chosen, the same value that is stored.
    EXPECT_EQ(changed.first().at(0).toInt(), 0);
    EXPECT_EQ(changed.first().at(1).toInt(), 1);
    EXPECT_EQ(Stored("Options/AudioWaveformStyle").toInt(), 0);
}

TEST_F(SettingsPages, HiddenRowsOfThisEditionAreStillWritten)
{
    // If OK wrote the default of the hidden row instead of its loaded value, the 77 would be lost.
    QSettings().setValue("Options/SequenceObjectDefaultImageLength", 77);
    OptionsDialog* dialog = Open(OptionsDialog::General);
    QWidget* page = dialog->PageWidget(OptionsDialog::General);
    EXPECT_TRUE(Child<QWidget>(page, "spinBoxPlaneDuration")->isHidden());
    EXPECT_TRUE(Child<QWidget>(page, "checkBoxAnalytics")->isHidden());
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/SequenceObjectDefaultImageLength").toInt(), 77);
    // The test stores nothing under this key, so the true comes from the hidden box being written
    // at OK.
    EXPECT_EQ(Stored("Options/AnalyticsReportingEnabled").toBool(), true);

    // Edition 6000 shows the duration row that the fixture's edition hides.
    UseEdition(6000);
    dialog = Open(OptionsDialog::General);
    EXPECT_FALSE(Child<QWidget>(dialog->PageWidget(OptionsDialog::General), "spinBoxPlaneDuration")->isHidden());
    Close(dialog, false);
}

// ---------------------------------------------------------------- Display

TEST_F(SettingsPages, TrackSizesShowAsIndicesAndAreStoredFromAThousand)
{
    // Stored 1000 is index 0, "Small". "Extra Large" is index 3 and is stored as 1003.
    QSettings().setValue("Options/DefaultVideoTrackSize", 1000);
    OptionsDialog* dialog = Open(OptionsDialog::Display);
    auto* video = Child<QComboBox>(dialog->PageWidget(OptionsDialog::Display), "comboBoxVideoTrackHeight");
    EXPECT_EQ(video->currentText(), "Small");
    Choose(video, video->findText("Extra Large"));
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/DefaultVideoTrackSize").toInt(), 1003);
}

TEST_F(SettingsPages, MotionPathKeyFramesAreAnnouncedAtEveryOkAndLoadSoundly)
{
    // 0 and 5000 are outside the accepted range and load as 100, while 40 is kept.
    for (int stored : {0, 5000, 40}) {
        SCOPED_TRACE(stored);
        QSettings().setValue("Options/MotionPathKeyFrames", stored);
        // A new spy in each pass, so the count of one belongs to a single OK. The signal comes
        // even for 40, where nothing has changed.
        QSignalSpy announced(&document->UserPref(), &KespUserPref::MotionPathMaxKeyFramesWasChanged);
        OptionsDialog* dialog = Open(OptionsDialog::Display);
        const int shown = stored == 40 ? 40 : 100;
        EXPECT_EQ(Child<QSpinBox>(dialog->PageWidget(OptionsDialog::Display), "spinBoxMotionPathFrames")->value(),
                  shown);
        Close(dialog, true);
        ASSERT_EQ(announced.count(), 1);
        EXPECT_EQ(announced.first().at(0).toInt(), shown);
    }
}

// ---------------------------------------------------------------- Prompts & Warnings

struct PromptRow {
    // The name inside the "Options" group, without the prefix.
    const char* key;
    const char* box;
    // Any other number is the answer stored when the box gets unchecked. For those rows a checked
    // box means that there is no key.
    int unchecked; // 0: a switch, stored as false
};
// PromptRowsFollowTheGridOrder refers to these rows by index, so moving a row here means adapting
// its `order`.
const PromptRow kPrompts[] = {
    {"ShowMatchClipDialog", "checkBoxMediaMismatchPrompt", 16384},
    {"ShowAddCameraDialog", "checkBoxAdding3DCameras", 16384},
    {"ShowRemoveCameraDialog", "checkBoxRemoving3DCameras", 16384},
    {"ShowRemoveExportTasksDialog", "checkBoxRemovingExportTasks", 16384},
    {"ShowQuickTimeDialog", "checkBoxQuickTime", 0},
    {"ShowTextureSizeWarning", "checkBoxOversizedAssets", 1024},
    {"ShowGPUWarning", "checkBoxGPUWarning", 1024},
    {"ShowGPUDriverWarning", "checkBoxGPUDriverWarning", 1024},
    {"ShowProjectSettingsDialog", "checkBoxShowProjectSettings", 0},
    {"ShowImageSequenceImportDialog", "checkBoxImageSequenceImportPrompt", 16384},
};

TEST_F(SettingsPages, EveryPromptRowReadsAndWritesItsKey)
{
    // Nothing stored: every box checked; OK removes nothing and stores the two switches on.
    OptionsDialog* dialog = Open(OptionsDialog::PromptsAndWarnings);
    QWidget* page = dialog->PageWidget(OptionsDialog::PromptsAndWarnings);
    for (const PromptRow& row : kPrompts)
        EXPECT_TRUE(Child<QCheckBox>(page, row.box)->isChecked()) << row.key;
    Close(dialog, true);
    for (const PromptRow& row : kPrompts) {
        // Only the two switches leave a key behind.
        EXPECT_EQ(QSettings().contains(QString("Options/") + row.key), row.unchecked == 0) << row.key;
        if (row.unchecked == 0) {
            EXPECT_EQ(Stored(QString("Options/") + row.key).toBool(), true) << row.key;
        }
    }

    // Unchecking each box stores the prompt's own answer (or false for a switch).
    dialog = Open(OptionsDialog::PromptsAndWarnings);
    page = dialog->PageWidget(OptionsDialog::PromptsAndWarnings);
    // One of the boxes is hidden in this edition; click() toggles it all the same.
    for (const PromptRow& row : kPrompts)
        Child<QCheckBox>(page, row.box)->click();
    Close(dialog, true);
    for (const PromptRow& row : kPrompts) {
        const QVariant stored = Stored(QString("Options/") + row.key);
        if (row.unchecked)
            EXPECT_EQ(stored.toInt(), row.unchecked) << row.key;
        else
            EXPECT_EQ(stored.toBool(), false) << row.key;
    }

    // Checking them again removes the remembered answers.
    dialog = Open(OptionsDialog::PromptsAndWarnings);
    page = dialog->PageWidget(OptionsDialog::PromptsAndWarnings);
    for (const PromptRow& row : kPrompts) {
        // Seeing each box unchecked on a new page proves that the stored answers are read back,
        // before the click checks it again.
        EXPECT_FALSE(Child<QCheckBox>(page, row.box)->isChecked()) << row.key;
        Child<QCheckBox>(page, row.box)->click();
    }
    Close(dialog, true);
    // The same state as after the first OK: the switches are stored and the answers are gone.
    for (const PromptRow& row : kPrompts)
        EXPECT_EQ(QSettings().contains(QString("Options/") + row.key), row.unchecked == 0) << row.key;
}

TEST_F(SettingsPages, ARememberedNoSurvivesAnUntouchedOk)
{
    // Unchecking this box by hand would store 16384. The different number shows whether OK keeps
    // an answer given elsewhere or writes its own.
    QSettings().setValue("Options/ShowMatchClipDialog", 65536);
    QSettings().setValue("Options/ShowGPUWarning", 1024);
    OptionsDialog* dialog = Open(OptionsDialog::PromptsAndWarnings);
    EXPECT_FALSE(Child<QCheckBox>(dialog->PageWidget(OptionsDialog::PromptsAndWarnings), "checkBoxMediaMismatchPrompt")
                     ->isChecked());
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/ShowMatchClipDialog").toInt(), 65536);
    EXPECT_EQ(Stored("Options/ShowGPUWarning").toInt(), 1024);
}

TEST_F(SettingsPages, PromptRowsFollowTheGridOrder)
{
    OptionsDialog* dialog = Open(OptionsDialog::PromptsAndWarnings);
    auto* grid = Child<QGridLayout>(dialog->PageWidget(OptionsDialog::PromptsAndWarnings), "gridLayout");
    // Indices into kPrompts by grid row. The order differs from the table only in rows 5 to 7,
    // where both GPU warnings come before the oversized assets.
    const int order[] = {0, 1, 2, 3, 4, 6, 7, 5, 8, 9};
    for (int gridRow = 0; gridRow < 10; ++gridRow) {
        QLayoutItem* item = grid->itemAtPosition(gridRow, 0);
        ASSERT_TRUE(item && item->widget()) << gridRow;
        EXPECT_EQ(item->widget()->objectName(), kPrompts[order[gridRow]].box) << gridRow;
    }
    Close(dialog, false);
}

TEST_F(SettingsPages, TheHiddenProjectSettingsRowIsWrittenAndResetTurnsEveryPromptOn)
{
    // The switch is off while its row is hidden, so an OK that wrote the default would turn it on.
    QSettings().setValue("Options/ShowProjectSettingsDialog", false);
    QSettings().setValue("Options/ShowGPUWarning", 1024);
    OptionsDialog* dialog = Open(OptionsDialog::PromptsAndWarnings);
    EXPECT_TRUE(Child<QWidget>(dialog->PageWidget(OptionsDialog::PromptsAndWarnings), "checkBoxShowProjectSettings")
                    ->isHidden());
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/ShowProjectSettingsDialog").toBool(), false);

    // Reset followed by Cancel: nothing reaches the settings.
    dialog = Open(OptionsDialog::PromptsAndWarnings);
    RestoreDefaults(dialog);
    Close(dialog, false);
    EXPECT_EQ(Stored("Options/ShowGPUWarning").toInt(), 1024) << "Cancel keeps every key";

    dialog = Open(OptionsDialog::PromptsAndWarnings);
    RestoreDefaults(dialog);
    Close(dialog, true);
    // Both kinds of row end with the prompt on, the switch by a stored true and the remembered
    // answer by the removal of its key.
    EXPECT_EQ(Stored("Options/ShowProjectSettingsDialog").toBool(), true);
    EXPECT_FALSE(QSettings().contains("Options/ShowGPUWarning"));
}

// ---------------------------------------------------------------- Interface

/// Two language folders with a translation each, named as the installation's translations.
class InterfacePage : public SettingsPages {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the translations are put on top of it.
        SettingsPages::SetUp();
        for (const char* language : {"de", "fr"}) {
            ASSERT_TRUE(QDir().mkpath(m_folder.Path("Translations/") + language));
            QFile file(m_folder.Path("Translations/") + language + "/ZavoraDazezov_" + language + ".qm");
            // Opening for writing creates the file, and its being there is enough for the language
            // to be listed; it stays empty.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_paths = std::make_unique<zdtest::InstalledPaths>("Translations", m_folder.Path("Translations"));
        // Each test starts without stored options and so from the defaults.
        QSettings().remove("Options");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture goes down first, the redirected path last.
        SettingsPages::TearDown();
        QSettings().remove("Options");
        m_paths.reset();
    }

    // Declared before m_paths, so the folder outlives the object that points to it.
    zdtest::TempFolder m_folder;
    std::unique_ptr<zdtest::InstalledPaths> m_paths;
};

TEST_F(InterfacePage, ALanguageIsStoredByItsFolderAndOffersARestart)
{
    OptionsDialog* dialog = Open(OptionsDialog::Interface);
    auto* language = Child<LanguageComboBox>(dialog->PageWidget(OptionsDialog::Interface), "comboBoxOverrideLanguage");
    EXPECT_FALSE(language->isHidden());
    // The entry is looked up by its data, the folder name, so the test does not depend on the
    // order or the captions of the list. If it is missing, -1 stops the test before Choose.
    int french = -1;
    for (int i = 0; i < language->count(); ++i)
        if (language->itemData(i).toString() == "fr")
            french = i;
    ASSERT_GE(french, 0);
    Choose(language, french);
    zdtest::AnswerNextMessageBox("Restart " + QCoreApplication::applicationName() + " Later");
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/OverrideLanguage").toString(), "fr");

    // Nothing changed: no prompt (a box would stay unanswered and fail the close).
    Close(Open(OptionsDialog::Interface), true);
    // A restart put off with "Later" is not asked for again by the next OK.
    EXPECT_FALSE(document->UserPref().RestartRequired());

    dialog = Open(OptionsDialog::Interface);
    language = Child<LanguageComboBox>(dialog->PageWidget(OptionsDialog::Interface), "comboBoxOverrideLanguage");
    // Entry 0 stands for the system language.
    Choose(language, 0);
    zdtest::AnswerNextMessageBox("Restart " + QCoreApplication::applicationName() + " Later");
    Close(dialog, true);
    EXPECT_FALSE(QSettings().contains("Options/OverrideLanguage")) << "the system language removes the key";
}

TEST_F(InterfacePage, WheelScrollingLetsTheWheelChangeComboBoxesAtOnce)
{
    // The editor's style answers the wheel hint as the preference's applier tells it (start-up
    // hands the applier to the preferences).
    KespStyle style;
    // The lambda keeps a reference to the local style, so the applier has to be taken out again
    // before the test ends.
    KespUserPref::SetComboBoxScrollApplier([&style](bool on) { style.SetComboBoxWheelScrolling(on); });
    QComboBox combo;
    combo.setStyle(&style);
    combo.addItems({"a", "b", "c"});
    combo.resize(120, 24);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    const auto wheel = [&combo] {
        const QPoint centre = combo.rect().center();
        // An angle of -120 is one notch downwards, which moves a combo box that accepts the wheel
        // to its next entry.
        QWheelEvent event(centre, combo.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&combo, &event);
    };
    // The second pass builds on the first: the preference is on by then, so the same single click
    // turns it off.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        OptionsDialog* dialog = Open(OptionsDialog::Interface);
        auto* box = Child<QCheckBox>(dialog->PageWidget(OptionsDialog::Interface), "checkBoxEnableComboBoxScroll");
        EXPECT_NE(box->isChecked(), on);
        box->click();
        Close(dialog, true);
        EXPECT_EQ(KespUserPref::EnableComboBoxScroll(), on);
        // Each pass starts at the first entry, so index 1 means that the wheel worked and 0 that
        // it was ignored.
        combo.setCurrentIndex(0);
        wheel();
        EXPECT_EQ(combo.currentIndex(), on ? 1 : 0) << "no restart needed";
    }
    // Both the applier and the combo box refer to the local style and have to let go of it.
    KespUserPref::SetComboBoxScrollApplier({});
    combo.setStyle(nullptr);
}

TEST_F(InterfacePage, QuickActionsAreStoredAsSoonAsTicked)
{
    // Edition 5000 hides the quick actions row.
    UseEdition(6000);
    QSignalSpy shown(&document->UserPref(), &KespUserPref::ShowMenuBarQuickActionsWasChanged);
    OptionsDialog* dialog = Open(OptionsDialog::Interface);
    auto* box = Child<QCheckBox>(dialog->PageWidget(OptionsDialog::Interface), "checkBoxShowQuickActions");
    EXPECT_FALSE(box->isChecked());
    // This box does not wait for OK: the click itself stores the preference and sends the signal,
    // so the Cancel below has nothing to take back.
    box->click();
    EXPECT_TRUE(KespUserPref::ShowMenuBarQuickActions()) << "stored before the dialog closes";
    EXPECT_EQ(shown.count(), 1);
    Close(dialog, false);
    EXPECT_TRUE(KespUserPref::ShowMenuBarQuickActions()) << "Cancel keeps them";
}

TEST_F(InterfacePage, RowsHiddenByEditionAndWithoutTranslations)
{
    struct Row {
        int edition;
        bool translations;
        bool quickActionsHidden;
        bool languageHidden;
    };
    // The case without translations has to be last, because it deletes the folder that the others
    // need.
    const Row rows[] = {{5000, true, true, false}, {6000, true, false, false}, {6000, false, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.edition) + (row.translations ? " with" : " without") + " translations");
        if (!row.translations)
            QDir(m_folder.Path("Translations")).removeRecursively();
        UseEdition(row.edition);
        OptionsDialog* dialog = Open(OptionsDialog::Interface);
        QWidget* page = dialog->PageWidget(OptionsDialog::Interface);
        EXPECT_EQ(Child<QWidget>(page, "checkBoxShowQuickActions")->isHidden(), row.quickActionsHidden);
        EXPECT_EQ(Child<QWidget>(page, "labelShowQuickActions")->isHidden(), row.quickActionsHidden);
        // The color picker row follows the same edition rule as the quick actions.
        EXPECT_EQ(Child<QWidget>(page, "checkBoxUseNativeColorPicker")->isHidden(), row.quickActionsHidden);
        // The menu bar and theme rows are hidden in all three cases.
        EXPECT_TRUE(Child<QWidget>(page, "checkBoxUseNativeMenuBar")->isHidden());
        EXPECT_TRUE(Child<QWidget>(page, "comboBoxTheme")->isHidden());
        EXPECT_EQ(Child<QWidget>(page, "comboBoxOverrideLanguage")->isHidden(), row.languageHidden);
        Close(dialog, false);
    }
}

TEST_F(InterfacePage, RestoredDefaultsAreStoredAtOnceAndOfferARestartNextTime)
{
    // Three values away from their defaults: no language key, scaling on and wheel scrolling off.
    QSettings().setValue("Options/OverrideLanguage", "de");
    QSettings().setValue("Options/EnableHighDpiScaling", false);
    QSettings().setValue("Options/EnableComboBoxScroll", true);
    OptionsDialog* dialog = Open(OptionsDialog::Interface);
    RestoreDefaults(dialog);
    // Closed with Cancel, and still the defaults are stored: this page's reset writes at once,
    // unlike that of the display page.
    Close(dialog, false);
    EXPECT_FALSE(QSettings().contains("Options/OverrideLanguage"));
    EXPECT_EQ(Stored("Options/EnableHighDpiScaling").toBool(), true);
    EXPECT_EQ(Stored("Options/EnableComboBoxScroll").toBool(), false);
    // Cancel does not ask for the restart, so the need for one stays on record.
    EXPECT_TRUE(document->UserPref().RestartRequired());

    QString asked;
    zdtest::AnswerNextMessageBox("Restart " + QCoreApplication::applicationName() + " Later", &asked);
    // OK on a page that has nothing to do with the language brings up the prompt still due.
    Close(Open(OptionsDialog::Display), true);
    EXPECT_EQ(asked, QCoreApplication::applicationName() + " must be restarted for your changes to take effect.");
}

} // namespace
