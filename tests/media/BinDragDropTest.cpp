// Drags of bin items and files onto the bin's tree, its folder and asset rows and the panel's
// buttons, sent as real drag events over real QMimeData on a shown panel under Xvfb.

#include "support/BoxAnswerer.h"
#include "support/ModalDialogAnswer.h"
#include "support/QtTestEnvironment.h"

#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "media/AbstractMediaWidget.h"
#include "media/BinFolderTreeWidget.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "media/NewCompositionAssetButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

// Sends hand-built drag, drop and mouse events to the tree, rows and buttons of a shown bin panel,
// then compares the project, the tree and the undo stack with what the gesture should have done.
// Payloads come from MediaCommon's own writers, or from Payload() where an entry must be damaged
// or foreign; BinItems() and Files() wrap them as mime data that has to outlive the events
// pointing to it. SetUp() fills the project directly, without undo steps, so a test notes the
// stack's count first and measures from there. Enter() and Drop() offer a single action, while the
// later row tests offer three and let the modifier keys choose.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// The text form in which identifiers stand in the XML attributes.
QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

std::shared_ptr<SolidAsset> Plane(const wchar_t* name)
{
    // The size returns as "32 x 16 pixels" in the test of the rows' descriptions.
    return SolidAsset::Create(name, KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
}

// The caller owns the data and must keep it until the last event is sent, because a drag event
// holds no more than a pointer to it.
std::unique_ptr<QMimeData> BinItems(const QByteArray& payload)
{
    auto mime = std::make_unique<QMimeData>();
    // The format's name comes from MediaCommon because it contains the application's version.
    mime->setData(MediaCommon::MediaTreeFormat(), payload);
    return mime;
}

// Builds what a file manager would offer: file URLs in the order given. Nothing is read here, so a
// path need not exist.
std::unique_ptr<QMimeData> Files(const QStringList& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

/// A document of the drag form by hand: `body` goes inside "MediaData".
QByteArray Payload(const QString& body)
{
    // The body goes in as it is, without escaping, so a test can also pass broken markup such as
    // "<<<".
    return (QStringLiteral("<?xml version=\"1.0\"?><MediaData>") + body + QStringLiteral("</MediaData>")).toUtf8();
}

// The bin used throughout: at the top "Shots", "Other", "top plane", "second plane" and "Shot"; in
// "Shots" the folder "Inner" and "folder plane"; in "Inner" the "deep plane". "Other" is empty.
class BinDragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        folder = BinFolder::Create(L"Shots");
        inner = BinFolder::Create(L"Inner");
        other = BinFolder::Create(L"Other");
        folder->AppendFolder(inner);
        project->Bin()->AppendFolder(folder);
        project->Bin()->AppendFolder(other);
        top = Plane(L"top plane");
        // A null folder files the asset at the top level.
        File(nullptr, top);
        second = Plane(L"second plane");
        File(nullptr, second);
        inFolder = Plane(L"folder plane");
        File(folder, inFolder);
        deep = Plane(L"deep plane");
        File(inner, deep);
        shot = CompositionAsset::Create(L"Shot", settings);
        File(nullptr, shot);
        // The project is handed over once its bin is filled, so model and panel are built from the
        // finished contents.
        document->SetProject(project);
        model = MediaModel::Create(document);
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        // Tall enough to leave free space under the last row, which BelowRows() depends on.
        panel->resize(400, 900);
        panel->show();
        // A fatal failure in SetUp() keeps the test body from running, so no test sends events to
        // a panel that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Opened so that the rows inside "Shots" have a place on screen; "Inner" stays closed
        // unless a test opens it.
        Tree()->ItemForID(folder->ID())->setExpanded(true);
    }
    void TearDown() override
    {
        // The panel goes first, so clearing the steps finds no widgets left; document and model
        // are still alive at that point.
        panel.reset();
        Undo()->clear();
        // Runs the event loop briefly, so that pending events and deferred deletions are dealt
        // with before the members go.
        QTest::qWait(50);
    }

    void File(const std::shared_ptr<BinFolder>& into, const std::shared_ptr<AbstractAsset>& asset)
    {
        (into ? into : project->Bin())->AppendAsset(asset);
        // An asset has to be in both places: the folder gives its position in the bin, the
        // project's list is what GetByID() searches.
        project->Assets().All().PushBack(asset);
    }

    MediaTreeWidget* Tree() const { return panel->Tree(); }
    // count() includes steps that were undone, while index() tells how many are in effect.
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    QWidget* Viewport() const { return Tree()->viewport(); }
    QToolButton* NewFolderButton() const { return panel->findChild<QToolButton*>("MediaPanelNewFolderButton"); }
    QToolButton* TrashButton() const { return panel->findChild<QToolButton*>("MediaPanelTrashButton"); }

    QByteArray Reference(std::vector<std::shared_ptr<BinFolder>> folders,
                         std::vector<std::shared_ptr<AbstractAsset>> assets)
    {
        return MediaCommon::WriteReferencePayload(folders, assets);
    }

    /// A point on the row's widget, right of the indentation.
    QPoint OnRow(const qvtl::QvID& id) const
    {
        // Works for a row that is laid out: inside a closed folder an item has no rectangle to aim
        // at.
        const QRect rect = Tree()->visualItemRect(Tree()->ItemForID(id));
        // At least 40 pixels from the left. A row starting at 0 gives 40, one indented by 20 gives
        // 50.
        return QPoint(std::max(rect.left() + 30, 40), rect.center().y());
    }
    /// Empty space below the last row: the top level of the bin.
    QPoint BelowRows() const { return QPoint(100, Viewport()->height() - 5); }

    /// Drag enter at `pos` on `target`; whether it was taken.
    bool Enter(QWidget* target, const QPoint& pos, QMimeData* mime, Qt::DropAction action = Qt::MoveAction)
    {
        // One action is offered and no keys are held, so that action is also the proposed one. No
        // leave follows; a test that needs the highlight gone sends it itself.
        QDragEnterEvent event(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    /// Enter, move and drop at `pos` on `target`; whether the drop was taken.
    bool Drop(QWidget* target, const QPoint& pos, QMimeData* mime, Qt::DropAction action = Qt::MoveAction)
    {
        // The enter must come first: Qt hands the later moves and the drop to the widget that
        // accepted it. Its answer is not returned, as the final result speaks for the whole
        // gesture.
        Enter(target, pos, mime, action);
        QDragMoveEvent move(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // The order of selected items is not something to rely on, so the tests ask for size and
    // membership.
    QList<qvtl::QvID> SelectedIds() const
    {
        QList<qvtl::QvID> ids;
        for (QTreeWidgetItem* item : Tree()->selectedItems())
            ids << static_cast<TreeWidgetItem*>(item)->ID();
        return ids;
    }

    // Members are destroyed in reverse, so the document, declared first, outlives the model and
    // the panel made from it.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<BinFolder> folder, inner, other;
    std::shared_ptr<SolidAsset> top, second, inFolder, deep;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaModel> model;
    std::unique_ptr<MediaPanelWidget> panel;
};

TEST_F(BinDragDropTest, TheDragFormNamesFoldersBeforeAssetsAtEveryLevelAndAnAssetOfADraggedFolderOnlyInsideIt)
{
    // "folder plane" is named twice over: by itself and through its folder. "top plane" lies in no
    // dragged folder.
    const QByteArray payload = Reference({folder}, {inFolder, top});
    XmlDocument document;
    ASSERT_TRUE(document.Read(payload));
    const XmlNode root = document.RootElementNode();
    EXPECT_EQ(root.Name(), QStringLiteral("MediaData"));
    // The element names of the direct children in document order, which is what the form fixes.
    const auto names = [](const XmlNode& node) {
        QStringList list;
        for (auto child = node.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
            list << child.Name();
        return list;
    };
    EXPECT_EQ(names(root), (QStringList{"Folders", "Assets"}));
    // The path down the document follows the bin: "Shots", then its "Inner", then the plane in
    // that.
    const XmlNode dragged = root.ChildNode("Folders").ChildNode("BinFolder");
    EXPECT_EQ(dragged.Attribute("ID"), IdText(folder->ID()));
    EXPECT_EQ(names(dragged), (QStringList{"Folders", "Assets"}));
    const XmlNode sub = dragged.ChildNode("Folders").ChildNode("BinFolder");
    EXPECT_EQ(sub.Attribute("ID"), IdText(inner->ID()));
    EXPECT_EQ(names(sub), (QStringList{"Folders", "Assets"})) << "both lists, also when empty";
    EXPECT_EQ(sub.ChildNode("Assets").ChildNode("Asset").Attribute("ID"), IdText(deep->ID()));
    EXPECT_EQ(dragged.ChildNode("Assets").ChildNode("Asset").Attribute("ID"), IdText(inFolder->ID()));
    // At the top only the plane that lies in no dragged folder, with its type before its id.
    const XmlNode assets = root.ChildNode("Assets");
    // One entry, not two: "folder plane" has already been written inside "Shots".
    ASSERT_EQ(assets.ChildNodeCount(), 1);
    EXPECT_EQ(assets.ChildNode("Asset").Attribute("ID"), IdText(top->ID()));
    // The form writes a plane as type 2; the test of replacements below uses the same numbering.
    EXPECT_EQ(assets.ChildNode("Asset").Attribute("Type"), QStringLiteral("2"));
    EXPECT_LT(payload.indexOf("Type="), payload.indexOf("ID=\"" + IdText(top->ID()).toUtf8()));
    EXPECT_FALSE(MediaCommon::PayloadHasFolderCopies(payload)) << "names folders, copies none";
    EXPECT_EQ(MediaCommon::MediaTreeFormat(),
              QStringLiteral("application/kesp-media-tree-") + QCoreApplication::applicationVersion());

    // Empty lists: still both elements.
    XmlDocument empty;
    ASSERT_TRUE(empty.Read(Reference({}, {})));
    EXPECT_EQ(names(empty.RootElementNode()), (QStringList{"Folders", "Assets"}));
}

TEST_F(BinDragDropTest, AFolderDragHoldsTheDraggedFolderAndEverythingNestedButNotTheFoldersOfItsAssets)
{
    const auto mime = BinItems(Reference({folder}, {top}));
    struct Case {
        std::shared_ptr<BinFolder> folder;
        bool held;
    };
    // "Inner" was not dragged itself but is held because "Shots" contains it. Dropping "Shots" on
    // either would put a folder inside itself.
    for (const Case& c : {Case{folder, true}, Case{inner, true}, Case{other, false}})
        EXPECT_EQ(MediaCommon::PayloadContainsFolder(c.folder->ID(), mime.get()), c.held) << c.folder->Name().size();
    // Dragging an asset does not count as dragging its folder, so the folder stays open as a
    // target.
    const auto assetsOnly = BinItems(Reference({}, {inFolder, deep}));
    EXPECT_FALSE(MediaCommon::PayloadContainsFolder(folder->ID(), assetsOnly.get()));
    EXPECT_FALSE(MediaCommon::PayloadContainsFolder(inner->ID(), assetsOnly.get()));
    const auto copies = BinItems(MediaCommon::WriteCopyPayload({folder}, {}));
    EXPECT_FALSE(MediaCommon::PayloadContainsFolder(folder->ID(), copies.get())) << "the copy form names no drag";

    // The reader itself: nested folders in order, asset entries not visited, a missing id named.
    XmlDocument document;
    ASSERT_TRUE(document.Read(Reference({folder, other}, {top})));
    QList<qvtl::QvID> ids;
    MediaCommon::CollectPayloadFolderIds(document.RootElementNode().ChildNode("Folders"), ids);
    // Depth first, with a folder before its sub-folders: "Shots", "Inner", then "Other".
    EXPECT_EQ(ids, (QList<qvtl::QvID>{folder->ID(), inner->ID(), other->ID()}));
    XmlDocument missing;
    ASSERT_TRUE(missing.Read(Payload("<Folders><BinFolder/></Folders><Assets/>")));
    ids.clear();
    // Caught by hand rather than with EXPECT_THROW, so that the code and the text can be checked
    // too.
    try {
        MediaCommon::CollectPayloadFolderIds(missing.RootElementNode().ChildNode("Folders"), ids);
        ADD_FAILURE() << "no exception";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), 6);
        // This text is what the user gets to read when a damaged drag is dropped.
        EXPECT_STREQ(error.what(), "Expected:ID");
    }
}

TEST_F(BinDragDropTest, OneAssetOfAMatchingKindReplacesAnotherAndNothingElseDoes)
{
    // Fresh identifiers that no asset has: the decision is made from the payload and the target's
    // kind, without a look at the project.
    const QString media = IdText(qvtl::QvID::Generate());
    const QString otherId = IdText(qvtl::QvID::Generate());
    const qvtl::QvID target = qvtl::QvID::Generate();
    // One entry of the form, with the type as text so that a case can pass something that is no
    // number.
    const auto asset = [](const QString& type, const QString& id) {
        return QStringLiteral("<Asset Type=\"%1\" ID=\"%2\"/>").arg(type, id);
    };
    struct Case {
        const char* what;
        QString body;
        // The kind of the asset under the drag, not of the one dragged.
        int targetKind;
        bool replaces;
    };
    // To replace, a drag must name exactly one asset, no folder, and not the target itself, and
    // its type must suit the target's kind. An image may take the place of media, a shot only that
    // of a shot. Type "x" reads as 0 and passes for a plane, whereas a missing type refuses the
    // drag.
    const Case cases[] = {
        {"image onto media", "<Folders/><Assets>" + asset("1", media) + "</Assets>", TypeMediaAsset, true},
        {"shot onto media", "<Folders/><Assets>" + asset("3", media) + "</Assets>", TypeMediaAsset, false},
        {"shot onto shot", "<Folders/><Assets>" + asset("3", media) + "</Assets>", TypeCompositionAsset, true},
        {"3D model onto animation", "<Folders/><Assets>" + asset("4", media) + "</Assets>", TypeModel3DAnimationAsset,
         false},
        {"two planes", "<Folders/><Assets>" + asset("2", media) + asset("2", otherId) + "</Assets>", TypeSolidAsset,
         false},
        {"a folder", "<Folders><BinFolder ID=\"" + otherId + "\"/></Folders><Assets>" + asset("1", media) + "</Assets>",
         TypeImageAsset, false},
        {"onto itself", "<Folders/><Assets>" + asset("1", IdText(target)) + "</Assets>", TypeImageAsset, false},
        {"type 7", "<Folders/><Assets>" + asset("7", media) + "</Assets>", TypeMediaAsset, false},
        {"type x is 0", "<Folders/><Assets>" + asset("x", media) + "</Assets>", TypeSolidAsset, true},
        {"no type", "<Folders/><Assets><Asset ID=\"" + media + "\"/></Assets>", TypeMediaAsset, false},
        {"no XML", "<<<", TypeMediaAsset, false},
    };
    for (const Case& c : cases) {
        const auto mime = BinItems(Payload(c.body));
        // New for each case, so an identifier found earlier cannot pass for this one's.
        qvtl::QvID source;
        EXPECT_EQ(MediaCommon::ReplacementAssetFromPayload(target, c.targetKind, mime.get(), source), c.replaces)
            << c.what;
        // The identifier counts only after a yes, so it is not looked at otherwise.
        if (c.replaces) {
            EXPECT_EQ(IdText(source), media) << c.what;
        }
    }
    // The copy form does not replace either, although it holds one plane and the target is another
    // plane.
    const auto copies = BinItems(MediaCommon::WriteCopyPayload({}, {top}));
    qvtl::QvID source;
    EXPECT_FALSE(MediaCommon::ReplacementAssetFromPayload(second->ID(), TypeSolidAsset, copies.get(), source));
}

TEST_F(BinDragDropTest, TheDragStartHandsOverTheSelectionWithoutTheRowsInsideASelectedFolder)
{
    Tree()->ItemForID(inner->ID())->setExpanded(true);
    // Four rows, but "Inner" and "folder plane" lie in the selected "Shots" and travel with it.
    // One folder and one asset remain.
    Tree()->SelectItems({folder->ID(), inFolder->ID(), inner->ID(), top->ID()});
    std::vector<std::shared_ptr<BinFolder>> folders;
    std::vector<std::shared_ptr<AbstractAsset>> assets;
    Tree()->GetSelection(folders, assets);
    ASSERT_EQ(folders.size(), 1u) << "the sub-folder travels with its folder";
    EXPECT_EQ(folders.front(), folder);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets.front(), top);
    // The caller owns the data it gets, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(Tree()->CreateDragMimeData());
    ASSERT_TRUE(mime);
    // Byte for byte what the reference writer makes of the reduced selection, so the checks of
    // that form hold for real drags as well.
    EXPECT_EQ(mime->data(MediaCommon::MediaTreeFormat()), Reference({folder}, {top}));
    Tree()->clearSelection();
    // With nothing selected there is no mime data, and so nothing to drag.
    EXPECT_EQ(Tree()->CreateDragMimeData(), nullptr);
}

TEST_F(BinDragDropTest, AMoveOntoTheItemsOwnFolderDoesNothingAndACopyThereDuplicatesThem)
{
    const int steps = Undo()->count();
    // Both items already lie at the top level, where the drop will land.
    const auto mime = BinItems(Reference({other}, {top}));
    // The top level: below the rows.
    EXPECT_TRUE(Drop(Viewport(), BelowRows(), mime.get()));
    EXPECT_EQ(Undo()->count(), steps) << "nothing moved, no entry";

    const std::size_t assets = project->Assets().Count();
    const std::size_t folders = project->Bin()->Folders().size();
    // The same payload and place; the copy action alone turns "nothing to do" into a duplicate.
    EXPECT_TRUE(Drop(Viewport(), BelowRows(), mime.get(), Qt::CopyAction));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    EXPECT_EQ(project->Assets().Count(), assets + 1);
    ASSERT_EQ(project->Bin()->Folders().size(), folders + 1);
    // Copies are filed last in their lists, so back() finds them.
    const auto folderCopy = project->Bin()->Folders().back();
    const auto assetCopy = project->Bin()->Assets().back();
    // New identifiers show that these are copies and not the originals listed a second time.
    EXPECT_NE(folderCopy->ID(), other->ID());
    EXPECT_NE(assetCopy->ID(), top->ID());
    EXPECT_EQ(assetCopy->Name(), top->Name());
    const QList<qvtl::QvID> selected = SelectedIds();
    EXPECT_TRUE(selected.contains(folderCopy->ID()));
    EXPECT_TRUE(selected.contains(assetCopy->ID()));
    // One undo takes back both copies, since the drop was a single step.
    Undo()->undo();
    EXPECT_EQ(project->Assets().Count(), assets);
    EXPECT_EQ(project->Bin()->Folders().size(), folders);
}

TEST_F(BinDragDropTest, ItemsDroppedOnAFolderRowMoveThereAssetsFirstAndOneUndoPutsEverythingBack)
{
    const int steps = Undo()->count();
    // The items come from two places, "Inner" out of "Shots" and the planes from the top level, so
    // undo has to restore more than one parent.
    const auto mime = BinItems(Reference({inner}, {top, second}));
    ASSERT_TRUE(Drop(Viewport(), OnRow(other->ID()), mime.get()));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    ASSERT_EQ(other->Folders().size(), 1u);
    EXPECT_EQ(other->Folders().front(), inner);
    EXPECT_TRUE(folder->Folders().empty());
    ASSERT_EQ(other->Assets().size(), 2u);
    // "top plane" goes to the front, then "second plane" in front of it, so the payload's order is
    // reversed.
    EXPECT_EQ(other->Assets().front(), second) << "each moved asset lands first";
    EXPECT_EQ(Tree()->ItemForID(top->ID())->parent(), Tree()->ItemForID(other->ID()));
    // The target row opens, so the moved items can be seen.
    EXPECT_TRUE(Tree()->ItemForID(other->ID())->isExpanded());
    Undo()->undo();
    EXPECT_TRUE(other->Folders().empty());
    EXPECT_TRUE(other->Assets().empty());
    ASSERT_EQ(folder->Folders().size(), 1u);
    EXPECT_EQ(folder->Folders().front(), inner);
    // The old position comes back and not just the old folder: "top plane" is first again, as
    // SetUp() filed it.
    EXPECT_EQ(project->Bin()->Assets().front(), top);
    EXPECT_EQ(Tree()->ItemForID(top->ID())->parent(), nullptr);

    // A folder is refused by its own row and by the rows of its sub-folders.
    const auto self = BinItems(Reference({folder}, {}));
    // Taking it would make "Shots" its own descendant and cut it off from the bin.
    EXPECT_FALSE(Drop(Viewport(), OnRow(folder->ID()), self.get()));
    EXPECT_FALSE(Drop(Viewport(), OnRow(inner->ID()), self.get()));
    EXPECT_EQ(Undo()->count(), steps + 1);
}

TEST_F(BinDragDropTest, ItemsDroppedOnTheNewFolderButtonGoIntoANewFolderThatOpensForItsName)
{
    const int steps = Undo()->count();
    // Two folders from different levels and three assets, so one drop gathers items from several
    // places.
    const auto mime = BinItems(Reference({inner, other}, {top, second, shot}));
    ASSERT_TRUE(Drop(NewFolderButton(), QPoint(5, 5), mime.get()));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    const auto created = project->Bin()->Folders().back();
    EXPECT_EQ(created->Name(), std::wstring(L"New Folder"));
    // Two folders and three assets; unlike loose items dropped on a row, they get a folder made
    // for them in the same step.
    EXPECT_EQ(created->Folders().size(), 2u);
    EXPECT_EQ(created->Assets().size(), 3u);
    // Both sides are compared: the folder's stored state and its row in the tree.
    EXPECT_TRUE(created->IsExpanded());
    EXPECT_TRUE(Tree()->ItemForID(created->ID())->isExpanded());
    EXPECT_EQ(static_cast<TreeWidgetItem*>(Tree()->currentItem())->ID(), created->ID());
    const QList<qvtl::QvID> selected = SelectedIds();
    EXPECT_TRUE(selected.contains(created->ID()));
    EXPECT_EQ(selected.size(), 1) << "moved rows are not listed";
    // The name field is open for typing straight after the drop, as for a folder made with a
    // click.
    EXPECT_FALSE(Tree()->RowWidget(created->ID())->NameEditor()->isReadOnly()) << "its name is edited";
    Undo()->undo();
    // Just "Shots" and "Other" are left: the undo removes the new folder along with the moves.
    EXPECT_EQ(project->Bin()->Folders().size(), 2u);
    EXPECT_EQ(folder->Folders().front(), inner);
}

TEST_F(BinDragDropTest, FilesFromTheDesktopAreImportedWhereTheyAreDroppedAndUnsupportedOnesAreRefused)
{
    const int steps = Undo()->count();
    const auto unsupported = Files({Fixture("notes.txt")});
    // Refused on entry, so the user sees at once that the drop would do nothing.
    EXPECT_FALSE(Enter(Viewport(), BelowRows(), unsupported.get(), Qt::CopyAction));
    EXPECT_FALSE(Enter(NewFolderButton(), QPoint(5, 5), unsupported.get(), Qt::CopyAction));
    // A mixed list is taken for the sake of its two media files; the text file is passed over
    // during the import.
    const auto files = Files({Fixture("clip.mp4"), Fixture("still.png"), Fixture("notes.txt")});
    EXPECT_FALSE(Enter(TrashButton(), QPoint(5, 5), files.get(), Qt::CopyAction)) << "the trash takes bin items only";

    // A desktop's link proposal is taken as well.
    ASSERT_TRUE(Drop(Viewport(), BelowRows(), files.get(), Qt::LinkAction));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    // A reference to the live list, so the counts below always see its present state, after later
    // drops and after the undos.
    const auto& rootAssets = project->Bin()->Assets();
    const auto named = [&](const std::wstring& name) {
        // Matches the beginning of the name and so holds whether or not the extension is part of
        // it.
        return std::count_if(rootAssets.begin(), rootAssets.end(),
                             [&](const auto& asset) { return asset->Name().find(name) == 0; });
    };
    EXPECT_EQ(named(L"clip"), 1);
    EXPECT_EQ(named(L"still"), 1);
    EXPECT_EQ(named(L"notes"), 0);
    // The two imported assets are left selected.
    EXPECT_EQ(SelectedIds().size(), 2);

    // Onto a folder row: into that folder, in any layout.
    const std::size_t before = other->Assets().size();
    const auto clip = Files({Fixture("clip.mp4")});
    // The same kind of file as before is imported once more, this time into the folder under the
    // pointer.
    ASSERT_TRUE(Drop(Viewport(), OnRow(other->ID()), clip.get(), Qt::CopyAction));
    EXPECT_EQ(other->Assets().size(), before + 1);

    // Only unsupported files into a new folder: the empty folder and nothing else.
    const std::size_t assets = project->Assets().Count();
    std::vector<qvtl::QvID> ids;
    // Calls the import directly, because both the tree and the button refuse such files before a
    // drop could get this far.
    const qvtl::QvID created = MediaCommon::DropFiles(model, unsupported.get(), nullptr, true, ids, Tree());
    EXPECT_EQ(project->Bin()->Folders().back()->ID(), created);
    EXPECT_EQ(project->Bin()->Folders().back()->Name(), std::wstring(L"New Folder"));
    // The list would name the imported assets; here there are none.
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(project->Assets().Count(), assets);
    // Nothing has been undone so far in this test, so the count equals the number of steps in
    // effect and the loop goes back exactly to the start.
    for (int i = Undo()->count(); i > steps; --i)
        Undo()->undo();
    EXPECT_EQ(named(L"clip"), 0);
    EXPECT_TRUE(other->Assets().empty());
}

TEST_F(BinDragDropTest, BinItemsAreRefusedWhileGroupedByMediaTypeOrSearchedAndADragWithFilesTooIsABinDrag)
{
    const auto items = BinItems(Reference({}, {top}));
    EXPECT_TRUE(Enter(Viewport(), BelowRows(), items.get()));
    // The event goes to the viewport, but the highlight is a property of the tree itself.
    EXPECT_TRUE(Tree()->property("drop-highlight").toBool());
    // No drop follows here, so the leave is what has to switch the highlight off.
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport(), &leave);
    EXPECT_FALSE(Tree()->property("drop-highlight").toBool());

    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // test emits it to trigger the regrouping.
    emit groupBy->activated(0);
    ASSERT_TRUE(Tree()->IsFlatLayout());
    // In this layout rows stand under their media type and not in their folders, so a place in the
    // tree names no folder to move to.
    EXPECT_FALSE(Enter(Viewport(), BelowRows(), items.get()));
    const auto clip = Files({Fixture("clip.mp4")});
    EXPECT_TRUE(Enter(Viewport(), BelowRows(), clip.get(), Qt::CopyAction)) << "files in every layout";
    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    ASSERT_FALSE(Tree()->IsFlatLayout());
    Tree()->SetSearchText(QStringLiteral("plane"));
    // A search rearranges the rows in the same way and refuses bin items as well. Clearing the
    // text below restores the folders.
    EXPECT_FALSE(Enter(Viewport(), BelowRows(), items.get()));
    Tree()->SetSearchText(QString());

    // Both formats: the items move, the file is not imported.
    auto both = BinItems(Reference({}, {top}));
    // Adds the file beside the bin items in the same mime data, so the drop has to choose between
    // them.
    both->setUrls({QUrl::fromLocalFile(Fixture("clip.mp4"))});
    const std::size_t assets = project->Assets().Count();
    ASSERT_TRUE(Drop(Viewport(), OnRow(other->ID()), both.get()));
    EXPECT_EQ(other->Assets().front(), top);
    // An unchanged total shows that the plane was moved, not copied, and that no clip came in.
    EXPECT_EQ(project->Assets().Count(), assets);
}

TEST_F(BinDragDropTest, BinItemsDroppedOnTheTrashAskForTheirRemoval)
{
    // The drop itself removes nothing: it has the tree ask for the removal of the selection, which
    // this spy counts.
    QSignalSpy removal(Tree(), &MediaTreeWidget::SignalRemoveSelection);
    // The dragged rows are the selection, which the trash's action follows.
    Tree()->SelectItems({second->ID()});
    const auto items = BinItems(Reference({}, {second}));
    EXPECT_TRUE(Enter(TrashButton(), QPoint(5, 5), items.get(), Qt::CopyAction));
    {
        // Answers Yes should a message box come up, which keeps the test from hanging on it. The
        // block limits this to the one drop.
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        ASSERT_TRUE(Drop(TrashButton(), QPoint(5, 5), items.get()));
    }
    EXPECT_EQ(removal.count(), 1);
    // Looked up in the project's list and not in the bin: the asset must be gone altogether.
    EXPECT_FALSE(project->Assets().GetByID(second->ID())) << "an unused plane goes without a question";
    EXPECT_EQ(TrashButton()->text(), QStringLiteral("Delete"));
}

TEST_F(BinDragDropTest, OneAssetDroppedOnAnotherOfItsKindReplacesItWhereItIsUsed)
{
    // A shot that uses "top plane" is needed first: a replacement shows its effect where the asset
    // is used.
    CompositionAssetInfo info;
    info.name = L"User";
    info.width = 32;
    info.height = 16;
    info.duration = 10;
    MediaCommon::MakeCompositeShot(model, info, nullptr, top);
    // Counted after the shot was made, so the shot's own step does not enter the sums.
    const int steps = Undo()->count();
    const auto mime = BinItems(Reference({}, {second}));
    // The drop goes to the viewport at the plane's row, as a move. The tree reads this as a
    // replacement because the row is another plane.
    ASSERT_TRUE(Drop(Viewport(), OnRow(top->ID()), mime.get()));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Replace Asset"));
    // A plane onto a composite shot's row is refused.
    EXPECT_FALSE(Drop(Viewport(), OnRow(shot->ID()), mime.get()));
    EXPECT_EQ(Undo()->count(), steps + 1);
}

TEST_F(BinDragDropTest, AnUnreadableDragChangesNothingAndForeignEntriesAreSkipped)
{
    // Taken once for the damaged drags and the readable one that follows, so the first kind must
    // add nothing.
    const int steps = Undo()->count();
    // The second entry lacks its identifier: the first is not moved either.
    const auto damaged = BinItems(
        Payload("<Folders/><Assets><Asset Type=\"2\" ID=\"" + IdText(top->ID()) + "\"/><Asset Type=\"2\"/></Assets>"));
    {
        zdtest::BoxAnswerer ok(QMessageBox::Ok);
        // The return value is left aside; what matters is the message and that the bin stays as it
        // was.
        Drop(Viewport(), OnRow(other->ID()), damaged.get());
        // One box for the whole drop, with the reader's message as its text.
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_EQ(ok.texts.first(), QStringLiteral("Expected:ID"));
    }
    // The identifier is present this time but cannot be read as one. The valid first entry must
    // again stay where it is.
    const auto badId = BinItems(Payload("<Folders/><Assets><Asset Type=\"2\" ID=\"" + IdText(top->ID())
                                        + "\"/><Asset Type=\"2\" ID=\"not an id\"/></Assets>"));
    {
        zdtest::BoxAnswerer ok(QMessageBox::Ok);
        Drop(Viewport(), OnRow(other->ID()), badId.get());
        EXPECT_EQ(ok.texts.size(), 1);
    }
    EXPECT_EQ(Undo()->count(), steps);
    // Empty after both attempts: the payload is read to its end before the first item moves.
    EXPECT_TRUE(other->Assets().empty());

    // Identifiers of another project's items name nothing here and are passed over.
    const auto foreign = BinItems(Payload(
        "<Folders><BinFolder ID=\"" + IdText(qvtl::QvID::Generate()) + "\"/></Folders><Assets><Asset Type=\"2\" ID=\""
        + IdText(qvtl::QvID::Generate()) + "\"/><Asset Type=\"2\" ID=\"" + IdText(top->ID()) + "\"/></Assets>"));
    // Unlike the damaged ones, these entries are well formed. The unknown folder and plane are
    // skipped and "top plane" is moved alone.
    ASSERT_TRUE(Drop(Viewport(), OnRow(other->ID()), foreign.get()));
    EXPECT_EQ(Undo()->count(), steps + 1);
    ASSERT_EQ(other->Assets().size(), 1u);
    EXPECT_EQ(other->Assets().front(), top);
    // Text that is no XML is a drag without entries.
    const auto garbage = BinItems("not xml <<<");
    Drop(Viewport(), OnRow(folder->ID()), garbage.get());
    EXPECT_EQ(Undo()->count(), steps + 1);
}

TEST_F(BinDragDropTest, AssetsDroppedOnTheNewCompositeShotButtonEachBecomeAShotOpenedAndSelectedInOneStep)
{
    // The request to open a shot goes through this controller. It must be in place before the spy
    // is attached to it.
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    auto* button = panel->findChild<NewCompositionAssetButton*>("toolButtonNewComp");
    ASSERT_TRUE(button);
    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
    // A plane and a shot qualify; the payload's order is kept.
    const auto mime = BinItems(Reference({}, {second, shot}));
    // New shots are filed behind the existing assets, so the first is at this index and the second
    // just after.
    const std::size_t rootAssets = project->Bin()->Assets().size();
    const int steps = Undo()->count();
    ASSERT_TRUE(Drop(button, QPoint(5, 5), mime.get(), Qt::CopyAction));
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Make Composite Shots"));
    ASSERT_EQ(project->Bin()->Assets().size(), rootAssets + 2);
    const auto first = std::dynamic_pointer_cast<CompositionAsset>(project->Bin()->Assets()[rootAssets]);
    const auto made = std::dynamic_pointer_cast<CompositionAsset>(project->Bin()->Assets()[rootAssets + 1]);
    ASSERT_TRUE(first && made);
    // The new shot takes its name from the asset it was made of.
    EXPECT_EQ(first->Name(), second->Name());
    ASSERT_EQ(made->Layers().size(), 1u);
    // The cast takes it for granted that the shot's one layer is an asset layer, as it is for a
    // shot made by a drop.
    EXPECT_EQ(std::static_pointer_cast<AssetLayer>(made->Layers()[0])->AssetID(), shot->ID())
        << "a dragged shot becomes a layer of the new one";
    // One request for each shot, in the order in which they were made; the identifier is the first
    // argument.
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).value<qvtl::QvID>(), first->ID());
    EXPECT_EQ(opened.at(0).at(1).toDouble(), -100.0);
    const QList<qvtl::QvID> selected = SelectedIds();
    EXPECT_EQ(selected.size(), 2);
    // Selected are the new shots and not the items that were dragged.
    EXPECT_TRUE(selected.contains(first->ID()) && selected.contains(made->ID()));
    Undo()->undo();
    EXPECT_EQ(project->Bin()->Assets().size(), rootAssets) << "one undo removes both";

    // A folder stands for the assets below it; an empty one gives nothing to make.
    const auto folderDrag = BinItems(Reference({folder}, {}));
    // The folder stands for two planes, one directly inside and one in "Inner".
    EXPECT_TRUE(Enter(button, QPoint(5, 5), folderDrag.get(), Qt::CopyAction));
    // Worked out when the drag enters and kept until it leaves; the button reads them again for
    // the drop.
    ASSERT_EQ(button->Candidates().size(), 2u);
    EXPECT_EQ(button->Candidates()[0], deep) << "sub-folders' assets first";
    EXPECT_EQ(button->Candidates()[1], inFolder);
    // Forgets the candidates, so that the next drag starts with none left over.
    QDragLeaveEvent leave;
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(button->Candidates().empty());
    const auto empty = BinItems(Reference({other}, {}));
    EXPECT_FALSE(Enter(button, QPoint(5, 5), empty.get(), Qt::CopyAction));
    // An asset the project does not hold refuses the drag, a fresh entry is judged afresh.
    const auto foreign =
        BinItems(Payload("<Folders/><Assets><Asset Type=\"2\" ID=\"" + IdText(second->ID())
                         + "\"/><Asset Type=\"2\" ID=\"" + IdText(qvtl::QvID::Generate()) + "\"/></Assets>"));
    EXPECT_FALSE(Enter(button, QPoint(5, 5), foreign.get(), Qt::CopyAction));
    EXPECT_TRUE(button->Candidates().empty());
    EXPECT_EQ(Undo()->count(), steps + 1);
}

TEST_F(BinDragDropTest, TheTrimmersDragNamesItsAssetAndWhatItUsesAndMakesAShotOfItsRange)
{
    XmlDocument payload;
    // The two flags are for video and audio in that order, written as "1" and "0".
    ASSERT_TRUE(payload.Read(MediaCommon::TrimmerMimeData(second->ID(), true, false)));
    const XmlNode root = payload.RootElementNode();
    EXPECT_EQ(root.Name(), QStringLiteral("Asset"));
    EXPECT_EQ(root.Attribute("ID"), IdText(second->ID()));
    EXPECT_EQ(root.Attribute("UseVideo"), QStringLiteral("1"));
    EXPECT_EQ(root.Attribute("UseAudio"), QStringLiteral("0"));
    EXPECT_EQ(MediaCommon::TrimmerFormat(),
              QStringLiteral("application/kesp-media-trimmer-") + QCoreApplication::applicationVersion());

    auto* button = panel->findChild<NewCompositionAssetButton*>("toolButtonNewComp");
    auto mime = std::make_unique<QMimeData>();
    // A format of its own: the button accepts it beside the bin's, and the drag names a single
    // asset.
    mime->setData(MediaCommon::TrimmerFormat(), MediaCommon::TrimmerMimeData(shot->ID(), true, true));
    ASSERT_TRUE(Drop(button, QPoint(5, 5), mime.get(), Qt::CopyAction));
    const auto made = std::dynamic_pointer_cast<CompositionAsset>(project->Bin()->Assets().back());
    ASSERT_TRUE(made);
    // A new asset with the old name. The trimmed shot itself is untouched.
    EXPECT_NE(made, shot);
    EXPECT_EQ(made->Name(), shot->Name());
}

/// A mouse event of `type` at `pos` on the tree's viewport.
void SendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // In Qt a move is caused by no button; those held down are in `buttons`. On a release that set
    // no longer includes the button let go, which is why callers pass NoButton there.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

TEST_F(BinDragDropTest, APressInARowsIndentationNeitherSelectsNorDragsItAndStartsARubberBand)
{
    Tree()->ItemForID(folder->ID())->setExpanded(true);
    // "Inner" lies in "Shots", so its row is indented and leaves a strip on its left to press.
    TreeWidgetItem* row = Tree()->ItemForID(inner->ID());
    const QRect rect = Tree()->visualItemRect(row);
    ASSERT_GT(rect.left(), 10) << "a nested row has an indentation";
    // Five pixels left of where the row begins, but at its height: a click that Qt would still
    // count for this row.
    const QPoint indentation(rect.left() - 5, rect.center().y());

    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool keeps;
    };
    // A plain press in empty space clears the selection, while Ctrl keeps it. In neither case is
    // the pressed row selected.
    for (const Case& c : {Case{Qt::NoModifier, false}, Case{Qt::ControlModifier, true}}) {
        Tree()->SelectItems({top->ID()});
        SendMouse(Viewport(), QEvent::MouseButtonPress, indentation, Qt::LeftButton, c.modifiers);
        // Qt neither selects nor drags a disabled item, so taking the flag away for the length of
        // the press lets the rubber band start instead.
        EXPECT_FALSE(row->flags() & Qt::ItemIsEnabled) << "taken off while pressed";
        EXPECT_FALSE(row->isSelected());
        EXPECT_EQ(Tree()->ItemForID(top->ID())->isSelected(), c.keeps);
        SendMouse(Viewport(), QEvent::MouseButtonRelease, indentation, Qt::NoButton, c.modifiers);
        // Must be undone in any event, or the row would stay grey and dead to later clicks.
        EXPECT_TRUE(row->flags() & Qt::ItemIsEnabled) << "given back on release";
        EXPECT_FALSE(row->isSelected());
    }
    // A move gives it back as well.
    SendMouse(Viewport(), QEvent::MouseButtonPress, indentation, Qt::LeftButton);
    // One pixel is enough: the flag comes back with the first move, before any release.
    SendMouse(Viewport(), QEvent::MouseMove, indentation + QPoint(0, 1), Qt::LeftButton);
    EXPECT_TRUE(row->flags() & Qt::ItemIsEnabled);
    SendMouse(Viewport(), QEvent::MouseButtonRelease, indentation, Qt::NoButton);
}

TEST_F(BinDragDropTest, TheRubberBandSelectsTheRowsItTouchesWithOneMessagePerStepAndLeavesCollapsedRowsAlone)
{
    Tree()->ItemForID(folder->ID())->setExpanded(true);
    Tree()->ItemForID(inner->ID())->setExpanded(false);
    // Counts how often the tree announces a change, not how many rows changed.
    QSignalSpy changes(Tree(), &QTreeWidget::itemSelectionChanged);
    // Draws one band from the left edge at "Inner" to "folder plane", with the keys given. An
    // ASSERT in here ends the lambda and not the test.
    const auto band = [&](Qt::KeyboardModifiers modifiers) {
        // Showing a selected row opens its folders: "Inner" closed again, the view at the top.
        Tree()->ItemForID(inner->ID())->setExpanded(false);
        Tree()->scrollToTop();
        const QRect innerRow = Tree()->visualItemRect(Tree()->ItemForID(inner->ID()));
        const QRect last = Tree()->visualItemRect(Tree()->ItemForID(inFolder->ID()));
        // A start at x = 5 must lie in the indentation; on the row itself the press would begin a
        // drag.
        ASSERT_GT(innerRow.left(), 10);
        ASSERT_GT(last.top(), innerRow.top());
        // From the indentation of "Inner" (left of its expand arrow) down over the plane below it.
        const QPoint start(5, innerRow.center().y());
        // Well inside the last row, so the band touches it without reaching the row below.
        const QPoint end(innerRow.left() + 40, last.bottom() - 2);
        SendMouse(Viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
        // The press may already have changed the selection, and that is not part of the step being
        // measured.
        changes.clear();
        SendMouse(Viewport(), QEvent::MouseMove, end, Qt::LeftButton, modifiers);
        EXPECT_LE(changes.count(), 1) << "one selection change for the step";
        SendMouse(Viewport(), QEvent::MouseButtonRelease, end, Qt::NoButton, modifiers);
    };

    // With Ctrl: the rows outside the band, and the deep plane inside the collapsed folder, stay.
    Tree()->SelectItems({deep->ID(), shot->ID()});
    band(Qt::ControlModifier);
    EXPECT_TRUE(Tree()->ItemForID(inner->ID())->isSelected());
    EXPECT_TRUE(Tree()->ItemForID(inFolder->ID())->isSelected());
    EXPECT_TRUE(Tree()->ItemForID(shot->ID())->isSelected());
    EXPECT_TRUE(Tree()->ItemForID(deep->ID())->isSelected()) << "inside a collapsed folder: untouched";
    // The band starts at "Inner", one row further down, so the parent is not touched.
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isSelected()) << "above the band";

    // Without: only what the band touches.
    Tree()->SelectItems({shot->ID()});
    // Without Ctrl the old selection goes: "Shot" was selected and is out of reach of the band.
    band(Qt::NoModifier);
    EXPECT_TRUE(Tree()->ItemForID(inner->ID())->isSelected());
    EXPECT_TRUE(Tree()->ItemForID(inFolder->ID())->isSelected());
    EXPECT_FALSE(Tree()->ItemForID(shot->ID())->isSelected());
    EXPECT_FALSE(Tree()->ItemForID(folder->ID())->isSelected());
}

} // namespace

namespace {

/// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Watches from outside, so the widget's class needs no change. The counter must stay alive as
    // long as the counting is needed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget paints as usual.
        return false;
    }
};

/// The keys that make the window system propose `action` among all three.
Qt::KeyboardModifiers Proposing(Qt::DropAction action)
{
    // Qt's usual mapping: Ctrl with Shift proposes a link, Ctrl a copy and Shift a move.
    return action == Qt::LinkAction ? Qt::ControlModifier | Qt::ShiftModifier
        : action == Qt::CopyAction  ? Qt::KeyboardModifiers(Qt::ControlModifier)
                                    : Qt::KeyboardModifiers(Qt::ShiftModifier);
}
// With all three on offer the keys decide. Were one offered alone, it would be proposed whatever
// is held.
constexpr Qt::DropActions kAllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

/// A folder row whose highlight a test may set.
class HighlightedFolderRow : public BinFolderTreeWidget {
public:
    using BinFolderTreeWidget::BinFolderTreeWidget;
    using BinFolderTreeWidget::SetAcceptDrop;
};

} // namespace

TEST_F(BinDragDropTest, AFolderRowTakesBinItemsThatDoNotHoldItAndMediaFilesAndKeepsTheProposedActionOnDrop)
{
    // The row widgets get the events directly here, not the viewport, so their own handling is
    // what is tested.
    QWidget* folderRow = Tree()->RowWidget(folder->ID());
    QWidget* innerRow = Tree()->RowWidget(inner->ID());
    QWidget* otherRow = Tree()->RowWidget(other->ID());
    ASSERT_TRUE(folderRow && innerRow && otherRow);
    // In the row's own coordinates; a folder row is 23 pixels high.
    const QPoint at(40, 10);
    auto plainText = std::make_unique<QMimeData>();
    plainText->setText(QStringLiteral("footage"));
    struct Case {
        const char* what;
        QWidget* row;
        QMimeData* mime;
        // What the keys ask for, as against `shown`, the action the row settles on and the pointer
        // displays.
        Qt::DropAction proposed;
        bool accepted;
        Qt::DropAction shown;
    };
    const auto ownFolder = BinItems(Reference({folder}, {}));
    const auto aPlane = BinItems(Reference({}, {top}));
    // The capital extension has to be recognised as media too, and one such file is enough to take
    // the drag.
    const auto clipAndText = Files({QStringLiteral("/tmp/shoot/CLIP.MP4"), QStringLiteral("/tmp/shoot/notes.txt")});
    const auto textOnly = Files({QStringLiteral("/tmp/shoot/notes.txt")});
    // Only the drags of "Shots" onto itself and into its own "Inner", and those without any media
    // or bin item, are refused. A link of bin items is displayed as a move, since moving is what a
    // folder does with them.
    const Case cases[] = {
        {"its own folder", folderRow, ownFolder.get(), Qt::MoveAction, false, Qt::IgnoreAction},
        {"a folder holding it", innerRow, ownFolder.get(), Qt::MoveAction, false, Qt::IgnoreAction},
        {"another folder", otherRow, ownFolder.get(), Qt::MoveAction, true, Qt::MoveAction},
        {"a copy", otherRow, aPlane.get(), Qt::CopyAction, true, Qt::CopyAction},
        {"a link is shown as a move", otherRow, aPlane.get(), Qt::LinkAction, true, Qt::MoveAction},
        {"one media file beside a text file", otherRow, clipAndText.get(), Qt::CopyAction, true, Qt::CopyAction},
        {"only a text file", otherRow, textOnly.get(), Qt::CopyAction, false, Qt::IgnoreAction},
        {"plain text", otherRow, plainText.get(), Qt::CopyAction, false, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDragEnterEvent enter(at, kAllActions, c.mime, Qt::LeftButton, Proposing(c.proposed));
        // Confirms that the keys led to the intended proposal before the answer is judged.
        ASSERT_EQ(enter.proposedAction(), c.proposed);
        QApplication::sendEvent(c.row, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // A refused drag leaves no action worth comparing, so `shown` is read for accepted ones.
        if (c.accepted) {
            EXPECT_EQ(enter.dropAction(), c.shown);
        }
        EXPECT_EQ(c.row->property("accept-drop").toBool(), c.accepted);
        // Several cases share a row, so each ends with a leave and the next starts without a
        // highlight.
        QDragLeaveEvent leave;
        QApplication::sendEvent(c.row, &leave);
        EXPECT_FALSE(c.row->property("accept-drop").toBool());
    }
}

TEST_F(BinDragDropTest, ALinkDropOnAFolderRowMovesTheItemsThereInOneStepAndKeepsTheLinkAction)
{
    QWidget* otherRow = Tree()->RowWidget(other->ID());
    const int steps = Undo()->count();
    const auto mime = BinItems(Reference({}, {top}));
    const QPoint at(40, 10);
    // The drag goes through its full course of enter, move and drop, with the same keys held to
    // the end.
    QDragEnterEvent enter(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(otherRow, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(otherRow, &move);
    ASSERT_TRUE(move.isAccepted());
    // While hovering, the event is changed from link to move.
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_TRUE(otherRow->property("accept-drop").toBool());
    QDropEvent drop(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(otherRow, &drop);
    ASSERT_TRUE(drop.isAccepted());
    // The drop keeps the proposal, unlike the move before it, although the items are moved just
    // the same.
    EXPECT_EQ(drop.dropAction(), Qt::LinkAction);
    // The drop takes the highlight off itself; no leave comes after it.
    EXPECT_FALSE(otherRow->property("accept-drop").toBool());
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    // The asset's own record of its folder must follow the move, not only the folder's list.
    EXPECT_EQ(top->ParentFolderID(), other->ID());
    Undo()->undo();
    EXPECT_NE(top->ParentFolderID(), other->ID());
}

TEST_F(BinDragDropTest, ADragRestingOnACollapsedFolderOpensItOnceAndNoOtherDragDoes)
{
    auto* otherRow = qobject_cast<BinFolderTreeWidget*>(Tree()->RowWidget(other->ID()));
    auto* folderRow = qobject_cast<BinFolderTreeWidget*>(Tree()->RowWidget(folder->ID()));
    ASSERT_TRUE(otherRow && folderRow);
    // Both starting states matter: a closed folder starts the wait, an open one has nothing to
    // wait for.
    ASSERT_FALSE(other->IsExpanded());
    ASSERT_TRUE(folder->IsExpanded());
    const auto mime = BinItems(Reference({}, {top}));
    const QPoint at(40, 10);
    // An enter and one move without a drop, which is how a drag comes to rest on a row.
    const auto hover = [&](QWidget* row) {
        QDragEnterEvent enter(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::MoveAction));
        QApplication::sendEvent(row, &enter);
        QDragMoveEvent move(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::MoveAction));
        QApplication::sendEvent(row, &move);
    };
    const auto leave = [](QWidget* row) {
        QDragLeaveEvent event;
        QApplication::sendEvent(row, &event);
    };

    // Left before the time is up: the folder stays shut.
    QSignalSpy otherExpands(otherRow, &BinFolderTreeWidget::Expand);
    hover(otherRow);
    // Shows that the wait had begun, so the silence that follows is due to the leave.
    ASSERT_TRUE(otherRow->IsExpandPending());
    leave(otherRow);
    // Waits until nothing is pending, whatever the delay is. The 60000 ms are a limit for slow
    // machines, not the expected time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !otherRow->IsExpandPending(); }, 60000));
    EXPECT_EQ(otherExpands.count(), 0);
    EXPECT_FALSE(other->IsExpanded());

    // An open folder never asks.
    QSignalSpy folderExpands(folderRow, &BinFolderTreeWidget::Expand);
    hover(folderRow);
    // Nothing is even scheduled, which is why no waiting is needed here.
    EXPECT_FALSE(folderRow->IsExpandPending());
    leave(folderRow);

    // Resting there: once, and the tree opens the row.
    hover(otherRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherExpands.count() > 0; }, 60000));
    // Gives a second request that may already be queued the chance to arrive, so that "once" is
    // really tested.
    QCoreApplication::processEvents();
    EXPECT_EQ(otherExpands.count(), 1);
    // The argument asks for opening; the tree then carries it out on both the folder and its row.
    EXPECT_TRUE(otherExpands.at(0).at(0).toBool());
    EXPECT_TRUE(other->IsExpanded());
    EXPECT_TRUE(Tree()->ItemForID(other->ID())->isExpanded());
    EXPECT_FALSE(otherRow->IsExpandPending());
    leave(otherRow);
    // Checked at the very end, after all the waiting, to catch a late request from the open
    // folder.
    EXPECT_EQ(folderExpands.count(), 0);
}

TEST_F(BinDragDropTest, AFolderRenameSaysWhetherItIsTheFirstNamingAndAnUnchangedNameSaysNothing)
{
    auto* row = qobject_cast<BinFolderTreeWidget*>(Tree()->RowWidget(other->ID()));
    ASSERT_TRUE(row);
    QSignalSpy renames(row, &BinFolderTreeWidget::RenameFolder);
    // Goes through one naming: open the field, type, finish. setText() does not emit
    // editingFinished(), so the signal is sent by hand as if Enter had been pressed.
    const auto edit = [&](bool initial, const QString& text) {
        row->BeginRename(initial);
        row->NameEditor()->setText(text);
        emit row->NameEditor()->editingFinished();
    };
    // The same name as before: the field closes and no rename is announced.
    edit(true, QStringLiteral("Other"));
    EXPECT_EQ(renames.count(), 0);
    // The unchanged edit ended the first naming: the next one can be undone.
    edit(false, QStringLiteral("Plates"));
    ASSERT_EQ(renames.count(), 1);
    EXPECT_EQ(renames.at(0).at(0).toString(), QStringLiteral("Plates"));
    // The second argument is true for an ordinary rename and false for the naming that belongs to
    // the folder's creation.
    EXPECT_TRUE(renames.at(0).at(1).toBool());
    edit(true, QStringLiteral("Rushes"));
    ASSERT_EQ(renames.count(), 2);
    EXPECT_EQ(renames.at(1).at(0).toString(), QStringLiteral("Rushes"));
    // The first naming is reported as such even though the folder was renamed before: the flag
    // given to BeginRename() decides.
    EXPECT_FALSE(renames.at(1).at(1).toBool());
    edit(false, QStringLiteral("Rushes 2"));
    ASSERT_EQ(renames.count(), 3);
    // The first naming ended with the edit before, so its mark does not stick to this one.
    EXPECT_TRUE(renames.at(2).at(1).toBool());
    EXPECT_EQ(other->Name(), L"Rushes 2");
}

TEST_F(BinDragDropTest, TheDropHighlightRedrawsTheRowOnlyWhenItChanges)
{
    // A row on its own, outside the tree, so that no neighbour or layout change causes extra
    // painting.
    HighlightedFolderRow row(BinFolder::Create(L"Loose"), QString(), nullptr);
    row.resize(200, 23);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Lets the painting that goes with the first showing finish before the counter is attached.
    QCoreApplication::processEvents();
    PaintCounter counter(&row);
    // The highlight is off already, so this changes nothing and must not cost a repaint.
    row.SetAcceptDrop(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(row.property("accept-drop").toBool());
    row.SetAcceptDrop(true);
    // A repaint is requested and comes later through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 60000));
    EXPECT_TRUE(row.property("accept-drop").toBool());
    // Kept as the reference, because one change may lead to more than one paint event.
    const int painted = counter.paints;
    row.SetAcceptDrop(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, painted);
}

TEST_F(BinDragDropTest, APlaneRowIsReplacedOnlyByALinkDragOfOneOtherOnlineAssetOfThisProject)
{
    const auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    File(nullptr, still);
    // The path leads nowhere, so the asset stays offline and there is nothing to put in the
    // plane's place.
    const auto offline = MediaAsset::Create(L"/nowhere/gone.mp4");
    File(nullptr, offline);
    // Lets events already queued run before the offline state is read.
    QTest::qWait(0);
    ASSERT_TRUE(offline->IsOffline());
    AbstractMediaWidget* row = Tree()->RowWidget(second->ID());
    ASSERT_TRUE(row);
    QList<qvtl::QvID> drops;
    // The row is also the connection's context, so the link to the local list ends with the row.
    QObject::connect(row, &AbstractMediaWidget::ReplaceAssetDropEvent, row,
                     [&](const QDropEvent*, const qvtl::QvID& id) { drops << id; });
    // Never filed, so this project cannot find its identifier.
    const auto stranger = Plane(L"elsewhere");
    const QByteArray noType =
        Payload(QStringLiteral("<Folders/><Assets><Asset ID=\"%1\"/></Assets>").arg(IdText(top->ID())));
    struct Case {
        const char* what;
        QByteArray payload;
        Qt::DropAction action;
        bool replaces;
    };
    // Only the link action replaces; the same plane moved or copied onto the row is left for other
    // handling. The rest vary one thing each: offline, wrong kind, too many, itself, a folder,
    // unknown, and no type.
    const Case cases[] = {
        {"a plane", Reference({}, {top}), Qt::LinkAction, true},
        {"an image", Reference({}, {still}), Qt::LinkAction, true},
        {"a plane moved", Reference({}, {top}), Qt::MoveAction, false},
        {"a plane copied", Reference({}, {top}), Qt::CopyAction, false},
        {"offline media", Reference({}, {offline}), Qt::LinkAction, false},
        {"a composite shot", Reference({}, {shot}), Qt::LinkAction, false},
        {"two planes", Reference({}, {top, deep}), Qt::LinkAction, false},
        {"its own plane", Reference({}, {second}), Qt::LinkAction, false},
        {"a folder", Reference({other}, {}), Qt::LinkAction, false},
        {"a plane of another project", Reference({}, {stranger}), Qt::LinkAction, false},
        {"an entry without its kind", noType, Qt::LinkAction, false},
    };
    const QPoint at(60, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mime = BinItems(c.payload);
        QDragEnterEvent enter(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(c.action));
        QApplication::sendEvent(row, &enter);
        // Taken either way, so that the moves decide; refused, with no action.
        EXPECT_TRUE(enter.isAccepted());
        // An accepted enter with no action is how the row keeps receiving moves while the pointer
        // already shows a refusal.
        EXPECT_EQ(enter.dropAction(), c.replaces ? c.action : Qt::IgnoreAction);
        QDragMoveEvent move(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(c.action));
        QApplication::sendEvent(row, &move);
        // From here on acceptance itself tells the cases apart, and the highlight follows it.
        EXPECT_EQ(move.isAccepted(), c.replaces);
        EXPECT_EQ(row->property("accept-drop").toBool(), c.replaces);
        QDragLeaveEvent leave;
        QApplication::sendEvent(row, &leave);
        EXPECT_FALSE(row->property("accept-drop").toBool());
    }
    // Files are no bin drag: the row leaves them to the tree.
    const auto files = Files({Fixture("still.png")});
    QDragEnterEvent enter(at, kAllActions, files.get(), Qt::LeftButton, Proposing(Qt::CopyAction));
    QApplication::sendEvent(row, &enter);
    // Only the highlight is checked: what the tree does with the files is another test's matter.
    EXPECT_FALSE(row->property("accept-drop").toBool());
    QDragLeaveEvent leave;
    QApplication::sendEvent(row, &leave);
    // Hovering, even over a valid target, has not announced a replacement; that takes a drop.
    ASSERT_TRUE(drops.isEmpty());

    // The drop: one step, the image in the plane's place where the plane is used.
    CompositionAssetInfo info;
    info.name = L"User";
    info.width = 32;
    info.height = 16;
    info.duration = 10;
    // Puts "second plane" to use in a shot, so that its replacement has a place to act.
    MediaCommon::MakeCompositeShot(model, info, nullptr, second);
    const int steps = Undo()->count();
    const auto mime = BinItems(Reference({}, {still}));
    // The gesture is played again from the start, because the last leave ended the previous drag.
    QDragEnterEvent over(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(row, &over);
    QDragMoveEvent moved(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(row, &moved);
    ASSERT_TRUE(moved.isAccepted());
    QDropEvent drop(at, kAllActions, mime.get(), Qt::LeftButton, Proposing(Qt::LinkAction));
    QApplication::sendEvent(row, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(drops.count(), 1);
    // The signal carries the asset to be replaced, which is the row's own. The still is known from
    // the mime data.
    EXPECT_EQ(drops.at(0), second->ID());
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Replace Asset"));
}

TEST_F(BinDragDropTest, EachRowHasItsFormInBothModesAndItsPropertiesButtonOpensTheAssetsSettings)
{
    struct Case {
        const char* what;
        qvtl::QvID id;
        // Used for the object name and, with its namespace in front, for the class name, as style
        // sheets may select by either.
        const char* name;
        bool takesDrops;
        bool hasProperties;
        // The folder has the same 23 pixels in both modes; the other two grow to 68 to make room
        // for the picture.
        int previewHeight;
        QString description; // null: not checked
    };
    const Case cases[] = {
        {"folder", folder->ID(), "BinFolderTreeWidget", true, false, 23, QString()},
        {"plane", top->ID(), "SolidAssetTreeWidget", true, true, 68, QStringLiteral("32 x 16 pixels")},
        {"composite shot", shot->ID(), "CompositionAssetTreeWidget", false, true, 68, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbstractMediaWidget* row = Tree()->RowWidget(c.id);
        ASSERT_TRUE(row);
        // The object name equals the class name without its namespace.
        EXPECT_EQ(row->objectName(), QString::fromLatin1(c.name));
        EXPECT_STREQ(row->metaObject()->className(), (std::string("kesp::ui::media::") + c.name).c_str());
        EXPECT_EQ(row->acceptDrops(), c.takesDrops);
        // This property lets a drag over the row scroll the tree near its edges; another test
        // switches it off to see the difference.
        EXPECT_TRUE(row->property("auto-scroll").toBool());
        auto* properties = row->findChild<QToolButton*>(QStringLiteral("toolButtonProperties"));
        // Fatal, because the checks inside the next block need the button to be there.
        ASSERT_EQ(properties != nullptr, c.hasProperties);
        if (properties) {
            EXPECT_TRUE(properties->isVisible());
            EXPECT_EQ(properties->toolTip(), QStringLiteral("Show Properties"));
            EXPECT_EQ(properties->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(properties->property("icon-image").toString(), QStringLiteral("cog-properties-information"));
            EXPECT_TRUE(properties->property("icon-only").toBool());
            EXPECT_TRUE(properties->property("no-background").toBool());
        }
        row->SetDisplayMode(AbstractMediaWidget::PreviewMode);
        EXPECT_EQ(row->height(), c.previewHeight);
        // The height serves as the mark of a row with a thumbnail, which leaves the folder out.
        if (c.previewHeight == 68) {
            ASSERT_TRUE(row->Thumbnail() && row->Description());
            EXPECT_TRUE(row->Thumbnail()->isVisible());
            EXPECT_EQ(row->Thumbnail()->size(), QSize(106, 60));
            EXPECT_EQ(row->Thumbnail()->objectName(), QStringLiteral("labelPreview"));
            EXPECT_EQ(row->Description()->objectName(), QStringLiteral("labelDescription"));
            EXPECT_TRUE(row->Description()->isVisible());
            if (!c.description.isNull()) {
                EXPECT_EQ(row->Description()->text(), c.description);
            }
        }
        // Back from preview to list: the row has to shrink again and hide what preview showed.
        row->SetDisplayMode(AbstractMediaWidget::ListMode);
        EXPECT_EQ(row->height(), 23);
        // A folder row has no thumbnail, so the pointer is null there.
        if (row->Thumbnail()) {
            EXPECT_FALSE(row->Thumbnail()->isVisible());
            EXPECT_FALSE(row->Description()->isVisible());
        }
    }

    // A click on the plane's cog opens the plane's settings.
    AbstractMediaWidget* row = Tree()->RowWidget(top->ID());
    QList<std::shared_ptr<AbstractAsset>> asked;
    // Records which asset the row asks about, while the panel's own handling still opens the
    // dialog.
    QObject::connect(row, &AbstractMediaWidget::ShowProperties, row,
                     [&](const std::shared_ptr<AbstractAsset>& asset) { asked << asset; });
    auto* cog = row->findChild<QToolButton*>(QStringLiteral("toolButtonProperties"));
    // A modal dialog blocks the click until it is closed, so the answer has to be arranged before
    // the click is made.
    const bool opened = zdtest::AnswerModalDialog<QDialog>([](QDialog* dialog) { dialog->reject(); },
                                                           [&] { QTest::mouseClick(cog, Qt::LeftButton); }, false);
    EXPECT_TRUE(opened);
    ASSERT_EQ(asked.size(), 1);
    // The row names its own asset; the dialog alone would not show whose settings were opened.
    EXPECT_EQ(asked.front(), top);
}

TEST_F(BinDragDropTest, NewItemsGoIntoTheOneFolderTheSelectionNamesAndOtherwiseToTheTop)
{
    // Opened so that "deep plane" can be selected like any visible row.
    Tree()->ItemForID(inner->ID())->setExpanded(true);
    // Inside "Shots": "folder plane" and the folder "Inner" holding "deep plane"; "Other" is empty.
    struct Case {
        const char* name;
        std::vector<qvtl::QvID> selected;
        std::shared_ptr<BinFolder> expected;
    };
    // A selected folder names itself, a selected asset names the folder it lies in, and the answer
    // counts only if all agree. "Shots" with its own "folder plane" agree on "Shots"; "Shots" with
    // "Inner" name two folders, which gives null, the top level.
    const std::vector<Case> cases{
        {"nothing selected", {}, nullptr},
        {"one folder", {folder->ID()}, folder},
        {"a sub-folder", {inner->ID()}, inner},
        {"a folder with its sub-folder", {folder->ID(), inner->ID()}, nullptr},
        {"an asset of a folder", {inFolder->ID()}, folder},
        {"an asset in a selected folder", {folder->ID(), inFolder->ID()}, folder},
        {"an asset of a sub-folder", {deep->ID()}, inner},
        {"assets of two folders", {inFolder->ID(), deep->ID()}, nullptr},
        {"an asset of folder A and folder B", {inFolder->ID(), other->ID()}, nullptr},
        {"two folders", {folder->ID(), other->ID()}, nullptr},
        {"a top-level asset", {top->ID()}, nullptr},
        {"a top-level asset and an asset of a folder", {top->ID(), inFolder->ID()}, nullptr},
    };
    for (const auto& c : cases) {
        Tree()->SelectItems(QList<qvtl::QvID>(c.selected.begin(), c.selected.end()));
        // Makes sure the selection was taken as asked, since a row left out would change the
        // question.
        ASSERT_EQ(Tree()->selectedItems().size(), static_cast<int>(c.selected.size())) << c.name;
        EXPECT_EQ(Tree()->CurrentFolder(), c.expected) << c.name;
    }
    // The current row alone names nothing: only what is selected counts.
    Tree()->clearSelection();
    // NoUpdate moves the current row without selecting it, a state that keyboard use can leave
    // behind.
    Tree()->setCurrentItem(Tree()->ItemForID(folder->ID()), 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Tree()->CurrentFolder(), nullptr);

    // The media-type layout, shown by grouping or by a search, files at the top.
    Tree()->SetSearchText(QStringLiteral("folder"));
    Tree()->SelectItems({inFolder->ID()});
    ASSERT_TRUE(Tree()->ItemForID(inFolder->ID())->isSelected());
    EXPECT_EQ(Tree()->CurrentFolder(), nullptr) << "during a search";
    Tree()->SetSearchText(QString());
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    Tree()->SelectItems({inFolder->ID()});
    // The same selection that named "Shots" above names nothing here: rows of one type may come
    // from different folders.
    EXPECT_EQ(Tree()->CurrentFolder(), nullptr) << "grouped by media type";

    // A new folder made from the actions lands in the selected asset's folder.
    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    Tree()->SelectItems({deep->ID()});
    const std::size_t before = inner->Folders().size();
    // Takes the route of a real command, to show that the action uses the same rule as
    // CurrentFolder().
    panel->Actions()->NewFolderAction()->trigger();
    EXPECT_EQ(inner->Folders().size(), before + 1);
}

TEST_F(BinDragDropTest, BinItemsDroppedOnTheHeaderGoToTheTopLevelInOneStep)
{
    const int steps = Undo()->count();
    const auto mime = BinItems(Reference({inner}, {inFolder}));
    // Handed to the tree's slot at once, without enter and move: the header passes on a finished
    // drop.
    QDropEvent drop(QPoint(10, 1), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    Tree()->SlotItemsDroppedOnHeader(&drop);
    ASSERT_EQ(Undo()->count(), steps + 1);
    EXPECT_EQ(Undo()->text(steps), QStringLiteral("Drop Items"));
    // A null parent identifier means the top level.
    EXPECT_TRUE(inFolder->ParentFolderID().IsNull());
    EXPECT_TRUE(inner->ParentFolderID().IsNull());
    EXPECT_EQ(Tree()->ItemForID(inner->ID())->parent(), nullptr);
    EXPECT_TRUE(folder->Assets().empty());
    EXPECT_TRUE(folder->Folders().empty());
    Undo()->undo();
    // Both items return to "Shots" with one undo, although one is a folder and the other an asset.
    EXPECT_EQ(inFolder->ParentFolderID(), folder->ID());
    EXPECT_EQ(inner->ParentFolderID(), folder->ID());

    // A damaged payload says why and changes nothing.
    const auto damaged = BinItems(Payload(QStringLiteral("<Folders/><Assets><Asset Type=\"2\"/></Assets>")));
    QDropEvent bad(QPoint(10, 1), Qt::MoveAction, damaged.get(), Qt::LeftButton, Qt::NoModifier);
    {
        zdtest::BoxAnswerer ok(QMessageBox::Ok);
        Tree()->SlotItemsDroppedOnHeader(&bad);
        EXPECT_EQ(ok.texts.size(), 1);
    }
    EXPECT_EQ(Undo()->count(), steps + 1);
    // After an undo the count alone would not tell: a newly pushed step replaces the undone one
    // and leaves the count the same. The index shows that nothing was pushed.
    EXPECT_EQ(Undo()->index(), steps);
}

TEST_F(BinDragDropTest, ADragRestingOnARowNearTheTreesEdgeScrollsTheTree)
{
    // Folder rows, which take a dragged plane, fill the tree past its height.
    for (int i = 0; i < 30; ++i)
        MediaCommon::CreateFolder(model, nullptr, QStringLiteral("folder %1").arg(i, 2, 10, QChar('0')));
    // Thirty rows of 23 pixels need 690, more than twice the panel's new height.
    panel->resize(400, 320);
    QScrollBar* bar = Tree()->verticalScrollBar();
    // The scroll range is set when the layout has caught up with the new rows and size, hence the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 200; }, 60000)) << "the rows overflow the tree";
    // Half way down, so the tree has room to scroll in both directions.
    bar->setValue(bar->maximum() / 2);
    const auto items = BinItems(Reference({}, {top}));
    // Enter and move over the row widget under a point of the viewport (a drag's moves go to
    // the widget that took its entry); the scroll bar's value after the move.
    const auto dragOver = [this, &items, bar](int y, bool scrolls = true) {
        const QPoint inViewport(Viewport()->width() / 2, y);
        // Looked up anew at each call, because the row under a given point changes once the tree
        // has scrolled.
        QTreeWidgetItem* item = Tree()->itemAt(inViewport);
        QWidget* row = item ? Tree()->itemWidget(item, 0) : nullptr;
        EXPECT_TRUE(row) << y;
        if (!row)
            return bar->value();
        EXPECT_TRUE(row->property("auto-scroll").toBool());
        // Set per call, so the same row and point can be tried with and without scrolling.
        row->setProperty("auto-scroll", scrolls);
        // The event wants the row's coordinates, while the edge that matters is that of the
        // viewport.
        const QPoint at = row->mapFrom(Viewport(), inViewport);
        QDragEnterEvent enter(at, Qt::MoveAction, items.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "a folder row takes the plane";
        QDragMoveEvent move(at, Qt::MoveAction, items.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &move);
        // Given back, so the check at the top of the next call holds for this row too.
        row->setProperty("auto-scroll", true);
        return bar->value();
    };
    // In the middle of the tree nothing scrolls; near the lower edge it scrolls down, near the
    // upper edge up; a widget that does not ask for it scrolls nothing.
    const int middle = bar->value();
    // Far from both edges the value must stay exactly as it was, not just nearly.
    EXPECT_EQ(dragOver(Viewport()->height() / 2), middle);
    // Three pixels above the lower edge, well inside the zone that scrolls.
    const int lowered = dragOver(Viewport()->height() - 3);
    EXPECT_GT(lowered, middle);
    const int raised = dragOver(3);
    // Compared with the value just reached and not with the middle: it is the direction that
    // counts.
    EXPECT_LT(raised, lowered);
    // Same point, but the row does not ask for scrolling: the value stays where the previous call
    // left it.
    EXPECT_EQ(dragOver(3, false), raised);
    // dragOver() sends no leave, so the last drag is ended here before the panel is torn down.
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport(), &leave);
}

TEST_F(BinDragDropTest, GroupingByMediaTypeOpensNoGroupFolderAndEachKeepsItsOwnExpansion)
{
    auto* groupBy = panel->findChild<QComboBox*>("comboBoxGroupBy");
    const auto group = [this](int kind) { return Tree()->GroupFolder(kind); };
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    ASSERT_TRUE(Tree()->IsFlatLayout());
    // Two groups that have contents in this bin and so are shown. The second is the one that opens
    // below when a shot arrives.
    for (int kind : {1403, 1404}) {
        EXPECT_FALSE(group(kind)->isHidden()) << kind;
        EXPECT_FALSE(group(kind)->isExpanded()) << kind;
    }
    // Stands for the user opening one group by hand.
    group(1403)->setExpanded(true);
    groupBy->setCurrentIndex(1);
    emit groupBy->activated(1);
    ASSERT_FALSE(Tree()->IsFlatLayout());
    // Away to the folder layout and back again: the rows are regrouped, yet the group's state has
    // to last.
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);
    EXPECT_TRUE(group(1403)->isExpanded()) << "opened by the user";
    EXPECT_FALSE(group(1404)->isExpanded());
    // A shot that arrives while grouped by media type opens its group.
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    // Registered through the same utility the program uses, so the tree hears of it while grouped.
    AssetUtilities::RegisterAsset(model, nullptr, CompositionAsset::Create(L"Later", settings), 0, 1);
    // Closed a moment ago. A new asset opens its group so that it can be seen, which a mere
    // regrouping does not do.
    EXPECT_TRUE(group(1404)->isExpanded());
}

TEST_F(BinDragDropTest, APastedMediaAssetBelongsToThisProjectsMediaAndADamagedFolderPastesNothing)
{
    // A clip from elsewhere: not held by this project.
    const auto clip = MediaAsset::Create(Fixture("clip.mp4").toStdWString());
    // The copy form describes the asset itself and not just its identifier, so it can be pasted
    // where the original is unknown.
    const QByteArray payload = MediaCommon::WriteCopyPayload({}, {clip});
    const int steps = Undo()->count();
    const auto first = MediaCommon::PasteMediaData(model, payload, other);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front(), clip->ID()) << "a project that does not hold it keeps its identifier";
    const auto pasted = std::dynamic_pointer_cast<MediaAsset>(project->Assets().GetByID(clip->ID()));
    ASSERT_TRUE(pasted);
    // Same identifier, different object: the original and the pasted asset share no state through
    // the pointer.
    EXPECT_NE(pasted, clip) << "built from the payload";
    // Media has to be served by the project that holds it, so the pasted asset must be attached to
    // this one's manager.
    EXPECT_EQ(pasted->MediaManager(), project->MediaManager());
    EXPECT_EQ(other->Assets().back(), pasted);
    // Pasted again, the project holds it: a copy of its own, of this project's media too.
    const auto second = MediaCommon::PasteMediaData(model, payload, nullptr);
    ASSERT_EQ(second.size(), 1u);
    // Two assets of one project may not share an identifier, so the second paste gets a new one.
    EXPECT_NE(second.front(), clip->ID());
    const auto copy = std::dynamic_pointer_cast<MediaAsset>(project->Assets().GetByID(second.front()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->MediaManager(), project->MediaManager());
    // One undo step for each paste.
    EXPECT_EQ(Undo()->count(), steps + 2);

    // A folder whose list of sub-folders is missing: the paste refuses it before filing anything.
    QByteArray folders = MediaCommon::WriteCopyPayload({other}, {});
    const int at = folders.indexOf("<Folders");
    ASSERT_GT(at, 0);
    // Removes everything from the first "<Folders" up to the folder's closing tag, which itself
    // stays.
    folders.remove(at, folders.indexOf("</BinFolder>", at) - at);
    const std::size_t assets = project->Assets().Count();
    // The exception reaches the caller here, whereas a drop on the tree turns it into a message
    // box.
    EXPECT_THROW(MediaCommon::PasteMediaData(model, folders, nullptr), XmlParseException);
    // Neither the asset list nor the undo stack has changed, so a refused paste leaves nothing to
    // take back.
    EXPECT_EQ(project->Assets().Count(), assets);
    EXPECT_EQ(Undo()->count(), steps + 2);
}
