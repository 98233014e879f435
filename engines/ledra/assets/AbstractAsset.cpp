#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/PreRenders.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

namespace kesp::ledra {

AbstractAsset::AbstractAsset() = default;

AbstractAsset::AbstractAsset(const AbstractAsset& source, unsigned options)
    : m_id((options & CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_common(source.m_common)
{
}

void AbstractAsset::SetParentFolderID(const qvtl::QvID& id)
{
    if (m_common->parentFolderId != id)
        m_common.Mutable().parentFolderId = id;
}

void AbstractAsset::SetHidden(bool hidden)
{
    if (m_common->hidden != hidden)
        m_common.Mutable().hidden = hidden;
}

bool AbstractAsset::IsUnchangedCopyOf(const AbstractAsset& source, unsigned options) const
{
    const bool sameId = (options & CopyOption_KeepIdentifiers) != 0 && m_id == source.m_id;
    return sameId && Type() == source.Type() && m_common.SharesWith(source.m_common)
        && SharesContentWith(source, options);
}

AbstractAsset::~AbstractAsset() { ForgetPreRender(this); }

XmlNode AbstractAsset::Serialize(XmlDocument&, XmlNode parent) const
{
    XmlNode element = parent.AppendElementNode(ElementName());
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_common->name);
    XmlHelper::Append(element, QStringLiteral("ParentFolderID"), m_common->parentFolderId);
    XmlHelper::Append(element, QStringLiteral("IsHidden"), m_common->hidden);
    WriteContent(element);
    return element;
}

void AbstractAsset::ReadCommon(const XmlNode& element)
{
    m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    Common& common = m_common.Mutable();
    common.name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    common.parentFolderId = XmlHelper::ReadQvID(element, QStringLiteral("ParentFolderID"));
    common.hidden = XmlHelper::ReadBool(element, QStringLiteral("IsHidden"));
}

bool AbstractAsset::IsAssetElementName(const QString& name)
{
    return name == QLatin1String("MediaAsset") || name == QLatin1String("ImageAsset")
        || name == QLatin1String("SolidAsset") || name == QLatin1String("CompositionAsset")
        || name == QLatin1String("Model3DAsset") || name == QLatin1String("Model3DAnimationAsset");
}

std::shared_ptr<AbstractAsset> AbstractAsset::CreateFromXml(const XmlNode& element,
                                                            const std::shared_ptr<AbstractMediaBackend>& media,
                                                            const std::shared_ptr<AbstractPluginManager>& plugins,
                                                            const std::shared_ptr<AbstractEffect3DEngine>& effects,
                                                            int creationOption)
{
    XmlHelper::ExpectNode(element, QStringLiteral("Asset"));
    const QString name = element.Name();
    std::shared_ptr<AbstractAsset> asset;
    if (name == QLatin1String("MediaAsset"))
        asset.reset(new MediaAsset());
    else if (name == QLatin1String("ImageAsset"))
        asset.reset(new ImageAsset());
    else if (name == QLatin1String("SolidAsset"))
        asset.reset(new SolidAsset());
    else if (name == QLatin1String("CompositionAsset"))
        asset.reset(new CompositionAsset());
    else if (name == QLatin1String("Model3DAsset"))
        asset.reset(new Model3DAsset());
    else if (name == QLatin1String("Model3DAnimationAsset"))
        asset.reset(new Model3DAnimationAsset());
    else
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: an asset\nFound: " + name).toStdString());
    asset->ReadCommon(element);
    asset->ReadContent(element, media, plugins, effects, creationOption);
    return asset;
}

} // namespace kesp::ledra
