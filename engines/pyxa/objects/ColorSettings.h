#pragma once

#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/ledra/xml/XmlNode.h"

namespace kesp::pyxa {

/// How a particle system or mobile emitter applies its colour and alpha over life
/// ("colorOverlife", "alphaOverlife"): one set of four settings for each.
///
///   <ColorSettings> <ColorType/> <AlphaType/> <ColorMix/> <AlphaMix/>
///     <ColorLoops/> <AlphaLoops/> <ColorUseKey/> <AlphaUseKey/> </ColorSettings>
class ColorSettings {
public:
    enum Type : int { Off = 0, Gradient = 1, Random = 2 };
    enum Mix : int { MixOff = 0, MixFirstKeyFrame = 2, MixLastKeyFrame = 3 };

    Type ColorType() const { return m_colorType; }
    void SetColorType(Type type)
    {
        m_colorType = type;
        ledra::ChangePropertyEditRevision();
    }
    Type AlphaType() const { return m_alphaType; }
    void SetAlphaType(Type type)
    {
        m_alphaType = type;
        ledra::ChangePropertyEditRevision();
    }
    Mix ColorMix() const { return m_colorMix; }
    void SetColorMix(Mix mix)
    {
        m_colorMix = mix;
        ledra::ChangePropertyEditRevision();
    }
    Mix AlphaMix() const { return m_alphaMix; }
    void SetAlphaMix(Mix mix)
    {
        m_alphaMix = mix;
        ledra::ChangePropertyEditRevision();
    }
    /// How many times the gradient repeats over a particle's life.
    unsigned ColorLoops() const { return m_colorLoops; }
    void SetColorLoops(unsigned loops)
    {
        m_colorLoops = loops;
        ledra::ChangePropertyEditRevision();
    }
    unsigned AlphaLoops() const { return m_alphaLoops; }
    void SetAlphaLoops(unsigned loops)
    {
        m_alphaLoops = loops;
        ledra::ChangePropertyEditRevision();
    }
    bool ColorUseKey() const { return m_colorUseKey; }
    void SetColorUseKey(bool use)
    {
        m_colorUseKey = use;
        ledra::ChangePropertyEditRevision();
    }
    bool AlphaUseKey() const { return m_alphaUseKey; }
    void SetAlphaUseKey(bool use)
    {
        m_alphaUseKey = use;
        ledra::ChangePropertyEditRevision();
    }

    void Serialize(ledra::XmlNode parent) const;
    /// Reads the "ColorSettings" child of `owner`; a type or mix outside its codes is an invalid value.
    static ColorSettings CreateFromXml(const ledra::XmlNode& owner);

    ColorSettings() = default;
    ColorSettings(const ColorSettings&) = default;
    /// Taking other settings is an edit like each setter.
    ColorSettings& operator=(const ColorSettings& other);

    bool operator==(const ColorSettings& other) const;
    bool operator!=(const ColorSettings& other) const { return !(*this == other); }

private:
    Type m_colorType = Off;
    Type m_alphaType = Off;
    Mix m_colorMix = MixOff;
    Mix m_alphaMix = MixOff;
    unsigned m_colorLoops = 1;
    unsigned m_alphaLoops = 1;
    bool m_colorUseKey = false;
    bool m_alphaUseKey = false;
};

} // namespace kesp::pyxa
