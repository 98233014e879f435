#include "common/rows/PropertyIndex.h"

#include "common/DataUtilities.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <string>
#include <string_view>
#include <vector>

namespace kesp::ui::common::PluginHost {

namespace {

bool EntersKeyMap(const TreeItem& row)
{
    switch (row.RowKindOf()) {
    case TreeItem::RowField:
    case TreeItem::RowProperty: return true;
    case TreeItem::RowObject:
    case TreeItem::RowGroup: return !row.Key().empty();
    default: return false;
    }
}

// Walks the subtree with a stack of its own (`pending`, emptied first), the row before its
// children, in child order. The stack points at the rows' own handles (the walk changes no child
// list), so visiting a row costs no reference counting. The caller keeps `item` alive.
template <typename Visit>
void ForEachRow(const std::shared_ptr<TreeItem>& item, std::vector<const std::shared_ptr<TreeItem>*>& pending,
                const Visit& visit)
{
    pending.clear();
    if (item)
        pending.push_back(&item);
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem>& row = *pending.back();
        pending.pop_back();
        visit(row);
        const auto& children = row->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (*it)
                pending.push_back(&*it);
        }
    }
}

int AnimatableFlags(int flags, bool canAnimate)
{
    if (canAnimate)
        return (flags | TreeItem::ItemAnimatable) & ~TreeItem::ItemNoUndo;
    return flags & ~TreeItem::ItemAnimatable;
}

bool IsLayerType(int type) { return type >= TypeAssetLayer && type < TypeAnyLayer; }

/// The row keys of one object's properties (`TreeItem::MakePropertyKey`), its identifier's text
/// made once and the key's room kept from one property to the next.
class PropertyKeys {
public:
    explicit PropertyKeys(const qvtl::QvID& objectId)
        : m_key(TreeItem::MakePropertyKey(objectId, std::string()))
        , m_prefix(m_key.size())
    {
    }

    const std::string& Of(std::string_view name)
    {
        m_key.resize(m_prefix);
        m_key += name;
        return m_key;
    }

private:
    std::string m_key;
    std::size_t m_prefix;
};

std::size_t KeyHash(const std::string& key) { return std::hash<std::string>()(key); }

bool SameRow(const std::weak_ptr<TreeItem>& entry, const std::shared_ptr<TreeItem>& row)
{
    // Compared without locking: an expired entry never names this live row.
    return !entry.owner_before(row) && !row.owner_before(entry);
}

bool IsPublishableEditorType(const std::type_info& held)
{
    const std::type_info* publishable[] = {
        &typeid(FloatEditor),
        &typeid(AngleEditor),
        &typeid(IntegerEditor),
        &typeid(kivo::LineEditor),
        &typeid(kivo::MultiLineEditor),
        &typeid(kivo::BooleanEditor),
        &typeid(Point2DEditor),
        &typeid(Point3DEditor),
        &typeid(kivo::Scale3DLinkedEditor),
        &typeid(kivo::IntegerListEditor),
        &typeid(kivo::FilePathEditor),
        &typeid(kivo::DirectoryPathEditor),
        &typeid(kivo::OrientationEditor),
        &typeid(kivo::ColorEditor),
    };
    for (const std::type_info* type : publishable) {
        if (held == *type)
            return true;
    }
    return false;
}

/// The publishable-editor answers of one refresh, by editor type: rows come with a handful of
/// editor types, mixed in any order, so after the first row of each type the answer is found
/// among the types seen so far (each a pointer compare) without the search through the names.
class PublishableEditors {
public:
    bool Holds(const boost::any& editor)
    {
        if (editor.empty())
            return false;
        const std::type_info& held = editor.type();
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_types[i] == &held)
                return m_answers[i];
        }
        const bool answer = IsPublishableEditorType(held);
        if (m_count < kRemembered) {
            m_types[m_count] = &held;
            m_answers[m_count] = answer;
            ++m_count;
        }
        return answer;
    }

private:
    static constexpr std::size_t kRemembered = 16;
    const std::type_info* m_types[kRemembered] = {};
    bool m_answers[kRemembered] = {};
    std::size_t m_count = 0;
};

} // namespace

namespace {

// The table's room for `entries`: a power of two, at most 70 % full, never under 16.
std::size_t SlotsFor(std::size_t entries)
{
    std::size_t slotCount = 16;
    while (slotCount * 7 < entries * 10)
        slotCount *= 2;
    return slotCount;
}

// The open-addressed tables below share these: `homeOf(slot)` gives the home slot of a used
// slot's entry in the table as it stands.

// `vacant` is a free slot of the table's kind; free slots are copies of it (a default-made
// identifier would be a fresh random one, made for nothing in every free slot).

/// Moves every entry into a new table of `slotCount` slots, each at the first free slot from
/// its home.
template <typename Slot, typename Allocator, typename HomeOf>
void RehashSlots(std::vector<Slot, Allocator>& table, std::size_t slotCount, const Slot& vacant, const HomeOf& homeOf)
{
    std::vector<Slot, Allocator> old(slotCount, vacant);
    old.swap(table);
    const std::size_t mask = table.size() - 1;
    for (Slot& slot : old) {
        if (!slot.used)
            continue;
        std::size_t i = homeOf(slot);
        while (table[i].used)
            i = (i + 1) & mask;
        table[i] = std::move(slot);
    }
}

/// Empties the slot, moving later entries of its run back so that no look-up stops short.
template <typename Slot, typename Allocator, typename HomeOf>
void EraseSlot(std::vector<Slot, Allocator>& table, std::size_t slot, const Slot& vacant, const HomeOf& homeOf)
{
    const std::size_t mask = table.size() - 1;
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask; table[next].used; next = (next + 1) & mask) {
        // An entry stays where it is when its home lies after the hole, up to the entry itself
        // (around the end of the table when that run wraps).
        const std::size_t home = homeOf(table[next]);
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays)
            continue;
        table[hole] = std::move(table[next]);
        hole = next;
    }
    table[hole] = vacant;
}

/// Drops every entry and keeps the table's room.
template <typename Slot, typename Allocator>
void ClearSlots(std::vector<Slot, Allocator>& table, std::size_t& used, const Slot& vacant)
{
    if (used == 0)
        return;
    for (Slot& slot : table) {
        if (slot.used)
            slot = vacant;
    }
    used = 0;
}

} // namespace

void RowKeyMap::Rehash(std::size_t slotCount)
{
    RehashSlots(m_slots, slotCount, Slot(), [this](const Slot& slot) { return Home(slot.hash); });
}

void RowKeyMap::reserve(std::size_t rows)
{
    const std::size_t slotCount = SlotsFor(rows);
    if (slotCount > m_slots.size())
        Rehash(slotCount);
}

void RowKeyMap::clear() { ClearSlots(m_slots, m_used, Slot()); }

void RowKeyMap::EraseAt(std::size_t slot)
{
    EraseSlot(m_slots, slot, Slot(), [this](const Slot& entry) { return Home(entry.hash); });
    --m_used;
}

std::size_t RowKeyMap::HashOf(const std::string& key) { return KeyHash(key); }

void RowKeyMap::Prefetch(std::size_t hash) const
{
    if (m_slots.empty())
        return;
    // The look-up reads the slot's mark and hash, which may lie on two cache lines.
    const Slot& slot = m_slots[Home(hash)];
    __builtin_prefetch(&slot.hash);
    __builtin_prefetch(&slot.used);
}

void RowKeyMap::Assign(const std::shared_ptr<TreeItem>& row) { Assign(row, KeyHash(row->Key())); }

void RowKeyMap::Assign(const std::shared_ptr<TreeItem>& row, std::size_t hash)
{
    const std::string& key = row->Key();
    if (m_slots.size() * 7 < (m_used + 1) * 10)
        Rehash(SlotsFor(m_used + 1) * 2);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(hash);
    std::size_t expired = m_slots.size();
    for (; m_slots[i].used; i = (i + 1) & mask) {
        Slot& entry = m_slots[i];
        if (entry.hash != hash)
            continue;
        const std::shared_ptr<TreeItem> held = entry.row.lock();
        if (!held) {
            expired = i;
        } else if (held->Key() == key) {
            entry.row = row;
            return;
        }
    }
    // An entry whose row is gone is found by no key: its slot is taken over.
    if (expired != m_slots.size()) {
        m_slots[expired].row = row;
        return;
    }
    m_slots[i].hash = hash;
    m_slots[i].row = row;
    m_slots[i].used = true;
    ++m_used;
}

std::shared_ptr<TreeItem> RowKeyMap::Find(const std::string& key) const
{
    if (m_used == 0)
        return nullptr;
    const std::size_t hash = KeyHash(key);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(hash); m_slots[i].used; i = (i + 1) & mask) {
        if (m_slots[i].hash != hash)
            continue;
        std::shared_ptr<TreeItem> held = m_slots[i].row.lock();
        if (held && held->Key() == key)
            return held;
    }
    return nullptr;
}

void RowKeyMap::EraseRow(const std::shared_ptr<TreeItem>& row) { EraseRow(row, KeyHash(row->Key())); }

void RowKeyMap::EraseRow(const std::shared_ptr<TreeItem>& row, std::size_t hash)
{
    if (m_used == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(hash); m_slots[i].used; i = (i + 1) & mask) {
        if (m_slots[i].hash == hash && SameRow(m_slots[i].row, row)) {
            EraseAt(i);
            return;
        }
    }
}

void RowKeyMap::erase(const std::string& key)
{
    if (m_used == 0)
        return;
    const std::size_t hash = KeyHash(key);
    const std::size_t mask = m_slots.size() - 1;
    // An erased slot takes a later entry of its run, which is looked at in its turn.
    for (std::size_t i = Home(hash); m_slots[i].used;) {
        bool drop = false;
        if (m_slots[i].hash == hash) {
            const std::shared_ptr<TreeItem> held = m_slots[i].row.lock();
            drop = !held || held->Key() == key;
        }
        if (drop)
            EraseAt(i);
        else
            i = (i + 1) & mask;
    }
}

namespace {

/// A row of a subtree as `WalkScattered` hands it on: its handle, whether it enters the key map
/// and its key's hash.
struct ScatteredRow {
    const std::shared_ptr<TreeItem>* row;
    std::size_t keyHash;
    bool keyed;
};

/// The two lists of a walk, kept per thread from one walk to the next. A walk started while
/// another holds them (a row ended by a visit whose end starts a walk) takes lists of its own.
/// Lists grown for a large subtree are let go after it, so that one big walk keeps no memory.
class ScratchLists {
public:
    ScratchLists()
        : m_shared(!Kept().busy)
    {
        if (m_shared)
            Kept().busy = true;
    }
    ~ScratchLists()
    {
        if (!m_shared)
            return;
        Lists& kept = Kept();
        kept.busy = false;
        constexpr std::size_t kKeptRows = 4096;
        if (kept.rows.capacity() > kKeptRows)
            kept.rows = {};
        else
            kept.rows.clear();
        if (kept.pending.capacity() > kKeptRows)
            kept.pending = {};
    }
    ScratchLists(const ScratchLists&) = delete;
    ScratchLists& operator=(const ScratchLists&) = delete;

    std::vector<ScatteredRow>& Rows() { return m_shared ? Kept().rows : m_own.rows; }
    std::vector<const std::shared_ptr<TreeItem>*>& Pending() { return m_shared ? Kept().pending : m_own.pending; }

private:
    struct Lists {
        std::vector<ScatteredRow> rows;
        std::vector<const std::shared_ptr<TreeItem>*> pending;
        bool busy = false;
    };
    static Lists& Kept()
    {
        thread_local Lists lists;
        return lists;
    }

    bool m_shared;
    Lists m_own;
};

/// Each row of a subtree lands at a scattered slot of two tables (`byID`, `byKey`) that a large
/// shot's rows make larger than the processor's caches: the rows of the subtree (and their keys'
/// hashes) are gathered first, and the slots of a row a few ahead are asked for while `visit`
/// takes each row, so that the misses overlap. The walk keeps its own handle of the top row (the
/// caller's may be an entry the visit replaces or erases); the other rows' handles are their
/// parents'.
template <typename ById, typename ByKey, typename Visit>
void WalkScattered(const std::shared_ptr<TreeItem>& item, ById& byID, ByKey& byKey, const Visit& visit)
{
    const auto prefetch = [&byID, &byKey](const ScatteredRow& ahead) {
        byID.Prefetch((*ahead.row)->ID());
        if (ahead.keyed)
            byKey.Prefetch(ahead.keyHash);
    };
    // Every row built or dropped passes here: the lists are kept from one walk to the next, so
    // that a walk allocates nothing (in a heap grown large and fragmented, each allocation and
    // free of them costs more than the walk of a small subtree).
    ScratchLists lists;
    std::vector<ScatteredRow>& rows = lists.Rows();
    const std::shared_ptr<TreeItem> top = item;
    ForEachRow(top, lists.Pending(), [&rows](const std::shared_ptr<TreeItem>& row) {
        const bool keyed = EntersKeyMap(*row);
        rows.push_back({&row, keyed ? RowKeyMap::HashOf(row->Key()) : 0, keyed});
    });
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < rows.size() && i < kAhead; ++i)
        prefetch(rows[i]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kAhead < rows.size())
            prefetch(rows[i + kAhead]);
        visit(rows[i]);
    }
}

} // namespace

void PropertyIndex::Add(const std::shared_ptr<TreeItem>& item)
{
    WalkScattered(item, byID, byKey, [this](const ScatteredRow& each) {
        const std::shared_ptr<TreeItem>& row = *each.row;
        byID[row->ID()] = row;
        if (each.keyed)
            byKey.Assign(row, each.keyHash);
    });
}

void PropertyIndex::Remove(const std::shared_ptr<TreeItem>& item)
{
    WalkScattered(item, byID, byKey, [this](const ScatteredRow& each) {
        const std::shared_ptr<TreeItem>& row = *each.row;
        if (auto* entry = byID.Find(row->ID()); entry && entry->value == row)
            byID.Erase(entry);
        if (each.keyed)
            byKey.EraseRow(row, each.keyHash);
    });
}

void PropertyIndex::Clear()
{
    // The table keeps its room: a model clears its rows to build about as many again.
    const std::size_t rows = byID.Size();
    byID.Clear();
    byID.Reserve(rows);
    byKey.clear();
}

void PropertyIndex::Reserve(std::size_t rows)
{
    byID.Reserve(rows);
    byKey.reserve(rows);
}

std::shared_ptr<TreeItem> PropertyIndex::FindByID(const qvtl::QvID& id) const
{
    const auto* entry = byID.Find(id);
    return entry ? entry->value : nullptr;
}

std::shared_ptr<TreeItem> PropertyIndex::FindByKey(const std::string& key) const { return byKey.Find(key); }

void PropertyIndex::RefreshRowFlags(PropertyIndex& index, DataType type, const boost::any& object,
                                    const std::shared_ptr<ledra::PropertyManager>& properties)
{
    if (properties)
        index.MarkAnimatable(properties, DataUtilities::ObjectID(type, object));
}

void PropertyIndex::MarkAnimatable(const std::shared_ptr<ledra::PropertyManager>& properties,
                                   const qvtl::QvID& objectId)
{
    if (!properties)
        return;
    PropertyKeys keys(objectId);
    // The walk reads each property in place: no name is copied.
    properties->ForEachPropertyFlags([&](std::string_view name, int propertyFlags) {
        if (const auto row = FindByKey(keys.Of(name)))
            row->SetItemFlags(
                AnimatableFlags(row->ItemFlags(), ledra::PropertyManager::CanAnimateFlags(propertyFlags)));
    });
}

void PropertyIndex::RefreshTemplateRowFlags(PropertyIndex& index, const ledra::CompositionTemplate* compositionTemplate,
                                            DataType type, const boost::any& object,
                                            const std::shared_ptr<ledra::PropertyManager>& properties)
{
    using ledra::CompositionTemplateProperty;
    // A template that publishes nothing answers "no" for every property: no property's template
    // form is made to ask it (a shot's rows are refreshed by the thousand while it is built).
    const ledra::CompositionTemplate* asked =
        compositionTemplate && compositionTemplate->HasPublishedProperties() ? compositionTemplate : nullptr;
    const auto published = [asked](const CompositionTemplateProperty& property) {
        return asked->IsPropertyPublished(property);
    };
    const qvtl::QvID id = DataUtilities::ObjectID(type, object);
    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<ledra::EffectInstance> effect;
    if (IsLayerType(type))
        layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
    else if (type == TypeMask)
        mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(object);
    else if (type == TypeVisualEffect || type == TypeAudioEffect)
        effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object);

    if (layer && index.FindByID(id)) {
        const auto objectRow = index.FindByID(id);
        if (type == TypeTextLayer)
            objectRow->SetStateFlags(TreeItem::StatePublished,
                                     asked && published(CompositionTemplateProperty::ForText(*layer)));
        const std::pair<int, int> fields[] = {{3001, 2}, {3009, 3}};
        for (const auto& [field, attribute] : fields) {
            if (const auto row = index.FindByKey(TreeItem::MakeFieldKey(id, field)))
                row->SetStateFlags(TreeItem::StatePublished,
                                   asked && published(CompositionTemplateProperty::ForLayer(*layer, attribute)));
        }
    }
    if (!properties)
        return;
    PropertyKeys keys(id);
    PublishableEditors publishable;
    const bool family = layer || mask || effect;
    // The walk reads each property in place; a name is copied only for a template to look up.
    properties->ForEachPropertyFlags([&](std::string_view name, int propertyFlags) {
        const auto row = index.FindByKey(keys.Of(name));
        if (!row)
            return;
        int flags = AnimatableFlags(row->ItemFlags(), ledra::PropertyManager::CanAnimateFlags(propertyFlags));
        if (family) {
            // Without a template, or one that publishes nothing, nothing is published.
            bool isPublished = false;
            if (asked) {
                const std::string key(name);
                if (layer)
                    isPublished = published(CompositionTemplateProperty::ForLayer(*layer, key));
                else if (mask)
                    isPublished = published(CompositionTemplateProperty::ForMask(*mask, key));
                else
                    isPublished = published(CompositionTemplateProperty::ForEffect(*effect, key));
            }
            row->SetStateFlags(TreeItem::StatePublished, isPublished);
            if (publishable.Holds(row->Editor()))
                flags |= TreeItem::ItemPublishable;
        }
        row->SetItemFlags(flags);
    });
}

bool IsPublishableEditor(const boost::any& editor) { return !editor.empty() && IsPublishableEditorType(editor.type()); }

} // namespace kesp::ui::common::PluginHost
