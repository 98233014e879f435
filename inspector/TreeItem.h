#pragma once

#include "common/DataType.h"
#include "qvtl/QvID.h"

#include <QString>

#include <memory>
#include <vector>

namespace kesp::ui::common {

/// One row of a property tree: its item identifier, its kind (a model kind, a group kind, 2110 for
/// a generated field row, 2111 for a property row, 1000 for rows that stand for no object), its
/// state bits (bit 0: visible), its parent (weak; the root has none) and its child rows.
/// Always held by std::shared_ptr.
class TreeItem : public std::enable_shared_from_this<TreeItem> {
public:
    enum State : int { StateVisible = 0x1 };

    TreeItem(const qvtl::QvID& id, int kind, const QString& label, int itemFlags);

    /// The root row of a tree: labelled "<root>", a new identifier, kind 1000 and item flags 11.
    static std::shared_ptr<TreeItem> CreateRoot();

    const qvtl::QvID& ID() const { return m_id; }
    int Kind() const { return m_kind; }
    const QString& Label() const { return m_label; }
    int ItemFlags() const { return m_itemFlags; }
    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool IsVisible() const { return (m_state & StateVisible) != 0; }

    std::shared_ptr<TreeItem> Parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<TreeItem>>& Children() const { return m_children; }
    /// Appends a child row and makes this row its parent.
    void AppendChild(const std::shared_ptr<TreeItem>& child);

private:
    qvtl::QvID m_id;
    int m_kind;
    QString m_label;
    int m_itemFlags;
    int m_state = 0;
    std::weak_ptr<TreeItem> m_parent;
    std::vector<std::shared_ptr<TreeItem>> m_children;
};

} // namespace kesp::ui::common
