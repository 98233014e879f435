/*
 * Carries eight colour and alpha settings between memory and XML, and copies and compares them.
 * CreateFromXml takes the values back from the element Serialize writes, and passes the type and
 * mix codes through ReadType and ReadMix so that an unknown code is not cast to an enum.
 * Assignment changes the shared property edit revision, while reading from XML and copy
 * construction leave it alone. A new setting has to be added to writing, reading, assignment and
 * comparison alike.
 */
#include "engines/pyxa/objects/ColorSettings.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;
using ledra::XmlNode;

namespace {

// The codes run from 0 to 2 without a gap, so two bounds are enough: 2 becomes Random, while -1 or
// 3 is refused.
ColorSettings::Type ReadType(const XmlNode& parent, const QString& name)
{
    const XmlNode node = XmlHelper::RequiredChild(parent, name);
    const int value = XmlHelper::ToInt(node);
    if (value < ColorSettings::Off || value > ColorSettings::Random)
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<ColorSettings::Type>(value);
}

// Code 1 names no mix, so a range check as in ReadType would let it through. Each code is compared
// by itself: 0, 2 and 3 pass, 1 and 4 are refused.
ColorSettings::Mix ReadMix(const XmlNode& parent, const QString& name)
{
    const XmlNode node = XmlHelper::RequiredChild(parent, name);
    const int value = XmlHelper::ToInt(node);
    if (value != ColorSettings::MixOff && value != ColorSettings::MixFirstKeyFrame
        && value != ColorSettings::MixLastKeyFrame)
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<ColorSettings::Mix>(value);
}

} // namespace

void ColorSettings::Serialize(XmlNode parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("ColorSettings"));
    XmlHelper::Append(element, QStringLiteral("ColorType"), int(m_colorType));
    XmlHelper::Append(element, QStringLiteral("AlphaType"), int(m_alphaType));
    XmlHelper::Append(element, QStringLiteral("ColorMix"), int(m_colorMix));
    XmlHelper::Append(element, QStringLiteral("AlphaMix"), int(m_alphaMix));
    XmlHelper::Append(element, QStringLiteral("ColorLoops"), m_colorLoops);
    XmlHelper::Append(element, QStringLiteral("AlphaLoops"), m_alphaLoops);
    XmlHelper::Append(element, QStringLiteral("ColorUseKey"), m_colorUseKey);
    XmlHelper::Append(element, QStringLiteral("AlphaUseKey"), m_alphaUseKey);
}

ColorSettings ColorSettings::CreateFromXml(const XmlNode& owner)
{
    const XmlNode element = XmlHelper::RequiredChild(owner, QStringLiteral("ColorSettings"));
    // Filling the fields directly instead of through the setters keeps loading from counting as
    // eight edits.
    ColorSettings settings;
    settings.m_colorType = ReadType(element, QStringLiteral("ColorType"));
    settings.m_alphaType = ReadType(element, QStringLiteral("AlphaType"));
    settings.m_colorMix = ReadMix(element, QStringLiteral("ColorMix"));
    settings.m_alphaMix = ReadMix(element, QStringLiteral("AlphaMix"));
    settings.m_colorLoops = XmlHelper::ReadUInt(element, QStringLiteral("ColorLoops"));
    settings.m_alphaLoops = XmlHelper::ReadUInt(element, QStringLiteral("AlphaLoops"));
    settings.m_colorUseKey = XmlHelper::ReadBool(element, QStringLiteral("ColorUseKey"));
    settings.m_alphaUseKey = XmlHelper::ReadBool(element, QStringLiteral("AlphaUseKey"));
    return settings;
}

// Written out by hand because of the revision change at its end. A field left out here would keep
// its old value on assignment, although the defaulted copy constructor would take it over.
ColorSettings& ColorSettings::operator=(const ColorSettings& other)
{
    m_colorType = other.m_colorType;
    m_alphaType = other.m_alphaType;
    m_colorMix = other.m_colorMix;
    m_alphaMix = other.m_alphaMix;
    m_colorLoops = other.m_colorLoops;
    m_alphaLoops = other.m_alphaLoops;
    m_colorUseKey = other.m_colorUseKey;
    m_alphaUseKey = other.m_alphaUseKey;
    // Runs after the last field is stored, as in the setters, and also when both sides were
    // already equal.
    ledra::ChangePropertyEditRevision();
    return *this;
}

bool ColorSettings::operator==(const ColorSettings& other) const
{
    return m_colorType == other.m_colorType && m_alphaType == other.m_alphaType && m_colorMix == other.m_colorMix
        && m_alphaMix == other.m_alphaMix && m_colorLoops == other.m_colorLoops && m_alphaLoops == other.m_alphaLoops
        && m_colorUseKey == other.m_colorUseKey && m_alphaUseKey == other.m_alphaUseKey;
}

} // namespace kesp::pyxa
