#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ui::common {

class TreeItem;

/// The rows of one property tree by identifier and by row key (TreeItem::MakePropertyKey).
class TreeItemIndex {
public:
    /// The row, or an empty pointer.
    std::shared_ptr<TreeItem> Find(const qvtl::QvID& id) const;
    /// The row, or an empty pointer when it is unknown or gone.
    std::shared_ptr<TreeItem> FindByKey(const std::string& key) const;

    void Add(const std::shared_ptr<TreeItem>& row);
    void AddKey(const std::string& key, const std::shared_ptr<TreeItem>& row);
    void Clear();
    /// Registers the row and every row beneath it, by identifier and, where set, by key.
    void AddTree(const std::shared_ptr<TreeItem>& row);
    /// Unregisters the row and every row beneath it (an identifier or key now naming another
    /// row is kept).
    void Remove(const std::shared_ptr<TreeItem>& row);

    std::unordered_map<qvtl::QvID, std::shared_ptr<TreeItem>> byId;
    std::unordered_map<std::string, std::weak_ptr<TreeItem>> byKey;
};

} // namespace kesp::ui::common
