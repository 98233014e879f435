/*
 * Gathers the assets a composition's layers refer to and writes them, followed by the composition,
 * into one XML file. The plain file takes the assets the layers name directly; the package also
 * goes into nested compositions and notes the fonts of text layers. Both hand their list to the
 * same writer, which serializes the assets first and then rewrites the paths in the XML tree, not
 * in the assets. The package's folders and fonts are dealt with before its file is written.
 */
#include "projectio/CompositeShotExport.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "platform/FontFiles.h"
#include "projectio/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unordered_set>

namespace kesp::ui::common::ProjectIO {
namespace {

using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;

/// Collects each asset once by identifier, in first-seen order.
class AssetCollector {
public:
    explicit AssetCollector(const ledra::AssetList& list)
        : m_list(list)
    {
    }
    /// The asset, when the project holds it and it is new here; null otherwise.
    AssetPtr Take(const qvtl::QvID& id)
    {
        AssetPtr asset = m_list.GetByID(id);
        // The identifier is marked as seen here and not in `Add`. A composition reached again
        // while its own layers are still being walked therefore comes back null, which ends the
        // recursion of `CollectPackage` when compositions use each other.
        if (!asset || !m_seen.insert(id).second)
            return nullptr;
        return asset;
    }
    // Kept apart from `Take` so that the caller can put other assets into the list between finding
    // an asset and adding it.
    void Add(const AssetPtr& asset) { assets.push_back(asset); }

    std::vector<AssetPtr> assets;

private:
    // Held by reference, so the project's asset list has to outlive the collector.
    const ledra::AssetList& m_list;
    std::unordered_set<qvtl::QvID> m_seen;
};

/// The assets of a 3D model layer: each instance's model, then its animations.
void CollectModelLayer(const ledra::Model3DLayer& layer, AssetCollector& collector)
{
    for (const auto& instance : layer.Model3DAssetInstances()) {
        if (AssetPtr asset = collector.Take(instance->AssetID()))
            collector.Add(asset);
        for (const auto& animation : instance->AnimationInstances()) {
            if (AssetPtr asset = collector.Take(animation->AssetID()))
                collector.Add(asset);
        }
    }
}

void CollectFile(const ledra::CompositionAsset& composition, AssetCollector& collector)
{
    for (const auto& layer : composition.Layers()) {
        // The type tag decides the cast: `static_cast` checks nothing at run time, so a layer may
        // be cast only after its `Type()` has matched.
        if (layer->Type() == ledra::LayerType_Asset) {
            if (AssetPtr asset = collector.Take(static_cast<const ledra::AssetLayer&>(*layer).AssetID()))
                collector.Add(asset);
        } else if (layer->Type() == ledra::LayerType_Model3D) {
            CollectModelLayer(static_cast<const ledra::Model3DLayer&>(*layer), collector);
        }
    }
}

void CollectPackage(const ledra::CompositionAsset& composition, AssetCollector& collector,
                    const ledra::FontCache& fonts, std::set<ledra::FontCache::Font>& fontSet)
{
    for (const auto& layer : composition.Layers()) {
        switch (layer->Type()) {
        case ledra::LayerType_Asset: {
            AssetPtr asset = collector.Take(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
            if (!asset)
                break;
            // The contents of a nested composition go into the list before the composition itself.
            // The import needs this order, because `ReadAsset` remaps a composition with the
            // identifiers of the assets read before it. If shot B uses clip m, the list holds m,
            // then B.
            if (asset->Type() == ledra::AssetType_Composition)
                CollectPackage(static_cast<const ledra::CompositionAsset&>(*asset), collector, fonts, fontSet);
            collector.Add(asset);
            break;
        }
        case ledra::LayerType_Model3D:
            CollectModelLayer(static_cast<const ledra::Model3DLayer&>(*layer), collector);
            break;
        case ledra::LayerType_Text: {
            const auto& text = static_cast<const ledra::TextLayer&>(*layer).Text();
            if (!text)
                break;
            for (const auto& format : text->GetTextFormats()) {
                const ledra::FontCache::Font font =
                    fonts.GetFont(format->FaceKey(), format->FamilyName(), format->FaceName());
                // A format whose font comes back null adds nothing, and the set keeps a font
                // shared by several formats once.
                if (!font.IsNull())
                    fontSet.insert(font);
            }
            break;
        }
        default: break;
        }
    }
}

/// The composite-shot file around the collected assets; `rewrite` fixes each asset element's
/// paths.
bool WriteFile(int edition, const QString& path, const std::vector<AssetPtr>& assets,
               const ledra::CompositionAsset& composition, PathRewriteMode mode)
{
    try {
        ledra::XmlDocument document;
        document.AppendXmlDeclaration();
        ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("KespCompositeShot"));
        root.SetAttribute(QStringLiteral("Version"), QStringLiteral("1"));
        root.SetAttribute(QStringLiteral("AppEdition"), QString::number(edition));
        root.SetAttribute(QStringLiteral("AppVersion"), KespApplication::VersionString(edition));
        // Without assets the element is left out altogether; `ImportCompositeShot` treats it as
        // optional.
        if (!assets.empty()) {
            ledra::XmlNode element = root.AppendElementNode(QStringLiteral("Assets"));
            for (const AssetPtr& asset : assets)
                asset->Serialize(document, element);
            for (ledra::XmlNode child = element.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
                RewriteAssetPaths(mode, path, document, child);
        }
        // Written directly under the root, where the import looks for it; nested compositions
        // stand inside `Assets` and so cannot be mistaken for it.
        composition.Serialize(document, root);
        return document.WriteFile(path, ledra::XmlDocument::UserFile) == ledra::XmlDocument::WriteOk;
    } catch (const std::exception&) {
        return false;
    }
}

/// One path component made from a name that comes from data.
QString SafeFileName(QString name)
{
    // With both separators replaced the name cannot lead into another folder: "A/B" becomes "A_B".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("font");
    return name;
}

// Tries two ways for each font: the installed file for family and style, copied under its own file
// name, or else the family's file, written under the face name. The outcome is not reported, so a
// font without a file does not stop the export.
void WriteFonts(const std::set<ledra::FontCache::Font>& fonts, const QString& fontFolder)
{
    for (const ledra::FontCache::Font& font : fonts) {
        const QString family = QString::fromStdWString(font.familyName);
        const QString file = platform::FontFiles::FindFontFile(family, QString::fromStdWString(font.styleName));
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            const QString target = fontFolder + QLatin1Char('/') + QFileInfo(file).fileName();
            // Several styles can resolve to the same font file, which is then copied once;
            // `QFile::copy` does not overwrite an existing target in any case.
            if (!QFileInfo::exists(target))
                QFile::copy(file, target);
            continue;
        }
        ExtractFontFile(family,
                        fontFolder + QLatin1Char('/') + SafeFileName(QString::fromStdWString(font.faceName))
                            + QStringLiteral(".ttf"));
    }
}

} // namespace

void CollectPackageContents(const std::shared_ptr<ledra::Project>& project,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, const ledra::FontCache& fonts,
                            std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                            std::set<ledra::FontCache::Font>& fontSet)
{
    // `assets` is replaced by this call while `fontSet` is only added to. Both pointers are
    // dereferenced unchecked, so callers pass non-null ones, as `ExportCompositeShotPackage` does
    // after its own test.
    AssetCollector collector(project->Assets());
    CollectPackage(*composition, collector, fonts, fontSet);
    assets = std::move(collector.assets);
}

bool WriteCompositeShot(int edition, const QString& path, const std::shared_ptr<ledra::Project>& project,
                        const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    if (!project || !composition)
        return false;
    AssetCollector collector(project->Assets());
    CollectFile(*composition, collector);
    return WriteFile(edition, path, collector.assets, *composition,
                     KespUserPref::SavePathsAsRelative() ? PathRewriteMode::Relative : PathRewriteMode::Absolute);
}

bool ExportCompositeShotPackage(int edition, const QString& folder, const std::shared_ptr<ledra::Project>& project,
                                const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FontCache& fonts)
{
    if (!project || !composition)
        return false;
    std::vector<AssetPtr> assets;
    std::set<ledra::FontCache::Font> fontSet;
    CollectPackageContents(project, composition, fonts, assets, fontSet);
    // Cleaning drops a trailing slash, without which the last component would be empty:
    // "/out/Shot/" becomes "/out/Shot", and the file is then "/out/Shot/Shot".
    const QString packageFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folders have to exist before `WriteFonts` runs, since copying a file does not create the
    // folder it goes into.
    QDir().mkpath(packageFolder + QStringLiteral("/Media"));
    QDir().mkpath(packageFolder + QStringLiteral("/Fonts"));
    WriteFonts(fontSet, packageFolder + QStringLiteral("/Fonts"));
    const QString file = packageFolder + QLatin1Char('/') + QFileInfo(packageFolder).fileName();
    return WriteFile(edition, file, assets, *composition, PathRewriteMode::Package);
}

bool ExtractFontFile(const QString& familyName, const QString& target)
{
    const QString source = platform::FontFiles::FindFontFile(familyName);
    if (source.isEmpty())
        return false;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = input.readAll();
    if (data.isEmpty())
        return false;
    // `QSaveFile` writes to a temporary file and puts it in place of the target at `commit`. When
    // an earlier step returns false, a file already at `target` stays as it was.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    if (output.write(data) != data.size())
        return false;
    return output.commit();
}

} // namespace kesp::ui::common::ProjectIO
