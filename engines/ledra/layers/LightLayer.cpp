/*
 * Creates, copies and stores light layers. The kind of light is a plain field beside the property
 * manager, so the copy constructor and the XML methods here have to carry it themselves. The
 * remaining settings are properties, defined on top of those of the base class.
 */
#include "engines/ledra/layers/LightLayer.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<LightLayer> LightLayer::Create(const std::wstring& name, LightType type, FrameNumber startFrame,
                                               FrameNumber endFrame)
{
    // The constructor is private, so `std::make_shared` could not reach it.
    std::shared_ptr<LightLayer> layer(new LightLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->SetDimension(LayerDimensions_3DUnrolled);
    layer->m_lightType = type;
    layer->InitializeProperties();
    return layer;
}

std::shared_ptr<LightLayer> LightLayer::Create(const std::wstring& name, int type)
{
    return Create(name, static_cast<LightType>(type), 0, 0);
}

LightLayer::LightLayer(const LightLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_lightType(source.m_lightType)
{
}

QString LightLayer::ElementName() const { return QStringLiteral("LightLayer"); }

LayerPtr LightLayer::Clone(unsigned options) const { return LayerPtr(new LightLayer(*this, options)); }

void LightLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    // `output` alone marks a property that cannot be animated, as for "castShadows" and "falloff";
    // `animated` adds that flag to the same set.
    const int output = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    const int animated = output | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    // Intensity may go past its default of 100, up to 1000, unlike the percentages, which end at
    // 100.
    const PropertyValueRange intensity(PropertyValue(0.0f), PropertyValue(1000.0f));
    const PropertyValueRange reach(PropertyValue(0.0f), PropertyValue(1.0e6f));
    const PropertyValueRange cone(PropertyValue(0.0f), PropertyValue(180.0f));
    p.CreateProperty("color", PropertyValue(KespColor(1.0f, 1.0f, 1.0f, 1.0f, false)), animated);
    p.CreateProperty("intensity", PropertyValue(100.0f), animated, &intensity);
    p.CreateProperty("castShadows", PropertyValue(false), output);
    // The literal sets the type held: 1 makes an int here, while 100.0f above makes a float. A
    // changed literal type changes the type of the property.
    p.CreateProperty("falloff", PropertyValue(1), output);
    p.CreateProperty("reach", PropertyValue(500.0f), animated, &reach);
    p.CreateProperty("spotlightAngle", PropertyValue(90.0f), animated, &cone);
    p.CreateProperty("spotlightFeather", PropertyValue(50.0f), animated, &percent);
    p.CreateProperty("shadowOpacity", PropertyValue(50.0f), animated, &percent);
    p.CreateProperty("shadowDiffusion", PropertyValue(0.0f), animated, &percent);
    p.CreateProperty("shadowColor", PropertyValue(KespColor(0.0f, 0.0f, 0.0f, 1.0f, false)), animated);
}

void LightLayer::WriteContent(XmlNode& element) const
{
    // The kind is stored as its number, so renumbering the enumeration would change what saved
    // lights mean.
    XmlHelper::Append(element, QStringLiteral("LightSourceType"), static_cast<int>(m_lightType));
}

void LightLayer::ReadContent(const XmlNode& element)
{
    const XmlNode node = XmlHelper::RequiredChild(element, QStringLiteral("LightSourceType"));
    const int type = XmlHelper::ToInt(node);
    // The test comes before the cast, so a number out of range never reaches the field. It relies
    // on ambient being the lowest and directional the highest value, with no gaps between them.
    if (type < LightType_Ambient || type > LightType_Directional)
        XmlHelper::ThrowInvalidValue(node);
    m_lightType = static_cast<LightType>(type);
}

} // namespace kesp::ledra
