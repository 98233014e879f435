/*
 * Writes the audio/video settings and colours as an element with one child per part, and reads
 * them back. Both readers look each child up by name from the start of the element, so the order
 * of the children is free and unknown ones are skipped. Conversion is left to `XmlHelper`, whose
 * exceptions pass through, so a reader returns a complete value or none. A child name changed in
 * an `Append` must be changed in its reader too.
 */
#include "engines/ledra/xml/ValueXml.h"

#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <cstring>
#include <stdexcept>

namespace kesp::ledra {

namespace {

// Nine significant digits are enough for any float to read back as the same float.
QString FloatText(float value) { return NumberText::Significant(static_cast<double>(value), 9); }

/// The first child element named `name` (given in ASCII), found on the parser's handles; throws
/// code 5 "Expected: <name>" as `XmlHelper::RequiredChild` does when there is none.
pugi::xml_node Required(const pugi::xml_node& parent, const char* name)
{
    // Only direct children count, and the case of the name matters.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    }
    // A null node makes `ExpectNode` throw, so the return below is never reached.
    XmlHelper::ExpectNode(XmlNode(), QString::fromLatin1(name));
    return pugi::xml_node();
}

pugi::xml_node Required(const XmlNode& parent, const char* name) { return Required(parent.PugiNode(), name); }

float ReadFloat(const pugi::xml_node& parent, const char* name)
{
    return static_cast<float>(XmlHelper::ToDouble(Required(parent, name)));
}

} // namespace

XmlNode ValueXml::Append(XmlNode& parent, const QString& name, const AudioVideoSettings& settings)
{
    XmlNode element = parent.AppendElementNode(name);
    XmlHelper::Append(element, QStringLiteral("Width"), settings.Width());
    XmlHelper::Append(element, QStringLiteral("Height"), settings.Height());
    XmlHelper::Append(element, QStringLiteral("FrameRate"), settings.FrameRate());
    // The casts pick the `int` overload of `Append`, whose digits `ToInt` reads back.
    XmlHelper::Append(element, QStringLiteral("FrameCount"), static_cast<int>(settings.FrameCount()));
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), static_cast<int>(settings.PixelAspectRatio()));
    XmlHelper::Append(element, QStringLiteral("CustomPixelAspectRatio"), settings.CustomPixelAspectRatioValue());
    XmlHelper::Append(element, QStringLiteral("AudioSampleRate"), static_cast<int>(settings.AudioSampleRate()));
    return element;
}

AudioVideoSettings ValueXml::ReadAudioVideoSettings(const XmlNode& element)
{
    AudioVideoSettings settings;
    settings.SetWidth(XmlHelper::ToInt(Required(element, "Width")));
    settings.SetHeight(XmlHelper::ToInt(Required(element, "Height")));
    const pugi::xml_node rate = Required(element, "FrameRate");
    try {
        // The setter may refuse a number that parsed well; its `std::invalid_argument` becomes the
        // code 7 error that names the element.
        settings.SetFrameRate(XmlHelper::ToDouble(rate));
    } catch (const std::invalid_argument&) {
        XmlHelper::ThrowInvalidValue(rate);
    }
    settings.SetFrameCount(XmlHelper::ToInt(Required(element, "FrameCount")));
    const pugi::xml_node par = Required(element, "PixelAspectRatio");
    const int parCode = XmlHelper::ToInt(par);
    // The range is checked on the plain integer, before the cast makes an enumerator of it.
    if (parCode < PAR_Square || parCode > PAR_Custom)
        XmlHelper::ThrowInvalidValue(par);
    settings.SetPixelAspectRatio(static_cast<PAR>(parCode));
    settings.SetCustomPixelAspectRatio(XmlHelper::ToDouble(Required(element, "CustomPixelAspectRatio")));
    const pugi::xml_node rateCode = Required(element, "AudioSampleRate");
    const int sampleRate = XmlHelper::ToInt(rateCode);
    if (sampleRate < AudioSamplingRate_8000 || sampleRate > AudioSamplingRate_96000)
        XmlHelper::ThrowInvalidValue(rateCode);
    settings.SetAudioSampleRate(static_cast<AudioSamplingRate>(sampleRate));
    return settings;
}

XmlNode ValueXml::Append(XmlNode& parent, const QString& name, const KespColor& color)
{
    XmlNode element = parent.AppendElementNode(name);
    // The `false` passed here must match the one given to the constructor in `ReadColor`, or a
    // colour would change on its way through a file.
    element.AppendTextElementNode(QStringLiteral("R"), FloatText(color.R(false)));
    element.AppendTextElementNode(QStringLiteral("G"), FloatText(color.G(false)));
    element.AppendTextElementNode(QStringLiteral("B"), FloatText(color.B(false)));
    element.AppendTextElementNode(QStringLiteral("A"), FloatText(color.A()));
    return element;
}

KespColor ValueXml::ReadColor(const XmlNode& element) { return ReadColor(element.PugiNode()); }

KespColor ValueXml::ReadColor(const pugi::xml_node& element)
{
    // The channels are read one by one, so a fault always names the first bad channel.
    const float r = ReadFloat(element, "R");
    const float g = ReadFloat(element, "G");
    const float b = ReadFloat(element, "B");
    const float a = ReadFloat(element, "A");
    // As constructor arguments the four reads would run in an order C++ leaves open.
    return KespColor(r, g, b, a, false);
}

} // namespace kesp::ledra
