#pragma once

#include "qvtl/LargeTableAllocator.h"
#include "qvtl/QvID.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qvtl {

/// A map from identifier to value for the indexes of large lists. The table is open-addressed
/// with linear probing and keeps each entry in its slot, so a look-up reads one or two
/// neighbouring slots instead of a bucket and a chain of heap nodes, and an entry costs no
/// allocation of its own. Removals shift the following entries back and leave no tombstones.
/// An entry found or made is good until the map next gains or loses an entry.
template <typename V>
class IdentifierMap {
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Key& other) const { return low == other.low && high == other.high; }
    };

public:
    class Entry {
    public:
        V value{};

    private:
        friend class IdentifierMap;
        Key key;
        bool used = false;
    };

    IdentifierMap() = default;
    IdentifierMap(const IdentifierMap&) = default;
    IdentifierMap& operator=(const IdentifierMap&) = default;
    IdentifierMap(IdentifierMap&& other) noexcept
        : m_slots(std::move(other.m_slots))
        , m_size(std::exchange(other.m_size, 0))
    {
        other.m_slots.clear();
    }
    IdentifierMap& operator=(IdentifierMap&& other) noexcept
    {
        if (this != &other) {
            m_slots = std::move(other.m_slots);
            other.m_slots.clear();
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }

    std::size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }

    Entry* Find(const QvID& id) { return const_cast<Entry*>(static_cast<const IdentifierMap&>(*this).Find(id)); }
    const Entry* Find(const QvID& id) const
    {
        if (m_size == 0)
            return nullptr;
        const Key key = KeyOf(id);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
            const Entry& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot;
        }
    }

    /// The entry of the identifier; one with a value-initialised value is made when there was
    /// none, and made tells which.
    Entry& Obtain(const QvID& id, bool& made)
    {
        const Key key = KeyOf(id);
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Rehash(std::max<std::size_t>(16, m_slots.size() * 2));
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
            Entry& slot = m_slots[i];
            if (!slot.used) {
                slot.key = key;
                slot.used = true;
                ++m_size;
                made = true;
                return slot;
            }
            if (slot.key == key) {
                made = false;
                return slot;
            }
        }
    }
    /// Asks the processor for the slot where the identifier's look-up starts, without waiting
    /// for it: a caller about to register many identifiers asks a few ahead, so that their cache
    /// misses overlap. Changes nothing.
    void Prefetch(const QvID& id) const
    {
        if (m_slots.empty())
            return;
        // The look-up reads the slot's mark and key, which may lie on two cache lines.
        const Entry& slot = m_slots[Home(KeyOf(id), m_slots.size() - 1)];
        __builtin_prefetch(&slot.key);
        __builtin_prefetch(&slot.used);
    }

    V& operator[](const QvID& id)
    {
        bool made = false;
        return Obtain(id, made).value;
    }

    /// Drops an entry that Find or Obtain gave.
    void Erase(Entry* entry)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = static_cast<std::size_t>(entry - m_slots.data());
        // Each later entry of the run moves back into the hole unless its home lies cyclically
        // after the hole, so every entry stays reachable from its home.
        for (std::size_t next = (hole + 1) & mask;; next = (next + 1) & mask) {
            Entry& slot = m_slots[next];
            if (!slot.used)
                break;
            const std::size_t home = Home(slot.key, mask);
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                m_slots[hole] = std::move(slot);
                hole = next;
            }
        }
        m_slots[hole] = Entry{};
        --m_size;
    }
    /// Drops the identifier's entry; false when there was none.
    bool Erase(const QvID& id)
    {
        Entry* entry = Find(id);
        if (!entry)
            return false;
        Erase(entry);
        return true;
    }

    /// Calls visit(value) for every entry, in no particular order.
    template <typename Visit>
    void ForEach(Visit&& visit)
    {
        for (Entry& slot : m_slots) {
            if (slot.used)
                visit(slot.value);
        }
    }

    /// Drops every entry whose value satisfies the predicate, in one pass over the table.
    template <typename Predicate>
    void EraseIf(Predicate&& predicate)
    {
        std::size_t kept = 0;
        for (Entry& slot : m_slots) {
            if (!slot.used)
                continue;
            if (predicate(slot.value))
                slot = Entry{};
            else
                ++kept;
        }
        if (kept != m_size) {
            m_size = kept;
            Rehash(m_slots.size()); // the entries left find their places again
        }
    }

    void Clear()
    {
        Slots().swap(m_slots);
        m_size = 0;
    }

    /// Room for count entries in all without growing.
    void Reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (count * 4 > capacity * 3)
            capacity *= 2;
        if (capacity > m_slots.size())
            Rehash(capacity);
    }

private:
    static Key KeyOf(const QvID& id)
    {
        static_assert(sizeof(QvID) == 2 * sizeof(std::uint64_t), "an identifier is two 64-bit words");
        Key key;
        std::memcpy(&key.low, &id, sizeof key.low);
        std::memcpy(&key.high, reinterpret_cast<const char*>(&id) + sizeof key.low, sizeof key.high);
        return key;
    }

    static std::size_t Home(const Key& key, std::size_t mask)
    {
        std::uint64_t h = key.low ^ (key.high * 0x9E3779B97F4A7C15ull);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask;
    }

    void Rehash(std::size_t capacity)
    {
        Slots old(capacity);
        old.swap(m_slots);
        const std::size_t mask = capacity - 1;
        for (Entry& slot : old) {
            if (!slot.used)
                continue;
            std::size_t i = Home(slot.key, mask);
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
        }
    }

    // Large tables take their slots from a mapping of their own with huge pages offered: a look-up
    // lands on a random slot.
    using Slots = std::vector<Entry, LargeTableAllocator<Entry>>;
    Slots m_slots; // a power of two in size and at most three quarters used, or empty
    std::size_t m_size = 0;
};

} // namespace qvtl
