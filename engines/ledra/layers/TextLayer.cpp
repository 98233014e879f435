#include "engines/ledra/layers/TextLayer.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<TextLayer> TextLayer::Create(const std::wstring& name, float width, float height,
                                             FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<TextLayer> layer(new TextLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->m_width = width;
    layer->m_height = height;
    layer->InitializeProperties();
    return layer;
}

TextLayer::TextLayer(const TextLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_includeInDepthMap(source.m_includeInDepthMap)
{
}

QString TextLayer::ElementName() const
{
    return QStringLiteral("TextLayer");
}

LayerPtr TextLayer::Clone(unsigned options) const
{
    return LayerPtr(new TextLayer(*this, options));
}

void TextLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), static_cast<double>(m_width));
    XmlHelper::Append(element, QStringLiteral("Height"), static_cast<double>(m_height));
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
}

void TextLayer::ReadContent(const XmlNode& element)
{
    m_width = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("Width")));
    m_height = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("Height")));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
}

} // namespace kesp::ledra
