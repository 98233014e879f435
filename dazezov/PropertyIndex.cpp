/*
 * Finds editor rows by identifier and by key text, and uses the key lookup to refresh the flags of
 * an object's property rows. Add and Remove walk whole subtrees and keep both maps in step; the
 * identifier map owns its rows, whereas the key map refers to them weakly. The refresh functions
 * build each property's key, look up its row and rewrite its flags. Rows therefore have to be
 * added before a refresh, which passes over properties that have no row.
 */
#include "dazezov/PropertyIndex.h"

#include "common/DataUtilities.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/TreeItem.h"

#include <string>
#include <vector>

namespace kesp::ui::common::PluginHost {

namespace {

// Add and Remove both ask this, so a row's kind and key must not change while it is indexed.
// Fields and properties enter even with an empty key, objects and groups only with one.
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

// Walks the subtree with a stack of its own, the row before its children, in child order. The
// stack points at the rows' own handles (the walk changes no child list), so visiting a row
// costs no reference counting.
template <typename Visit>
void ForEachRow(const std::shared_ptr<TreeItem>& item, const Visit& visit)
{
    // The root is held here: the caller's handle may be an entry the visit replaces or erases.
    const std::shared_ptr<TreeItem> root = item;
    std::vector<const std::shared_ptr<TreeItem>*> pending;
    if (root)
        pending.push_back(&root);
    while (!pending.empty()) {
        // The reference is to the handle in the parent's child list, not to the stack slot, so it
        // outlives the pop.
        const std::shared_ptr<TreeItem>& row = *pending.back();
        pending.pop_back();
        visit(row);
        const auto& children = row->Children();
        // Pushed in reverse because the stack hands out the last one first: for children A and B,
        // A and all its descendants are visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (*it)
                pending.push_back(&*it);
        }
    }
}

// Not symmetric: an animatable row also loses ItemNoUndo, but turning animation off again does not
// bring that flag back.
int AnimatableFlags(int flags, bool canAnimate)
{
    if (canAnimate)
        return (flags | TreeItem::ItemAnimatable) & ~TreeItem::ItemNoUndo;
    return flags & ~TreeItem::ItemAnimatable;
}

// Depends on the order of the enumerators: TypeAssetLayer is included, TypeAnyLayer is not.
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

    // Cuts the buffer back to the object's prefix and appends the name: with a prefix of 10
    // characters, "scale" makes 15, and the next call first shrinks it to 10 again. The returned
    // reference is overwritten by the next call, so it must not be kept.
    const std::string& Of(const std::string& name)
    {
        m_key.resize(m_prefix);
        m_key += name;
        return m_key;
    }

private:
    std::string m_key;
    // Has to stay declared after m_key, whose size initialises it.
    std::size_t m_prefix;
};

// The map is keyed by this hash and not by the text. Different keys can share a hash, so the
// lookups by key also compare the row's own key.
std::size_t KeyHash(const std::string& key) { return std::hash<std::string>()(key); }

bool SameRow(const std::weak_ptr<TreeItem>& entry, const std::shared_ptr<TreeItem>& row)
{
    // Compared without locking: an expired entry never names this live row.
    return !entry.owner_before(row) && !row.owner_before(entry);
}

} // namespace

// Replaces the live row that has the same key, if there is one. The search does not stop at an
// expired entry, since the matching live row may come after it; taking the expired slot at once
// would leave two entries for one key.
void RowKeyMap::Assign(const std::shared_ptr<TreeItem>& row)
{
    const std::string& key = row->Key();
    const std::size_t hash = KeyHash(key);
    auto [it, end] = m_rows.equal_range(hash);
    auto expired = end;
    for (; it != end; ++it) {
        const std::shared_ptr<TreeItem> held = it->second.lock();
        if (!held) {
            expired = it;
        } else if (held->Key() == key) {
            it->second = row;
            return;
        }
    }
    // An entry whose row is gone is found by no key: its slot is taken over.
    if (expired != end)
        expired->second = row;
    else
        m_rows.emplace(hash, row);
}

// Compares with the key the row has now. A row whose key changed after Assign is no longer found
// under the old text, and its entry still sits under the old hash.
std::shared_ptr<TreeItem> RowKeyMap::Find(const std::string& key) const
{
    auto [it, end] = m_rows.equal_range(KeyHash(key));
    for (; it != end; ++it) {
        std::shared_ptr<TreeItem> held = it->second.lock();
        if (held && held->Key() == key)
            return held;
    }
    return nullptr;
}

// Matches the row itself and not its key, so removing an old row leaves a newer row that has taken
// over the key in place.
void RowKeyMap::EraseRow(const std::shared_ptr<TreeItem>& row)
{
    auto [it, end] = m_rows.equal_range(KeyHash(row->Key()));
    for (; it != end; ++it) {
        if (SameRow(it->second, row)) {
            m_rows.erase(it);
            return;
        }
    }
}

// Also drops expired entries that share the hash. Erasing invalidates the iterator, so the loop
// goes on from the one erase returns.
void RowKeyMap::erase(const std::string& key)
{
    auto [it, end] = m_rows.equal_range(KeyHash(key));
    while (it != end) {
        const std::shared_ptr<TreeItem> held = it->second.lock();
        if (!held || held->Key() == key)
            it = m_rows.erase(it);
        else
            ++it;
    }
}

void PropertyIndex::Add(const std::shared_ptr<TreeItem>& item)
{
    ForEachRow(item, [this](const std::shared_ptr<TreeItem>& row) {
        // A later row with the same identifier takes the place of the earlier one.
        byID.insert_or_assign(row->ID(), row);
        if (EntersKeyMap(*row))
            byKey.Assign(row);
    });
}

void PropertyIndex::Remove(const std::shared_ptr<TreeItem>& item)
{
    ForEachRow(item, [this](const std::shared_ptr<TreeItem>& row) {
        const auto it = byID.find(row->ID());
        // If row B has replaced row A under the same identifier, removing A must not take B out,
        // hence the comparison of the handles.
        if (it != byID.end() && it->second == row)
            byID.erase(it);
        if (EntersKeyMap(*row))
            byKey.EraseRow(row);
    });
}

void PropertyIndex::Clear()
{
    byID.clear();
    byKey.clear();
}

void PropertyIndex::Reserve(std::size_t rows)
{
    byID.reserve(rows);
    byKey.reserve(rows);
}

std::shared_ptr<TreeItem> PropertyIndex::FindByID(const qvtl::QvID& id) const
{
    const auto it = byID.find(id);
    return it == byID.end() ? nullptr : it->second;
}

std::shared_ptr<TreeItem> PropertyIndex::FindByKey(const std::string& key) const { return byKey.Find(key); }

// Without a property manager nothing changes and the object is not even asked for its identifier.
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
    for (const std::string& name : properties->PropertyNames()) {
        const auto row = FindByKey(keys.Of(name));
        if (row)
            row->SetItemFlags(AnimatableFlags(row->ItemFlags(), properties->CanAnimate(name)));
    }
}

void PropertyIndex::RefreshTemplateRowFlags(PropertyIndex& index, const ledra::CompositionTemplate* compositionTemplate,
                                            DataType type, const boost::any& object,
                                            const std::shared_ptr<ledra::PropertyManager>& properties)
{
    using ledra::CompositionTemplateProperty;
    // Without a template nothing counts as published, so the refresh clears the published state of
    // the rows it reaches.
    const auto published = [compositionTemplate](const CompositionTemplateProperty& property) {
        return compositionTemplate && compositionTemplate->IsPropertyPublished(property);
    };
    const qvtl::QvID id = DataUtilities::ObjectID(type, object);
    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<ledra::EffectInstance> effect;
    // At most one of the three pointers gets set. The casts need exactly these pointer types in
    // the object: a pointer to a derived layer class would make any_cast throw.
    if (IsLayerType(type))
        layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
    else if (type == TypeMask)
        mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(object);
    else if (type == TypeVisualEffect || type == TypeAudioEffect)
        effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object);

    if (layer && index.FindByID(id)) {
        const auto objectRow = index.FindByID(id);
        if (type == TypeTextLayer)
            objectRow->SetStateFlags(TreeItem::StatePublished, published(CompositionTemplateProperty::ForText(*layer)));
        // Pairs of a row's field number and the template's attribute number: field 3001 is looked
        // up as attribute 2, field 3009 as attribute 3.
        const std::pair<int, int> fields[] = {{3001, 2}, {3009, 3}};
        for (const auto& [field, attribute] : fields) {
            if (const auto row = index.FindByKey(TreeItem::MakeFieldKey(id, field)))
                row->SetStateFlags(TreeItem::StatePublished,
                                   published(CompositionTemplateProperty::ForLayer(*layer, attribute)));
        }
    }
    // Comes after the layer's own rows, which are refreshed even when there is no property
    // manager.
    if (!properties)
        return;
    PropertyKeys keys(id);
    for (const std::string& name : properties->PropertyNames()) {
        const auto row = index.FindByKey(keys.Of(name));
        if (!row)
            continue;
        int flags = AnimatableFlags(row->ItemFlags(), properties->CanAnimate(name));
        bool family = true;
        bool isPublished = false;
        if (layer)
            isPublished = published(CompositionTemplateProperty::ForLayer(*layer, name));
        else if (mask)
            isPublished = published(CompositionTemplateProperty::ForMask(*mask, name));
        else if (effect)
            isPublished = published(CompositionTemplateProperty::ForEffect(*effect, name));
        else
            family = false;
        if (family) {
            row->SetStateFlags(TreeItem::StatePublished, isPublished);
            if (IsPublishableEditor(row->Editor()))
                flags |= TreeItem::ItemPublishable;
        }
        row->SetItemFlags(flags);
    }
}

// Accepts exact types only; an editor class derived from a listed one does not match.
bool IsPublishableEditor(const boost::any& editor)
{
    const std::type_info& held = editor.type();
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
    if (editor.empty())
        return false;
    // Compared with == and not by address, because one type may have several type_info objects in
    // a program.
    for (const std::type_info* type : publishable) {
        if (held == *type)
            return true;
    }
    return false;
}

} // namespace kesp::ui::common::PluginHost
