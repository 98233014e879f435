#pragma once

#include "engines/ledra/text/TextToken.h"

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

class ChangeObserver;

/// The doubly linked token list of a text box: the head is owned here, each token owns the
/// next one. Every insertion and removal connects or detaches the token's observer link and
/// notifies the list's hub once.
class TextTokenList {
public:
    TextTokenList();
    TextTokenList(const TextTokenList&) = delete;
    TextTokenList& operator=(const TextTokenList&) = delete;
    ~TextTokenList();

    const TextTokenPtr& Head() const { return m_head; }
    TextTokenPtr Tail() const { return m_tail.lock(); }
    bool IsEmpty() const { return !m_head; }
    /// Counts by walking the list.
    int Count() const;
    /// The tokens from head to tail.
    std::vector<TextTokenPtr> ToVector() const;
    void ForEach(const std::function<void(const TextTokenPtr&)>& visit) const;
    /// True when the token is linked into this list.
    bool Contains(const TextTokenPtr& token) const;
    /// Position from the head (0 is the head), or -1.
    int IndexOf(const TextTokenPtr& token) const;

    /// Inserts the token after `previous`; a null `previous` inserts at the head.
    void InsertAfter(const TextTokenPtr& previous, const TextTokenPtr& token);
    /// Inserts the token before `next`; a null `next` appends.
    void InsertBefore(const TextTokenPtr& next, const TextTokenPtr& token);
    void Append(const TextTokenPtr& token);
    /// Unlinks the token from its neighbours and from the list's hub. The removed token keeps
    /// its own next and previous links, so it can be put back where it was.
    void Remove(const TextTokenPtr& token);
    void Clear();

    const std::shared_ptr<ChangeObserver>& Observer() const { return m_observer; }

private:
    void Adopt(const TextTokenPtr& token);
    void NotifyStructure() const;

    TextTokenPtr m_head;
    std::weak_ptr<TextToken> m_tail;
    std::shared_ptr<ChangeObserver> m_observer;
};

} // namespace kesp::ledra
