// The media panel and its tree on a real document and undo stack, shown under Xvfb.

#include "support/BoxAnswerer.h"
#include "support/ContextMenuPick.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"
#include "support/WriteZip.h"

#include "commands/SetFieldCmd.h"
#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "media/AbstractMediaWidget.h"
#include "media/AssetEditing.h"
#include "media/CompositionAssetTreeWidget.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaRecordMenu.h"
#include "media/MediaTreeWidget.h"
#include "media/MediaWidgetModel.h"
#include "media/Model3DAssetTreeWidget.h"
#include "media/PlaneSettingsDialog.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "prerender/PreRenderManager.h"
#include "prerender/PreRenderTask.h"
#include "prerender/ProgressLabels.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "projectio/CompositeShotExport.h"
#include "projectio/MediaHandler.h"
#include "widgets/AssetPreRenderMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

// ZD_TEST_DATA_DIR has to be a string literal macro, because the "/" is joined to it at compile
// time inside QStringLiteral. Fixture("still.png") gives that folder followed by "/still.png".
// Nothing here checks that the file exists, so a misspelt name shows up later, as an asset whose
// file is missing.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// Makes a blue solid asset of 32 x 16 that belongs to nothing yet. It gets a row in the bin only
// after File() has placed it before the panel is built, or after AssetUtilities::RegisterAsset has
// filed it by command.
std::shared_ptr<SolidAsset> Plane(const wchar_t* name)
{
    return SolidAsset::Create(name, KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
}

/// The settings of a small composite shot.
CompositionAssetInfo ShotInfo(const wchar_t* name, int width = 32, int height = 16, int duration = 10)
{
    // Fields that are not set here, such as the frame rate, fog and motion blur, keep the defaults
    // of CompositionAssetInfo. Tests that care about them set them on the returned value.
    CompositionAssetInfo info;
    info.name = name;
    info.width = width;
    info.height = height;
    info.duration = duration;
    return info;
}

// Gives each test a fresh document, project and media model. The bin starts with the folder
// "Shots" (holding the empty folder "Inner" and "a plane"), then "b plane" and the composite shot
// "Shot" at the top, so the item count begins at 3: folders and the hidden plane are not counted.
// The panel is left unbuilt, so a test can add assets first and have them loaded with the rest.
class MediaPanelTest : public ::testing::Test {
protected:
    // The project is filled before the document takes it and before the model is created, so none
    // of this content passes through a command: the undo stack starts without steps from the
    // set-up.
    void SetUp() override
    {
        AudioVideoSettings settings;
        // 25 frames per second and 100 frames make four seconds. "Shot" is created from the same
        // settings, which is where the "00:00:04:00 @ 25fps" in its row's description comes from.
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        folder = BinFolder::Create(L"Shots");
        inner = BinFolder::Create(L"Inner");
        folder->AppendFolder(inner);
        project->Bin()->AppendFolder(folder);
        File(nullptr, Plane(L"b plane"));
        File(folder, Plane(L"a plane"));
        shot = CompositionAsset::Create(L"Shot", settings);
        File(nullptr, shot);
        auto hidden = Plane(L"hidden");
        hidden->SetHidden(true);
        // The hidden plane goes into the project's asset list but into no bin folder. It makes
        // Assets().Count() one larger than the number of asset rows, which is why tests compare
        // counts before and after and don't use fixed totals.
        project->Assets().All().PushBack(hidden);
        document->SetProject(project);
        model = MediaModel::Create(document);
    }
    // The panel goes first, while the model and the document are still there. QUndoStack::clear()
    // then deletes the commands without undoing them, so the project is not walked back while it
    // is being torn down.
    void TearDown() override
    {
        panel.reset();
        document->CommandProcessor().UndoStack()->clear();
        // The search field's clear button fades through an animation that deletes itself once
        // done: let it finish before the test ends.
        QTest::qWait(400);
    }

    // Files an asset without a command and without a message: there is no undo step, and a panel
    // that is already built gets no row from it. Call it before Build(), or send an InsertMsg
    // afterwards. A null folder means the top of the bin. The asset is appended to the project's
    // list, so All()[count before] finds it.
    void File(const std::shared_ptr<BinFolder>& into, const std::shared_ptr<AbstractAsset>& asset)
    {
        (into ? into : project->Bin())->AppendAsset(asset);
        project->Assets().All().PushBack(asset);
    }

    // Building the panel is the load of the tree, so whatever should count as already there must
    // be filed before this call. A failed ASSERT in this helper leaves the helper but not the test
    // that called it.
    void Build()
    {
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Valid only after Build() or BuildWithKeys(), since it goes through the panel pointer.
    MediaTreeWidget* Tree() const { return panel->Tree(); }
    // Reads the value stored in the project's metadata, not the state of a control. A test that
    // clicks a button and then checks Setting() thus proves that the edit reached the project.
    int Setting(int key) const { return project->Metadata().IntegerValue(project->ID(), key); }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }

    // Members are destroyed in reverse order of declaration, so the fixture's reference to the
    // document is let go after those to the model and the project. Keep it first.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<BinFolder> folder;
    std::shared_ptr<BinFolder> inner;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaModel> model;
    // Owned here so that a test can destroy the panel half way with reset() and look at what is
    // left without it.
    std::unique_ptr<MediaPanelWidget> panel;
    // A file dialog closed at once: without a window manager the X server refuses the focus
    // hand-back to a window that is no longer mapped.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
};

TEST_F(MediaPanelTest, ANewProjectOpensGroupedByFolderByNameAscendingInPreviewMode)
{
    // Names sort by the locale's collation, numbers by value.
    const QLocale previous;
    // The default locale is process-wide. It is fixed while the rows are created, so that the
    // expected order does not depend on the machine, and put back straight after for the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    File(nullptr, Plane(L"b plane 10"));
    File(nullptr, Plane(L"b plane 9"));
    Build();
    QLocale::setDefault(previous);
    EXPECT_EQ(panel->findChild<QComboBox*>("comboBoxGroupBy")->currentText(), QString("Group By: Folder"));
    EXPECT_EQ(panel->findChild<QComboBox*>("comboBoxArrangeBy")->currentText(), QString("Arrange By: Name"));
    // A checked sort button means ascending, which the project stores as 0 under key 4603. After
    // one click the button is unchecked and the stored value is 1.
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonSortOrder")->isChecked());
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonFileListLarge")->isChecked());
    EXPECT_FALSE(panel->findChild<QToolButton*>("toolButtonFileListSmall")->isChecked());
    // The five are "a plane", "b plane", "b plane 9", "b plane 10" and "Shot". The two folders are
    // not items.
    EXPECT_EQ(panel->findChild<QLabel*>("labelMediaItems")->text(), QString("5 item(s)")); // the hidden one not
    struct Row {
        int key;
        int value;
    };
    // The values a project answers before any control has been touched. Other tests here change
    // these keys through the controls and read them back with Setting().
    for (const Row& row : {Row{4600, 1001}, Row{4601, 1000}, Row{4602, 1001}, Row{4603, 0}})
        EXPECT_EQ(Setting(row.key), row.value) << row.key;

    // Folder layout: the groups are hidden and empty, assets sit in their folders.
    for (int kind : {1401, 1402, 1403, 1404, 1405, 1408}) {
        // The six group folders exist in the folder layout too. They stay in the tree as hidden
        // top-level rows, so switching the grouping moves asset rows and shows or hides folders
        // without creating anything.
        ASSERT_TRUE(Tree()->GroupFolder(kind));
        EXPECT_TRUE(Tree()->GroupFolder(kind)->isHidden());
        EXPECT_EQ(Tree()->GroupFolder(kind)->childCount(), 0);
    }
    const auto planeInFolder = folder->Assets().front();
    EXPECT_EQ(Tree()->ItemForID(planeInFolder->ID())->parent(), Tree()->ItemForID(folder->ID()));
    EXPECT_EQ(Tree()->AssetRowCount(), 5);
    // Folders come first, then assets by name.
    auto* top = Tree()->invisibleRootItem();
    QStringList order;
    // The hidden group folders are children of the invisible root as well, so the walk has to skip
    // hidden rows. Otherwise six extra names would appear in the list.
    for (int i = 0; i < top->childCount(); ++i)
        if (!top->child(i)->isHidden())
            order << static_cast<TreeWidgetItem*>(top->child(i))->data(0, Qt::UserRole).toString();
    // "b plane 9" before "b plane 10" shows that digits compare by value: as plain text, "1" would
    // come before "9" and the two would change places. "Shots" leads because folders come before
    // assets, not because of its name.
    EXPECT_EQ(order, (QStringList{"Shots", "b plane", "b plane 9", "b plane 10", "Shot"}));
}

TEST_F(MediaPanelTest, SettingsEditsAreStoredAndRegroupingKeepsTheRowWidgets)
{
    Build();
    const auto planeInFolder = folder->Assets().front();
    AbstractMediaWidget* widget = Tree()->RowWidget(planeInFolder->ID());
    ASSERT_TRUE(widget);
    // This text is only a mark on the widget: the rename is never finished, so the asset keeps its
    // name. If regrouping destroyed the row widget and made a new one, the mark would be gone.
    widget->NameEditor()->setText("kept state");

    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    // QComboBox emits activated() only when the user picks an entry, not on setCurrentIndex(). The
    // test therefore sets the index and emits the signal itself, and both lines are needed to
    // stand for one choice.
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    // Entry 0 groups by media type and is stored as 1000 under key 4602. Entry 1, by folder, is
    // stored as 1001.
    EXPECT_EQ(Setting(4602), 1000);
    EXPECT_FALSE(Tree()->GroupFolder(1403)->isHidden());
    // In the media-type layout a bin folder's row is hidden but kept, so the way back needs no new
    // rows. "a plane" moves from "Shots" to the group of planes (1403), and the shot goes to 1404.
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isHidden());
    EXPECT_EQ(Tree()->ItemForID(planeInFolder->ID())->parent(), Tree()->GroupFolder(1403));
    EXPECT_EQ(Tree()->ItemForID(shot->ID())->parent(), Tree()->GroupFolder(1404));
    EXPECT_EQ(Tree()->RowWidget(planeInFolder->ID()), widget);
    EXPECT_EQ(widget->NameEditor()->text(), QString("kept state"));
    // The media-type layout has no current folder. Code that files new assets gets null here and
    // files at the top of the bin.
    EXPECT_EQ(Tree()->CurrentFolder(), nullptr);

    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    EXPECT_EQ(Tree()->ItemForID(planeInFolder->ID())->parent(), Tree()->ItemForID(folder->ID()));
    EXPECT_EQ(Tree()->RowWidget(planeInFolder->ID()), widget);

    panel->findChild<QToolButton*>("toolButtonFileListSmall")->click();
    EXPECT_EQ(Setting(4600), 1000);
    EXPECT_FALSE(panel->findChild<QToolButton*>("toolButtonFileListLarge")->isChecked());
    // In the small list a row is 23 pixels high, against 68 in preview mode. isVisibleTo(widget)
    // asks whether the thumbnail would be shown if its row were, so the answer holds even though
    // this row sits in a collapsed folder and is not on screen.
    EXPECT_EQ(widget->height(), 23);
    EXPECT_FALSE(widget->Thumbnail()->isVisibleTo(widget));

    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    EXPECT_EQ(Setting(4603), 1);
}

TEST_F(MediaPanelTest, AnInsertAfterTheLoadOpensItsCollapsedAncestorsButTheLoadOpensNone)
{
    // Filed before the load, this plane gives both folders something to open for. The checks after
    // Build() show that the load still leaves them closed.
    File(inner, Plane(L"deep"));
    Build();
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isExpanded());
    EXPECT_FALSE(Tree()->ItemForID(inner->ID())->isExpanded());
    EXPECT_FALSE(folder->IsExpanded());

    // Selecting the row of "Inner" makes it the current folder, although its parent is collapsed
    // and the row itself is not in view.
    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    ASSERT_EQ(Tree()->CurrentFolder(), inner);
    // This insert goes through the model after the load. The new row opens "Inner" and also
    // "Shots" above it, because opening the direct parent alone would leave the row out of sight.
    auto asset = MediaCommon::CreateImageAsset(model, Tree()->CurrentFolder(), Fixture("still.png"));
    EXPECT_EQ(asset->Width(), 64);
    EXPECT_EQ(Tree()->ItemForID(asset->ID())->parent(), Tree()->ItemForID(inner->ID()));
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isExpanded());
    EXPECT_TRUE(Tree()->ItemForID(inner->ID())->isExpanded());
    // The bin folder objects carry their own expanded flag, and it follows the rows. Both the tree
    // item and the project's folder are checked, since either could lag behind the other.
    EXPECT_TRUE(folder->IsExpanded());
    EXPECT_TRUE(inner->IsExpanded());
    // Three items from the fixture, the plane filed before the load, and the new image.
    EXPECT_EQ(panel->findChild<QLabel*>("labelMediaItems")->text(), QString("5 item(s)"));
}

TEST_F(MediaPanelTest, RemovalsCloseTheShotFirstAndTakeTheRowsBelowAFolder)
{
    Build();
    // QSignalSpy stores signal arguments as QVariant, so the identifier type must be registered
    // with the meta-object system before the spy can record and return it.
    qRegisterMetaType<qvtl::QvID>();
    QSignalSpy closing(Tree(), &MediaTreeWidget::SignalCloseCompositionPanel);
    // The message is sent on its own: the shot is never taken out of the project. What is tested
    // is therefore the tree's answer to the message, first the signal to close the shot's panel
    // and then the removal of its row.
    RemoveMsg removeShot(TypeCompositionAsset, std::static_pointer_cast<AbstractAsset>(shot), qvtl::QvID::Null(), 0, 0);
    model->Notify(removeShot);
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing.at(0).at(0).value<qvtl::QvID>(), shot->ID());
    EXPECT_FALSE(Tree()->ItemForID(shot->ID()));

    // One message for the top folder has to clear everything below it: the nested folder, the
    // plane and the plane's row widget. No further messages are sent for them.
    const auto planeInFolder = folder->Assets().front();
    RemoveMsg removeFolder(TypeBinFolder, folder, qvtl::QvID::Null(), 0, 0);
    model->Notify(removeFolder);
    EXPECT_FALSE(Tree()->ItemForID(folder->ID()));
    EXPECT_FALSE(Tree()->ItemForID(inner->ID()));
    EXPECT_FALSE(Tree()->ItemForID(planeInFolder->ID()));
    EXPECT_FALSE(Tree()->RowWidget(planeInFolder->ID()));
}

TEST_F(MediaPanelTest, ADoubleClickOnEmptySpaceAsksForAnImportAndARenameIsOneStep)
{
    Build();
    QSignalSpy import(Tree(), &MediaTreeWidget::SignalImportMedia);
    // A point five pixels above the lower edge of the viewport. The few rows of the fixture end
    // well above it in a panel 600 pixels high, and the assertion that follows makes sure no row
    // has grown down to it.
    const QPoint empty(20, Tree()->viewport()->height() - 5);
    ASSERT_FALSE(Tree()->itemAt(empty));
    // The import's file dialog opens; cancelling it changes nothing, the recent folder included.
    KespUserPref::SetValue("RecentFolders", "AddMedia", QStringLiteral(ZD_TEST_DATA_DIR));
    const int before = Undo()->count();
    bool asked = false;
    // The first function answers the dialog and the second one causes it to open. The answer is
    // prepared before the double click, because a modal dialog keeps control until it is closed.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        [&] { zdtest::DoubleClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, empty); });
    EXPECT_EQ(import.count(), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Undo()->count(), before);
    // The preference was set to a known folder before the double click, so a cancelled dialog that
    // still stored its own folder would be caught here.
    EXPECT_EQ(KespUserPref::Value("RecentFolders", "AddMedia").toString(), QStringLiteral(ZD_TEST_DATA_DIR));

    const int steps = Undo()->count();
    AbstractMediaWidget* row = Tree()->RowWidget(shot->ID());
    EXPECT_EQ(row->ShownName(), QString("Shot"));
    // The name is painted: the row is not one flat colour.
    const QImage shown = row->grab().toImage();
    bool painted = false;
    for (int y = 0; y < shown.height() && !painted; ++y)
        for (int x = 0; x < shown.width() && !painted; ++x)
            painted = shown.pixel(x, y) != shown.pixel(0, 0);
    EXPECT_TRUE(painted);
    row->BeginRename();
    row->NameEditor()->setText("Renamed");
    // setText() does not emit editingFinished(), so the test emits it to stand for the user
    // leaving the field. The rename is pushed as a command at that point, not while the text
    // changes.
    emit row->NameEditor()->editingFinished();
    EXPECT_EQ(shot->Name(), std::wstring(L"Renamed"));
    EXPECT_EQ(Undo()->count(), steps + 1);
    Undo()->undo();
    EXPECT_EQ(shot->Name(), std::wstring(L"Shot"));
    // Undo changes the asset, and the row follows through the model. The editor's text and the
    // name the row paints are separate, so both are checked.
    EXPECT_EQ(row->NameEditor()->text(), QString("Shot"));
    EXPECT_EQ(row->ShownName(), QString("Shot"));
}

// A row's name field, once a rename is over (finished or cancelled), lets a press through to the
// row beneath, which selects the row as a press anywhere else on it does; while the name is being
// typed, a press on it stays in the field.
TEST_F(MediaPanelTest, APressOnARowsNameAfterARenameSelectsTheRowAndDuringOneStaysInTheField)
{
    Build();
    AbstractMediaWidget* row = Tree()->RowWidget(shot->ID());
    ASSERT_TRUE(row && row->isVisible());
    // A rename ends in two ways, by Return and by cancelling, and both must give the name field
    // back to the row. The text is not changed in either pass, so the shot is still called "Shot"
    // at the end.
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finished" : "cancelled");
        Tree()->clearSelection();
        row->BeginRename();
        QLineEdit* name = row->NameEditor();
        ASSERT_TRUE(QTest::qWaitFor([name] { return name->isVisible(); }, 5000));
        // The centre of the name field, in viewport coordinates, is taken while the field is open.
        // The same point is used again after the rename, so the two presses differ only in the
        // state of the field.
        const QPoint onName = name->mapTo(Tree()->viewport(), name->rect().center());
        QPoint local;
        // WidgetUnder finds the widget that would get a press at this point and returns the
        // position inside that widget through the last argument. While the name is being typed,
        // that widget must be the field itself.
        EXPECT_EQ(zdtest::WidgetUnder(Tree(), onName, &local), name) << "the press goes to the field being typed";
        if (finished)
            QTest::keyClick(name, Qt::Key_Return);
        else
            row->CancelRename();
        // Read-only marks the end of the rename. It is asserted before the second look-up, because
        // a field still open would rightly take the press.
        ASSERT_TRUE(name->isReadOnly());
        // The look-up is repeated because the answer has changed with the state of the field. The
        // click then goes to the widget found, at its own local position, as a real press would.
        QWidget* under = zdtest::WidgetUnder(Tree(), onName, &local);
        EXPECT_NE(under, name);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, local);
        EXPECT_TRUE(Tree()->ItemForID(shot->ID())->isSelected());
        EXPECT_FALSE(name->hasFocus());
        EXPECT_EQ(shot->Name(), std::wstring(L"Shot"));
    }
}

TEST_F(MediaPanelTest, ImportFilesFilesCapitalSuffixesInTheCurrentFolderAndAsksProxiesOnlyWhenWanted)
{
    zdtest::TempFolder temp;
    // Both copies carry capital suffixes, so the import must recognise ".PNG" and ".WAV" as it
    // does the lower-case forms to sort one into images and the other into media.
    ASSERT_TRUE(QFile::copy(Fixture("still.png"), temp.Path("STILL.PNG")));
    ASSERT_TRUE(QFile::copy(Fixture("tone.wav"), temp.Path("TONE.WAV")));
    auto proxies = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
        document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
    document->SetProxyMediaManager(proxies);
    Build();
    Tree()->setCurrentItem(Tree()->ItemForID(folder->ID()));
    // The same two files are imported once per quality. Quality 0 asks for no proxies and 1 asks
    // for them, and each pass takes its own counts first because the assets of the pass before are
    // still in the project.
    for (const int quality : {0, 1}) {
        SCOPED_TRACE(quality);
        KespUserPref::SetValue("Options", "ProxyMediaQuality", quality);
        const std::size_t before = project->Assets().Count();
        const int steps = Undo()->count();
        panel->Actions()->ImportFiles({temp.Path("STILL.PNG"), temp.Path("TONE.WAV")});
        ASSERT_EQ(project->Assets().Count(), before + 2);
        EXPECT_EQ(Undo()->count(), steps + 1);
        EXPECT_EQ(Undo()->undoText(), QString("Add New Media"));
        // Assets are appended in the order of the file list, so the picture is at index `before`
        // and the sound right behind it.
        const auto image = project->Assets().All()[before];
        const auto sound = project->Assets().All()[before + 1];
        EXPECT_EQ(image->Type(), AssetType_Image);
        EXPECT_EQ(sound->Type(), AssetType_Media);
        EXPECT_EQ(image->ParentFolderID(), folder->ID());
        // After the import exactly the two new rows are selected. The row of "Shots", which was
        // current before, is no longer part of the selection.
        EXPECT_EQ(Tree()->selectedItems().size(), 2);
        // Only the media asset is asked for, and only with a quality.
        const auto media = std::static_pointer_cast<MediaAsset>(sound);
        // Written as an equality so that it checks both passes: with quality 0 there must be no
        // proxy record, and with quality 1 there must be one.
        EXPECT_EQ(media->Proxy() != nullptr, quality != 0);
        if (media->Proxy()) {
            EXPECT_EQ(media->Proxy()->Quality(), quality);
        }
        // Withdraws the proxy asked for in this pass, so that no proxy work is left over when the
        // next pass starts or the test ends.
        proxies->CancelAll();
    }
    // The preference outlives the fixture, so it is put back to 0. Left at 1, imports in later
    // tests would ask for proxies as well.
    KespUserPref::SetValue("Options", "ProxyMediaQuality", 0);
}

TEST_F(MediaPanelTest, EveryRowKeepsItsFactsInItsColumns)
{
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(folder, clip);
    File(nullptr, still);
    Build();
    struct Row {
        qvtl::QvID id;
        qvtl::QvID parent;
        QString fileName;
        int kind;
        QString kindKey;
        QString category;
    };
    const auto planeInFolder = folder->Assets().front();
    // Expected facts per row: its own identifier, that of the parent folder (null at the top), the
    // file name, the kind number, the kind key and the category. Planes, shots and folders have no
    // file name. For files the kind key is the suffix, such as "mp4" or "png".
    const Row rows[] = {
        {folder->ID(), qvtl::QvID::Null(), "", 1400, "folder", "folders"},
        {inner->ID(), folder->ID(), "", 1400, "folder", "folders"},
        {planeInFolder->ID(), folder->ID(), "", 1403, "solid", "solids"},
        {shot->ID(), qvtl::QvID::Null(), "", 1404, "composition", "compositions"},
        {clip->ID(), folder->ID(), "clip.mp4", 1401, "mp4", "media"},
        {still->ID(), qvtl::QvID::Null(), "still.png", 1402, "png", "images"},
    };
    for (const Row& row : rows) {
        TreeWidgetItem* item = Tree()->ItemForID(row.id);
        ASSERT_TRUE(item) << row.kind;
        SCOPED_TRACE(item->Name().toStdString());
        // The item type is the kind added to QTreeWidgetItem::UserType, which is 1000. A folder of
        // kind 1400 therefore has the item type 2400.
        EXPECT_EQ(item->type(), QTreeWidgetItem::UserType + row.kind);
        EXPECT_EQ(item->data(1, Qt::UserRole).value<qvtl::QvID>(), row.id);
        EXPECT_EQ(item->data(2, Qt::UserRole).value<qvtl::QvID>(), row.parent);
        EXPECT_EQ(item->data(3, Qt::UserRole).toString(), row.fileName);
        EXPECT_EQ(item->data(4, Qt::UserRole).toInt(), row.kind);
        EXPECT_EQ(item->data(5, Qt::UserRole).toString(), row.kindKey);
        // Column 6 is false for ordinary rows and true for the six group folders. It is the one
        // thing that tells the two apart, because a group folder also reports kind 1400.
        EXPECT_FALSE(item->data(6, Qt::UserRole).toBool());
        EXPECT_EQ(item->data(8, Qt::UserRole).toString(), row.category);
        // The item offers no display text. The name is kept under UserRole and painted by the row
        // widget, so a display text would be drawn a second time beneath it.
        EXPECT_FALSE(item->data(0, Qt::DisplayRole).isValid());
    }
    // ShowIndicator makes the tree draw the expand arrow even while a folder has no children, so
    // an empty folder still looks like a folder.
    EXPECT_EQ(Tree()->ItemForID(folder->ID())->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    for (int kind : {1401, 1402, 1403, 1404, 1405, 1408}) {
        EXPECT_TRUE(Tree()->GroupFolder(kind)->data(6, Qt::UserRole).toBool());
        EXPECT_EQ(Tree()->GroupFolder(kind)->Kind(), 1400);
    }
}

TEST_F(MediaPanelTest, FoldersStayOnTopInBothOrdersAndArrangingByTypeGoesByCategory)
{
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, clip);
    File(nullptr, still);
    // The names are set apart from the file names "clip.mp4" and "still.png". With "a clip" first
    // and "z still" last, sorting by file name would give a different order.
    clip->SetName(L"a clip");
    still->SetName(L"z still");
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Build();
    QLocale::setDefault(previous);
    const auto visibleTop = [this] {
        QStringList names;
        auto* top = Tree()->invisibleRootItem();
        for (int i = 0; i < top->childCount(); ++i)
            if (!top->child(i)->isHidden())
                names << static_cast<TreeWidgetItem*>(top->child(i))->Name();
        return names;
    };
    const QStringList byName{"Shots", "a clip", "b plane", "Shot", "z still"};
    EXPECT_EQ(visibleTop(), byName);

    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    ASSERT_EQ(Setting(4603), 1);
    // Descending turns the assets round, but "Shots" stays on top. A plain reversal of the
    // ascending list would have put it last.
    EXPECT_EQ(visibleTop(), (QStringList{"Shots", "z still", "Shot", "b plane", "a clip"}));

    // A second click returns to ascending, so the order checked next depends on the arrangement
    // alone.
    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    auto* arrangeBy = panel->findChild<QComboBox*>("comboBoxArrangeBy");
    arrangeBy->setCurrentIndex(1);
    emit arrangeBy->activated(1);
    ASSERT_EQ(Setting(4601), 1001);
    // compositions, images, media, solids
    EXPECT_EQ(visibleTop(), (QStringList{"Shots", "Shot", "z still", "a clip", "b plane"}));
}

TEST_F(MediaPanelTest, SearchingGroupsByMediaTypeFiltersByNameOrFileAndEndsInTheFolderLayout)
{
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(inner, still);
    // The image's name and file name differ on purpose: "still.p" can match only through the file
    // name "still.png", and the name "backdrop" contains none of the search texts.
    still->SetName(L"backdrop");
    Build();
    const auto planeInFolder = folder->Assets().front(); // "a plane"
    auto* search = panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), QString("Search in Project Media"));
    // A current folder is set first so that its loss during the search can be seen: each search
    // text switches to the media-type layout, where CurrentFolder() is null.
    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    ASSERT_EQ(Tree()->CurrentFolder(), inner);

    struct Case {
        const char* text;
        std::vector<std::shared_ptr<AbstractAsset>> shown;
    };
    const auto bPlane = project->Bin()->Assets().front();
    // Each text is paired with the assets that must stay visible. The set covers another case of
    // letters, a file name, two hits in one group, a shot, and no hit at all.
    const Case cases[] = {
        {"A PL", {planeInFolder}}, // case ignored
        {"still.p", {still}}, // an image's file name
        {"plane", {planeInFolder, bPlane}}, // two of one group
        {"sho", {shot}}, // a composite shot by name
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search->setText(QString::fromLatin1(c.text));
        // Key 4604 records that a search is running. It is a key of its own, so the chosen
        // grouping under 4602 is left alone and can be returned to when the search ends.
        EXPECT_TRUE(project->Metadata().BooleanValue(project->ID(), 4604));
        EXPECT_TRUE(Tree()->IsFlatLayout());
        EXPECT_EQ(Tree()->CurrentFolder(), nullptr);
        EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isHidden());
        for (const auto& asset :
             {planeInFolder, bPlane, std::shared_ptr<AbstractAsset>(still), std::shared_ptr<AbstractAsset>(shot)}) {
            TreeWidgetItem* row = Tree()->ItemForID(asset->ID());
            const bool shown = std::find(c.shown.begin(), c.shown.end(), asset) != c.shown.end();
            EXPECT_EQ(!row->isHidden(), shown) << row->Name().toStdString();
            // A row that does not match is still moved under the group of its kind and only hidden
            // there. The next search text can then show it again without moving it.
            EXPECT_EQ(row->parent(), Tree()->GroupFolder(row->Kind()));
            if (shown) {
                EXPECT_TRUE(row->parent()->isExpanded());
            }
        }
        // The fixture and the image cover three kinds: images, planes and shots. A group must be
        // visible exactly when one of its own rows matches, so for "sho" 1404 shows while 1402 and
        // 1403 are hidden.
        for (int kind : {1402, 1403, 1404}) {
            bool any = false;
            for (const auto& asset : c.shown)
                any = any || Tree()->ItemForID(asset->ID())->Kind() == kind;
            EXPECT_EQ(!Tree()->GroupFolder(kind)->isHidden(), any) << kind;
        }
    }
    // A group whose last row goes hides.
    search->setText("sho");
    ASSERT_FALSE(Tree()->GroupFolder(1404)->isHidden());
    RemoveMsg removeShot(TypeCompositionAsset, std::static_pointer_cast<AbstractAsset>(shot), qvtl::QvID::Null(), 0, 0);
    model->Notify(removeShot);
    EXPECT_TRUE(Tree()->GroupFolder(1404)->isHidden());
    // Emptying the field is what ends the search. The flag is cleared, the rows return to their
    // folders, and rows hidden by the last search text become visible again.
    search->clear();
    EXPECT_FALSE(project->Metadata().BooleanValue(project->ID(), 4604));
    EXPECT_FALSE(Tree()->IsFlatLayout());
    EXPECT_EQ(Setting(4602), 1001);
    EXPECT_EQ(Tree()->ItemForID(still->ID())->parent(), Tree()->ItemForID(inner->ID()));
    EXPECT_FALSE(Tree()->ItemForID(still->ID())->isHidden());
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isHidden());
    for (int kind : {1401, 1402, 1403, 1404, 1405, 1408})
        EXPECT_TRUE(Tree()->GroupFolder(kind)->isHidden());

    // A new asset during a search goes under its group and shows only when it matches.
    search->setText("plane");
    // No folder is passed, and the asset is made while "plane" is being searched for. Its name and
    // file name do not contain that text, so its row is created in the image group but hidden.
    auto other = MediaCommon::CreateImageAsset(model, nullptr, Fixture("still.tga"));
    EXPECT_EQ(Tree()->ItemForID(other->ID())->parent(), Tree()->GroupFolder(1402));
    EXPECT_TRUE(Tree()->ItemForID(other->ID())->isHidden());
    search->clear();
}

/// The names of the rows shown directly below `parent`, in the order they stand.
QStringList ShownNames(QTreeWidgetItem* parent)
{
    // Hidden rows are left out because the group folders and rows filtered by a search stay in the
    // tree. Only direct children are looked at, so a folder contributes its own name but not its
    // contents.
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        if (!parent->child(i)->isHidden())
            names << static_cast<TreeWidgetItem*>(parent->child(i))->Name();
    return names;
}

TEST_F(MediaPanelTest, NumbersInNamesSortByValueAndArrangingByTypeGoesBySuffixThenNameAndOnlyAChangeResorts)
{
    zdtest::TempFolder temp;
    // A copy of the mp4 fixture under another suffix. Sorting by type looks at the suffix, so the
    // content does not need to be a real mov file.
    ASSERT_TRUE(QFile::copy(Fixture("clip.mp4"), temp.Path("clip.mov")));
    ASSERT_TRUE(QDir(temp.Path()).mkdir("frames"));
    const struct {
        const wchar_t* name;
        std::shared_ptr<AbstractAsset> asset;
    } rows[] = {
        {L"z mov", MediaAsset::Create(temp.Path("clip.mov").toStdWString())},
        {L"b take", MediaAsset::Create(Fixture("clip.mp4").toStdWString())},
        {L"a take", MediaAsset::Create(Fixture("take.mp4").toStdWString())},
        // An image sequence whose path is its folder.
        {L"0 frames", MediaAsset::Create(temp.Path("frames").toStdWString(), Fixture("shot_010.png").toStdWString())},
        {L"Shot 10", Plane(L"")},
        {L"Shot 2", Plane(L"")},
    };
    // The planes are created without a name and get it here, as the files do. Everything goes into
    // "Inner", so the fixture's own rows do not mix into the expected order.
    for (const auto& row : rows) {
        row.asset->SetName(row.name);
        File(inner, row.asset);
    }
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Build();
    QLocale::setDefault(previous);
    QTreeWidgetItem* innerRow = Tree()->ItemForID(inner->ID());
    ASSERT_TRUE(innerRow);
    EXPECT_EQ(Tree()->ItemForID(rows[3].asset->ID())->data(TreeWidgetItem::ColumnKindKey, Qt::UserRole).toString(),
              QString("sequence"));
    // By name the kinds are mixed: "Shot 2" and "Shot 10" are planes and stand between two movies.
    // "Shot 2" comes before "Shot 10" because the numbers are compared by value.
    EXPECT_EQ(ShownNames(innerRow), (QStringList{"0 frames", "a take", "b take", "Shot 2", "Shot 10", "z mov"}));

    auto* arrangeBy = panel->findChild<QComboBox*>("comboBoxArrangeBy");
    arrangeBy->setCurrentIndex(1);
    emit arrangeBy->activated(1);
    ASSERT_EQ(Setting(4601), 1001);
    // media: mov, then both mp4 by name, then the sequence; planes after media
    const QStringList byType{"z mov", "a take", "b take", "0 frames", "Shot 2", "Shot 10"};
    EXPECT_EQ(ShownNames(innerRow), byType);

    // The value the tree already has re-sorts nothing.
    int resorts = 0;
    // The tree's model emits layoutChanged when it is sorted, so counting that signal counts sorts
    // without looking inside the tree.
    QObject::connect(Tree()->model(), &QAbstractItemModel::layoutChanged, Tree(), [&resorts] { ++resorts; });
    for (int key : {4601, 4603}) {
        // The stored value is written back unchanged and then announced. The tree must compare it
        // with the one it already uses, as a sort for each announcement would be wasted work in a
        // large bin.
        project->Metadata().SetIntegerValue(project->ID(), key, Setting(key));
        model->PostSettingChange(key);
    }
    EXPECT_EQ(resorts, 0);

    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    ASSERT_EQ(Setting(4603), 1);
    // The counterpart to the check for zero: a real change of the sort order does sort. Without
    // it, a counter connected to the wrong signal would let the check before pass.
    EXPECT_GT(resorts, 0);
    QStringList reversed = byType;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(ShownNames(innerRow), reversed);
    // "Shots" shows the limit of the reversal: its sub-folder "Inner" stays above "a plane" in
    // descending order, while the assets inside "Inner" are fully turned round.
    EXPECT_EQ(ShownNames(Tree()->ItemForID(folder->ID())), (QStringList{"Inner", "a plane"}));
}

// Grouped by media type, planes filed in one step come into their group in name order among
// the planes already there.
TEST_F(MediaPanelTest, PlanesFiledInOneStepWhileGroupedByTypeComeInNameOrder)
{
    Build();
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    ASSERT_EQ(Setting(4602), 1000);
    {
        // The transaction collects the three inserts into one undo step and closes it when it goes
        // out of scope. The check must therefore come after the closing brace.
        kesp::ui::common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (const wchar_t* name : {L"e plane", L"c plane", L"d plane"})
            kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, Plane(name), 0, 1);
    }
    // The names are filed as e, c, d, so appending them in order of arrival would fail. "a plane"
    // is listed as well, since grouping by type brings it out of its folder.
    EXPECT_EQ(ShownNames(Tree()->GroupFolder(1403)),
              (QStringList{"a plane", "b plane", "c plane", "d plane", "e plane"}));
}

/// The rows shown directly below `parent`, in the order they stand.
std::vector<const TreeWidgetItem*> ShownRows(QTreeWidgetItem* parent)
{
    // Same walk as ShownNames, but it returns the items themselves, so rows with equal names can
    // be told apart by identifier. The pointers belong to the tree and are good only while those
    // rows exist.
    std::vector<const TreeWidgetItem*> rows;
    for (int i = 0; i < parent->childCount(); ++i)
        if (!parent->child(i)->isHidden())
            rows.push_back(static_cast<const TreeWidgetItem*>(parent->child(i)));
    return rows;
}

// Many rows filed in one step, as an import files them, stand in the bin's order once the step
// is over: the tree is sorted once for the step, not once per row, and a row named like one
// already there comes after it, in both sort orders. A renamed row moves to its new place alone,
// keeping its row widget.
TEST_F(MediaPanelTest, RowsFiledInOneStepAreSortedOnceForTheStep)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Build();
    QLocale::setDefault(previous);
    QTreeWidgetItem* top = Tree()->invisibleRootItem();
    ASSERT_EQ(ShownNames(top), (QStringList{"Shots", "b plane", "Shot"}));
    int resorts = 0;
    QObject::connect(Tree()->model(), &QAbstractItemModel::layoutChanged, Tree(), [&resorts] { ++resorts; });
    // The transaction ends with the function body, so the step is closed and the sort has been
    // made by the time the call returns. Checks can follow directly.
    const auto fileInOneStep = [this](const std::vector<std::shared_ptr<SolidAsset>>& planes) {
        kesp::ui::common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (const auto& plane : planes)
            kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, plane, 0, 1);
    };
    // These two are kept by name because the checks need them later: secondB to tell two rows
    // called "b plane" apart, and plane1 for the rename.
    const auto secondB = Plane(L"b plane");
    const auto plane1 = Plane(L"Plane 1");
    fileInOneStep({Plane(L"Plane 10"), Plane(L"Plane 2"), secondB, Plane(L"Aa"), plane1, Plane(L"Plane 9")});
    // Six rows arrive in one step and cause a single sort, not six.
    EXPECT_EQ(resorts, 1);
    EXPECT_EQ(ShownNames(top),
              (QStringList{"Shots", "Aa", "b plane", "b plane", "Plane 1", "Plane 2", "Plane 9", "Plane 10", "Shot"}));
    const auto rows = ShownRows(top);
    // Three rows were there before and six came in. The two called "b plane" stand at positions 2
    // and 3, and the identifiers show that the older one comes first.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_NE(rows[2]->ID(), secondB->ID());
    EXPECT_EQ(rows[3]->ID(), secondB->ID());

    // Descending: folders stay above; among equal names the one filed first still stands first.
    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    ASSERT_EQ(Setting(4603), 1);
    // The click on the sort button has itself sorted the tree and raised the counter, so the count
    // starts again for the next step.
    resorts = 0;
    const auto thirdB = Plane(L"b plane");
    fileInOneStep({Plane(L"Plane 3"), thirdB, Plane(L"Zz")});
    EXPECT_EQ(resorts, 1);
    EXPECT_EQ(ShownNames(top),
              (QStringList{"Shots", "Zz", "Shot", "Plane 10", "Plane 9", "Plane 3", "Plane 2", "Plane 1", "b plane",
                           "b plane", "b plane", "Aa"}));
    const auto descending = ShownRows(top);
    // Nine rows plus three. The rows called "b plane" are now at 8, 9 and 10, still in the order
    // in which they were filed: descending order turns the names round but not the rows that tie.
    ASSERT_EQ(descending.size(), 12u);
    EXPECT_EQ(descending[9]->ID(), secondB->ID());
    EXPECT_EQ(descending[10]->ID(), thirdB->ID());

    // A rename moves the row alone, with its widget.
    AbstractMediaWidget* widget = Tree()->RowWidget(plane1->ID());
    ASSERT_TRUE(widget);
    widget->BeginRename();
    widget->NameEditor()->setText("Plane 11");
    emit widget->NameEditor()->editingFinished();
    EXPECT_EQ(ShownNames(top),
              (QStringList{"Shots", "Zz", "Shot", "Plane 11", "Plane 10", "Plane 9", "Plane 3", "Plane 2", "b plane",
                           "b plane", "b plane", "Aa"}));
    // Moving an item inside a QTreeWidget can cost it its item widget, so the row is checked both
    // ways: the tree's own look-up and Qt's itemWidget() must still give the widget from before
    // the rename.
    EXPECT_EQ(Tree()->RowWidget(plane1->ID()), widget);
    EXPECT_EQ(Tree()->itemWidget(Tree()->ItemForID(plane1->ID()), 0), widget);
}

/// The asset rows of `ids` whose widgets are shown.
int ShownRowWidgets(const MediaTreeWidget& tree, const std::vector<qvtl::QvID>& ids)
{
    // A row without a widget counts as not shown. The result can therefore be compared with the
    // number of rows that fit near the viewport, whether far rows have hidden widgets or none.
    int shown = 0;
    for (const qvtl::QvID& id : ids)
        if (tree.RowWidget(id) && tree.RowWidget(id)->isVisible())
            ++shown;
    return shown;
}

/// Whether every row the viewport shows has its widget shown over it.
::testing::AssertionResult RowsInSightShowTheirWidgets(MediaTreeWidget& tree, const std::vector<qvtl::QvID>& ids)
{
    int inSight = 0;
    for (const qvtl::QvID& id : ids) {
        // Rows inside a collapsed folder have an empty rectangle, which intersects nothing, so
        // they are passed over like rows that are scrolled away.
        const QRect row = tree.visualItemRect(tree.ItemForID(id));
        if (!row.intersects(tree.viewport()->rect()))
            continue;
        ++inSight;
        // Being visible is not enough: a widget left at its old place after a scroll would be
        // visible too. Its centre must lie within the row's rectangle, and both are measured in
        // viewport coordinates.
        const AbstractMediaWidget* widget = tree.RowWidget(id);
        if (!widget || !widget->isVisible() || !row.contains(widget->geometry().center()))
            return ::testing::AssertionFailure()
                << tree.ItemForID(id)->Name().toStdString() << " at " << row.y() << " shows no widget over it";
    }
    // With no row in sight the loop would have nothing to object to, so this counts as a failure
    // and not as a silent pass.
    if (inSight == 0)
        return ::testing::AssertionFailure() << "no row in sight";
    return ::testing::AssertionSuccess();
}

// A bin of many rows shows the widgets of the rows in or near its viewport only, each over its
// row, and the others once scrolling brings their rows near; a rename of a row out of sight
// brings it into view with its name open. Few rows left, every row shows its widget again.
TEST_F(MediaPanelTest, ABinOfManyRowsShowsOnlyTheRowWidgetsNearItsViewport)
{
    Build();
    constexpr int count = 400;
    const int rowsBefore = Tree()->AssetRowCount();
    std::vector<std::shared_ptr<SolidAsset>> planes;
    std::vector<qvtl::QvID> ids;
    {
        kesp::ui::common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (int i = 0; i < count; ++i) {
            // 7 and 400 share no factor, so (i * 7) % 400 gives each number from 0 to 399 once and
            // out of order: 0, 7, 14 and so on, then 399 at i = 57 and 6 at i = 58. The names are
            // unique, but the rows have to be sorted.
            planes.push_back(Plane(QStringLiteral("Plane %1").arg((i * 7) % count).toStdWString().c_str()));
            ids.push_back(planes.back()->ID());
            kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, planes.back(), 0, 1);
        }
    }
    // Gives the event loop a moment, so that layout and placing of row widgets put off until after
    // the step are done before anything is counted.
    QTest::qWait(50);
    ASSERT_EQ(Tree()->AssetRowCount(), rowsBefore + count);
    // The viewport and a quarter of its height above and below hold a few rows of 68 pixels.
    const int nearRows = Tree()->viewport()->height() * 3 / 2 / 68 + 2;
    EXPECT_GT(ShownRowWidgets(*Tree(), ids), 0);
    EXPECT_LE(ShownRowWidgets(*Tree(), ids), nearRows);
    EXPECT_TRUE(RowsInSightShowTheirWidgets(*Tree(), ids));

    // Half way and the far end. At each stop the upper limit shows that the widgets left behind
    // were put away again, and the second check shows that the new rows have theirs.
    for (int value : {Tree()->verticalScrollBar()->maximum() / 2, Tree()->verticalScrollBar()->maximum()}) {
        Tree()->verticalScrollBar()->setValue(value);
        QTest::qWait(20);
        EXPECT_LE(ShownRowWidgets(*Tree(), ids), nearRows) << value;
        EXPECT_TRUE(RowsInSightShowTheirWidgets(*Tree(), ids)) << value;
    }
    // "Plane 0" stands at the top, out of sight now.
    const auto& first = planes.front();
    EXPECT_FALSE(Tree()->RowWidget(first->ID())->isVisible());
    // The row is at the top while the tree is scrolled to its end. Its widget is looked up again
    // after the call, because this far row need not have kept the same one.
    Tree()->RenameAsset(first);
    AbstractMediaWidget* renamed = Tree()->RowWidget(first->ID());
    EXPECT_TRUE(renamed->isVisible());
    EXPECT_TRUE(Tree()->visualItemRect(Tree()->ItemForID(first->ID())).intersects(Tree()->viewport()->rect()));
    EXPECT_FALSE(renamed->NameEditor()->isReadOnly());
    // Closes the name field before the undo that takes this row away, so that no rename is open on
    // a row about to disappear.
    renamed->CancelRename();

    // The step undone, the first rows show their widgets again.
    Undo()->undo();
    QTest::qWait(20);
    ASSERT_EQ(Tree()->AssetRowCount(), rowsBefore);
    // The rows that remain: the folder "Shots" and the assets that are not hidden. "a plane" is in
    // the list too, but its folder is collapsed, so it has no rectangle in sight and is not
    // required to show a widget.
    std::vector<qvtl::QvID> left{folder->ID()};
    for (const auto& asset : project->Assets().All())
        if (!asset->IsHidden())
            left.push_back(asset->ID());
    EXPECT_TRUE(RowsInSightShowTheirWidgets(*Tree(), left));
    // Row widgets are children of the viewport. That is why their geometry can be compared
    // directly with the rectangles from visualItemRect().
    EXPECT_EQ(Tree()->RowWidget(folder->ID())->parentWidget(), Tree()->viewport());
}

// A far row of a large bin draws its thumbnail and writes its description only once it comes into
// sight: filing thousands of rows draws (or asks the previewer for) the few in sight.
TEST_F(MediaPanelTest, AFarRowOfAManyRowBinShowsItsPreviewOnceScrolledIntoSight)
{
    Build();
    constexpr int count = 400;
    std::vector<std::shared_ptr<SolidAsset>> planes;
    {
        kesp::ui::common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (int i = 0; i < count; ++i) {
            // Green and 64 x 48, unlike the planes of the fixture, so both the preview's colour
            // and the description can be recognised. The factor 7 scatters the numbers as before:
            // the last one, at i = 399, is 2793 % 400 = 393.
            planes.push_back(SolidAsset::Create(QStringLiteral("Plane %1").arg((i * 7) % count).toStdWString(),
                                                KespColor(0, 1, 0, 1, false), 64, 48, 1.0));
            kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, planes.back(), 0, 1);
        }
    }
    QTest::qWait(50);
    // Returns a null image when the row has no widget, no thumbnail or no picture yet. All three
    // mean that no preview was drawn, so the caller need not tell them apart.
    const auto previewOf = [this](const std::shared_ptr<SolidAsset>& plane) -> QImage {
        AbstractMediaWidget* row = Tree()->RowWidget(plane->ID());
        if (!row || !row->Thumbnail())
            return QImage();
        return row->Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    };
    // "Plane 0" stands at the top, in sight; the last plane filed, "Plane 393", far below.
    const auto& top = planes.front();
    const auto& far = planes.back();
    ASSERT_EQ(far->Name(), L"Plane 393");
    const QImage topPreview = previewOf(top);
    ASSERT_FALSE(topPreview.isNull());
    // A pixel a little inside the picture is compared, which keeps clear of its edge.
    EXPECT_EQ(QColor::fromRgba(topPreview.pixel(4, 4)), QColor(0, 255, 0));
    EXPECT_EQ(Tree()->RowWidget(top->ID())->Description()->text(), "64 x 48 pixels");
    EXPECT_TRUE(previewOf(far).isNull());
    // For a far row the description label does not even exist yet, so the accessor gives null.
    // Code that uses Description() must allow for that until the row has been in sight.
    EXPECT_EQ(Tree()->RowWidget(far->ID())->Description(), nullptr);

    // Scrolling is the trigger: the row gets its preview and its description because it came into
    // sight. The short wait lets work queued by the scroll finish.
    Tree()->scrollToItem(Tree()->ItemForID(far->ID()));
    QTest::qWait(20);
    AbstractMediaWidget* row = Tree()->RowWidget(far->ID());
    ASSERT_TRUE(row->isVisible());
    const QImage farPreview = previewOf(far);
    ASSERT_FALSE(farPreview.isNull());
    EXPECT_EQ(QColor::fromRgba(farPreview.pixel(4, 4)), QColor(0, 255, 0));
    ASSERT_NE(row->Description(), nullptr);
    EXPECT_TRUE(row->Description()->isVisible());
    EXPECT_EQ(row->Description()->text(), "64 x 48 pixels");
}

// The item count is told once per step: an import files every file in one, an undo takes them
// all away in one.
TEST_F(MediaPanelTest, TheItemCountIsRefreshedOncePerStep)
{
    Build();
    auto* label = panel->findChild<QLabel*>("labelMediaItems");
    const QString before = label->text();
    // The number is read out of the label's own text, "3 item(s)" giving 3, so the expected texts
    // grow with the fixture and do not have to be kept in step with it.
    const int items = before.section(' ', 0, 0).toInt();
    const auto itemText = [items](int more) { return QString("%1 item(s)").arg(items + more); };
    int refreshes = 0;
    // Counts the announcements of the item-count row alone. Other rows of the settings model may
    // change in the same step without disturbing the count.
    QObject::connect(panel->Settings(), &QAbstractItemModel::dataChanged, panel.get(),
                     [&refreshes](const QModelIndex& top) {
                         if (top.row() == MediaWidgetModel::RowItemCount)
                             ++refreshes;
                     });
    {
        kesp::ui::common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (const wchar_t* name : {L"p1", L"p2", L"p3", L"p4", L"p5"})
            kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, Plane(name), 0, 1);
    }
    // Five inserts but one refresh, made when the transaction closes. Undo and redo run through
    // the same five commands and must also refresh once.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(label->text(), itemText(5));
    refreshes = 0;
    Undo()->undo();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(label->text(), before);
    refreshes = 0;
    Undo()->redo();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(label->text(), itemText(5));
    // Outside a step a row filed alone is told at once.
    refreshes = 0;
    const auto loose = Plane(L"p6");
    // File() places the plane without telling anyone, and the InsertMsg that follows is what the
    // panel hears. With no step open there is no end to wait for, so the count is refreshed at
    // once, here from 8 to 9.
    File(nullptr, loose);
    InsertMsg insert(TypeSolidAsset, std::shared_ptr<AbstractAsset>(loose), qvtl::QvID::Null(), 0);
    model->Notify(insert);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(label->text(), itemText(6));
}

TEST_F(MediaPanelTest, ASearchMatchesFileNamesInAnyCaseAndItsEndRestoresTheGroupExpansionAndAGroupByChange)
{
    zdtest::TempFolder temp;
    ASSERT_TRUE(QFile::copy(Fixture("clip.mp4"), temp.Path("clip.mov")));
    auto clip = MediaAsset::Create(temp.Path("clip.mov").toStdWString());
    clip->SetName(L"Clip");
    File(folder, clip);
    // The name contains "mov" while no file is involved. The search for "MOV" must find this plane
    // by its name and the clip by its file name "clip.mov".
    File(nullptr, Plane(L"Movable"));
    Build();
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    const auto group = [this](int kind) { return Tree()->GroupFolder(kind); };
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    ASSERT_EQ(Setting(4602), 1000);
    // Grouping opens no group folder; the user opens two of them.
    for (int kind : {1401, 1403, 1404})
        EXPECT_FALSE(group(kind)->isExpanded()) << kind;
    // Two groups are opened by hand and the planes are left closed. This is the state that must
    // return once the searches are over.
    group(1401)->setExpanded(true);
    group(1404)->setExpanded(true);
    EXPECT_EQ(ShownNames(Tree()->invisibleRootItem()), (QStringList{"Audio & Video", "Composite Shots", "Planes"}));
    // Group folders keep their order when sorting descending by media type.
    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    ASSERT_EQ(Setting(4603), 1);
    EXPECT_EQ(ShownNames(Tree()->invisibleRootItem()), (QStringList{"Audio & Video", "Composite Shots", "Planes"}));

    auto* search = panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia");
    // The file name matches in any case; a plane only matches by its name.
    search->setText("MOV");
    EXPECT_FALSE(Tree()->ItemForID(clip->ID())->isHidden());
    // The search opened this group to show the hit. It was closed before, which makes it the one
    // group whose state the end of the search has to restore.
    EXPECT_TRUE(group(1403)->isExpanded());
    EXPECT_EQ(ShownNames(group(1403)), QStringList{"Movable"});
    // The whole file name matches the clip but no longer the plane, so the group of planes empties
    // and hides, as the shots' group does.
    search->setText("CLIP.MOV");
    EXPECT_EQ(ShownNames(group(1401)), QStringList{"Clip"});
    EXPECT_TRUE(group(1403)->isHidden());
    EXPECT_TRUE(group(1404)->isHidden());

    // Grouping by folder during the search waits for its end.
    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    // The new grouping is stored at once, but the layout does not change under a running search.
    // The clip stays in its group until the field is cleared and only then moves to its folder.
    ASSERT_EQ(Setting(4602), 1001);
    EXPECT_TRUE(Tree()->IsFlatLayout());
    EXPECT_EQ(Tree()->ItemForID(clip->ID())->parent(), group(1401));
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isHidden());
    search->clear();
    EXPECT_FALSE(Tree()->IsFlatLayout());
    EXPECT_EQ(Tree()->ItemForID(clip->ID())->parent(), Tree()->ItemForID(folder->ID()));
    // The search opened the planes; their group closes again, the others stay open.
    EXPECT_FALSE(group(1403)->isExpanded());
    EXPECT_TRUE(group(1401)->isExpanded());
    EXPECT_TRUE(group(1404)->isExpanded());

    // Searching from the folder layout shows the media-type layout; the group folders then
    // follow the sort order, and their expansion before the search comes back at its end.
    search->setText("o");
    EXPECT_TRUE(Tree()->IsFlatLayout());
    // The descending order set earlier still holds. While grouped by type it left the group
    // folders as they were, but on entering that layout from the folder layout the groups are
    // placed by it, so "Planes" now comes first.
    EXPECT_EQ(ShownNames(Tree()->invisibleRootItem()), (QStringList{"Planes", "Composite Shots", "Audio & Video"}));
    search->clear();
    EXPECT_FALSE(Tree()->IsFlatLayout());
    EXPECT_FALSE(group(1403)->isExpanded());
    EXPECT_TRUE(group(1404)->isExpanded());
}

TEST_F(MediaPanelTest, ListModeShowsTheAssetIconsAndPreviewModeNone)
{
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    File(nullptr, clip);
    // An animation shows as 3D content once its file gave it frames, else as offline.
    auto walk = Model3DAnimationAsset::Create(L"/models/walk.fbx");
    // The timing is set by hand, so the animation counts as loaded without a file being read. The
    // second animation gets none and must show the offline icon.
    walk->SetTiming(24.0, 48);
    File(nullptr, walk);
    auto still = Model3DAnimationAsset::Create(L"/models/still.fbx");
    File(nullptr, still);
    auto robot = Model3DAsset::Create(L"/models/robot.fbx");
    File(nullptr, robot);
    Build();
    // Both helpers convert to the same pixel format. QImage compares pixel data, so without this
    // the same picture in two formats could be reported as different.
    const auto image = [](const QIcon& icon, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off) {
        return icon.pixmap(QSize(16, 16), mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto resource = [](const char* name) {
        return QImage(QStringLiteral(":/images/images/%1.png").arg(QLatin1String(name)))
            .convertToFormat(QImage::Format_ARGB32);
    };
    // A missing resource would give a null image, and two null images compare equal. This check
    // makes sure that the resource path works before any comparison relies on it.
    ASSERT_FALSE(resource("blank").isNull());
    // In preview mode the thumbnail takes the place of the icon for assets, while folders keep
    // theirs in both modes.
    EXPECT_TRUE(Tree()->ItemForID(shot->ID())->icon(0).isNull());
    EXPECT_EQ(image(Tree()->ItemForID(folder->ID())->icon(0)), resource("folder"));

    panel->findChild<QToolButton*>("toolButtonFileListSmall")->click();
    ASSERT_EQ(Setting(4600), 1000);
    const auto bPlane = project->Bin()->Assets().front();
    struct Case {
        qvtl::QvID id;
        const char* normal;
        const char* selected;
    };
    for (const Case& c :
         {Case{bPlane->ID(), "blank", "blank-hover"}, Case{shot->ID(), "composite-shot", "composite-shot-hover"},
          Case{walk->ID(), "three-d-unrolled", "three-d-unrolled-hover"},
          Case{still->ID(), "file-offline", "file-offline-hover"},
          Case{robot->ID(), "three-d-unrolled", "three-d-unrolled-hover"}}) {
        const QIcon icon = Tree()->ItemForID(c.id)->icon(0);
        EXPECT_EQ(image(icon), resource(c.normal)) << c.normal;
        // The disabled icon must be the same picture as the normal one. Qt would make a greyed
        // version by itself if no picture were given for that mode.
        EXPECT_EQ(image(icon, QIcon::Disabled), resource(c.normal)) << c.normal;
        EXPECT_EQ(image(icon, QIcon::Selected, QIcon::On), resource(c.selected)) << c.selected;
    }
    // Media shows the video icon until it is loaded, then what its streams say.
    const QImage clipIcon = image(Tree()->ItemForID(clip->ID())->icon(0));
    EXPECT_EQ(clipIcon, resource("file-video"));
    // The argument selects the locked pictures. Each icon has its own picture for closed, open and
    // selected, chosen by the icon's mode and state.
    const auto folderIcon = MediaTreeWidget::FolderIcon(false);
    EXPECT_EQ(image(folderIcon, QIcon::Normal, QIcon::On), resource("folder-open"));
    EXPECT_EQ(image(folderIcon, QIcon::Selected, QIcon::Off), resource("folder-rollover"));
    EXPECT_EQ(image(MediaTreeWidget::FolderIcon(true), QIcon::Normal, QIcon::On), resource("folder-locked-open"));

    panel->findChild<QToolButton*>("toolButtonFileListLarge")->click();
    // Going back to preview mode must also clear the icons set in list mode. The folder's icon
    // stays.
    EXPECT_TRUE(Tree()->ItemForID(shot->ID())->icon(0).isNull());
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->icon(0).isNull());
}

TEST_F(MediaPanelTest, TheSettingsRowsFollowTheProjectKeysAndFeedTheControls)
{
    Build();
    MediaWidgetModel* rows = panel->Settings();
    // The rows run from 0 to 6: grouping, arrangement, sort order, item count, large list, small
    // list and whether folder commands are available. Row 7 is past the end and answers with an
    // invalid value.
    ASSERT_EQ(rows->rowCount(), 7);
    const auto row = [rows](int r) { return rows->data(rows->index(r)); };
    struct Case {
        int key;
        int value;
        int row;
        // A QVariant, because the rows differ in type: the two combo boxes are fed an index and
        // the buttons a bool.
        QVariant shown;
    };
    // Each key's stored value and the row that shows it.
    for (const Case& c :
         {Case{4602, 1000, 0, 0}, Case{4602, 1001, 0, 1}, Case{4601, 1001, 1, 1}, Case{4603, 1, 2, false},
          Case{4603, 0, 2, true}, Case{4600, 1000, 4, false}, Case{4600, 1000, 5, true}, Case{4600, 1001, 4, true}}) {
        // The value is written to the metadata directly and then announced. The settings model
        // must read the project again on the announcement and must not depend on edits made
        // through its own rows.
        project->Metadata().SetIntegerValue(project->ID(), c.key, c.value);
        model->PostSettingChange(c.key);
        EXPECT_EQ(row(c.row), c.shown) << c.key << " " << c.value;
    }
    // The controls show the same, having been told through the mapper.
    EXPECT_EQ(panel->findChild<QComboBox*>("comboBoxArrangeBy")->currentIndex(), 1);
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonFileListLarge")->isChecked());
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonSortOrder")->isChecked());
    EXPECT_EQ(row(3).toString(), QString("3 item(s)"));
    EXPECT_EQ(row(7), QVariant());

    // The folder commands: grouped by folder and no search.
    EXPECT_EQ(row(6), true);
    // Any text in the search field turns the folder commands off, even one that matches nothing,
    // because the bin folders are hidden during a search.
    panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia")->setText("x");
    EXPECT_EQ(row(6), false);
    panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia")->clear();
    EXPECT_EQ(row(6), true);
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    EXPECT_EQ(row(6), false);
    // Rows 3 and 6 are not written.
    EXPECT_FALSE(rows->setData(rows->index(3), QString("9 item(s)")));
    EXPECT_FALSE(rows->setData(rows->index(6), true));
    // Writing works on the rows that stand for a choice. "Not small" is stored as 1001, the value
    // for the large list.
    EXPECT_TRUE(rows->setData(rows->index(5), false));
    EXPECT_EQ(Setting(4600), 1001);
}

// Listens to the model and writes down the name of each inserted folder or asset in order of
// arrival. The order matters, because a row can be placed only if its parent's row is already
// there.
class InsertNames : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    void OnMessage(const Message& message) override
    {
        if (message.Type() != MsgInsert)
            return;
        // The cast relies on the check of the message type just before it: a message of type
        // MsgInsert is an InsertMsg.
        const auto& insert = static_cast<const InsertMsg&>(message);
        if (insert.type == TypeBinFolder)
            names << QString::fromStdWString(boost::any_cast<std::shared_ptr<BinFolder>>(insert.object)->Name());
        else
            names << QString::fromStdWString(boost::any_cast<std::shared_ptr<AbstractAsset>>(insert.object)->Name());
    }
    QStringList names;
};

TEST_F(MediaPanelTest, ADuplicatedFolderArrivesTopDownWithCopiesOfEverythingInTheSourceOrder)
{
    auto second = BinFolder::Create(L"Second");
    folder->AppendFolder(second);
    File(inner, Plane(L"deep"));
    File(second, Plane(L"other"));
    File(folder, Plane(L"c plane"));
    Build();
    InsertNames inserts;
    // Attached after the panel is built and the source folder filled, so the list holds the
    // inserts of the duplication alone.
    inserts.SetObservedModel(model);
    const std::size_t assetsBefore = project->Assets().Count();
    const int steps = Undo()->count();
    std::shared_ptr<BinFolder> copy;
    {
        // DuplicateFolder pushes one command per folder and asset. The transaction around it turns
        // them into one step, and the caller is the one who has to open it.
        CommandTransaction transaction(model, "Duplicate Items");
        copy = MediaCommon::DuplicateFolder(model, nullptr, folder);
    }
    EXPECT_EQ(Undo()->count(), steps + 1);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->ID(), folder->ID());
    EXPECT_EQ(project->Bin()->Folders().back(), copy);
    // A folder is announced first, then its own assets, then each sub-folder in the same way.
    // "Second" therefore comes after the whole of "Inner".
    EXPECT_EQ(inserts.names, (QStringList{"Shots", "a plane", "c plane", "Inner", "deep", "Second", "other"}));
    ASSERT_EQ(copy->Folders().size(), 2u);
    EXPECT_EQ(copy->Folders()[0]->Name(), std::wstring(L"Inner"));
    EXPECT_EQ(copy->Folders()[1]->Name(), std::wstring(L"Second"));
    ASSERT_EQ(copy->Assets().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The copies are assets of their own, with the same names in the same order but new
        // identifiers. Editing a copy leaves the source alone.
        EXPECT_NE(copy->Assets()[i]->ID(), folder->Assets()[i]->ID());
        EXPECT_EQ(copy->Assets()[i]->Name(), folder->Assets()[i]->Name());
    }
    // Four assets in all: "a plane", "c plane", "deep" and "other".
    EXPECT_EQ(project->Assets().Count(), assetsBefore + 4);
    EXPECT_EQ(folder->Assets().size(), 2u); // the source keeps its own
    EXPECT_EQ(Tree()->ItemForID(copy->Folders()[1]->Assets().front()->ID())->parent(),
              Tree()->ItemForID(copy->Folders()[1]->ID()));

    Undo()->undo();
    EXPECT_EQ(project->Bin()->Folders().size(), 1u);
    EXPECT_EQ(project->Assets().Count(), assetsBefore);
    // The variable still holds the copied folder after the undo, so its identifier can be used to
    // ask for the row, which must be gone.
    EXPECT_FALSE(Tree()->ItemForID(copy->ID()));

    // A folder that its source parent does not list is refused.
    EXPECT_THROW(MediaCommon::MoveFolder(model, nullptr, folder, inner), std::logic_error);
    File(inner, Plane(L"moved along"));
    // The same folder with its true parent named moves to the top. Its parent identifier becomes
    // null, in the folder itself and in column 2 of its row.
    MediaCommon::MoveFolder(model, folder, nullptr, inner);
    EXPECT_EQ(inner->ParentFolderID(), qvtl::QvID::Null());
    EXPECT_EQ(Undo()->undoText(), QString("Move Folder"));
    // The row moves with its rows and widgets below it.
    EXPECT_EQ(Tree()->ItemForID(inner->ID())->parent(), nullptr);
    EXPECT_EQ(Tree()->ItemForID(inner->ID())->data(2, Qt::UserRole).value<qvtl::QvID>(), qvtl::QvID::Null());
    const auto deep = inner->Assets().front();
    EXPECT_EQ(Tree()->ItemForID(deep->ID())->parent(), Tree()->ItemForID(inner->ID()));
    // Taking an item out of a QTreeWidget loses the widgets set on it and on its children. After
    // the move the rows below the folder must have their widgets again.
    EXPECT_TRUE(Tree()->RowWidget(deep->ID()));
    Undo()->undo();
    EXPECT_EQ(Tree()->ItemForID(inner->ID())->parent(), Tree()->ItemForID(folder->ID()));
    // The observer is a local object, so it is taken off the model before it goes out of scope.
    inserts.SetObservedModel(nullptr);
}

TEST_F(MediaPanelTest, ADoubleClickOnAnOnlineImageOrMediaRowFrontsTheTrimmerAndOnOtherRowsNothing)
{
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, still);
    auto unloaded = MediaAsset::Create(Fixture("clip.mp4").toStdWString()); // no reader: offline
    File(nullptr, unloaded);
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    Build();
    auto* controller = document->SignalSlotController().get();
    QStringList calls;
    // Both signals write into one list, so the list also records their order: the panel must be
    // opened before it is made current.
    QObject::connect(controller, &SignalSlotController::SignalOpenPanelFromType, panel.get(),
                     [&](int32_t type) { calls << QStringLiteral("open %1").arg(type); });
    QObject::connect(controller, &SignalSlotController::SignalSetCurrentPanel, panel.get(),
                     [&](PanelType type) { calls << QStringLiteral("current %1").arg(int(type)); });
    // The same gesture on empty space asks for an import. The spy proves that a double click on a
    // row is never mistaken for that.
    QSignalSpy import(Tree(), &MediaTreeWidget::SignalImportMedia);
    struct Case {
        qvtl::QvID id;
        QStringList calls;
    };
    // The plane and the shot leave the list empty, and so does the movie, because no backend has
    // opened it. The still picture can be read as it is and opens panel type 2050, followed by the
    // call that brings it to the front.
    for (const Case& c : {Case{project->Bin()->Assets().front()->ID(), {}}, Case{shot->ID(), {}},
                          Case{unloaded->ID(), {}}, Case{still->ID(), {"open 2050", "current 2050"}}}) {
        calls.clear();
        TreeWidgetItem* row = Tree()->ItemForID(c.id);
        // The row is brought into view before its rectangle is asked for, as the click is made at
        // viewport coordinates.
        Tree()->scrollToItem(row);
        const QPoint centre = Tree()->visualItemRect(row).center();
        zdtest::DoubleClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(calls, c.calls) << row->Name().toStdString();
    }
    EXPECT_EQ(import.count(), 0);
}

TEST_F(MediaPanelTest, AnImportedCompositeShotIsOneStepInItsOwnFolderOrAtTheTopWithItsAssetsHidden)
{
    Build();
    struct Case {
        bool editable;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.editable);
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        auto imported = CompositionAsset::Create(L"Imported", settings);
        const std::vector<std::shared_ptr<AbstractAsset>> assets{Plane(L"one"), Plane(L"two")};
        const std::size_t folders = project->Bin()->Folders().size();
        // index() is used and not count(): the first pass ends with an undo, which leaves its step
        // on the stack. The push of the second pass replaces that step, so count() would not grow,
        // while the index does.
        const int steps = Undo()->index();
        const auto ids =
            MediaCommon::InsertImportedCompositeShot(model, "/somewhere/Name.zavpxcs", assets, imported, c.editable);
        EXPECT_EQ(ids, std::vector<qvtl::QvID>{imported->ID()});
        EXPECT_EQ(Undo()->index(), steps + 1);
        EXPECT_EQ(Undo()->undoText(), QString("Import Composite Shot"));
        EXPECT_EQ(imported->Template().IsEditable(), c.editable);
        // Opening of folders for new rows must be switched on again when the import is over. If it
        // stayed off, later inserts would land in closed folders.
        EXPECT_TRUE(model->AutoExpand());
        // An editable shot brings a folder "Imported from" plus the file name. It holds the shot
        // itself and a sub-folder "Assets" with the assets in their given order.
        if (c.editable) {
            ASSERT_EQ(project->Bin()->Folders().size(), folders + 1);
            const auto from = project->Bin()->Folders().back();
            EXPECT_EQ(from->Name(), std::wstring(L"Imported from Name.zavpxcs"));
            ASSERT_EQ(from->Folders().size(), 1u);
            EXPECT_EQ(from->Folders()[0]->Name(), std::wstring(L"Assets"));
            EXPECT_EQ(from->Folders()[0]->Assets(), assets);
            EXPECT_EQ(imported->ParentFolderID(), from->ID());
            EXPECT_TRUE(Tree()->ItemForID(assets[0]->ID()));
        } else {
            EXPECT_EQ(project->Bin()->Folders().size(), folders);
            EXPECT_EQ(imported->ParentFolderID(), qvtl::QvID::Null());
            for (const auto& asset : assets) {
                // A shot that may not be edited goes to the top alone. Its assets are in the
                // project, because the shot needs them, but they are hidden and have no rows.
                EXPECT_TRUE(asset->IsHidden());
                EXPECT_TRUE(project->Assets().GetByID(asset->ID()));
                EXPECT_FALSE(Tree()->ItemForID(asset->ID()));
            }
        }
        EXPECT_TRUE(Tree()->ItemForID(imported->ID()));
        // One undo takes out the shot, its assets and the folders. That also leaves the bin as the
        // next pass expects it.
        Undo()->undo();
        EXPECT_FALSE(project->Assets().GetByID(imported->ID()));
        EXPECT_FALSE(project->Assets().GetByID(assets[0]->ID()));
        EXPECT_EQ(project->Bin()->Folders().size(), folders);
    }
}

TEST_F(MediaPanelTest, ImportingACompositeShotFileFilesAndOpensItAndAnUnreadableOneSaysWhy)
{
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    zdtest::TempFolder temp;
    const QString file = temp.Path("Shot Copy.ZAVPXCS"); // a capital suffix is still one
    ASSERT_TRUE(kesp::ui::common::ProjectIO::WriteCompositeShot(document->ProductEdition(), file, project, shot));
    QFile garbage(temp.Path("broken.zavpxcs"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The elements are opened and never closed, so reading this as XML must fail.
    garbage.write("<KespCompositeShot><CompositionAsset>");
    garbage.close();
    Build();
    QList<qvtl::QvID> opened;
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition, panel.get(),
                     [&](qvtl::QvID id, double) { opened << id; });
    const std::size_t before = project->Assets().Count();
    const int steps = Undo()->count();
    {
        // While this object lives, it answers message boxes with OK and keeps their texts. The
        // inner scope limits that to the import.
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        // One good file and one broken file in the same import. The broken one gives one message
        // and nothing else, and the good one is still filed, in a single step.
        panel->Actions()->ImportFiles({file, temp.Path("broken.zavpxcs")});
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_FALSE(answers.texts[0].isEmpty());
    }
    ASSERT_EQ(project->Assets().Count(), before + 1);
    EXPECT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->undoText(), QString("Add New Media"));
    const auto imported = project->Assets().All()[before];
    EXPECT_EQ(imported->Type(), AssetType_Composition);
    // The file was written from "Shot", which is still in the project, so the imported shot must
    // take a new identifier or there would be two assets with the same one.
    EXPECT_NE(imported->ID(), shot->ID());
    EXPECT_EQ(opened, QList<qvtl::QvID>{imported->ID()});
    const auto from = project->Bin()->Folders().back();
    EXPECT_EQ(from->Name(), std::wstring(L"Imported from Shot Copy.ZAVPXCS"));
    EXPECT_EQ(imported->ParentFolderID(), from->ID());
    EXPECT_TRUE(Tree()->ItemForID(imported->ID())->isSelected());

    // Taken out of a package (not editable), a picture of the same base name becomes its thumbnail.
    QImage(8, 8, QImage::Format_RGB32).save(temp.Path("Shot Copy.png"));
    // The last argument is false, so the shot comes in as not editable. The picture is found by
    // the file's base name: "Shot Copy.png" beside "Shot Copy.ZAVPXCS".
    const auto ids = MediaCommon::InsertCompositeShotFile(model, file, temp.Path("objects"), Tree(), false);
    ASSERT_EQ(ids.size(), 1u);
    const auto packaged = std::static_pointer_cast<CompositionAsset>(project->Assets().GetByID(ids[0]));
    EXPECT_EQ(QString::fromStdWString(packaged->ThumbnailPath()), temp.Path("Shot Copy.png"));
    EXPECT_FALSE(packaged->Template().IsEditable());
    EXPECT_EQ(opened.size(), 1); // not opened
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MediaPanelTest, APackageOfTwoShotsAndAFontReloadsTheFontsOnceAndFilesBothNotEditableNorOpened)
{
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    zdtest::TempFolder temp;
    const QString shotFile = temp.Path("one.zavpxcs");
    ASSERT_TRUE(kesp::ui::common::ProjectIO::WriteCompositeShot(document->ProductEdition(), shotFile, project, shot));
    const QByteArray xml = ReadAll(shotFile);
    // A package has the same suffix as a plain shot file but is a zip archive. Both entries are
    // the same shot under different names, one with a capital suffix, and the text file must be
    // left alone.
    zdtest::WriteZip(temp.Path("package.zavpxcs"),
                     {{"First.zavpxcs", xml},
                      {"Second.ZAVPXCS", xml},
                      {"Fonts/Some.ttf", QByteArray(64, 'f')},
                      {"readme.txt", "hello"}});
    zdtest::WriteZip(temp.Path("empty.zavpxcs"), {{"readme.txt", "nothing to import"}});
    Build();
    int opened = 0;
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition, panel.get(),
                     [&](qvtl::QvID, double) { ++opened; });
    int reloads = 0;
    ASSERT_TRUE(document->Signals());
    QObject::connect(document->Signals().get(), &KespSignals::FontCacheReloaded, panel.get(), [&] { ++reloads; });
    const std::size_t before = project->Assets().Count();

    const auto ids =
        MediaCommon::InsertCompositeShotFile(model, temp.Path("package.zavpxcs"), temp.Path("objects"), Tree(), true);
    ASSERT_EQ(ids.size(), 2u);
    // One reload for the whole package. The font's bytes are only filler, so the reload follows
    // from a font file having been unpacked, not from its content.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(project->Assets().Count(), before + 2);
    for (const auto& id : ids) {
        const auto imported = std::static_pointer_cast<CompositionAsset>(project->Assets().GetByID(id));
        ASSERT_TRUE(imported);
        EXPECT_FALSE(imported->Template().IsEditable());
        EXPECT_EQ(imported->ParentFolderID(), qvtl::QvID::Null());
        EXPECT_TRUE(Tree()->ItemForID(id));
    }
    // The font is unpacked below the given object folder and keeps its path inside the archive.
    EXPECT_TRUE(QFileInfo(temp.Path("objects/Fonts/Some.ttf")).isFile());

    // Nothing to import: nothing filed, no font reload.
    EXPECT_TRUE(
        MediaCommon::InsertCompositeShotFile(model, temp.Path("empty.zavpxcs"), temp.Path("objects"), Tree(), true)
            .empty());
    EXPECT_EQ(project->Assets().Count(), before + 2);
    EXPECT_EQ(reloads, 1);
}

TEST_F(MediaPanelTest, AVoiceoverRecordingIsFiledTrimmedAndLaidDownInOneStep)
{
    // Sets the default media backend for this test and clears it again in the destructor. A failed
    // ASSERT returns early from the test, and the destructor still runs then.
    struct MediaLibrary {
        MediaLibrary() { AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>()); }
        ~MediaLibrary() { AbstractMediaBackend::SetDefault(nullptr); }
    } library;
    Build();
    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    std::shared_ptr<MediaAsset> overlaid;
    kesp::ledra::FrameNumber at = -1;
    // Stands in for the timeline. The signal is sent while the step is still open, so the command
    // pushed here must become part of it and not a step of its own.
    QObject::connect(document->Signals().get(), &KespSignals::OverlayAudioRecording, panel.get(),
                     [&](const kesp::ledra::MediaAssetPtr& asset, kesp::ledra::FrameNumber frame) {
                         overlaid = asset;
                         at = frame;
                         // What the timeline pushes to lay it down joins the step.
                         CommonModel::Push(model,
                                           new SetFieldCmd(model, TypeMediaAsset,
                                                           boost::any(std::static_pointer_cast<AbstractAsset>(asset)),
                                                           FieldAssetName, std::wstring(L"Voiceover"), boost::any(),
                                                           nullptr));
                     });
    zdtest::TempFolder temp;
    ASSERT_TRUE(QFile::copy(Fixture("tone.wav"), temp.Path("take.WAV")));
    ASSERT_TRUE(QFile::copy(Fixture("notes.txt"), temp.Path("take.txt")));
    const int steps = Undo()->count();
    const std::size_t before = project->Assets().Count();
    // A file that does not exist and one that is no sound. Neither is filed and neither raises the
    // signal, as the check on `overlaid` after the loop shows.
    for (const QString& ignored : {temp.Path("gone.wav"), temp.Path("take.txt")}) {
        panel->Actions()->AddVoiceoverRecording(ignored, 5);
        EXPECT_EQ(project->Assets().Count(), before) << ignored.toStdString();
    }
    EXPECT_FALSE(overlaid);

    panel->Actions()->AddVoiceoverRecording(temp.Path("take.WAV"), 12);
    ASSERT_EQ(project->Assets().Count(), before + 1);
    const auto asset = std::static_pointer_cast<MediaAsset>(project->Assets().All()[before]);
    EXPECT_EQ(overlaid, asset);
    EXPECT_EQ(at, 12);
    // One step although two things were done, the filing and the rename pushed by the handler. The
    // name "Voiceover" proves that the handler's command ran, and the count proves that it joined.
    EXPECT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->undoText(), QString("Create Voiceover Recording"));
    EXPECT_EQ(asset->Name(), std::wstring(L"Voiceover"));
    EXPECT_EQ(asset->ParentFolderID(), inner->ID());
    EXPECT_TRUE(Tree()->ItemForID(asset->ID())->isSelected());
    ASSERT_TRUE(asset->AudioStream());
    // One second of sound, counted at the sound's own 30 frames per second.
    EXPECT_EQ(asset->TrimmerInPoint(), 0);
    EXPECT_EQ(asset->TrimmerOutPoint(), 29);
    Undo()->undo();
    EXPECT_EQ(project->Assets().Count(), before);
}

TEST_F(MediaPanelTest, TheNewFolderButtonFilesANamedFolderInTheCurrentFolderOnlyWhileGroupedByFolder)
{
    Build();
    auto* button = panel->findChild<QToolButton*>("MediaPanelNewFolderButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QString("New Folder"));
    EXPECT_TRUE(button->isEnabled());
    // The current folder is "Inner", so the new folder must appear inside it and not at the top.
    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    const int steps = Undo()->count();
    button->click();
    ASSERT_EQ(inner->Folders().size(), 1u);
    const auto made = inner->Folders().front();
    EXPECT_EQ(made->Name(), std::wstring(L"New Folder"));
    EXPECT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->undoText(), QString("Insert Folder"));
    EXPECT_EQ(Tree()->currentItem(), Tree()->ItemForID(made->ID()));
    // Its name is open for editing at once.
    EXPECT_FALSE(Tree()->RowWidget(made->ID())->NameEditor()->isReadOnly());
    // Ends the rename that the new folder started with, so that the search and the regrouping do
    // not meet an open name field.
    Tree()->RowWidget(made->ID())->CancelRename();

    // While searching or grouped by media type there is no current folder to file into.
    panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia")->setText("a");
    EXPECT_FALSE(button->isEnabled());
    panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia")->clear();
    EXPECT_TRUE(button->isEnabled());
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    EXPECT_FALSE(button->isEnabled());
    const std::size_t folders = project->Bin()->Folders().size();
    // Called directly, past the disabled button. The command checks the layout itself, so it makes
    // neither a folder nor a step.
    panel->Actions()->NewFolder();
    EXPECT_EQ(project->Bin()->Folders().size(), folders);
    EXPECT_EQ(Undo()->count(), steps + 1);
}

} // namespace

TEST_F(MediaPanelTest, AClickOnTheThumbnailOfARowWhoseFileIsMissingRelinksItAsOneStepAndOnAPresentFileDoesNothing)
{
    // Nothing is ever written into this folder. Paths inside it are valid in form but lead to no
    // file, which gives both assets the status "missing" without deleting anything.
    zdtest::TempFolder gone;
    auto present = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, present);
    auto missingImage = ImageAsset::Create(gone.Path("moved.png").toStdWString());
    File(nullptr, missingImage);
    auto missingClip = MediaAsset::Create(gone.Path("moved.mp4").toStdWString());
    File(nullptr, missingClip);
    Build();
    ASSERT_EQ(missingImage->Status(), ImageAsset::Status_Missing);
    ASSERT_EQ(missingClip->MediaFileStatus(), MediaAsset::MediaFileStatus_Missing);

    /// Clicks the row's thumbnail and answers a file dialog with `choice` (empty: cancel);
    /// whether a dialog was asked.
    const auto click = [&](const qvtl::QvID& id, const QString& choice) {
        AbstractMediaWidget* row = Tree()->RowWidget(id);
        Tree()->scrollToItem(Tree()->ItemForID(id));
        EXPECT_TRUE(row->Thumbnail() && row->Thumbnail()->isVisible());
        bool asked = false;
        // The click is made inside the second function, because a dialog opened by it blocks until
        // the first function has answered.
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                asked = true;
                if (choice.isEmpty())
                    dialog->reject();
                else
                    zdtest::AcceptFileName(dialog, choice);
            },
            [&] {
                QTest::mouseClick(row->Thumbnail(), Qt::LeftButton);
                // A dialog that would open comes within the click; give the timer a turn.
                QTest::qWait(100);
            });
        return asked;
    };

    const int before = Undo()->count();
    EXPECT_FALSE(click(present->ID(), QString()));
    EXPECT_EQ(Undo()->count(), before);

    // Cancelled: nothing changes.
    EXPECT_TRUE(click(missingClip->ID(), QString()));
    EXPECT_EQ(Undo()->count(), before);
    EXPECT_EQ(missingClip->Filename(), gone.Path("moved.mp4").toStdWString());

    // The new path is stored through a command, so the status turns to "found" and a single undo
    // brings the old path back.
    EXPECT_TRUE(click(missingImage->ID(), Fixture("still.png")));
    EXPECT_EQ(Undo()->count(), before + 1);
    // The stored path may use the platform's own separators, so it is turned back to forward
    // slashes before the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(QString::fromStdWString(missingImage->Filename())), Fixture("still.png"));
    EXPECT_EQ(missingImage->Status(), ImageAsset::Status_Found);
    // Now present: a second click asks nothing.
    EXPECT_FALSE(click(missingImage->ID(), QString()));
    Undo()->undo();
    EXPECT_EQ(missingImage->Filename(), gone.Path("moved.png").toStdWString());
}

TEST_F(MediaPanelTest, AThumbnailAnimatesOnlyWhileItsPreviewIsOnItsWayInPreviewMode)
{
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, still);
    Build();
    AbstractMediaWidget* row = Tree()->RowWidget(still->ID());
    ASSERT_TRUE(row->Thumbnail());
    // The request went out with the row; the answer stops the animation.
    QTRY_VERIFY(!row->IsLoadingPreview());
    // Once the preview has arrived the thumbnail shows a picture and stands still. Switching to
    // the list afterwards must not start the animation again.
    EXPECT_FALSE(row->Thumbnail()->IsAnimated());
    EXPECT_FALSE(row->Thumbnail()->pixmap(Qt::ReturnByValue).isNull());
    row->SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_FALSE(row->Thumbnail()->IsAnimated());
}

TEST_F(MediaPanelTest, APanesPrimarySwitchMakesItsShotTheOnlyPrimaryOneInOneStep)
{
    AudioVideoSettings settings;
    auto other = CompositionAsset::Create(L"Other", settings);
    // The flag is set directly before the load, so the switch of this row has to pick up its state
    // when the row is built.
    other->SetPrimary(true);
    File(nullptr, other);
    Build();
    const auto switchOf = [this](const std::shared_ptr<CompositionAsset>& asset) {
        return Tree()->RowWidget(asset->ID())->findChild<QToolButton*>("toolButtonPrimary");
    };
    ASSERT_TRUE(switchOf(shot) && switchOf(other));
    EXPECT_TRUE(switchOf(other)->isChecked());
    EXPECT_FALSE(switchOf(shot)->isChecked());
    const int before = Undo()->index();

    // A click on the shot's switch: one step that moves the flag from the other shot to it.
    QTest::mouseClick(switchOf(shot), Qt::LeftButton);
    ASSERT_EQ(Undo()->index(), before + 1);
    // The steps are counted from 0, so text(before) is the step that was just pushed on top of
    // `before` older ones.
    EXPECT_EQ(Undo()->text(before), "Set Primary Composite Shot");
    EXPECT_TRUE(shot->IsPrimary());
    // The flag has moved: the other shot lost it in the same step, and its switch shows that
    // without having been clicked.
    EXPECT_FALSE(other->IsPrimary());
    EXPECT_TRUE(switchOf(shot)->isChecked());
    EXPECT_FALSE(switchOf(other)->isChecked());

    // Clicked again, the primary shot is primary no more.
    QTest::mouseClick(switchOf(shot), Qt::LeftButton);
    ASSERT_EQ(Undo()->index(), before + 2);
    EXPECT_FALSE(shot->IsPrimary());
    EXPECT_FALSE(other->IsPrimary());

    // Two undos for two clicks. After the second the flag is back on the other shot, which shows
    // that the first step remembered who had it.
    Undo()->undo();
    Undo()->undo();
    EXPECT_FALSE(shot->IsPrimary());
    EXPECT_TRUE(other->IsPrimary());
    EXPECT_TRUE(switchOf(other)->isChecked());
    EXPECT_FALSE(switchOf(shot)->isChecked());
}

TEST_F(MediaPanelTest, AMediaPanesRingFollowsItsProxysRecordAndProgress)
{
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    File(nullptr, clip);
    Build();
    AbstractMediaWidget* pane = Tree()->RowWidget(clip->ID());
    ASSERT_TRUE(pane);
    auto* ring = pane->findChild<kesp::ui::proxy::ProxyProgressLabel*>("labelProxyProgress");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->isVisible()) << "no proxy, no ring";
    // The setters of the clip and its proxy record tell nobody. This sends the message that the
    // row listens for, with the field number of what changed.
    const auto tell = [&](int field) {
        FieldChangeMsg change;
        change.type = TypeMediaAsset;
        change.id = clip->ID();
        // Converted to the base pointer before it is stored, since the receiver has to ask for
        // exactly the stored type.
        change.object = std::shared_ptr<AbstractAsset>(clip);
        change.field = field;
        model->Notify(change);
    };
    const auto record = AssetProxy::Create();
    record->SetState(AssetProxy::ProxyState_InProgress);
    clip->SetProxy(record);
    // The record was replaced, so the ring must look for it anew and appear. The later message
    // 2815 only brings a new percentage on the same record.
    tell(2814);
    EXPECT_TRUE(ring->isVisible());
    record->SetProgress(64);
    tell(2815);
    EXPECT_EQ(ring->Percentage(), 64);
    clip->SetProxy(nullptr);
    // The same message with the record gone: the ring hides again.
    tell(2814);
    EXPECT_FALSE(ring->isVisible());
}

TEST_F(MediaPanelTest, ShotsModelsAndAnimationsShowTheirOwnPanesWithTheirDescriptions)
{
    const auto teapot = Model3DAsset::Create(L"/models/teapot.obj");
    File(nullptr, teapot);
    const auto walk = Model3DAnimationAsset::Create(L"/models/gone/walker.gltf");
    File(nullptr, walk);
    AudioVideoSettings settings;
    auto locked = CompositionAsset::Create(L"Locked", settings);
    // A shot whose template may not be edited. Further down, a double click on it must not open
    // it.
    locked->Template().SetEditable(false);
    File(nullptr, locked);
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    Build();
    struct Row {
        qvtl::QvID id;
        const char* pane;
        QString description;
    };
    // The shot's text is built from its settings: 100 frames at 25 frames per second are shown as
    // 00:00:04:00. The model has no faces because no file was read for it, and the animation
    // reports its missing file.
    const Row rows[] = {
        {shot->ID(), "CompositionAssetTreeWidget", "1920 x 1080 pixels\n00:00:04:00 @ 25fps, stereo @ 48000Hz"},
        {teapot->ID(), "Model3DAssetTreeWidget", "0 face(s)\n0 transform group(s)"},
        {walk->ID(), "Model3DAnimationAssetTreeWidget", "File Not Found"},
    };
    for (const Row& row : rows) {
        AbstractMediaWidget* widget = Tree()->RowWidget(row.id);
        ASSERT_TRUE(widget) << row.pane;
        EXPECT_EQ(widget->objectName(), row.pane);
        EXPECT_EQ(widget->height(), 68) << row.pane;
        EXPECT_EQ(widget->Description()->text(), row.description) << row.pane;
        ASSERT_TRUE(widget->Thumbnail()) << row.pane;
        // Each row has a picture at once and no animation, although neither of the two 3D files
        // exists.
        EXPECT_FALSE(widget->Thumbnail()->pixmap(Qt::ReturnByValue).isNull()) << row.pane;
        EXPECT_FALSE(widget->Thumbnail()->IsAnimated()) << row.pane;
    }
    EXPECT_TRUE(dynamic_cast<CompositionAssetTreeWidget*>(Tree()->RowWidget(shot->ID())));

    // A left double click on a shot's row opens it; a right one, or one on a shot whose template
    // may not be edited, does not.
    QStringList opened;
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition, panel.get(),
                     [&](const qvtl::QvID& id, double ctiSubFrames) {
                         opened << QStringLiteral("%1 %2").arg(id == shot->ID() ? "shot" : "other").arg(ctiSubFrames);
                     });
    struct Click {
        qvtl::QvID id;
        Qt::MouseButton button;
        QStringList opened;
    };
    for (const Click& click : {Click{shot->ID(), Qt::RightButton, {}}, Click{locked->ID(), Qt::LeftButton, {}},
                               Click{shot->ID(), Qt::LeftButton, {"shot -100"}}}) {
        opened.clear();
        AbstractMediaWidget* widget = Tree()->RowWidget(click.id);
        Tree()->scrollToItem(Tree()->ItemForID(click.id));
        // The point lies 20 pixels from the right edge at half height, away from the thumbnail and
        // the name, so the row itself gets the double click.
        zdtest::DoubleClick(widget, click.button, Qt::NoModifier, QPoint(widget->width() - 20, widget->height() / 2));
        EXPECT_EQ(opened, click.opened) << widget->ShownName().toStdString() << " " << int(click.button);
    }

    // The shot's pane follows the changes the model tells: its size in the description, its
    // published properties in the template icon; its pixel aspect changes nothing.
    auto* shotPane = qobject_cast<CompositionAssetTreeWidget*>(Tree()->RowWidget(shot->ID()));
    ASSERT_TRUE(shotPane);
    EXPECT_TRUE(shotPane->TemplateIcon()->isHidden());
    const auto tell = [&](int field) {
        FieldChangeMsg change;
        change.type = TypeCompositionAsset;
        change.id = shot->ID();
        change.field = field;
        model->Notify(change);
    };
    // The width is changed without a message, so the row still shows 1920. Message 2605 leaves the
    // text alone and 2506 makes the row read the size again: the row reacts to chosen fields and
    // not to each change.
    shot->Settings().SetWidth(1280);
    tell(2605);
    EXPECT_EQ(shotPane->Description()->text(), "1920 x 1080 pixels\n00:00:04:00 @ 25fps, stereo @ 48000Hz");
    tell(2506);
    EXPECT_EQ(shotPane->Description()->text(), "1280 x 1080 pixels\n00:00:04:00 @ 25fps, stereo @ 48000Hz");
    const CompositionTemplateProperty published(qvtl::QvID::Generate(), qvtl::QvID::Null(), L"Opacity");
    // The icon shows while at least one property is published. The property is published and
    // withdrawn directly on the template, and the row looks again on message 2623.
    shot->Template().PublishProperty(published);
    tell(2623);
    EXPECT_FALSE(shotPane->TemplateIcon()->isHidden());
    shot->Template().UnpublishProperty(published);
    tell(2623);
    EXPECT_TRUE(shotPane->TemplateIcon()->isHidden());
}

TEST_F(MediaPanelTest, LibraryRequestsImportMediaAndCompositeShotsOnceWhateverTheNumberOfBins)
{
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    zdtest::TempFolder temp;
    ASSERT_TRUE(QFile::copy(Fixture("tone.wav"), temp.Path("tone.wav")));
    const QString shotFile = temp.Path("Library Shot.zavpxcs");
    ASSERT_TRUE(kesp::ui::common::ProjectIO::WriteCompositeShot(document->ProductEdition(), shotFile, project, shot));
    Build();
    // A second panel on the same model, so two bins hear the library's request. The count below
    // must still grow by one.
    auto second = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
    const std::size_t before = project->Assets().Count();

    emit document->Signals()->InsertMediaAsset(temp.Path("tone.wav"));
    ASSERT_EQ(project->Assets().Count(), before + 1);
    EXPECT_EQ(project->Assets().All()[before]->Type(), AssetType_Media);
    EXPECT_EQ(Undo()->undoText(), QString("Add New Media"));

    emit document->Signals()->InsertCompShot(shotFile);
    ASSERT_EQ(project->Assets().Count(), before + 2);
    EXPECT_EQ(project->Assets().All()[before + 1]->Type(), AssetType_Composition);

    // With the first bin gone, the other one takes the requests.
    panel.reset();
    emit document->Signals()->InsertMediaAsset(temp.Path("tone.wav"));
    EXPECT_EQ(project->Assets().Count(), before + 3);
    second.reset();
    emit document->Signals()->InsertMediaAsset(temp.Path("tone.wav"));
    EXPECT_EQ(project->Assets().Count(), before + 3);
}

namespace {

// The same fixture under a suite name of its own, so that these tests can be run by themselves.
class BinRemovalTest : public MediaPanelTest { };

TEST_F(BinRemovalTest, UsedSelectionAsksUnusedGoesInOneStepAndDuplicatesAreOneStep)
{
    // A plane two levels down that a composite shot shows.
    const auto deep = Plane(L"deep plane");
    // Filed before Build(), as File() would do it, so the plane has its row from the load on.
    inner->AppendAsset(deep);
    project->Assets().All().PushBack(deep);
    Build();
    const CompositionAssetInfo info = ShotInfo(L"user");
    MediaCommon::MakeCompositeShot(model, info, nullptr, deep);
    // The asset's list of instances records where it is used. It is no longer empty now that a
    // shot has a layer showing the plane, and this is the ground for the question that follows.
    ASSERT_GT(deep->Instances().Size(), 0u);
    const int steps = Undo()->count();
    auto* actions = panel->Actions().get();

    // The folder itself is selected, while the used plane lies two levels below it. The search for
    // uses must go down through the sub-folders.
    Tree()->SelectItems({folder->ID()});
    {
        // Answers the question with No. The selection, the project and the undo stack must stay as
        // they are.
        zdtest::BoxAnswerer no(QMessageBox::No);
        EXPECT_FALSE(actions->RemoveSelection());
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts.first(),
                  QStringLiteral("Your selection is used on at least one timeline. Are you sure you "
                                 "want to remove it from your project?"));
    }
    EXPECT_EQ(Undo()->count(), steps);
    EXPECT_TRUE(project->Assets().GetByID(deep->ID()));

    // Unused: the two planes no timeline shows; the shots, the hidden plane and the used plane stay.
    const std::size_t before = project->Assets().Count();
    actions->RemoveUnused();
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Remove Unused Asset(s)"));
    EXPECT_EQ(project->Assets().Count(), before - 2);
    EXPECT_TRUE(project->Assets().GetByID(deep->ID()));
    EXPECT_TRUE(project->Assets().GetByID(shot->ID()));
    // Nothing unused is left, so the second call must not push an empty step.
    actions->RemoveUnused();
    EXPECT_EQ(Undo()->count(), steps + 1);

    // The folder with everything below it and the shot, copied in one step.
    Tree()->clearSelection();
    // The folder and the shot are selected together, so two kinds of copies are made, and one undo
    // must take both away.
    Tree()->ItemForID(folder->ID())->setSelected(true);
    Tree()->ItemForID(shot->ID())->setSelected(true);
    actions->Duplicate();
    ASSERT_EQ(Undo()->count(), steps + 2);
    EXPECT_EQ(Undo()->text(steps + 1), QStringLiteral("Duplicate Items"));
    EXPECT_EQ(project->Bin()->Folders().size(), 2u);
    Undo()->undo();
    EXPECT_EQ(project->Bin()->Folders().size(), 1u);
}

} // namespace

namespace {

// The same fixture under its own suite name, for the import of numbered pictures.
class ImageSequenceImportTest : public MediaPanelTest { };

TEST_F(ImageSequenceImportTest, ChosenFramesBecomeOneAssetPerSequenceInOneStep)
{
    zdtest::TempFolder frames;
    const QString source = Fixture(QStringLiteral("shot_001.png"));
    for (int i = 1; i <= 20; ++i) {
        // The number is padded to three digits, so 1 becomes "001". Two sequences of 20 files each
        // are laid side by side in one folder.
        QFile::copy(source, frames.Path(QStringLiteral("walk_%1.png").arg(i, 3, 10, QLatin1Char('0'))));
        QFile::copy(source, frames.Path(QStringLiteral("run_%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    }
    Build();
    Tree()->SelectItems({inner->ID()});
    QStringList chosen;
    // Eleven of the twenty walk frames are chosen, from 10 to 20, and a single frame from the
    // middle of the other sequence.
    for (int i = 10; i <= 20; ++i)
        chosen << frames.Path(QStringLiteral("walk_%1.png").arg(i, 3, 10, QLatin1Char('0')));
    chosen << frames.Path(QStringLiteral("run_005.png"));
    const int steps = Undo()->count();
    panel->Actions()->ImportImageSequenceFiles(chosen);
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Import Image Sequence(s)"));
    ASSERT_EQ(inner->Assets().size(), 2u);
    const auto walk = std::dynamic_pointer_cast<MediaAsset>(inner->Assets().at(0));
    const auto run = std::dynamic_pointer_cast<MediaAsset>(inner->Assets().at(1));
    ASSERT_TRUE(walk && run);
    // With several frames chosen, the asset covers the chosen range: it starts at 010 although 001
    // to 009 are in the folder too. It comes first in the bin because its frames were chosen
    // first.
    EXPECT_TRUE(QString::fromStdWString(walk->Filename()).endsWith(QStringLiteral("walk_010.png")));
    EXPECT_TRUE(QString::fromStdWString(walk->LastFilename()).endsWith(QStringLiteral("walk_020.png")));
    // One frame in the middle stands for its whole sequence, from the first file on disk.
    EXPECT_TRUE(QString::fromStdWString(run->Filename()).endsWith(QStringLiteral("run_001.png")));
}

} // namespace

namespace {

// The bin's actions on a panel whose keys come from the built-in shortcut set.
class BinActionsTest : public MediaPanelTest {
protected:
    // The shortcut controller must be on the document before the panel is created, because the
    // panel's actions get their keys from it. The panel's identifier is kept, as the controller
    // files the actions under it.
    void BuildWithKeys()
    {
        shortcuts = ShortcutsController::Create(document->ProductEdition(), true);
        document->SetShortcutsController(shortcuts);
        panelId = qvtl::QvID::Generate();
        panel = std::make_unique<MediaPanelWidget>(model, panelId, nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Replaces the selection. Each identifier must have a row, since the item is used without a
    // check.
    void Select(std::initializer_list<qvtl::QvID> ids)
    {
        Tree()->clearSelection();
        for (const auto& id : ids)
            Tree()->ItemForID(id)->setSelected(true);
    }
    /// The entries of `menu` as texts, "-" for a separator and "name>[...]" for a submenu.
    static QStringList Entries(const QMenu* menu)
    {
        // Walks the menu from top to bottom and into its submenus. Hidden entries are left out, so
        // the list is what a user would read.
        QStringList entries;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator())
                entries << QStringLiteral("-");
            else if (entry->menu())
                entries << entry->text() + QStringLiteral(">[") + Entries(entry->menu()).join(',') + ']';
            else if (entry->isVisible())
                entries << entry->text();
        }
        return entries;
    }

    std::shared_ptr<ShortcutsController> shortcuts;
    qvtl::QvID panelId;
};

TEST_F(BinActionsTest, EveryActionHasItsTextNameContextCommandKeyAndToolTipAndActsInTheTree)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    const auto widget = Qt::WidgetWithChildrenShortcut;
    struct Row {
        QAction* action;
        const char* text;
        const char* objectName;
        Qt::ShortcutContext context;
        quint32 command;
        const char* key;
    };
    // Command 0 marks an action without an entry in the shortcut set. Command 18 is in the set but
    // has no default key, so its tool tip is the plain text.
    const Row rows[] = {
        {actions->ImportMediaAction(), "Media", "", Qt::ApplicationShortcut, 52, "Ctrl+Shift+O"},
        {actions->ImportImageSequenceAction(), "Image Sequence", "", widget, 0, ""},
        {actions->ImportModel3DAction(), "3D Model", "", widget, 0, ""},
        {actions->ImportModel3DAnimationAction(), "3D Model Animation", "", widget, 0, ""},
        {actions->ImportFbxCameraAction(), "3D Camera Data (.fbx)", "", widget, 18, ""},
        {actions->NewCompositeShotAction(), "Composite Shot", "", widget, 50, "Ctrl+Shift+N"},
        {actions->NewPlaneAction(), "Plane", "", widget, 51, "Ctrl+Shift+A"},
        {actions->NewFolderAction(), "Folder", "", widget, 0, ""},
        {actions->NewVoiceoverAction(), "Voiceover", "", Qt::ApplicationShortcut, 57, "Ctrl+Shift+R"},
        {actions->CutAction(), "Cut", "cut", widget, 11, "Ctrl+X"},
        {actions->CopyAction(), "Copy", "copy", widget, 12, "Ctrl+C"},
        {actions->PasteAction(), "Paste", "paste", widget, 13, "Ctrl+V"},
        {actions->DuplicateAction(), "Duplicate", "duplicate", widget, 14, "Ctrl+D"},
        {actions->RemoveAction(), "Remove", "remove", widget, 9, "Del"},
        {actions->RemoveUnusedAction(), "Remove Unused", "removeUnused", widget, 0, ""},
        {actions->RenameAction(), "Rename", "", widget, 10, "F2"},
        {actions->ReloadAction(), "Reload", "", widget, 0, ""},
        {actions->MakeCompositeShotAction(), "Make Composite Shot...", "", widget, 53, "Ctrl+M"},
        {actions->SelectAllAction(), "Select All", "selectAll", widget, 15, "Ctrl+A"},
        {actions->CollapseAllAction(), "Collapse All", "", widget, 0, ""},
        {actions->RelinkAction(), "Relink...", "", widget, 0, ""},
        {actions->PropertiesAction(), "Properties", "", widget, 0, ""},
        {actions->ImportMapsAction(), "Import Maps", "", widget, 0, ""},
        {actions->OpenFileLocationAction(), "Open File Location...", "", widget, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(row.action);
        EXPECT_EQ(row.action->text(), QString(row.text));
        EXPECT_EQ(row.action->objectName(), QString(row.objectName));
        EXPECT_EQ(row.action->shortcutContext(), row.context);
        EXPECT_TRUE(row.action->icon().isNull());
        // The actions are added to the tree. With the context WidgetWithChildrenShortcut a key
        // acts only while the tree or a child of it has the focus.
        EXPECT_TRUE(Tree()->actions().contains(row.action));
        if (row.command == 0) {
            EXPECT_TRUE(row.action->shortcut().isEmpty());
            continue;
        }
        // The action is found under this panel's identifier and not under the null one, so two
        // panels can each have their own action for the same command.
        EXPECT_EQ(shortcuts->FindAction(row.command, panelId), row.action);
        EXPECT_EQ(shortcuts->FindAction(row.command, qvtl::QvID::Null()), nullptr);
        const QKeySequence key(QString::fromLatin1(row.key));
        EXPECT_EQ(row.action->shortcut(), key);
        // A command without a default key shows its plain text.
        EXPECT_EQ(row.action->toolTip(),
                  key.isEmpty() ? QString(row.text)
                                : QStringLiteral("%1 (%2)").arg(row.text, key.toString(QKeySequence::NativeText)));
    }
}

TEST_F(BinActionsTest, TheContextMenuListsItsEntriesInOrderWithDottedTextsOnlyWhileOpen)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    QStringList shown;
    // ShowContextMenu() returns only after the menu is closed. The timer is set first and fires
    // inside the menu's own event loop, where it reads the entries and closes the popup. Without
    // the close the test would hang here.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = Entries(popup);
            popup->close();
        }
    });
    Tree()->clearSelection();
    actions->ShowContextMenu(QPoint(5, 5));
    // The dots after "Media", "Plane" and others appear only in this menu. The checks at the end
    // read the same actions after closing and find the plain texts again.
    const QStringList expected{"New>[Composite Shot...,Plane...,Voiceover...,-,Folder]",
                               "Import>[Media...,Image Sequence...,Templates...,Composite Shot...,3D Camera Tracking "
                               "Data...,3D Model...,3D Model Animation...,3D Camera Data (.fbx)...]",
                               "-",
                               "Select All",
                               "Cut",
                               "Copy",
                               "Paste",
                               "Duplicate",
                               "-",
                               "Remove",
                               "Rename",
                               "Reload",
                               "Open File Location...",
                               "Make Composite Shot...",
                               "Save As...",
                               "Relink...",
                               "Merge Audio/Video",
                               "-",
                               "Remove Unused",
                               "-",
                               "Proxy>[Performance,Quality,-,None]",
                               "Pre-Render>[Make Pre-Render(s),Remove Pre-Render(s)]",
                               "Add to Export>[Contents,In-to-Out Area]",
                               "-",
                               "Collapse All",
                               "-",
                               "Properties"};
    // The lists are joined into one string each, so a failure prints both menus in full.
    EXPECT_EQ(shown.join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(actions->ImportMediaAction()->text(), QString("Media"));
    EXPECT_EQ(actions->NewPlaneAction()->text(), QString("Plane"));
    EXPECT_EQ(actions->NewVoiceoverAction()->text(), QString("Voiceover"));
    EXPECT_EQ(actions->ImportImageSequenceAction()->text(), QString("Image Sequence"));
}

TEST_F(BinActionsTest, TheRulesFollowTheSelection)
{
    auto clipA = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    auto clipB = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    File(nullptr, clipA);
    File(nullptr, clipB);
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    auto locked = CompositionAsset::Create(L"Locked", settings);
    locked->Template().SetEditable(false);
    File(nullptr, locked);
    auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, still);
    auto gone = ImageAsset::Create(Fixture("no such picture.png").toStdWString());
    File(nullptr, gone);
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    const auto bPlane = project->Bin()->Assets().front();
    struct Case {
        const char* name;
        std::vector<qvtl::QvID> selection;
        // cut, copy, duplicate, remove, rename, reload, make composite shot
        std::array<bool, 7> enabled;
    };
    // The columns follow the order of `watched`. Reload needs media, rename needs exactly one row,
    // and a locked shot allows neither cut, copy nor duplicate, not even when a plane that allows
    // all three is selected with it.
    const Case cases[] = {
        {"nothing", {}, {false, false, false, false, false, false, false}},
        {"two media", {clipA->ID(), clipB->ID()}, {true, true, true, true, false, true, false}},
        {"a locked shot", {locked->ID()}, {false, false, false, true, true, false, false}},
        {"a locked shot and a plane", {locked->ID(), bPlane->ID()}, {false, false, false, true, false, false, false}},
        {"an editable shot", {shot->ID()}, {true, true, true, true, true, false, true}},
        {"a plane", {bPlane->ID()}, {true, true, true, true, true, false, true}},
        {"a folder", {folder->ID()}, {true, true, true, true, true, false, false}},
    };
    const std::array<QAction*, 7> watched{
        actions->CutAction(),    actions->CopyAction(),   actions->DuplicateAction(),        actions->RemoveAction(),
        actions->RenameAction(), actions->ReloadAction(), actions->MakeCompositeShotAction()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree()->clearSelection();
        // Done by hand because Select() takes an initializer list, while the selection of a case
        // is a vector.
        for (const auto& id : c.selection)
            Tree()->ItemForID(id)->setSelected(true);
        for (std::size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(watched[i]->isEnabled(), c.enabled[i]) << watched[i]->text().toStdString();
        EXPECT_TRUE(actions->SelectAllAction()->isEnabled());
        EXPECT_TRUE(actions->CollapseAllAction()->isEnabled());
        EXPECT_TRUE(actions->NewFolderAction()->isEnabled());
        EXPECT_FALSE(actions->ImportMapsAction()->isVisible()) << "no 3D model selected";
    }

    // "Open File Location..." only for one media, image or animation whose file is there.
    struct Place {
        const char* name;
        std::vector<qvtl::QvID> selection;
        bool enabled;
    };
    // The second image names a file that does not exist. With two rows selected the entry is off
    // although each of them alone would allow it.
    for (const Place& c :
         {Place{"an image that is there", {still->ID()}, true},
          Place{"an image whose file is gone", {gone->ID()}, false},
          Place{"a media file that is there", {clipA->ID()}, true}, Place{"a plane", {bPlane->ID()}, false},
          Place{"two rows", {still->ID(), clipA->ID()}, false}}) {
        SCOPED_TRACE(c.name);
        Tree()->clearSelection();
        for (const auto& id : c.selection) {
            auto* row = Tree()->ItemForID(id);
            ASSERT_TRUE(row);
            row->setSelected(true);
        }
        EXPECT_EQ(actions->OpenFileLocationAction()->isEnabled(), c.enabled);
    }

    // Grouped by media type: no new folder, a group row cannot be renamed.
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    ASSERT_EQ(Setting(4602), 1000);
    Tree()->clearSelection();
    // A group folder stands for a media type and has no name of its own to edit. Removing is still
    // offered, as it can apply to the rows inside the group.
    Tree()->GroupFolder(1403)->setSelected(true);
    EXPECT_FALSE(actions->NewFolderAction()->isEnabled());
    EXPECT_FALSE(actions->RenameAction()->isEnabled());
    EXPECT_TRUE(actions->RemoveAction()->isEnabled());
}

TEST_F(BinActionsTest, CopyAndPasteFileCopiesInOneStepAndCutAndPasteBringTheSameItemsBack)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    // Plain text goes on the clipboard first, so paste starts disabled whatever was there before
    // the test.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    Tree()->clearSelection();
    EXPECT_FALSE(actions->PasteAction()->isEnabled());
    const auto bPlane = project->Bin()->Assets().front(); // "b plane", at the top
    const auto aPlane = folder->Assets().front(); // "a plane", in "Shots"
    const auto deep = Plane(L"deep plane");
    inner->AppendAsset(deep);
    project->Assets().All().PushBack(deep);
    Tree()->SelectItems({});

    // Copy: the folder (with its sub-folder) and a plane at the top.
    Select({folder->ID(), bPlane->ID()});
    actions->CopySelection();
    // Nothing in the bin was touched between the copy and this check. The action is enabled by the
    // clipboard's own change signal.
    EXPECT_TRUE(actions->PasteAction()->isEnabled()) << "the clipboard watch";
    const QByteArray payload = QGuiApplication::clipboard()->mimeData()->data(MediaCommon::MediaTreeFormat());
    EXPECT_TRUE(MediaCommon::PayloadHasFolderCopies(payload));

    const std::size_t assets = project->Assets().Count();
    const std::size_t topFolders = project->Bin()->Folders().size();
    const int steps = Undo()->count();
    // Neither a current row nor a selection, so there is no current folder and the paste goes to
    // the top of the bin.
    Tree()->setCurrentItem(nullptr);
    Tree()->clearSelection();
    actions->Paste();
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Paste Item(s)"));
    // Three planes again, each once: the folder's two inside the copied folders, not again at the top.
    EXPECT_EQ(project->Assets().Count(), assets + 3);
    ASSERT_EQ(project->Bin()->Folders().size(), topFolders + 1);
    const auto pasted = project->Bin()->Folders().back();
    EXPECT_NE(pasted->ID(), folder->ID());
    EXPECT_EQ(pasted->Name(), folder->Name());
    ASSERT_EQ(pasted->Assets().size(), 1u);
    // The original is still in the project, so the pasted plane needs a new identifier. This is
    // the difference to the cut that follows.
    EXPECT_NE(pasted->Assets().front()->ID(), aPlane->ID()) << "the project held it: a copy";
    ASSERT_EQ(pasted->Folders().size(), 1u);
    ASSERT_EQ(pasted->Folders().front()->Assets().size(), 1u);
    EXPECT_EQ(pasted->Folders().front()->Assets().front()->Name(), std::wstring(L"deep plane"));
    EXPECT_EQ(std::count_if(project->Bin()->Assets().begin(), project->Bin()->Assets().end(),
                            [](const auto& asset) { return asset->Name() == L"b plane"; }),
              2);
    EXPECT_FALSE(Tree()->selectedItems().isEmpty());
    Undo()->undo();
    EXPECT_EQ(project->Assets().Count(), assets);
    EXPECT_EQ(project->Bin()->Folders().size(), topFolders);

    // Cut: removed in its own step; the paste brings the same plane back under the current folder.
    Select({bPlane->ID()});
    actions->CutSelection();
    EXPECT_FALSE(project->Assets().GetByID(bPlane->ID()));
    // The undone paste was still on the stack and was replaced by this step, so the count stands
    // at steps + 1 again.
    ASSERT_EQ(Undo()->count(), steps + 1);
    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    ASSERT_EQ(Tree()->CurrentFolder(), inner);
    actions->Paste();
    ASSERT_EQ(Undo()->count(), steps + 2);
    // After the cut the project no longer holds the plane, so its identifier is free and is kept.
    // Anything that refers to the plane by identifier finds it again.
    EXPECT_TRUE(project->Assets().GetByID(bPlane->ID())) << "kept its identifier";
    EXPECT_EQ(inner->Assets().back()->ID(), bPlane->ID());

    // A composite shot always comes back as a shot of its own. The X clipboard is shared with the
    // test programs running beside this one: when one of them takes it between the copy and the
    // paste, their items come in, and the step is undone and tried again.
    auto last = project->Bin()->Assets().back();
    // At most five tries. Each try must add exactly one step, and one that brought in something
    // other than a shot is undone, so the next begins from the same state.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Select({shot->ID()});
        actions->CopySelection();
        Tree()->setCurrentItem(nullptr);
        actions->Paste();
        ASSERT_EQ(Undo()->count(), steps + 3);
        last = project->Bin()->Assets().back();
        if (last->Type() == AssetType_Composition)
            break;
        Undo()->undo();
    }
    EXPECT_EQ(last->Type(), AssetType_Composition);
    // Unlike the plane, the shot takes a new identifier when it comes from a copy, so the pasted
    // one can be told from the original.
    EXPECT_NE(last->ID(), shot->ID());

    // Plain text on the clipboard turns paste off at once.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(actions->PasteAction()->isEnabled());
    actions->Paste();
    EXPECT_EQ(Undo()->count(), steps + 3);
}

TEST_F(BinActionsTest, AFolderPayloadPastesOnlyIntoTheFolderLayoutAndADeclinedCutKeepsTheClipboard)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    Select({folder->ID()});
    actions->CopySelection();
    const QByteArray folders = QGuiApplication::clipboard()->mimeData()->data(MediaCommon::MediaTreeFormat());
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    // The clipboard still holds the folder copied before the regrouping. The media-type layout has
    // no bin folders to put it in, so paste is off.
    ASSERT_EQ(Setting(4602), 1000);
    const auto bPlane = project->Bin()->Assets().front();
    Select({bPlane->ID()});
    EXPECT_FALSE(actions->PasteAction()->isEnabled()) << "folders only into the folder layout";
    const int steps = Undo()->count();
    // Called directly although the action is disabled, to show that the method refuses by itself.
    actions->Paste();
    EXPECT_EQ(Undo()->count(), steps);
    actions->CopySelection();
    Select({shot->ID()});
    EXPECT_TRUE(actions->PasteAction()->isEnabled()) << "assets alone paste in any layout";

    // A used selection whose removal is declined: the bin and the clipboard stay.
    const CompositionAssetInfo info = ShotInfo(L"user");
    // The plane is now used by a shot, so removing it, and therefore cutting it, asks first.
    MediaCommon::MakeCompositeShot(model, info, nullptr, bPlane);
    const QByteArray before = QGuiApplication::clipboard()->mimeData()->data(MediaCommon::MediaTreeFormat());
    const int stepsBefore = Undo()->count();
    Select({bPlane->ID()});
    {
        zdtest::BoxAnswerer no(QMessageBox::No);
        actions->CutSelection();
        EXPECT_EQ(no.texts.size(), 1);
    }
    EXPECT_TRUE(project->Assets().GetByID(bPlane->ID()));
    EXPECT_EQ(Undo()->count(), stepsBefore);
    // Compared with the payload taken just before: a cut that wrote the clipboard before asking
    // would have replaced it.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(MediaCommon::MediaTreeFormat()), before);
    EXPECT_NE(before, folders);
}

TEST_F(BinActionsTest, ADamagedPayloadFromThePasteActionShowsTheReasonInTheBinAndFilesNothing)
{
    BuildWithKeys();
    // The clipboard takes ownership of the mime data, so the object is created with new and not
    // deleted here. The second payload needs an object of its own for the same reason.
    auto* mime = new QMimeData;
    mime->setData(MediaCommon::MediaTreeFormat(),
                  "<?xml version=\"1.0\"?><MediaData><MediaAssets><SolidAsset/>"
                  "</MediaAssets></MediaData>");
    QGuiApplication::clipboard()->setMimeData(mime);
    // The action looks at the format on the clipboard, not at the content. The damage is found
    // only when the paste is carried out.
    EXPECT_TRUE(panel->Actions()->PasteAction()->isEnabled());
    const std::size_t assets = project->Assets().Count();
    const int steps = Undo()->count();
    {
        zdtest::BoxAnswerer ok(QMessageBox::Ok);
        // Goes through the action, which is the way that shows the reason in a message box.
        panel->Actions()->PasteAction()->trigger();
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_FALSE(ok.texts.first().isEmpty());
    }
    EXPECT_EQ(project->Assets().Count(), assets);
    EXPECT_EQ(Undo()->count(), steps);
    // Text that is no XML at all files nothing and asks nothing.
    auto* garbage = new QMimeData;
    garbage->setData(MediaCommon::MediaTreeFormat(), "not xml <<<");
    QGuiApplication::clipboard()->setMimeData(garbage);
    panel->Actions()->Paste();
    EXPECT_EQ(Undo()->count(), steps);
}

TEST_F(BinActionsTest, SelectAllTakesEveryRowAndCollapseAllClosesTheFoldersOfTheLayoutShown)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    // The actions belong to the tree, so it is given the focus as it would have it in use.
    Tree()->setFocus();
    actions->SelectAllAction()->trigger();
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isSelected());
    EXPECT_TRUE(Tree()->ItemForID(shot->ID())->isSelected());
    Tree()->ItemForID(folder->ID())->setExpanded(true);
    Tree()->ItemForID(inner->ID())->setExpanded(true);
    // Asserted first, so that the later check of the closed folders proves a change and not the
    // initial state.
    ASSERT_TRUE(folder->IsExpanded());
    ASSERT_TRUE(inner->IsExpanded());
    actions->CollapseAllAction()->trigger();
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isExpanded());
    EXPECT_FALSE(folder->IsExpanded());
    EXPECT_FALSE(inner->IsExpanded());

    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    // In this layout the group folders are the ones on show, so the same action has to close them.
    Tree()->GroupFolder(1403)->setExpanded(true);
    actions->CollapseAllAction()->trigger();
    EXPECT_FALSE(Tree()->GroupFolder(1403)->isExpanded());
}

TEST_F(BinActionsTest, PropertiesOpensTheSettingsOfTheOneSelectedAssetAndOnlyItsRowStaysSelected)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    const auto bPlane = std::static_pointer_cast<SolidAsset>(project->Bin()->Assets().front());
    std::vector<std::shared_ptr<AbstractAsset>> asked;
    // Notes which asset the action announces. The list also shows later that with two rows
    // selected nothing is announced.
    QObject::connect(actions, &MediaActions::ShowAssetProperties, panel.get(),
                     [&asked](const std::shared_ptr<AbstractAsset>& asset) { asked.push_back(asset); });
    Select({bPlane->ID()});
    ASSERT_TRUE(actions->PropertiesAction()->isEnabled());
    QString opened;
    // The settings dialog is modal and keeps control until it closes. The timer is set before the
    // action runs, fires inside the dialog's event loop, reads the name and presses Cancel.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<PlaneSettingsDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
            dialog->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();
        }
    });
    const int steps = Undo()->count();
    actions->PropertiesAction()->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), bPlane);
    EXPECT_EQ(opened, QStringLiteral("b plane"));
    EXPECT_EQ(Undo()->count(), steps) << "cancelled";
    ASSERT_EQ(Tree()->selectedItems().size(), 1);
    EXPECT_EQ(Tree()->selectedItems().first(), Tree()->ItemForID(bPlane->ID()));
    // Two rows: nothing opens.
    Select({bPlane->ID(), shot->ID()});
    // Called directly with two rows selected. There is no single asset whose settings could be
    // shown, so the list of announcements does not grow.
    actions->ShowProperties();
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(BinActionsTest, TheExportProxyAndPreRenderEntriesHandTheSelectionToTheirServices)
{
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    File(nullptr, clip);
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    // The three managers are put on the document before the panel is built, as the menus reach
    // their services through it.
    auto exports = std::make_shared<kesp::ui::exporter::ExportTaskManager>(document->ProductEdition(), nullptr);
    document->SetExportTaskManager(exports);
    auto proxies = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
        document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
    document->SetProxyMediaManager(proxies);
    auto preRenders = std::make_shared<kesp::ui::prerender::PreRenderManager>(document, nullptr);
    document->SetPreRenderManager(preRenders);
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    const CompositionAssetInfo info = ShotInfo(L"Graded");
    // MakeCompositeShot returns the identifier of the new shot, and the asset is looked up from
    // it. Made around a plane, the shot has a layer and so something to export.
    const auto graded = project->Assets().GetByID(
        MediaCommon::MakeCompositeShot(model, info, nullptr, project->Bin()->Assets().front()));
    ASSERT_TRUE(graded);

    // "Add to Export": the export panel opens and becomes active before the task is listed.
    QStringList calls;
    auto* controller = document->SignalSlotController().get();
    QObject::connect(controller, &SignalSlotController::SignalOpenPanelFromType, panel.get(),
                     [&](int32_t type) { calls << QStringLiteral("open %1").arg(type); });
    // SignalSetPanelActive has more than one overload, and QOverload picks the one that takes a
    // panel type.
    QObject::connect(controller, QOverload<PanelType>::of(&SignalSlotController::SignalSetPanelActive), panel.get(),
                     [&](PanelType type) { calls << QStringLiteral("active %1").arg(int(type)); });
    QObject::connect(exports.get(), &kesp::ui::exporter::ExportTaskManager::TaskWasInserted, panel.get(),
                     [&] { calls << QStringLiteral("task"); });
    Select({shot->ID()});
    // The fixture's shot has no layers, so there is nothing to export. The shot built around the
    // plane can be added.
    EXPECT_FALSE(actions->AddToExportMenu()->actions().first()->isEnabled()) << "a shot without layers";
    Select({graded->ID()});
    QAction* contents = actions->AddToExportMenu()->actions().first();
    ASSERT_TRUE(contents->isEnabled());
    contents->trigger();
    // All three signals write into one list. The order matters: the export panel must be open and
    // active before the task arrives in it.
    EXPECT_EQ(calls, QStringList({"open 2057", "active 2057", "task"}));
    ASSERT_EQ(exports->Tasks().size(), 1u);
    EXPECT_EQ(exports->Tasks().front()->Name(), QStringLiteral("Graded"));

    // "Pre-Render": the selected shots go to the pre-render service.
    QTemporaryDir preRenderFolder;
    // Pre-renders are written to a temporary folder that is deleted with the test.
    KespUserPref::SetValue("Options", "PreRenderDirectoryPath", preRenderFolder.path());
    QAction* make = static_cast<kesp::ui::common::AssetPreRenderMenu*>(actions->PreRenderMenu())->MakeAction();
    ASSERT_TRUE(make->isEnabled());
    make->trigger();
    ASSERT_EQ(preRenders->Tasks().size(), 1u);
    EXPECT_EQ(preRenders->Tasks().front()->Asset(), graded);
    EXPECT_NE(kesp::ledra::PreRenderOf(static_cast<const kesp::ledra::CompositionAsset&>(*graded)), nullptr);
    // Cancelling takes back the record that the request had put on the shot, so the shot does not
    // look pre-rendered.
    preRenders->CancelAll();
    EXPECT_EQ(kesp::ledra::PreRenderOf(static_cast<const kesp::ledra::CompositionAsset&>(*graded)), nullptr);

    // "Proxy": the selected media's quality is checked; another one asks for proxies.
    Select({clip->ID(), graded->ID()});
    auto* proxyMenu = static_cast<kesp::ui::proxy::ProxyMediaMenu*>(actions->ProxyMenu());
    // The clip has no proxy, so "None" is checked. The shot selected with it is not media and does
    // not make the selection count as mixed.
    EXPECT_TRUE(proxyMenu->QualityAction(ProxyQuality_None)->isChecked());
    EXPECT_FALSE(proxyMenu->MixedAction()->isVisible());
    proxyMenu->QualityAction(ProxyQuality_Performance)->trigger();
    ASSERT_NE(clip->Proxy(), nullptr);
    EXPECT_EQ(clip->Proxy()->Quality(), ProxyQuality_Performance);
    proxies->CancelAll();
    Select({graded->ID()});
    EXPECT_FALSE(proxyMenu->QualityAction(ProxyQuality_Quality)->isEnabled()) << "no media selected";
}

TEST_F(BinActionsTest, AShotMadeAroundA3DModelHoldsItsLayerUnderANewCameraInOneStep)
{
    const auto teapot = Model3DAsset::Create(Fixture("clip.mp4").toStdWString());
    teapot->SetName(L"Teapot");
    File(nullptr, teapot);
    BuildWithKeys();
    Select({teapot->ID()});
    EXPECT_TRUE(panel->Actions()->MakeCompositeShotAction()->isEnabled());
    // 200 x 100 and 40 frames. The layer of the model must end at frame 40, so it takes the length
    // of the shot.
    const CompositionAssetInfo info = ShotInfo(L"Around", 200, 100, 40);
    const int steps = Undo()->count();
    const auto id = MediaCommon::MakeCompositeShot(model, info, nullptr, teapot);
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Make Composite Shot"));
    const auto made = std::static_pointer_cast<CompositionAsset>(project->Assets().GetByID(id));
    ASSERT_TRUE(made);
    // The camera is the first layer and the model comes after it. A shot around a plane gets a
    // single layer, so the camera is added for the 3D content.
    ASSERT_EQ(made->Layers().Count(), 2u);
    EXPECT_EQ(made->Layers().At(0)->Type(), LayerType_Camera);
    const auto layer = std::dynamic_pointer_cast<Model3DLayer>(made->Layers().At(1));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), std::wstring(L"Teapot"));
    EXPECT_EQ(layer->EndFrame(), 40);
    // The layer refers to the model through one instance, which names both the asset and the shot
    // that holds it. Both identifiers must be set for the use to be traced from either side.
    ASSERT_EQ(layer->Model3DAssetInstances().Count(), 1u);
    EXPECT_EQ(layer->Model3DAssetInstances().At(0)->AssetID(), teapot->ID());
    EXPECT_EQ(layer->Model3DAssetInstances().At(0)->ParentCompositionID(), made->ID());
    Undo()->undo();
    EXPECT_FALSE(project->Assets().GetByID(id));
}

TEST_F(BinActionsTest, ReplaceAssetSwapsClipsAndLayersInOneStepAndNeverNestsAShotInItself)
{
    BuildWithKeys();
    const auto bPlane = project->Bin()->Assets().front(); // "b plane"
    const auto aPlane = folder->Assets().front(); // "a plane"
    const auto sequence = project->Sequence();
    ASSERT_TRUE(sequence);
    const auto video = VideoTrack::Create(L"V1");
    const auto audio = AudioTrack::Create(L"A1");
    sequence->InsertVideoTrack(0, video);
    sequence->InsertAudioTrack(0, audio);
    const auto picture = AssetVisualObject::Create(bPlane);
    picture->SetFrames(0, 20);
    video->InsertObject(picture);
    // The clip was put on the track without a command, so its use is entered in the plane's list
    // of instances by hand.
    bPlane->Instances().Append(picture->AssetInstance());
    const auto sound = AssetAudioObject::Create(bPlane);
    sound->SetFrames(0, 20);
    audio->InsertObject(sound);
    bPlane->Instances().Append(sound->AssetInstance());
    const auto user = std::static_pointer_cast<CompositionAsset>(
        project->Assets().GetByID(MediaCommon::MakeCompositeShot(model, ShotInfo(L"user"), nullptr, bPlane)));
    const auto layer = std::static_pointer_cast<AssetLayer>(user->Layers().At(0));
    ASSERT_EQ(layer->AssetID(), bPlane->ID());

    // A plane has pictures but no sound: the visual clip and the layer show it, the audio clip goes.
    const int steps = Undo()->count();
    // The first identifier is the replacement and the second is the asset to be replaced.
    MediaCommon::ReplaceAsset(model, aPlane->ID(), bPlane->ID());
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Replace Asset"));
    EXPECT_EQ(picture->AssetInstance()->AssetID(), aPlane->ID());
    // "a plane" has no sound, so an audio clip showing it would have nothing to play. It is
    // removed within the same step, and the undo brings it back together with the old links.
    EXPECT_FALSE(sequence->FindSequenceObjectByID(sound->ID()));
    EXPECT_EQ(layer->AssetID(), aPlane->ID());
    Undo()->undo();
    EXPECT_EQ(picture->AssetInstance()->AssetID(), bPlane->ID());
    EXPECT_TRUE(sequence->FindSequenceObjectByID(sound->ID()));
    EXPECT_EQ(layer->AssetID(), bPlane->ID());

    // A shot that holds "user" would show itself inside "user": the layer stays, no step.
    const auto lonely = Plane(L"lonely");
    File(nullptr, lonely);
    const auto inner = std::static_pointer_cast<CompositionAsset>(
        project->Assets().GetByID(MediaCommon::MakeCompositeShot(model, ShotInfo(L"inner"), nullptr, lonely)));
    const auto outer = MediaCommon::MakeCompositeShot(model, ShotInfo(L"outer"), nullptr, inner);
    const int before = Undo()->count();
    // "inner" shows "lonely", and "outer" shows "inner". Putting "outer" in place of "lonely"
    // would make "inner" contain itself through "outer", so the layer is left as it is and no step
    // is pushed.
    MediaCommon::ReplaceAsset(model, outer, lonely->ID());
    EXPECT_EQ(Undo()->count(), before);
    EXPECT_EQ(std::static_pointer_cast<AssetLayer>(inner->Layers().At(0))->AssetID(), lonely->ID());
    // An asset nothing uses: no step either.
    const auto unused = Plane(L"unused");
    File(nullptr, unused);
    MediaCommon::ReplaceAsset(model, aPlane->ID(), unused->ID());
    EXPECT_EQ(Undo()->count(), before);
}

// Keeps a copy of each selection message, so the test can look at the last one after the selection
// is complete.
class SelectionLog : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgSelectionChanged)
            selections.push_back(static_cast<const SelectionChangedMsg&>(message));
    }
    std::vector<SelectionChangedMsg> selections;
};

TEST_F(BinActionsTest, TheTreePostsItsSelectionByKindAndTheActionsFollowTheModelsMessages)
{
    BuildWithKeys();
    SelectionLog log;
    log.SetObservedModel(model);
    const auto bPlane = project->Bin()->Assets().front();
    // Clearing the selection and then selecting row by row can post several messages. The test
    // looks at the last one, which covers all three rows.
    Select({bPlane->ID(), shot->ID(), folder->ID()});
    ASSERT_FALSE(log.selections.empty());
    const SelectionChangedMsg& last = log.selections.back();
    EXPECT_TRUE(last.broadcast);
    // Three kinds are selected, so no single item is the primary one: the type is the general 1000
    // and the identifier is null. The rows themselves are listed by kind.
    EXPECT_EQ(last.primaryType, 1000);
    EXPECT_TRUE(last.primaryID.IsNull());
    EXPECT_EQ(last.selection.value(TypeSolidAsset), QList<qvtl::QvID>{bPlane->ID()});
    EXPECT_EQ(last.selection.value(TypeCompositionAsset), QList<qvtl::QvID>{shot->ID()});
    EXPECT_EQ(last.selection.value(TypeBinFolder), QList<qvtl::QvID>{folder->ID()});
    EXPECT_TRUE(panel->Actions()->RemoveAction()->isEnabled());

    // The project's record of its current timeline changes: the voiceover follows at once.
    auto* voiceover = panel->Actions()->NewVoiceoverAction();
    ASSERT_FALSE(voiceover->isEnabled());
    // The metadata is changed directly and then announced through field 11000. The action must
    // follow the message, without a change of the selection.
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1200);
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    FieldChangeMsg change;
    change.type = 1000;
    change.id = project->ID();
    change.field = 11000;
    model->Notify(change);
    EXPECT_TRUE(voiceover->isEnabled());
    log.Detach();
}

TEST_F(BinActionsTest, TheImportAndRecordMenusHoldTheBinsOwnActionsOnceAndKeepTheirEntriesWithoutABin)
{
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    MediaImportMenu imports;
    MediaRecordMenu record;
    // The order is part of the expectation. These are the bin's own action objects and not copies,
    // so their enabled state follows the bin by itself.
    const QList<QAction*> expectedImports{actions->ImportMediaAction(),         actions->ImportImageSequenceAction(),
                                          actions->ImportCompositeShotAction(), actions->ImportCameraTrackingAction(),
                                          actions->ImportModel3DAction(),       actions->ImportModel3DAnimationAction(),
                                          actions->ImportFbxCameraAction()};
    // Filled twice: one set of the bin's own action objects, shown by their plain texts.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(imports.Populate(model));
        EXPECT_TRUE(record.Populate(model));
        EXPECT_EQ(imports.actions(), expectedImports);
        EXPECT_EQ(record.actions(), QList<QAction*>{actions->NewVoiceoverAction()});
    }
    EXPECT_EQ(imports.actions().first()->text(), QStringLiteral("Media"));

    // A model whose bin has no actions leaves what the menus show as it was.
    const auto other = MediaModel::Create(document);
    ASSERT_FALSE(other->Actions());
    for (QMenu* menu : std::initializer_list<QMenu*>{&imports, &record}) {
        const QList<QAction*> before = menu->actions();
        const bool filled = menu == &imports ? imports.Populate(other) : record.Populate(other);
        EXPECT_FALSE(filled);
        EXPECT_EQ(menu->actions(), before);
        // A null model is refused in the same way, and the menu keeps what it showed.
        EXPECT_FALSE(imports.Populate(nullptr));
        EXPECT_EQ(imports.actions(), expectedImports);
    }
    // The entries go with the bin that owns them.
    panel.reset();
    EXPECT_TRUE(imports.actions().isEmpty());
    EXPECT_TRUE(record.actions().isEmpty());
}

// Collects the identifiers from field-change messages with field 2501 and ignores the rest, so the
// list holds the assets announced as read again.
class ReloadLog : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgFieldChange && static_cast<const FieldChangeMsg&>(message).field == 2501)
            reloaded.push_back(static_cast<const FieldChangeMsg&>(message).id);
    }
    std::vector<qvtl::QvID> reloaded;
};

TEST_F(BinActionsTest, ReloadReadsTheSelectedMovieAndImageAgainAndAsksForOneRender)
{
    struct MediaLibrary {
        MediaLibrary() { AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>()); }
        ~MediaLibrary() { AbstractMediaBackend::SetDefault(nullptr); }
    } library;
    // The handler is put on the document before the panel is built. It does the reading and sends
    // the messages that the log collects.
    document->SetMediaHandler(MediaHandler::Create());
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    File(nullptr, clip);
    BuildWithKeys();
    const auto image = MediaCommon::CreateImageAsset(model, nullptr, Fixture("still.png"));
    ASSERT_TRUE(image);
    const auto plane = project->Bin()->Assets().front();
    ASSERT_EQ(plane->Type(), AssetType_Solid);
    // The media handler tells every model of each asset it has read again.
    ReloadLog log;
    log.SetObservedModel(model);
    std::vector<qvtl::QvID>& reloaded = log.reloaded;
    QSignalSpy renders(document->Signals().get(), &KespSignals::RequestRender);
    const int steps = Undo()->count();

    struct Case {
        const char* what;
        std::vector<qvtl::QvID> selected;
        std::vector<qvtl::QvID> reloaded;
    };
    // The plane is selected in both cases and never reloaded, since it has no file. With a plane
    // and a shot alone the action is disabled.
    const Case cases[] = {
        {"a movie, an image and a plane", {clip->ID(), image->ID(), plane->ID()}, {clip->ID(), image->ID()}},
        {"a plane and a shot", {plane->ID(), shot->ID()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(std::initializer_list<qvtl::QvID>());
        for (const auto& id : c.selected)
            Tree()->ItemForID(id)->setSelected(true);
        reloaded.clear();
        renders.clear();
        QAction* reload = panel->Actions()->ReloadAction();
        EXPECT_EQ(reload->isEnabled(), !c.reloaded.empty());
        // Triggering a disabled action does nothing, so this line is harmless in the second case.
        reload->trigger();
        if (c.reloaded.empty())
            continue;
        // The two loops compare the lists as sets: each expected asset was announced, and nothing
        // else was. Order and repeated messages do not matter.
        for (const auto& id : c.reloaded)
            EXPECT_NE(std::find(reloaded.begin(), reloaded.end(), id), reloaded.end());
        for (const auto& id : reloaded)
            EXPECT_NE(std::find(c.reloaded.begin(), c.reloaded.end(), id), c.reloaded.end());
        // Two assets were read again, but one new picture is enough, so a single render is asked
        // for.
        EXPECT_EQ(renders.count(), 1);
        EXPECT_EQ(Undo()->count(), steps) << "a reload is no step";
    }
    log.Detach();
}

TEST_F(MediaPanelTest, ShotSettingsAreBoundedToTheLargestFrameTakeTheSequencesSoundRateAndKeepNameAndLength)
{
    // Sets a limit for the texture size and takes it back to 0, "as the card says", at the end of
    // each round. The limit is process-wide and would otherwise reach other tests.
    struct TextureLimit {
        explicit TextureLimit(int limit) { kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(limit); }
        ~TextureLimit() { kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0); }
    };
    // The rate is put on the project's sequence, not in the shot's settings. Both shots below must
    // take it from there.
    project->Sequence()->Settings().SetAudioSampleRate(AudioVideoSettings::AudioSampleRateFromValue(44100));
    struct Case {
        int limit; // 0: as the card says (none known without graphics start-up)
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // Each side is bounded on its own to 1 at least and to 8192 or the card's limit, whichever is
    // smaller, at most. So 10000 x 300 with a limit of 4096 becomes 4096 x 300, and the
    // proportions are not kept.
    const Case cases[] = {
        {16384, 10000, 10000, 8192, 8192},
        {0, 10000, 5000, 8192, 5000},
        {4096, 10000, 300, 4096, 300},
        {16384, 0, 360, 1, 360},
        {0, -5, 0, 1, 1},
        {16384, 640, 360, 640, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << ": " << c.width << " x " << c.height);
        TextureLimit limit(c.limit);
        AudioVideoSettings settings;
        settings.SetFrameCount(75);
        const auto target = CompositionAsset::Create(L"Kept", settings);
        CompositionAssetInfo info = ShotInfo(L"Other", c.width, c.height, 300);
        info.frameRate = 50.0;
        info.fogEnabled = true;
        info.fogDensity = 0.25;
        info.motionBlurEnabled = true;
        info.shutterAngle = 270.0;
        // Applies the settings to a shot that exists. Size, frame rate, fog and motion blur are
        // taken over, while the name "Other" and the length of 300 frames are passed by, as the
        // checks at the end of the round show.
        MediaCommon::ApplyCompositionAssetInfo(project, target, info);
        EXPECT_EQ(target->Width(), c.expectedWidth);
        EXPECT_EQ(target->Height(), c.expectedHeight);
        EXPECT_DOUBLE_EQ(target->Settings().FrameRate(), 50.0);
        EXPECT_EQ(AudioVideoSettings::AudioSampleRateValue(target->Settings().AudioSampleRate()), 44100);
        EXPECT_TRUE(target->RenderSettings().FogEnabled());
        EXPECT_DOUBLE_EQ(target->RenderSettings().FogDensity(), 0.25);
        EXPECT_TRUE(target->RenderSettings().MotionBlurEnabled());
        EXPECT_DOUBLE_EQ(target->RenderSettings().ShutterAngle(), 270.0);
        EXPECT_EQ(target->Name(), L"Kept");
        EXPECT_EQ(target->Settings().FrameCount(), 75);
    }

    // A new shot of the bin takes its length and name from the settings, the rest as above.
    TextureLimit limit(16384);
    // The same settings for a new shot: here the name and the length are taken too, as there is
    // nothing older to keep.
    const auto id = MediaCommon::InsertCompositionAsset(model, ShotInfo(L"Wide", 10000, 10000, 300), nullptr);
    const auto made = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().GetByID(id));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), L"Wide");
    EXPECT_EQ(made->Settings().FrameCount(), 300);
    EXPECT_EQ(made->Width(), 8192);
    EXPECT_EQ(made->Height(), 8192);
    EXPECT_EQ(AudioVideoSettings::AudioSampleRateValue(made->Settings().AudioSampleRate()), 44100);
}

TEST_F(MediaPanelTest, AShotMadeAroundAMovieLastsTheMoviesLengthAndAroundAStillOrAPlaneTheShotsLength)
{
    struct MediaLibrary {
        MediaLibrary() { AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>()); }
        ~MediaLibrary() { AbstractMediaBackend::SetDefault(nullptr); }
    } library;
    Build();
    // Two seconds of 25 fps pictures with sound, a still, a plane and a 100-frame shot at 25 fps.
    auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    // Opening reads the streams. Only then does the clip know that it has pictures and how long it
    // is, and the length of the layer depends on that.
    clip->Open(AbstractMediaBackend::Default());
    File(nullptr, clip);
    ASSERT_TRUE(clip->HasVideo());
    const auto still = MediaCommon::CreateImageAsset(model, nullptr, Fixture("still.png"));
    ASSERT_TRUE(still);
    const auto plane = project->Bin()->Assets().front();
    struct Case {
        const char* what;
        std::shared_ptr<AbstractAsset> source;
        double rate;
        int layerFrames;
    };
    // A source with a length of its own keeps its duration, counted at the new shot's rate: two
    // seconds are 60 frames at 30 and 100 at 50, and the four seconds of "Shot" are 200 at 50. A
    // still and a plane have none and fill the 300 frames.
    const Case cases[] = {
        {"the movie at 30 fps", clip, 30.0, 60}, {"the movie at 50 fps", clip, 50.0, 100},
        {"a still", still, 30.0, 300},           {"a plane", plane, 30.0, 300},
        {"a shot at 50 fps", shot, 50.0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompositionAssetInfo info = ShotInfo(L"Around", 320, 240, 300);
        info.frameRate = c.rate;
        const int steps = Undo()->count();
        const auto made = std::dynamic_pointer_cast<CompositionAsset>(
            project->Assets().GetByID(MediaCommon::MakeCompositeShot(model, info, nullptr, c.source)));
        ASSERT_TRUE(made);
        EXPECT_EQ(Undo()->count(), steps + 1);
        // The shot is 300 frames long in each case. The length of the source decides only where
        // the layer ends.
        EXPECT_EQ(made->Settings().FrameCount(), 300);
        ASSERT_EQ(made->Layers().Count(), 1u);
        EXPECT_EQ(made->Layers().At(0)->StartFrame(), 0);
        EXPECT_EQ(made->Layers().At(0)->EndFrame(), c.layerFrames);
    }
}

TEST_F(BinActionsTest, RemoveUnusedIsWeighedOnlyAsTheMenuOpensAndOnlyWhileAnAssetIsUnused)
{
    // A project that holds nothing yet.
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    // Replaces the fixture's project with an empty one before the panel is built. The folders and
    // the shot made in SetUp() are not part of it.
    project = Project::Create(settings);
    document->SetProject(project);
    BuildWithKeys();
    auto* actions = panel->Actions().get();
    QAction* removeUnused = actions->RemoveUnusedAction();
    // Opens the context menu, closes it from inside its own event loop, and returns the state of
    // the entry as that opening left it.
    const auto offeredOnOpening = [&] {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                popup->close();
            }
        });
        actions->ShowContextMenu(QPoint(5, 5));
        EXPECT_TRUE(shown);
        return removeUnused->isEnabled();
    };
    EXPECT_FALSE(offeredOnOpening()) << "nothing to remove";

    const auto id = MediaCommon::InsertCompositionAsset(model, ShotInfo(L"Lonely"), nullptr);
    ASSERT_TRUE(Tree()->ItemForID(id));
    // A selection change leaves the entry as the last opening left it: the walk over every
    // asset is not made per selection.
    Select({id});
    Tree()->clearSelection();
    EXPECT_FALSE(removeUnused->isEnabled());
    EXPECT_TRUE(offeredOnOpening()) << "a shot no timeline shows";

    Undo()->undo();
    ASSERT_FALSE(project->Assets().GetByID(id));
    EXPECT_FALSE(offeredOnOpening());
}

TEST_F(MediaPanelTest, TheVideoMemoryQuestionIsAskedOfANewShotsFittedSizeOnlyWithACurrentContext)
{
    Build();
    document->SetMainWindow(panel.get());
    kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(16384);
    std::vector<std::pair<int, int>> asked;
    // Replaces the question to the graphics card with one that notes the size and answers no, so
    // the warning appears on any machine.
    AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        asked.emplace_back(width, height);
        return false;
    });
    // The check, the texture limit and the main window are all put back however the test ends, a
    // failed ASSERT included. The check refers to a local list, so it must not stay installed.
    const auto reset = qScopeGuard([&] {
        AssetEditing::SetBufferCheck(nullptr);
        kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0);
        document->SetMainWindow(nullptr);
    });
    const auto plane = project->Bin()->Assets().front();
    const std::size_t before = project->Assets().Count();

    // Without a current context nothing is asked and nothing is said.
    if (QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->doneCurrent();
    {
        // The same large size as below, but without a context: the shot is made and no box
        // appears. The size is the same, so the context alone makes the difference.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        MediaCommon::InsertCompositionAsset(model, ShotInfo(L"Quiet", 10000, 10000), nullptr);
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(boxes.texts.isEmpty());
    }

    // With one, the card is asked about the shot as made, and its answer only warns.
    ASSERT_TRUE(zdtest::SharedGLContext());
    ASSERT_TRUE(QOpenGLContext::currentContext());
    for (const bool around : {false, true}) {
        SCOPED_TRACE(around ? "made around a plane" : "new");
        asked.clear();
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        const CompositionAssetInfo info = ShotInfo(L"Large", 10000, 10000);
        const auto id = around ? MediaCommon::MakeCompositeShot(model, info, nullptr, plane)
                               : MediaCommon::InsertCompositionAsset(model, info, nullptr);
        // Asked once, with 8192 x 8192: the size after fitting and not the 10000 that was
        // requested.
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{8192, 8192}}));
        EXPECT_EQ(boxes.texts, QStringList{AssetEditing::VideoMemoryWarning()});
        EXPECT_TRUE(project->Assets().GetByID(id)) << "the shot stays";
    }
    // One shot without a context and two with one. A refusal by the card stops none of them.
    EXPECT_EQ(project->Assets().Count(), before + 3);
}

TEST_F(BinActionsTest, ImportMapsFilesTheMapsOfTheOneSelected3DModelAndOfTwoNothing)
{
    std::vector<std::shared_ptr<Model3DAsset>> models;
    for (const wchar_t* name : {L"Robot", L"Crate"}) {
        auto model3d = Model3DAsset::Create(std::wstring(L"/models/") + name + L".fbx");
        model3d->SetName(name);
        auto painted = Model3DMaterial::Create(L"Painted");
        // The material carries its own diffuse map. That map is what there is to import for each
        // model, and the file itself does not exist.
        painted->SetOverrideMaterial(true);
        painted->SetTextureMapFilename(Model3DMaterial::Diffuse, L"/models/diffuse.png");
        model3d->AppendMaterial(painted);
        File(nullptr, model3d);
        models.push_back(model3d);
    }
    BuildWithKeys();
    QAction* importMaps = panel->Actions()->ImportMapsAction();
    const std::size_t folders = project->Bin()->Folders().size();
    const int steps = Undo()->count();

    // Two models: the entry is offered, and does nothing.
    Select({models[0]->ID(), models[1]->ID()});
    ASSERT_TRUE(importMaps->isVisible());
    ASSERT_TRUE(importMaps->isEnabled());
    importMaps->trigger();
    EXPECT_EQ(Undo()->count(), steps);
    EXPECT_EQ(project->Bin()->Folders().size(), folders);

    // One: its maps arrive in a folder of its name, as one step.
    Select({models[1]->ID()});
    importMaps->trigger();
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Import Maps"));
    ASSERT_EQ(project->Bin()->Folders().size(), folders + 1);
    // The folder is named after the model, "Crate", and is the last one at the top of the bin. One
    // undo removes it.
    EXPECT_EQ(project->Bin()->Folders().back()->Name(), L"Crate");
    Undo()->undo();
    EXPECT_EQ(project->Bin()->Folders().size(), folders);
}

} // namespace
