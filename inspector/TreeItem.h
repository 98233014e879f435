#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::common {

class CommonModel;

/// One row of a property tree: an object, a group or a property of an object.
class TreeItem : public std::enable_shared_from_this<TreeItem> {
public:
    enum StateBits : uint32_t {
        StateVisible = 0x1,
        StateExpanded = 0x2,
        StateExpandedInTimeline = 0x4,
        StateFixed = 0x10,
    };

    /// A row of `kind` (1000 for a row that stands for no object) with the given identifier.
    TreeItem(const qvtl::QvID& id, int kind, const QString& label);
    virtual ~TreeItem();

    /// The root row of an item model: "<root>", a new identifier, item flags 11.
    static std::shared_ptr<TreeItem> CreateRoot();
    /// The key of a property row: the object identifier's text, "_" and the property key.
    static std::string MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey);
    /// The ancestor directly under the root (the row itself when it is there); empty for the
    /// root or a row outside any tree.
    static std::shared_ptr<TreeItem> TopLevelItem(const std::shared_ptr<TreeItem>& item);
    /// Sets the requested bits (2 and 4 are honoured) on the row's ancestors below the root,
    /// topmost first, and posts a field change (kind 2500, field 5600) to `model` for each
    /// ancestor that changed. Does nothing for a row with state bit 0x10. `model` may be null.
    static void SetAncestorStates(const std::shared_ptr<TreeItem>& item, uint32_t states,
                                  const std::shared_ptr<CommonModel>& model);

    const qvtl::QvID& ID() const { return m_id; }
    int Kind() const { return m_kind; }
    const QString& Label() const { return m_label; }
    uint32_t State() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }
    bool IsVisible() const { return (m_state & StateVisible) != 0; }
    int ItemFlags() const { return m_itemFlags; }
    void SetItemFlags(int flags) { m_itemFlags = flags; }

    std::shared_ptr<TreeItem> Parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<TreeItem>>& Children() const { return m_children; }
    /// Appends the child and makes this row its parent.
    void AppendChild(const std::shared_ptr<TreeItem>& child);
    void ClearChildren();
    int IndexOf(const TreeItem* child) const;

private:
    qvtl::QvID m_id;
    int m_kind = 1000;
    QString m_label;
    uint32_t m_state = 0;
    int m_itemFlags = 0;
    std::weak_ptr<TreeItem> m_parent;
    std::vector<std::shared_ptr<TreeItem>> m_children;
};

} // namespace kesp::ui::common
