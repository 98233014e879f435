#pragma once

#include "engines/ledra/core/AudioVideoSettings.h"

namespace kesp::ledra {

class XmlFields;
class XmlNode;

/// A pixel aspect ratio with its list code. Setting the ratio picks the matching code (custom
/// when none matches); setting a listed code sets its ratio, the custom code keeps the ratio.
///
///   <PixelAspectRatio>ratio</PixelAspectRatio>
///   <PixelAspectRatioCode>code</PixelAspectRatioCode>   only when the ratio alone does not give the code
struct PixelAspect {
    double ratio = 1.0;
    PAR code = PAR_Square;

    void SetRatio(double value);
    void SetCode(PAR value);

    void Write(XmlNode& element) const;
    /// Throws XmlParseException for a missing ratio or a code out of range.
    static PixelAspect Read(const XmlNode& element);
    /// The same from the element's fields gathered for the rest of its reading.
    static PixelAspect Read(const XmlFields& fields);
};

} // namespace kesp::ledra
