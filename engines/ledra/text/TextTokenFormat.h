#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

/// The character format of text tokens: font, size, colour, outlines, spacing, case, script,
/// lines, scales, baseline shift and stroke location. A text box owns its formats; tokens refer
/// to them weakly.
///
///   <TextTokenFormat> <ID/> <FamilyName/> <FaceName/> <FaceKey/> <Size/> <Color R G B A/>
///     <CharacterSpacing/> <LineSpacing/> <Capitalization/> <Script/> <Underline/>
///     <Strikethrough/> <VerticalScale/> <HorizontalScale/> <BaselineShift/> <StrokeLocation Order="2"/>
///     <Outlines> <Outline Size R G B A/>... </Outlines> </TextTokenFormat>
class TextTokenFormat {
public:
    enum CapitalizationType : int {
        Capitalization_None = 0,
        Capitalization_AllCaps = 1,
        Capitalization_SmallCaps = 2,
        Capitalization_StartCase = 3,
        Capitalization_LowerCase = 4,
    };
    enum ScriptType : int { Script_None = 0, Script_Subscript = 1, Script_Superscript = 2 };
    /// Where the outlines are drawn: over the glyph fill (0), under it (1), or centred on the
    /// glyph's edge over the fill (2). Files written before centred strokes existed numbered
    /// behind 0 and over 1; `CreateFromXml` maps them (their element has no "Order" attribute).
    enum StrokeLocation : int { StrokeLocation_Over = 0, StrokeLocation_Under = 1, StrokeLocation_Centered = 2 };

    /// One outline of the text: stroke width and colour.
    struct Outline {
        float size = 0.0f;
        KespColor color;

        /// Sizes nearly equal (relative 1e-5) and colours equal.
        bool operator==(const Outline& other) const;
        bool operator!=(const Outline& other) const { return !(*this == other); }
    };

    TextTokenFormat();
    TextTokenFormat(const std::wstring& familyName, const std::wstring& faceName, const std::wstring& faceKey, int size,
                    const KespColor& color, const std::vector<Outline>& outlines, float characterSpacing,
                    float lineSpacing, CapitalizationType capitalization, ScriptType script, bool underline,
                    bool strikethrough, float verticalScale, float horizontalScale, float baselineShift,
                    StrokeLocation strokeLocation);

    /// A copy with a fresh identifier and every other field the same.
    std::shared_ptr<TextTokenFormat> Copy() const;
    /// True when every field but the identifier is equal (outlines as `Outline::operator==`).
    bool IsSameFormat(const TextTokenFormat& other) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& FamilyName() const { return m_familyName; }
    void SetFamilyName(const std::wstring& name) { m_familyName = name; }
    const std::wstring& FaceName() const { return m_faceName; }
    void SetFaceName(const std::wstring& name) { m_faceName = name; }
    const std::wstring& FaceKey() const { return m_faceKey; }
    void SetFaceKey(const std::wstring& key) { m_faceKey = key; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    const KespColor& Color() const { return m_color; }
    void SetColor(const KespColor& color) { m_color = color; }
    float CharacterSpacing() const { return m_characterSpacing; }
    void SetCharacterSpacing(float spacing) { m_characterSpacing = spacing; }
    float LineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    CapitalizationType Capitalization() const { return m_capitalization; }
    void SetCapitalization(CapitalizationType value) { m_capitalization = value; }
    ScriptType Script() const { return m_script; }
    void SetScript(ScriptType value) { m_script = value; }
    bool Underline() const { return m_underline; }
    void SetUnderline(bool value) { m_underline = value; }
    bool Strikethrough() const { return m_strikethrough; }
    void SetStrikethrough(bool value) { m_strikethrough = value; }
    float VerticalScale() const { return m_verticalScale; }
    void SetVerticalScale(float value) { m_verticalScale = value; }
    float HorizontalScale() const { return m_horizontalScale; }
    void SetHorizontalScale(float value) { m_horizontalScale = value; }
    float BaselineShift() const { return m_baselineShift; }
    void SetBaselineShift(float value) { m_baselineShift = value; }
    StrokeLocation GetStrokeLocation() const { return m_strokeLocation; }
    void SetStrokeLocation(StrokeLocation value) { m_strokeLocation = value; }
    const std::vector<Outline>& Outlines() const { return m_outlines; }
    void SetOutlines(const std::vector<Outline>& outlines) { m_outlines = outlines; }

    XmlNode Serialize(XmlNode& parent) const;
    /// Throws `XmlParseException` for a missing or malformed element.
    static std::shared_ptr<TextTokenFormat> CreateFromXml(const XmlNode& element);

    /// The stroke location element of either numbering; throws `XmlParseException` for a value
    /// neither knows.
    static StrokeLocation ReadStrokeLocation(const XmlNode& element);
    static void WriteColor(XmlNode& parent, const QString& name, const KespColor& color);
    static KespColor ReadColor(const XmlNode& parent, const QString& name);

private:
    qvtl::QvID m_id;
    std::wstring m_familyName;
    std::wstring m_faceName;
    std::wstring m_faceKey;
    int m_size = 48;
    KespColor m_color{1.0f, 1.0f, 1.0f, 1.0f, false};
    float m_characterSpacing = 0.0f;
    float m_lineSpacing = 1.0f;
    CapitalizationType m_capitalization = Capitalization_None;
    ScriptType m_script = Script_None;
    bool m_underline = false;
    bool m_strikethrough = false;
    float m_verticalScale = 1.0f;
    float m_horizontalScale = 1.0f;
    float m_baselineShift = 0.0f;
    StrokeLocation m_strokeLocation = StrokeLocation_Over;
    std::vector<Outline> m_outlines;
};

using TextTokenFormatPtr = std::shared_ptr<TextTokenFormat>;

} // namespace kesp::ledra
