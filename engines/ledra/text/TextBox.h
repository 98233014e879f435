#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "engines/ledra/text/TextTokenList.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class ChangeObserver;

/// The text of a text layer or text clip: a token list that always starts with a paragraph
/// token, the formats its tokens use, the box's bounds and layout, its background, and the
/// editing state (caret, selection, pre-edit text), which is not saved.
///
///   <TextBox> <ID/> <Mode/> <MinX/> <MaxX/> <MinY/> <MaxY/> <VerticalAlignment/>
///     <TopIndentation/> <BottomIndentation/> <Direction/>
///     <Background> <Enabled/> <Color R G B A/> <Opacity/> <Roundness/> <ExpansionX/>
///       <ExpansionY/> <ExpandUnlinked/> </Background>
///     <Formats> <TextTokenFormat/>... </Formats>
///     <Tokens> <Paragraph Format Justification Left Right FirstLine Before After/>
///       <Character Format Code/>... </Tokens>
///   </TextBox>
/// A token's Format attribute is the identifier of one of the box's formats (empty for none).
class TextBox {
public:
    /// 0 point text (the bounds follow the text), 1 paragraph text (the text wraps in the bounds).
    enum TextMode : int { TextMode_Point = 0, TextMode_Paragraph = 1 };
    /// Vertical alignment of paragraph text within the box.
    enum TextAlignment : int { TextAlignment_Top = 0, TextAlignment_Center = 1, TextAlignment_Bottom = 2 };
    /// Where the caret stands relative to its token at a line wrap: 0 after the token on its line,
    /// 1 at the start of the next line.
    enum CursorPlacement : int { CursorPlacement_After = 0, CursorPlacement_NextLine = 1 };
    enum TextDirection : int { TextDirection_LeftToRight = 0, TextDirection_RightToLeft = 1 };

    /// A box holding one empty paragraph whose token has the given format (a default format
    /// when null); the caret stands after that paragraph token.
    static std::shared_ptr<TextBox> Create(const TextTokenFormatPtr& format = nullptr);
    /// Throws `XmlParseException` for a missing or malformed element.
    static std::shared_ptr<TextBox> CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// An independent box: fresh identifiers for the box and its formats, copied tokens; the
    /// editing state is not copied.
    std::shared_ptr<TextBox> Copy() const;

    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    const qvtl::QvID& ID() const { return m_id; }
    /// The box's hub; it hears the token list and every change of the box.
    const std::shared_ptr<ChangeObserver>& Observer() const { return m_observer; }
    /// Grows with every change of what the text looks like: tokens, formats, bounds, layout,
    /// background and pre-edit text; the caret and the selection leave it alone.
    std::uint64_t ChangeCount() const { return m_changeCount; }
    /// Counts a change made to one of the box's formats in place (formats do not notify).
    void FormatsChanged();

    // Tokens and formats.
    TextTokenList& Tokens() { return m_tokens; }
    const TextTokenList& Tokens() const { return m_tokens; }
    const std::vector<TextTokenFormatPtr>& GetTextFormats() const { return m_formats; }
    /// The box's own format equal to the given one (all fields but the identifier); the given
    /// format joins the box's list when the box has none equal to it.
    TextTokenFormatPtr GetOrAddFormat(const TextTokenFormatPtr& format);
    TextTokenFormatPtr TextFormat(const std::wstring& familyName, const std::wstring& faceName,
                                  const std::wstring& faceKey, int size, const KespColor& color,
                                  const std::vector<TextTokenFormat::Outline>& outlines, float characterSpacing,
                                  float lineSpacing, TextTokenFormat::CapitalizationType capitalization,
                                  TextTokenFormat::ScriptType script, bool underline, bool strikethrough,
                                  float verticalScale, float horizontalScale, float baselineShift,
                                  TextTokenFormat::StrokeLocation strokeLocation);
    /// Drops the formats that no token of the list uses.
    void RemoveUnusedFormats();

    /// The characters of the text, a line break for each paragraph token but the first.
    std::wstring Text() const;
    /// Replaces the whole text: one paragraph token per line, every token in the given format
    /// (a default format when null). The caret goes to the end, the selection is cleared.
    void SetText(const std::wstring& text, const TextTokenFormatPtr& format = nullptr);

    /// The tokens from `first` through `last` (inclusive, in text order; the whole text when
    /// either is null) with their formats, as XML text for the clipboard.
    QString SerializeTokens(const TextTokenPtr& first = nullptr, const TextTokenPtr& last = nullptr) const;
    /// Detached tokens read from `SerializeTokens` text, linked to one another in order (the
    /// first has no previous token), whose formats are this box's own (`GetOrAddFormat`).
    /// Throws `XmlParseException` for text that is not such a token list.
    std::vector<TextTokenPtr> DeserializeTokens(const QString& text);

    // Bounds and layout.
    TextMode Mode() const { return m_mode; }
    void SetMode(int mode);
    float MinX() const { return m_minX; }
    float MaxX() const { return m_maxX; }
    float MinY() const { return m_minY; }
    float MaxY() const { return m_maxY; }
    void SetMinX(float value);
    void SetMaxX(float value);
    void SetMinY(float value);
    void SetMaxY(float value);
    float Width() const { return m_maxX - m_minX; }
    float Height() const { return m_maxY - m_minY; }
    TextAlignment VerticalAlignment() const { return m_verticalAlignment; }
    void SetVerticalAlignment(int alignment);
    float TopIndentation() const { return m_topIndentation; }
    void SetTopIndentation(float value);
    float BottomIndentation() const { return m_bottomIndentation; }
    void SetBottomIndentation(float value);
    TextDirection Direction() const { return m_direction; }
    void SetDirection(int direction);

    // Background.
    bool BackgroundEnable() const { return m_backgroundEnabled; }
    void SetBackgroundEnabled(bool enabled);
    const KespColor& BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const KespColor& color);
    float BackgroundOpacity() const { return m_backgroundOpacity; }
    void SetBackgroundOpacity(float value);
    float BackgroundRoundness() const { return m_backgroundRoundness; }
    void SetBackgroundRoundness(float value);
    float BackgroundExpansionX() const { return m_backgroundExpansionX; }
    void SetBackgroundExpansionX(float value);
    float BackgroundExpansionY() const { return m_backgroundExpansionY; }
    void SetBackgroundExpansionY(float value);
    /// True when the x and y expansions are set separately.
    bool BackgroundExpandUnlinked() const { return m_backgroundExpandUnlinked; }
    /// Takes the unlinked state (the value `BackgroundExpandUnlinked` reads).
    void SetBackgroundExpandLink(bool unlinked);

    // Editing state (not saved, not copied).
    /// The caret stands after this token; the head paragraph token is the start of the text.
    const TextTokenPtr& Cursor() const { return m_cursor; }
    CursorPlacement CursorPosition() const { return m_cursorPlacement; }
    void SetCursor(const TextTokenPtr& token, int placement);
    /// The selection's first and last token (inclusive), empty when nothing is selected.
    /// With `ordered` true the earlier of the two in text order comes first.
    TextTokenPtr SelectionStart(bool ordered) const;
    TextTokenPtr SelectionEnd(bool ordered) const;
    void SetSelectionStart(const TextTokenPtr& token);
    void SetSelectionEnd(const TextTokenPtr& token);
    void ClearSelection();
    bool HasSelection() const { return m_selectionStart && m_selectionEnd; }
    bool IsEditingMode() const { return m_editingMode; }
    void SetEditingMode(bool editing);
    const std::wstring& PreEdit() const { return m_preEdit; }
    const TextTokenFormatPtr& PreEditFormat() const { return m_preEditFormat; }
    void SetPreEdit(const std::wstring& text, const TextTokenFormatPtr& format);
    void ClearPreEdit();
    /// Gives this copy of `source` the composition `source` shows: its input method text, in
    /// this box's format of the same place, at the caret of the same place. A copy drawn
    /// elsewhere (the render thread's) then shows the text being composed. Nothing while
    /// `source` composes nothing.
    void TakeCompositionOf(const TextBox& source);

    /// Public for make_shared; use `Create`.
    struct Private { };
    explicit TextBox(Private);

private:
    void NotifyValue();
    void EnsureHeadParagraph();
    void ReadTokens(const XmlNode& tokens);
    static void WriteToken(XmlNode& parent, const TextToken& token);
    static TextTokenPtr ReadToken(const XmlNode& node, const std::vector<TextTokenFormatPtr>& formats);

    qvtl::QvID m_id;
    std::shared_ptr<ChangeObserver> m_observer;
    std::uint64_t m_changeCount = 0;
    TextTokenList m_tokens;
    std::vector<TextTokenFormatPtr> m_formats;
    TextMode m_mode = TextMode_Point;
    float m_minX = 0.0f;
    float m_maxX = 0.0f;
    float m_minY = 0.0f;
    float m_maxY = 0.0f;
    TextAlignment m_verticalAlignment = TextAlignment_Top;
    float m_topIndentation = 0.0f;
    float m_bottomIndentation = 0.0f;
    TextDirection m_direction = TextDirection_LeftToRight;
    bool m_backgroundEnabled = false;
    KespColor m_backgroundColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    float m_backgroundOpacity = 1.0f;
    float m_backgroundRoundness = 0.0f;
    float m_backgroundExpansionX = 0.0f;
    float m_backgroundExpansionY = 0.0f;
    bool m_backgroundExpandUnlinked = false;

    TextTokenPtr m_cursor;
    CursorPlacement m_cursorPlacement = CursorPlacement_After;
    TextTokenPtr m_selectionStart;
    TextTokenPtr m_selectionEnd;
    bool m_editingMode = false;
    std::wstring m_preEdit;
    TextTokenFormatPtr m_preEditFormat;
};

using TextBoxPtr = std::shared_ptr<TextBox>;

} // namespace kesp::ledra
