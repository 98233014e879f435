// Composite shots brought into the bin from project files, composite-shot files and installed
// templates, and written back out as files and zipped packages: a real document, panel and
// undo stack under Xvfb, real files, real zips read back with libarchive.

#include "support/BoxAnswerer.h"
#include "support/ContextMenuPick.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/ModalDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/AbstractMediaWidget.h"
#include "media/AssetEditing.h"
#include "media/CompositeShotPackages.h"
#include "media/ImportCompositionDialog.h"
#include "media/ImportInstalledTemplatesDialog.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "media/SaveCompTemplateDialog.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "projectio/CompositeShotExport.h"
#include "projectio/ProjectIO.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

// A solid of fixed size that belongs to no project yet. A caller either pushes it into
// `Assets().All()` and appends it to the bin, or hands it to an import that does so. Planes made
// here may share a name, so the tests tell them apart by ID.
std::shared_ptr<SolidAsset> Plane(const wchar_t* name)
{
    return SolidAsset::Create(name, KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
}

// Every project and shot of these tests starts from these values: 50 frames at 25 per second, two
// seconds in all. The default height of 32 is also the height the video memory test expects to be
// asked about, since `ShotOn` varies only the width.
AudioVideoSettings Settings(int width = 64, int height = 32)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(width);
    settings.SetHeight(height);
    return settings;
}

/// A shot with one layer on `asset`.
std::shared_ptr<CompositionAsset> ShotOn(const wchar_t* name, const std::shared_ptr<AbstractAsset>& asset,
                                         int width = 64)
{
    // With a null `asset` the shot stays without layers. The layer is given the asset's ID and
    // name, not the asset itself, so it can find its asset only in a project that holds that ID;
    // pushing the shot alone into a project is not enough.
    auto shot = CompositionAsset::Create(name, Settings(width));
    if (asset)
        shot->Layers().PushBack(AssetLayer::Create(asset->ID(), asset->Name(), 0, 10, true, false));
    return shot;
}

/// The entry names of a zip, in archive order; empty when it cannot be read.
QStringList ZipEntries(const QString& path)
{
    // The loop ends at the first header that is not ARCHIVE_OK, which is the end of the archive
    // but also a warning or an error. An archive damaged halfway therefore gives the names read up
    // to there, and a test should look for the names it needs rather than only for a filled list.
    QStringList names;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            names << QString::fromUtf8(archive_entry_pathname(entry));
    }
    // Outside the `if`, because the reader has to be freed even when the file could not be opened.
    // Freeing also closes an open archive.
    archive_read_free(a);
    return names;
}

/// The data of one zip entry.
QByteArray ZipData(const QString& path, const QString& name)
{
    // Stays empty when the zip cannot be opened or has no entry of that name, so a missing picture
    // shows up in the caller as an image of size zero by zero.
    QByteArray data;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            // The name must match in full, folder part included, as in "Name.zavpxcs/Name.png".
            // The data of a skipped entry need not be read: the next header call passes over it.
            if (QString::fromUtf8(archive_entry_pathname(entry)) != name)
                continue;
            char buffer[65536];
            la_ssize_t n = 0;
            // One call gives at most one buffer full, so larger entries need the loop. Zero marks
            // the end of the entry and a negative value an error; both end the loop, and what was
            // read before an error is kept.
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
                data.append(buffer, int(n));
            // Stops at the first match, so of two entries with the same name only the first one's
            // data is returned.
            break;
        }
    }
    archive_read_free(a);
    return data;
}

// Holds one document with its project, model and visible panel, and collects in `opened` the ID of
// each shot the document is asked to open. Tests either call the import functions directly or
// trigger the panel's actions, then compare project, tree, undo stack and `opened`. Assets put
// into the project by hand get their rows only through `Rebuild`.
class CompositeShotImportTest : public ::testing::Test {
protected:
    // The order matters: the model is made from a document that already has its project and signal
    // controller, and the panel from that model. The panel is then shown and waited for, since the
    // tests click at real positions and ask whether row widgets are visible.
    void SetUp() override
    {
        project = Project::Create(Settings());
        document->SetProject(project);
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        model = MediaModel::Create(document);
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // The panel is the context object of this connection, so the connection ends when the
        // panel is destroyed. After `Rebuild`, `opened` stays empty unless the test connects
        // again.
        QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition,
                         panel.get(), [this](qvtl::QvID id, double) { opened.push_back(id); });
    }
    void TearDown() override
    {
        // The panel goes first, so no widget is left to react while the undo stack is emptied. The
        // wait then runs the event loop, which lets timers and queued calls finish while model,
        // project and document are still alive.
        panel.reset();
        document->CommandProcessor().UndoStack()->clear();
        QTest::qWait(400);
    }

    /// A new panel on a new model, whose tree shows what was put into the project directly.
    void Rebuild()
    {
        // The old panel is destroyed before its model is replaced. Tree, row and widget pointers
        // taken earlier are invalid afterwards, and the `opened` connection made in `SetUp` is
        // gone with the old panel. Project and undo stack are kept as they are.
        panel.reset();
        model = MediaModel::Create(document);
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Asks the current panel each time, so a call after `Rebuild` gives the new tree.
    MediaTreeWidget* Tree() const { return panel->Tree(); }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    int Edition() const { return document->ProductEdition(); }

    /// A project file holding the given shots (each on a plane of its own).
    QString WriteProject(const QString& name, const std::vector<std::pair<const wchar_t*, int>>& shots)
    {
        // The shots are built in a project of their own, so the test's project holds none of them
        // until they are imported. Each shot brings exactly two assets, itself and its plane,
        // which is the count the import tests rely on. An empty list writes a project without any
        // shot.
        auto other = Project::Create(Settings());
        for (const auto& [shotName, width] : shots) {
            auto plane = Plane(L"plane");
            other->Assets().All().PushBack(plane);
            other->Bin()->AppendAsset(plane);
            auto shot = ShotOn(shotName, plane, width);
            other->Assets().All().PushBack(shot);
            other->Bin()->AppendAsset(shot);
        }
        const QString path = temp.Path(name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // After a failed save the path is still returned, and the import that follows fails as
        // well.
        EXPECT_TRUE(ProjectIO::SaveProject(Edition(), path, other, 2, QString(), QString(), false));
        return path;
    }

    /// Triggers the "Composite Shot" import with `path` typed into its file dialog.
    void ImportThroughAction(const QString& path)
    {
        // The second callable brings the file dialog up and the first one fills it in. Whatever
        // the import shows afterwards is not answered here: a test that expects a message box or
        // the choice dialog has to set up its answerer before this call.
        zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                                 [&] { panel->Actions()->ImportCompositeShotAction()->trigger(); });
    }

    // Declared first and so destroyed last: the folder outlives the document, the model and the
    // panel that work on files in it.
    zdtest::TempFolder temp;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<MediaModel> model;
    std::unique_ptr<MediaPanelWidget> panel;
    std::vector<qvtl::QvID> opened;
    // Lives as long as the test object, so it also covers `Rebuild` and `TearDown`. Request 42 of
    // the X protocol is SetInputFocus, which the server answers with an error when the window to
    // be focused is not viewable, and Qt prints that error.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
};

// Calls the import function directly with ready assets, so no file is read. Both cases run on the
// same project and the first one ends redone, with its folder still there; this is why folder
// count and undo index are taken anew for each case and compared as differences.
TEST_F(CompositeShotImportTest, ShotsFromAProjectFileComeInOneFolderWithTheirVisibleAssetsAsOneStep)
{
    struct Case {
        const char* name;
        int assets;
        int hidden;
        bool assetsFolder;
    };
    // The first case leaves 5 - 1 = 4 visible planes for the "Assets" folder. In the second 2 - 2
    // = 0 remain, and then no "Assets" folder may be made at all.
    for (const Case& c : {Case{"five assets, one hidden", 5, 1, true}, Case{"only hidden assets", 2, 2, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<AbstractAsset>> input;
        std::vector<std::shared_ptr<AbstractAsset>> planes;
        for (int i = 0; i < c.assets; ++i) {
            auto plane = Plane(L"plane");
            // Hides the planes from the front, so plane 0, which the first shot uses, is hidden in
            // both cases. A shot must be able to find a hidden asset too.
            plane->SetHidden(i < c.hidden);
            planes.push_back(plane);
        }
        auto first = ShotOn(L"First", planes[0]);
        auto second = ShotOn(L"Second", planes[1]);
        // One shot stands before the planes and the other after them. The first shot's layer
        // therefore refers to an asset that comes later in the list, and an import that linked
        // each shot as soon as it was added would leave that layer without its asset.
        input = {first};
        input.insert(input.end(), planes.begin(), planes.end());
        input.push_back(second);
        const std::size_t folders = project->Bin()->Folders().size();
        const int steps = Undo()->index();

        // The assets are passed in, and the path serves to name the bin folder: of
        // "/elsewhere/Other.zavpx" only "Other.zavpx" appears in it. The shots come back in input
        // order, without the planes.
        const auto shots = MediaCommon::InsertImportedCompositeShots(model, "/elsewhere/Other.zavpx", input);
        EXPECT_EQ(shots, (std::vector<std::shared_ptr<CompositionAsset>>{first, second}));
        // In the first case seven assets and two folders come in, yet the index may rise by one
        // only, so that a single undo takes all of it back.
        EXPECT_EQ(Undo()->index(), steps + 1);
        EXPECT_EQ(Undo()->undoText(), QString("Import Composite Shot(s)"));
        EXPECT_TRUE(model->AutoExpand());
        ASSERT_EQ(project->Bin()->Folders().size(), folders + 1);
        const auto from = project->Bin()->Folders().back();
        EXPECT_EQ(from->Name(), std::wstring(L"Imported from Other.zavpx"));
        EXPECT_EQ(from->Assets(), (std::vector<std::shared_ptr<AbstractAsset>>{first, second}));
        ASSERT_EQ(from->Folders().size(), c.assetsFolder ? 1u : 0u);
        if (c.assetsFolder) {
            EXPECT_EQ(from->Folders()[0]->Name(), std::wstring(L"Assets"));
            EXPECT_EQ(from->Folders()[0]->Assets().size(), std::size_t(c.assets - c.hidden));
        }
        // Hidden planes have to be in the project like the others, because layers need them, but
        // they get no row in the tree.
        for (const auto& plane : planes) {
            EXPECT_TRUE(project->Assets().GetByID(plane->ID()));
            EXPECT_EQ(Tree()->ItemForID(plane->ID()) != nullptr, !plane->IsHidden());
        }
        // The layers found their assets once all were in.
        const auto& layer = static_cast<const AssetLayer&>(*first->Layers()[0]);
        // The cast holds because `ShotOn` makes nothing but asset layers. An instance is there
        // only if the layer's ID was looked up after the plane had entered the project.
        EXPECT_TRUE(layer.AssetInstance());

        // Undo has to take out the hidden planes too, though no row ever showed them. Redo must
        // bring the assets back under the same IDs, in the project as well as in the tree.
        Undo()->undo();
        EXPECT_EQ(project->Bin()->Folders().size(), folders);
        for (const auto& asset : input)
            EXPECT_FALSE(project->Assets().GetByID(asset->ID()));
        Undo()->redo();
        EXPECT_TRUE(project->Assets().GetByID(second->ID()));
        EXPECT_TRUE(Tree()->ItemForID(second->ID()));
    }
}

namespace {

/// Two shots on `count` planes ("plane 0", "plane 1", ... of widths 20, 21, ...) imported as one
/// step: the planes go to the import's "Assets" folder, which the import leaves closed.
struct ClosedFolderImport {
    // The index is also the number in the plane's name and the amount added to its width:
    // `planes[7]` is "plane 7", 27 pixels wide.
    std::vector<std::shared_ptr<SolidAsset>> planes;
    // Null when the import made no such folder, so each test asserts it before use.
    std::shared_ptr<BinFolder> assets;
};

// `count` has to be at least 2, since the two shots use planes 0 and 1. The differing widths let a
// test tell from a row's description that the widget shows its own plane and not a neighbour's:
// plane 3 must read "23 x 10 pixels".
ClosedFolderImport ImportIntoClosedFolder(const std::shared_ptr<MediaModel>& model,
                                          const std::shared_ptr<Project>& project, int count)
{
    ClosedFolderImport made;
    for (int i = 0; i < count; ++i)
        made.planes.push_back(SolidAsset::Create(QStringLiteral("plane %1").arg(i).toStdWString(),
                                                 KespColor(0, 0, 1, 1, false), 20 + i, 10, 1.0));
    std::vector<std::shared_ptr<AbstractAsset>> input{ShotOn(L"First", made.planes[0])};
    input.insert(input.end(), made.planes.begin(), made.planes.end());
    input.push_back(ShotOn(L"Second", made.planes[1]));
    MediaCommon::InsertImportedCompositeShots(model, "/elsewhere/Other.zavpx", input);
    const auto& folders = project->Bin()->Folders();
    // Both lists are checked before they are indexed, so an import that made no folder ends in the
    // caller's ASSERT instead of a crash here.
    if (!folders.empty() && !folders.back()->Folders().empty())
        made.assets = folders.back()->Folders()[0];
    return made;
}

/// A click on the expander left of `row`, as the user opens or closes a folder.
void ClickExpander(MediaTreeWidget* tree, QTreeWidgetItem* row)
{
    // Scrolling comes first because the rectangle is in viewport coordinates, and a click on a row
    // outside the viewport would hit nothing. The item's rectangle begins right of its
    // indentation, where the expander lies, so half an indentation to the left is the expander's
    // middle: with a left edge of 40 and an indentation of 20, the click goes to x = 30.
    tree->scrollToItem(row);
    const QRect rect = tree->visualItemRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
}

/// Whether the view shows `row` with its widget over it, the widget naming `name` and, if given,
/// describing the plane as `description`. Reads the widget the view holds: asking the tree for
/// it would make it.
::testing::AssertionResult ShowsRow(MediaTreeWidget* tree, const qvtl::QvID& id, const QString& name,
                                    const QString& description = QString())
{
    // Returns a result with a message rather than a bool, so a failed EXPECT_TRUE tells which part
    // was wrong. Row, visible widget, name and description are checked in that order, and each
    // check relies on the one before.
    TreeWidgetItem* item = tree->ItemForID(id);
    if (!item)
        return ::testing::AssertionFailure() << "no row";
    tree->scrollToItem(item);
    auto* widget = qobject_cast<AbstractMediaWidget*>(tree->itemWidget(item, 0));
    // Polls for up to three seconds, as row widgets may appear only after events have run. The
    // widget is fetched anew in each round, since an earlier pointer may be null or replaced, and
    // the last one found is used below. Its centre has to lie inside the row's rectangle, which
    // catches a widget that is visible but left at another row's place.
    const bool shown = QTest::qWaitFor(
        [&] {
            widget = qobject_cast<AbstractMediaWidget*>(tree->itemWidget(item, 0));
            return widget && widget->isVisible() && tree->visualItemRect(item).contains(widget->geometry().center());
        },
        3000);
    if (!shown)
        return ::testing::AssertionFailure() << name.toStdString() << ": no widget shown over its row";
    if (widget->NameEditor()->text() != name)
        return ::testing::AssertionFailure() << "the row names " << widget->NameEditor()->text().toStdString();
    // Tests for a null string, not an empty one: the default argument skips the check, while an
    // empty literal would demand an empty description.
    if (!description.isNull() && (!widget->Description() || widget->Description()->text() != description))
        return ::testing::AssertionFailure()
            << name.toStdString() << " describes "
            << (widget->Description() ? widget->Description()->text().toStdString() : std::string("nothing"));
    return ::testing::AssertionSuccess();
}

} // namespace

// The planes of an import wait in their closed folder without row widgets; a click on the
// folder's expander shows every one of them, each over its row with its name and size, and a
// second click closes the folder again.
TEST_F(CompositeShotImportTest, RowsFiledIntoAClosedFolderShowTheirWidgetsOnceTheFolderIsOpenedByItsExpander)
{
    const auto made = ImportIntoClosedFolder(model, project, 12);
    ASSERT_TRUE(made.assets);
    // Gives queued work time to run. Without the wait, the missing widgets below could simply mean
    // that the tree had not got round to making them.
    QTest::qWait(20);
    TreeWidgetItem* folderRow = Tree()->ItemForID(made.assets->ID());
    ASSERT_TRUE(folderRow);
    ASSERT_FALSE(folderRow->isExpanded());
    for (const auto& plane : made.planes)
        EXPECT_EQ(Tree()->itemWidget(Tree()->ItemForID(plane->ID()), 0), nullptr) << "made before its folder opened";

    // A real click, so the tree's own handling of opening is tested. The row's state and the one
    // stored in the bin folder must both change.
    ClickExpander(Tree(), folderRow);
    ASSERT_TRUE(folderRow->isExpanded());
    EXPECT_TRUE(made.assets->IsExpanded());
    for (const auto& plane : made.planes) {
        const QString name = QString::fromStdWString(plane->Name());
        EXPECT_TRUE(ShowsRow(Tree(), plane->ID(), name, QStringLiteral("%1 x 10 pixels").arg(plane->Width())));
    }
    // The folder row and the shots above it keep their widgets through it all.
    EXPECT_TRUE(ShowsRow(Tree(), made.assets->ID(), QStringLiteral("Assets")));

    ClickExpander(Tree(), folderRow);
    EXPECT_FALSE(folderRow->isExpanded());
    // The widgets are dereferenced below without a null check: closing the folder hides them but
    // has to keep them, so opening it again needs no new ones.
    QTest::qWait(20);
    for (const auto& plane : made.planes)
        EXPECT_FALSE(Tree()->itemWidget(Tree()->ItemForID(plane->ID()), 0)->isVisible());
}

// Assets revealed elsewhere (a layer's asset shown in the bin) that lie in a closed folder are
// selected, their folder opens and their rows show their widgets.
TEST_F(CompositeShotImportTest, AssetsRevealedInAClosedFolderOpenItAndShowTheirRows)
{
    const auto made = ImportIntoClosedFolder(model, project, 8);
    ASSERT_TRUE(made.assets);
    ASSERT_FALSE(Tree()->ItemForID(made.assets->ID())->isExpanded());
    // Listed against the order of the rows, 6 before 2, so the check of the current item at the
    // end can tell the first asset revealed from the topmost row selected.
    const std::vector<std::shared_ptr<AbstractAsset>> revealed{made.planes[6], made.planes[2]};
    // Nothing is waited for before the next checks, so opening the folder and selecting the rows
    // must be done by the time the signal returns. Only the row widgets may take longer, and
    // `ShowsRow` waits for those.
    emit document->Signals()->RevealAssets(revealed);
    EXPECT_TRUE(Tree()->ItemForID(made.assets->ID())->isExpanded());
    for (const auto& asset : revealed) {
        EXPECT_TRUE(Tree()->ItemForID(asset->ID())->isSelected());
        const auto& plane = static_cast<const SolidAsset&>(*asset);
        EXPECT_TRUE(ShowsRow(Tree(), asset->ID(), QString::fromStdWString(plane.Name()),
                             QStringLiteral("%1 x 10 pixels").arg(plane.Width())));
    }
    // Both rows are selected but only one can be current, and it must be that of the first asset
    // in the list.
    EXPECT_EQ(Tree()->currentItem(), Tree()->ItemForID(made.planes[6]->ID()));
}

// Typed into the search field, a name that only a row of a closed folder has shows that row,
// with its widget; the search ended, the row is back in its folder, still closed.
TEST_F(CompositeShotImportTest, ASearchShowsTheMatchingRowOfAClosedFolderWithItsWidget)
{
    const auto made = ImportIntoClosedFolder(model, project, 12);
    ASSERT_TRUE(made.assets);
    // Found by its object name, so renaming the field in the panel's form breaks this test at the
    // ASSERT below.
    auto* search = panel->findChild<QLineEdit*>("lineEditSearchInProjectMedia");
    ASSERT_TRUE(search);
    struct Case {
        const char* typed;
        int plane;
    };
    // Both texts fit exactly one of the twelve names. "plane 1" would not do, as it is also
    // contained in "plane 10" and "plane 11". The second text is in capitals, so the search has to
    // ignore case.
    for (const Case& c : {Case{"plane 7", 7}, Case{"PLANE 11", 11}}) {
        SCOPED_TRACE(c.typed);
        // Without this the second text would be typed behind the first, giving "plane 7PLANE 11",
        // which matches nothing.
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(c.typed));
        const auto& plane = made.planes[std::size_t(c.plane)];
        // Looked up again for each case instead of being kept, as the search is free to place rows
        // differently while it runs.
        TreeWidgetItem* row = Tree()->ItemForID(plane->ID());
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->isHidden());
        EXPECT_TRUE(ShowsRow(Tree(), plane->ID(), QString::fromStdWString(plane->Name()),
                             QStringLiteral("%1 x 10 pixels").arg(plane->Width())));
        for (const auto& other : made.planes) {
            if (other != plane) {
                EXPECT_TRUE(Tree()->ItemForID(other->ID())->isHidden())
                    << QString::fromStdWString(other->Name()).toStdString();
            }
        }
    }
    // Ending the search has to undo what it did to the tree: the row lies under its folder again,
    // and neither the row's nor the bin folder's open state may have been changed by showing a
    // match.
    search->clear();
    TreeWidgetItem* folderRow = Tree()->ItemForID(made.assets->ID());
    EXPECT_EQ(Tree()->ItemForID(made.planes[7]->ID())->parent(), folderRow);
    EXPECT_FALSE(folderRow->isExpanded());
    EXPECT_FALSE(made.assets->IsExpanded());
}

// A rename started on a row of a closed folder opens the row's name for typing; the typed name
// is one undo step, and the row shows it once its folder is opened. A drag of a row of the
// once-closed folder onto the other folder's row moves the plane there.
TEST_F(CompositeShotImportTest, ARowOfAClosedFolderIsRenamedAndDraggedOnceItsFolderOpened)
{
    const auto made = ImportIntoClosedFolder(model, project, 6);
    ASSERT_TRUE(made.assets);
    const auto& plane = made.planes[3];
    Tree()->RenameAsset(plane);
    // Asks the tree for the widget, which makes one if there is none, so the row has its name
    // editor although its folder is still closed.
    AbstractMediaWidget* widget = Tree()->RowWidget(plane->ID());
    ASSERT_TRUE(widget);
    ASSERT_FALSE(widget->NameEditor()->isReadOnly());
    // The typed text has to replace the old name; without the selection it would be added to
    // "plane 3". Return then commits the name as one undo step.
    widget->NameEditor()->selectAll();
    QTest::keyClicks(widget->NameEditor(), QStringLiteral("renamed"));
    QTest::keyClick(widget->NameEditor(), Qt::Key_Return);
    EXPECT_EQ(plane->Name(), std::wstring(L"renamed"));
    EXPECT_EQ(Undo()->undoText(), QString("Set Asset Name"));
    TreeWidgetItem* folderRow = Tree()->ItemForID(made.assets->ID());
    ClickExpander(Tree(), folderRow);
    ASSERT_TRUE(folderRow->isExpanded());
    EXPECT_TRUE(ShowsRow(Tree(), plane->ID(), QStringLiteral("renamed"), QStringLiteral("23 x 10 pixels")));
    // Opening the folder must reuse the widget made for the rename. A second one would leave the
    // tree with two widgets for one row.
    EXPECT_EQ(Tree()->RowWidget(plane->ID()), widget);

    // The row selected, what a drag of it carries dropped on the row of the folder above.
    const auto from = project->Bin()->Folders().back();
    const auto& dragged = made.planes[4];
    Tree()->setCurrentItem(Tree()->ItemForID(dragged->ID()));
    // The caller owns the data. It has to outlive both events below, which only hold a pointer to
    // it.
    std::unique_ptr<QMimeData> mime(Tree()->CreateDragMimeData());
    ASSERT_TRUE(mime);
    // The events go to the widget over the folder's row, not to the tree, because that widget lies
    // on top and is what a real drop there would hit.
    QWidget* target = Tree()->itemWidget(Tree()->ItemForID(from->ID()), 0);
    ASSERT_TRUE(target && target->isVisible());
    const Qt::DropActions actions = Qt::MoveAction;
    const QPoint at(40, 10);
    // The enter event and the drop are sent by hand, since a real drag would run an event loop of
    // its own until the mouse is released. Enter comes first, as in a real drag, and has to be
    // accepted before a drop makes sense. The position is in the target widget's own coordinates.
    QDragEnterEvent enter(at, actions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, actions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    // The plane leaves "Assets" for the folder above it. The asset's parent ID and the place of
    // its row are checked separately, as either could change without the other.
    EXPECT_EQ(dragged->ParentFolderID(), from->ID());
    EXPECT_EQ(Tree()->ItemForID(dragged->ID())->parent(), Tree()->ItemForID(from->ID()));
    EXPECT_TRUE(ShowsRow(Tree(), dragged->ID(), QStringLiteral("plane 4"), QStringLiteral("24 x 10 pixels")));
}

// Sends five files through the same action. Which message appears shows how the file was taken:
// the text file is reported as an unreadable composite-shot file, the others are handled as
// projects.
TEST_F(CompositeShotImportTest, TheImportActionTellsProjectFilesFromOtherFilesAndChecksSizesFirst)
{
    const QString single = WriteProject("single.zavpx", {{L"Only", 64}});
    // The name ends in ".autosave2", so a test of the last suffix alone would not take it for a
    // project. It is also a copy of a file imported just before, and its shot and plane must still
    // come in as two further assets.
    const QString autosave = temp.Path("single.zavpx.autosave2");
    ASSERT_TRUE(QFile::copy(single, autosave));
    // Only B is too wide. A and C would fit, but the sizes are checked before anything is
    // inserted, so the whole import is refused and the project keeps its asset count.
    const QString wide = WriteProject("wide.zavpx", {{L"A", 64}, {L"B", 10000}, {L"C", 64}});
    const QString none = WriteProject("none.zavpx", {});
    const QString notes = temp.Path("notes.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    // Closed before the import, so that the text is on disk when the file is read.
    file.close();
    using namespace ProjectIO;
    struct Case {
        QString path;
        QStringList boxes;
        int shots;
    };
    const Case cases[] = {
        {single, {}, 1},
        {autosave, {}, 1},
        {wide, {ErrorText(FailureKind::DimensionsTooLarge, FileContext::ImportingFromProject, wide)}, 0},
        {none, {"No composite shots can be imported from this file."}, 0},
        {notes, {ErrorText(FailureKind::Unreadable, FileContext::ImportingCompositeShot, notes)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::size_t before = project->Assets().Count();
        opened.clear();
        // A new answerer for each case, so `texts` holds only that case's boxes. An empty list in
        // the table means that no box may appear at all.
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        ImportThroughAction(c.path);
        EXPECT_EQ(answers.texts, c.boxes);
        if (c.shots == 0) {
            EXPECT_EQ(project->Assets().Count(), before);
            continue;
        }
        // The shot and its plane, without a choice dialog; the editable shot opens.
        ASSERT_EQ(project->Assets().Count(), before + 2);
        EXPECT_EQ(Undo()->undoText(), QString("Import Composite Shot(s)"));
        const auto from = project->Bin()->Folders().back();
        ASSERT_EQ(from->Assets().size(), 1u);
        // A single imported shot is opened exactly once and its row is selected. An import of
        // several shots opens none, as the next test shows.
        EXPECT_EQ(opened, std::vector<qvtl::QvID>{from->Assets()[0]->ID()});
        EXPECT_TRUE(Tree()->ItemForID(from->Assets()[0]->ID())->isSelected());
    }
    // What is remembered is the folder and not the file. All five files lie in this same folder.
    EXPECT_EQ(KespUserPref::Value("RecentFolders", "AddCompShot").toString(), temp.Path());
}

TEST_F(CompositeShotImportTest, SeveralShotsGoThroughTheChoiceDialogAndNoneOfThemOpens)
{
    // The order in the file differs from the order by name, so the list in the dialog shows
    // whether it was sorted.
    const QString path = WriteProject("three.zavpx", {{L"b second", 64}, {L"A first", 64}, {L"c third", 64}});
    QStringList listed;
    // The answerer for the choice dialog is set up around the whole import, since that dialog
    // opens while the action is still running, after the file dialog has closed.
    zdtest::AnswerModalDialog<ImportCompositionDialog>(
        [&](ImportCompositionDialog* dialog) {
            QAbstractItemModel* list = dialog->List()->model();
            for (int row = 0; row < list->rowCount(); ++row)
                listed << list->index(row, 0).data().toString();
            // The user unticks the second row.
            QListView* view = dialog->List();
            const QRect box = view->visualRect(list->index(1, 0));
            // Ten pixels from the row's left edge, which is where the check box is. The state is
            // read back at once, so a click that missed fails here and not as a puzzling import
            // result later.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
            EXPECT_EQ(list->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            dialog->findChild<QToolButton*>("toolButtonImport")->click();
        },
        [&] { ImportThroughAction(path); });
    EXPECT_EQ(listed, (QStringList{"A first", "b second", "c third"}));
    const auto from = project->Bin()->Folders().back();
    std::vector<std::wstring> names;
    for (const auto& asset : from->Assets())
        names.push_back(asset->Name());
    // The imported shots stand in the dialog's order, not the file's, and the unticked "b second"
    // is missing.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A first", L"c third"}));
    EXPECT_TRUE(opened.empty());
    // The document is new and nothing else was done in it, so the two shots together must count as
    // one step.
    EXPECT_EQ(Undo()->count(), 1);
}

// A card too small for an imported shot only warns, once the shot is in (and open when it
// opens): a composite-shot file names the one shot, a project file the shots imported.
TEST_F(CompositeShotImportTest, TooLittleVideoMemoryForAnImportedShotWarnsAfterItIsFiledWithTheTextOfTheImport)
{
    auto plane = Plane(L"plane");
    project->Assets().All().PushBack(plane);
    project->Bin()->AppendAsset(plane);
    auto shot = ShotOn(L"Wide", plane, 96);
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(shot);
    Rebuild();
    // `Rebuild` destroyed the panel the fixture's connection was bound to, so the test connects
    // again. Without it `opened` would stay empty and all checks of the opening order would fail.
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition, panel.get(),
                     [this](qvtl::QvID id, double) { opened.push_back(id); });
    const QString shotFile = temp.Path("Wide.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(Edition(), shotFile, project, shot));
    const QString projectFile = WriteProject("one.zavpx", {{L"Tall", 80}});

    // What the project and the test looked like at the moment of the question. Recording it inside
    // the check is what proves the order, since the final state would be the same if the card were
    // asked first.
    struct Asked {
        int width;
        int height;
        std::size_t shots; // composite shots in the project when the card was asked
        std::size_t opened;
        bool operator==(const Asked& o) const
        {
            return width == o.width && height == o.height && shots == o.shots && opened == o.opened;
        }
    };
    std::vector<Asked> asked;
    bool fits = false;
    // The check is set for the whole process and refers to local variables of this test, so it
    // must not outlive them. It answers with `fits`, which each case sets before its import.
    AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        asked.push_back({width, height, project->Assets().GetByType(AssetType_Composition).size(), opened.size()});
        return fits;
    });
    // Declared after the variables the check uses and therefore run before they are destroyed,
    // also when an ASSERT leaves the test early.
    const auto reset = qScopeGuard([] { AssetEditing::SetBufferCheck(nullptr); });

    struct Case {
        const char* name;
        QString path;
        bool current; // an OpenGL context is current
        bool fits;
        // Compared only when a context is current; the cases without one expect no question and
        // leave it at 0.
        int width;
        std::size_t openedFirst; // shots opened by the time the card is asked
        QStringList boxes;
    };
    const Case cases[] = {
        // A shot file's shot opens before the card is asked; a project file's after.
        {"shot file, too large", shotFile, true, false, 96, 1, {AssetEditing::VideoMemoryWarning()}},
        {"shot file, fits", shotFile, true, true, 96, 1, {}},
        {"shot file, no context", shotFile, false, false, 0, 0, {}},
        {"project file, too large", projectFile, true, false, 80, 0, {AssetEditing::ImportedVideoMemoryWarning()}},
        {"project file, no context", projectFile, false, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context has to be set for each case, as the case before may have left one current.
        // The ASSERT that follows confirms it, because a context left over would make a "no
        // context" case ask the card after all.
        if (c.current)
            ASSERT_TRUE(zdtest::SharedGLContext());
        else if (QOpenGLContext::currentContext())
            QOpenGLContext::currentContext()->doneCurrent();
        ASSERT_EQ(QOpenGLContext::currentContext() != nullptr, c.current);
        asked.clear();
        opened.clear();
        fits = c.fits;
        // Taken for each case because the shots pile up: none is removed, not even after a
        // warning. In the first case the question must read width 96, height 32, `before + 1`
        // shots and one shot opened.
        const std::size_t before = project->Assets().GetByType(AssetType_Composition).size();
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        ImportThroughAction(c.path);
        EXPECT_EQ(boxes.texts, c.boxes);
        ASSERT_EQ(project->Assets().GetByType(AssetType_Composition).size(), before + 1) << "the shot stays";
        // The shot opens in all five cases, whether the card was asked or not and whatever it
        // answered.
        ASSERT_EQ(opened.size(), 1u);
        if (c.current)
            EXPECT_EQ(asked, (std::vector<Asked>{{c.width, 32, before + 1, c.openedFirst}}))
                << "asked once of the shot's size, after it was filed";
        else
            EXPECT_TRUE(asked.empty());
    }

    // Without a widget to tell, nothing is said.
    ASSERT_TRUE(zdtest::SharedGLContext());
    // The same conditions as in the first case, which did warn: a current context and a card that
    // says no. Only the widget is missing, so the silence must come from that.
    fits = false;
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    EXPECT_EQ(MediaCommon::InsertCompositeShotFile(model, shotFile, temp.Path("content"), nullptr, true).size(), 1u);
    // Leaves time for a box that is shown late, through the event loop, to appear and be recorded.
    QTest::qWait(50);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(CompositeShotImportTest, ScansFindCompositeShotFilesAtAnyDepthAndListInstalledTemplates)
{
    QDir().mkpath(temp.Path("deep/a/b/c"));
    // An empty file is enough, since the scan goes by file name. The ending is in capitals and the
    // file lies four folders down, so one case covers both depth and case. The temporary QFile
    // closes itself at the end of the statement.
    QFile(temp.Path("deep/a/b/c/a.ZAVPXCS")).open(QIODevice::WriteOnly);
    QDir().mkpath(temp.Path("corvel/x"));
    QFile(temp.Path("corvel/x/b.cvcs")).open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        int edition;
        bool found;
    };
    // Edition 5000 accepts only the ".zavpxcs" ending, while 6000 accepts ".cvcs" as well. A
    // folder that does not exist counts as having none and is no error.
    for (const Case& c : {Case{temp.Path("deep"), 5000, true}, Case{temp.Path("deep"), 6000, true},
                          Case{temp.Path("corvel"), 5000, false}, Case{temp.Path("corvel"), 6000, true},
                          Case{temp.Path("missing"), 5000, false}, Case{"/tmp", 5000, false}})
        EXPECT_EQ(ContainsCompositeShotFiles(c.path, c.edition), c.found) << c.path.toStdString() << c.edition;

    // An unpacked package and a loose file in "Objects".
    QDir().mkpath(temp.Path("Objects/Name.zavpxcs"));
    // The package folder carries the same name as the file in it, ending included. The scan has to
    // list the inner file as the template and not take the folder itself for one.
    QFile(temp.Path("Objects/Name.zavpxcs/Name.zavpxcs")).open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(temp.Path("Objects/Name.zavpxcs/Name.png"));
    QFile(temp.Path("Objects/Loose.zavpxcs")).open(QIODevice::WriteOnly);
    std::vector<InstalledTemplateData> list;
    CollectInstalledTemplates(5000, temp.Path("Objects"), list, QString());
    // Two entries from three files: the picture is no template but becomes the thumbnail of the
    // template beside it with the same base name. A loose file has neither group nor thumbnail,
    // while a packaged one takes its folder's name without the ending as its group.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].filePath, temp.Path("Objects/Loose.zavpxcs"));
    EXPECT_EQ(list[0].group, QString());
    EXPECT_EQ(list[0].thumbnailPath, QString());
    EXPECT_EQ(list[1].filePath, temp.Path("Objects/Name.zavpxcs/Name.zavpxcs"));
    EXPECT_EQ(list[1].name, QString("Name"));
    EXPECT_EQ(list[1].group, QString("Name"));
    EXPECT_EQ(list[1].thumbnailPath, temp.Path("Objects/Name.zavpxcs/Name.png"));
    EXPECT_FALSE(list[1].selected);

    // "Name.zavpxcs" is taken, so counting starts at 2. The function only finds a name and creates
    // nothing: the test has to make the "[2]" folder itself before the next call moves on to
    // "[3]".
    EXPECT_EQ(FreePackagePath(temp.Path("Objects/"), "Name", 5000), temp.Path("Objects/Name [2].zavpxcs"));
    QDir().mkpath(temp.Path("Objects/Name [2].zavpxcs"));
    EXPECT_EQ(FreePackagePath(temp.Path("Objects/"), "Name", 5000), temp.Path("Objects/Name [3].zavpxcs"));
}

TEST_F(CompositeShotImportTest, ATemplateShotBecomesAZipOfItsPackageFolderThatImportsBack)
{
    auto plane = Plane(L"plane");
    project->Assets().All().PushBack(plane);
    project->Bin()->AppendAsset(plane);
    auto shot = ShotOn(L"Name", plane);
    // Publishing a property is what makes the shot a template here, and it is checked again after
    // the import at the end. The layer must be in the shot already, as the property is made from
    // it.
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*shot->Layers()[0], "opacity"));
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(shot);
    // The pixels are never filled in, because only the sizes of the pictures matter below.
    QImage(1920, 1080, QImage::Format_RGB32).save(temp.Path("wide.png"));
    QImage(100, 80, QImage::Format_RGB32).save(temp.Path("small.png"));
    // What the target held before is replaced only by the finished archive.
    QFile old(temp.Path("Name.zavpxcs"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    struct Case {
        QString thumbnail;
        QSize stored;
    };
    // A picture higher than 256 pixels is scaled to that height: 1920 x 1080 becomes 455 x 256,
    // from 1920 * 256 / 1080 = 455.1. The 100 x 80 picture is already smaller and must be stored
    // as it is, not enlarged. The second case also saves over the first one's archive.
    for (const Case& c : {Case{temp.Path("wide.png"), QSize(int(1920 * 256 / 1080.0), 256)},
                          Case{temp.Path("small.png"), QSize(100, 80)}}) {
        SCOPED_TRACE(c.thumbnail.toStdString());
        TemplateSaveInfo info{temp.Path("Name.zavpxcs"), c.thumbnail, nullptr};
        EXPECT_EQ(SaveCompositeShotTemplate(info, Edition(), document, shot, Tree()), CompressDone);
        const QStringList entries = ZipEntries(info.filePath);
        ASSERT_FALSE(entries.isEmpty());
        // The package folder has its own entry, and it comes first. Everything else lies below it,
        // so unpacking gives one folder and no loose files.
        EXPECT_EQ(entries.first(), QString("Name.zavpxcs/"));
        for (const char* name :
             {"Name.zavpxcs/Name.zavpxcs", "Name.zavpxcs/Media/", "Name.zavpxcs/Fonts/", "Name.zavpxcs/Name.png"})
            EXPECT_TRUE(entries.contains(name)) << name << " in " << entries.join(", ").toStdString();
        // Scaled in proportion (the width to within a pixel of rounding).
        const QSize stored = QImage::fromData(ZipData(info.filePath, "Name.zavpxcs/Name.png")).size();
        EXPECT_EQ(stored.height(), c.stored.height());
        EXPECT_NEAR(stored.width(), c.stored.width(), 1);
        // Only the archive is left: no work folder beside it.
        EXPECT_EQ(QDir(temp.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"Name.zavpxcs", "small.png", "wide.png"}));
    }

    // A chosen folder is refused and kept.
    QDir().mkpath(temp.Path("Folder.zavpxcs/keep"));
    {
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        // The target exists as a folder, so no archive can take its place. The function must
        // report failure, show one box with the path in the platform's notation and leave the
        // folder's content alone.
        EXPECT_EQ(SaveCompositeShotTemplate({temp.Path("Folder.zavpxcs"), QString(), nullptr}, Edition(), document,
                                            shot, Tree()),
                  CompressFailed);
        EXPECT_EQ(answers.texts,
                  QStringList{QString("The composite shot could not be saved to %1")
                                  .arg(QDir::toNativeSeparators(temp.Path("Folder.zavpxcs")))});
    }
    EXPECT_TRUE(QFileInfo(temp.Path("Folder.zavpxcs/keep")).isDir());

    // The package imports back: unpacked into the content folder, one shot, not editable.
    const auto ids =
        MediaCommon::InsertCompositeShotFile(model, temp.Path("Name.zavpxcs"), temp.Path("content"), Tree(), true);
    ASSERT_EQ(ids.size(), 1u);
    // A cast of a null pointer stays null, so the ASSERT below also catches an ID that the project
    // does not know.
    const auto back = std::static_pointer_cast<CompositionAsset>(project->Assets().GetByID(ids[0]));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), std::wstring(L"Name"));
    EXPECT_EQ(back->Width(), shot->Width());
    EXPECT_EQ(back->Layers().size(), 1u);
    EXPECT_TRUE(back->Template().HasPublishedProperties());
    // The package keeps its own folder inside the content folder, so media of two packages do not
    // mix there.
    EXPECT_TRUE(QFileInfo(temp.Path("content/Name.zavpxcs/Name.zavpxcs")).isFile());
}

TEST_F(CompositeShotImportTest, SaveAsWritesAPlainShotThatImportsBackEqualAndRefusesNestedShots)
{
    auto plane = Plane(L"plane");
    project->Assets().All().PushBack(plane);
    project->Bin()->AppendAsset(plane);
    auto shot = ShotOn(L"Plain", plane);
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(shot);
    // A layer on another shot is what makes this one nested. `shot` itself has only a plane and
    // can be saved.
    auto outer = ShotOn(L"Outer", shot);
    project->Assets().All().PushBack(outer);
    project->Bin()->AppendAsset(outer);
    Rebuild();
    // The selection comes first and the update second, because the actions take their state from
    // what is selected. The action is enabled even for the nested shot; the refusal comes only
    // when it is triggered.
    panel->Tree()->SelectItems({outer->ID()});
    panel->Actions()->UpdateActions();
    ASSERT_TRUE(panel->Actions()->SaveAsAction()->isEnabled());
    {
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        // No file dialog is answered here, so the refusal has to come before one opens.
        panel->Actions()->SaveAsAction()->trigger();
        EXPECT_EQ(answers.texts,
                  QStringList{"This composite shot cannot be saved because it contains one or more embedded composite "
                              "shots."});
    }

    panel->Tree()->SelectItems({shot->ID()});
    panel->Actions()->UpdateActions();
    const QString path = temp.Path("Plain.zavpxcs");
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                             [&] { panel->Actions()->SaveAsAction()->trigger(); });
    ASSERT_TRUE(QFileInfo(path).isFile());
    // Imported into the very project the shot was saved from, where the original shot and its
    // plane still exist.
    const auto ids = MediaCommon::InsertCompositeShotFile(model, path, temp.Path("content"), Tree(), true);
    ASSERT_EQ(ids.size(), 1u);
    const auto back = std::static_pointer_cast<CompositionAsset>(project->Assets().GetByID(ids[0]));
    EXPECT_EQ(back->Name(), shot->Name());
    EXPECT_EQ(back->Width(), shot->Width());
    EXPECT_EQ(back->Height(), shot->Height());
    ASSERT_EQ(back->Layers().size(), 1u);
    const auto& layer = static_cast<const AssetLayer&>(*back->Layers()[0]);
    const auto used = project->Assets().GetByID(layer.AssetID());
    ASSERT_TRUE(used);
    EXPECT_EQ(used->Type(), AssetType_Solid);
    // The imported layer must use a plane of its own. With the saved ID kept, two assets of the
    // project would share one ID and a lookup could return either.
    EXPECT_NE(used->ID(), plane->ID());
}

/// A machine registry whose "Objects" value names a folder of the test, and a home of its own.
class InstalledTemplatesTest : public CompositeShotImportTest {
protected:
    // Everything the panel could read while it is built, from names and home to registry, is in
    // place before the base class makes it, so the base `SetUp` runs last. If an ASSERT here
    // fails, the test body is skipped but `TearDown` still runs and puts the process back in
    // order.
    void SetUp() override
    {
        using namespace kesp::platform;
        // Environment and application names belong to the whole process, so they are kept here for
        // `TearDown`; otherwise later tests in the same program would run with this test's values.
        oldHome = qgetenv("HOME");
        oldOrganisation = QCoreApplication::organizationName();
        oldApplication = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        qputenv("HOME", temp.Path("home").toUtf8());
        qputenv("ZD_MACHINE_REGISTRY_DIR", temp.Path("machine").toUtf8());
        QDir().mkpath(temp.Path("home"));
        QDir().mkpath(temp.Path("Objects"));
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        // The key's path is put together from the organisation and application names, so these
        // have to be set before it. The same goes for the registry folder and the elevated state,
        // which have to be in place when the key is created.
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine,
                             QStringLiteral("SOFTWARE\\%1\\%2\\Paths")
                                 .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName())),
                  RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Objects", temp.Path("Objects")), RegistryStatus::Ok);
        CompositeShotImportTest::SetUp();
    }
    void TearDown() override
    {
        // The base class goes first, so the panel is destroyed and its last events run while
        // registry and home still point into the test's folder.
        CompositeShotImportTest::TearDown();
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        qunsetenv("ZD_MACHINE_REGISTRY_DIR");
        qputenv("HOME", oldHome);
        QCoreApplication::setOrganizationName(oldOrganisation);
        QCoreApplication::setApplicationName(oldApplication);
    }
    QByteArray oldHome;
    QString oldOrganisation;
    QString oldApplication;
};

TEST_F(InstalledTemplatesTest, TemplatesAreListedIgnoringCaseAndTwoPickedForEditingBothComeInAndOpen)
{
    // "Objects" is there but holds no template yet, so the action starts out disabled.
    EXPECT_FALSE(panel->Actions()->TemplatesAction()->isEnabled());
    auto shot = CompositionAsset::Create(L"T", Settings());
    // Written against the alphabetical order, each into a package folder of its own. The shot has
    // no layers and is never added to the test's project, so whatever turns up there later came
    // from the import.
    for (const char* name : {"b second", "A first"}) {
        const QString folder = temp.Path(QStringLiteral("Objects/%1.zavpxcs").arg(name));
        QDir().mkpath(folder);
        ASSERT_TRUE(
            ProjectIO::WriteCompositeShot(Edition(), folder + QStringLiteral("/%1.zavpxcs").arg(name), project, shot));
    }
    // The action does not follow the disk by itself here: the new templates count only once the
    // actions are updated.
    panel->Actions()->UpdateActions();
    ASSERT_TRUE(panel->Actions()->TemplatesAction()->isEnabled());
    std::vector<int> panels;
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalSetCurrentPanel, panel.get(),
                     [&](PanelType type) { panels.push_back(int(type)); });
    QStringList listed;
    zdtest::AnswerModalDialog<ImportInstalledTemplatesDialog>(
        [&](ImportInstalledTemplatesDialog* dialog) {
            auto* list = dialog->List();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                listed << index.data().toString();
                // Plain clicks without a modifier key on every row. Both rows must stay picked, so
                // a click adds a row to the selection instead of replacing it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            }
            dialog->findChild<QToolButton*>("toolButtonEdit")->click();
        },
        [&] { panel->Actions()->TemplatesAction()->trigger(); });
    EXPECT_EQ(listed, (QStringList{"A first", "b second"}));
    // Unlike several shots from one project file, templates picked for editing all open. The panel
    // is switched only once for both, which is why the recorded list has one entry.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(panels, std::vector<int>{1});
    std::vector<std::wstring> folders;
    for (const auto& folder : project->Bin()->Folders())
        folders.push_back(folder->Name());
    // Each template gets a bin folder of its own, named after its file and in the order of the
    // dialog's list.
    EXPECT_EQ(folders,
              (std::vector<std::wstring>{L"Imported from A first.zavpxcs", L"Imported from b second.zavpxcs"}));
    for (const auto& id : opened)
        EXPECT_TRUE(Tree()->ItemForID(id)->isSelected());
}

TEST_F(InstalledTemplatesTest, UninstallingFromTheBinsTemplatesDialogRemovesTheTemplatesFolderAndImportsNothing)
{
    auto shot = CompositionAsset::Create(L"T", Settings());
    const QString own = temp.Path("Objects/Own");
    const QString kept = temp.Path("Objects/Kept");
    QDir().mkpath(own + "/Media");
    QDir().mkpath(kept);
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(Edition(), own + "/Own.zavpxcs", project, shot));
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(Edition(), kept + "/Kept.zavpxcs", project, shot));
    QImage thumbnail(456, 256, QImage::Format_ARGB32);
    thumbnail.fill(Qt::red);
    ASSERT_TRUE(thumbnail.save(own + "/Own.png"));
    // A media file inside the template's folder, so that removing only the shot file and its
    // thumbnail would leave something behind.
    ASSERT_TRUE(QFile::copy(own + "/Own.png", own + "/Media/clip.png"));
    panel->Actions()->UpdateActions();
    ASSERT_TRUE(panel->Actions()->TemplatesAction()->isEnabled());
    const std::size_t assets = project->Assets().Count();
    const int steps = Undo()->index();

    QStringList before;
    QStringList after;
    // Starts as true, the opposite of what is expected, so the test also fails if the dialog never
    // opens and the callback never runs.
    bool importOn = true;
    // Set up before the dialog, since the question comes up while the dialog is still open. Yes is
    // needed here, as any other answer would leave the template installed.
    zdtest::BoxAnswerer answers(QMessageBox::Yes);
    zdtest::AnswerModalDialog<ImportInstalledTemplatesDialog>(
        [&](ImportInstalledTemplatesDialog* dialog) {
            auto* list = dialog->List();
            for (int row = 0; row < list->model()->rowCount(); ++row)
                before << list->model()->index(row, 0).data().toString();
            // Row 1 is "Own", because the list is sorted and "Kept" comes first. The names are
            // read before and after inside the same dialog, so the list has to update itself
            // without being opened again.
            zdtest::RightClickRowAndPick(list, list->model()->index(1, 0), "Uninstall");
            for (int row = 0; row < list->model()->rowCount(); ++row)
                after << list->model()->index(row, 0).data().toString();
            importOn = dialog->findChild<QToolButton*>("toolButtonImport")->isEnabled();
            dialog->findChild<QToolButton*>("toolButtonCancel")->click();
        },
        [&] { panel->Actions()->TemplatesAction()->trigger(); });
    EXPECT_EQ(before, (QStringList{"Kept", "Own"}));
    EXPECT_EQ(answers.texts, QStringList{"Are you sure you want to Uninstall this Template?\n\nOwn"});
    // The template's own folder went whole, its media with it; the other stayed.
    EXPECT_FALSE(QFileInfo::exists(own));
    // The removal must stop at the template's own folder: neither its neighbour nor "Objects"
    // itself may go.
    EXPECT_TRUE(QFileInfo::exists(kept + "/Kept.zavpxcs"));
    EXPECT_TRUE(QFileInfo::exists(temp.Path("Objects")));
    EXPECT_EQ(after, QStringList{"Kept"});
    // "Kept" is still listed but not picked, so there is nothing to import once the picked row has
    // gone.
    EXPECT_FALSE(importOn);
    // Nothing came into the project.
    EXPECT_EQ(project->Assets().Count(), assets);
    // Uninstalling works on the disk and is no step of the project, so the undo index must not
    // move.
    EXPECT_EQ(Undo()->index(), steps);
    EXPECT_TRUE(opened.empty());
}

} // namespace
