#pragma once

#include "engines/ledra/text/TextTokenFormat.h"

#include <memory>

namespace kesp::ledra {

class ChangeObserver;

/// One element of a text box's token list: a character (one Unicode scalar value) or a
/// paragraph token that starts a paragraph and holds the paragraph's layout. A token owns the
/// token after it and refers weakly to the one before it and to its format.
class TextToken : public std::enable_shared_from_this<TextToken> {
public:
    enum TokenKind : int { Character = 0, Paragraph = 1 };
    /// Horizontal justification of a paragraph.
    enum Justification : int {
        Justification_Left = 0,
        Justification_Center = 1,
        Justification_Right = 2,
        Justification_LeftJustify = 3,
        Justification_CenterJustify = 4,
        Justification_RightJustify = 5,
        Justification_Justify = 6,
    };

    /// A detached token of the kind (a paragraph token with justification 0).
    static std::shared_ptr<TextToken> Create(int kind);
    static std::shared_ptr<TextToken> CreateCharacter(char32_t codePoint, const TextTokenFormatPtr& format);
    static std::shared_ptr<TextToken> CreateParagraph(int justification, const TextTokenFormatPtr& format);

    explicit TextToken(int kind);
    TextToken(const TextToken&) = delete;
    TextToken& operator=(const TextToken&) = delete;
    ~TextToken();

    /// A detached copy: same kind, code point, format and paragraph layout; no links.
    std::shared_ptr<TextToken> Copy() const;

    int Kind() const { return m_kind; }
    bool IsParagraph() const { return m_kind == Paragraph; }
    bool IsCharacter() const { return m_kind == Character; }

    const std::shared_ptr<TextToken>& Next() const { return m_next; }
    std::shared_ptr<TextToken> Previous() const { return m_previous.lock(); }
    /// Link setters for the token list and for builders of detached runs; they notify nobody.
    void SetNext(const std::shared_ptr<TextToken>& next) { m_next = next; }
    void SetPrevious(const std::shared_ptr<TextToken>& previous) { m_previous = previous; }

    char32_t CodePoint() const { return m_codePoint; }
    void SetCodePoint(char32_t codePoint);

    /// The effective format: a paragraph token followed by a character reports that
    /// character's format; any other token its own, or null once that format is gone.
    TextTokenFormatPtr Format() const;
    /// The token's own format (null once it is gone).
    TextTokenFormatPtr StoredFormat() const { return m_format.lock(); }
    /// Stores the format; a character right after a paragraph token gives it to that token too.
    void SetFormat(const TextTokenFormatPtr& format);

    int GetJustification() const { return m_justification; }
    void SetJustification(int justification);
    float LeftIndentation() const { return m_leftIndentation; }
    void SetLeftIndentation(float value);
    float RightIndentation() const { return m_rightIndentation; }
    void SetRightIndentation(float value);
    float FirstLineIndentation() const { return m_firstLineIndentation; }
    void SetFirstLineIndentation(float value);
    float SpaceBefore() const { return m_spaceBefore; }
    void SetSpaceBefore(float value);
    float SpaceAfter() const { return m_spaceAfter; }
    void SetSpaceAfter(float value);

    /// The hub that hears changes of the token; the token list sets it while the token is in it.
    void SetObserver(const std::weak_ptr<ChangeObserver>& observer) { m_observer = observer; }
    std::shared_ptr<ChangeObserver> Observer() const { return m_observer.lock(); }
    void NotifyChanged() const;

private:
    int m_kind;
    std::shared_ptr<TextToken> m_next;
    std::weak_ptr<TextToken> m_previous;
    char32_t m_codePoint = 0;
    std::weak_ptr<TextTokenFormat> m_format;
    int m_justification = Justification_Left;
    float m_leftIndentation = 0.0f;
    float m_rightIndentation = 0.0f;
    float m_firstLineIndentation = 0.0f;
    float m_spaceBefore = 0.0f;
    float m_spaceAfter = 0.0f;
    std::weak_ptr<ChangeObserver> m_observer;
};

using TextTokenPtr = std::shared_ptr<TextToken>;

} // namespace kesp::ledra
