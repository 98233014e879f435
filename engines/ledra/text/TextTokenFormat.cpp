/*
 * Compares, copies and stores as XML the character format that text tokens point to. Serialize and
 * CreateFromXml mirror each other name by name, so a field added to one belongs in the other, and
 * in IsSameFormat, or it is lost on loading or ignored in comparisons. Reading starts from a
 * default format and overwrites it field by field; a bad element throws, so the caller never gets
 * a half-read format.
 */
#include "engines/ledra/text/TextTokenFormat.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>
#include <cmath>

namespace kesp::ledra {

namespace {

// The tolerance is 1e-5 times the smaller magnitude plus one, which keeps it from shrinking to
// nothing near zero: 0 and 0.000005 are equal, and 100 matches 100.0005 (tolerance about 0.001)
// but not 100.002. A NaN on either side gives false, even against itself.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::min(std::fabs(a) + 1.0f, std::fabs(b) + 1.0f);
}

// Narrows to float only after the text has parsed as a double; text that is not a number, an empty
// one included, goes to ThrowInvalidValue with the whole element, and no default is substituted.
float ReadFloatAttribute(const XmlNode& element, const QString& name)
{
    bool ok = false;
    const double value = element.Attribute(name).toDouble(&ok);
    if (!ok)
        XmlHelper::ThrowInvalidValue(element);
    return static_cast<float>(value);
}

} // namespace

bool TextTokenFormat::Outline::operator==(const Outline& other) const
{
    return NearlyEqual(size, other.size) && color == other.color;
}

TextTokenFormat::TextTokenFormat() = default;

TextTokenFormat::TextTokenFormat(const std::wstring& familyName, const std::wstring& faceName,
                                 const std::wstring& faceKey, int size, const KespColor& color,
                                 const std::vector<Outline>& outlines, float characterSpacing, float lineSpacing,
                                 CapitalizationType capitalization, ScriptType script, bool underline,
                                 bool strikethrough, float verticalScale, float horizontalScale, float baselineShift,
                                 StrokeLocation strokeLocation)
    : m_familyName(familyName)
    , m_faceName(faceName)
    , m_faceKey(faceKey)
    , m_size(size)
    , m_color(color)
    , m_characterSpacing(characterSpacing)
    , m_lineSpacing(lineSpacing)
    , m_capitalization(capitalization)
    , m_script(script)
    , m_underline(underline)
    , m_strikethrough(strikethrough)
    , m_verticalScale(verticalScale)
    , m_horizontalScale(horizontalScale)
    , m_baselineShift(baselineShift)
    , m_strokeLocation(strokeLocation)
    , m_outlines(outlines)
{
}

std::shared_ptr<TextTokenFormat> TextTokenFormat::Copy() const
{
    auto copy = std::make_shared<TextTokenFormat>(*this);
    // The copy constructor has duplicated m_id as well, so without a new one two formats would
    // share an identifier.
    copy->m_id = qvtl::QvID::Generate();
    return copy;
}

// Scalar floats must match exactly here, while outline sizes get the tolerance of Outline: a
// vertical scale of 1.0 differs from 1.00001, but outline sizes of 2.0 and 2.00001 match. The
// vectors also need the same count and order, so swapping two different outlines makes a different
// format.
bool TextTokenFormat::IsSameFormat(const TextTokenFormat& other) const
{
    return m_familyName == other.m_familyName && m_faceName == other.m_faceName && m_faceKey == other.m_faceKey
        && m_size == other.m_size && m_color == other.m_color && m_characterSpacing == other.m_characterSpacing
        && m_lineSpacing == other.m_lineSpacing && m_capitalization == other.m_capitalization
        && m_script == other.m_script && m_underline == other.m_underline && m_strikethrough == other.m_strikethrough
        && m_verticalScale == other.m_verticalScale && m_horizontalScale == other.m_horizontalScale
        && m_baselineShift == other.m_baselineShift && m_strokeLocation == other.m_strokeLocation
        && m_outlines == other.m_outlines;
}

// R, G and B are asked for with false and ReadColor gives KespColor the same false, so both ends
// of the round trip must keep the flag alike; alpha takes none.
void TextTokenFormat::WriteColor(XmlNode& parent, const QString& name, const KespColor& color)
{
    XmlNode node = parent.AppendElementNode(name);
    node.SetAttribute(QStringLiteral("R"), XmlHelper::DoubleText(color.R(false)));
    node.SetAttribute(QStringLiteral("G"), XmlHelper::DoubleText(color.G(false)));
    node.SetAttribute(QStringLiteral("B"), XmlHelper::DoubleText(color.B(false)));
    node.SetAttribute(QStringLiteral("A"), XmlHelper::DoubleText(color.A()));
}

KespColor TextTokenFormat::ReadColor(const XmlNode& parent, const QString& name)
{
    const XmlNode node = XmlHelper::RequiredChild(parent, name);
    return KespColor(ReadFloatAttribute(node, QStringLiteral("R")), ReadFloatAttribute(node, QStringLiteral("G")),
                     ReadFloatAttribute(node, QStringLiteral("B")), ReadFloatAttribute(node, QStringLiteral("A")),
                     false);
}

XmlNode TextTokenFormat::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("TextTokenFormat"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("FamilyName"), m_familyName);
    XmlHelper::Append(element, QStringLiteral("FaceName"), m_faceName);
    XmlHelper::Append(element, QStringLiteral("FaceKey"), m_faceKey);
    XmlHelper::Append(element, QStringLiteral("Size"), m_size);
    WriteColor(element, QStringLiteral("Color"), m_color);
    XmlHelper::Append(element, QStringLiteral("CharacterSpacing"), double(m_characterSpacing));
    XmlHelper::Append(element, QStringLiteral("LineSpacing"), double(m_lineSpacing));
    // The enum's number goes into the file, here and for the script and stroke location, so
    // renumbering the enumerators would change what stored text means.
    XmlHelper::Append(element, QStringLiteral("Capitalization"), int(m_capitalization));
    XmlHelper::Append(element, QStringLiteral("Script"), int(m_script));
    XmlHelper::Append(element, QStringLiteral("Underline"), m_underline);
    XmlHelper::Append(element, QStringLiteral("Strikethrough"), m_strikethrough);
    XmlHelper::Append(element, QStringLiteral("VerticalScale"), double(m_verticalScale));
    XmlHelper::Append(element, QStringLiteral("HorizontalScale"), double(m_horizontalScale));
    XmlHelper::Append(element, QStringLiteral("BaselineShift"), double(m_baselineShift));
    // ReadStrokeLocation looks only at whether Order is present. Without it a stored 0 (over)
    // would load as under, 1 as over, and 2 would throw.
    XmlHelper::Append(element, QStringLiteral("StrokeLocation"), int(m_strokeLocation))
        .SetAttribute(QStringLiteral("Order"), QStringLiteral("2"));
    // Written even with no outlines, because CreateFromXml requires the element.
    XmlNode outlines = element.AppendElementNode(QStringLiteral("Outlines"));
    for (const Outline& outline : m_outlines) {
        XmlNode node = outlines.AppendElementNode(QStringLiteral("Outline"));
        node.SetAttribute(QStringLiteral("Size"), XmlHelper::DoubleText(outline.size));
        node.SetAttribute(QStringLiteral("R"), XmlHelper::DoubleText(outline.color.R(false)));
        node.SetAttribute(QStringLiteral("G"), XmlHelper::DoubleText(outline.color.G(false)));
        node.SetAttribute(QStringLiteral("B"), XmlHelper::DoubleText(outline.color.B(false)));
        node.SetAttribute(QStringLiteral("A"), XmlHelper::DoubleText(outline.color.A()));
    }
    return element;
}

// The presence of Order picks the numbering. Without it the two values swap: 0 becomes
// StrokeLocation_Under (1) and 1 becomes StrokeLocation_Over (0); with it the number is the enum
// value, so 2 is centred.
TextTokenFormat::StrokeLocation TextTokenFormat::ReadStrokeLocation(const XmlNode& element)
{
    const int value = XmlHelper::ToInt(element);
    if (!element.HasAttribute(QStringLiteral("Order"))) {
        // The first numbering: 0 behind the fill, 1 over it.
        if (value == 0)
            return StrokeLocation_Under;
        if (value == 1)
            return StrokeLocation_Over;
    } else if (value >= StrokeLocation_Over && value <= StrokeLocation_Centered) {
        return StrokeLocation(value);
    }
    // Both numberings end here for values they lack: 2 without Order, 3 or -1 with it. The call
    // has to throw, as no return value follows.
    XmlHelper::ThrowInvalidValue(element);
}

std::shared_ptr<TextTokenFormat> TextTokenFormat::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("TextTokenFormat"));
    auto format = std::make_shared<TextTokenFormat>();
    // Replaces the default identifier with the stored one, so a loaded format keeps the identity
    // it was saved with.
    format->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    format->m_familyName = XmlHelper::ReadWString(element, QStringLiteral("FamilyName"));
    format->m_faceName = XmlHelper::ReadWString(element, QStringLiteral("FaceName"));
    format->m_faceKey = XmlHelper::ReadWString(element, QStringLiteral("FaceKey"));
    format->m_size = XmlHelper::ReadInt(element, QStringLiteral("Size"));
    format->m_color = ReadColor(element, QStringLiteral("Color"));
    format->m_characterSpacing = float(XmlHelper::ReadDouble(element, QStringLiteral("CharacterSpacing")));
    format->m_lineSpacing = float(XmlHelper::ReadDouble(element, QStringLiteral("LineSpacing")));
    format->m_capitalization = CapitalizationType(XmlHelper::ReadInt(element, QStringLiteral("Capitalization")));
    format->m_script = ScriptType(XmlHelper::ReadInt(element, QStringLiteral("Script")));
    format->m_underline = XmlHelper::ReadBool(element, QStringLiteral("Underline"));
    format->m_strikethrough = XmlHelper::ReadBool(element, QStringLiteral("Strikethrough"));
    format->m_verticalScale = float(XmlHelper::ReadDouble(element, QStringLiteral("VerticalScale")));
    format->m_horizontalScale = float(XmlHelper::ReadDouble(element, QStringLiteral("HorizontalScale")));
    format->m_baselineShift = float(XmlHelper::ReadDouble(element, QStringLiteral("BaselineShift")));
    // Passes the element and not its number, since the numbering depends on its attribute.
    format->m_strokeLocation = ReadStrokeLocation(XmlHelper::RequiredChild(element, QStringLiteral("StrokeLocation")));
    const XmlNode outlines = XmlHelper::RequiredChild(element, QStringLiteral("Outlines"));
    // Outline elements are taken in file order, which IsSameFormat is sensitive to; an empty
    // Outlines element leaves the vector empty.
    for (XmlNode node = outlines.ChildNode(QStringLiteral("Outline")); !node.IsNull();
         node = node.NextSiblingNode(QStringLiteral("Outline"))) {
        Outline outline;
        outline.size = ReadFloatAttribute(node, QStringLiteral("Size"));
        outline.color = KespColor(
            ReadFloatAttribute(node, QStringLiteral("R")), ReadFloatAttribute(node, QStringLiteral("G")),
            ReadFloatAttribute(node, QStringLiteral("B")), ReadFloatAttribute(node, QStringLiteral("A")), false);
        format->m_outlines.push_back(outline);
    }
    return format;
}

} // namespace kesp::ledra
