#include "engines/ledra/layers/CameraLayer.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<CameraLayer> CameraLayer::Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<CameraLayer> layer(new CameraLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->SetDimension(LayerDimensions_3DUnrolled);
    layer->InitializeProperties();
    return layer;
}

CameraLayer::CameraLayer(const CameraLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_depthOfField(source.m_depthOfField)
    , m_nearClip(source.m_nearClip)
    , m_farClip(source.m_farClip)
    , m_focusLayerId(source.m_focusLayerId)
{
}

QString CameraLayer::ElementName() const { return QStringLiteral("CameraLayer"); }

LayerPtr CameraLayer::Clone(unsigned options) const { return LayerPtr(new CameraLayer(*this, options)); }

void CameraLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    const int animated =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange distance(PropertyValue(0.0f), PropertyValue(1.0e6f));
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    p.CreateProperty("aperture", PropertyValue(25.0f), animated, &distance);
    p.CreateProperty("zoom", PropertyValue(1000.0f), animated, &distance);
    p.CreateProperty("focusDistance", PropertyValue(1000.0f), animated, &distance);
    p.CreateProperty("blurDoF", PropertyValue(100.0f), animated, &percent);
}

void CameraLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("DepthOfField"), m_depthOfField);
    XmlHelper::Append(element, QStringLiteral("NearClip"), static_cast<double>(m_nearClip));
    XmlHelper::Append(element, QStringLiteral("FarClip"), static_cast<double>(m_farClip));
    XmlHelper::Append(element, QStringLiteral("FocusDistanceLayerID"), m_focusLayerId);
}

void CameraLayer::ReadContent(const XmlNode& element)
{
    m_depthOfField = XmlHelper::ReadBool(element, QStringLiteral("DepthOfField"));
    m_nearClip = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("NearClip")));
    m_farClip = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("FarClip")));
    m_focusLayerId = XmlHelper::ReadQvID(element, QStringLiteral("FocusDistanceLayerID"));
}

void CameraLayer::RemapOwnLayerReferences(const LayerIdMap& map) { RemapID(m_focusLayerId, map); }

} // namespace kesp::ledra
