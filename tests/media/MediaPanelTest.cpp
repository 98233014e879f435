// The media panel and its tree on a real document and undo stack, shown under Xvfb.

#include "support/FileDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "app/KespDocument.h"
#include "app/KespUserPref.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "prerender/ProxyMediaManager.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

std::shared_ptr<SolidAsset> Plane(const wchar_t* name)
{
    return SolidAsset::Create(name, KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
}

class MediaPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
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
        project->Assets().All().PushBack(hidden);
        document->SetProject(project);
        model = MediaModel::Create(document);
    }
    void TearDown() override
    {
        panel.reset();
        document->CommandProcessor().UndoStack()->clear();
    }

    void File(const std::shared_ptr<BinFolder>& into, const std::shared_ptr<AbstractAsset>& asset)
    {
        (into ? into : project->Bin())->AppendAsset(asset);
        project->Assets().All().PushBack(asset);
    }

    void Build()
    {
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    MediaTreeWidget* Tree() const { return panel->Tree(); }
    int Setting(int key) const { return project->Metadata().IntegerValue(project->ID(), key); }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<BinFolder> folder;
    std::shared_ptr<BinFolder> inner;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaModel> model;
    std::unique_ptr<MediaPanelWidget> panel;
    // A file dialog closed at once: without a window manager the X server refuses the focus
    // hand-back to a window that is no longer mapped.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
};

TEST_F(MediaPanelTest, ANewProjectOpensGroupedByFolderByNameAscendingInPreviewMode)
{
    // Names sort by the locale's collation, numbers by value.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    File(nullptr, Plane(L"b plane 10"));
    File(nullptr, Plane(L"b plane 9"));
    Build();
    QLocale::setDefault(previous);
    EXPECT_EQ(panel->findChild<QComboBox*>("comboBoxGroupBy")->currentText(), QString("Group By: Folder"));
    EXPECT_EQ(panel->findChild<QComboBox*>("comboBoxArrangeBy")->currentText(), QString("Arrange By: Name"));
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonSortOrder")->isChecked());
    EXPECT_TRUE(panel->findChild<QToolButton*>("toolButtonFileListLarge")->isChecked());
    EXPECT_FALSE(panel->findChild<QToolButton*>("toolButtonFileListSmall")->isChecked());
    EXPECT_EQ(panel->findChild<QLabel*>("labelMediaItems")->text(), QString("5 item(s)")); // the hidden one not
    struct Row {
        int key;
        int value;
    };
    for (const Row& row : {Row{4600, 1001}, Row{4601, 1000}, Row{4602, 1001}, Row{4603, 0}})
        EXPECT_EQ(Setting(row.key), row.value) << row.key;

    // Folder layout: the groups are hidden and empty, assets sit in their folders.
    for (int kind : {1401, 1402, 1403, 1404, 1405, 1408}) {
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
    for (int i = 0; i < top->childCount(); ++i)
        if (!top->child(i)->isHidden())
            order << static_cast<TreeWidgetItem*>(top->child(i))->data(0, Qt::UserRole).toString();
    EXPECT_EQ(order, (QStringList{"Shots", "b plane", "b plane 9", "b plane 10", "Shot"}));
}

TEST_F(MediaPanelTest, SettingsEditsAreStoredAndRegroupingKeepsTheRowWidgets)
{
    Build();
    const auto planeInFolder = folder->Assets().front();
    AbstractMediaWidget* widget = Tree()->RowWidget(planeInFolder->ID());
    ASSERT_TRUE(widget);
    widget->NameEditor()->setText("kept state");

    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    EXPECT_EQ(Setting(4602), 1000);
    EXPECT_FALSE(Tree()->GroupFolder(1403)->isHidden());
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isHidden());
    EXPECT_EQ(Tree()->ItemForID(planeInFolder->ID())->parent(), Tree()->GroupFolder(1403));
    EXPECT_EQ(Tree()->ItemForID(shot->ID())->parent(), Tree()->GroupFolder(1404));
    EXPECT_EQ(Tree()->RowWidget(planeInFolder->ID()), widget);
    EXPECT_EQ(widget->NameEditor()->text(), QString("kept state"));
    EXPECT_EQ(Tree()->CurrentFolder(), nullptr);

    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    EXPECT_EQ(Tree()->ItemForID(planeInFolder->ID())->parent(), Tree()->ItemForID(folder->ID()));
    EXPECT_EQ(Tree()->RowWidget(planeInFolder->ID()), widget);

    panel->findChild<QToolButton*>("toolButtonFileListSmall")->click();
    EXPECT_EQ(Setting(4600), 1000);
    EXPECT_FALSE(panel->findChild<QToolButton*>("toolButtonFileListLarge")->isChecked());
    EXPECT_EQ(widget->height(), 23);
    EXPECT_FALSE(widget->Thumbnail()->isVisibleTo(widget));

    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    EXPECT_EQ(Setting(4603), 1);
}

TEST_F(MediaPanelTest, AnInsertAfterTheLoadOpensItsCollapsedAncestorsButTheLoadOpensNone)
{
    File(inner, Plane(L"deep"));
    Build();
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isExpanded());
    EXPECT_FALSE(Tree()->ItemForID(inner->ID())->isExpanded());
    EXPECT_FALSE(folder->IsExpanded());

    Tree()->setCurrentItem(Tree()->ItemForID(inner->ID()));
    ASSERT_EQ(Tree()->CurrentFolder(), inner);
    auto asset = MediaCommon::CreateImageAsset(model, Tree()->CurrentFolder(), Fixture("still.png"));
    EXPECT_EQ(asset->Width(), 64);
    EXPECT_EQ(Tree()->ItemForID(asset->ID())->parent(), Tree()->ItemForID(inner->ID()));
    EXPECT_TRUE(Tree()->ItemForID(folder->ID())->isExpanded());
    EXPECT_TRUE(Tree()->ItemForID(inner->ID())->isExpanded());
    EXPECT_TRUE(folder->IsExpanded());
    EXPECT_TRUE(inner->IsExpanded());
    EXPECT_EQ(panel->findChild<QLabel*>("labelMediaItems")->text(), QString("5 item(s)"));
}

TEST_F(MediaPanelTest, RemovalsCloseTheShotFirstAndTakeTheRowsBelowAFolder)
{
    Build();
    qRegisterMetaType<qvtl::QvID>();
    QSignalSpy closing(Tree(), &MediaTreeWidget::SignalCloseCompositionPanel);
    RemoveMsg removeShot(TypeCompositionAsset, std::static_pointer_cast<AbstractAsset>(shot), qvtl::QvID::Null(), 0, 0);
    model->Notify(removeShot);
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing.at(0).at(0).value<qvtl::QvID>(), shot->ID());
    EXPECT_FALSE(Tree()->ItemForID(shot->ID()));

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
    const QPoint empty(20, Tree()->viewport()->height() - 5);
    ASSERT_FALSE(Tree()->itemAt(empty));
    // The import's file dialog opens; cancelling it changes nothing, the recent folder included.
    KespUserPref::SetValue("RecentFolders", "AddMedia", QStringLiteral(ZD_TEST_DATA_DIR));
    const int before = Undo()->count();
    bool asked = false;
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        [&] { QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, empty); });
    EXPECT_EQ(import.count(), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Undo()->count(), before);
    EXPECT_EQ(KespUserPref::Value("RecentFolders", "AddMedia").toString(), QStringLiteral(ZD_TEST_DATA_DIR));

    const int steps = Undo()->count();
    AbstractMediaWidget* row = Tree()->RowWidget(shot->ID());
    row->BeginRename();
    row->NameEditor()->setText("Renamed");
    emit row->NameEditor()->editingFinished();
    EXPECT_EQ(shot->Name(), std::wstring(L"Renamed"));
    EXPECT_EQ(Undo()->count(), steps + 1);
    Undo()->undo();
    EXPECT_EQ(shot->Name(), std::wstring(L"Shot"));
    EXPECT_EQ(row->NameEditor()->text(), QString("Shot"));
}

TEST_F(MediaPanelTest, ImportFilesFilesCapitalSuffixesInTheCurrentFolderAndAsksProxiesOnlyWhenWanted)
{
    zdtest::TempFolder temp;
    ASSERT_TRUE(QFile::copy(Fixture("still.png"), temp.Path("STILL.PNG")));
    ASSERT_TRUE(QFile::copy(Fixture("tone.wav"), temp.Path("TONE.WAV")));
    auto proxies = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
        document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
    document->SetProxyMediaManager(proxies);
    Build();
    Tree()->setCurrentItem(Tree()->ItemForID(folder->ID()));
    for (const int quality : {0, 1}) {
        SCOPED_TRACE(quality);
        KespUserPref::SetValue("Options", "ProxyMediaQuality", quality);
        const std::size_t before = project->Assets().Count();
        const int steps = Undo()->count();
        panel->Actions()->ImportFiles({temp.Path("STILL.PNG"), temp.Path("TONE.WAV")});
        ASSERT_EQ(project->Assets().Count(), before + 2);
        EXPECT_EQ(Undo()->count(), steps + 1);
        EXPECT_EQ(Undo()->undoText(), QString("Add New Media"));
        const auto image = project->Assets().All()[before];
        const auto sound = project->Assets().All()[before + 1];
        EXPECT_EQ(image->Type(), AssetType_Image);
        EXPECT_EQ(sound->Type(), AssetType_Media);
        EXPECT_EQ(image->ParentFolderID(), folder->ID());
        EXPECT_EQ(Tree()->selectedItems().size(), 2);
        // Only the media asset is asked for, and only with a quality.
        EXPECT_EQ(proxies->RequestedProxies().size(), std::size_t(quality));
    }
    KespUserPref::SetValue("Options", "ProxyMediaQuality", 0);
}

} // namespace
