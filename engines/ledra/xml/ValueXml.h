#pragma once

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

namespace kesp::ledra {

/// XML of the value types that several model objects hold.
///
///   <AudioVideoSettings><Width/><Height/><FrameRate/><FrameCount/><PixelAspectRatio/>
///     <CustomPixelAspectRatio/><AudioSampleRate/></AudioVideoSettings>
///   <Color><R/><G/><B/><A/></Color>   (display-encoded channels)
class ValueXml {
public:
    static XmlNode Append(XmlNode& parent, const QString& name, const AudioVideoSettings& settings);
    /// Throws `XmlParseException` code 5 for a missing part, 7 for a bad value.
    static AudioVideoSettings ReadAudioVideoSettings(const XmlNode& element);

    static XmlNode Append(XmlNode& parent, const QString& name, const KespColor& color);
    static KespColor ReadColor(const XmlNode& element);
    /// The same for an element given by the parser's handle.
    static KespColor ReadColor(const pugi::xml_node& element);
};

} // namespace kesp::ledra
