/*
 * Saves the user's media overrides as a sparse XML element and reads them back. Writing compares
 * against a default-built object and reading starts from one, so a part left out of the XML
 * returns as its default. The element names and defaults must therefore stay the same in both
 * directions, and a changed default also changes what already saved projects mean.
 */
#include "engines/ledra/assets/MediaOverrideOptions.h"

#include "engines/ledra/assets/OptionalValueXml.h"

namespace kesp::ledra {

namespace {

const QString kOverride = QStringLiteral("Override");

// The flag goes under the name with "Overridden" added, so "Alpha" yields "AlphaOverridden" and
// "Alpha". The enumerator is stored as its number, so renumbering an enum would change the meaning
// of saved files.
template <typename E>
void AppendEnumPair(XmlNode& element, const QString& name, const std::pair<bool, E>& value,
                    const std::pair<bool, E>& defaultValue)
{
    OptionalValueXml::Append(element, name + QStringLiteral("Overridden"), value.first, defaultValue.first);
    OptionalValueXml::Append(element, name, static_cast<int>(value.second), static_cast<int>(defaultValue.second));
}

// `maximum` is the highest number accepted for the enum, with 0 as the lowest. An enumerator added
// above it needs the bound raised in CreateFromXml as well.
template <typename E>
std::pair<bool, E> ReadEnumPair(const XmlNode& element, const QString& name, const std::pair<bool, E>& defaultValue,
                                int maximum)
{
    return {
        OptionalValueXml::ReadBool(element, name + QStringLiteral("Overridden"), defaultValue.first),
        static_cast<E>(OptionalValueXml::ReadInt(element, name, static_cast<int>(defaultValue.second), 0, maximum))};
}

} // namespace

void MediaOverrideOptions::Serialize(XmlNode& parent) const
{
    const MediaOverrideOptions defaults;
    // Values count even while their flag is off: a frame rate of {false, 24.0} differs from
    // {false, 30.0}, so the element is written and the 24 is kept for when the override is turned
    // on.
    if (*this == defaults)
        return;
    XmlNode element = parent.AppendElementNode(kOverride);
    OptionalValueXml::Append(element, QStringLiteral("FrameRateOverridden"), m_frameRate.first,
                             defaults.m_frameRate.first);
    OptionalValueXml::Append(element, QStringLiteral("FrameRate"), m_frameRate.second, defaults.m_frameRate.second);
    AppendEnumPair(element, QStringLiteral("PixelAspectRatio"), m_pixelAspectRatio, defaults.m_pixelAspectRatio);
    AppendEnumPair(element, QStringLiteral("Alpha"), m_alpha, defaults.m_alpha);
    AppendEnumPair(element, QStringLiteral("ColorLevels"), m_colorLevels, defaults.m_colorLevels);
    AppendEnumPair(element, QStringLiteral("ColorSpace"), m_colorSpace, defaults.m_colorSpace);
}

MediaOverrideOptions MediaOverrideOptions::CreateFromXml(const XmlNode& parent)
{
    MediaOverrideOptions options;
    const XmlNode element = parent.ChildNode(kOverride);
    if (element.IsNull())
        return options;
    // Both reads finish before the assignment, so the defaults they fall back on are still the
    // untouched ones in `options`.
    options.m_frameRate = {
        OptionalValueXml::ReadBool(element, QStringLiteral("FrameRateOverridden"), options.m_frameRate.first),
        OptionalValueXml::ReadDouble(element, QStringLiteral("FrameRate"), options.m_frameRate.second)};
    options.m_pixelAspectRatio =
        ReadEnumPair(element, QStringLiteral("PixelAspectRatio"), options.m_pixelAspectRatio, PAR_Custom);
    options.m_alpha = ReadEnumPair(element, QStringLiteral("Alpha"), options.m_alpha, AlphaMode_Premultiplied);
    options.m_colorLevels =
        ReadEnumPair(element, QStringLiteral("ColorLevels"), options.m_colorLevels, YUVColorLevels_Full);
    options.m_colorSpace =
        ReadEnumPair(element, QStringLiteral("ColorSpace"), options.m_colorSpace, ColorSpaceStd_Rec709);
    return options;
}

bool MediaOverrideOptions::operator==(const MediaOverrideOptions& other) const
{
    return m_frameRate == other.m_frameRate && m_pixelAspectRatio == other.m_pixelAspectRatio
        && m_alpha == other.m_alpha && m_colorLevels == other.m_colorLevels && m_colorSpace == other.m_colorSpace;
}

} // namespace kesp::ledra
