#include "engines/ledra/layers/Effect3DLayer.h"

#include "engines/ledra/layers/ClipWindow.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::ledra {

std::shared_ptr<Effect3DLayer> Effect3DLayer::Create(const std::wstring& name, const Abstract3DEffectPtr& effect,
                                                     int width, int height, FrameNumber startFrame,
                                                     FrameNumber endFrame)
{
    if (!effect)
        throw std::invalid_argument("A 3D effect layer needs an effect");
    std::shared_ptr<Effect3DLayer> layer(new Effect3DLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->SetDimension(LayerDimensions_3DUnrolled);
    layer->m_width = width;
    layer->m_height = height;
    layer->m_effect = effect;
    effect->SetParentLayerID(layer->ID());
    layer->InitializeProperties();
    return layer;
}

Effect3DLayer::Effect3DLayer(const Effect3DLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_effect(Abstract3DEffect::Copy(*source.m_effect, options))
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_includeInDepthMap(source.m_includeInDepthMap)
    , m_depthLayerId(source.m_depthLayerId)
{
    m_effect->SetParentLayerID(ID());
}

QString Effect3DLayer::ElementName() const
{
    return QStringLiteral("Effect3DLayer");
}

LayerPtr Effect3DLayer::Clone(unsigned options) const
{
    return LayerPtr(new Effect3DLayer(*this, options));
}

void Effect3DLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    ClipWindow::DefineProperties(p);
}

void Effect3DLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
    XmlHelper::Append(element, QStringLiteral("DepthLayerID"), m_depthLayerId);
    m_effect->Serialize(element);
}

void Effect3DLayer::ReadContent(const XmlNode& element)
{
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
    m_depthLayerId = XmlHelper::ReadQvID(element, QStringLiteral("DepthLayerID"));
    m_effect = Abstract3DEffect::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("Effect3D")));
}

Matrix4 Effect3DLayer::ClipWindowParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                            bool) const
{
    return OtherLayerWorldAtTime(ClipWindow::ParentLayerID(*Properties()), time, project);
}

Matrix4 Effect3DLayer::ClipTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>&, bool) const
{
    return ClipWindow::Transformation(*Properties(), time);
}

Matrix4 Effect3DLayer::ClipWorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                     bool flag) const
{
    Matrix4 m = ClipWindowParentTransformationAtTime(time, project, flag);
    m *= ClipTransformationAtTime(time, project, flag);
    return m;
}

void Effect3DLayer::RemapOwnLayerReferences(const LayerIdMap& map)
{
    RemapID(m_depthLayerId, map);
    RemapIDProperties(*m_effect->Properties(), map);
}

} // namespace kesp::ledra
