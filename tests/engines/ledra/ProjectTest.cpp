/*
 * Checks that projects and their parts survive being written to XML, read back and copied, using
 * the serialized text as the measure of equality. Small helpers turn an object into text; the
 * tests then compare texts for content and pointers for identity, since a copy must say the same
 * thing while being a different object. Parameterized rows run one test body over many kinds of
 * object or edit. The later tests concentrate on the render copy, which is taken repeatedly from a
 * live project: it must follow each edit, keep what did not change, share nothing that can be
 * edited, and hand back what it replaced.
 */
#include "engines/ledra/project/Project.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace kesp::ledra;

namespace {

/// The XML text of whatever `write` appends under a scratch root.
QString TextOf(const std::function<void(XmlDocument&, XmlNode&)>& write)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    write(document, root);
    // Only the first child of the scratch root is returned, so a callback that appends two
    // elements loses the second one.
    return root.FirstChildNode().ToXmlString();
}

// The caller supplies the document and keeps it alongside the returned node. A text that cannot be
// read is reported with the parser's message, but the test carries on.
XmlNode ParseElement(XmlDocument& document, const QString& text)
{
    EXPECT_TRUE(document.Read(text)) << document.ErrorText().toStdString();
    return document.RootElementNode();
}

QString ProjectText(const Project& project)
{
    return TextOf([&](XmlDocument& document, XmlNode& root) { project.Serialize(document, root); });
}

// Makes texts comparable when only their identifiers differ. The pattern matches lowercase hex
// digits only, and the text is taken by value because replace edits it in place.
QString WithoutIdentifiers(QString text)
{
    static const QRegularExpression id(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    return text.replace(id, QStringLiteral("ID"));
}

std::set<QString> IdentifiersIn(const QString& text)
{
    static const QRegularExpression id(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    std::set<QString> ids;
    for (auto it = id.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        // The all-zero and all-f identifiers are skipped, so two texts that both contain one of
        // these fixed values do not count as sharing an identifier.
        if (found != QLatin1String("00000000-0000-0000-0000-000000000000")
            && found != QLatin1String("ffffffff-ffff-ffff-ffff-ffffffffffff"))
            ids.insert(found);
    }
    return ids;
}

// Builds a new sample project on each call, so a test may change the asset without affecting
// others. The project itself is released on return and the asset lives on through the returned
// pointer. The result is null when the sample has no asset of that type, and callers dereference
// it unchecked.
std::shared_ptr<AbstractAsset> SampleAsset(AssetType type)
{
    const auto project = testkit::SampleProject::Create();
    for (const auto& asset : project->Assets().All()) {
        if (asset->Type() == type)
            return asset;
    }
    return nullptr;
}

/// One sample shared by the rows that need the same assets when writing and reading.
std::shared_ptr<Project> SharedSample()
{
    // Built on the first call and kept until the process ends. Rows must only read it, since a
    // change would reach whichever row runs next.
    static const std::shared_ptr<Project> project = testkit::SampleProject::Create();
    return project;
}

/// The project's text without its metadata (whose entries are ordered by identifier).
QString ProjectTextWithoutMetadata(const Project& project)
{
    return TextOf([&](XmlDocument& document, XmlNode& root) {
        XmlNode element = project.Serialize(document, root);
        // Serialize returns the element it appended, which lets the metadata be cut out before
        // TextOf turns the tree into text.
        element.RemoveChildNode(element.ChildNode(QStringLiteral("ProjectMetadata")));
    });
}

// One kind of object for the round trip. The kind is both the expected element name and the name
// of the test instance.
struct RoundTripRow {
    const char* kind;
    /// The text of a freshly built object.
    std::function<QString()> write;
    /// The text of the object built from that text's element.
    std::function<QString(const XmlNode&)> reread;
};

QString AssetText(const AbstractAsset& asset)
{
    return TextOf([&](XmlDocument& document, XmlNode& root) { asset.Serialize(document, root); });
}

RoundTripRow AssetRow(const char* kind, AssetType type)
{
    // The type is captured by value because the function runs long after AssetRow has returned.
    return {kind, [type] { return AssetText(*SampleAsset(type)); },
            [](const XmlNode& element) {
                auto plugins = std::make_shared<testkit::TestPluginManager>();
                return AssetText(*AbstractAsset::CreateFromXml(element, nullptr, plugins, nullptr, 0));
            }};
}

// Rows hold functions rather than finished texts, so no project is built until the test of a row
// runs.
std::vector<RoundTripRow> RoundTripRows()
{
    return {
        AssetRow("MediaAsset", AssetType_Media),
        AssetRow("ImageAsset", AssetType_Image),
        AssetRow("SolidAsset", AssetType_Solid),
        AssetRow("CompositionAsset", AssetType_Composition),
        AssetRow("Model3DAsset", AssetType_Model3D),
        AssetRow("Model3DAnimationAsset", AssetType_Model3DAnimation),
        {"BinFolder",
         [] {
             return TextOf(
                 [](XmlDocument& d, XmlNode& r) { SharedSample()->Bin()->Folders().front()->Serialize(d, r); });
         },
         [](const XmlNode& element) {
             // The folder is resolved against the assets of the same shared sample that wrote it.
             // A newly created sample would not be the one whose assets the text refers to.
             const auto& assets = SharedSample()->Assets().All().Items().Items();
             auto folder = BinFolder::CreateFromXml(element, assets);
             return TextOf([&](XmlDocument& d, XmlNode& r) { folder->Serialize(d, r); });
         }},
        {"ProjectSettings",
         [] {
             return TextOf([](XmlDocument&, XmlNode& r) { testkit::SampleProject::Create()->Settings().Serialize(r); });
         },
         [](const XmlNode& element) {
             return TextOf([&](XmlDocument&, XmlNode& r) { ProjectSettings::CreateFromXml(element).Serialize(r); });
         }},
        {"ProjectMetadata",
         [] {
             return TextOf([](XmlDocument&, XmlNode& r) { testkit::SampleProject::Create()->Metadata().Serialize(r); });
         },
         [](const XmlNode& element) {
             return TextOf([&](XmlDocument&, XmlNode& r) { ProjectMetadata::CreateFromXml(element).Serialize(r); });
         }},
        {"EditorSequence",
         [] {
             return TextOf(
                 [](XmlDocument&, XmlNode& r) { testkit::SampleProject::Create()->Sequence()->Serialize(r); });
         },
         [](const XmlNode& element) {
             return TextOf([&](XmlDocument&, XmlNode& r) { EditorSequence::CreateFromXml(element)->Serialize(r); });
         }},
        {"Project", [] { return ProjectText(*testkit::SampleProject::Create()); },
         [](const XmlNode& element) {
             auto plugins = std::make_shared<testkit::TestPluginManager>();
             return ProjectText(*Project::CreateFromXml(element, plugins, nullptr, CreationOption_OpenProject));
         }},
    };
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripRow> { };

} // namespace

// Comparing the second text with the first reveals a value that is written but not read, or read
// into the wrong place. A value that is never written at all leaves both texts equal and goes
// unnoticed here.
TEST_P(RoundTripTest, SerializeReadSerializeGivesTheSameText)
{
    const RoundTripRow& row = GetParam();
    const QString first = row.write();
    ASSERT_FALSE(first.isEmpty());
    XmlDocument document;
    const XmlNode element = ParseElement(document, first);
    // Stops before rereading if the text belongs to another kind of element, which would make the
    // comparison below meaningless.
    ASSERT_EQ(element.Name(), QString::fromLatin1(row.kind));
    // Compared as std::string so that a failure prints both texts legibly.
    EXPECT_EQ(row.reread(element).toStdString(), first.toStdString());
}

// The kind becomes part of the test name, so GoogleTest needs it to be unique among the rows and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryKind, RoundTripTest, ::testing::ValuesIn(RoundTripRows()),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(ProjectTest, CreateMakesASequenceWithMasterVideoAndAudioTracks)
{
    AudioVideoSettings settings;
    settings.SetWidth(3840);
    settings.SetHeight(2160);
    settings.SetFrameRate(25.0);
    const auto project = Project::Create(settings);
    const auto& sequence = project->Sequence();
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->Settings(), settings);
    ASSERT_EQ(sequence->VideoTracks().size(), 1u);
    ASSERT_EQ(sequence->AudioTracks().size(), 1u);
    ASSERT_TRUE(sequence->AudioMasterTrack());
    EXPECT_TRUE(sequence->AudioMasterTrack()->IsMaster());
    EXPECT_FALSE(sequence->AudioTracks().front()->IsMaster());
    // A set drops duplicates, so a size of five proves that the project, the sequence and the
    // three tracks all have different identifiers.
    const std::set<QString> ids{QString::fromStdString(project->ID().ToStdString()),
                                QString::fromStdString(sequence->ID().ToStdString()),
                                QString::fromStdString(sequence->VideoTracks().front()->ID().ToStdString()),
                                QString::fromStdString(sequence->AudioTracks().front()->ID().ToStdString()),
                                QString::fromStdString(sequence->AudioMasterTrack()->ID().ToStdString())};
    EXPECT_EQ(ids.size(), 5u);
    // The master track is not listed in AudioTracks(), whose single entry is an ordinary track,
    // yet the lookup by identifier must still reach it.
    EXPECT_EQ(sequence->FindSequenceTrackByID(sequence->AudioMasterTrack()->ID()), sequence->AudioMasterTrack());
    EXPECT_EQ(project->Assets().Count(), 0u);
    // The root bin is the exception to the rule above: it carries the null identifier.
    EXPECT_TRUE(project->Bin()->ID().IsNull());
}

TEST(ProjectTest, EveryAssetCopyHasAFreshIdentifierAndTheSameContent)
{
    // Walks the enum by number, which relies on the asset types being consecutive from Media to
    // Model3DAnimation and on the sample holding one of each.
    for (int type = AssetType_Media; type <= AssetType_Model3DAnimation; ++type) {
        SCOPED_TRACE(type);
        const auto source = SampleAsset(static_cast<AssetType>(type));
        const auto copy = source->Copy(nullptr, CopyOption_None);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->Type(), source->Type());
        EXPECT_NE(copy->ID(), source->ID());
        // Identifiers are blanked on both sides, so what remains must match exactly, including the
        // order of elements.
        EXPECT_EQ(WithoutIdentifiers(AssetText(*copy)), WithoutIdentifiers(AssetText(*source)));
        // With the identifiers kept, the copy's text must equal the source's without any blanking.
        const auto same = source->Copy(nullptr, CopyOption_KeepIdentifiers);
        EXPECT_EQ(AssetText(*same), AssetText(*source));
    }
}

TEST(ProjectTest, ACopiedModelHasANewGroupTreeOfTheSameShape)
{
    const auto source = std::static_pointer_cast<Model3DAsset>(SampleAsset(AssetType_Model3D));
    const auto copy = std::static_pointer_cast<Model3DAsset>(source->Copy(nullptr, 0));
    // Declared as std::function because a lambda stored in auto could not call itself by name. It
    // returns void, as the ASSERT inside requires, and a failed ASSERT leaves only the current
    // level of the recursion.
    std::function<void(const Model3DGroup&, const Model3DGroup&)> compare = [&](const auto& a, const auto& b) {
        EXPECT_NE(a.ID(), b.ID());
        EXPECT_EQ(a.Name(), b.Name());
        // Guards the indexing below: with unequal child counts the loop would run past the end of
        // the shorter list.
        ASSERT_EQ(a.ChildGroups().size(), b.ChildGroups().size());
        for (std::size_t i = 0; i < a.ChildGroups().size(); ++i)
            compare(*a.ChildGroups()[i], *b.ChildGroups()[i]);
    };
    compare(*source->RootGroup(), *copy->RootGroup());
    ASSERT_EQ(copy->Materials().size(), 2u);
    EXPECT_EQ(copy->Materials()[0]->ID(), source->Materials()[0]->ID()) << "materials are named within the model";
    // The material keeps its identifier but must be a new object, otherwise an edit to one model
    // would show in the other.
    EXPECT_NE(copy->Materials()[0], source->Materials()[0]);
}

TEST(ProjectTest, TheRenderCopyIsTheSameProjectInOtherObjects)
{
    // Held through a pointer to const, so the copy has to be possible without changing its source.
    const std::shared_ptr<const Project> source = testkit::SampleProject::Create();
    const auto copy = Project::Copy(source, CopyOption_RenderCopy);
    // Equal without blanking identifiers, so a render copy keeps them, unlike the duplicate made
    // in the next test.
    EXPECT_EQ(ProjectText(*copy), ProjectText(*source));
    for (std::size_t i = 0; i < source->Assets().Count(); ++i)
        EXPECT_NE(copy->Assets().All()[i], source->Assets().All()[i]);
    EXPECT_NE(copy->Sequence(), source->Sequence());
    EXPECT_NE(copy->Bin(), source->Bin());
    // In the sample the first folder's first asset is the second in the asset list. The copied
    // folder must point to the copied asset and not to the source's.
    EXPECT_EQ(copy->Bin()->Folders().front()->Assets().front(), copy->Assets().All()[1])
        << "the copy's folders file the copy's assets";

    // Writes to the copy and then reads the source, which must still show its own name and frame
    // 42 instead of 7.
    copy->Assets().All()[0]->SetName(L"changed");
    copy->Sequence()->SetCurrentFrame(7);
    EXPECT_EQ(source->Assets().All()[0]->Name(), L"clip 0.mp4");
    EXPECT_EQ(source->Sequence()->CurrentFrame(), 42);
}

TEST(ProjectTest, ADuplicateProjectHasFreshIdentifiersThroughout)
{
    const std::shared_ptr<const Project> source = testkit::SampleProject::Create();
    const auto copy = Project::Copy(source, CopyOption_Metadata | CopyOption_BinFolders | CopyOption_ViewState);
    // Metadata is left out because its entries are sorted by identifier: new identifiers may
    // reorder them, and the texts would differ with the same content.
    const QString sourceText = ProjectTextWithoutMetadata(*source);
    const QString copyText = ProjectTextWithoutMetadata(*copy);
    // Not const, because the material identifiers are taken out below. Copies keep those on
    // purpose, so finding them again is no error.
    std::set<QString> sourceIds = IdentifiersIn(sourceText);
    for (const auto& model : source->Assets().GetByType(AssetType_Model3D)) {
        for (const auto& material : std::static_pointer_cast<Model3DAsset>(model)->Materials())
            sourceIds.erase(QString::fromStdString(material->ID().ToStdString())); // named within the model
    }
    for (const QString& id : IdentifiersIn(copyText)) {
        EXPECT_EQ(sourceIds.count(id), 0u) << id.toStdString();
    }
    // Blanking the identifiers shows that the duplicate has the same structure and values, which
    // the check for fresh identifiers alone would not.
    EXPECT_EQ(WithoutIdentifiers(copyText).toStdString(), WithoutIdentifiers(sourceText).toStdString());
    // Metadata follows the new identifiers.
    EXPECT_EQ(copy->Metadata().IntegerValue(copy->ID(), 11000), 1200);
    // This entry's value is itself an identifier. Both its key and its value must be translated to
    // the copy, while the integer entry above needs only a new key.
    EXPECT_EQ(copy->Metadata().QvIDValue(copy->ID(), 11001), copy->Sequence()->ID());
    // Filed assets name the copied folders.
    const auto& stills = copy->Bin()->Folders().front();
    // The parent identifiers stored in assets and subfolders must be rewritten along with the
    // folder's own, or they would name a folder that exists only in the source.
    EXPECT_EQ(stills->Assets().front()->ParentFolderID(), stills->ID());
    EXPECT_EQ(stills->Folders().front()->ParentFolderID(), stills->ID());
}

TEST(ProjectTest, TakeCopyOfReplacesTheWholeContent)
{
    const auto source = testkit::SampleProject::Create();
    const auto target = Project::Create(AudioVideoSettings());
    // Gives the target an entry of its own, which the copy must remove rather than merge with the
    // source's metadata.
    target->Metadata().SetIntegerValue(target->ID(), 1, 1);
    target->TakeCopyOf(*source, CopyOption_RenderCopy);
    EXPECT_EQ(ProjectText(*target), ProjectText(*source));

    // Erase returns the asset it took off the list, so its identifier is still at hand for
    // removing it from the bin as well.
    source->Bin()->RemoveAsset(source->Assets().All().Erase(0)->ID());
    target->TakeCopyOf(*source, CopyOption_RenderCopy);
    EXPECT_EQ(ProjectText(*target), ProjectText(*source)) << "a second copy drops what the source dropped";

    const QString before = ProjectText(*target);
    // Copying a project onto itself must not clear the content before it has been read.
    target->TakeCopyOf(*target, CopyOption_RenderCopy);
    EXPECT_EQ(ProjectText(*target), before);
}

TEST(ProjectTest, MediaAssetsAreOfflineUntilABackendOpensThem)
{
    // The asset outlives the sample project it came from, since SampleAsset returns a shared
    // pointer.
    auto media = std::static_pointer_cast<MediaAsset>(SampleAsset(AssetType_Media));
    EXPECT_TRUE(media->IsOffline());
    EXPECT_TRUE(media->HasVideo()) << "the facts of the last opening stay";
    EXPECT_EQ(media->Width(), 3840);
    media->Relink(L"/other/place.mov");
    EXPECT_EQ(media->Filename(), L"/other/place.mov");
    EXPECT_FALSE(media->IsImageSequence());
    // The same call with a first and a last file name turns the asset into an image sequence; with
    // one name it is a single file.
    media->Relink(L"/seq/f0001.png", L"/seq/f0100.png");
    EXPECT_TRUE(media->IsImageSequence());
}

TEST(ProjectTest, AssetListFindsByIdentifierAndType)
{
    const auto project = testkit::SampleProject::Create();
    const AssetList& assets = project->Assets();
    for (const auto& asset : assets.All())
        EXPECT_EQ(assets.GetByID(asset->ID()), asset);
    // An identifier that no asset has gives a null pointer, not an exception.
    EXPECT_EQ(assets.GetByID(qvtl::QvID()), nullptr);
    ASSERT_EQ(assets.GetByType(AssetType_Composition).size(), 1u);
    EXPECT_EQ(assets.GetByType(AssetType_Composition).front()->Width(), 1280);
}

namespace {

// One edit to one asset. The type must be the one that the function casts to, since static_cast
// checks nothing at run time.
struct MutationRow {
    const char* name;
    AssetType type;
    std::function<void(AbstractAsset&)> change;
};

// Each edit must alter the serialized text of the sample asset, because the tests detect changes
// only through that text. A value equal to the sample's own would make the row fail.
std::vector<MutationRow> MutationRows()
{
    return {
        {"Name", AssetType_Image, [](AbstractAsset& a) { a.SetName(L"renamed"); }},
        {"Hidden", AssetType_Solid, [](AbstractAsset& a) { a.SetHidden(true); }},
        {"ParentFolder", AssetType_Media, [](AbstractAsset& a) { a.SetParentFolderID(qvtl::QvID()); }},
        {"MediaRelink", AssetType_Media, [](AbstractAsset& a) { static_cast<MediaAsset&>(a).Relink(L"/new.mov"); }},
        {"MediaTrimmer", AssetType_Media, [](AbstractAsset& a) { static_cast<MediaAsset&>(a).SetTrimmerInPoint(99); }},
        {"ImageSize", AssetType_Image, [](AbstractAsset& a) { static_cast<ImageAsset&>(a).SetSize(1, 2); }},
        {"SolidColor", AssetType_Solid,
         [](AbstractAsset& a) { static_cast<SolidAsset&>(a).SetColor(KespColor(1, 0, 0, 1, false)); }},
        {"CompositionSettings", AssetType_Composition,
         [](AbstractAsset& a) { static_cast<CompositionAsset&>(a).Settings().SetWidth(8192); }},
        {"CompositionZoom", AssetType_Composition,
         [](AbstractAsset& a) { static_cast<CompositionAsset&>(a).SetTimelineZoom(9.0); }},
        {"ModelTexture", AssetType_Model3D,
         [](AbstractAsset& a) {
             // Changes an object that the asset holds, not the asset itself, so a copy that merely
             // shared its materials would be caught. The sample model has two materials, which
             // makes index 1 valid.
             static_cast<Model3DAsset&>(a).Materials()[1]->SetTextureMapFilename(Model3DMaterial::Normal, L"/n.png");
         }},
        {"ModelGroup", AssetType_Model3D,
         [](AbstractAsset& a) {
             // Grows the group tree below the root, which shows up any copy that shares the root
             // group with its source.
             static_cast<Model3DAsset&>(a).RootGroup()->AppendChildGroup(Model3DGroup::Create(L"Leg"));
         }},
        {"AnimationTiming", AssetType_Model3DAnimation,
         [](AbstractAsset& a) { static_cast<Model3DAnimationAsset&>(a).SetTiming(60.0, 1); }},
    };
}

class AssetMutationTest : public ::testing::TestWithParam<MutationRow> { };

std::shared_ptr<AbstractAsset> FirstOfType(const Project& project, AssetType type)
{
    // at(0) throws std::out_of_range if the project has no asset of the type, instead of reading
    // past the end.
    return project.Assets().GetByType(type).at(0);
}

} // namespace

TEST_P(AssetMutationTest, ACopyAndItsSourceChangeApart)
{
    const MutationRow& row = GetParam();
    const auto source = SampleAsset(row.type);
    const QString original = AssetText(*source);
    // Keeping the identifiers lets the texts be compared directly, so any difference comes from
    // the edit alone.
    const auto copy = source->Copy(nullptr, CopyOption_KeepIdentifiers);
    row.change(*copy);
    EXPECT_EQ(AssetText(*source), original) << "the source does not see the copy's change";
    // Proves that the edit is visible in the text. Without this, the checks that the other side
    // stayed the same could pass for an edit that did nothing.
    EXPECT_NE(AssetText(*copy), original);
    // A second copy, taken before the source changes, tests the opposite direction: the first copy
    // already carries the edit.
    const auto other = source->Copy(nullptr, CopyOption_KeepIdentifiers);
    row.change(*source);
    EXPECT_EQ(AssetText(*other), original) << "a copy does not see its source's change";
}

TEST_P(AssetMutationTest, TheRenderCopyFollowsAChangeAndKeepsEverythingElse)
{
    const MutationRow& row = GetParam();
    const auto live = testkit::SampleProject::Create();
    const auto render = Project::Create(AudioVideoSettings());
    render->TakeCopyOf(*live, CopyOption_RenderCopy);
    // Holds shared pointers, which keep the earlier assets alive. A new asset therefore cannot
    // reuse an old address and look like a kept one.
    const std::vector<std::shared_ptr<AbstractAsset>> before = render->Assets().All().Items().Items();

    // Nothing changed since the last take, so this one must leave the very same asset objects in
    // place.
    render->TakeCopyOf(*live, CopyOption_RenderCopy);
    EXPECT_EQ(render->Assets().All().Items().Items(), before) << "unchanged assets are kept";

    const auto changed = FirstOfType(*live, row.type);
    row.change(*changed);
    render->TakeCopyOf(*live, CopyOption_RenderCopy);
    EXPECT_EQ(ProjectText(*render), ProjectText(*live));
    const auto& after = render->Assets().All().Items().Items();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Render copies keep the identifiers of the live project, which is how the edited asset is
        // found among them.
        if (after[i]->ID() == changed->ID()) {
            EXPECT_NE(after[i], before[i]) << "the changed asset is copied again";
        } else if (row.type != AssetType_Model3D) {
            // Checked only when the edited asset is not a model; after a model edit nothing is
            // asserted about whether the other assets were kept.
            EXPECT_EQ(after[i], before[i]);
        }
    }

    // A change made to the render copy itself is undone by the next copy.
    row.change(*FirstOfType(*render, row.type));
    // The live project has not changed since the last take, so noticing only live edits would not
    // be enough: the next take must also spot assets that were altered on the render side.
    render->Assets().All()[0]->SetName(L"changed by the render thread");
    render->TakeCopyOf(*live, CopyOption_RenderCopy);
    EXPECT_EQ(ProjectText(*render), ProjectText(*live));
}

INSTANTIATE_TEST_SUITE_P(EverySetterKind, AssetMutationTest, ::testing::ValuesIn(MutationRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectTest, ARenderCopyIsReadOnItsThreadWhileTheLiveProjectChanges)
{
    const auto live = testkit::SampleProject::Create();
    const std::shared_ptr<const Project> render = Project::Copy(live, CopyOption_RenderCopy);
    // Taken before the reader thread starts and before any live edit, so it is the text that each
    // later reading has to match.
    const QString expected = ProjectText(*render);
    // Atomic because the reader thread writes it. The result is collected here and asserted once
    // on the main thread.
    std::atomic<bool> same{true};
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i) {
            if (ProjectText(*render) != expected)
                same = false;
        }
    });
    // Edits both a plain member, the name, and a nested object, the composition's settings. A
    // render copy sharing either with the live project would change while it is being read.
    for (int i = 0; i < 500; ++i) {
        for (const auto& asset : live->Assets().All())
            asset->SetName(L"live " + std::to_wstring(i));
        std::static_pointer_cast<CompositionAsset>(FirstOfType(*live, AssetType_Composition))
            ->Settings()
            .SetWidth(i + 1);
    }
    // The join must come before the flag is read, and before the locals that the thread uses by
    // reference go out of scope.
    reader.join();
    EXPECT_TRUE(same);
}

// A read project lists every layer and asset clip under the asset it uses, once: removing a clip
// or layer of a reopened project takes its entry off that list.
TEST(ProjectTest, AReadProjectListsTheInstancesOfItsLayersAndClips)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto project = Project::Create(settings);
    const auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    const auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(plane);
    project->Assets().All().PushBack(shot);
    // Two layers use the same plane, so each must get its own entry in the plane's list of
    // instances.
    for (int i = 0; i < 2; ++i) {
        auto layer = AssetLayer::Create(plane->ID(), L"Layer", 0, 50, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
    const auto video = AssetVisualObject::Create(plane);
    video->SetFrames(0, 10);
    project->Sequence()->VideoTracks().front()->InsertObject(video);
    const auto later = AssetVisualObject::Create(shot);
    // Starts at 20, after the plane's clip ends at 10, so the two do not overlap on their shared
    // track and the plane's clip stays first in time.
    later->SetFrames(20, 30);
    project->Sequence()->VideoTracks().front()->InsertObject(later);
    const auto sound = AssetAudioObject::Create(shot);
    sound->SetFrames(0, 10);
    project->Sequence()->AudioTracks().front()->InsertObject(sound);

    // The project goes through text, so the instance lists examined below are those built while
    // reading, not those made by the Create calls above.
    XmlDocument document;
    const XmlNode element = ParseElement(document, ProjectText(*project));
    const auto read = Project::CreateFromXml(element, nullptr, nullptr, CreationOption_OpenProject);
    // Counts in the project that was read. The identifiers survive the round trip, so those of the
    // original assets find their counterparts.
    const auto count = [&](const qvtl::QvID& id) { return read->Assets().GetByID(id)->Instances().Count(); };
    EXPECT_EQ(count(plane->ID()), 3u); // two layers and a clip
    EXPECT_EQ(count(shot->ID()), 2u); // a video and an audio clip
    // The first clip by time is the one that starts at frame 0, which uses the plane.
    const auto& clip = read->Sequence()->VideoTracks().front()->Objects().FirstByTime();
    std::size_t index = 0;
    // Compares by identity: the list must hold the clip's own instance object, since a separate
    // one could not be taken off when the clip is removed.
    EXPECT_TRUE(read->Assets().GetByID(plane->ID())->Instances().Find(index, [&clip](const auto& instance) {
        return instance == clip->AssetInstance();
    }));
}

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

/// The sample project with a layer in its shot and a clip of that shot on the first video track.
std::shared_ptr<Project> ProjectWithLayerAndClip()
{
    const auto project = testkit::SampleProject::Create();
    const auto shot = std::static_pointer_cast<CompositionAsset>(FirstOfType(*project, AssetType_Composition));
    const auto solid = FirstOfType(*project, AssetType_Solid);
    auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 50, true, true);
    // The layer is told its parent composition before it joins that composition's layer list.
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    const auto clip = AssetVisualObject::Create(shot);
    clip->SetFrames(0, 10);
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    return project;
}

/// Every object of a project that an edit changes in place: the sequence, its tracks and clips,
/// the bin's folders, the assets, the layers of the shots and all their property managers.
std::set<const void*> MutableObjectsOf(const Project& project)
{
    // Addresses serve only as identities and are never followed. They mean something as long as
    // the project they came from is alive, and void pointers let objects of different types share
    // one set.
    std::set<const void*> objects{project.Sequence().get(), project.Bin().get()};
    project.Sequence()->ForEachTrack([&objects](const std::shared_ptr<AbstractSequenceTrack>& track) {
        objects.insert(track.get());
        objects.insert(track->Properties().get());
        for (const auto& clip : track->Objects()) {
            objects.insert(clip.get());
            objects.insert(clip->Properties().get());
        }
    });
    std::vector<std::shared_ptr<BinFolder>> folders{project.Bin()};
    // Walks the folder tree level by level, with the vector as its queue. It grows inside the
    // loop, so an index is used: an insertion may reallocate and would invalidate iterators.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        objects.insert(folders[i].get());
        folders.insert(folders.end(), folders[i]->Folders().begin(), folders[i]->Folders().end());
    }
    for (const auto& asset : project.Assets().All()) {
        objects.insert(asset.get());
        // Only compositions have layers to collect, and the cast below is valid only for them.
        if (asset->Type() != AssetType_Composition)
            continue;
        for (const auto& layer : static_cast<const CompositionAsset&>(*asset).Layers()) {
            objects.insert(layer.get());
            objects.insert(layer->Properties().get());
        }
    }
    // A null pointer found in two projects would look like a shared object, so it is dropped.
    objects.erase(nullptr);
    return objects;
}

// One edit to the live project, with a way to tell which asset it removes. The question has to be
// asked before the edit, while that asset is still listed.
struct RenderCopyEditRow {
    const char* name;
    std::function<void(Project&)> edit;
    /// An asset the edit removes (its earlier copy is handed back); null when it removes none.
    std::function<qvtl::QvID(const Project&)> removedAsset;
};

} // namespace

// The render thread's copy is taken again before every render: each time it holds every edit of
// the live project, shares no object an edit changes with it, and the parts it replaced are handed
// back to be let go later, and only those.
TEST(ProjectTest, ARepeatedRenderCopyFollowsEveryEditAndHandsBackWhatItReplaced)
{
    // For edits that remove nothing, the null identifier matches no asset in the checks below.
    const auto none = [](const Project&) { return qvtl::QvID::Null(); };
    // Rows capture this lambda by reference, so it has to be declared before them and outlive
    // them.
    const auto firstClip = [](Project& project) {
        return project.Sequence()->VideoTracks().front()->Objects().FirstByTime();
    };
    const std::vector<RenderCopyEditRow> rows = {
        {"a layer's position",
         [](Project& project) {
             // The edit lies three levels down, in a property of a layer within an asset, where a
             // copy that stops at the asset would still share it.
             const auto& shot = static_cast<CompositionAsset&>(*FirstOfType(project, AssetType_Composition));
             shot.Layers()[0]->Properties()->SetStaticValue("position", PropertyValue(Point3{5, 0, 0}));
         },
         none},
        {"a clip's frames", [&](Project& project) { firstClip(project)->SetFrames(5, 15); }, none},
        {"a clip's opacity",
         [&](Project& project) { firstClip(project)->Properties()->SetStaticValue("opacity", PropertyValue(40.0f)); },
         none},
        {"a track's opacity",
         [](Project& project) {
             // Unlike the clip's opacity above, this one belongs to the track, so the track's own
             // property manager must be copied too.
             project.Sequence()->VideoTracks().front()->Properties()->SetStaticValue("opacity", PropertyValue(0.5f));
         },
         none},
        {"the sequence's in point", [](Project& project) { project.Sequence()->SetInPoint(3); }, none},
        {"a new video track",
         [](Project& project) { project.Sequence()->InsertVideoTrack(1, VideoTrack::Create(L"Video 2")); }, none},
        {"the project settings", [](Project& project) { project.Settings().SetAntialiasingMode(4); }, none},
        {"a bin folder", [](Project& project) { project.Bin()->AppendFolder(BinFolder::Create(L"More")); }, none},
        {"an asset removed",
         [](Project& project) { project.Bin()->RemoveAsset(project.Assets().All().Erase(0)->ID()); },
         [](const Project& project) { return project.Assets().All()[0]->ID(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with new projects, so its edit is the only difference and the counts
        // below do not depend on the order of rows.
        const auto live = ProjectWithLayerAndClip();
        const auto render = Project::Copy(live, CopyOption_RenderCopy);
        // A second take before the edit puts the render project in the state of repeated use,
        // where unchanged assets are already being kept from one take to the next.
        render->TakeCopyOf(*live, CopyOption_RenderCopy);
        std::vector<std::shared_ptr<AbstractAsset>> before = render->Assets().All().Items().Items();
        // Weak pointers, because a strong one held here would keep the old sequence alive and
        // defeat the expiry check at the end.
        const std::weak_ptr<EditorSequence> sequenceBefore = render->Sequence();
        const std::weak_ptr<BinFolder> binBefore = render->Bin();
        // Asked of the render copy before the edit. It has the same identifiers as the live
        // project, so the answer names the asset in both.
        const qvtl::QvID removedId = row.removedAsset(*render);
        // The layers of a shot are copied on every take: the shot's earlier copy is always handed back.
        const qvtl::QvID shotId = FirstOfType(*render, AssetType_Composition)->ID();

        row.edit(*live);
        Project::ReplacedContent replaced = render->TakeCopyKeepingReplaced(*live, CopyOption_RenderCopy);
        EXPECT_EQ(ProjectText(*render), ProjectText(*live));
        const std::set<const void*> liveObjects = MutableObjectsOf(*live);
        // Whatever an edit changes in place must exist separately on each side, or editing the
        // live project would alter the copy during a render.
        for (const void* object : MutableObjectsOf(*render))
            EXPECT_EQ(liveObjects.count(object), 0u) << "the copy shares an object with the live project";

        // The weak pointer can still be locked only because the returned content holds the old
        // sequence. Had the take released it, lock would give null.
        EXPECT_EQ(replaced.sequence, sequenceBefore.lock());
        EXPECT_EQ(replaced.bin, binBefore.lock());
        EXPECT_NE(render->Sequence(), replaced.sequence);
        // Notes the returned assets weakly, so that their release can be checked after the strong
        // pointers are gone.
        std::vector<std::weak_ptr<AbstractAsset>> handedBack(replaced.assets.begin(), replaced.assets.end());
        const auto& after = render->Assets().All().Items().Items();
        for (const auto& asset : before) {
            const bool kept = std::find(after.begin(), after.end(), asset) != after.end();
            const bool back = std::find(replaced.assets.begin(), replaced.assets.end(), asset) != replaced.assets.end();
            // Exactly one of the two must hold. An asset in neither place was lost, and one in
            // both would be let go while the render project still uses it.
            EXPECT_NE(kept, back) << "an earlier asset copy is either kept or handed back";
            // Only the shot and the removed asset may come back; any other returned asset was
            // copied needlessly.
            EXPECT_EQ(back, asset->ID() == removedId || asset->ID() == shotId);
        }
        // The shot alone gives one. In the row that removes an asset, that asset joins it and
        // makes two.
        EXPECT_EQ(replaced.assets.size(), removedId.IsNull() ? 1u : 2u);

        // Nothing else holds on to what was handed back.
        replaced = {};
        // This list also holds strong pointers to the returned assets, so it must be emptied
        // before their expiry can be checked.
        before.clear();
        EXPECT_TRUE(sequenceBefore.expired());
        EXPECT_TRUE(binBefore.expired());
        for (const auto& asset : handedBack)
            EXPECT_TRUE(asset.expired());
    }
}
