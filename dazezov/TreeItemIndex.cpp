/*
 * Keeps two lookups over the same rows, by identifier and by property key. The identifier map owns
 * its rows while the key map holds weak pointers, so a row registered by key alone is not kept
 * alive here. AddTree and Remove recurse through the children, which must still be attached when
 * Remove runs.
 */
#include "dazezov/TreeItemIndex.h"

#include "inspector/TreeItem.h"

namespace kesp::ui::common {

std::shared_ptr<TreeItem> TreeItemIndex::Find(const qvtl::QvID& id) const
{
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

std::shared_ptr<TreeItem> TreeItemIndex::FindByKey(const std::string& key) const
{
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second.lock();
}

void TreeItemIndex::Add(const std::shared_ptr<TreeItem>& row) { byId[row->ID()] = row; }

void TreeItemIndex::AddKey(const std::string& key, const std::shared_ptr<TreeItem>& row) { byKey[key] = row; }

void TreeItemIndex::AddTree(const std::shared_ptr<TreeItem>& row)
{
    if (!row)
        return;
    Add(row);
    if (!row->Key().empty())
        AddKey(row->Key(), row);
    for (const std::shared_ptr<TreeItem>& child : row->Children())
        AddTree(child);
}

void TreeItemIndex::Remove(const std::shared_ptr<TreeItem>& row)
{
    if (!row)
        return;
    for (const std::shared_ptr<TreeItem>& child : row->Children())
        Remove(child);
    const auto it = byId.find(row->ID());
    // The pointer is compared because a later Add with the same identifier replaces the entry, and
    // that newer row must stay.
    if (it != byId.end() && it->second == row)
        byId.erase(it);
    if (!row->Key().empty()) {
        const auto keyed = byKey.find(row->Key());
        if (keyed != byKey.end() && keyed->second.lock() == row)
            byKey.erase(keyed);
    }
}

void TreeItemIndex::Clear()
{
    byId.clear();
    byKey.clear();
}

} // namespace kesp::ui::common
