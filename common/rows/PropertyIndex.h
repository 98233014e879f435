#pragma once

#include "common/DataType.h"
#include "qvtl/IdentifierMap.h"
#include "qvtl/LargeTableAllocator.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {
class CompositionTemplate;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

namespace PluginHost {

/// Row identifiers hashed inline from their two 8-byte halves, so a look-up makes no call out.
struct RowIDHash {
    std::size_t operator()(const qvtl::QvID& id) const noexcept
    {
        std::uint64_t halves[2];
        std::memcpy(halves, &id, sizeof halves);
        std::uint64_t h = halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull);
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ull;
        return std::size_t(h ^ (h >> 32));
    }
};

/// The keyed rows, found through their key's hash: no key text is copied into the map; a row
/// found under the hash is the one whose own key is the one asked for. The entries sit in one
/// open-addressed table (linear probing, at most 70 % full), so registering a row allocates
/// nothing once the table has room, and clearing frees no entry one by one.
class RowKeyMap {
public:
    /// Registers the row under its own key, replacing the row registered under it before.
    void Assign(const std::shared_ptr<TreeItem>& row);
    /// The same, with the key's hash (`HashOf`) already made.
    void Assign(const std::shared_ptr<TreeItem>& row, std::size_t hash);
    /// The hash a key is registered under.
    static std::size_t HashOf(const std::string& key);
    /// Asks the processor for the slot where a look-up of the hash starts, without waiting for
    /// it: a caller about to register many rows asks a few ahead, so that their cache misses
    /// overlap. Changes nothing.
    void Prefetch(std::size_t hash) const;
    /// The live row registered under the key, or an empty pointer.
    std::shared_ptr<TreeItem> Find(const std::string& key) const;
    /// Erases the entry that holds this row, if it is still registered under its key.
    void EraseRow(const std::shared_ptr<TreeItem>& row);
    /// The same, with the key's hash (`HashOf`) already made.
    void EraseRow(const std::shared_ptr<TreeItem>& row, std::size_t hash);
    /// Erases the entry of the key (and any entry under its hash whose row is gone).
    void erase(const std::string& key);
    /// Makes room for `rows` entries at once.
    void reserve(std::size_t rows);
    /// Drops every entry and keeps the table's room.
    void clear();

private:
    struct Slot {
        std::size_t hash = 0;
        std::weak_ptr<TreeItem> row;
        bool used = false;
    };
    std::size_t Home(std::size_t hash) const { return hash & (m_slots.size() - 1); }
    /// Rebuilds the table with `slotCount` slots (a power of two holding every entry).
    void Rehash(std::size_t slotCount);
    /// Empties the slot, moving later entries of its run back so that no look-up stops short.
    void EraseAt(std::size_t slot);

    std::vector<Slot, qvtl::LargeTableAllocator<Slot>> m_slots;
    std::size_t m_used = 0;
};

/// The rows of one timeline model's property tree by item identifier and by row key
/// (`TreeItem::MakePropertyKey`, `TreeItem::MakeFieldKey`, or a group's own key). The model's
/// builders register every subtree they build and unregister it before they discard it; lookups
/// are constant time. GUI thread only.
///
/// Which rows are found by key: field and property rows always, object and group rows when
/// their key is not empty, the root never. Every registered row is found by identifier.
class PropertyIndex {
public:
    /// Registers the row and every row beneath it, depth first. A later registration under an
    /// identifier or key replaces the earlier one.
    void Add(const std::shared_ptr<TreeItem>& item);
    /// Unregisters the row and every row beneath it. Only entries that hold one of these rows
    /// are erased: an identifier or key naming another row meanwhile stays.
    void Remove(const std::shared_ptr<TreeItem>& item);
    void Clear();

    /// The row, or an empty pointer.
    std::shared_ptr<TreeItem> FindByID(const qvtl::QvID& id) const;
    /// The row, or an empty pointer when none is registered under the key or it is gone.
    std::shared_ptr<TreeItem> FindByKey(const std::string& key) const;

    std::size_t Size() const { return byID.Size(); }
    /// For each property of the manager whose row (the object's id text, "_", the name) is
    /// registered: marks the row animatable or not as the manager answers.
    void MarkAnimatable(const std::shared_ptr<ledra::PropertyManager>& properties, const qvtl::QvID& objectId);
    void Reserve(std::size_t rows);

    /// After registering an object's rows: for each property of `properties` with a row, sets
    /// item flag 0x4 and clears 0x40 when it can be animated, else clears 0x4.
    static void RefreshRowFlags(PropertyIndex& index, DataType type, const boost::any& object,
                                const std::shared_ptr<ledra::PropertyManager>& properties);
    /// The same animatable flags, and for layers (1500-1507), masks (1600) and visual and audio
    /// effects (1900, 1901) the published state bit 0x40 from the template (null: nothing is
    /// published) and item flag 0x800 on rows whose editor can be published. Throws
    /// boost::bad_any_cast when `object` does not hold the pointer its type implies.
    static void RefreshTemplateRowFlags(PropertyIndex& index, const ledra::CompositionTemplate* compositionTemplate,
                                        DataType type, const boost::any& object,
                                        const std::shared_ptr<ledra::PropertyManager>& properties);

    /// The rows by identifier.
    qvtl::IdentifierMap<std::shared_ptr<TreeItem>> byID;
    RowKeyMap byKey;
};

/// Whether a row's editor descriptor is one whose value the composite shot's template can
/// publish (number, angle, text, check box, point, scale, list, path, orientation, colour).
bool IsPublishableEditor(const boost::any& editor);

} // namespace PluginHost
} // namespace kesp::ui::common
