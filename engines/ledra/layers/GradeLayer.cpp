/*
 * Creates, copies, saves and loads a grade layer, whose own data is just a width and a height on
 * top of the common layer parts.
 */
#include "engines/ledra/layers/GradeLayer.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<GradeLayer> GradeLayer::Create(const std::wstring& name, int width, int height, FrameNumber startFrame,
                                               FrameNumber endFrame)
{
    std::shared_ptr<GradeLayer> layer(new GradeLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->m_width = width;
    layer->m_height = height;
    // Runs last, once the name, frames and size are in place.
    layer->InitializeProperties();
    return layer;
}

// The size is carried over by hand: a field added to the class has to be added here as well as in
// WriteContent and ReadContent, or copies and saved projects lose it.
GradeLayer::GradeLayer(const GradeLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
{
}

QString GradeLayer::ElementName() const { return QStringLiteral("GradeLayer"); }

LayerPtr GradeLayer::Clone(unsigned options) const { return LayerPtr(new GradeLayer(*this, options)); }

void GradeLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
}

void GradeLayer::ReadContent(const XmlNode& element)
{
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
}

} // namespace kesp::ledra
