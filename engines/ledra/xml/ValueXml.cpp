#include "engines/ledra/xml/ValueXml.h"

#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::ledra {

namespace {

QString FloatText(float value) { return NumberText::Significant(static_cast<double>(value), 9); }

float ReadFloat(const XmlNode& parent, const QString& name)
{
    return static_cast<float>(XmlHelper::ReadDouble(parent, name));
}

} // namespace

XmlNode ValueXml::Append(XmlNode& parent, const QString& name, const AudioVideoSettings& settings)
{
    XmlNode element = parent.AppendElementNode(name);
    XmlHelper::Append(element, QStringLiteral("Width"), settings.Width());
    XmlHelper::Append(element, QStringLiteral("Height"), settings.Height());
    XmlHelper::Append(element, QStringLiteral("FrameRate"), settings.FrameRate());
    XmlHelper::Append(element, QStringLiteral("FrameCount"), static_cast<int>(settings.FrameCount()));
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), static_cast<int>(settings.PixelAspectRatio()));
    XmlHelper::Append(element, QStringLiteral("CustomPixelAspectRatio"), settings.CustomPixelAspectRatioValue());
    XmlHelper::Append(element, QStringLiteral("AudioSampleRate"), static_cast<int>(settings.AudioSampleRate()));
    return element;
}

AudioVideoSettings ValueXml::ReadAudioVideoSettings(const XmlNode& element)
{
    AudioVideoSettings settings;
    settings.SetWidth(XmlHelper::ReadInt(element, QStringLiteral("Width")));
    settings.SetHeight(XmlHelper::ReadInt(element, QStringLiteral("Height")));
    const XmlNode rate = XmlHelper::RequiredChild(element, QStringLiteral("FrameRate"));
    try {
        settings.SetFrameRate(XmlHelper::ToDouble(rate));
    } catch (const std::invalid_argument&) {
        XmlHelper::ThrowInvalidValue(rate);
    }
    settings.SetFrameCount(XmlHelper::ReadInt(element, QStringLiteral("FrameCount")));
    const XmlNode par = XmlHelper::RequiredChild(element, QStringLiteral("PixelAspectRatio"));
    const int parCode = XmlHelper::ToInt(par);
    if (parCode < PAR_Square || parCode > PAR_Custom)
        XmlHelper::ThrowInvalidValue(par);
    settings.SetPixelAspectRatio(static_cast<PAR>(parCode));
    settings.SetCustomPixelAspectRatio(XmlHelper::ReadDouble(element, QStringLiteral("CustomPixelAspectRatio")));
    const XmlNode rateCode = XmlHelper::RequiredChild(element, QStringLiteral("AudioSampleRate"));
    const int sampleRate = XmlHelper::ToInt(rateCode);
    if (sampleRate < AudioSamplingRate_8000 || sampleRate > AudioSamplingRate_96000)
        XmlHelper::ThrowInvalidValue(rateCode);
    settings.SetAudioSampleRate(static_cast<AudioSamplingRate>(sampleRate));
    return settings;
}

XmlNode ValueXml::Append(XmlNode& parent, const QString& name, const KespColor& color)
{
    XmlNode element = parent.AppendElementNode(name);
    element.AppendTextElementNode(QStringLiteral("R"), FloatText(color.R(false)));
    element.AppendTextElementNode(QStringLiteral("G"), FloatText(color.G(false)));
    element.AppendTextElementNode(QStringLiteral("B"), FloatText(color.B(false)));
    element.AppendTextElementNode(QStringLiteral("A"), FloatText(color.A()));
    return element;
}

KespColor ValueXml::ReadColor(const XmlNode& element)
{
    return KespColor(ReadFloat(element, QStringLiteral("R")), ReadFloat(element, QStringLiteral("G")),
                     ReadFloat(element, QStringLiteral("B")), ReadFloat(element, QStringLiteral("A")), false);
}

} // namespace kesp::ledra
