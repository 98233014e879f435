#pragma once

#include "common/IdentifierCache.h"
#include "qvtl/QvID.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kesp::ui::common {

/// A map from identifier to value (a cached object, a view's item) for the maps that large
/// sequences fill with thousands of entries and an edit or a zoom step looks up once per object. The entries sit in one
/// open-addressed table (linear probing, at most three quarters full, removals shift the later
/// entries of a run back), so a look-up reads one or two neighbouring slots instead of a bucket
/// and a heap node, and an entry costs no allocation of its own. Clearing keeps the table's
/// room for the objects that come back.
///
/// It answers the part of std::unordered_map that the models use (`find`, `end`, `count`,
/// `emplace`, `erase` by identifier, `clear`, `size`, `empty` and iteration in no particular
/// order, and `operator[]`), with one difference: an iterator or a reference to an entry is good
/// only until the table next gains or loses an entry.
template <typename V>
class IdentifierTable {
public:
    struct value_type {
        qvtl::QvID first = NoID();
        V second{};
    };

private:
    struct Slot {
        value_type entry;
        bool used = false;
    };

public:
    template <typename SlotT, typename Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(SlotT* at, SlotT* end)
            : m_at(at)
            , m_end(end)
        {
            Skip();
        }
        /// A const iterator from a mutable one.
        template <typename OtherSlot, typename OtherValue>
        Iterator(const Iterator<OtherSlot, OtherValue>& other)
            : m_at(other.m_at)
            , m_end(other.m_end)
        {
        }

        reference operator*() const { return m_at->entry; }
        pointer operator->() const { return &m_at->entry; }
        Iterator& operator++()
        {
            ++m_at;
            Skip();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_at != b.m_at; }

    private:
        template <typename, typename>
        friend class Iterator;
        friend class IdentifierTable;

        void Skip()
        {
            while (m_at != m_end && !m_at->used)
                ++m_at;
        }

        SlotT* m_at = nullptr;
        SlotT* m_end = nullptr;
    };

    using iterator = Iterator<Slot, value_type>;
    using const_iterator = Iterator<const Slot, const value_type>;

    IdentifierTable() = default;
    IdentifierTable(const IdentifierTable&) = default;
    IdentifierTable& operator=(const IdentifierTable&) = default;
    /// A table moved from is empty.
    IdentifierTable(IdentifierTable&& other) noexcept
        : m_slots(std::exchange(other.m_slots, {}))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    IdentifierTable& operator=(IdentifierTable&& other) noexcept
    {
        if (this != &other) {
            m_slots = std::exchange(other.m_slots, {});
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    iterator begin() { return iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    iterator end() { return iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()); }
    const_iterator begin() const { return const_iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    const_iterator end() const
    {
        return const_iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size());
    }

    iterator find(const qvtl::QvID& id)
    {
        const std::size_t slot = SlotOf(id);
        return slot == kNone ? end() : At(slot);
    }
    const_iterator find(const qvtl::QvID& id) const
    {
        const std::size_t slot = SlotOf(id);
        return slot == kNone ? end() : const_iterator(&m_slots[slot], m_slots.data() + m_slots.size());
    }
    std::size_t count(const qvtl::QvID& id) const { return SlotOf(id) == kNone ? 0 : 1; }

    /// Adds the object under the identifier unless one is there already; the entry and whether
    /// it was added.
    std::pair<iterator, bool> emplace(const qvtl::QvID& id, V object)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(id, mask);; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot.entry.first = id;
                slot.entry.second = std::move(object);
                slot.used = true;
                ++m_size;
                return {At(i), true};
            }
            if (slot.entry.first == id)
                return {At(i), false};
        }
    }

    /// The identifier's value, a value-initialised one made when there was none.
    V& operator[](const qvtl::QvID& id) { return emplace(id, V{}).first->second; }

    /// Drops the identifier's entry; the number of entries dropped (0 or 1).
    std::size_t erase(const qvtl::QvID& id)
    {
        const std::size_t found = SlotOf(id);
        if (found == kNone)
            return 0;
        EraseAt(found);
        return 1;
    }
    /// Drops the entry an iterator of this table names.
    void erase(const_iterator at) { EraseAt(static_cast<std::size_t>(at.m_at - m_slots.data())); }

    /// Drops every entry and keeps the table's room.
    void clear()
    {
        if (m_size == 0)
            return;
        for (Slot& slot : m_slots) {
            if (slot.used)
                slot = Slot();
        }
        m_size = 0;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);

    void EraseAt(std::size_t found)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = found;
        // Each later entry of the run moves back into the hole unless its home lies cyclically
        // after the hole, so every entry stays reachable from its home.
        for (std::size_t next = (hole + 1) & mask; m_slots[next].used; next = (next + 1) & mask) {
            const std::size_t home = Home(m_slots[next].entry.first, mask);
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                m_slots[hole] = std::move(m_slots[next]);
                hole = next;
            }
        }
        m_slots[hole] = Slot();
        --m_size;
    }

    /// The null identifier, copied into free slots: a default-made identifier would be a fresh
    /// random one, made for nothing in every free slot.
    static const qvtl::QvID& NoID()
    {
        static const qvtl::QvID null = qvtl::QvID::Null();
        return null;
    }

    static std::size_t Home(const qvtl::QvID& id, std::size_t mask)
    {
        static_assert(sizeof(qvtl::QvID) == 2 * sizeof(std::uint64_t), "an identifier is two 64-bit words");
        std::uint64_t halves[2];
        std::memcpy(halves, &id, sizeof halves);
        std::uint64_t h = halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask;
    }

    std::size_t SlotOf(const qvtl::QvID& id) const
    {
        if (m_size == 0)
            return kNone;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(id, mask);; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return kNone;
            if (slot.entry.first == id)
                return i;
        }
    }

    iterator At(std::size_t slot) { return iterator(&m_slots[slot], m_slots.data() + m_slots.size()); }

    void Rehash(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        const std::size_t mask = capacity - 1;
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t i = Home(slot.entry.first, mask);
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots; // a power of two in size and at most three quarters used, or empty
    std::size_t m_size = 0;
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
