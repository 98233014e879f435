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
    asset->m_settings = settings;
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
    , m_settings(source.m_settings)
    , m_thumbnailPath(source.m_thumbnailPath)
    , m_snapMode(source.m_snapMode)
    , m_splitterPosition(source.m_splitterPosition)
    , m_timelineZoom(source.m_timelineZoom)
{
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
    ValueXml::Append(element, QStringLiteral("AudioVideoSettings"), m_settings);
    if (!m_thumbnailPath.empty())
        XmlHelper::Append(element, QStringLiteral("ThumbnailPath"), m_thumbnailPath);
    XmlHelper::Append(element, QStringLiteral("TimelineSnapMode"), static_cast<int>(m_snapMode));
    XmlHelper::Append(element, QStringLiteral("SplitterPosition"), m_splitterPosition);
    XmlHelper::Append(element, QStringLiteral("TimelineZoom"), m_timelineZoom);
    element.AppendElementNode(QStringLiteral("Layers"));
}

void CompositionAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                   const std::shared_ptr<AbstractPluginManager>&,
                                   const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    m_settings = ValueXml::ReadAudioVideoSettings(XmlHelper::RequiredChild(element, QStringLiteral("AudioVideoSettings")));
    const XmlNode thumbnail = element.ChildNode(QStringLiteral("ThumbnailPath"));
    m_thumbnailPath = thumbnail.IsNull() ? std::wstring() : thumbnail.Text().toStdWString();
    const XmlNode snap = XmlHelper::RequiredChild(element, QStringLiteral("TimelineSnapMode"));
    const int snapMode = XmlHelper::ToInt(snap);
    if (snapMode != SnapMode_On && snapMode != SnapMode_Off)
        XmlHelper::ThrowInvalidValue(snap);
    m_snapMode = static_cast<SnapMode>(snapMode);
    m_splitterPosition = XmlHelper::ReadInt(element, QStringLiteral("SplitterPosition"));
    m_timelineZoom = XmlHelper::ReadDouble(element, QStringLiteral("TimelineZoom"));
    XmlHelper::RequiredChild(element, QStringLiteral("Layers"));
}

} // namespace kesp::ledra
