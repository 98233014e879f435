#include "engines/ledra/assets/AssetList.h"

#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <cstring>

namespace kesp::ledra {

namespace {

/// `AbstractAsset::IsAssetElementName` on the parser's name, without a conversion.
bool IsAssetElement(const char* name)
{
    for (const char* kind :
         {"MediaAsset", "ImageAsset", "SolidAsset", "CompositionAsset", "Model3DAsset", "Model3DAnimationAsset"})
        if (std::strcmp(name, kind) == 0)
            return true;
    return false;
}

} // namespace

std::vector<std::shared_ptr<AbstractAsset>> AssetList::GetByType(AssetType type) const
{
    std::vector<std::shared_ptr<AbstractAsset>> assets;
    for (const auto& asset : m_all) {
        if (asset->Type() == type)
            assets.push_back(asset);
    }
    return assets;
}

XmlNode AssetList::Serialize(XmlDocument& document, XmlNode parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("AssetList"));
    XmlNode assets = element.AppendElementNode(QStringLiteral("Assets"));
    for (const auto& asset : m_all)
        asset->Serialize(document, assets);
    return element;
}

AssetList AssetList::CreateFromXml(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                                   const std::shared_ptr<AbstractPluginManager>& plugins,
                                   const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("AssetList"));
    const XmlNode assets = XmlHelper::RequiredChild(element, QStringLiteral("Assets"));
    AssetList list;
    // The list grows as assets are read: counting the elements first would cost a walk over all
    // of them, colder in the cache than the index's few rehashes on the way.
    for (XmlNode child = assets.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        if (!IsAssetElement(child.PugiNode().name()))
            continue;
        std::shared_ptr<AbstractAsset> asset =
            AbstractAsset::CreateFromXml(child, media, plugins, effects, creationOption);
        if (asset->ID() != BinFolder::HiddenFolderID())
            list.m_all.PushBackIfNew(asset);
    }
    return list;
}

} // namespace kesp::ledra
