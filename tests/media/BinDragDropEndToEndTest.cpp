// Drags, drops and the clipboard of the bin in the real main window, every drag carried by the
// window system: desktop files dropped on the tree, on a folder row and on the new-folder button,
// rows pressed and dragged between folders and onto the trash, Ctrl+C in one project and Ctrl+V
// after opening another, a clip's row dragged onto "New Composite Shot"; every step undone.

#include "shell/MainAppWindowFixture.h"

#include "MediaEndToEnd.h"

#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "media/NewCompositionAssetButton.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "support/BoxAnswerer.h"
#include "support/ComboBoxPick.h"
#include "support/DragDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QString Fixture(const char* name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + QLatin1String(name); }

/// Desktop files dragged through the window system onto `target` at `pos`, as a file manager's
/// drag of them would come; whether the drop was taken.
bool DropFiles(QWidget* target, const QPoint& pos, const QStringList& paths)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return zdtest::RealDrag(target, pos, mime, Qt::CopyAction, Qt::CopyAction) != Qt::IgnoreAction;
}

std::shared_ptr<AbstractAsset> Named(const std::vector<std::shared_ptr<AbstractAsset>>& assets, const wchar_t* prefix)
{
    for (const auto& asset : assets)
        if (asset->Name().rfind(prefix, 0) == 0)
            return asset;
    return nullptr;
}

TEST(BinDragDropEndToEnd, FilesRowsTheClipboardAndTheNewShotButtonInTheMainWindowAndEveryStepUndone)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    QWidget* viewport = tree->viewport();
    auto project = editor.Project();
    ASSERT_TRUE(project);
    const int steps = editor.Undo()->count();
    const QPoint empty(100, viewport->height() - 5);

    // Desktop files on the tree: the clip and the still come in, the text file does not.
    ASSERT_TRUE(DropFiles(viewport, empty, {Fixture("clip.mp4"), Fixture("still.png"), Fixture("notes.txt")}));
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Drop Items"));
    const auto clip = Named(project->Bin()->Assets(), L"clip");
    const auto still = Named(project->Bin()->Assets(), L"still");
    ASSERT_TRUE(clip && still);
    EXPECT_EQ(project->Bin()->Assets().size(), 2u);

    // On the new-folder button: a folder holding the dropped file, its name being edited.
    auto* newFolder = content->findChild<QToolButton*>(QStringLiteral("MediaPanelNewFolderButton"));
    ASSERT_TRUE(newFolder);
    ASSERT_TRUE(DropFiles(newFolder, QPoint(5, 5), {Fixture("tone.wav")}));
    ASSERT_EQ(project->Bin()->Folders().size(), 1u);
    const auto folder = project->Bin()->Folders().front();
    EXPECT_EQ(folder->Name(), std::wstring(L"New Folder"));
    EXPECT_EQ(folder->Assets().size(), 1u);
    EXPECT_TRUE(tree->ItemForID(folder->ID())->isSelected());

    // A second file onto the folder's row.
    const QRect folderRow = tree->visualItemRect(tree->ItemForID(folder->ID()));
    ASSERT_TRUE(DropFiles(viewport, QPoint(folderRow.left() + 40, folderRow.center().y()), {Fixture("take.mp4")}));
    EXPECT_EQ(folder->Assets().size(), 2u);

    // The still's row pressed and dragged onto the folder's row: it moves in.
    const QRect target = tree->visualItemRect(tree->ItemForID(folder->ID()));
    const int beforeMove = editor.Undo()->count();
    ASSERT_NO_FATAL_FAILURE(
        zdtest::DragBinRow(tree, still->ID(), viewport, QPoint(target.left() + 40, target.center().y())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Undo()->count() > beforeMove; }, 10000)) << "the drop is a step";
    EXPECT_EQ(folder->Assets().front(), still);
    EXPECT_EQ(tree->ItemForID(still->ID())->parent(), tree->ItemForID(folder->ID()));

    // The still's row dragged onto the trash: it goes (nothing uses it).
    auto* trash = content->findChild<QToolButton*>(QStringLiteral("MediaPanelTrashButton"));
    ASSERT_TRUE(trash);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* row = tree->RowWidget(still->ID());
        return row && row->isVisible();
    }));
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, still->ID(), trash, QPoint(5, 5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !project->Assets().GetByID(still->ID()); }, 10000));

    // The clip dropped on "New Composite Shot": its shot is filed, opened and selected.
    auto* newShot = content->findChild<media::NewCompositionAssetButton*>(QStringLiteral("toolButtonNewComp"));
    ASSERT_TRUE(newShot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clip->IsOffline(); }, 10000)) << "the clip loads";
    ASSERT_TRUE(newShot->isEnabled());
    const std::size_t panelsBefore = editor.window->ExistingDazezovScreen()->PanelManager().CompositionPanels().size();
    const int beforeShot = editor.Undo()->count();
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, clip->ID(), newShot, QPoint(5, 5)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Undo()->count() > beforeShot; }, 10000)) << "the drop is a step";
    EXPECT_EQ(editor.Undo()->text(editor.Undo()->count() - 1), QStringLiteral("Make Composite Shots"));
    const auto shots = project->Assets().GetByType(AssetType_Composition);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots.front()->Name(), clip->Name());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return editor.window->ExistingDazezovScreen()->PanelManager().CompositionPanels().size() > panelsBefore;
    }));
    EXPECT_TRUE(tree->ItemForID(shots.front()->ID())->isSelected());

    // Every step undone: the bin is empty again.
    while (editor.Undo()->index() > steps)
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(project->Bin()->Assets().empty());
    EXPECT_TRUE(project->Bin()->Folders().empty());
    EXPECT_TRUE(project->Assets().GetByType(AssetType_Composition).empty());

    // Ctrl+C of the clip in this project, Ctrl+V after opening another: the same identifier.
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    const auto copied = Named(project->Bin()->Assets(), L"clip");
    ASSERT_TRUE(copied);
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(zdtest::ClickBinRow(tree, copied->ID())) << "the clip's row selected";
    QWidget* keys = zdtest::FocusInBin(tree);
    ASSERT_TRUE(keys) << "the click gave the bin the focus";
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard && clipboard->hasFormat(media::MediaCommon::MediaTreeFormat()));
    {
        // File > New asks about the changes: Discard.
        zdtest::BoxAnswerer discard(QMessageBox::Discard);
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        EXPECT_EQ(discard.texts,
                  QStringList{QStringLiteral("The project has been modified.\n\nDo you want to save your changes?")});
    }
    const auto second = editor.Project();
    ASSERT_TRUE(second);
    ASSERT_NE(second, project);
    content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    tree = content->Tree();
    QApplication::setActiveWindow(editor.window.get());
    // The empty bin clicked, then Ctrl+V.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
    keys = zdtest::FocusInBin(tree);
    ASSERT_TRUE(keys) << "the click gave the bin the focus";
    const int secondSteps = editor.Undo()->count();
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor.Undo()->count(), secondSteps + 1);
    EXPECT_EQ(editor.Undo()->text(secondSteps), QStringLiteral("Paste Item(s)"));
    EXPECT_TRUE(second->Assets().GetByID(copied->ID())) << "another project keeps the identifier";
    const auto pasted = std::dynamic_pointer_cast<MediaAsset>(second->Assets().GetByID(copied->ID()));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->MediaManager(), second->MediaManager()) << "it belongs to this project's media";

    // With an asset of a folder selected, Ctrl+V files into that folder: a copy, as the project
    // holds the clip now.
    auto* secondNewFolder = content->findChild<QToolButton*>(QStringLiteral("MediaPanelNewFolderButton"));
    ASSERT_TRUE(secondNewFolder);
    ASSERT_TRUE(DropFiles(secondNewFolder, QPoint(5, 5), {Fixture("tone.wav")}));
    ASSERT_EQ(second->Bin()->Folders().size(), 1u);
    const auto toneFolder = second->Bin()->Folders().front();
    ASSERT_EQ(toneFolder->Assets().size(), 1u);
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(zdtest::ClickBinRow(tree, toneFolder->Assets().front()->ID())) << "the sound's row selected";
    keys = zdtest::FocusInBin(tree);
    ASSERT_TRUE(keys) << "the click gave the bin the focus";
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(toneFolder->Assets().size(), 2u);
    EXPECT_NE(toneFolder->Assets().back()->ID(), copied->ID());
    EXPECT_EQ(second->Bin()->Assets().size(), 1u) << "nothing more at the top";

    // Grouped by media type from the panel's list: the group of the clips shows, closed.
    auto* groupBy = content->findChild<QComboBox*>(QStringLiteral("comboBoxGroupBy"));
    ASSERT_TRUE(groupBy);
    ASSERT_TRUE(zdtest::PickFromComboBox(groupBy, QStringLiteral("Group By: Media")));
    ASSERT_TRUE(tree->IsFlatLayout());
    ASSERT_TRUE(tree->GroupFolder(1401));
    EXPECT_FALSE(tree->GroupFolder(1401)->isHidden());
    EXPECT_FALSE(tree->GroupFolder(1401)->isExpanded()) << "a regroup opens no group folder";
    ASSERT_TRUE(zdtest::PickFromComboBox(groupBy, QStringLiteral("Group By: Folder")));

    while (editor.Undo()->index() > secondSteps)
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FALSE(second->Assets().GetByID(copied->ID()));
    EXPECT_TRUE(second->Bin()->Folders().empty());
}

} // namespace
