/*
 * Converts the fog and motion-blur settings to and from XML, measuring both directions against a
 * freshly constructed object. Writing compares the settings with such an object, and reading
 * starts from one and passes its values as the fallbacks. The member initialisers are therefore
 * part of the format: changing one changes what a stored document without that element means.
 */
#include "engines/ledra/assets/CompositionRenderSettings.h"

#include "engines/ledra/assets/OptionalValueXml.h"

namespace kesp::ledra {

namespace {

const QString kRenderSettings = QStringLiteral("RenderSettings");

} // namespace

void CompositionRenderSettings::Serialize(XmlNode& parent) const
{
    const CompositionRenderSettings d;
    // Returning before the append keeps an empty element out of `parent`. With only the shutter
    // angle changed, say from 180 to 90, the element is created and the angle is the one setting
    // that differs from `d`.
    if (*this == d)
        return;
    XmlNode e = parent.AppendElementNode(kRenderSettings);
    OptionalValueXml::Append(e, QStringLiteral("FogEnabled"), m_fogEnabled, d.m_fogEnabled);
    OptionalValueXml::Append(e, QStringLiteral("FogNearDistance"), m_fogNear, d.m_fogNear);
    OptionalValueXml::Append(e, QStringLiteral("FogFarDistance"), m_fogFar, d.m_fogFar);
    OptionalValueXml::Append(e, QStringLiteral("FogDensity"), m_fogDensity, d.m_fogDensity);
    // Stored as a number, so the enumerator values must stay as they are for stored documents to
    // keep their meaning.
    OptionalValueXml::Append(e, QStringLiteral("FogFalloff"), static_cast<int>(m_fogFalloff),
                             static_cast<int>(d.m_fogFalloff));
    OptionalValueXml::Append(e, QStringLiteral("FogColor"), m_fogColor, d.m_fogColor);
    OptionalValueXml::Append(e, QStringLiteral("MotionBlurEnabled"), m_motionBlur, d.m_motionBlur);
    OptionalValueXml::Append(e, QStringLiteral("ShutterAngle"), m_shutterAngle, d.m_shutterAngle);
    OptionalValueXml::Append(e, QStringLiteral("ShutterPhase"), m_shutterPhase, d.m_shutterPhase);
    OptionalValueXml::Append(e, QStringLiteral("MaxNumOfSamples"), m_maxSamples, d.m_maxSamples);
    OptionalValueXml::Append(e, QStringLiteral("UseAdaptiveSamples"), m_adaptiveSamples, d.m_adaptiveSamples);
}

CompositionRenderSettings CompositionRenderSettings::CreateFromXml(const XmlNode& parent)
{
    CompositionRenderSettings s;
    const XmlNode e = parent.ChildNode(kRenderSettings);
    // Settings that are all defaults leave no element behind, so a missing one reads back as the
    // same defaults.
    if (e.IsNull())
        return s;
    s.m_fogEnabled = OptionalValueXml::ReadBool(e, QStringLiteral("FogEnabled"), s.m_fogEnabled);
    s.m_fogNear = OptionalValueXml::ReadFloat(e, QStringLiteral("FogNearDistance"), s.m_fogNear);
    s.m_fogFar = OptionalValueXml::ReadFloat(e, QStringLiteral("FogFarDistance"), s.m_fogFar);
    s.m_fogDensity = OptionalValueXml::ReadFloat(e, QStringLiteral("FogDensity"), s.m_fogDensity);
    // The bounds passed are the first and last enumerators, 0 and 2. A falloff type added after
    // them needs the upper bound moved too.
    s.m_fogFalloff = static_cast<FalloffType>(
        OptionalValueXml::ReadInt(e, QStringLiteral("FogFalloff"), s.m_fogFalloff, Linear, ExponentialSquared));
    s.m_fogColor = OptionalValueXml::ReadColor(e, QStringLiteral("FogColor"), s.m_fogColor);
    s.m_motionBlur = OptionalValueXml::ReadBool(e, QStringLiteral("MotionBlurEnabled"), s.m_motionBlur);
    s.m_shutterAngle = OptionalValueXml::ReadFloat(e, QStringLiteral("ShutterAngle"), s.m_shutterAngle);
    s.m_shutterPhase = OptionalValueXml::ReadFloat(e, QStringLiteral("ShutterPhase"), s.m_shutterPhase);
    s.m_maxSamples = OptionalValueXml::ReadInt(e, QStringLiteral("MaxNumOfSamples"), s.m_maxSamples);
    s.m_adaptiveSamples = OptionalValueXml::ReadBool(e, QStringLiteral("UseAdaptiveSamples"), s.m_adaptiveSamples);
    return s;
}

bool CompositionRenderSettings::operator==(const CompositionRenderSettings& other) const
{
    // Floats are compared exactly. A new setting has to be added here as well: `Serialize` returns
    // early on equality, so a setting missing from this test would not be written when it alone
    // differs.
    return m_fogEnabled == other.m_fogEnabled && m_fogNear == other.m_fogNear && m_fogFar == other.m_fogFar
        && m_fogDensity == other.m_fogDensity && m_fogFalloff == other.m_fogFalloff && m_fogColor == other.m_fogColor
        && m_motionBlur == other.m_motionBlur && m_shutterAngle == other.m_shutterAngle
        && m_shutterPhase == other.m_shutterPhase && m_maxSamples == other.m_maxSamples
        && m_adaptiveSamples == other.m_adaptiveSamples;
}

} // namespace kesp::ledra
