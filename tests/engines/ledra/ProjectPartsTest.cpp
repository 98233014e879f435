/*
 * Tests the parts of a project one at a time: typed metadata, the bin's folder tree, the asset
 * list, the test doubles, the media manager and 3D group trees. Most tests build objects in
 * memory, serialize them, sometimes damage the XML, and read it back to see what is kept, skipped
 * or refused. Trees get extra care: Shape flattens a folder tree into a comparable list, and
 * NestedCopies builds documents of an exact depth to probe both sides of the nesting limit.
 */
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/testing/OfflineMediaBackend.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ledra;

TEST(ProjectMetadataTest, ValuesAreTypedAndGetOrSetStoresTheDefault)
{
    ProjectMetadata metadata;
    // A default-constructed QvID is a new identifier, not the null one. The tests rely on this for
    // distinct owners and for identifiers that nothing uses.
    const qvtl::QvID owner;
    EXPECT_FALSE(metadata.HasIntegerValue(owner, 11000));
    EXPECT_EQ(metadata.GetOrSetIntegerValue(owner, 11000, 1000), 1000);
    EXPECT_TRUE(metadata.HasIntegerValue(owner, 11000));
    EXPECT_EQ(metadata.GetOrSetIntegerValue(owner, 11000, 5), 1000) << "an existing value wins";
    // A null identifier is a value like any other: it is stored, and the key then counts as
    // present.
    EXPECT_EQ(metadata.GetOrSetQvIDValue(owner, 11001, qvtl::QvID::Null()), qvtl::QvID::Null());
    EXPECT_TRUE(metadata.HasQvIDValue(owner, 11001));

    metadata.SetBooleanValue(owner, 3, true);
    EXPECT_FALSE(metadata.HasIntegerValue(owner, 3)) << "a value of another type reads as absent";
    // Reading with the wrong type gives 0 instead of failing, so only the Has call tells an absent
    // value from a stored zero.
    EXPECT_EQ(metadata.IntegerValue(owner, 3), 0);
    EXPECT_TRUE(metadata.BooleanValue(owner, 3));
    // A key of one owner holds a single value, whatever its type; the boolean is gone after this.
    metadata.SetIntegerValue(owner, 3, 9);
    EXPECT_FALSE(metadata.HasBooleanValue(owner, 3)) << "setting replaces the type";

    const qvtl::QvID other;
    metadata.SetIntegerValue(other, 1, 1);
    // Drops the owner's three entries (keys 11000, 11001 and 3) and leaves the one entry of the
    // other owner.
    metadata.RemoveOwner(owner);
    EXPECT_EQ(metadata.Count(), 1u);
    EXPECT_TRUE(metadata.Remove(other, 1));
    // The result tells whether there was an entry to remove, so a second removal is harmless but
    // returns false.
    EXPECT_FALSE(metadata.Remove(other, 1));
}

// The entry has an owner and a key but no value element, and it makes the whole reading fail
// instead of being skipped.
TEST(ProjectMetadataTest, AnEntryWithoutValueIsUnreadable)
{
    XmlDocument document;
    ASSERT_TRUE(document.Read(QStringLiteral("<ProjectMetadata><Entry><Owner>00000000-0000-0000-0000-000000000001"
                                             "</Owner><Key>4</Key></Entry></ProjectMetadata>")));
    EXPECT_THROW(ProjectMetadata::CreateFromXml(document.RootElementNode()), XmlParseException);
}

TEST(ProjectMetadataTest, FloatValuesAreWrittenOnlyWhereSetAndReadBack)
{
    ProjectMetadata metadata;
    const qvtl::QvID owner;
    EXPECT_FALSE(metadata.HasFloatValue(owner, 5100));
    // An absent float reads as zero, so HasFloatValue is needed to tell it from a stored 0.
    EXPECT_EQ(metadata.FloatValue(owner, 5100), 0.0f);
    metadata.SetIntegerValue(owner, 5101, 7);
    EXPECT_FALSE(metadata.HasFloatValue(owner, 5101)) << "an integer is not a float";

    XmlDocument empty;
    XmlNode emptyRoot = empty.AppendRootElementNode(QStringLiteral("Root"));
    metadata.Serialize(emptyRoot);
    EXPECT_FALSE(empty.ToXmlString().contains(QStringLiteral("<Float>"))) << "no float written while none is set";

    metadata.SetFloatValue(owner, 5100, 640.5f);
    // 640.5 has an exact binary form but 0.1 has not, so this value comes back equal only if
    // enough digits are written.
    metadata.SetFloatValue(owner, 5102, 0.1f);
    EXPECT_TRUE(metadata.HasFloatValue(owner, 5100));
    EXPECT_FALSE(metadata.HasIntegerValue(owner, 5100));

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = metadata.Serialize(root);
    // Counts opening tags: keys 5100 and 5102 are floats, while 5101 stays an integer.
    EXPECT_EQ(document.ToXmlString().count(QStringLiteral("<Float>")), 2);
    const ProjectMetadata read = ProjectMetadata::CreateFromXml(element);
    EXPECT_TRUE(read == metadata);
    EXPECT_EQ(read.FloatValue(owner, 5100), 640.5f);
    EXPECT_EQ(read.FloatValue(owner, 5102), 0.1f) << "the float reads back exactly";
    EXPECT_EQ(read.IntegerValue(owner, 5101), 7);
}

TEST(ProjectMetadataTest, ADamagedFloatEntryIsAParseError)
{
    // Each text fails for its own reason: no number, nothing at all, too large for a double, too
    // large for a float only (1e39 fits a double, but a float ends near 3.4e38), not finite, and
    // trailing characters. A reader that parses a double and narrows it without a range check
    // would let 1e39 through.
    for (const char* text : {"abc", "", "1e400", "1e39", "nan", "inf", "12px"}) {
        XmlDocument document;
        ASSERT_TRUE(document.Read(QStringLiteral("<ProjectMetadata><Entry><Owner>00000000-0000-0000-0000-000000000001"
                                                 "</Owner><Key>5100</Key><Float>%1</Float></Entry></ProjectMetadata>")
                                      .arg(QString::fromLatin1(text))));
        EXPECT_THROW(ProjectMetadata::CreateFromXml(document.RootElementNode()), XmlParseException) << text;
    }
}

namespace {

// A small tree shared by the folder tests: the root holds an image and folder A, A holds an image
// and folder B, and B holds an image.
struct Bin {
    std::shared_ptr<BinFolder> root = BinFolder::CreateRoot();
    std::shared_ptr<BinFolder> a = BinFolder::Create(L"A");
    std::shared_ptr<BinFolder> b = BinFolder::Create(L"B");
    std::shared_ptr<AbstractAsset> top = ImageAsset::Create(L"/top.png");
    std::shared_ptr<AbstractAsset> inA = ImageAsset::Create(L"/a.png");
    std::shared_ptr<AbstractAsset> inB = ImageAsset::Create(L"/b.png");

    Bin()
    {
        root->AppendAsset(top);
        root->AppendFolder(a);
        // B is added before A's image on purpose of the order check: identifiers are listed with a
        // folder's assets ahead of its sub-folders, whichever was added first.
        a->AppendFolder(b);
        a->AppendAsset(inA);
        b->AppendAsset(inB);
    }
};

} // namespace

TEST(BinFolderTest, FindsParentsContainersAndEverythingBelow)
{
    Bin bin;
    // Null is the answer for an item at the top level and also for an unknown identifier, so a
    // caller cannot tell the two apart from the result.
    EXPECT_TRUE(bin.root->FindParentFolderID(bin.a->ID()).IsNull()) << "top level";
    EXPECT_TRUE(bin.root->FindParentFolderID(bin.top->ID()).IsNull());
    EXPECT_EQ(bin.root->FindParentFolderID(bin.b->ID()), bin.a->ID());
    EXPECT_EQ(bin.root->FindFolderIDContainingAsset(bin.inB->ID()), bin.b->ID());
    EXPECT_TRUE(bin.root->FindParentFolderID(qvtl::QvID()).IsNull()) << "unknown";
    EXPECT_EQ(bin.root->FindFolderByID(bin.b->ID()), bin.b);
    EXPECT_EQ(bin.root->FindFolderByID(qvtl::QvID()), nullptr);
    // Appending is what sets the parent: neither the image nor the folder was given one when it
    // was created.
    EXPECT_EQ(bin.inB->ParentFolderID(), bin.b->ID());
    EXPECT_EQ(bin.b->ParentFolderID(), bin.a->ID());
    // Depth first and starting with the folder itself: A, its image, then B and B's image.
    const std::vector<qvtl::QvID> ids = bin.a->FindIDsIntoFolder();
    EXPECT_EQ(ids, (std::vector<qvtl::QvID>{bin.a->ID(), bin.inA->ID(), bin.b->ID(), bin.inB->ID()}));
}

TEST(BinFolderTest, ACopyHasNewFoldersHoldingTheSameAssets)
{
    Bin bin;
    const auto copy = BinFolder::Copy(bin.a, CopyOption_None);
    EXPECT_NE(copy->ID(), bin.a->ID());
    // The copied top folder still names the parent of its source, while the folders below it are
    // given the copy as parent.
    EXPECT_EQ(copy->ParentFolderID(), bin.a->ParentFolderID());
    ASSERT_EQ(copy->Folders().size(), 1u);
    EXPECT_NE(copy->Folders()[0]->ID(), bin.b->ID());
    EXPECT_EQ(copy->Folders()[0]->ParentFolderID(), copy->ID());
    // The vectors hold shared pointers, so equality means the same asset objects and not copies of
    // them.
    EXPECT_EQ(copy->Assets(), bin.a->Assets());
    EXPECT_EQ(bin.a->Folders().size(), 1u) << "the source is untouched";
}

TEST(BinFolderTest, ReadingKeepsOnlyTheAssetsItIsGiven)
{
    Bin bin;
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = bin.a->Serialize(document, root);
    // The node refers to the element in the document, so appending to it changes what is read
    // below.
    XmlNode assetIds = element.ChildNode(QStringLiteral("AssetIDs"));
    XmlHelper::Append(assetIds, QStringLiteral("AssetID"), bin.inA->ID()); // listed twice
    // Only A's image is offered. Its second listing must not file it twice, and B's image, which
    // is listed but not offered, must be dropped without an error.
    const auto read = BinFolder::CreateFromXml(element, std::vector<std::shared_ptr<AbstractAsset>>{bin.inA});
    EXPECT_EQ(read->ID(), bin.a->ID());
    EXPECT_EQ(read->Assets(), std::vector<std::shared_ptr<AbstractAsset>>{bin.inA});
    ASSERT_EQ(read->Folders().size(), 1u);
    EXPECT_TRUE(read->Folders()[0]->Assets().empty()) << "an asset that was not read is left out";
}

// Three entries are written by hand into one list: an image, the same image again under another
// name, and an image whose identifier is replaced by the hidden folder's.
TEST(AssetListTest, RepeatedAndAllOnesIdentifiersAreSkipped)
{
    const auto image = ImageAsset::Create(L"/x.png");
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("AssetList"));
    XmlNode assets = root.AppendElementNode(QStringLiteral("Assets"));
    image->Serialize(document, assets);
    XmlNode second = image->Serialize(document, assets);
    // The identifier stays the same and only the name changes, so the name tells which of the two
    // entries was kept.
    second.RemoveChildNode(second.ChildNode(QStringLiteral("Name")));
    second.AppendTextElementNode(QStringLiteral("Name"), QStringLiteral("second"));
    XmlNode allOnes = ImageAsset::Create(L"/y.png")->Serialize(document, assets);
    allOnes.RemoveChildNode(allOnes.ChildNode(QStringLiteral("ID")));
    XmlHelper::Append(allOnes, QStringLiteral("ID"), BinFolder::HiddenFolderID());
    const AssetList list = AssetList::CreateFromXml(root, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(list.Count(), 1u) << "a second entry of one identifier and an all-ones entry are skipped";
    // The first entry wins; had the later one replaced it, the name would be "second".
    EXPECT_EQ(list.All()[0]->Name(), L"x.png");
}

TEST(TestDoublesTest, ThePluginManagerHoldsTwoPluginsAndRecordsMissingOnes)
{
    testkit::TestPluginManager plugins;
    ASSERT_EQ(plugins.Plugins().size(), 2u);
    EXPECT_EQ(plugins.FindPlugin(testkit::TestPluginManager::BlurID)->Name(), L"Test Blur");
    EXPECT_EQ(plugins.FindPlugin(testkit::TestPluginManager::DissolveID)->Type(), AbstractPlugin::VisualTransition);
    EXPECT_EQ(plugins.FindPlugin(qvtl::QvID()), nullptr);
    EXPECT_TRUE(plugins.HasFinishedLoading());
    plugins.AddMissingPlugin(L"Zeta");
    plugins.AddMissingPlugin(L"Alpha");
    plugins.AddMissingPlugin(L"Zeta");
    // Missing plugins come back sorted and without repeats: Zeta was added first and twice, yet is
    // listed once, after Alpha.
    EXPECT_EQ(plugins.MissingPlugins(), (std::vector<std::wstring>{L"Alpha", L"Zeta"}));
    plugins.ClearMissingPlugins();
    EXPECT_FALSE(plugins.HasMissingPlugins());
}

TEST(TestDoublesTest, TheOfflineBackendLeavesMediaOffline)
{
    // The backend notes each path it is asked to open, which lets the test count openings without
    // any real file.
    auto backend = std::make_shared<testkit::OfflineMediaBackend>();
    const auto source = MediaAsset::Create(L"/m/a.mov");
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = source->Serialize(document, root);

    const auto opened = std::static_pointer_cast<MediaAsset>(
        AbstractAsset::CreateFromXml(element, backend, nullptr, nullptr, CreationOption_OpenProject));
    // An offline asset still has a reader, so a reader that exists does not mean that the media
    // can be used; IsOffline has to be asked.
    ASSERT_TRUE(opened->GetReader());
    EXPECT_TRUE(opened->IsOffline());
    EXPECT_EQ(backend->OpenedPaths(), std::vector<std::wstring>{L"/m/a.mov"});

    const auto detached = std::static_pointer_cast<MediaAsset>(
        AbstractAsset::CreateFromXml(element, backend, nullptr, nullptr, CreationOption_Detached));
    EXPECT_FALSE(detached->GetReader()) << "single objects are read without opening their files";

    // No backend is passed: with shared readers the copy takes the reader of its source and opens
    // nothing.
    const auto shared = std::static_pointer_cast<MediaAsset>(opened->Copy(nullptr, CopyOption_ShareMediaReaders));
    EXPECT_EQ(shared->GetReader(), opened->GetReader());
    const auto reopened = std::static_pointer_cast<MediaAsset>(opened->Copy(backend, CopyOption_None));
    EXPECT_NE(reopened->GetReader(), opened->GetReader());
    // The first opening and the reopened copy make two. The detached asset and the sharing copy
    // added none.
    EXPECT_EQ(backend->OpenedPaths().size(), 2u);
}

TEST(BinFolderTest, AnEndlesslyNestedTreeIsRefused)
{
    QString text;
    // The text stops inside the Folders element, so repeating it nests each folder in the one
    // before; the closing part has to be repeated just as often.
    const QString open = QStringLiteral("<BinFolder><ID>00000000-0000-0000-0000-000000000001</ID><Name/>"
                                        "<ParentFolderID>00000000-0000-0000-0000-000000000000</ParentFolderID>"
                                        "<IsExpanded>0</IsExpanded><AssetIDs/><Folders>");
    const QString close = QStringLiteral("</Folders></BinFolder>");
    for (int i = 0; i < 400; ++i)
        text += open;
    for (int i = 0; i < 400; ++i)
        text += close;
    XmlDocument document;
    EXPECT_FALSE(document.Read(text)) << "a file nested this deeply is unreadable";

    // A tree built in memory reaches the folder reader, which refuses it as well.
    XmlDocument one;
    // Opening and closing part together form a single folder with an empty list, the piece from
    // which the deep tree is assembled.
    ASSERT_TRUE(one.Read(open + close));
    XmlDocument built;
    ASSERT_TRUE(built.Read(open + close));
    XmlNode folder = built.RootElementNode();
    // Counts from 1 because the root is already the first folder, so 399 appended copies make 400.
    // AppendChildNode returns the node it added, and the next copy goes below that one.
    for (int i = 1; i < 400; ++i)
        folder = folder.ChildNode(QStringLiteral("Folders")).AppendChildNode(one.RootElementNode());
    try {
        // The document never passes through the text parser in its nested form, so the refusal
        // comes from the folder reader itself.
        BinFolder::CreateFromXml(built.RootElementNode(), std::vector<std::shared_ptr<AbstractAsset>>());
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), XmlParseException::InvalidValue);
    }
}

namespace {

/// A document of the element `one` with `levels` copies of it nested below, each inside the list
/// element `list` of the one above.
std::unique_ptr<XmlDocument> NestedCopies(const QString& one, const QString& list, int levels)
{
    // Holds the piece to be copied, apart from the document that grows; its root is appended anew
    // at each level.
    XmlDocument single;
    auto built = std::make_unique<XmlDocument>();
    // Null tells the caller that the element text did not parse; the callers assert on the result
    // before using it.
    if (!single.Read(one) || !built->Read(one))
        return nullptr;
    XmlNode node = built->RootElementNode();
    // The root is not counted in the levels: with 2, the document has three elements in all. The
    // element has to contain an empty list of the given name, or there is nowhere to descend.
    for (int i = 0; i < levels; ++i)
        node = node.ChildNode(list).AppendChildNode(single.RootElementNode());
    return built;
}

/// Every folder of the tree, depth first with siblings in order: its name and its parent's name.
std::vector<std::pair<std::wstring, std::wstring>> Shape(const std::shared_ptr<BinFolder>& top)
{
    std::vector<std::pair<std::wstring, std::wstring>> shape;
    // A stack of folders still to visit, each with its parent's name, instead of recursion. The
    // dash stands for the parent of the top folder.
    std::vector<std::pair<std::shared_ptr<BinFolder>, std::wstring>> pending{{top, L"-"}};
    while (!pending.empty()) {
        // Taken by value: the entry is destroyed by pop_back on the next line, and a reference to
        // it would dangle.
        const auto [folder, parent] = pending.back();
        pending.pop_back();
        shape.emplace_back(folder->Name(), parent);
        // Pushed in reverse because the last one pushed is visited first. For x, y and z the stack
        // receives z, y, x, so x and everything below it come out before y.
        for (auto it = folder->Folders().rbegin(); it != folder->Folders().rend(); ++it) {
            // Names alone would not show a wrong link, so the stored parent identifier is checked
            // at every step as well.
            EXPECT_EQ((*it)->ParentFolderID(), folder->ID()) << "parent of " << (*it)->Name().size();
            pending.emplace_back(*it, folder->Name());
        }
    }
    return shape;
}

} // namespace

TEST(BinFolderTest, ReadingAndCopyingKeepEveryLevelsOrderAndParentsAndACopyHasOnlyNewIdentifiers)
{
    // top: x (x1, x2 (x21)), y, z (z1)
    const auto top = BinFolder::Create(L"top");
    const auto x = BinFolder::Create(L"x");
    const auto x2 = BinFolder::Create(L"x2");
    const auto z = BinFolder::Create(L"z");
    top->AppendFolder(x);
    top->AppendFolder(BinFolder::Create(L"y"));
    top->AppendFolder(z);
    x->AppendFolder(BinFolder::Create(L"x1"));
    x->AppendFolder(x2);
    x2->AppendFolder(BinFolder::Create(L"x21"));
    z->AppendFolder(BinFolder::Create(L"z1"));
    const auto image = ImageAsset::Create(L"/i.png");
    x2->AppendAsset(image);
    const std::vector<std::pair<std::wstring, std::wstring>> expected{{L"top", L"-"}, {L"x", L"top"},  {L"x1", L"x"},
                                                                      {L"x2", L"x"},  {L"x21", L"x2"}, {L"y", L"top"},
                                                                      {L"z", L"top"}, {L"z1", L"z"}};
    // Checks the tree as built first, so that a later mismatch points to reading or copying and
    // not to the setup.
    ASSERT_EQ(Shape(top), expected);

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const auto read =
        BinFolder::CreateFromXml(top->Serialize(document, root), std::vector<std::shared_ptr<AbstractAsset>>{image});
    EXPECT_EQ(Shape(read), expected);
    EXPECT_EQ(read->FindIDsIntoFolder(), top->FindIDsIntoFolder()) << "a read keeps every identifier";

    const auto copy = BinFolder::Copy(top, CopyOption_None);
    EXPECT_EQ(Shape(copy), expected);
    const std::vector<qvtl::QvID> before = top->FindIDsIntoFolder();
    // The image is left out of the check, since a copy shares its assets and their identifiers
    // with the source; only folders get new ones.
    for (const auto& id : copy->FindIDsIntoFolder())
        if (id != image->ID()) {
            EXPECT_EQ(std::count(before.begin(), before.end(), id), 0)
                << "a copied folder has an identifier of its own";
        }
    // In the copy, the first folder is x and its second child is x2, the one that holds the image.
    // Looking it up by its new identifier shows that the copy can be searched on its own.
    EXPECT_EQ(copy->FindFolderByID(copy->Folders()[0]->Folders()[1]->ID())->Assets(),
              std::vector<std::shared_ptr<AbstractAsset>>{image});
}

TEST(BinFolderTest, FoldersNestedToTheLimitAreReadAndOneLevelMoreIsRefused)
{
    const QString open = QStringLiteral("<BinFolder><ID>00000000-0000-0000-0000-000000000001</ID><Name/>"
                                        "<ParentFolderID>00000000-0000-0000-0000-000000000000</ParentFolderID>"
                                        "<IsExpanded>0</IsExpanded><AssetIDs/><Folders/></BinFolder>");
    // The top folder and 256 levels below it are read; a 257th level is refused.
    for (const auto& [levels, readable] : std::vector<std::pair<int, bool>>{{256, true}, {257, false}}) {
        const auto document = NestedCopies(open, QStringLiteral("Folders"), levels);
        ASSERT_TRUE(document);
        const XmlDocument& built = *document;
        if (readable) {
            // This overload takes a function from identifier to asset. The folders list no assets,
            // so a function that returns null is enough.
            const auto read = BinFolder::CreateFromXml(
                built.RootElementNode(), BinFolder::AssetLookup([](const qvtl::QvID&) { return nullptr; }));
            // Counts the steps down to the folder without children. The top folder is not counted,
            // so 256 levels mean 257 folders.
            int depth = 0;
            for (auto f = read; !f->Folders().empty(); f = f->Folders().front())
                ++depth;
            EXPECT_EQ(depth, levels);
        } else {
            EXPECT_THROW(
                BinFolder::CreateFromXml(built.RootElementNode(), std::vector<std::shared_ptr<AbstractAsset>>()),
                XmlParseException);
        }
    }
    // A folder without its list of sub-folders is no folder.
    XmlDocument broken;
    // Works on a copy, since remove changes the string in place and the template is constant.
    ASSERT_TRUE(broken.Read(QString(open).remove(QStringLiteral("<Folders/>"))));
    EXPECT_THROW(BinFolder::CreateFromXml(broken.RootElementNode(), std::vector<std::shared_ptr<AbstractAsset>>()),
                 XmlParseException);
}

TEST(MediaManagerTest, AMediaAssetReadFromItsElementOpensWithTheManagersBackendAndNamesTheManager)
{
    auto backend = std::make_shared<testkit::OfflineMediaBackend>();
    auto manager = std::make_shared<MediaManager>();
    // The backend has to be set before the reading, because the asset's file is opened while its
    // element is read.
    manager->SetBackend(backend);
    const auto source = MediaAsset::Create(L"/m/b.mov");
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = source->Serialize(document, root);

    const auto read = manager->CreateMediaAssetFromXml(element, CreationOption_OpenProject);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ID(), source->ID()) << "the reader keeps the identifier; a copy makes a new one";
    EXPECT_EQ(read->Filename(), std::wstring(L"/m/b.mov"));
    // The asset keeps a link to the manager that read it, not only to the backend.
    EXPECT_EQ(read->MediaManager(), manager);
    EXPECT_EQ(backend->OpenedPaths(), std::vector<std::wstring>{L"/m/b.mov"});
    // The option decides about opening here too: the same manager and element give an asset
    // without a reader.
    EXPECT_FALSE(manager->CreateMediaAssetFromXml(element, CreationOption_Detached)->GetReader());

    // Another kind of asset, or a media asset without its file name, is refused.
    const XmlNode image = ImageAsset::Create(L"/i.png")->Serialize(document, root);
    try {
        manager->CreateMediaAssetFromXml(image, 0);
        FAIL();
    } catch (const XmlParseException& e) {
        // The code sets a wrong kind of element apart from a damaged element of the right kind.
        EXPECT_EQ(e.Code(), XmlParseException::UnexpectedElement);
    }
    // A newly written element is damaged, so the one read above stays whole.
    XmlNode damaged = source->Serialize(document, root);
    damaged.RemoveChildNode(damaged.ChildNode(QStringLiteral("Filename")));
    EXPECT_THROW(manager->CreateMediaAssetFromXml(damaged, 0), XmlParseException);
}

TEST(Model3DGroupTest, AGroupTreeReadsBackInItsOrderAtEveryLevelAndOneLevelPastTheLimitIsRefused)
{
    // root: a (a1, a2 (a21)), b
    const auto root = Model3DGroup::Create(L"root");
    const auto a = Model3DGroup::Create(L"a");
    const auto a2 = Model3DGroup::Create(L"a2");
    root->AppendChildGroup(a);
    root->AppendChildGroup(Model3DGroup::Create(L"b"));
    a->AppendChildGroup(Model3DGroup::Create(L"a1"));
    a->AppendChildGroup(a2);
    a2->AppendChildGroup(Model3DGroup::Create(L"a21"));
    XmlDocument document;
    XmlNode holder = document.AppendRootElementNode(QStringLiteral("Holder"));
    const auto read = Model3DGroup::CreateFromXml(root->Serialize(holder));
    std::vector<std::wstring> names;
    std::vector<std::shared_ptr<Model3DGroup>> pending{read};
    // The same walk as for folders: a stack filled in reverse, so that siblings come out in their
    // order and each group is followed by everything below it.
    while (!pending.empty()) {
        const auto group = pending.back();
        pending.pop_back();
        names.push_back(group->Name());
        for (auto it = group->ChildGroups().rbegin(); it != group->ChildGroups().rend(); ++it)
            pending.push_back(*it);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"root", L"a", L"a1", L"a2", L"a21", L"b"}));
    // Child 0 of the root is a, and its child 1 is a2: the identifier survives below the top level
    // too.
    EXPECT_EQ(read->ChildGroups()[0]->ChildGroups()[1]->ID(), a2->ID());

    const QString one = QStringLiteral("<Model3DGroup><ID>00000000-0000-0000-0000-000000000001</ID><Name/>"
                                       "<ChildGroups/></Model3DGroup>");
    // Groups have the same limit as bin folders: 256 levels below the top are read, and 257 are
    // refused.
    for (const auto& [levels, readable] : std::vector<std::pair<int, bool>>{{256, true}, {257, false}}) {
        const auto built = NestedCopies(one, QStringLiteral("ChildGroups"), levels);
        ASSERT_TRUE(built);
        if (readable)
            EXPECT_NO_THROW(Model3DGroup::CreateFromXml(built->RootElementNode())) << levels;
        else
            EXPECT_THROW(Model3DGroup::CreateFromXml(built->RootElementNode()), XmlParseException) << levels;
    }
}
