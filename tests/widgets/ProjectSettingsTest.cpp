/*
 * Drives the project settings dialog and its item model through GoogleTest: plain tests check the
 * model's arithmetic and its dataChanged signals, while fixture tests open the real dialog on a
 * document, act on its widgets and look at the project and undo stack afterwards. The fixture
 * builds a temporary installation with two templates, a 25 fps project and a sequence model. Run
 * starts the dialog's modal loop and calls the test's step from inside it. A step has to end by
 * closing the dialog, and anything that answers a nested modal window has to be armed before the
 * click that opens it.
 */
#include "dialogs/ProjectSettingsDialog.h"

#include "ModalAnswer.h"
#include "app/ScopedApplicationNames.h"
#include "commands/SetFieldCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/EditorSettingsItemModel.h"
#include "dialogs/ProjectSettingsItemModel.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "sequence/SequenceModel.h"
#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "widgets/BitDepthComboBox.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/TemplateListModel.h"
#include "widgets/TemplateManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// The fixture writes the Templates value under this key, which is how the dialog's template list
// gets the shipped files in the temporary folder.
const QString kPathsKey = "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths";

/// The rows a model reported, in order.
QList<int> ReportedRows(const QSignalSpy& spy)
{
    QList<int> rows;
    // Each recorded call is the signal's argument list, and argument 0 of dataChanged is the
    // top-left index. A signal that covers several rows is therefore listed by its first row
    // alone.
    for (const QList<QVariant>& call : spy)
        rows << call.at(0).toModelIndex().row();
    return rows;
}

TEST(EditorSettingsModel, RateTextAndLinkedSizes)
{
    EditorSettingsItemModel model;
    // The spy is attached before Load and is not cleared until after the first edit, so the exact
    // list expected below also proves that Load emits no dataChanged of its own.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ledra::AudioVideoSettings settings;
    settings.SetWidth(1920);
    settings.SetHeight(1080);
    settings.SetFrameRate(30000.0 / 1001.0);
    model.Load(settings);
    // 30000/1001 is 29.97002..., shown as 29.97, and 24000/1001 is 23.97602..., shown as 23.976.
    // The text keeps up to three decimals and drops trailing zeros, so 25.0 reads 25.
    EXPECT_EQ(model.index(EditorSettingsItemModel::RowFrameRateText).data().toString(), "29.97");
    EXPECT_EQ(EditorSettingsItemModel::FrameRateText(25.0), "25");
    EXPECT_EQ(EditorSettingsItemModel::FrameRateText(24000.0 / 1001.0), "23.976");

    EXPECT_TRUE(model.setData(model.index(EditorSettingsItemModel::RowFrameRateText), "59.94", Qt::EditRole));
    EXPECT_DOUBLE_EQ(model.FrameRate(), 59.94);
    // One edit of the text reports two rows, because the numeric rate changes with it. The lists
    // are compared element by element, so the order of the signals is fixed as well as their
    // number.
    EXPECT_EQ(ReportedRows(changed), QList<int>({5, 4}));

    changed.clear();
    EXPECT_TRUE(model.setData(model.index(EditorSettingsItemModel::RowWidth), 1280, Qt::EditRole));
    // The link holds the 16:9 ratio of the loaded size: 1280 * 1080 / 1920 = 720.
    EXPECT_EQ(model.Height(), 720);
    EXPECT_EQ(ReportedRows(changed), QList<int>({1, 0}));
    changed.clear();
    // Writing the value a row already holds returns false and emits nothing, which lets callers
    // treat true as a real change.
    EXPECT_FALSE(model.setData(model.index(EditorSettingsItemModel::RowWidth), 1280, Qt::EditRole));
    EXPECT_TRUE(changed.isEmpty());
    // Width 1000 would be a change, so the refusal here comes from the role: a write under
    // DisplayRole is not taken as an edit.
    EXPECT_FALSE(model.setData(model.index(EditorSettingsItemModel::RowWidth), 1000, Qt::DisplayRole));
}

TEST(EditorSettingsModel, TheLinkTakesItsRatioWhenSetAndPixelAspectFollows)
{
    EditorSettingsItemModel model;
    auto set = [&](int row, const QVariant& value) { return model.setData(model.index(row), value, Qt::EditRole); };
    set(EditorSettingsItemModel::RowAspectLink, false);
    set(EditorSettingsItemModel::RowWidth, 1000);
    set(EditorSettingsItemModel::RowHeight, 1000);
    set(EditorSettingsItemModel::RowAspectLink, true);
    // The link is off while the two sizes are written, otherwise the second write would move the
    // first. Switching it on takes the ratio from the sizes at that moment, 1000 / 1000 = 1.
    EXPECT_DOUBLE_EQ(model.LinkedRatio(), 1.0);
    model.RestoreDefaults();
    EXPECT_EQ(model.Width(), 1920);
    // LinkedRatio is stored and not worked out from the current size, so after a restore it can
    // differ from width divided by height until the link is set again.
    EXPECT_DOUBLE_EQ(model.LinkedRatio(), 1.0) << "restoring keeps the link's ratio";

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    set(EditorSettingsItemModel::RowPixelAspect, 3);
    // The row takes a position in the list of choices, here 3, and the model turns it into the
    // enum value. The numeric aspect row follows, so two rows are reported.
    EXPECT_EQ(model.PixelAspect(), ledra::PAR_DVPAL);
    EXPECT_DOUBLE_EQ(model.index(EditorSettingsItemModel::RowPixelAspectValue).data().toDouble(),
                     ledra::AudioVideoSettings::PARValue(ledra::PAR_DVPAL));
    EXPECT_EQ(ReportedRows(changed), QList<int>({6, 7}));
    // Text that is not a number is not refused: the write counts as a change and the duration
    // becomes 0.
    EXPECT_TRUE(set(EditorSettingsItemModel::RowDuration, "not a number"));
    EXPECT_EQ(model.Duration(), 0);
}

TEST(EditorSettingsModel, RateTextReadsTheNumberOfAListEntry)
{
    EditorSettingsItemModel model;
    // Only the leading number counts and the label in brackets is ignored. The parsed value is
    // kept as written, so the NTSC entry gives 29.97 and not 30000/1001.
    model.setData(model.index(EditorSettingsItemModel::RowFrameRateText), "25 (PAL)", Qt::EditRole);
    EXPECT_DOUBLE_EQ(model.FrameRate(), 25.0);
    model.setData(model.index(EditorSettingsItemModel::RowFrameRateText), "29.97 (NTSC)", Qt::EditRole);
    EXPECT_DOUBLE_EQ(model.FrameRate(), 29.97);
}

/// A document with a current project (1920 x 1080, 25 fps, 7500 frames), its sequence model and
/// the real undo stack; templates shipped in a temporary installation.
class ProjectSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QSettings chooses its store by the application's names, so the
        // scoped names must be in place before the two removals. Those removals give every test of
        // the fixture an Editor and Options group without saved values.
        m_names = std::make_unique<ScopedApplicationNames>();
        QSettings().remove("Editor");
        QSettings().remove("Options");
        // The machine folder is set before the key is created, so that the key and its Templates
        // value land in the temporary folder that the fixture owns.
        kesp::platform::RegistryHives::SetMachineFolder(m_folder.Path("machine"));
        kesp::platform::RegistryKey key;
        // A fatal failure in SetUp makes GoogleTest skip the test body, but TearDown still runs
        // and puts the shared state back.
        ASSERT_EQ(
            key.Create(kesp::platform::RegistryHive::LocalMachine, kPathsKey, kesp::platform::RegistryView::Default),
            kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Templates", m_folder.Path("Templates")), kesp::platform::RegistryStatus::Ok);
        QDir().mkpath(m_folder.Path("Templates/AV"));
        // The first template equals the project built below, so the dialog opens on it. The second
        // differs in size and rate, so choosing it visibly changes the fields.
        Ship("HD 1080p 25", 1920, 1080, 25);
        Ship("HD 720p 50", 1280, 720, 50);
        // The user's templates lie outside the temporary folder. They are cleared here as well as
        // in TearDown, so files left by an interrupted run cannot match the project or change the
        // file counts.
        QDir(UserTemplatesFolder()).removeRecursively();

        document->SetRenderContext(zdtest::SharedGLContext());
        ledra::AudioVideoSettings settings;
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        settings.SetFrameRate(25.0);
        // 7500 frames at 25 fps are 300 seconds, the five minutes that the duration tests count
        // from.
        settings.SetFrameCount(7500);
        project = ledra::Project::Create(settings);
        // The shot gets the project's own settings, so its audio sample rate already agrees and
        // pressing OK without a change has nothing to write to it.
        shot = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        document->SetProject(project);
        model = kesp::ui::sequence::SequenceModel::Create(document);
        stack = document->CommandProcessor().UndoStack();
    }
    void TearDown() override
    {
        // Dialogs closed without an event loop go now, before the document and project.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The memory size and the machine folder are set through static calls and would outlive
        // this fixture, so both go back here whether or not the test changed them.
        kesp::glarn::GlarnVideoMemory::SetDedicatedSizeOverride(-1);
        QDir(UserTemplatesFolder()).removeRecursively();
        kesp::platform::RegistryHives::SetMachineFolder(QString());
    }

    // Writes one template file under Templates/AV, using the name for both the file and its Name
    // element. The name goes into the XML as it is, so it must be a valid file name and hold no
    // markup characters. QByteArray::number keeps six significant digits, so 25.0 is written as 25
    // and 30000/1001 would be written as 29.97.
    void Ship(const char* name, int width, int height, double rate)
    {
        QFile file(m_folder.Path(QString("Templates/AV/%1.cvt").arg(name)));
        // A failed assert returns from Ship alone and SetUp carries on, but the failure is fatal,
        // so the test body is still skipped.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Templates><Template Version=\"0\"><SystemTemplate>1</SystemTemplate><Name>"
                   + QByteArray(name) + "</Name><Width>" + QByteArray::number(width) + "</Width><Height>"
                   + QByteArray::number(height) + "</Height><FrameRate>" + QByteArray::number(rate)
                   + "</FrameRate><PAR>0</PAR><PARValue>1</PARValue><AudioSampleRate>48000</AudioSampleRate>"
                     "</Template></Templates>");
    }

    template <class T>
    static T* Child(QWidget* dialog, const char* name)
    {
        // findChild needs both the object name and the type to match and searches nested children
        // too. A miss is recorded as a failure with the name, yet the null pointer is still
        // returned to the caller.
        T* child = dialog->findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }

    /// Runs the dialog modally; `step` acts on it once shown. True when accepted.
    static bool Run(ProjectSettingsDialog* dialog, const std::function<void(ProjectSettingsDialog*)>& step)
    {
        // The timer is started before exec, so it fires once the dialog's own event loop is
        // running. Passing the dialog as context drops the call if the dialog is destroyed first.
        // The step is copied into the lambda, while the locals it refers to stay alive because Run
        // blocks until the dialog closes.
        QTimer::singleShot(0, dialog, [dialog, step] {
            // Without the reject, a dialog that never appears would keep exec waiting and the test
            // would hang instead of failing.
            if (!QTest::qWaitForWindowExposed(dialog)) {
                ADD_FAILURE() << "the dialog was not shown";
                dialog->reject();
                return;
            }
            // The outcome of the activation is ignored on purpose: most steps only click or set
            // values. Steps that type into a field make the dialog the active window themselves.
            dialog->activateWindow();
            (void)QTest::qWaitForWindowActive(dialog);
            step(dialog);
        });
        // exec returns only when something closes the dialog, so the step must end with its OK
        // button or with reject.
        return dialog->exec() == QDialog::Accepted;
    }

    // Call this before the action that opens the box. The box runs its own modal loop inside the
    // click, so code after the click runs only once the box has been answered. When text is given
    // it receives the message shown.
    static void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
    {
        zdtest::AnswerNextMessageBox(button, text);
    }

    static QString TemplateText(ProjectSettingsDialog* dialog)
    {
        return dialog->findChild<QComboBox*>("comboBoxTemplate")->currentText();
    }

    // A question answered at once closes before the X server has mapped it, and with no window
    // manager Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage m_unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    std::unique_ptr<ScopedApplicationNames> m_names;
    // Members are destroyed in reverse order, so the document, project and model below are gone
    // before the folder with their files is removed.
    zdtest::TempFolder m_folder;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> model;
    // Owned by the document's command processor, and so valid only as long as the document lives.
    QUndoStack* stack = nullptr;
};

TEST_F(ProjectSettings, OpensOnTheMatchingTemplateAndOkWithoutChangeLeavesNoStep)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Project Settings");
    EXPECT_EQ(TemplateText(dialog), "HD 1080p 25");
    // Delete is for the user's own templates. The selected one is shipped and marked as a system
    // template, so the button stays disabled.
    EXPECT_FALSE(Child<QToolButton>(dialog, "toolButtonDelete")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(dialog, "comboBoxFrameRate")->currentText(), "25");
    EXPECT_EQ(Child<DurationSpinBox>(dialog, "spinBoxDuration")->text(), "00:05:00:00");
    // The count is compared with its value before OK. OK accepts the dialog, but with no field
    // changed it must not push an empty step that the user would have to undo.
    const int before = stack->count();
    EXPECT_TRUE(Run(dialog, [](ProjectSettingsDialog* d) { Child<QToolButton>(d, "toolButtonOK")->click(); }));
    EXPECT_EQ(stack->count(), before);
}

TEST_F(ProjectSettings, AShadowMapChangeIsOneUndoStepOfOneCommand)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    EXPECT_TRUE(Run(dialog, [](ProjectSettingsDialog* d) {
        Child<kesp::ui::kivo::IntegerScrubberSpinBox>(d, "spinBoxShadowMapSize")->setValue(4096);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Set Editor Settings");
    // The step is a parent command with one child for each field written, so fields that kept
    // their value add nothing and a single undo takes back the whole dialog.
    EXPECT_EQ(stack->command(0)->childCount(), 1);
    EXPECT_EQ(project->Settings().ShadowMapSize(), 4096);
    stack->undo();
    EXPECT_EQ(project->Settings().ShadowMapSize(), 2048);
}

TEST_F(ProjectSettings, LinearFloatColourIsTheDepthThenTheLinearFlag)
{
    EXPECT_TRUE(Run(new ProjectSettingsDialog(model, nullptr), [](ProjectSettingsDialog* d) {
        auto* depth = Child<BitDepthComboBox>(d, "comboBoxBitDepth");
        // The list's match compares depths only, so findText cannot be used.
        for (int row = 0; row < depth->count(); ++row)
            if (depth->itemText(row) == "16-bit Float - Linear Color")
                depth->setCurrentIndex(row);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    ASSERT_EQ(stack->count(), 1);
    const QUndoCommand* step = stack->command(0);
    // One list entry stands for two fields, so it gives two child commands, depth first and linear
    // flag second.
    ASSERT_EQ(step->childCount(), 2);
    // The cast is unchecked and holds only while the children at these positions are SetFieldCmd
    // objects.
    EXPECT_EQ(static_cast<const SetFieldCmd*>(step->child(0))->Field(), FieldColorBitDepth);
    EXPECT_EQ(static_cast<const SetFieldCmd*>(step->child(1))->Field(), FieldUseLinearColor);
    EXPECT_EQ(project->Settings().ColorBitDepth(), ledra::BPC_16BitFloat);
    EXPECT_TRUE(project->Settings().UseLinearColor());
}

TEST_F(ProjectSettings, ASampleRateOfAShotDifferingIsSetOnEveryOk)
{
    // This is a copy, so changing the sample rate leaves the first shot at the project's rate.
    ledra::AudioVideoSettings other = shot->Settings();
    other.SetAudioSampleRate(ledra::AudioSamplingRate_44100);
    auto odd = ledra::CompositionAsset::Create(L"Odd", other);
    project->Assets().All().PushBack(odd);
    EXPECT_TRUE(Run(new ProjectSettingsDialog(model, nullptr),
                    [](ProjectSettingsDialog* d) { Child<QToolButton>(d, "toolButtonOK")->click(); }));
    ASSERT_EQ(stack->count(), 1);
    // Nothing was edited in the dialog, yet OK brings the odd shot to the project's 48000. The
    // single child shows that the shot already at that rate gets no command.
    EXPECT_EQ(stack->command(0)->childCount(), 1);
    EXPECT_EQ(odd->Settings().AudioSampleRate(), ledra::AudioSamplingRate_48000);
}

TEST_F(ProjectSettings, TheConformComesBeforeTheLengthAndUndoRestoresAll)
{
    // At 25 fps these are 8 s, 280 s and 40 s. The new rate doubles each frame number to keep its
    // time.
    project->Sequence()->SetInPoint(200);
    project->Sequence()->SetOutPoint(7000);
    project->Sequence()->SetCurrentFrame(1000);
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    EditorSettingsItemModel* editor = dialog->EditorModel();
    EXPECT_TRUE(Run(dialog, [editor](ProjectSettingsDialog* d) {
        // The duration is set before the rate. The rate is then changed through the model while
        // its field lacks the focus, so the field keeps its count of 3000 frames, which now means
        // 60 seconds instead of 120.
        Child<DurationSpinBox>(d, "spinBoxDuration")->setValue(3000);
        editor->setData(editor->index(EditorSettingsItemModel::RowFrameRate), 50.0, Qt::EditRole);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    ASSERT_EQ(stack->count(), 1);
    const QUndoCommand* step = stack->command(0);
    QList<int> fields;
    for (int i = 0; i < step->childCount(); ++i)
        fields << static_cast<const SetFieldCmd*>(step->child(i))->Field();
    // The conform re-times the sequence to 50 fps: length 15000, in 400, out 14000, current
    // frame 2000, rate; then the 3000 frames the field shows at 50 fps, which cut the out point.
    EXPECT_EQ(fields,
              QList<int>({FieldSequenceLength, FieldSequenceInPoint, FieldSequenceOutPoint, FieldSequenceCTI,
                          FieldSequenceFrameRate, FieldSequenceLength, FieldSequenceOutPoint}));
    // A reference to the live settings, so the same name shows the new values here and the old
    // ones after the undo.
    const ledra::AudioVideoSettings& s = project->Sequence()->Settings();
    EXPECT_EQ(s.FrameCount(), 3000);
    EXPECT_DOUBLE_EQ(s.FrameRate(), 50.0);
    EXPECT_EQ(project->Sequence()->InPoint(), 400);
    // The conform moves the out point to 14000, then the new length of 3000 cuts it down. In point
    // 400 and frame 2000 lie inside that length and stay.
    EXPECT_EQ(project->Sequence()->OutPoint(), 3000);
    EXPECT_EQ(project->Sequence()->CurrentFrame(), 2000);

    // A parent command undoes its children from last to first, which matters because length and
    // out point are each written twice: the length goes 3000, 15000, 7500 and the out point 3000,
    // 14000, 7000.
    stack->undo();
    EXPECT_EQ(s.FrameCount(), 7500);
    EXPECT_DOUBLE_EQ(s.FrameRate(), 25.0);
    EXPECT_EQ(project->Sequence()->InPoint(), 200);
    EXPECT_EQ(project->Sequence()->OutPoint(), 7000);
    EXPECT_EQ(project->Sequence()->CurrentFrame(), 1000);
}

TEST_F(ProjectSettings, ARateChangeReTimesTheClipsAndTransitionsInOneStep)
{
    auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 64, 36, 1.0);
    project->Assets().All().PushBack(plane);
    const auto& track = project->Sequence()->VideoTracks().front();
    auto clip = ledra::AssetVisualObject::Create(plane);
    // From 25 to 50 fps all the numbers set here double: the clip's 10 to 20 becomes 20 to 40, its
    // instance start 4 becomes 8, and the transition's length 6 and start -6 become 12 and -12,
    // sign kept.
    clip->SetFrames(10, 20);
    clip->AssetInstance()->SetInstanceStart(4);
    track->InsertObject(clip);
    AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    const auto fade = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, -6);
    track->AddTransition(fade, clip, nullptr);
    // The clip and transition were put into the track directly and not through the model, so the
    // model is reset before the dialog works with it.
    model->Reset();
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    EditorSettingsItemModel* editor = dialog->EditorModel();
    EXPECT_TRUE(Run(dialog, [editor](ProjectSettingsDialog* d) {
        editor->setData(editor->index(EditorSettingsItemModel::RowFrameRate), 50.0, Qt::EditRole);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    // However many clips and transitions are re-timed, they share one step with the rate, so a
    // single undo cannot leave clips at one rate and the sequence at another.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(clip->StartFrame(), 20);
    EXPECT_EQ(clip->EndFrame(), 40);
    EXPECT_EQ(clip->AssetInstance()->InstanceStart(), 8);
    EXPECT_EQ(fade->Length(), 12);
    EXPECT_EQ(fade->RelativeStartFrame(), -12);
    stack->undo();
    EXPECT_EQ(clip->StartFrame(), 10);
    EXPECT_EQ(clip->EndFrame(), 20);
    EXPECT_EQ(clip->AssetInstance()->InstanceStart(), 4);
    EXPECT_EQ(fade->Length(), 6);
    EXPECT_EQ(fade->RelativeStartFrame(), -6);
    EXPECT_DOUBLE_EQ(project->Sequence()->Settings().FrameRate(), 25.0);
}

TEST_F(ProjectSettings, ARateChangeAloneKeepsTheDurationAndReTimesInAndOutPoints)
{
    // Each rate to the next and back again, picked in the focused rate field as the user does.
    const double rates[] = {23.976, 25.0, 29.97, 30.0, 50.0, 60.0, 30.0, 29.97, 25.0, 23.976};
    const char* texts[] = {"23.976", "25", "29.97", "30", "50", "60", "30", "29.97", "25", "23.976"};
    // Durations are counted in whole frames per second: 23.976 counts as 24 and 29.97 as 30.
    const auto nominal = [](double rate) { return int(std::lround(rate)); };
    // Stops one short of the end because each pass reads entry i as the old rate and entry i + 1
    // as the new one. The texts array must stay in step with the rates.
    for (size_t i = 0; i + 1 < std::size(rates); ++i) {
        const double from = rates[i];
        const double to = rates[i + 1];
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        // Five minutes; in at one minute, out at four, the playhead at two (in frames of `from`).
        stack->clear();
        ledra::AudioVideoSettings& settings = project->Sequence()->Settings();
        // The starting state is written straight into the sequence, so it leaves no undo step and
        // does not depend on the result of the previous pass.
        settings.SetFrameRate(from);
        settings.SetFrameCount(300 * nominal(from));
        project->Sequence()->SetInPoint(60 * nominal(from));
        project->Sequence()->SetOutPoint(240 * nominal(from));
        project->Sequence()->SetCurrentFrame(120 * nominal(from));

        auto* dialog = new ProjectSettingsDialog(model, nullptr);
        QString before;
        QString after;
        EXPECT_TRUE(Run(dialog, [&](ProjectSettingsDialog* d) {
            auto* duration = Child<DurationSpinBox>(d, "spinBoxDuration");
            before = duration->text();
            auto* rate = Child<QComboBox>(d, "comboBoxFrameRate");
            QApplication::setActiveWindow(d);
            rate->setFocus();
            // Selecting the old text makes the typed rate replace it. The Tab that follows moves
            // the focus away and commits the rate, so the duration must be read after it.
            rate->lineEdit()->selectAll();
            QTest::keyClicks(rate, texts[i + 1]);
            QTest::keyClick(rate, Qt::Key_Tab);
            after = duration->text();
            Child<QToolButton>(d, "toolButtonOK")->click();
        }));
        EXPECT_EQ(after, before);
        EXPECT_DOUBLE_EQ(settings.FrameRate(), to);
        // The length follows the nominal rates and not the exact ones. From 25 to 29.97 the 7500
        // frames become 9000, still five minutes in the field, where exact scaling would give
        // 8991.
        EXPECT_EQ(settings.FrameCount(), 300 * nominal(to));
        // The out point is rounded to the nearest frame; the in point and the playhead are cut
        // to the frame that shows at their time.
        const auto retimed = [from, to](int frames) { return int(std::llround(frames / from * to)); };
        // From 25 to 29.97 the in point 1500 gives 1798.2 and is cut to 1798, and the playhead
        // 3000 gives 3596.4 and is cut to 3596. The out point 6000 gives 7192.8 and is rounded up
        // to 7193.
        const auto cut = [from, to](int frames) { return int(frames / from * to); };
        EXPECT_EQ(project->Sequence()->InPoint(), cut(60 * nominal(from)));
        // The out point may not pass the new length. At four minutes out of five the limit is not
        // reached here: 7193 against 9000 for 25 to 29.97.
        EXPECT_EQ(project->Sequence()->OutPoint(), std::min(retimed(240 * nominal(from)), 300 * nominal(to)));
        EXPECT_EQ(project->Sequence()->CurrentFrame(), cut(120 * nominal(from)));
    }
}

TEST_F(ProjectSettings, TypingAWidthMovesTheLinkedHeightOnly)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    int linkedHeight = 0, unlinkedHeight = 0;
    EXPECT_FALSE(Run(dialog, [&](ProjectSettingsDialog* d) {
        auto* width = Child<kesp::ui::kivo::IntegerScrubberSpinBox>(d, "spinBoxVideoWidth");
        auto* height = Child<kesp::ui::kivo::IntegerScrubberSpinBox>(d, "spinBoxVideoHeight");
        auto* link = Child<QToolButton>(d, "toolButtonScaleLinked");
        EXPECT_TRUE(link->isChecked());
        // Typed text commits when the box loses the focus: the dialog must be the active window
        // (tests share one X server).
        QApplication::setActiveWindow(d);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "1280");
        QTest::keyClick(width, Qt::Key_Tab);
        linkedHeight = height->value();
        // Switches the link off. Width 1000 must then leave the height at 720; with the link on it
        // would have moved to about 562.
        link->click();
        QApplication::setActiveWindow(d);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "1000");
        QTest::keyClick(width, Qt::Key_Tab);
        unlinkedHeight = height->value();
        d->reject();
    }));
    EXPECT_EQ(linkedHeight, 720);
    EXPECT_EQ(unlinkedHeight, 720);
    EXPECT_EQ(project->Sequence()->Settings().Width(), 1920) << "Cancel writes nothing";
}

TEST_F(ProjectSettings, SwitchingTheLinkOnLimitsTheSizesByTheRatio)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    auto* width = Child<kesp::ui::kivo::IntegerScrubberSpinBox>(dialog, "spinBoxVideoWidth");
    auto* height = Child<kesp::ui::kivo::IntegerScrubberSpinBox>(dialog, "spinBoxVideoHeight");
    // Mesa's limit is at least 16384, so 8192 caps it.
    EXPECT_EQ(width->minimum(), 2);
    // With the link on, each box is limited so that the other stays in range. At 16:9 a width of
    // 8192 gives a height of 4608, which becomes the height's maximum, and a height of 1 needs a
    // width of about 1.8, so the width starts at 2.
    EXPECT_EQ(width->maximum(), 8192);
    EXPECT_EQ(height->minimum(), 1);
    EXPECT_EQ(height->maximum(), 4608);
    EditorSettingsItemModel* editor = dialog->EditorModel();
    editor->setData(editor->index(EditorSettingsItemModel::RowAspectLink), false, Qt::EditRole);
    // With the link off the sizes no longer restrict each other, so the height gets the full 8192
    // and the width may go down to 1.
    EXPECT_EQ(height->maximum(), 8192);
    EXPECT_EQ(width->minimum(), 1);
    // This dialog was never run, so no event loop of its own handles its deletion. TearDown
    // delivers that before the document goes.
    dialog->reject();
}

TEST_F(ProjectSettings, TemplatesFillTheFieldsAndFollowThem)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    auto* box = Child<QComboBox>(dialog, "comboBoxTemplate");
    auto* duration = Child<DurationSpinBox>(dialog, "spinBoxDuration");
    EditorSettingsItemModel* editor = dialog->EditorModel();
    box->setCurrentIndex(box->findText("HD 720p 50"));
    EXPECT_EQ(editor->Width(), 1280);
    EXPECT_EQ(editor->Height(), 720);
    EXPECT_DOUBLE_EQ(editor->FrameRate(), 50.0);
    EXPECT_TRUE(editor->AspectLink());
    EXPECT_DOUBLE_EQ(editor->LinkedRatio(), 1280.0 / 720.0);
    // The template changes the rate but not the frame count, so the same 7500 frames now last 150
    // seconds.
    EXPECT_EQ(duration->value(), 7500) << "without a remembered duration the frame count stays";
    EXPECT_FALSE(Child<QToolButton>(dialog, "toolButtonDelete")->isEnabled());

    editor->setData(editor->index(EditorSettingsItemModel::RowWidth), 1000, Qt::EditRole);
    EXPECT_EQ(box->currentText(), "Custom");
    // The link goes off first, otherwise writing the height would move the width again. The
    // template is found although its choice had switched the link on, so the link's state is not
    // part of the match.
    editor->setData(editor->index(EditorSettingsItemModel::RowAspectLink), false, Qt::EditRole);
    editor->setData(editor->index(EditorSettingsItemModel::RowWidth), 1920, Qt::EditRole);
    editor->setData(editor->index(EditorSettingsItemModel::RowHeight), 1080, Qt::EditRole);
    editor->setData(editor->index(EditorSettingsItemModel::RowFrameRate), 25.0, Qt::EditRole);
    EXPECT_EQ(box->currentText(), "HD 1080p 25");
    dialog->reject();
}

TEST_F(ProjectSettings, AFocusedRateFieldKeepsTheDurationsTime)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    int frames = 0;
    Run(dialog, [&](ProjectSettingsDialog* d) {
        auto* rate = Child<QComboBox>(d, "comboBoxFrameRate");
        // Qt's own active window, not the X server's focus, which parallel tests may hold.
        QApplication::setActiveWindow(d);
        rate->setFocus();
        EXPECT_TRUE(rate->hasFocus());
        rate->lineEdit()->selectAll();
        QTest::keyClicks(rate, "50");
        QTest::keyClick(rate, Qt::Key_Tab);
        // With the rate field focused the time is kept and the frames follow: 7500 / 25 * 50 =
        // 15000. A rate set without that focus keeps the frame count instead.
        frames = Child<DurationSpinBox>(d, "spinBoxDuration")->value();
        d->reject();
    });
    EXPECT_EQ(frames, 15000) << "five minutes at 50 fps";
}

TEST_F(ProjectSettings, AUserTemplateIsSavedSelectedAndDeleted)
{
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    EditorSettingsItemModel* editor = dialog->EditorModel();
    // A width that neither shipped template has, so the list shows Custom and the saved template
    // can match only itself.
    editor->setData(editor->index(EditorSettingsItemModel::RowWidth), 1000, Qt::EditRole);
    auto* box = Child<QComboBox>(dialog, "comboBoxTemplate");
    auto* remove = Child<QToolButton>(dialog, "toolButtonDelete");
    Run(dialog, [&](ProjectSettingsDialog* d) {
        // Clicking Save blocks in the name dialog's modal loop, so the typing is scheduled first
        // and runs inside that loop.
        QTimer::singleShot(0, [] {
            QWidget* named = nullptr;
            // The assignment is part of the condition, so every retry asks again for the active
            // modal widget. Until the name dialog opens, that widget can still be the settings
            // dialog, hence the check of its object name.
            QTRY_VERIFY_WITH_TIMEOUT(
                (named = QApplication::activeModalWidget()) && named->objectName() == "CreateTemplateDialog", 10000);
            auto* edit = named->findChild<QLineEdit*>("lineEditName");
            edit->selectAll();
            QTest::keyClicks(edit, "Wide");
            named->findChild<QToolButton*>("toolButtonOK")->click();
        });
        Child<QToolButton>(d, "toolButtonSave")->click();
        EXPECT_EQ(box->currentText(), "Wide");
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_EQ(QDir(UserTemplatesFolder()).entryList(QDir::Files).size(), 1);

        AnswerNextBox(QMessageBox::Yes);
        remove->click();
        // With the saved template gone the fields still hold width 1000, so the list falls back to
        // Custom and Delete is disabled.
        EXPECT_EQ(box->currentText(), "Custom");
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_TRUE(QDir(UserTemplatesFolder()).entryList(QDir::Files).isEmpty());
        d->reject();
    });
}

TEST_F(ProjectSettings, TheVideoMemoryQuestionGuardsLargeFloatProjects)
{
    kesp::glarn::GlarnVideoMemory::SetDedicatedSizeOverride(512);
    // The size is written to the project before the dialog is built, so the dialog opens above
    // full HD and the bit depth is the only field the step changes.
    project->Sequence()->Settings().SetWidth(3840);
    project->Sequence()->Settings().SetHeight(2160);
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    QString asked;
    EXPECT_TRUE(Run(dialog, [&asked](ProjectSettingsDialog* d) {
        Child<BitDepthComboBox>(d, "comboBoxBitDepth")
            ->SetCurrentBitDepth(BitDepthComboBox::BitDepth("16-bit Float", 1001, false));
        // Answering No still closes the dialog as accepted, so Run returns true. Only the empty
        // undo stack and the unchanged bit depth show that nothing was applied.
        AnswerNextBox(QMessageBox::No, &asked);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    EXPECT_TRUE(asked.contains("16-bit or 32-bit color bit depth"));
    EXPECT_EQ(stack->count(), 0) << "No applies nothing";
    EXPECT_EQ(project->Settings().ColorBitDepth(), ledra::BPC_8BitInteger);
}

TEST_F(ProjectSettings, AtFullHdLittleVideoMemoryAsksNothing)
{
    // The same small memory and an even deeper float format, but at 1920 x 1080, raise no
    // question. No answer is armed, so a box appearing here would block the click.
    kesp::glarn::GlarnVideoMemory::SetDedicatedSizeOverride(512);
    EXPECT_TRUE(Run(new ProjectSettingsDialog(model, nullptr), [](ProjectSettingsDialog* d) {
        Child<BitDepthComboBox>(d, "comboBoxBitDepth")
            ->SetCurrentBitDepth(BitDepthComboBox::BitDepth("32-bit Float", 1002, false));
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    EXPECT_EQ(project->Settings().ColorBitDepth(), ledra::BPC_32BitFloat);
}

TEST_F(ProjectSettings, ATemplateThatCannotBeWrittenShowsWhyAndTheDialogStays)
{
    // The user's templates folder is taken by a file.
    QDir().mkpath(QFileInfo(UserTemplatesFolder()).path());
    {
        // The inner scope closes the file before the dialog starts. SetUp has removed the folder,
        // so the path is free for a file, which then prevents a folder of that name from being
        // made.
        QFile blocker(UserTemplatesFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    QString shown;
    bool stillOpen = false;
    EXPECT_FALSE(Run(dialog, [&](ProjectSettingsDialog* d) {
        QTimer::singleShot(0, [&shown] {
            QWidget* named = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (named = QApplication::activeModalWidget()) && named->objectName() == "CreateTemplateDialog", 10000);
            // The error box opens from the name dialog's OK, so its answer is armed here, between
            // finding that dialog and clicking the button.
            AnswerNextBox(QMessageBox::Ok, &shown);
            named->findChild<QToolButton*>("toolButtonOK")->click();
        });
        Child<QToolButton>(d, "toolButtonSave")->click();
        stillOpen = d->isVisible();
        EXPECT_EQ(TemplateText(d), "HD 1080p 25") << "the list as it was";
        d->reject();
    }));
    // The removal in TearDown works on folders and would leave this file in place, blocking the
    // user's templates for later tests.
    QFile::remove(UserTemplatesFolder());
    EXPECT_EQ(shown, "The templates folder could not be found.");
    EXPECT_TRUE(stillOpen);
}

TEST_F(ProjectSettings, RestoreDefaultsChangesOnlyItsTab)
{
    // Written before the dialog is built. The stored values differ from the project's, so each
    // check can tell a restored field from one that was left alone.
    QSettings settings;
    settings.setValue("Editor/Width", 1280);
    settings.setValue("Editor/Height", 720);
    settings.setValue("Options/ShadowMapSize", 1024);
    auto* dialog = new ProjectSettingsDialog(model, nullptr);
    Child<QToolButton>(dialog, "toolButtonEditorDefaults")->click();
    EXPECT_EQ(dialog->EditorModel()->Width(), 1280);
    // Restoring the editor tab leaves the shadow map at the project's 2048 although 1024 is
    // stored. It changes only with the rendering tab's own button below.
    EXPECT_EQ(Child<kesp::ui::kivo::IntegerScrubberSpinBox>(dialog, "spinBoxShadowMapSize")->value(), 2048);
    Child<QToolButton>(dialog, "toolButtonRenderingDefaults")->click();
    // The expected size is read from the preference itself, so the check holds for whatever value
    // the preference makes of the stored one.
    EXPECT_EQ(Child<kesp::ui::kivo::IntegerScrubberSpinBox>(dialog, "spinBoxShadowMapSize")->value(),
              KespUserPref::ShadowMapSize());
    EXPECT_EQ(project->Sequence()->Settings().Width(), 1920) << "nothing is written before OK";
    dialog->reject();
}

TEST_F(ProjectSettings, ANewProjectIsWrittenDirectly)
{
    ledra::AudioVideoSettings settings;
    settings.SetWidth(640);
    settings.SetHeight(480);
    settings.SetFrameRate(30.0);
    auto fresh = ledra::Project::Create(settings);
    // This project is not the document's current one. It is handed to the dialog separately, which
    // also changes the window title.
    auto* dialog = new ProjectSettingsDialog(model, fresh, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "New Project Settings");
    EditorSettingsItemModel* editor = dialog->EditorModel();
    EXPECT_TRUE(Run(dialog, [editor](ProjectSettingsDialog* d) {
        editor->setData(editor->index(EditorSettingsItemModel::RowFrameRate), 25.0, Qt::EditRole);
        Child<kesp::ui::kivo::IntegerScrubberSpinBox>(d, "spinBoxShadowMapSize")->setValue(1024);
        Child<QToolButton>(d, "toolButtonOK")->click();
    }));
    // OK writes the values straight into the new project, so the document's undo history gets no
    // step for a project it does not hold.
    EXPECT_EQ(stack->count(), 0);
    EXPECT_DOUBLE_EQ(fresh->Sequence()->Settings().FrameRate(), 25.0);
    EXPECT_EQ(fresh->Settings().ShadowMapSize(), 1024);
    EXPECT_EQ(shot->Settings().AudioSampleRate(), ledra::AudioSamplingRate_48000);
}

} // namespace
