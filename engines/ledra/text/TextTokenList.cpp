/*
 * Keeps a chain of tokens linked both ways, with ownership running from the head through each next
 * link and the tail held weakly. InsertBefore and Append reduce to InsertAfter, so it and Remove
 * are where single tokens are linked and unlinked. Links and observers are settled before
 * NotifyStructure runs, so whoever is notified sees a consistent list.
 */
#include "engines/ledra/text/TextTokenList.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <stdexcept>

namespace kesp::ledra {

TextTokenList::TextTokenList()
    : m_observer(ChangeObserver::Create())
{
}

TextTokenList::~TextTokenList()
{
    for (TextTokenPtr token = m_head; token; token = token->Next())
        token->SetObserver({});
}

int TextTokenList::Count() const
{
    int count = 0;
    for (const TextToken* token = m_head.get(); token; token = token->Next().get())
        ++count;
    return count;
}

std::vector<TextTokenPtr> TextTokenList::ToVector() const
{
    std::vector<TextTokenPtr> tokens;
    for (TextTokenPtr token = m_head; token; token = token->Next())
        tokens.push_back(token);
    return tokens;
}

// The next link is read after visit returns, so visit may remove the current token: Remove leaves
// that token's own links in place and the walk goes on.
void TextTokenList::ForEach(const std::function<void(const TextTokenPtr&)>& visit) const
{
    for (TextTokenPtr token = m_head; token; token = token->Next())
        visit(token);
}

bool TextTokenList::Contains(const TextTokenPtr& token) const { return IndexOf(token) >= 0; }

int TextTokenList::IndexOf(const TextTokenPtr& token) const
{
    int index = 0;
    for (const TextToken* current = m_head.get(); current; current = current->Next().get(), ++index) {
        if (current == token.get())
            return index;
    }
    return -1;
}

void TextTokenList::Adopt(const TextTokenPtr& token) { token->SetObserver(m_observer); }

void TextTokenList::NotifyStructure() const { m_observer->NotifyObservers(NotificationData::AllChanged()); }

void TextTokenList::InsertAfter(const TextTokenPtr& previous, const TextTokenPtr& token)
{
    if (!token)
        throw std::invalid_argument("null text token");
    if (!previous) {
        token->SetPrevious({});
        token->SetNext(m_head);
        if (m_head)
            m_head->SetPrevious(token);
        else
            m_tail = token;
        m_head = token;
    } else {
        // Taken before previous is relinked, since that next link is the list's strong hold on the
        // rest of the chain.
        TextTokenPtr next = previous->Next();
        token->SetPrevious(previous);
        token->SetNext(next);
        if (next)
            next->SetPrevious(token);
        else
            m_tail = token;
        previous->SetNext(token);
    }
    Adopt(token);
    NotifyStructure();
}

void TextTokenList::InsertBefore(const TextTokenPtr& next, const TextTokenPtr& token)
{
    if (!next) {
        Append(token);
        return;
    }
    // For the head, Previous is null and InsertAfter turns that into an insertion at the front.
    InsertAfter(next->Previous(), token);
}

void TextTokenList::Append(const TextTokenPtr& token) { InsertAfter(Tail(), token); }

void TextTokenList::Remove(const TextTokenPtr& token)
{
    // A removed token keeps its links, so removing it again would relink its old neighbours; the
    // walk in Contains turns that call, and one for a foreign token, into a no-op without a
    // notification.
    if (!token || !Contains(token))
        return;
    TextTokenPtr previous = token->Previous();
    TextTokenPtr next = token->Next();
    if (previous)
        previous->SetNext(next);
    else
        m_head = next;
    if (next)
        next->SetPrevious(previous);
    else
        m_tail = previous;
    token->SetObserver({});
    NotifyStructure();
}

void TextTokenList::Clear()
{
    if (!m_head)
        return;
    // Tokens held elsewhere can outlive the list, so each is detached before the head is released.
    for (TextTokenPtr token = m_head; token; token = token->Next())
        token->SetObserver({});
    m_head.reset();
    m_tail.reset();
    NotifyStructure();
}

} // namespace kesp::ledra
