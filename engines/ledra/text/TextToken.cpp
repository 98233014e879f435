/*
 * Builds and edits the tokens of a text, each a character or a paragraph mark in a doubly linked
 * chain. A token owns its successor through m_next but holds its predecessor, format and observer
 * weakly, so something else must keep those alive. Setters store the value and then notify the
 * observer, even when the value is unchanged.
 */
#include "engines/ledra/text/TextToken.h"

#include "engines/ledra/observe/ChangeObserver.h"

namespace kesp::ledra {

std::shared_ptr<TextToken> TextToken::Create(int kind) { return std::make_shared<TextToken>(kind); }

std::shared_ptr<TextToken> TextToken::CreateCharacter(char32_t codePoint, const TextTokenFormatPtr& format)
{
    auto token = std::make_shared<TextToken>(Character);
    token->m_codePoint = codePoint;
    token->m_format = format;
    return token;
}

std::shared_ptr<TextToken> TextToken::CreateParagraph(int justification, const TextTokenFormatPtr& format)
{
    auto token = std::make_shared<TextToken>(Paragraph);
    token->m_justification = justification;
    token->m_format = format;
    return token;
}

// Any kind other than Paragraph becomes Character.
TextToken::TextToken(int kind)
    : m_kind(kind == Paragraph ? Paragraph : Character)
{
}

TextToken::~TextToken()
{
    // Unlink the owned chain one token at a time, so a long text does not recurse deeply.
    std::shared_ptr<TextToken> next = std::move(m_next);
    // Stops at a token someone else still holds, leaving that token and its successors linked.
    while (next && next.use_count() == 1)
        next = std::move(next->m_next);
}

// The copy shares the format but has no neighbours and no observer, so changing it notifies nobody
// until it is attached.
std::shared_ptr<TextToken> TextToken::Copy() const
{
    auto copy = std::make_shared<TextToken>(m_kind);
    copy->m_codePoint = m_codePoint;
    copy->m_format = m_format;
    copy->m_justification = m_justification;
    copy->m_leftIndentation = m_leftIndentation;
    copy->m_rightIndentation = m_rightIndentation;
    copy->m_firstLineIndentation = m_firstLineIndentation;
    copy->m_spaceBefore = m_spaceBefore;
    copy->m_spaceAfter = m_spaceAfter;
    return copy;
}

void TextToken::SetCodePoint(char32_t codePoint)
{
    m_codePoint = codePoint;
    NotifyChanged();
}

TextTokenFormatPtr TextToken::Format() const
{
    // A paragraph directly before a character reports that character's format; its own counts only
    // before another paragraph or at the end.
    if (m_kind == Paragraph && m_next && m_next->m_kind == Character)
        return m_next->Format();
    // Null when no format was set or its last owner has released it.
    return m_format.lock();
}

void TextToken::SetFormat(const TextTokenFormatPtr& format)
{
    m_format = format;
    if (m_kind == Character) {
        // The first character passes its format to its paragraph, which still has it once the
        // character is gone.
        if (auto previous = m_previous.lock();
            previous && previous->m_kind == Paragraph && previous->m_next.get() == this)
            previous->m_format = format;
    }
    NotifyChanged();
}

void TextToken::SetJustification(int justification)
{
    m_justification = justification;
    NotifyChanged();
}

void TextToken::SetLeftIndentation(float value)
{
    m_leftIndentation = value;
    NotifyChanged();
}

void TextToken::SetRightIndentation(float value)
{
    m_rightIndentation = value;
    NotifyChanged();
}

void TextToken::SetFirstLineIndentation(float value)
{
    m_firstLineIndentation = value;
    NotifyChanged();
}

void TextToken::SetSpaceBefore(float value)
{
    m_spaceBefore = value;
    NotifyChanged();
}

void TextToken::SetSpaceAfter(float value)
{
    m_spaceAfter = value;
    NotifyChanged();
}

void TextToken::NotifyChanged() const
{
    if (auto observer = m_observer.lock()) {
        NotificationData data;
        data.valueChanged = true;
        data.renderChanged = true;
        observer->NotifyObservers(data);
    }
}

} // namespace kesp::ledra
