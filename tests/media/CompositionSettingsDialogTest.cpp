// "Composite Shot Properties" shown for real: its form and bindings, what OK, Cancel and
// Escape emit, the template buttons, the fog switch and the rate that keeps the length.

#include "support/BoxAnswerer.h"
#include "support/ModalDialogAnswer.h"
#include "support/QtTestEnvironment.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/CompositionSettingsDialog.h"
#include "media/CompositionSettingsDialogModel.h"
#include "media/PARListModel.h"
#include "widgets/AVTemplate.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/TemplateDialog.h"
#include "widgets/TemplateListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using Rows = CompositionSettingsDialogModel;

namespace {

// The project has 1280 x 720 and 100 frames while Shot() has 640 x 480 and 250, so a 640 or a 250
// seen in a test came from the shot and not from the project.
std::shared_ptr<Project> MakeProject()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(1280);
    settings.SetHeight(720);
    return Project::Create(settings);
}

// 250 frames at 25 per second make 10 seconds. The asset is in no project yet; a test that needs
// it listed pushes it into the project's assets itself.
std::shared_ptr<CompositionAsset> Shot(int width = 640)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(250);
    settings.SetWidth(width);
    settings.SetHeight(480);
    return CompositionAsset::Create(L"Existing", settings);
}

// A 320 x 200 user template written to the templates folder.
AVTemplate WriteUserTemplate(const QString& name)
{
    AVTemplate mine;
    // The id also names the file: the tests find it again as the id followed by ".cvt" in the user
    // templates folder. The name is what the combo box lists.
    mine.id = qvtl::QvID::Generate();
    mine.name = name;
    mine.width = 320;
    mine.height = 200;
    mine.frameRate = 25.0;
    mine.audioSampleRate = 48000;
    // The fixture does not remove this file, so a test that writes one deletes it itself. It is
    // written before Open() so that the new dialog can list it.
    mine.WriteFile();
    return mine;
}

// Each test gets a fresh project and an empty commit list. Open() shows the dialog and records
// what CommitData carries; the test then works the real widgets through Child() and checks the
// commits, the model's rows and the project's metadata.
class CompositionSettingsDialogTest : public ::testing::Test {
protected:
    void Open(const std::shared_ptr<AbstractAsset>& asset, bool makeFromAsset)
    {
        // No parent owns the dialog, and the QPointer does not own it either: it turns null once
        // the dialog is destroyed, which lets TearDown() ask whether there is still one to close.
        dialog = new CompositionSettingsDialog(project, asset, makeFromAsset, nullptr);
        // A test may call Open() more than once, so commits of the earlier dialog are dropped
        // first.
        commits.clear();
        // The lambda has no context object, so the connection lasts as long as the dialog and the
        // captured fixture must outlive it.
        QObject::connect(dialog.data(), &CompositionSettingsDialog::CommitData,
                         [this](const CompositionAssetInfo& info) { commits.push_back(info); });
        dialog->show();
        // A failed ASSERT returns from Open() only; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override
    {
        if (dialog)
            dialog->close();
        // One turn of the event loop, deferred deletes included, so a dialog that is deleted late
        // is gone before the members its lambda uses.
        QTest::qWait(0);
    }
    template <typename T>
    T* Child(const char* name) const
    {
        // Searches the whole tree below the dialog; object name and type must both match,
        // otherwise the result is null.
        return dialog->findChild<T*>(QLatin1String(name));
    }
    // click() does nothing on a disabled button, so a recorded commit also shows that OK was
    // enabled.
    void ClickOK() { Child<QToolButton>("toolButtonOK")->click(); }

    std::shared_ptr<Project> project = MakeProject();
    QPointer<CompositionSettingsDialog> dialog;
    std::vector<CompositionAssetInfo> commits;
};

TEST_F(CompositionSettingsDialogTest, FormBindsEachWidgetToItsRow)
{
    Open(nullptr, false);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("CompositionSettingsDialog"));
    EXPECT_EQ(dialog->width(), 480);
    // With minimum and maximum both at 480 the window can be made neither wider nor narrower.
    EXPECT_EQ(dialog->minimumWidth(), 480);
    EXPECT_EQ(dialog->maximumWidth(), 480);
    // Only a ceiling is checked here; a lower maximum passes as well.
    EXPECT_LE(Child<QSpinBox>("spinBoxWidth")->maximum(), 8192);
    EXPECT_LE(Child<QSpinBox>("spinBoxHeight")->maximum(), 8192);
    Rows* model = dialog->Model();
    // A change of the widget reaches its row, a change of the row reaches its widget.
    struct Binding {
        const char* widget;
        int row;
        QVariant fromRow;
        // These functions cast without a check, so each must name the real class of the widget in
        // its own table entry.
        std::function<QVariant(QWidget*)> shown;
    };
    const Binding bindings[] = {
        {"lineEditName", Rows::RowName, QStringLiteral("Shot A"),
         [](QWidget* w) { return QVariant(static_cast<QLineEdit*>(w)->text()); }},
        {"spinBoxWidth", Rows::RowWidth, 720, [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); }},
        {"spinBoxHeight", Rows::RowHeight, 404,
         [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); }},
        {"comboBoxAspectRatio", Rows::RowPixelAspect, 2,
         [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); }},
        {"comboBoxFrameRate", Rows::RowFrameRateText, QStringLiteral("50"),
         [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentText()); }},
        {"comboBoxFallOff", Rows::RowFogFalloff, 2,
         [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); }},
        {"checkBoxMotionBlurEnable", Rows::RowMotionBlurEnabled, true,
         [](QWidget* w) { return QVariant(static_cast<QCheckBox*>(w)->isChecked()); }},
        {"spinBoxMaxSamples", Rows::RowMaxSamples, 42,
         [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); }},
        {"doubleSpinBoxShutterPhase", Rows::RowShutterPhase, -45.0,
         [](QWidget* w) { return QVariant(static_cast<QDoubleSpinBox*>(w)->value()); }},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.widget);
        QWidget* widget = Child<QWidget>(b.widget);
        ASSERT_TRUE(widget);
        // The row is written through the model and the widget is read on the next line, with no
        // event loop turn in between, so the binding has to act at once.
        model->setData(model->index(b.row), b.fromRow, Qt::EditRole);
        // Both sides are compared as text, so the variant types need not agree: -45.0 reads "-45"
        // on either side, and a checked box reads "true".
        EXPECT_EQ(b.shown(widget).toString(), b.fromRow.toString());
    }
    EXPECT_EQ(Child<QLabel>("labelValueAudioSampleRate")->text(), model->Value(Rows::RowSampleRateText).toString());
    // Tab order from the name down to OK.
    QWidget* at = Child<QWidget>("lineEditName");
    for (const char* next : {"comboBoxTemplate", "toolButtonSave", "toolButtonDelete", "spinBoxDuration", "tabWidget",
                             "spinBoxWidth", "spinBoxHeight", "toolButtonMatchTimeline", "comboBoxFrameRate"}) {
        // The focus chain also holds inner parts and widgets on hidden pages, so one step may land
        // where Tab never stops. The position carries over from name to name, so a stop out of
        // place upsets the comparisons after it.
        at = at->nextInFocusChain();
        // Only what the Tab key stops at: named widgets that take focus by tabbing.
        while (at
               && (at->objectName().isEmpty() || at->objectName().startsWith(QLatin1String("qt_")) || !at->isVisible()
                   || !(at->focusPolicy() & Qt::TabFocus)))
            at = at->nextInFocusChain();
        ASSERT_TRUE(at);
        EXPECT_EQ(at->objectName().toStdString(), next);
    }
}

TEST_F(CompositionSettingsDialogTest, OkOnAnUnchangedShotEmitsNothingButRemembersTheSettings)
{
    const auto shot = Shot();
    project->Assets().All().PushBack(shot);
    Open(shot, false);
    EXPECT_EQ(Child<QLineEdit>("lineEditName")->text(), QStringLiteral("Existing"));
    ClickOK();
    EXPECT_EQ(int(commits.size()), 0);
    // OK stores the settings even though nothing was emitted: 640 is the shot's width, where the
    // project itself has 1280.
    EXPECT_EQ(project->Metadata().IntegerValue(project->Sequence()->ID(), 5000), 640);
    // Only the presence of this value is checked, not whether it is true or false.
    EXPECT_TRUE(project->Metadata().HasBooleanValue(project->Sequence()->ID(), 5018));
}

TEST_F(CompositionSettingsDialogTest, MakingFromAShotEmitsEvenUnchanged)
{
    const auto shot = Shot();
    project->Assets().All().PushBack(shot);
    // The same unchanged shot as in the test above; the last argument alone turns the silent OK
    // into one commit.
    Open(shot, true);
    ClickOK();
    ASSERT_EQ(int(commits.size()), 1);
    const auto info = commits.at(0);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.duration, 250);
}

TEST_F(CompositionSettingsDialogTest, CancelAndEscapeEmitNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Open(nullptr, false);
        // The edit gives the dialog something to lose, so the missing commit is due to leaving it
        // and not to an untouched form.
        Child<QLineEdit>("lineEditName")->setText(QStringLiteral("changed"));
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            Child<QToolButton>("toolButtonCancel")->click();
        EXPECT_EQ(int(commits.size()), 0);
        QTest::qWait(0);
        // The key that OK fills is still absent. Both passes share one project, so the second
        // check also relies on the first pass having stored nothing.
        EXPECT_FALSE(project->Metadata().HasIntegerValue(project->Sequence()->ID(), 5000));
    }
}

TEST_F(CompositionSettingsDialogTest, DeleteOnlyForUserTemplatesAndAWidthChangeShowsCustom)
{
    const AVTemplate mine = WriteUserTemplate(QStringLiteral("Mine"));
    Open(nullptr, false);
    auto* templates = Child<QComboBox>("comboBoxTemplate");
    auto* remove = Child<QToolButton>("toolButtonDelete");
    const int row = templates->findText(QStringLiteral("Mine"));
    // findText() gives -1 for an unknown name, which would mean the template was not listed.
    ASSERT_GE(row, 0);
    templates->setCurrentIndex(row);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(dialog->Model()->Value(Rows::RowWidth).toInt(), 320);
    auto* width = Child<QSpinBox>("spinBoxWidth");
    // 333 differs from the template's 320, so the form no longer matches it; the Tab that follows
    // finishes the edit as a user would.
    width->setValue(333);
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_EQ(templates->currentText(), QStringLiteral("Custom"));
    // "Custom" stands for no template file, so there is nothing to delete.
    EXPECT_FALSE(remove->isEnabled());
    QFile::remove(UserTemplatesFolder() + QLatin1Char('/') + QString::fromStdString(mine.id.ToStdString())
                  + QStringLiteral(".cvt"));
}

TEST_F(CompositionSettingsDialogTest, TemplateSaveAndDeleteFailuresShowTheirTextAndTheDialogStaysOpen)
{
    const AVTemplate mine = WriteUserTemplate(QStringLiteral("Gone Soon"));
    Open(nullptr, false);
    auto* templates = Child<QComboBox>("comboBoxTemplate");
    const int row = templates->findText(QStringLiteral("Gone Soon"));
    ASSERT_GE(row, 0);
    templates->setCurrentIndex(row);

    // Its file went behind the dialog's back: the question, then the reason.
    const QString folder = UserTemplatesFolder();
    // The combo box was filled before this, so it still offers the template and the delete button
    // can be pressed.
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + QString::fromStdString(mine.id.ToStdString())
                              + QStringLiteral(".cvt")));
    {
        zdtest::BoxAnswerer boxes(QMessageBox::Yes);
        Child<QToolButton>("toolButtonDelete")->click();
        // The texts are recorded in the order shown: the question answered with Yes, then the
        // failure.
        EXPECT_EQ(boxes.texts,
                  (QStringList{QStringLiteral("This will remove the current template.\n\n Are you sure "
                                              "you want to continue?"),
                               QStringLiteral("The template file could not be found.")}));
    }
    EXPECT_TRUE(dialog->isVisible());

    // The templates folder cannot be made: a plain file stands where it belongs.
    const QString aside = folder + QStringLiteral(".aside");
    // Whatever the folder holds is moved aside and put back below; with no folder there is nothing
    // to move and the check passes.
    ASSERT_TRUE(!QDir(folder).exists() || QDir().rename(folder, aside));
    {
        // No directory can be created under a path that a file already takes. The scope closes the
        // file before the dialog meets it.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QStringList texts;
    // The second function presses Save, which opens the modal name dialog; the first one fills
    // that in and accepts it. The result tells whether the name dialog was really met.
    const bool named = zdtest::AnswerModalDialog<TemplateDialog>(
        [](TemplateDialog* names) {
            names->NameEdit()->setText(QStringLiteral("Wide"));
            names->accept();
        },
        [&] {
            zdtest::BoxAnswerer boxes(QMessageBox::Ok);
            Child<QToolButton>("toolButtonSave")->click();
            // Copied out because the answerer ends with this function.
            texts = boxes.texts;
        });
    // The blocking file goes first, since the rename needs its path free. All this comes before
    // the checks, so the user's folder is restored whatever they find.
    QFile::remove(folder);
    if (QDir(aside).exists())
        QDir().rename(aside, folder);
    EXPECT_TRUE(named);
    EXPECT_EQ(texts, QStringList{QStringLiteral("The templates folder could not be found.")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(commits.empty());
}

TEST_F(CompositionSettingsDialogTest, FogOffDisablesItsEditorsAndKeepsTheirValues)
{
    Open(nullptr, false);
    auto* fog = Child<QCheckBox>("checkBoxFogEnable");
    auto* density = Child<QDoubleSpinBox>("doubleSpinBoxDensity");
    // Read before the switch is touched, as the value to compare with at the end.
    const double kept = dialog->Model()->Value(Rows::RowFogDensity).toDouble();
    // The data model's default shot has no fog: on, then off again.
    if (!fog->isChecked())
        fog->click();
    ASSERT_TRUE(fog->isChecked());
    EXPECT_TRUE(density->isEnabled());
    fog->click();
    for (const char* name : {"doubleSpinBoxNearClipDistance", "doubleSpinBoxFarClipDistance", "doubleSpinBoxDensity",
                             "comboBoxFallOff", "widgetColor", "toolButtonPipette"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    // Switching fog off greys the editor out but must not reset it, and the commit below carries
    // the same density although fog is off.
    EXPECT_DOUBLE_EQ(density->value(), kept);
    ClickOK();
    ASSERT_EQ(int(commits.size()), 1);
    const auto info = commits.at(0);
    EXPECT_FALSE(info.fogEnabled);
    // The commit holds a float and the row a double, so the kept value is narrowed before
    // comparing.
    EXPECT_FLOAT_EQ(info.fogDensity, float(kept));
}

TEST_F(CompositionSettingsDialogTest, EditingTheRateKeepsTheLengthInTime)
{
    const auto shot = Shot();
    project->Assets().All().PushBack(shot);
    Open(shot, false);
    auto* rate = Child<QComboBox>("comboBoxFrameRate");
    auto* duration = Child<DurationSpinBox>("spinBoxDuration");
    EXPECT_EQ(duration->value(), 250);
    rate->setFocus();
    // Focus arrives through the window system and may take a moment; without it the Tab below
    // would not leave the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->hasFocus(); }));
    // Selecting everything makes the typed 50 replace the old rate instead of joining it.
    rate->lineEdit()->selectAll();
    QTest::keyClicks(rate->lineEdit(), QStringLiteral("50"));
    QTest::keyClick(rate->lineEdit(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(dialog->Model()->Value(Rows::RowFrameRate).toDouble(), 50.0);
    // 250 frames at 25 per second last 10 seconds, and 10 seconds at 50 per second are 500 frames.
    EXPECT_EQ(duration->value(), 500);
    ClickOK();
    ASSERT_EQ(int(commits.size()), 1);
    EXPECT_EQ(commits.at(0).duration, 500);
}

} // namespace

TEST_F(CompositionSettingsDialogTest, AspectListShowsTheNinthRowOnlyForACustomRatio)
{
    auto custom = Shot();
    // This is a copy, so the changed ratio reaches the shot only through SetSettings().
    auto settings = custom->Settings();
    settings.SetPixelAspectRatio(PAR_Custom);
    settings.SetCustomPixelAspectRatio(1.7);
    custom->SetSettings(settings);
    Open(custom, false);
    auto* aspect = Child<QComboBox>("comboBoxAspectRatio");
    ASSERT_TRUE(aspect);
    EXPECT_TRUE(qobject_cast<PARListModel*>(aspect->model()));
    ASSERT_EQ(aspect->count(), 9);
    EXPECT_EQ(aspect->itemText(8), QStringLiteral("Custom (1.7)"));
    // Rows count from 0, so the ninth row has index 8.
    EXPECT_EQ(aspect->currentIndex(), 8);
    // The first dialog is closed before Open() points the QPointer at another one, as TearDown()
    // sees only the latest.
    dialog->close();
    QTest::qWait(0);

    Open(Shot(), false);
    // Looked up again because the old pointer belongs to the closed dialog.
    aspect = Child<QComboBox>("comboBoxAspectRatio");
    EXPECT_EQ(aspect->count(), 8);
    EXPECT_EQ(aspect->currentIndex(), 0);
}
