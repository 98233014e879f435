/*
 * Keeps a pixel aspect ratio and its list code in step, and stores the code only where the ratio
 * would not lead back to it.
 */
#include "engines/ledra/assets/PixelAspect.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

void PixelAspect::SetRatio(double value)
{
    ratio = value;
    code = AudioVideoSettings::PARFromValue(value);
}

void PixelAspect::SetCode(PAR value)
{
    code = value;
    // The custom code has no ratio of its own, so the present one must stay.
    if (value != PAR_Custom)
        ratio = AudioVideoSettings::PARValue(value);
}

void PixelAspect::Write(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), ratio);
    // The default is the code a reader would derive from the ratio. A custom code set over a ratio
    // that matches a listed one differs from it and is written; otherwise reading would turn it
    // into the listed code.
    OptionalValueXml::Append(element, QStringLiteral("PixelAspectRatioCode"), static_cast<int>(code),
                             static_cast<int>(AudioVideoSettings::PARFromValue(ratio)));
}

PixelAspect PixelAspect::Read(const XmlNode& element) { return Read(XmlFields(element)); }

PixelAspect PixelAspect::Read(const XmlFields& fields)
{
    PixelAspect aspect;
    aspect.ratio = fields.ReadDouble("PixelAspectRatio");
    // The ratio has to be read first, since the default code is derived from it. The bounds keep
    // the cast within the codes from 0 to PAR_Custom.
    aspect.code = static_cast<PAR>(fields.IntOr(
        "PixelAspectRatioCode", static_cast<int>(AudioVideoSettings::PARFromValue(aspect.ratio)), 0, PAR_Custom));
    return aspect;
}

} // namespace kesp::ledra
