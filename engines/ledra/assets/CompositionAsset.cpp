#include "engines/ledra/assets/CompositionAsset.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<CompositionAsset> CompositionAsset::Create(const std::wstring& name,
                                                           const AudioVideoSettings& settings)
{
    std::shared_ptr<CompositionAsset> asset(new CompositionAsset());
    asset->AssignNewID();
    asset->SetName(name);
    asset->m_data.Mutable().settings = settings;
    return asset;
}

std::shared_ptr<CompositionAsset> CompositionAsset::CreateFromXml(const XmlNode& element,
                                                                  const std::shared_ptr<AbstractPluginManager>& plugins,
                                                                  const std::shared_ptr<AbstractEffect3DEngine>& effects)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("CompositionAsset"));
    return std::static_pointer_cast<CompositionAsset>(
        AbstractAsset::CreateFromXml(element, nullptr, plugins, effects, CreationOption_Detached));
}

CompositionAsset::CompositionAsset(const CompositionAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
{
}

bool CompositionAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    return m_data.SharesWith(static_cast<const CompositionAsset&>(source).m_data);
}

QString CompositionAsset::ElementName() const
{
    return QStringLiteral("CompositionAsset");
}

std::shared_ptr<AbstractAsset> CompositionAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&,
                                                      unsigned options) const
{
    return std::shared_ptr<CompositionAsset>(new CompositionAsset(*this, options));
}

void CompositionAsset::WriteContent(XmlNode& element) const
{
    const Data& data = *m_data;
    ValueXml::Append(element, QStringLiteral("AudioVideoSettings"), data.settings);
    if (!data.thumbnailPath.empty())
        XmlHelper::Append(element, QStringLiteral("ThumbnailPath"), data.thumbnailPath);
    XmlHelper::Append(element, QStringLiteral("TimelineSnapMode"), static_cast<int>(data.snapMode));
    XmlHelper::Append(element, QStringLiteral("SplitterPosition"), data.splitterPosition);
    XmlHelper::Append(element, QStringLiteral("TimelineZoom"), data.timelineZoom);
    element.AppendElementNode(QStringLiteral("Layers"));
}

void CompositionAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                   const std::shared_ptr<AbstractPluginManager>&,
                                   const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    data.settings = ValueXml::ReadAudioVideoSettings(XmlHelper::RequiredChild(element, QStringLiteral("AudioVideoSettings")));
    const XmlNode thumbnail = element.ChildNode(QStringLiteral("ThumbnailPath"));
    data.thumbnailPath = thumbnail.IsNull() ? std::wstring() : thumbnail.Text().toStdWString();
    const XmlNode snap = XmlHelper::RequiredChild(element, QStringLiteral("TimelineSnapMode"));
    const int snapMode = XmlHelper::ToInt(snap);
    if (snapMode != SnapMode_On && snapMode != SnapMode_Off)
        XmlHelper::ThrowInvalidValue(snap);
    data.snapMode = static_cast<SnapMode>(snapMode);
    data.splitterPosition = XmlHelper::ReadInt(element, QStringLiteral("SplitterPosition"));
    data.timelineZoom = XmlHelper::ReadDouble(element, QStringLiteral("TimelineZoom"));
    XmlHelper::RequiredChild(element, QStringLiteral("Layers"));
}

} // namespace kesp::ledra
