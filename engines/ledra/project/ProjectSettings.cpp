/*
 * Writes a project's rendering settings as one XML element and reads them back. Four settings are
 * always written and are read through required or plain reads, while the three map sizes go
 * through OptionalValueXml with a default. Serialize, CreateFromXml and the comparison each list
 * the fields by hand, so a new setting has to be added to all three.
 */
#include "engines/ledra/project/ProjectSettings.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

XmlNode ProjectSettings::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("ProjectSettings"));
    // Stored as the enumerator's number, so renumbering BPC would change the meaning of saved
    // projects.
    XmlHelper::Append(element, QStringLiteral("ColorBitDepth"), static_cast<int>(m_bitDepth));
    XmlHelper::Append(element, QStringLiteral("AntialiasingMode"), m_antialiasing);
    XmlHelper::Append(element, QStringLiteral("UseLinearColor"), m_linearColor);
    XmlHelper::Append(element, QStringLiteral("LimitVideoDecodingTo8bit"), m_limit8bit);
    // Writer and reader must name the same default constant. A file without this element takes the
    // constant's current value, so changing 512 also changes how such files read.
    OptionalValueXml::Append(element, QStringLiteral("ReflectionMapSize"), m_reflectionMapSize,
                             DefaultReflectionMapSize);
    OptionalValueXml::Append(element, QStringLiteral("ShadowMapSize"), m_shadowMapSize, DefaultShadowMapSize);
    OptionalValueXml::Append(element, QStringLiteral("ModelTextureMaxSize"), m_modelTextureMaxSize,
                             DefaultModelTextureMaxSize);
    return element;
}

ProjectSettings ProjectSettings::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("ProjectSettings"));
    ProjectSettings settings;
    const XmlNode depth = XmlHelper::RequiredChild(element, QStringLiteral("ColorBitDepth"));
    const int bitDepth = XmlHelper::ToInt(depth);
    // The number is compared with the known depths before the cast, so m_bitDepth never receives a
    // value from a file that names no enumerator. The element is at hand for the error.
    if (bitDepth != BPC_8BitInteger && bitDepth != BPC_16BitFloat && bitDepth != BPC_32BitFloat)
        XmlHelper::ThrowInvalidValue(depth);
    settings.m_bitDepth = static_cast<BPC>(bitDepth);
    settings.m_antialiasing = XmlHelper::ReadInt(element, QStringLiteral("AntialiasingMode"));
    settings.m_linearColor = XmlHelper::ReadBool(element, QStringLiteral("UseLinearColor"));
    settings.m_limit8bit = XmlHelper::ReadBool(element, QStringLiteral("LimitVideoDecodingTo8bit"));
    settings.m_reflectionMapSize =
        OptionalValueXml::ReadInt(element, QStringLiteral("ReflectionMapSize"), DefaultReflectionMapSize);
    settings.m_shadowMapSize =
        OptionalValueXml::ReadInt(element, QStringLiteral("ShadowMapSize"), DefaultShadowMapSize);
    settings.m_modelTextureMaxSize =
        OptionalValueXml::ReadInt(element, QStringLiteral("ModelTextureMaxSize"), DefaultModelTextureMaxSize);
    return settings;
}

bool ProjectSettings::operator==(const ProjectSettings& other) const
{
    // Compares values, not how they were written: a size set explicitly to its default equals one
    // never touched.
    return m_bitDepth == other.m_bitDepth && m_antialiasing == other.m_antialiasing
        && m_linearColor == other.m_linearColor && m_limit8bit == other.m_limit8bit
        && m_reflectionMapSize == other.m_reflectionMapSize && m_shadowMapSize == other.m_shadowMapSize
        && m_modelTextureMaxSize == other.m_modelTextureMaxSize;
}

} // namespace kesp::ledra
