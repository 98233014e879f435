/*
 * Reads compositions and their assets from composite-shot and project files and hands them out as
 * new objects. Each element under `Assets` is read into an object and copied; one map per import
 * leads from the identifiers in the file to those of the copies, and composition elements are
 * rewritten through it. Listing a project's shots can leave the parsed tree in a single slot
 * behind a mutex, which the next project load takes instead of reading the file again. Errors
 * thrown on the way become an error text in the outer functions, and results are handed out after
 * the last check.
 */
#include "projectio/CompositeShotImport.h"

#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlText.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectIO.h"
#include "projectio/ProjectPaths.h"
#include "projectio/ProjectUtilities.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace kesp::ui::common::ProjectIO {
namespace {

using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;
using AssetVector = std::vector<AssetPtr>;

constexpr unsigned kCompositeShotVersion = 1;

// The exception is meant for the catch blocks of the import and listing functions, which turn it
// into their `errorText`.
[[noreturn]] void Fail(int code, const char* text) { throw ledra::XmlParseException(code, text); }

/// The services an import reads with.
struct ImportServices {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::AbstractMediaBackend> media;
    std::shared_ptr<ledra::AbstractPluginManager> plugins;
};

/// What tells one state of a file from another without reading it: its size and its times.
struct FileStamp {
    QString path;
    // -1 marks the stamp of something that is no file; an empty file has size 0 and still counts
    // as one.
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;

    static FileStamp Of(const QString& path)
    {
        const QFileInfo info(path);
        FileStamp stamp;
        if (!info.isFile())
            return stamp;
        // The absolute path makes a relative and an absolute spelling of the same file compare
        // equal.
        stamp.path = info.absoluteFilePath();
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        // Setting a file's modification time back after a write still moves this time on systems
        // that record it, so such a change is noticed too.
        stamp.changed = info.metadataChangeTime();
        return stamp;
    }
    bool IsFile() const { return size >= 0; }
    bool operator==(const FileStamp& other) const
    {
        // A stamp without a file equals nothing, not even another such stamp, so a file that is
        // gone cannot match a kept tree.
        return IsFile() && path == other.path && size == other.size && modified == other.modified
            && changed == other.changed;
    }
};

/// The project file the last listing read, kept for the import that follows it, so that listing
/// a project's shots and importing some of them reads the file once. The first load of the same
/// file takes it while the file's stamp is the one it had before the listing read it; a load
/// changes the tree it reads, so a kept tree serves one load only.
class ListedProject {
public:
    static ListedProject& Instance()
    {
        // Created at the first call, which C++ makes thread-safe, and alive until the program
        // ends; a kept tree therefore stays in memory until it is taken, forgotten or replaced.
        static ListedProject listed;
        return listed;
    }
    void Keep(const FileStamp& stamp, const ledra::XmlDocument& document)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stamp = stamp;
        m_document = document;
    }
    /// True, with the kept tree in `document`, when it was read from the file `path` is now.
    bool Take(const QString& path, ledra::XmlDocument& document)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An empty slot is answered without touching the file system.
        if (!m_stamp.IsFile())
            return false;
        const bool same = FileStamp::Of(path) == m_stamp;
        if (same)
            document = m_document;
        // The slot is emptied whatever the comparison gave: after a match because the load will
        // change the tree, after a mismatch because the tree is no longer the one wanted. Asking
        // for a different path thus drops the kept tree as well.
        ForgetLocked();
        return same;
    }
    void Forget()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ForgetLocked();
    }

private:
    // The caller must hold `m_mutex`. `Take` uses this and not `Forget`, because `std::mutex` is
    // not recursive and must not be locked twice by one thread.
    void ForgetLocked()
    {
        m_stamp = FileStamp();
        m_document = ledra::XmlDocument();
    }

    std::mutex m_mutex;
    FileStamp m_stamp;
    ledra::XmlDocument m_document;
};

// Fills in what there is: no document leaves all three pointers null, and a project without a
// media manager leaves `media` null. The code that uses them has to allow for that.
ImportServices ServicesOf(const std::shared_ptr<KespDocument>& document)
{
    ImportServices services;
    if (!document)
        return services;
    services.project = document->Project();
    services.plugins = document->PluginManager();
    if (services.project && services.project->MediaManager())
        services.media = services.project->MediaManager()->Backend();
    return services;
}

// Imported compositions take the audio rate of the project's sequence; without a project or a
// sequence the caller's value, the composition's own rate, stays.
ledra::AudioSamplingRate ProjectSampleRate(const ImportServices& services, ledra::AudioSamplingRate fallback)
{
    if (services.project && services.project->Sequence())
        return services.project->Sequence()->Settings().AudioSampleRate();
    return fallback;
}

// Does nothing for a null asset, for one that is not media or when there is no media manager, so
// callers pass on whatever they have just made.
void AdoptMedia(const ImportServices& services, const AssetPtr& asset)
{
    if (asset && asset->Type() == ledra::AssetType_Media && services.project && services.project->MediaManager())
        services.project->MediaManager()->Adopt(std::static_pointer_cast<ledra::MediaAsset>(asset));
}

/// The steps that end every import: folder image sequences are pointed at their first file and
/// the 3D model instances get their material overrides.
void FinishImportedAssets(const AssetVector& assets, const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    // A temporary list holding just this import's assets, since the material override step below
    // works on an `AssetList`. All assets go into it; the relinking in the loop concerns media
    // alone.
    ledra::AssetList list;
    for (const AssetPtr& asset : assets) {
        list.All().PushBack(asset);
        if (asset->Type() != ledra::AssetType_Media)
            continue;
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        const ledra::MediaPath path = MediaHandler::FolderSequencePath(media);
        // An empty path means there is nothing to point anew, and the media keeps the path it was
        // read with.
        if (!path.IsEmpty())
            media->Relink(path.PathName(), path.LastPathName());
    }
    ProjectUtilities::UpdateModel3DMaterialOverrides(list, composition);
}

// Failures leave in two ways. A file that is missing or cannot be opened sets `errorText` and
// comes back as the return value, which the caller has to test; other failures throw and get their
// text in the caller's catch block.
int ReadFileOrFail(ledra::XmlDocument& document, const QString& path, FileContext context, QString& errorText,
                   const char* unreadable)
{
    const int read = document.ReadFile(path);
    switch (read) {
    case ledra::XmlDocument::ReadOk: break;
    case ledra::XmlDocument::FileMissing: errorText = ErrorText(FailureKind::FileNotFound, context, path); break;
    case ledra::XmlDocument::FileNotOpened: errorText = ErrorText(FailureKind::FileNotReadable, context, path); break;
    default: Fail(ledra::XmlParseException::UnreadableDocument, unreadable);
    }
    return read;
}

// Asset references and placeholder layers.

QString ChildText(const ledra::XmlNode& element, const QString& name)
{
    const ledra::XmlNode child = element.ChildNode(name);
    ExpectNode(child, name);
    return child.Text();
}

qvtl::QvID ChildID(const ledra::XmlNode& element, const QString& name)
{
    return qvtl::QvID(ChildText(element, name).toStdString().c_str());
}

int ChildInt(const ledra::XmlNode& element, const QString& name)
{
    bool ok = false;
    const int value = ChildText(element, name).toInt(&ok, 10);
    // `toInt` takes the whole text or fails, so "12px" and an empty element are refused rather
    // than read as 12 or 0.
    if (!ok)
        Fail(ledra::XmlParseException::InvalidValue, "Expected: a whole number");
    return value;
}

// Makes the asset from the element's name. Whatever is neither `Media` nor `ImageSequence` is read
// as a solid, so a new kind added to the loop in `ReadAssetRefs` needs a branch of its own here.
AssetPtr CreateReferencedAsset(const ledra::XmlNode& reference)
{
    const QString kind = reference.Name();
    if (kind == QLatin1String("Media")) {
        const std::wstring file = ChildText(reference, QStringLiteral("Filename")).toStdWString();
        auto media = ledra::MediaAsset::Create(file);
        media->SetName(QFileInfo(QString::fromStdWString(file)).fileName().toStdWString());
        return media;
    }
    if (kind == QLatin1String("ImageSequence")) {
        const std::wstring first = ChildText(reference, QStringLiteral("Filename")).toStdWString();
        const ledra::XmlNode last = reference.ChildNode(QStringLiteral("LastFilename"));
        // The last file name is optional; without the element an empty one is passed on.
        auto media = ledra::MediaAsset::Create(first, last.IsNull() ? std::wstring() : last.Text().toStdWString());
        media->SetName(QFileInfo(QString::fromStdWString(first)).fileName().toStdWString());
        return media;
    }
    const ledra::XmlNode color = reference.ChildNode(QStringLiteral("Color"));
    ExpectNode(color, QStringLiteral("Color"));
    // `toFloat` gives 0 for a text that is no number, so a broken channel does not stop the
    // import.
    auto channel = [&](const char* name) { return color.Attribute(QLatin1String(name)).toFloat(); };
    return ledra::SolidAsset::Create(ChildText(reference, QStringLiteral("Name")).toStdWString(),
                                     ledra::KespColor(channel("R"), channel("G"), channel("B"), channel("A"), false),
                                     ChildInt(reference, QStringLiteral("Width")),
                                     ChildInt(reference, QStringLiteral("Height")), 1.0);
}

/// Reads the references of an "AssetRefs" element, in the order Media, ImageSequence, Solid.
void ReadAssetRefs(const QString& path, ledra::XmlDocument& document, const ledra::XmlNode& refs,
                   const ImportServices& services, std::unordered_map<qvtl::QvID, AssetPtr>& references,
                   AssetVector& assets)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const char* kind : {"Media", "ImageSequence", "Solid"}) {
        for (ledra::XmlNode reference = refs.ChildNode(QLatin1String(kind)); !reference.IsNull();
             reference = reference.NextSiblingNode(QLatin1String(kind))) {
            // Has to come before the asset is made, because `CreateReferencedAsset` reads the
            // `Filename` element rewritten here.
            if (qstrcmp(kind, "Media") == 0)
                RewritePathElement(folder, PathRewriteMode::Resolve, QStringLiteral("Filename"), document, reference);
            const qvtl::QvID id = ChildID(reference, QStringLiteral("ID"));
            AssetPtr asset = CreateReferencedAsset(reference);
            AdoptMedia(services, asset);
            // The key is the ID written in the file, not the new asset's own;
            // `CreatePlaceholderLayer` swaps the one for the other. When an ID repeats, the later
            // asset takes the key and both stay in `assets`.
            references[id] = asset;
            assets.push_back(asset);
        }
    }
}

struct Placeholder {
    int position = 0;
    ledra::XmlDocument element; ///< a copy of the placeholder element as its own document
};

/// Takes the placeholder layers out of "Layers", each with its position among all layers.
std::vector<std::unique_ptr<Placeholder>> ExtractRefLayers(ledra::XmlNode layers)
{
    std::vector<std::unique_ptr<Placeholder>> placeholders;
    std::vector<ledra::XmlNode> found;
    int position = 0;
    // The position counts all layers, placeholders or not. Of the layers [a, ref1, b, ref2] the
    // placeholders get 1 and 3, and [a, b] stays behind. Putting them back in this order gives [a,
    // ref1, b] and then [a, ref1, b, ref2], so the list has to stay ascending.
    for (ledra::XmlNode layer = layers.FirstChildNode(); !layer.IsNull(); layer = layer.NextSiblingNode(), ++position) {
        const QString name = layer.Name();
        if (name != QLatin1String("AssetRefLayer") && name != QLatin1String("TextRefLayer"))
            continue;
        auto placeholder = std::make_unique<Placeholder>();
        placeholder->position = position;
        placeholder->element.AppendRootElementNode(name);
        for (ledra::XmlNode child = layer.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
            placeholder->element.RootElementNode().AppendChildNode(child);
        placeholders.push_back(std::move(placeholder));
        found.push_back(layer);
    }
    // The layers are removed after the walk, because a node taken out during it could no longer
    // lead to its next sibling.
    for (const ledra::XmlNode& layer : found)
        layers.RemoveChildNode(layer);
    return placeholders;
}

/// The ordinary layer a placeholder stands for.
ledra::LayerPtr CreatePlaceholderLayer(const Placeholder& placeholder,
                                       const std::unordered_map<qvtl::QvID, AssetPtr>& references,
                                       const std::shared_ptr<ledra::AbstractPluginManager>& plugins)
{
    const ledra::XmlNode source = placeholder.element.RootElementNode();
    const bool assetLayer = source.Name() == QLatin1String("AssetRefLayer");
    // The ordinary layer is built as XML first: an element with the ordinary name receives the
    // placeholder's children, so the usual layer reader can be used for it.
    ledra::XmlDocument layerDocument;
    ledra::XmlNode layer =
        layerDocument.AppendRootElementNode(assetLayer ? QStringLiteral("AssetLayer") : QStringLiteral("TextLayer"));
    for (ledra::XmlNode child = source.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        layer.AppendChildNode(child);
    if (assetLayer) {
        const auto reference = references.find(ChildID(layer, QStringLiteral("AssetID")));
        // A layer that names an unknown reference fails the whole import; it is not left out
        // quietly.
        if (reference == references.end())
            Fail(ledra::XmlParseException::MissingElement, "No corresponding asset for this layer.");
        // Replaces the reference ID of the file with the identifier of the asset made for it,
        // which is the one the layer must hold from now on.
        layer.RemoveChildNode(layer.ChildNode(QStringLiteral("AssetID")));
        layer.AppendTextElementNode(QStringLiteral("AssetID"),
                                    QString::fromStdString(reference->second->ID().ToStdString()));
    }
    return ledra::AbstractLayer::CreateFromXml(layer, plugins);
}

// Listing project files.

bool IsHiddenFolder(const QString& parentFolderId)
{
    return qvtl::QvID(parentFolderId.toStdString().c_str()) == ledra::BinFolder::HiddenFolderID();
}

/// The asset identifiers an asset layer or a 3D model layer of a composition element names.
void CollectUsedIDs(const ledra::XmlNode& composition, std::vector<QString>& ids)
{
    const ledra::XmlNode layers = composition.ChildNode(QStringLiteral("Layers"));
    for (ledra::XmlNode layer = layers.IsNull() ? ledra::XmlNode() : layers.FirstChildNode(); !layer.IsNull();
         layer = layer.NextSiblingNode()) {
        if (layer.Name() == QLatin1String("AssetLayer")) {
            ids.push_back(layer.ChildNode(QStringLiteral("AssetID")).Text());
            continue;
        }
        if (layer.Name() != QLatin1String("Model3DLayer"))
            continue;
        const ledra::XmlNode instances = layer.ChildNode(QStringLiteral("Model3DAssetInstances"));
        for (ledra::XmlNode instance = instances.IsNull() ? ledra::XmlNode() : instances.FirstChildNode();
             !instance.IsNull(); instance = instance.NextSiblingNode()) {
            ids.push_back(instance.ChildNode(QStringLiteral("AssetID")).Text());
            const ledra::XmlNode animations = instance.ChildNode(QStringLiteral("AnimationInstances"));
            for (ledra::XmlNode animation = animations.IsNull() ? ledra::XmlNode() : animations.FirstChildNode();
                 !animation.IsNull(); animation = animation.NextSiblingNode())
                ids.push_back(animation.ChildNode(QStringLiteral("AssetID")).Text());
        }
    }
}

/// The elements of the chosen compositions and of every asset they use, nested compositions
/// followed, in the order of the project's asset list.
std::vector<ledra::XmlNode> AssetNodesForCompositionAssetIDs(const ledra::XmlNode& projectElement,
                                                             const std::list<qvtl::QvID>& compositionIds)
{
    const ledra::XmlNode assetList = projectElement.ChildNode(QStringLiteral("AssetList"));
    ExpectNode(assetList, QStringLiteral("AssetList"));
    const ledra::XmlNode assets = assetList.ChildNode(QStringLiteral("Assets"));
    ExpectNode(assets, QStringLiteral("Assets"));
    std::map<QString, ledra::XmlNode> byId;
    std::vector<std::pair<QString, ledra::XmlNode>> ordered;
    for (ledra::XmlNode asset = assets.FirstChildNode(); !asset.IsNull(); asset = asset.NextSiblingNode()) {
        // Identifiers are compared as lower-case text on all sides, so a reference that differs
        // from the asset's `ID` in letter case alone still finds it.
        const QString id = asset.ChildNode(QStringLiteral("ID")).Text().toLower();
        // `emplace` keeps the first element of an identifier that occurs twice, while `ordered`
        // holds both.
        byId.emplace(id, asset);
        ordered.emplace_back(id, asset);
    }
    std::set<QString> wanted;
    std::vector<QString> queue;
    for (const qvtl::QvID& id : compositionIds)
        queue.push_back(QString::fromStdString(id.ToStdString()).toLower());
    // Follows references with a work list instead of recursion. If shot C uses clip m and shot D,
    // then C is taken out, m and D are added, and each is looked up in turn. An identifier goes
    // through once, as `wanted` refuses it the second time, so compositions that use each other
    // still come to an end; identifiers the project does not list are passed over.
    while (!queue.empty()) {
        const QString id = queue.back().toLower();
        queue.pop_back();
        const auto found = byId.find(id);
        if (found == byId.end() || !wanted.insert(id).second)
            continue;
        if (found->second.Name() == QLatin1String("CompositionAsset"))
            CollectUsedIDs(found->second, queue);
    }
    std::vector<ledra::XmlNode> nodes;
    // Going through `ordered` restores the file's order, which the work list does not keep. An
    // identifier that occurs twice yields both elements; `ReadAsset` drops the second.
    for (const auto& [id, node] : ordered) {
        if (wanted.count(id))
            nodes.push_back(node);
    }
    return nodes;
}

} // namespace

// The direction matters: the key is the identifier as read from the file, the value that of the
// copy which is handed out.
void MapCopiedAsset(IDMap& idMap, const ledra::AbstractAsset& asset, const ledra::AbstractAsset& duplicate)
{
    idMap[asset.ID()] = duplicate.ID();
}

// Pairs the groups of a model with those of its copy by their place in the tree, which relies on
// the copy keeping the order of the children. Group identifiers share the map with asset
// identifiers and are looked up by `RemapTransformNode`. Where the lists differ in length, the
// surplus groups are not mapped.
void MapGroupIDs(IDMap& idMap, const ledra::Model3DGroup& group, const ledra::Model3DGroup& duplicate)
{
    idMap[group.ID()] = duplicate.ID();
    const auto& children = group.ChildGroups();
    const auto& copies = duplicate.ChildGroups();
    for (std::size_t i = 0; i < children.size() && i < copies.size(); ++i) {
        if (children[i] && copies[i])
            MapGroupIDs(idMap, *children[i], *copies[i]);
    }
}

void RemapIDElement(const IDMap& idMap, const QString& name, ledra::XmlDocument& document, ledra::XmlNode parent)
{
    (void)document;
    const ledra::XmlNode child = parent.ChildNode(name);
    ExpectNode(child, name);
    // The identifier is taken out as a value before the element that holds it is removed below.
    const qvtl::QvID id(child.Text().toStdString().c_str());
    const auto mapped = idMap.find(id);
    // An identifier that is not a key is left as it is: it names something that has not been read
    // in this import. Identifiers already replaced are values and not keys, so a second pass over
    // the same composition, as in `LoadProject`, changes just what the first could not.
    if (mapped == idMap.end())
        return;
    parent.RemoveChildNode(child);
    parent.AppendTextElementNode(name, QString::fromStdString(mapped->second.ToStdString()));
}

void RemapTransformNode(const IDMap& idMap, ledra::XmlDocument& document, ledra::XmlNode node)
{
    ExpectNodeName(node, QStringLiteral("Model3DTransformNode"));
    // A transform belongs to a group of the model. As the instance will use the copied model, the
    // transform has to name the copy's group, at each level of the tree.
    RemapIDElement(idMap, QStringLiteral("GroupID"), document, node);
    const ledra::XmlNode children = node.ChildNode(QStringLiteral("ChildNodes"));
    ExpectNode(children, QStringLiteral("ChildNodes"));
    for (ledra::XmlNode child = children.ChildNode(QStringLiteral("Model3DTransformNode")); !child.IsNull();
         child = child.NextSiblingNode(QStringLiteral("Model3DTransformNode")))
        RemapTransformNode(idMap, document, child);
}

// Points a composition element at the copies made by this import, changing the tree in place.
// Asset layers and 3D model layers are the two kinds handled; other layers are passed over.
// `Layers`, the model instances and their transform node are put to `ExpectNode`, whereas
// animations and overridden materials may be absent.
void RemapCompositionIDs(const IDMap& idMap, ledra::XmlDocument& document, ledra::XmlNode element)
{
    ExpectNodeName(element, QStringLiteral("CompositionAsset"));
    const ledra::XmlNode layers = element.ChildNode(QStringLiteral("Layers"));
    ExpectNode(layers, QStringLiteral("Layers"));
    for (ledra::XmlNode layer = layers.FirstChildNode(); !layer.IsNull(); layer = layer.NextSiblingNode()) {
        if (layer.Name() == QLatin1String("AssetLayer")) {
            RemapIDElement(idMap, QStringLiteral("AssetID"), document, layer);
            continue;
        }
        if (layer.Name() != QLatin1String("Model3DLayer"))
            continue;
        const ledra::XmlNode instances = layer.ChildNode(QStringLiteral("Model3DAssetInstances"));
        ExpectNode(instances, QStringLiteral("Model3DAssetInstances"));
        for (ledra::XmlNode instance = instances.ChildNode(QStringLiteral("Model3DAssetInstance")); !instance.IsNull();
             instance = instance.NextSiblingNode(QStringLiteral("Model3DAssetInstance"))) {
            RemapIDElement(idMap, QStringLiteral("AssetID"), document, instance);
            const ledra::XmlNode node = instance.ChildNode(QStringLiteral("Model3DTransformNode"));
            ExpectNode(node, QStringLiteral("Model3DTransformNode"));
            RemapTransformNode(idMap, document, node);
            const ledra::XmlNode animations = instance.ChildNode(QStringLiteral("AnimationInstances"));
            for (ledra::XmlNode animation = animations.IsNull()
                     ? ledra::XmlNode()
                     : animations.ChildNode(QStringLiteral("Model3DAnimationAssetInstance"));
                 !animation.IsNull();
                 animation = animation.NextSiblingNode(QStringLiteral("Model3DAnimationAssetInstance")))
                RemapIDElement(idMap, QStringLiteral("AssetID"), document, animation);
            // A material override names its model too; left alone it would point at the model of
            // the file instead of this import's copy.
            const ledra::XmlNode overrides = instance.ChildNode(QStringLiteral("OverriddenMaterials"));
            for (ledra::XmlNode override = overrides.IsNull()
                     ? ledra::XmlNode()
                     : overrides.ChildNode(QStringLiteral("Model3DMaterialOverride"));
                 !override.IsNull(); override = override.NextSiblingNode(QStringLiteral("Model3DMaterialOverride")))
                RemapIDElement(idMap, QStringLiteral("Model3DAssetID"), document, override);
        }
    }
}

// Turns one asset element into the copy that the import hands out and records both identifiers.
// The element is changed in place on the way, its paths and, for a composition, its identifiers,
// so the tree cannot serve a second import. `idMap` must be the same object for all the assets of
// one import. The result is null for a repeated asset, which callers skip.
std::shared_ptr<ledra::AbstractAsset> ReadAsset(const QString& path, ledra::XmlDocument& fileDocument,
                                                ledra::XmlNode element, const std::shared_ptr<KespDocument>& document,
                                                IDMap& idMap)
{
    // Paths and identifiers are put right in the XML, before the object is created from it, so
    // that the object starts out with the final values.
    RewriteAssetPaths(PathRewriteMode::Resolve, path, fileDocument, element);
    // With an empty map there is nothing to replace, as for the first asset of an import.
    if (element.Name() == QLatin1String("CompositionAsset") && !idMap.empty())
        RemapCompositionIDs(idMap, fileDocument, element);
    const ImportServices services = ServicesOf(document);
    const AssetPtr asset = ledra::AbstractAsset::CreateFromXml(element, services.media, services.plugins, nullptr,
                                                               ledra::CreationOption_Detached);
    // The map's keys are the identifiers read so far, so a hit means that the file holds this
    // asset twice. The first one stays.
    if (idMap.count(asset->ID()))
        return nullptr;
    const AssetPtr duplicate = asset->Copy(services.media, 0);
    MapCopiedAsset(idMap, *asset, *duplicate);
    if (asset->Type() == ledra::AssetType_Model3D) {
        // Compositions refer to the groups inside a model as well, so these need entries of their
        // own next to the one for the model.
        const auto& group = std::static_pointer_cast<ledra::Model3DAsset>(asset)->RootGroup();
        const auto& copy = std::static_pointer_cast<ledra::Model3DAsset>(duplicate)->RootGroup();
        if (group && copy)
            MapGroupIDs(idMap, *group, *copy);
    }
    // The copy is adopted and not the asset it was made from, which is dropped when this function
    // returns.
    AdoptMedia(services, duplicate);
    return duplicate;
}

// Builds one composition from a composite-shot file, in a fixed order: the assets first, as they
// fill the identifier map, then the composition's identifiers, the references, and last the
// layers. `composition` and `assets` are emptied at the start and filled at the end, so after a
// failure they are null and empty.
bool ImportCompositeShot(const QString& path, const std::shared_ptr<KespDocument>& document,
                         std::shared_ptr<ledra::CompositionAsset>& composition,
                         std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QString& errorText,
                         QString& warningText)
{
    constexpr FileContext context = FileContext::ImportingCompositeShot;
    composition.reset();
    assets.clear();
    const ImportServices services = ServicesOf(document);
    // Plugins have to be loaded before layers are created with them. Clearing the list of missing
    // ones here makes the test at the end speak of this import and not of an earlier one.
    WaitForPluginLoading(services.plugins);
    if (services.plugins)
        services.plugins->ClearMissingPlugins();
    std::shared_ptr<ledra::CompositionAsset> result;
    AssetVector imported;
    try {
        ledra::XmlDocument file;
        if (ReadFileOrFail(file, path, context, errorText, "Failed to load composite shot file.")
            != ledra::XmlDocument::ReadOk)
            return false;
        const ledra::XmlNode root = file.RootElementNode();
        // The root's name is compared without regard to letter case.
        if (root.IsNull() || root.Name().compare(QLatin1String("KespCompositeShot"), Qt::CaseInsensitive) != 0)
            Fail(ledra::XmlParseException::UnreadableDocument, "Invalid composite shot root node.");
        // A file without a `Version` attribute is read without these checks; from version 1 on,
        // both application attributes have to be there.
        if (root.HasAttribute(QStringLiteral("Version"))
            && ReadVersion(root, kCompositeShotVersion, QStringLiteral("Version")) >= 1) {
            for (const char* attribute : {"AppVersion", "AppEdition"}) {
                if (!root.HasAttribute(QLatin1String(attribute)))
                    throw ledra::XmlParseException(ledra::XmlParseException::MissingAttribute,
                                                   std::string("Expected:") + attribute);
            }
        }
        ledra::XmlNode compositionElement = root.ChildNode(QStringLiteral("CompositionAsset"));
        ExpectNode(compositionElement, QStringLiteral("CompositionAsset"));

        IDMap idMap;
        const ledra::XmlNode assetsElement = root.ChildNode(QStringLiteral("Assets"));
        if (!assetsElement.IsNull()) {
            for (ledra::XmlNode element = assetsElement.FirstChildNode(); !element.IsNull();
                 element = element.NextSiblingNode()) {
                if (AssetPtr asset = ReadAsset(path, file, element, document, idMap))
                    imported.push_back(asset);
            }
            // Runs after the loop, when the map is complete, so the order of the assets in the
            // file does not matter for this composition. It does for nested ones, which
            // `ReadAsset` remaps with the entries made up to then.
            RemapCompositionIDs(idMap, file, compositionElement);
        }
        std::unordered_map<qvtl::QvID, AssetPtr> references;
        const ledra::XmlNode refs = root.ChildNode(QStringLiteral("AssetRefs"));
        if (!refs.IsNull())
            ReadAssetRefs(path, file, refs, services, references, imported);

        ledra::XmlNode layers = compositionElement.ChildNode(QStringLiteral("Layers"));
        ExpectNode(layers, QStringLiteral("Layers"));
        // The placeholders have to leave the tree before the composition is created from it,
        // because they are not layers of the ordinary kinds; the loop below puts ordinary layers
        // in their places.
        const auto placeholders = ExtractRefLayers(layers);
        const auto built = ledra::CompositionAsset::CreateFromXml(compositionElement, services.plugins, nullptr);
        for (const auto& placeholder : placeholders) {
            const ledra::LayerPtr layer = CreatePlaceholderLayer(*placeholder, references, services.plugins);
            // The position is limited to the number of layers there are now, in case the
            // composition was built with fewer than the file lists: position 5 among three layers
            // inserts at 3, the end.
            const std::size_t at =
                std::min<std::size_t>(static_cast<std::size_t>(placeholder->position), built->Layers().Count());
            built->Layers().Insert(at, layer);
            // The layer was created on its own, outside the composition, so its parent has to be
            // set by hand.
            layer->SetParentComposition(built->ID(), std::static_pointer_cast<ledra::LayerContainer>(built));
        }
        // The published controls take the ranges the layers give their properties.
        built->Template().SetTemplatePropertyUIRanges(*built);
        // The copy is taken once all layers are in and the ranges are set, so that it carries
        // both. It is the copy that goes to the caller, and `built` is dropped.
        result = std::static_pointer_cast<ledra::CompositionAsset>(built->Copy(services.media, 0));
        result->Settings().SetAudioSampleRate(ProjectSampleRate(services, result->Settings().AudioSampleRate()));
        FinishImportedAssets(imported, result);
    } catch (const ledra::XmlException& e) {
        // Handlers are tried in order, so this one stands before the general one: it has the XML
        // exception at hand and can pass it to `NewerVersionText`.
        errorText = ErrorText(FailureKind::Unreadable, context, path, NewerVersionText(kZavoraEdition, e));
        return false;
    } catch (const std::exception&) {
        errorText = ErrorText(FailureKind::Unreadable, context, path);
        return false;
    }
    // The size is known only once the composition is built. The out parameters have not been
    // touched yet, so returning here leaves them empty.
    if (!FitsMaxTextureSize(result->Width(), result->Height())) {
        errorText = ErrorText(FailureKind::DimensionsTooLarge, context, path);
        return false;
    }
    // A missing plugin does not make the import fail; the caller gets the result together with a
    // warning.
    if (services.plugins && services.plugins->HasMissingPlugins())
        warningText = MissingPluginsWarning(context, path);
    composition = result;
    assets = std::move(imported);
    return true;
}

// Reads the chosen compositions and all they use from a project file. Compositions are read twice:
// once to get their new identifiers into the map, and again to point them at assets that came
// later in the file. In `assets` the other assets therefore stand first, and the compositions
// follow.
bool LoadProject(const QString& path, const std::shared_ptr<KespDocument>& document,
                 const std::list<qvtl::QvID>& compositionIds,
                 std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QString& errorText, QString& warningText)
{
    constexpr FileContext context = FileContext::ImportingFromProject;
    assets.clear();
    const ImportServices services = ServicesOf(document);
    WaitForPluginLoading(services.plugins);
    if (services.plugins)
        services.plugins->ClearMissingPlugins();
    AssetVector imported;
    try {
        ledra::XmlDocument file;
        // When the listing has left a tree for this very file, `Take` is true and the file is not
        // read at all; otherwise `file` is still empty and is filled from the disk.
        if (!ListedProject::Instance().Take(path, file)
            && ReadFileOrFail(file, path, context, errorText, "Failed to load project file.")
                != ledra::XmlDocument::ReadOk)
            return false;
        const ledra::XmlNode root = file.RootElementNode();
        if (root.IsNull() || !IsProjectRootTag(root.Name()))
            Fail(ledra::XmlParseException::UnreadableDocument, "Invalid project root node.");
        if (root.HasAttribute(QStringLiteral("Version")))
            ReadVersion(root, kProjectFileVersion, QStringLiteral("Version"));
        const ledra::XmlNode projectElement = root.ChildNode(QStringLiteral("Project"));
        if (projectElement.IsNull()) {
            // A file with a `ProjectRef` in place of the project is valid but has nothing to
            // import: the call succeeds with no assets. With neither element it fails.
            if (root.ChildNode(QStringLiteral("ProjectRef")).IsNull())
                Fail(ledra::XmlParseException::MissingElement, "Project");
        } else {
            IDMap idMap;
            AssetVector compositions;
            for (const ledra::XmlNode& element : AssetNodesForCompositionAssetIDs(projectElement, compositionIds)) {
                const AssetPtr asset = ReadAsset(path, file, element, document, idMap);
                if (!asset)
                    continue;
                // Compositions are set aside, as at this point they may still hold identifiers of
                // assets that stand further down.
                if (asset->Type() == ledra::AssetType_Composition)
                    compositions.push_back(asset);
                else
                    imported.push_back(asset);
            }
            // A composition read early may use assets mapped only later: read each again with
            // the complete map.
            for (const AssetPtr& composition : compositions) {
                // If shot C stands before its clip m, m had no entry when C was first read, and C
                // still names the m of the file. Now the map leads from m to its copy, so C is
                // written to a scratch document, remapped there and created anew.
                ledra::XmlDocument scratch;
                ledra::XmlNode scratchRoot = scratch.AppendRootElementNode(QStringLiteral("Root"));
                composition->Serialize(scratch, scratchRoot);
                const ledra::XmlNode element = scratchRoot.ChildNode(QStringLiteral("CompositionAsset"));
                RemapCompositionIDs(idMap, scratch, element);
                // Not copied again: the composition has to keep the identifier recorded in
                // `idMap`, because other compositions have been pointed at it.
                auto read = ledra::CompositionAsset::CreateFromXml(element, services.plugins, nullptr);
                read->Settings().SetAudioSampleRate(ProjectSampleRate(services, read->Settings().AudioSampleRate()));
                imported.push_back(read);
            }
        }
        // No single composition is the result here; those imported are part of the list itself.
        FinishImportedAssets(imported, nullptr);
    } catch (const ledra::XmlException& e) {
        errorText = ErrorText(FailureKind::Unreadable, context, path, NewerVersionText(kZavoraEdition, e));
        return false;
    } catch (const std::exception&) {
        errorText = ErrorText(FailureKind::Unreadable, context, path);
        return false;
    }
    if (services.plugins && services.plugins->HasMissingPlugins())
        warningText = MissingPluginsWarning(context, path);
    assets = std::move(imported);
    return true;
}

// Lists the visible compositions of a project and ends in one of three ways: true with the list,
// which may be empty; false with `errorText`; or false with `malformed` set and no text. A caller
// has to look at `malformed` before showing the text.
bool ReadProjectAssets(const QString& path, std::vector<CompositeShotData>& list, QString& errorText, bool& malformed)
{
    constexpr FileContext context = FileContext::ImportingFromProject;
    list.clear();
    errorText.clear();
    malformed = false;
    // The file is read by the document reader the import itself reads it with, which checks the
    // whole of it (damage after the listed part still makes it malformed); the listing then
    // walks the few elements it names. A listing that succeeds keeps the tree for the import
    // of the shots it lists (its stamp is taken before the read, so that a change while it
    // reads is seen).
    ListedProject::Instance().Forget();
    const FileStamp stamp = FileStamp::Of(path);
    ledra::XmlDocument file;
    switch (file.ReadFile(path)) {
    case ledra::XmlDocument::ReadOk: break;
    case ledra::XmlDocument::FileMissing: errorText = ErrorText(FailureKind::FileNotFound, context, path); return false;
    case ledra::XmlDocument::FileNotOpened:
        errorText = ErrorText(FailureKind::FileNotReadable, context, path);
        return false;
    default: malformed = true; return false;
    }
    // Compares the exact name, letter case included, and passes over text and comment nodes, which
    // pugixml keeps as siblings of the elements.
    const auto isElement = [](const pugi::xml_node& node, const char* name) {
        return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
    };
    // The first child element of `parent` that `wanted` takes, or a null node.
    const auto childWhere = [](const pugi::xml_node& parent, const auto& wanted) {
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && wanted(child))
                return child;
        return pugi::xml_node();
    };
    const auto unreadable = [&] {
        errorText = ErrorText(FailureKind::Unreadable, context, path);
        list.clear(); // a failed listing lists nothing
        return false;
    };
    const pugi::xml_node root = file.RootElementNode().PugiNode();
    if (!isElement(root, "KespProject") && !isElement(root, "ZavoraDazezovProject"))
        return unreadable();
    // Whichever of the two elements comes first in the file decides.
    const pugi::xml_node project = childWhere(root, [&isElement](const pugi::xml_node& node) {
        return isElement(node, "Project") || isElement(node, "ProjectRef");
    });
    if (!project)
        return unreadable();
    // A reference to a project is no error, but it has no shots to list and no tree worth keeping.
    if (isElement(project, "ProjectRef"))
        return true;
    const pugi::xml_node assetList =
        childWhere(project, [&isElement](const pugi::xml_node& node) { return isElement(node, "AssetList"); });
    // An absent `AssetList` is a null node, and pugixml gives a null child for it, so the one test
    // below covers both levels.
    const pugi::xml_node assets =
        childWhere(assetList, [&isElement](const pugi::xml_node& node) { return isElement(node, "Assets"); });
    if (!assets)
        return unreadable();
    // A field's text; an element inside a field is no listing's content, and makes the file
    // one to read as a whole.
    bool nested = false;
    const auto text = [&nested](const pugi::xml_node& field) {
        // Besides returning the text this notes whether the field has child elements. `nested`
        // outlives the call and is looked at when the fields of the asset have been read.
        for (pugi::xml_node child = field.first_child(); child; child = child.next_sibling())
            nested = nested || child.type() == pugi::node_element;
        return ledra::XmlText::ElementText(field);
    };
    for (pugi::xml_node asset = assets.first_child(); asset; asset = asset.next_sibling()) {
        if (!isElement(asset, "CompositionAsset"))
            continue;
        // Each field as its last element gives it.
        QString id, name, parent, hidden, width, height;
        for (pugi::xml_node field = asset.first_child(); field; field = field.next_sibling()) {
            if (isElement(field, "ID"))
                id = text(field);
            else if (isElement(field, "Name"))
                name = text(field);
            else if (isElement(field, "ParentFolderID"))
                parent = text(field);
            else if (isElement(field, "IsHidden"))
                hidden = text(field);
            else if (isElement(field, "AudioVideoSettings")) {
                for (pugi::xml_node setting = field.first_child(); setting; setting = setting.next_sibling()) {
                    if (isElement(setting, "Width"))
                        width = text(setting);
                    else if (isElement(setting, "Height"))
                        height = text(setting);
                }
            }
        }
        // Tested before the check for empty fields, so that a file with nested elements is
        // reported as `malformed` and not as unreadable. Shots found so far are dropped.
        if (nested) {
            list.clear();
            malformed = true;
            return false;
        }
        // `IsHidden` is the one field that may be absent; the parent folder is required even when
        // `IsHidden` makes it unnecessary.
        if (id.isEmpty() || name.isEmpty() || width.isEmpty() || height.isEmpty() || parent.isEmpty())
            return unreadable();
        try {
            // An explicit `IsHidden` wins over the folder: "1" hides the shot, and "0" shows it
            // even in the hidden folder. Without one, being in the hidden folder hides it.
            const bool isHidden = !hidden.isEmpty() ? hidden.toInt(nullptr, 10) != 0 : IsHiddenFolder(parent);
            if (!isHidden)
                list.push_back({qvtl::QvID(id.toStdString().c_str()), name, width.toInt(), height.toInt(), true});
        } catch (const std::exception&) {
            return unreadable();
        }
    }
    // With nothing listed there is nothing to import, so no tree is kept. The returns above skip
    // this as well, and as the slot was emptied at the start, no tree of an earlier listing is
    // left behind.
    if (!list.empty())
        ListedProject::Instance().Keep(stamp, file);
    return true;
}

// For a caller that will not import after listing: it frees the tree, which otherwise stays until
// the next listing or load of a project.
void ForgetListedProject() { ListedProject::Instance().Forget(); }

// Lists the same shots through the document classes, field by field, and fails as a whole when one
// visible or hidden composition has a bad number. Unlike `ReadProjectAssets` it neither uses nor
// fills the slot of the listed project, and it has one kind of failure, with its text in
// `errorText`.
bool ListCompositeShots(const QString& path, std::vector<CompositeShotData>& list, QString& errorText)
{
    constexpr FileContext context = FileContext::ImportingFromProject;
    list.clear();
    try {
        ledra::XmlDocument file;
        switch (file.ReadFile(path)) {
        case ledra::XmlDocument::ReadOk: break;
        case ledra::XmlDocument::FileMissing:
            errorText = ErrorText(FailureKind::FileNotFound, context, path);
            return false;
        case ledra::XmlDocument::FileNotOpened:
            errorText = ErrorText(FailureKind::FileNotReadable, context, path);
            return false;
        default: errorText = ErrorText(FailureKind::Unreadable, context, path); return false;
        }
        const ledra::XmlNode root = file.RootElementNode();
        if (root.IsNull() || !IsProjectRootTag(root.Name()))
            Fail(ledra::XmlParseException::UnreadableDocument, "Invalid project root node.");
        const ledra::XmlNode project = root.ChildNode(QStringLiteral("Project"));
        if (project.IsNull()) {
            if (root.ChildNode(QStringLiteral("ProjectRef")).IsNull())
                Fail(ledra::XmlParseException::MissingElement, "Project");
            return true;
        }
        const ledra::XmlNode assetList = project.ChildNode(QStringLiteral("AssetList"));
        ExpectNode(assetList, QStringLiteral("AssetList"));
        const ledra::XmlNode assets = assetList.ChildNode(QStringLiteral("Assets"));
        ExpectNode(assets, QStringLiteral("Assets"));
        // Collected apart from `list`, which receives the shots once all of them have been read.
        std::vector<CompositeShotData> found;
        for (ledra::XmlNode asset = assets.ChildNode(QStringLiteral("CompositionAsset")); !asset.IsNull();
             asset = asset.NextSiblingNode(QStringLiteral("CompositionAsset"))) {
            const ledra::XmlNode settings = asset.ChildNode(QStringLiteral("AudioVideoSettings"));
            ExpectNode(settings, QStringLiteral("AudioVideoSettings"));
            const QString id = ChildText(asset, QStringLiteral("ID"));
            const QString name = ChildText(asset, QStringLiteral("Name"));
            const int width = ChildInt(settings, QStringLiteral("Width"));
            const int height = ChildInt(settings, QStringLiteral("Height"));
            const ledra::XmlNode hiddenElement = asset.ChildNode(QStringLiteral("IsHidden"));
            bool hidden = false;
            if (!hiddenElement.IsNull()) {
                bool ok = false;
                // The value has to be a whole number from 0 to 65535; "yes" or "-1" fails the
                // listing, where `ReadProjectAssets` would go on.
                const unsigned value = hiddenElement.Text().toUShort(&ok, 10);
                if (!ok)
                    Fail(ledra::XmlParseException::InvalidValue, "Expected: IsHidden");
                hidden = value != 0;
            } else {
                // The folder is read just when `IsHidden` is absent, so a composition that has the
                // flag may do without `ParentFolderID` here.
                hidden = IsHiddenFolder(ChildText(asset, QStringLiteral("ParentFolderID")));
            }
            if (!hidden)
                found.push_back({qvtl::QvID(id.toStdString().c_str()), name, width, height, true});
        }
        list = std::move(found);
        return true;
    } catch (const std::exception&) {
        errorText = ErrorText(FailureKind::Unreadable, context, path);
        list.clear();
        return false;
    }
}

} // namespace kesp::ui::common::ProjectIO
