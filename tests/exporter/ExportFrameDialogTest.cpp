/*
 * Checks how the export dialog's model works out file names and settings, how it stores and
 * restores them, and how the dialog puts them on screen. SetUp takes the name, frame, rate and
 * display format, reads the stored preferences and produces an output path; edits to rows then
 * adjust the settings, and some of them work the path out again. Preferences are shared by all the
 * tests here, so each one first clears the stored record and points the recent folder at its own
 * temporary folder. The dialog test follows the same path through the widgets, from the first
 * display to the emitted settings.
 */
#include "exportpanel/ExportFrameDialog.h"
#include "exportpanel/ExportFrameDialogModel.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "platform/KnownFolders.h"
#include "widgets/BitDepthComboBox.h"

#include "support/TempFolder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kesp::ui::exporter;
using kesp::ui::common::KespUserPref;
using Rows = ExportFrameDialogModel;

namespace {

// Creates an empty file, which is enough where a test needs just a name to be taken.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Gives each test a model whose preferences are known. The folder is declared before the model, so
// it is created first and outlives it.
class ExportFrameDialogModelTest : public ::testing::Test {
protected:
    // Runs before the test body and so before model.SetUp, which reads both preferences. An empty
    // array stands for no stored record; without this reset, a record stored by one test would
    // change the defaults seen by the next.
    void SetUp() override
    {
        KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
        KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", folder.Path());
    }

    QString FileName() const { return model.data(model.index(Rows::RowFileName, 0), Qt::DisplayRole).toString(); }
    QVariant Row(int row) const { return model.data(model.index(row, 0), Qt::DisplayRole); }
    // The assertion returns from this helper alone, so after a refused edit the failure is
    // recorded and the calling test carries on. Rows that are meant to refuse edits must call
    // setData directly.
    void Set(int row, const QVariant& value) { ASSERT_TRUE(model.setData(model.index(row, 0), value, Qt::EditRole)); }

    zdtest::TempFolder folder;
    ExportFrameDialogModel model;
};

} // namespace

TEST_F(ExportFrameDialogModelTest, FileNamesFromTheNameTheTimeAndItsDisplayFormat)
{
    // Frame 125 at 25 frames a second is exactly five seconds, hence 00;00;05;00, while display
    // format 1001 gives the bare frame number. An unknown format such as 7 leaves the time empty
    // but keeps the hyphen. Each of the nine characters not allowed in Windows file names becomes
    // a hyphen of its own.
    const struct {
        const char* name;
        int frame;
        double rate;
        int display;
        const char* expected;
    } rows[] = {
        {"Shot", 125, 25.0, 1000, "Shot-00;00;05;00.png"},
        {"Shot", 125, 25.0, 1001, "Shot-125.png"},
        {"Shot", 125, 25.0, 7, "Shot-.png"},
        {"a/b:c*d?e\"f<g>h\\i|j", 0, 30.0, 1001, "a-b-c-d-e-f-g-h-i-j-0.png"},
        {"Untitled Project", 3, 30.0, 1000, "Untitled Project-00;00;00;03.png"},
    };
    for (const auto& row : rows) {
        // The same model is set up again for each row, so nothing of the previous name or time may
        // survive a new SetUp.
        model.SetUp(row.name, row.frame, row.rate, row.display, 1000, false);
        EXPECT_EQ(FileName(), row.expected) << row.name << " " << row.display;
        EXPECT_EQ(model.Settings().outputPath, folder.Path(row.expected));
    }
}

TEST_F(ExportFrameDialogModelTest, WithOverwriteOffACounterIsAddedAndReplacedNeverDoubled)
{
    model.SetUp("Shot", 125, 25.0, 1001, 1000, false);
    EXPECT_EQ(FileName(), "Shot-125.png");
    Touch(folder.Path("Shot-125.png"));
    Set(Rows::RowOverwrite, false);
    EXPECT_EQ(FileName(), "Shot-125[2].png");
    Touch(folder.Path("Shot-125[2].png"));
    // Writing the value the row already holds still works the path out again. The existing [2] is
    // dropped before the search, so the result is [3] and not [2][2].
    Set(Rows::RowOverwrite, false);
    EXPECT_EQ(FileName(), "Shot-125[3].png");
    Set(Rows::RowOverwrite, true);
    EXPECT_EQ(FileName(), "Shot-125.png") << "overwrite on: the plain name";

    // A name that carries a counter already has it replaced.
    Touch(folder.Path("Take[7]-1.tga"));
    // The old counter is removed even from the middle of the name, and the new one goes just
    // before the extension, starting at 2 whatever the old number was. A path that is free comes
    // back as it is.
    EXPECT_EQ(ExportFrameDialogModel::FreePath(folder.Path("Take[7]-1.tga")), folder.Path("Take-1[2].tga"));
    EXPECT_EQ(ExportFrameDialogModel::FreePath(folder.Path("Free.png")), folder.Path("Free.png"));
}

TEST_F(ExportFrameDialogModelTest, EachFormatSetsChannelsAlphaDepthAndTheExtension)
{
    // Formats 1 and 4 have no alpha, so they force channels from 1 to 0 and lock the row. Format 5
    // alone unlocks the bit depth and comes in at 1001, even though SetUp below is given 1002.
    const struct {
        int format;
        int channelsBefore;
        int channels;
        bool channelsEnabled;
        int depth;
        bool depthEnabled;
        const char* alphaText;
        const char* extension;
    } rows[] = {
        {0, 1, 1, true, 1000, false, "Straight", "png"},       {1, 1, 0, false, 1000, false, "Premultiplied", "jpg"},
        {2, 1, 1, true, 1000, false, "Premultiplied", "tif"},  {3, 1, 1, true, 1000, false, "Straight", "tga"},
        {4, 1, 0, false, 1000, false, "Premultiplied", "bmp"}, {5, 1, 1, true, 1001, true, "Premultiplied", "exr"},
        {0, 0, 0, true, 1000, false, "Premultiplied", "png"},
    };
    model.SetUp("Shot", 1, 25.0, 1001, 1002, true);
    for (const auto& row : rows) {
        // Going back to format 0 unlocks the channels row, which the previous format may have
        // forced to 0, so the starting value can be set freely.
        Set(Rows::RowFormat, 0);
        Set(Rows::RowChannels, row.channelsBefore);
        // The spy is made after the preparation, so it records just the signals of the format
        // change under test.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        Set(Rows::RowFormat, row.format);
        EXPECT_EQ(Row(Rows::RowChannels).toInt(), row.channels) << row.format;
        EXPECT_EQ(Row(Rows::RowChannelsEnabled).toBool(), row.channelsEnabled) << row.format;
        EXPECT_EQ(model.Settings().colorBitDepth, row.depth) << row.format;
        EXPECT_EQ(Row(Rows::RowBitDepthEnabled).toBool(), row.depthEnabled) << row.format;
        EXPECT_EQ(Row(Rows::RowAlphaModeText).toString(), row.alphaText) << row.format;
        EXPECT_EQ(Row(Rows::RowAlphaModeVisible).toBool(), row.channels == 1) << row.format;
        EXPECT_EQ(FileName(), QStringLiteral("Shot-1.") + row.extension);
        QList<int> announced;
        // Only the first index of each signal is looked at, so a changed row must be announced by
        // itself or at the start of its range. The file name is expected each time, even when
        // format 0 replaces format 0; the channels row only when its value really changes.
        for (const QList<QVariant>& signal : changed)
            announced << signal.at(0).toModelIndex().row();
        EXPECT_TRUE(announced.contains(Rows::RowFileName)) << row.format;
        EXPECT_EQ(announced.contains(Rows::RowChannels), row.channelsBefore != row.channels) << row.format;
    }
}

TEST_F(ExportFrameDialogModelTest, ChannelsNeverRenameAndReadOnlyRowsRefuseEdits)
{
    model.SetUp("Shot", 1, 25.0, 1001, 1000, false);
    // The file appears after the path was worked out. With overwrite off a new search would now
    // give Shot-1[2].png, so the plain name below shows that no search took place.
    Touch(folder.Path("Shot-1.png"));
    Set(Rows::RowChannels, 1);
    EXPECT_EQ(FileName(), "Shot-1.png") << "a channel change keeps the path worked out before";
    EXPECT_EQ(Row(Rows::RowAlphaModeText).toString(), "Straight");
    for (int row : {int(Rows::RowFileName), int(Rows::RowChannelsEnabled), int(Rows::RowAlphaModeText),
                    int(Rows::RowAlphaModeVisible), int(Rows::RowBitDepthEnabled)})
        EXPECT_FALSE(model.setData(model.index(row, 0), 1, Qt::EditRole)) << row;
    EXPECT_FALSE(model.data(model.index(Rows::RowFormat, 0), Qt::ToolTipRole).isValid());
}

TEST_F(ExportFrameDialogModelTest, TheStoredRecordIsByteExactAndRestored)
{
    model.SetUp("Shot", 1, 25.0, 1001, 1000, false);
    Set(Rows::RowFormat, 5);
    Set(Rows::RowChannels, 1);
    // The bit depth row takes a value holding both the depth and a flag; the flag is what comes
    // back as linearColor further down.
    Set(Rows::RowBitDepth, QVariant::fromValue(kesp::ui::common::BitDepthComboBox::BitDepth("", 1002, true)));
    Set(Rows::RowReimport, 1);
    Set(Rows::RowOverwrite, true);
    model.Store();

    QByteArray expected;
    {
        // The record is built by hand, six 32-bit integers and two booleans, 26 bytes in all.
        // Order and widths are a stored format: changing either makes records already saved
        // unreadable or misread. The fixed stream version keeps the encoding apart from the
        // default of the Qt in use.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(18);
        out << qint32(0) << qint32(5) << qint32(1) << qint32(1002) << true << qint32(1) << qint32(1) << true;
    }
    EXPECT_EQ(KespUserPref::Value("Options", "ExportFrameSettings").toByteArray(), expected);
    EXPECT_EQ(KespUserPref::Value("RecentFolders", "ExportFrameDirectory").toString(), folder.Path());

    ExportFrameDialogModel again;
    // SetUp gets depth 1000 and false again, yet 1002 and true are expected below, so a stored
    // record wins over the arguments. The folder and the file name are not in the record: one has
    // its own preference, the other is worked out anew.
    again.SetUp("Shot", 1, 25.0, 1001, 1000, false);
    EXPECT_TRUE(again.StoredSettingsLoaded());
    const ExportFrameSettings& s = again.Settings();
    EXPECT_EQ(s.format, 5);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.colorBitDepth, 1002);
    EXPECT_TRUE(s.linearColor);
    EXPECT_EQ(s.alphaMode, 1);
    EXPECT_EQ(s.reimport, 1);
    EXPECT_TRUE(s.overwrite);
    EXPECT_EQ(QFileInfo(s.outputPath).fileName(), "Shot-1.exr");

    // A damaged record keeps the defaults.
    KespUserPref::SetValue("Options", "ExportFrameSettings", expected.left(9));
    ExportFrameDialogModel damaged;
    damaged.SetUp("Shot", 1, 25.0, 1001, 1000, false);
    EXPECT_FALSE(damaged.StoredSettingsLoaded());
    EXPECT_EQ(damaged.Settings().format, 0);
    EXPECT_EQ(damaged.Settings().reimport, 3);
}

TEST_F(ExportFrameDialogModelTest, AFolderThatIsGoneFallsBackToPictures)
{
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", folder.Path("gone"));
    model.SetUp("Shot", 1, 25.0, 1001, 1000, false);
    const QString pictures = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::Pictures);
    // An empty path here would leave the comparisons below with nothing real to compare.
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_EQ(model.OutputFolder(), pictures);
    // The row shows the folder with the platform's separators, while the settings keep forward
    // slashes. An edit in the displayed form must therefore be converted back, as the next two
    // lines check.
    EXPECT_EQ(Row(Rows::RowOutputFolder).toString(), QDir::toNativeSeparators(pictures));
    Set(Rows::RowOutputFolder, QDir::toNativeSeparators(folder.Path()));
    EXPECT_EQ(model.Settings().outputPath, folder.Path("Shot-1.png"));
}

TEST(ExportFrameDialog, TheFormShowsTheModelCancelEmitsNothingAndOkStoresAndEmitsOnce)
{
    zdtest::TempFolder folder;
    KespUserPref::SetValue("Options", "ExportFrameSettings", QByteArray());
    KespUserPref::SetValue("RecentFolders", "ExportFrameDirectory", folder.Path());
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    auto project = kesp::ledra::Project::Create(settings);
    document->SetProject(project);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    shot->SetCurrentFrame(125);

    {
        // The guarded pointer turns null if the dialog deletes itself on closing, and deleting
        // null does nothing, so the delete at the end of the block is right in either case.
        QPointer<ExportFrameDialog> dialog = new ExportFrameDialog(document, shot, nullptr);
        QSignalSpy exported(dialog.data(), &ExportFrameDialog::ExportFrame);
        EXPECT_EQ(dialog->windowTitle(), "Export Frame");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("lineEditFileName")->text(), "Untitled Project-00;00;05;00.png");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("lineEditOutputDirectory")->text(),
                  QDir::toNativeSeparators(folder.Path()));
        EXPECT_EQ(dialog->findChild<kesp::ui::kivo::IntegerComboBox*>("comboBoxImport")->Value(), 3);
        EXPECT_FALSE(dialog->findChild<kesp::ui::common::BitDepthComboBox*>("comboBoxColorBitDepth")->isEnabled());
        dialog->findChild<QToolButton*>("toolButtonCancel")->click();
        EXPECT_TRUE(exported.isEmpty());
        delete dialog.data();
    }
    // Cancel must leave the preference as empty as the test made it.
    EXPECT_FALSE(KespUserPref::Value("Options", "ExportFrameSettings").toByteArray().size() > 0);

    // The file name is cut at its first dot, not its last, so .v2 goes along with the extension;
    // the colon then becomes a hyphen, giving My-Shot.
    project->SetFilename(L"/somewhere/My:Shot.v2.zavpx");
    QPointer<ExportFrameDialog> dialog = new ExportFrameDialog(document, shot, nullptr);
    QSignalSpy exported(dialog.data(), &ExportFrameDialog::ExportFrame);
    ExportFrameDialogModel& model = dialog->Model();
    // The edit goes to the model and not to a widget, so the new extension in the line edit shows
    // that the form follows the model.
    model.setData(model.index(Rows::RowFormat, 0), 3, Qt::EditRole);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("lineEditFileName")->text(), "My-Shot-00;00;05;00.tga");
    dialog->show();
    // The key press needs a window that is really on screen to reach the default button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // OK is the default button: Return accepts.
    QTest::keyClick(dialog, Qt::Key_Return);
    // The signal may arrive after the key event has returned, so the test waits for it and accepts
    // exactly one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.size() == 1; }));
    const auto sent = exported.at(0).at(0).value<ExportFrameSettings>();
    EXPECT_EQ(sent.format, 3);
    EXPECT_EQ(sent.outputPath, folder.Path("My-Shot-00;00;05;00.tga"));
    EXPECT_FALSE(KespUserPref::Value("Options", "ExportFrameSettings").toByteArray().isEmpty());
    delete dialog.data();
}
