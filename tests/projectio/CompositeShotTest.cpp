/*
 * Checks that composite shots survive the way out to a file and back, and that bad files fail
 * cleanly. Tests write the fixture's shot or project through ProjectIO, in some cases edit the XML
 * or damage the text, and read it back. Import gathers what one shot import returns, and
 * References collects the identifiers that layers use, since imported assets get new ones and must
 * be matched within their own import. The later tests cover whole project files, where two listing
 * functions and LoadProject must agree on what a file holds. Failed reads are expected to leave
 * their output lists empty.
 */
#include "CompositeShotFixture.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "platform/FontFiles.h"
#include "projectio/CompositeShotExport.h"
#include "projectio/CompositeShotImport.h"
#include "projectio/ProjectIO.h"
#include "projectio/ProjectUtilities.h"
#include "support/CanonicalShotXml.h"
#include "support/XmlMutator.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>

#include <random>
#include <set>
#include <unordered_set>

using namespace kesp::ui::common;
using projectiotest::CompositeShotTest;
namespace ledra = kesp::ledra;

namespace {

// Passed to each write as the application edition. The tests expect it back as the text "5000" in
// the AppEdition attribute, so the two must change together.
constexpr int kEdition = 5000;

// The return value and the four outputs of one import. It starts as failed and empty, so whatever
// a test finds here was put there by the import.
struct Imported {
    bool ok = false;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    QString error;
    QString warning;
};

Imported Import(const QString& path, const std::shared_ptr<KespDocument>& document)
{
    // A new result for each call keeps a failed import from showing the composition or assets of
    // an earlier one.
    Imported result;
    result.ok =
        ProjectIO::ImportCompositeShot(path, document, result.composition, result.assets, result.error, result.warning);
    return result;
}

// Walks the tree from the node down and adds one identifier per node. Repeats are kept, so the
// caller can also check how many nodes there were.
void CollectNodeGroups(const ledra::Model3DTransformNode& node, std::vector<qvtl::QvID>& ids)
{
    ids.push_back(node.GroupID());
    for (const auto& child : node.ChildNodes())
        CollectNodeGroups(*child, ids);
}

// Gathers the groups a model really has, as a set, because callers only ask whether an identifier
// is in it.
void CollectGroups(const ledra::Model3DGroup& group, std::unordered_set<qvtl::QvID>& ids)
{
    ids.insert(group.ID());
    for (const auto& child : group.ChildGroups())
        CollectGroups(*child, ids);
}

/// Every asset identifier and 3D group identifier the composition's layers name.
void References(const ledra::CompositionAsset& composition, std::vector<qvtl::QvID>& assets,
                std::vector<qvtl::QvID>& groups)
{
    // Appends to both lists without clearing them, and keeps repeats: a clip used by two layers is
    // added twice. A nested composite shot counts as one reference, and its own layers are not
    // entered. Text layers add nothing.
    for (const auto& layer : composition.Layers()) {
        if (layer->Type() == ledra::LayerType_Asset)
            assets.push_back(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        if (layer->Type() != ledra::LayerType_Model3D)
            continue;
        // A model layer names assets in two places, the instance and its animations, and names
        // groups through its transform nodes.
        for (const auto& instance : static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
            assets.push_back(instance->AssetID());
            for (const auto& animation : instance->AnimationInstances())
                assets.push_back(animation->AssetID());
            CollectNodeGroups(*instance->TransformNode(), groups);
        }
    }
}

// Returns the first match, or null if there is none. Since the fixture has two images called
// still.png, this suits only names that occur once.
std::shared_ptr<ledra::AbstractAsset> ByName(const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                             const std::wstring& name)
{
    for (const auto& asset : assets)
        if (asset->Name() == name)
            return asset;
    return nullptr;
}

std::wstring FileOf(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    // The casts are unchecked and rely on Type() matching the object's class. Types without a
    // case, such as compositions, give an empty string, which callers use to skip them.
    switch (asset->Type()) {
    case ledra::AssetType_Media: return std::static_pointer_cast<ledra::MediaAsset>(asset)->Filename();
    case ledra::AssetType_Image: return std::static_pointer_cast<ledra::ImageAsset>(asset)->Filename();
    case ledra::AssetType_Model3DAnimation:
        return std::static_pointer_cast<ledra::Model3DAnimationAsset>(asset)->Filename();
    case ledra::AssetType_Model3D: return std::static_pointer_cast<ledra::Model3DAsset>(asset)->Filename();
    default: return std::wstring();
    }
}

QDomDocument ReadDom(const QString& path)
{
    // EXPECT is used because the ASSERT macros of GoogleTest need a function returning void. After
    // a failed read the caller therefore goes on with an empty document.
    QFile file(path);
    QDomDocument document;
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(document.setContent(&file));
    return document;
}

void WriteDom(const QString& path, const QDomDocument& document) { zdtest::WriteFile(path, document.toByteArray()); }

using zdtest::CanonicalShotXml;

/// A copy of the composition as the import makes one (a copy completes the parent links of model
/// instances and their animations).
std::shared_ptr<ledra::CompositionAsset> Copied(const ledra::CompositionAsset& composition)
{
    return std::static_pointer_cast<ledra::CompositionAsset>(composition.Copy(nullptr, 0));
}

/// The texts a failed import may show: parser and exception texts never reach the user.
bool IsImportText(const QString& text, const QString& fileName)
{
    // The opening shared by the two "cannot open" texts. The unreadable text must match as a
    // whole, so a parser message added at its end would be noticed; the text about a newer version
    // is compared by its beginning only.
    const QString unreadable = "Zavora Dazezov cannot open '" + fileName + "'.\n\n";
    return text == unreadable + "The contents of the file cannot be read."
        || text.startsWith(unreadable + "This file was saved with a newer version")
        || text
        == "Zavora Dazezov cannot import the composite shot from '" + fileName
            + "' because it exceeds dimension restrictions.";
}

} // namespace

TEST_F(CompositeShotTest, AnExportedShotImportsBackAsAnEqualComposition)
{
    // The import completes the model instances' material overrides; so does the project.
    kesp::ui::common::ProjectUtilities::UpdateModel3DMaterialOverrides(project->Assets(), nullptr);
    const QString path = File("out/shot.zavpxcs");
    QDir().mkpath(File("out"));
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    const Imported imported = Import(path, document);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_TRUE(imported.warning.isEmpty());

    const auto& back = *imported.composition;
    // The shot goes through Copied so that both sides have the same completed parent links.
    // Comparing the whole XML also covers properties that the single checks below do not name.
    EXPECT_EQ(CanonicalShotXml(back).toStdString(), CanonicalShotXml(*Copied(*shot)).toStdString())
        << "only the identifiers differ";
    EXPECT_EQ(back.Name(), shot->Name());
    EXPECT_EQ(back.Width(), 1280);
    EXPECT_EQ(back.Height(), 720);
    // An ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(back.Layers().Count(), shot->Layers().Count());
    for (std::size_t i = 0; i < back.Layers().Count(); ++i) {
        EXPECT_EQ(back.Layers()[i]->Name(), shot->Layers()[i]->Name()) << i;
        EXPECT_EQ(back.Layers()[i]->Type(), shot->Layers()[i]->Type()) << i;
    }
    // Each asset once, in first-seen order; the nested composite shot comes without what it uses.
    std::vector<std::wstring> names;
    for (const auto& asset : imported.assets)
        names.push_back(asset->Name());
    // The clip serves two layers but appears once, while the two still.png entries are different
    // assets and both stay. sound.wav is missing because only Inner uses it. The model comes just
    // before its animation, as the model layer names them.
    EXPECT_EQ(
        names,
        (std::vector<std::wstring>{L"clip.mp4", L"still.png", L"still.png", L"Inner", L"robot.fbx", L"walk.fbx"}));
    // The files are those of the originals, whichever way the paths were written.
    for (const std::shared_ptr<ledra::AbstractAsset>& original :
         std::vector<std::shared_ptr<ledra::AbstractAsset>>{media, firstStill, secondStill, model, animation}) {
        // Looks for the path anywhere in the list, since the order was checked above. Inner and
        // the sound are not among the originals here: one has no file and the other is not
        // imported.
        bool found = false;
        for (const auto& asset : imported.assets)
            found = found || FileOf(asset) == FileOf(original);
        EXPECT_TRUE(found) << QString::fromStdWString(FileOf(original)).toStdString();
    }
}

// The published controls of an imported shot take the ranges its layers give their properties,
// whatever ranges the file's controls carry; the text layer is read after the others.
TEST_F(CompositeShotTest, AnImportedTemplatesSlidersTakeTheRangesOfItsLayers)
{
    // The first and the last layer are taken so that one of them is a text layer and the other is
    // not.
    const auto clip = shot->Layers()[0];
    const auto title = shot->Layers()[shot->Layers().Count() - 1];
    ASSERT_EQ(title->Type(), ledra::LayerType_Text);
    // Publishes a control whose range, -20 to 1000 with a soft range of 10 to 400, differs on
    // purpose from the 0 to 100 expected after the import. If the file's range were kept, the
    // checks below would fail.
    for (const auto& layer : {clip, title})
        shot->Template().PublishProperty(ledra::CompositionTemplateProperty::ForLayer(*layer, "opacity"),
                                         std::make_shared<ledra::PluginUISliderFloat>(nullptr, L"Opacity", L"%",
                                                                                      L"opacity", 0x40, -20.0f, 1000.0f,
                                                                                      10.0f, 400.0f, 1));
    const QString path = File("out/template.zavpxcs");
    QDir().mkpath(File("out"));
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    const Imported imported = Import(path, document);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();

    const auto& back = imported.composition->Template();
    const auto published = back.PublishedProperties();
    ASSERT_EQ(published.size(), 2u);
    for (const auto& property : published) {
        const auto slider =
            std::dynamic_pointer_cast<const ledra::PluginUISliderFloat>(back.GetPropertyUINode(property));
        // The cast gives null for a control of another kind, so the test has to stop before the
        // pointer is used.
        ASSERT_TRUE(slider);
        EXPECT_FLOAT_EQ(slider->Minimum(), 0.0f);
        EXPECT_FLOAT_EQ(slider->Maximum(), 100.0f);
        // The soft minimum of 10 already lies within 0 to 100 and stays. The soft maximum of 400
        // does not, and comes back as 100.
        EXPECT_FLOAT_EQ(slider->SoftMinimum(), 10.0f);
        EXPECT_FLOAT_EQ(slider->SoftMaximum(), 100.0f);
        // The property must name a layer that the imported composition can find itself.
        EXPECT_TRUE(imported.composition->FindLayerByID(property.LayerID()));
    }
    // The shot it was written from keeps its own controls.
    const auto own = std::dynamic_pointer_cast<const ledra::PluginUISliderFloat>(
        shot->Template().GetPropertyUINode(shot->Template().PublishedProperties()[0]));
    // Still the 1000 published above, so neither the export nor the import changed the controls of
    // the source shot.
    EXPECT_FLOAT_EQ(own->Maximum(), 1000.0f);
}

TEST_F(CompositeShotTest, EachImportGetsFreshIdentifiersAndItsOwnReferences)
{
    const QString path = File("shot.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    // The same file is read twice into the same document, the case in which identifiers taken over
    // from the file would clash.
    const Imported first = Import(path, document);
    const Imported second = Import(path, document);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_NE(first.composition->ID(), shot->ID());
    EXPECT_NE(first.composition->ID(), second.composition->ID());

    // Starts with the identifiers of the originals, then takes in those of both imports. insert()
    // reports false in its second member when the identifier was already there, so one set catches
    // clashes with the project, within an import and between the two.
    std::unordered_set<qvtl::QvID> seen{shot->ID(),  media->ID(),     firstStill->ID(), secondStill->ID(),
                                        model->ID(), animation->ID(), inner->ID()};
    for (const Imported* import : {&first, &second}) {
        // Made anew for each import. With sets shared by both, a layer of the second import that
        // named an asset of the first would go unnoticed.
        std::unordered_set<qvtl::QvID> ownAssets;
        std::unordered_set<qvtl::QvID> ownGroups;
        for (const auto& asset : import->assets) {
            EXPECT_TRUE(seen.insert(asset->ID()).second) << "an identifier was used twice";
            ownAssets.insert(asset->ID());
            if (asset->Type() == ledra::AssetType_Model3D)
                CollectGroups(*std::static_pointer_cast<ledra::Model3DAsset>(asset)->RootGroup(), ownGroups);
        }
        std::vector<qvtl::QvID> assetRefs;
        std::vector<qvtl::QvID> groupRefs;
        References(*import->composition, assetRefs, groupRefs);
        // Five asset layers, the model instance and its animation make 7. The clip counts twice
        // here, although it is a single asset.
        EXPECT_EQ(assetRefs.size(), 7u);
        for (const qvtl::QvID& id : assetRefs)
            EXPECT_TRUE(ownAssets.count(id)) << "a layer names an asset of another import: " << id.ToStdString();
        // One transform node each for the root group, Arm and Hand.
        EXPECT_EQ(groupRefs.size(), 3u);
        for (const qvtl::QvID& id : groupRefs)
            EXPECT_TRUE(ownGroups.count(id)) << "a transform node names a group of another model";
    }
}

TEST_F(CompositeShotTest, AnAssetListedTwiceGivesOneAsset)
{
    const QString path = File("twice.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    QDomDocument dom = ReadDom(path);
    QDomElement assets = dom.documentElement().firstChildElement("Assets");
    // A deep clone repeats the first asset with its identifier and all its content, as if the file
    // listed it twice.
    assets.appendChild(assets.firstChildElement().cloneNode(true));
    WriteDom(path, dom);
    const Imported imported = Import(path, document);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    // Six is also the number of assets an unedited export brings, so the repeated entry added
    // none.
    EXPECT_EQ(imported.assets.size(), 6u);
}

TEST_F(CompositeShotTest, VersionRules)
{
    const QString path = File("versions.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    const QDomDocument seed = ReadDom(path);
    // Each row states which attributes the root element carries and what the import should make of
    // them. Version 1 needs an edition, version 0 or no version does not, and version 2 is refused
    // even with one.
    const struct {
        const char* name;
        const char* version; ///< null: no attribute
        bool edition;
        bool ok;
        const char* detail;
    } rows[] = {
        {"no version", nullptr, false, true, nullptr},
        {"version 0", "0", false, true, nullptr},
        {"version 1", "1", true, true, nullptr},
        {"version 1 without edition", "1", false, false, "The contents of the file cannot be read."},
        {"version 2", "2", true, false, "This file was saved with a newer version than what you are using."},
    };
    for (const auto& row : rows) {
        // Copies of a QDomDocument share their nodes. The deep clone keeps the edits of one row
        // out of the seed and so out of the next rows.
        QDomDocument dom = seed.cloneNode(true).toDocument();
        QDomElement root = dom.documentElement();
        // Both attributes are removed first and put back only if the row asks for them. For
        // "version 1 without edition", Version is set to "1" again while AppEdition stays absent,
        // and the import fails as unreadable.
        root.removeAttribute("Version");
        root.removeAttribute("AppEdition");
        // Rows without a version lose AppVersion too; the other rows keep what the export wrote.
        if (!row.version)
            root.removeAttribute("AppVersion");
        if (row.version)
            root.setAttribute("Version", row.version);
        if (row.edition)
            root.setAttribute("AppEdition", "5000");
        WriteDom(path, dom);
        const Imported imported = Import(path, document);
        EXPECT_EQ(imported.ok, row.ok) << row.name;
        // Only failing rows have a detail. It is compared as a beginning, so the text may go on
        // after it.
        if (row.detail) {
            EXPECT_TRUE(imported.error.startsWith("Zavora Dazezov cannot open 'versions.zavpxcs'.\n\n"
                                                  + QString::fromLatin1(row.detail)))
                << row.name << ": " << imported.error.toStdString();
            EXPECT_EQ(imported.composition, nullptr);
            EXPECT_TRUE(imported.assets.empty());
        }
    }
}

TEST_F(CompositeShotTest, PlaceholderLayersKeepTheirPositions)
{
    // Six layers; positions 0 and 3 become placeholders standing for a referenced clip and a text.
    const auto plain = ledra::CompositionAsset::Create(L"Plain", shot->Settings());
    // Each name holds the layer's position, so the loop after the import can find a moved layer by
    // its name alone.
    AddLayer(plain, ledra::AssetLayer::Create(media->ID(), L"L0", 0, 100, true, false));
    AddLayer(plain, ledra::AssetLayer::Create(firstStill->ID(), L"L1", 0, 100, true, false));
    AddLayer(plain, ledra::AssetLayer::Create(firstStill->ID(), L"L2", 0, 100, true, false));
    AddLayer(plain, ledra::TextLayer::Create(L"L3", 100, 50, 0, 100));
    AddLayer(plain, ledra::AssetLayer::Create(secondStill->ID(), L"L4", 0, 100, true, false));
    AddLayer(plain, ledra::AssetLayer::Create(secondStill->ID(), L"L5", 0, 100, true, false));
    project->Assets().All().PushBack(plain);
    const QString path = File("refs.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, plain));

    QDomDocument dom = ReadDom(path);
    QDomElement root = dom.documentElement();
    // Links the reference to the layer that stands for it: the same text goes into the reference's
    // "ID" and the layer's "AssetID".
    const QString refId = "0f0e0d0c-0b0a-4908-8706-050403020100";
    QDomElement refs = dom.createElement("AssetRefs");
    QDomElement ref = dom.createElement("Media");
    // Builds a "Media" element with an "ID" and a "Filename". The path is relative, so the import
    // can find the clip only by starting from the folder of refs.zavpxcs.
    for (const auto& [name, text] : {std::pair<QString, QString>{"ID", refId}, {"Filename", "A/clip.mp4"}}) {
        QDomElement child = dom.createElement(name);
        child.appendChild(dom.createTextNode(text));
        ref.appendChild(child);
    }
    refs.appendChild(ref);
    root.insertBefore(refs, root.firstChildElement("CompositionAsset"));
    QDomElement layers = root.firstChildElement("CompositionAsset").firstChildElement("Layers");
    QDomElement first = layers.firstChildElement();
    // A QDomElement is a handle to the node in the document, not a copy. Renaming it changes the
    // document, and the same handle is used again below to break the reference.
    first.setTagName("AssetRefLayer");
    first.firstChildElement("AssetID").firstChild().setNodeValue(refId);
    // L3 is the only text layer, so the first "TextLayer" element is the one at position 3.
    layers.firstChildElement("TextLayer").setTagName("TextRefLayer");
    WriteDom(path, dom);

    const Imported imported = Import(path, document);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    // The placeholders must be neither dropped nor moved to the end. The count is asserted first
    // because the checks below index the layers.
    ASSERT_EQ(imported.composition->Layers().Count(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(imported.composition->Layers()[i]->Name(), L"L" + std::to_wstring(i));
    EXPECT_EQ(imported.composition->Layers()[3]->Type(), ledra::LayerType_Text);
    // The referenced asset comes after those of "Assets".
    const auto clip = imported.assets.back();
    ASSERT_EQ(clip->Name(), L"clip.mp4");
    EXPECT_EQ(FileOf(clip), Native("A/clip.mp4")) << "the reference's file is resolved against the file's folder";
    // Compared by identifier and not by name, because the export also wrote an entry for the same
    // clip into "Assets".
    EXPECT_EQ(static_cast<const ledra::AssetLayer&>(*imported.composition->Layers()[0]).AssetID(), clip->ID());

    // A placeholder that names no reference makes the file unreadable.
    first.firstChildElement("AssetID").firstChild().setNodeValue("11111111-2222-4333-8444-555555555555");
    WriteDom(path, dom);
    // One reference that cannot be resolved fails the whole import; the layer is not silently left
    // out.
    const Imported broken = Import(path, document);
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.error, "Zavora Dazezov cannot open 'refs.zavpxcs'.\n\nThe contents of the file cannot be read.");
}

TEST_F(CompositeShotTest, AnOversizedCompositionIsRefusedAfterItWasRead)
{
    // The export accepts this width, so the refusal comes from the import. It has a text of its
    // own, which tells the user that the file was readable but too large.
    shot->Settings().SetWidth(8193);
    const QString path = File("wide.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    const Imported imported = Import(path, document);
    EXPECT_FALSE(imported.ok);
    EXPECT_EQ(imported.error,
              "Zavora Dazezov cannot import the composite shot from 'wide.zavpxcs' because it exceeds "
              "dimension restrictions.");
    // Although the file could be read, the composition must not be handed out.
    EXPECT_EQ(imported.composition, nullptr);
    EXPECT_TRUE(imported.assets.empty());
}

TEST_F(CompositeShotTest, DamagedFilesFailWithTheirOwnTextsAndBringNothing)
{
    const QString seedPath = File("seed.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, seedPath, project, shot));
    // The mutator works on the text of a good export. The values given to it include numbers that
    // are negative or very large, and texts that are neither numbers nor identifiers.
    const zdtest::XmlMutator mutator(QString::fromUtf8(Read(seedPath)),
                                     {"", "-1", "abc", "2", "99999", "8193", "not-an-id", "../../x"}, "Version");
    std::vector<QByteArray> cases;
    // Files kept in the test data folder are tried first. If there are none, the loop adds nothing
    // and the generated cases still run.
    QDirIterator kept(ZD_TEST_DATA_DIR "/damaged", {"*.zavpxcs"}, QDir::Files);
    while (kept.hasNext())
        cases.push_back(Read(kept.next()));
    // A fixed seed gives the same sequence of random numbers in every run, which helps to find a
    // failing case again.
    std::mt19937 random(20261218);
    // The remainder goes through the kinds of mutation in turn, so all of them get nearly the same
    // number of cases.
    for (int i = 0; i < 210; ++i)
        cases.push_back(mutator.Mutate(random, i % zdtest::XmlMutator::KindCount).toUtf8());
    const QByteArray whole = Read(seedPath);
    // Cut files: an empty one, one of 10 bytes, the first half, and all but the last 5 bytes.
    for (int cut : {0, 10, int(whole.size() / 2), int(whole.size()) - 5})
        cases.push_back(whole.left(cut));

    const QString path = File("damaged.zavpxcs");
    int failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        zdtest::WriteFile(path, cases[i]);
        const Imported imported = Import(path, document);
        // Some changes leave a file that can still be read, so success is allowed, but it must
        // come with a composition.
        if (imported.ok) {
            EXPECT_NE(imported.composition, nullptr) << "case " << i;
            continue;
        }
        ++failures;
        EXPECT_TRUE(IsImportText(imported.error, "damaged.zavpxcs"))
            << "case " << i << ": " << imported.error.toStdString();
        EXPECT_EQ(imported.composition, nullptr) << "case " << i;
        EXPECT_TRUE(imported.assets.empty()) << "case " << i;
    }
    // Guards the test itself. If the mutations stopped doing damage, the checks on failures would
    // never run and the test would pass without showing anything.
    EXPECT_GT(failures, 20);

    // A missing file is told apart from an unreadable one by its text, which is why IsImportText
    // is not used here.
    const Imported missing = Import(File("nowhere.zavpxcs"), document);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.startsWith("Zavora Dazezov cannot find the file:"));
}

TEST_F(CompositeShotTest, APackageCarriesItsMediaAndFontsAndOpensFromAnotherFolder)
{
    const QString package = File("packages/Robot Shot");
    ASSERT_TRUE(ProjectIO::ExportCompositeShotPackage(kEdition, package, project, shot, *document->FontCache()));
    // Sorted by name, so the expected list does not follow the layers. "still (2).png" comes
    // before "still.png" because a space sorts before a dot.
    QStringList media = QDir(package + "/Media").entryList(QDir::Files, QDir::Name);
    // The model's own file is not among the paths an asset element has rewritten.
    EXPECT_EQ(media, (QStringList{"clip.mp4", "metal.png", "sound.wav", "still (2).png", "still.png", "walk.fbx"}));
    // The first image keeps its name and the second gets a number before the suffix. The contents
    // show that neither file replaced the other.
    EXPECT_EQ(Read(package + "/Media/still.png"), "first still");
    EXPECT_EQ(Read(package + "/Media/still (2).png"), "second still, other bytes");
    const QString dejaVu = kesp::platform::FontFiles::FindFontFile("DejaVu Sans");
    ASSERT_FALSE(dejaVu.isEmpty()) << "the tests need the DejaVu fonts";
    EXPECT_TRUE(QFile::exists(package + "/Fonts/" + QFileInfo(dejaVu).fileName()));

    // The package, moved elsewhere, still finds its files.
    const QString moved = File("elsewhere/Robot Shot");
    // QFile::copy does not create folders, so both must exist before the loop.
    QDir().mkpath(moved + "/Media");
    QDir().mkpath(moved + "/Fonts");
    QDirIterator files(package, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        // Cutting off the package path leaves the part to keep: ".../packages/Robot
        // Shot/Media/clip.mp4" gives "/Media/clip.mp4".
        ASSERT_TRUE(QFile::copy(from, moved + from.mid(package.size())));
    }
    // With the first package gone, an asset that still pointed there would fail the check that its
    // file exists.
    QDir(package).removeRecursively();
    // The shot file inside a package has the name of the package folder, with no suffix.
    const Imported imported = Import(moved + "/Robot Shot", document);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    std::set<QByteArray> stills;
    for (const auto& asset : imported.assets) {
        const QString file = QString::fromStdWString(FileOf(asset));
        // Skips the nested composite shot, which has no file, and the model, whose file the
        // package does not carry.
        if (file.isEmpty() || asset->Type() == ledra::AssetType_Model3D)
            continue;
        EXPECT_TRUE(file.startsWith(QDir::toNativeSeparators(moved + "/Media/"))) << file.toStdString();
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        // Collects contents instead of names. Two entries in the set prove that the images lead to
        // two different files.
        if (asset->Type() == ledra::AssetType_Image)
            stills.insert(Read(file));
    }
    EXPECT_EQ(stills, (std::set<QByteArray>{"first still", "second still, other bytes"}));
    // The nested composite shot's media came along.
    EXPECT_NE(ByName(imported.assets, L"sound.wav"), nullptr);
}

TEST_F(CompositeShotTest, WhatEachFileHolds)
{
    // A plain file holds the nested composite shot but not its media; a shot without assets has
    // no "Assets" element.
    const QString path = File("plain.zavpxcs");
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, path, project, shot));
    const QString text = QString::fromUtf8(Read(path));
    EXPECT_TRUE(text.contains("<Name>Inner</Name>"));
    EXPECT_FALSE(text.contains("sound.wav"));
    EXPECT_EQ(text.count("<MediaAsset>"), 1) << "the clip used twice is written once";

    const auto empty = ledra::CompositionAsset::Create(L"Empty", shot->Settings());
    // A text layer refers to no asset, so the export has nothing to list.
    AddLayer(empty, ledra::TextLayer::Create(L"Only text", 100, 50, 0, 100));
    ASSERT_TRUE(ProjectIO::WriteCompositeShot(kEdition, File("empty.zavpxcs"), project, empty));
    const QDomDocument dom = ReadDom(File("empty.zavpxcs"));
    EXPECT_TRUE(dom.documentElement().firstChildElement("Assets").isNull());
    // The written version and edition are a pair that VersionRules shows the import accepts.
    EXPECT_EQ(dom.documentElement().attribute("Version"), "1");
    EXPECT_EQ(dom.documentElement().attribute("AppEdition"), "5000");
}

TEST_F(CompositeShotTest, InstalledFontFilesAreFoundOnlyForTheirOwnFamily)
{
    const QString dejaVu = kesp::platform::FontFiles::FindFontFile("DejaVu Sans");
    ASSERT_FALSE(dejaVu.isEmpty());
    // A lookup that offered a similar font instead would return some path here, and a package
    // could then carry the wrong font.
    EXPECT_TRUE(kesp::platform::FontFiles::FindFontFile("No Such Family Zq").isEmpty());
    const QString target = File("Fonts/DejaVu Sans.ttf");
    QDir().mkpath(File("Fonts"));
    // The target already exists with other content, so the extraction has to replace it.
    // QFile::copy alone refuses to overwrite a file.
    zdtest::WriteFile(target, "old");
    EXPECT_TRUE(ProjectIO::ExtractFontFile("DejaVu Sans", target));
    EXPECT_EQ(Read(target), Read(dejaVu));
    EXPECT_FALSE(ProjectIO::ExtractFontFile("No Such Family Zq", File("Fonts/none.ttf")));
    // A failed extraction must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(File("Fonts/none.ttf")));
}

TEST_F(CompositeShotTest, ProjectFilesListAndImportTheirVisibleCompositeShots)
{
    // Hidden three ways: the flag, the hidden folder without the flag, and both.
    const auto flagged = Add(ledra::CompositionAsset::Create(L"Flagged", shot->Settings()));
    // Hidden by its flag alone; it stays in the normal folder.
    flagged->SetHidden(true);
    const auto folderHidden = Add(ledra::CompositionAsset::Create(L"Folder hidden", shot->Settings()));
    // Placed in the hidden folder without setting the flag here. The file is edited below so that
    // the folder is the only mark left.
    folderHidden->SetParentFolderID(ledra::BinFolder::HiddenFolderID());
    const QString path = File("other.zavpx");
    ASSERT_TRUE(ProjectIO::SaveProject(kEdition, path, project, 2, QString(), QString(), false));
    // The hidden folder alone must decide for the second one: drop its flag element.
    QDomDocument dom = ReadDom(path);
    // This list is live and follows changes to the document. Removing "IsHidden" elements does not
    // alter the "Name" elements, so the index stays valid during the loop.
    QDomNodeList names = dom.elementsByTagName("Name");
    for (int i = 0; i < names.size(); ++i) {
        const QDomElement name = names.at(i).toElement();
        if (name.text() == "Folder hidden")
            name.parentNode().removeChild(name.parentNode().firstChildElement("IsHidden"));
    }
    WriteDom(path, dom);

    // The same file goes through the quick reader and the full one, and the loop below holds both
    // to the same result.
    std::vector<ProjectIO::CompositeShotData> fast;
    std::vector<ProjectIO::CompositeShotData> full;
    QString error;
    // Starts as true, so the check after the call shows that the reader really cleared it.
    bool malformed = true;
    ASSERT_TRUE(ProjectIO::ReadProjectAssets(path, fast, error, malformed)) << error.toStdString();
    EXPECT_FALSE(malformed);
    ASSERT_TRUE(ProjectIO::ListCompositeShots(path, full, error)) << error.toStdString();
    for (const auto* list : {&fast, &full}) {
        std::vector<QString> listed;
        for (const auto& entry : *list)
            listed.push_back(entry.name);
        // Neither of the two hidden shots is listed, and assets that are not composite shots do
        // not appear either.
        EXPECT_EQ(listed, (std::vector<QString>{"Inner", "Shot"}));
        EXPECT_EQ(list->back().width, 1280);
        // A listing keeps the identifiers of the file, because LoadProject is told by them which
        // shots to take. New identifiers are given only when assets are loaded.
        EXPECT_EQ(list->back().id, shot->ID());
        EXPECT_TRUE(list->back().selected);
    }

    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    QString warning;
    // Asks for one shot and gets what it uses as well. Unlike a plain shot file, a project file
    // also holds the sound of Inner, so sound.wav comes along.
    ASSERT_TRUE(ProjectIO::LoadProject(path, document, {shot->ID()}, assets, error, warning)) << error.toStdString();
    // A set of names, so the two still.png assets become one entry. "Flagged" and "Folder hidden"
    // must be missing, since the chosen shot does not use them.
    std::set<std::wstring> names2;
    for (const auto& asset : assets) {
        names2.insert(asset->Name());
        EXPECT_EQ(project->Assets().GetByID(asset->ID()), nullptr) << "imported assets get fresh identifiers";
    }
    EXPECT_EQ(names2,
              (std::set<std::wstring>{L"clip.mp4", L"still.png", L"Inner", L"sound.wav", L"robot.fbx", L"walk.fbx",
                                      L"Shot"}));
    const auto imported = std::static_pointer_cast<ledra::CompositionAsset>(ByName(assets, L"Shot"));
    std::vector<qvtl::QvID> refs;
    std::vector<qvtl::QvID> groups;
    // Checks what the names cannot show: the layers must point at the new assets and not at
    // identifiers from the file.
    References(*imported, refs, groups);
    for (const qvtl::QvID& id : refs) {
        bool own = false;
        for (const auto& asset : assets)
            own = own || asset->ID() == id;
        EXPECT_TRUE(own) << "a layer names an asset outside the import";
    }

    // Damage after the listed part still makes the fast listing fail as malformed.
    QByteArray whole = Read(path);
    // Drops the last 30 bytes, which lie after the asset list. A reader that stopped at the end of
    // that list would miss the damage.
    zdtest::WriteFile(path, whole.left(whole.size() - 30));
    EXPECT_FALSE(ProjectIO::ReadProjectAssets(path, fast, error, malformed));
    EXPECT_TRUE(malformed);
    // For malformed XML the quick reader sets the flag and leaves the text empty, so the caller
    // has to look at both.
    EXPECT_TRUE(error.isEmpty());
    // The list still held the two shots from the first reading, so this also shows that a failure
    // clears it.
    EXPECT_TRUE(fast.empty());

    // A broken file is told, not thrown.
    zdtest::WriteFile(path, "<ZavoraDazezovProject><Project><AssetList>");
    EXPECT_FALSE(ProjectIO::ReadProjectAssets(path, fast, error, malformed));
    EXPECT_TRUE(malformed);
    EXPECT_FALSE(ProjectIO::ListCompositeShots(path, full, error));
    // Given the same broken file, the full reader does supply a text for the user.
    EXPECT_EQ(error, "Zavora Dazezov cannot open 'other.zavpx'.\n\nThe contents of the file cannot be read.");
}

TEST_F(CompositeShotTest, AProjectReferenceFileListsAndImportsNothing)
{
    const QString path = File("reference.zavpx");
    zdtest::WriteFile(path,
                      "<?xml version=\"1.0\"?><ZavoraDazezovProject Version=\"0\"><ProjectRef><Media>"
                      "<Filename>clip.mp4</Filename></Media></ProjectRef></ZavoraDazezovProject>");
    // The list starts with one entry and the flag as true, so the checks show that the reader
    // resets both even when it finds nothing.
    std::vector<ProjectIO::CompositeShotData> list{{}};
    QString error;
    bool malformed = true;
    EXPECT_TRUE(ProjectIO::ReadProjectAssets(path, list, error, malformed));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(malformed);
    // Puts an entry back, because the first reader emptied the list and the second must do so by
    // itself.
    list.resize(1);
    EXPECT_TRUE(ProjectIO::ListCompositeShots(path, list, error));
    EXPECT_TRUE(list.empty());
    // Holds an asset beforehand for the same reason. The requested shot is not in the file, yet
    // the load succeeds with an empty result.
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets{media};
    QString warning;
    EXPECT_TRUE(ProjectIO::LoadProject(path, document, {shot->ID()}, assets, error, warning));
    EXPECT_TRUE(assets.empty());

    // Neither "Project" nor "ProjectRef": unreadable, through every reader.
    zdtest::WriteFile(path, "<ZavoraDazezovProject><Other/></ZavoraDazezovProject>");
    EXPECT_FALSE(ProjectIO::ReadProjectAssets(path, list, error, malformed));
    // The XML is well formed here and only its content is wrong. The flag therefore stays false
    // and the text is set, the reverse of what a cut-off file gives.
    EXPECT_FALSE(malformed);
    EXPECT_EQ(error, "Zavora Dazezov cannot open 'reference.zavpx'.\n\nThe contents of the file cannot be read.");
    EXPECT_FALSE(ProjectIO::ListCompositeShots(path, list, error));
    EXPECT_FALSE(ProjectIO::LoadProject(path, document, {shot->ID()}, assets, error, warning));
    EXPECT_EQ(error, "Zavora Dazezov cannot open 'reference.zavpx'.\n\nThe contents of the file cannot be read.");
}

TEST_F(CompositeShotTest, DamagedProjectFilesListAndImportWithTheirOwnTextsOnly)
{
    const QString seedPath = File("seed.zavpx");
    ASSERT_TRUE(ProjectIO::SaveProject(kEdition, seedPath, project, 2, QString(), QString(), false));
    // Among the values is a well-formed identifier, so references can break while the XML and its
    // formats stay valid.
    const zdtest::XmlMutator mutator(QString::fromUtf8(Read(seedPath)),
                                     {"", "-1", "abc", "1", "not-an-id", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
                                     "Version");
    std::mt19937 random(18122026);
    const QString path = File("damaged.zavpx");
    int failedImports = 0;
    for (int i = 0; i < 140; ++i) {
        // All cases use one path, so each reader must take what the file holds now and nothing
        // remembered from the case before.
        zdtest::WriteFile(path, mutator.Mutate(random, i % zdtest::XmlMutator::KindCount).toUtf8());
        std::vector<ProjectIO::CompositeShotData> list;
        QString error;
        bool malformed = false;
        if (!ProjectIO::ReadProjectAssets(path, list, error, malformed)) {
            EXPECT_TRUE(list.empty()) << "case " << i;
            // A failure is reported in one of two ways: as malformed with an empty text, or with
            // one of the known import texts.
            EXPECT_TRUE(malformed ? error.isEmpty() : IsImportText(error, "damaged.zavpx")) << "case " << i;
        }
        // Uses the list again as the quick reader left it. If this reader fails where the first
        // succeeded, it has to clear those entries itself.
        if (!ProjectIO::ListCompositeShots(path, list, error)) {
            EXPECT_TRUE(list.empty()) << "case " << i;
            EXPECT_TRUE(IsImportText(error, "damaged.zavpx")) << "case " << i << ": " << error.toStdString();
        }
        std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
        QString warning;
        // Damage in a part the chosen shot does not need may let the load succeed, so only
        // failures are checked and counted.
        if (!ProjectIO::LoadProject(path, document, {shot->ID()}, assets, error, warning)) {
            ++failedImports;
            EXPECT_TRUE(assets.empty()) << "case " << i;
            EXPECT_TRUE(IsImportText(error, "damaged.zavpx")) << "case " << i << ": " << error.toStdString();
        }
    }
    // Makes sure that enough cases reached the checks above; with no failed import the loop would
    // prove little.
    EXPECT_GT(failedImports, 10);
}

TEST_F(CompositeShotTest, AnImportAfterAListingReadsTheFileAsItIsThen)
{
    const QString path = File("listed.zavpx");
    ASSERT_TRUE(ProjectIO::SaveProject(kEdition, path, project, 2, QString(), QString(), false));
    const QByteArray saved = Read(path);
    QByteArray renamed = saved;
    // Only the name changes. The identifier stays, so asking for the original shot still finds the
    // renamed one.
    renamed.replace("<Name>Shot</Name>", "<Name>Renamed shot</Name>");
    // If the text were not found, replace() would change nothing and the later steps would compare
    // the file with itself.
    ASSERT_NE(renamed, saved);

    // Only returns the names; the test looks at how a listing affects the load that follows it.
    const auto list = [&path] {
        std::vector<ProjectIO::CompositeShotData> shots;
        QString error;
        bool malformed = true;
        EXPECT_TRUE(ProjectIO::ReadProjectAssets(path, shots, error, malformed)) << error.toStdString();
        std::vector<QString> names;
        for (const auto& entry : shots)
            names.push_back(entry.name);
        return names;
    };
    // The imported shot's name, and whether every asset its layers name came with it under a
    // fresh identifier; an empty name when the load failed (its text in `error`).
    QString error;
    // Captures by reference, so the text of a failed load is still in `error` when the last check
    // reads it.
    const auto load = [&] {
        std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
        QString warning;
        if (!ProjectIO::LoadProject(path, document, {shot->ID()}, assets, error, warning))
            return std::wstring();
        // Tries the old name and then the new one, so that the returned name tells which state of
        // the file was read.
        auto imported = std::static_pointer_cast<ledra::CompositionAsset>(ByName(assets, L"Shot"));
        if (!imported)
            imported = std::static_pointer_cast<ledra::CompositionAsset>(ByName(assets, L"Renamed shot"));
        EXPECT_NE(imported, nullptr);
        if (!imported)
            return std::wstring();
        std::vector<qvtl::QvID> refs;
        std::vector<qvtl::QvID> groups;
        References(*imported, refs, groups);
        // Without any reference the loop below would pass without checking anything.
        EXPECT_FALSE(refs.empty());
        for (const qvtl::QvID& id : refs) {
            EXPECT_EQ(project->Assets().GetByID(id), nullptr) << "a layer names an asset of the open project";
            bool own = false;
            for (const auto& asset : assets)
                own = own || asset->ID() == id;
            EXPECT_TRUE(own) << "a layer names an asset outside the import";
        }
        return imported->Name();
    };

    // Listed, then loaded twice: the same shot both times, each with its own references.
    EXPECT_EQ(list(), (std::vector<QString>{"Inner", "Shot"}));
    EXPECT_EQ(load(), L"Shot");
    EXPECT_EQ(load(), L"Shot");

    // The file changed after the listing: the import reads what it holds now.
    EXPECT_EQ(list(), (std::vector<QString>{"Inner", "Shot"}));
    // Written between the listing and the load. An import that reused what the listing had read
    // would still return "Shot".
    zdtest::WriteFile(path, renamed);
    EXPECT_EQ(load(), L"Renamed shot");

    // The file went after the listing: the import says so.
    EXPECT_EQ(list(), (std::vector<QString>{"Inner", "Renamed shot"}));
    // Must succeed, or the load below would find the file and return its name.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(load(), L"");
    // The path is shown whole and with the separators of the platform, unlike the "cannot open"
    // texts, which give the file name only.
    EXPECT_EQ(error, "Zavora Dazezov cannot find the file:\n\n" + QDir::toNativeSeparators(path));
}
