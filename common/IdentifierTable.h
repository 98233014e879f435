#pragma once

#include "common/IdentifierCache.h"
#include "qvtl/IdentifierMap.h"
#include "qvtl/QvID.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace kesp::ui::common {

/// A map from identifier to value (a cached object, a view's item) for the maps that large
/// sequences fill with thousands of entries and an edit or a zoom step looks up once per
/// object. The entries lie side by side in one array, and the identifiers' open-addressed
/// index (`qvtl::IdentifierMap`) gives each one's place, so a look-up reads one or two
/// neighbouring slots and the entry instead of a bucket and a heap node, an entry costs no
/// allocation of its own, and a walk over the entries reads only entries. Clearing keeps the
/// array's room for the objects that come back.
///
/// It answers the part of std::unordered_map that the models use (`find`, `end`, `count`,
/// `emplace`, `erase` by identifier or iterator, `clear`, `size`, `empty`, `operator[]` and
/// iteration in no particular order), with one difference: an iterator or a reference to an
/// entry is good only until the table next gains or loses an entry (an erase moves the last
/// entry into the erased one's place).
template <typename V>
class IdentifierTable {
public:
    struct value_type {
        qvtl::QvID first = NoID();
        V second{};
    };
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    IdentifierTable() = default;
    IdentifierTable(const IdentifierTable&) = default;
    IdentifierTable& operator=(const IdentifierTable&) = default;
    /// A table moved from is empty.
    IdentifierTable(IdentifierTable&& other) noexcept
        : m_entries(std::exchange(other.m_entries, {}))
        , m_places(std::move(other.m_places))
    {
    }
    IdentifierTable& operator=(IdentifierTable&& other) noexcept
    {
        if (this != &other) {
            m_entries = std::exchange(other.m_entries, {});
            m_places = std::move(other.m_places);
        }
        return *this;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    iterator find(const qvtl::QvID& id)
    {
        const auto* place = m_places.Find(id);
        return place ? m_entries.begin() + static_cast<std::ptrdiff_t>(place->value) : m_entries.end();
    }
    const_iterator find(const qvtl::QvID& id) const
    {
        const auto* place = m_places.Find(id);
        return place ? m_entries.begin() + static_cast<std::ptrdiff_t>(place->value) : m_entries.end();
    }
    std::size_t count(const qvtl::QvID& id) const { return m_places.Find(id) ? 1 : 0; }
    /// Asks the processor for the slot where the identifier's look-up starts, without waiting
    /// for it (see qvtl::IdentifierMap::Prefetch). Changes nothing.
    void prefetch(const qvtl::QvID& id) const { m_places.Prefetch(id); }
    /// Looks the identifier up and asks for the start of the object its entry points to, for a
    /// walk that asked for the identifier's slot a few steps before (see prefetch): a value
    /// that is no pointer is asked for in its entry. Changes nothing.
    void prefetchValue(const qvtl::QvID& id) const
    {
        const auto* place = m_places.Find(id);
        if (!place)
            return;
        const V& value = m_entries[place->value].second;
        if constexpr (IsPointer<V>::value)
            __builtin_prefetch(value.get());
        else
            __builtin_prefetch(&value);
    }

    /// Adds the object under the identifier unless one is there already; the entry and whether
    /// it was added.
    std::pair<iterator, bool> emplace(const qvtl::QvID& id, V object)
    {
        bool made = false;
        auto& place = m_places.Obtain(id, made);
        if (!made)
            return {m_entries.begin() + static_cast<std::ptrdiff_t>(place.value), false};
        place.value = m_entries.size();
        m_entries.push_back(value_type{id, std::move(object)});
        return {std::prev(m_entries.end()), true};
    }

    /// The identifier's value, a value-initialised one made when there was none.
    V& operator[](const qvtl::QvID& id) { return emplace(id, V{}).first->second; }

    /// Drops the identifier's entry; the number of entries dropped (0 or 1).
    std::size_t erase(const qvtl::QvID& id)
    {
        const auto* place = m_places.Find(id);
        if (!place)
            return 0;
        EraseAt(place->value);
        return 1;
    }
    /// Drops the entry an iterator of this table names.
    void erase(const_iterator at) { EraseAt(static_cast<std::size_t>(at - m_entries.cbegin())); }

    /// Drops every entry and keeps the table's room.
    void clear()
    {
        if (m_entries.empty())
            return;
        const std::size_t had = m_entries.size();
        m_entries.clear();
        m_places.Clear();
        m_places.Reserve(had);
    }

private:
    template <typename P>
    struct IsPointer : std::false_type {
    };
    template <typename P>
    struct IsPointer<std::shared_ptr<P>> : std::true_type {
    };

    /// Drops the entry at `at`; the last entry takes its place.
    void EraseAt(std::size_t at)
    {
        m_places.Erase(m_entries[at].first);
        const std::size_t last = m_entries.size() - 1;
        if (at != last) {
            m_entries[at] = std::move(m_entries[last]);
            m_places.Find(m_entries[at].first)->value = at;
        }
        m_entries.pop_back();
    }

    /// The null identifier, for entries made empty: a default-made identifier would be a fresh
    /// random one, made for nothing.
    static const qvtl::QvID& NoID()
    {
        static const qvtl::QvID null = qvtl::QvID::Null();
        return null;
    }

    std::vector<value_type> m_entries;
    qvtl::IdentifierMap<std::size_t> m_places; // each identifier's place in m_entries
};

/// The cached object, copied out (a reference into the table would not outlive its next
/// change); std::out_of_range UncachedKeyText when the table does not hold it.
template <typename T>
std::shared_ptr<T> CachedAt(const IdentifierTable<std::shared_ptr<T>>& cache, const qvtl::QvID& id)
{
    const auto it = cache.find(id);
    if (it == cache.end())
        throw std::out_of_range(UncachedKeyText);
    return it->second;
}

} // namespace kesp::ui::common
