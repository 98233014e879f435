#pragma once

#include "qvtl/IdentifierMap.h"
#include "qvtl/QvID.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvtl {

namespace detail {

// Whether an item has an identifier: a QvID itself, or a (smart) pointer to an object with ID().
template <typename T, typename = void>
struct HasPointerID : std::false_type {
};
template <typename T>
struct HasPointerID<T, std::void_t<decltype(std::declval<const T&>()->ID())>>
    : std::is_convertible<decltype(std::declval<const T&>()->ID()), QvID> {
};

template <typename T>
constexpr bool kItemHasID = HasPointerID<T>::value;

template <typename T>
bool ItemID(const T& item, QvID& id)
{
    if constexpr (kItemHasID<T>) {
        if (!item)
            return false;
        id = item->ID();
        return true;
    } else {
        (void)item;
        (void)id;
        return false;
    }
}

// Weak pointers are read through lock().
template <typename T>
struct HasPointerID<std::weak_ptr<T>, void> : HasPointerID<std::shared_ptr<T>> {
};

template <typename T>
bool ItemID(const std::weak_ptr<T>& item, QvID& id)
{
    return ItemID(item.lock(), id);
}

} // namespace detail

/// Hooks a QvList calls after an item entered or left it.
struct QvListItemDelegate {
    /// No hook.
    struct Null {
        template <typename T>
        static void Inserted(const T&)
        {
        }
        template <typename T>
        static void Removed(const T&)
        {
        }
    };
};

/// An ordered list of items plus an index by identifier for items that have one (pointers to
/// objects with `ID()`, read when the item comes in). Identifiers are looked up in constant time;
/// positions are zero-based.
template <typename T, typename Delegate = QvListItemDelegate::Null>
class QvList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    static constexpr size_type npos = static_cast<size_type>(-1);

    QvList() = default;
    QvList(std::initializer_list<T> items)
    {
        for (const T& item : items)
            PushBack(item);
    }

    size_type Count() const { return m_items.size(); }
    size_type size() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    bool empty() const { return m_items.empty(); }

    const T& At(size_type index) const { return m_items.at(index); }
    const T& operator[](size_type index) const { return m_items[index]; }
    const T& Front() const { return m_items.front(); }
    const T& Back() const { return m_items.back(); }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const_iterator Begin() const { return m_items.begin(); }
    const_iterator End() const { return m_items.end(); }
    const std::vector<T>& Items() const { return m_items; }

    void PushBack(const T& item) { Insert(m_items.size(), item); }
    void push_back(const T& item) { PushBack(item); }

    /// Appends the item unless one with its identifier is already held; false when it was not
    /// appended. Items without an identifier are always appended.
    bool PushBackIfNew(const T& item)
    {
        QvID id = QvID::Null();
        if (detail::ItemID(item, id)) {
            bool made = false;
            Indexed& entry = m_index.Obtain(id, made).value;
            if (!made)
                return false;
            entry.item = item;
            entry.count = 1;
        }
        m_items.push_back(item);
        m_ids.push_back(id);
        Delegate::Inserted(item);
        return true;
    }

    /// Makes room for count items in all, so that filling up to there reallocates nothing.
    void Reserve(size_type count)
    {
        m_items.reserve(count);
        m_ids.reserve(count);
        m_index.Reserve(count);
    }

    /// Inserts before the item at index; an index past the end throws std::out_of_range.
    void Insert(size_type index, const T& item)
    {
        if (index > m_items.size())
            throw std::out_of_range("QvList::Insert: index out of range");
        QvID id = QvID::Null();
        const bool hasId = detail::ItemID(item, id);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), item);
        m_ids.insert(m_ids.begin() + static_cast<std::ptrdiff_t>(index), id);
        if (hasId) {
            Indexed& entry = m_index[id];
            entry.item = item;
            ++entry.count;
        }
        Delegate::Inserted(item);
    }

    /// Removes the item at index and returns it; an index past the end throws std::out_of_range.
    T RemoveAt(size_type index)
    {
        if (index >= m_items.size())
            throw std::out_of_range("QvList::RemoveAt: index out of range");
        T item = std::move(m_items[index]);
        const QvID id = m_ids[index];
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(index));
        Unindex(id);
        Delegate::Removed(item);
        return item;
    }
    T Erase(size_type index) { return RemoveAt(index); }

    /// Removes the first item equal to the given one; false when there is none.
    bool Remove(const T& item)
    {
        const size_type index = IndexOf(item);
        if (index == npos)
            return false;
        RemoveAt(index);
        return true;
    }

    /// Removes the item with the identifier; false when there is none.
    template <typename U = T, typename = std::enable_if_t<detail::kItemHasID<U>>>
    bool Remove(const QvID& id)
    {
        const size_type index = IndexOf(id);
        if (index == npos)
            return false;
        RemoveAt(index);
        return true;
    }

    void Clear()
    {
        std::vector<T> items;
        items.swap(m_items);
        m_ids.clear();
        m_index.Clear();
        for (const T& item : items)
            Delegate::Removed(item);
    }

    /// Moves the item at from so that it ends at position to.
    void Move(size_type from, size_type to)
    {
        if (from >= m_items.size() || to >= m_items.size())
            throw std::out_of_range("QvList::Move: index out of range");
        T item = std::move(m_items[from]);
        const QvID id = m_ids[from];
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(from));
        m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(from));
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
        m_ids.insert(m_ids.begin() + static_cast<std::ptrdiff_t>(to), id);
    }

    size_type IndexOf(const T& item) const
    {
        for (size_type i = 0; i < m_items.size(); ++i) {
            if (m_items[i] == item)
                return i;
        }
        return npos;
    }

    template <typename Predicate, typename = std::enable_if_t<std::is_invocable_r_v<bool, Predicate, const T&>>>
    size_type IndexOf(Predicate predicate) const
    {
        for (size_type i = 0; i < m_items.size(); ++i) {
            if (predicate(m_items[i]))
                return i;
        }
        return npos;
    }

    template <typename U = T, typename = std::enable_if_t<detail::kItemHasID<U>>>
    size_type IndexOf(const QvID& id) const
    {
        if (!m_index.Find(id))
            return npos;
        for (size_type i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == id)
                return i;
        }
        return npos;
    }

    bool Exists(const QvID& id) const { return m_index.Find(id) != nullptr; }
    bool Contains(const T& item) const { return IndexOf(item) != npos; }

    /// The item with the identifier, or an empty item when there is none.
    T GetByID(const QvID& id) const
    {
        const auto* entry = m_index.Find(id);
        return entry ? entry->value.item : T();
    }

    bool operator==(const QvList& other) const { return m_items == other.m_items; }
    bool operator!=(const QvList& other) const { return !(*this == other); }

    /// Reads every item's identifier anew, for items that changed their identifiers in place;
    /// the order stays and no hook is called.
    void Reindex()
    {
        m_index.Clear();
        for (size_type i = 0; i < m_items.size(); ++i) {
            QvID id = QvID::Null();
            if (detail::ItemID(m_items[i], id)) {
                // As when the items come in one by one, in order.
                Indexed& entry = m_index[id];
                entry.item = m_items[i];
                ++entry.count;
            }
            m_ids[i] = id;
        }
    }

private:
    // Drops the identifier from the index unless another item still carries it; then the first
    // of those answers for it. Only a shared identifier costs a walk.
    void Unindex(const QvID& id)
    {
        if (id.IsNull())
            return;
        auto* entry = m_index.Find(id);
        if (!entry)
            return;
        if (--entry->value.count == 0) {
            m_index.Erase(entry);
            return;
        }
        for (size_type i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == id) {
                entry->value.item = m_items[i];
                return;
            }
        }
    }

    // An identifier's answer and how many held items carry it.
    struct Indexed {
        T item;
        size_type count = 0;
    };

    std::vector<T> m_items;
    std::vector<QvID> m_ids; // the identifier each item had when it came in; null for none
    IdentifierMap<Indexed> m_index;
};

} // namespace qvtl
