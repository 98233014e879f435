#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::common {

class CommonModel;

/// One row of a property tree: an object, a group or a property of an object. A row owns its
/// children; its parent and its linked rows are only referred to. Held by std::shared_ptr: the
/// operations that hand out or post the row itself throw std::bad_weak_ptr otherwise.
class TreeItem : public std::enable_shared_from_this<TreeItem> {
public:
    enum StateBits : uint32_t {
        StateVisible = 0x1,
        StateExpanded = 0x2,
        StateExpandedInTimeline = 0x4,
        /// Selectable and enabled in the view.
        StateEnabled = 0x8,
        StateFixed = 0x10,
        /// The row's property is published in its composite shot's template.
        StatePublished = 0x40,
    };
    /// What a row stands for.
    enum RowKind : int {
        RowRoot = 0,
        RowObject = 1,
        RowField = 2,
        RowProperty = 3,
        RowGroup = 4,
    };
    /// The fields of FieldChangeMsg (kind 2500) posted by the notifying setters.
    enum ChangedField : int {
        FieldVisible = 5601,
        FieldName = 5602,
        FieldEditor = 5605,
        FieldPublished = 5606,
        FieldEnabled = 5607,
    };

    /// A row of `kind` (1000 for a row that stands for no object) with the given identifier.
    TreeItem(const qvtl::QvID& id, int kind, const QString& label);
    virtual ~TreeItem();

    /// The root row of an item model: "<root>", a new identifier, item flags 11.
    static std::shared_ptr<TreeItem> CreateRoot();
    /// The key of a property row: the object identifier's text, "_" and the property key.
    static std::string MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey);
    /// The key of a generated field row: the object identifier's text, "_" and the field number.
    static std::string MakeFieldKey(const qvtl::QvID& objectId, int field);
    /// The ancestor directly under a root row (kind RowRoot), or the row itself when it has no
    /// parent or sits under a root; for a chain without a root, its topmost row. Empty only for
    /// an empty `item`. For a property row this is the object row it belongs to.
    static std::shared_ptr<TreeItem> TopLevelItem(const std::shared_ptr<TreeItem>& item);
    /// Sets the requested bits (2 and 4 are honoured) on the row's ancestors below the root,
    /// topmost first, and posts a field change (kind 2500, field 5600) to `model` for each
    /// ancestor that changed. Does nothing for a row with state bit 0x10. `model` may be null.
    static void SetAncestorStates(const std::shared_ptr<TreeItem>& item, uint32_t states,
                                  const std::shared_ptr<CommonModel>& model);

    const qvtl::QvID& ID() const { return m_id; }
    /// The object kind of the row (DataType; 2111 for a property row).
    int Kind() const { return m_kind; }
    int RowKindOf() const { return m_rowKind; }
    void SetRowKind(int rowKind) { m_rowKind = rowKind; }
    const QString& Label() const { return m_label; }
    /// The row's key (MakePropertyKey or MakeFieldKey), by which it is found again.
    const std::string& Key() const { return m_key; }
    void SetKey(const std::string& key) { m_key = key; }
    /// The property's name in its object's property manager; empty for other rows.
    const std::string& PropertyKey() const { return m_propertyKey; }
    void SetPropertyKey(const std::string& key) { m_propertyKey = key; }
    /// The identifier of the object row that owns a property or field row; null otherwise.
    const qvtl::QvID& OwnerID() const { return m_ownerId; }
    void SetOwnerID(const qvtl::QvID& id) { m_ownerId = id; }
    /// The descriptor of the row's value editor (empty when none).
    const boost::any& Editor() const { return m_editor; }
    /// The field a generated field row (kind 2110) shows; 0 for other rows.
    int FieldID() const { return m_fieldId; }
    void SetFieldID(int field) { m_fieldId = field; }
    const std::string& GroupKey() const { return m_groupKey; }
    void SetGroupKey(const std::string& key) { m_groupKey = key; }
    uint32_t State() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }
    bool IsVisible() const { return (m_state & StateVisible) != 0; }
    bool IsEnabled() const { return (m_state & StateEnabled) != 0; }
    /// Sets (true) or clears (false) the given state bits; posts nothing.
    void SetStateFlags(uint32_t bits, bool on);

    // The notifying setters post a FieldChangeMsg (kind 2500, the row, the ChangedField) to
    // `model` after a change; an empty model means no message.

    /// Stores and posts FieldName only when the label differs.
    void SetName(const QString& label, const std::shared_ptr<CommonModel>& model);
    /// Always stores a copy of the descriptor and posts FieldEditor.
    void SetEditor(const boost::any& editor, const std::shared_ptr<CommonModel>& model);
    /// Changes state bit 0 and posts FieldVisible only when it differs.
    void SetVisible(bool visible, const std::shared_ptr<CommonModel>& model);
    /// Changes state bit 3 and posts FieldEnabled only when it differs.
    void SetEnabled(bool enabled, const std::shared_ptr<CommonModel>& model);
    int ItemFlags() const { return m_itemFlags; }
    void SetItemFlags(int flags) { m_itemFlags = flags; }

    std::shared_ptr<TreeItem> Parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<TreeItem>>& Children() const { return m_children; }
    /// The position among the parent's children (the parent's child count when it is missing
    /// there); 0 without a parent.
    int Row() const;
    /// A root row is its own root; otherwise the top of the parent chain.
    std::shared_ptr<TreeItem> Root();
    /// Appends the child and makes this row its parent. The child is not taken from a former
    /// parent: callers remove it there first.
    void AppendChild(const std::shared_ptr<TreeItem>& child);
    /// AppendChild, then this row, so that building calls chain.
    std::shared_ptr<TreeItem> AppendChildAndReturn(const std::shared_ptr<TreeItem>& child);
    /// Inserts the child before position `index` (0 .. child count) and makes this row its parent.
    void InsertChild(int index, const std::shared_ptr<TreeItem>& child);
    /// Removes the first entry that is `child` and clears its parent; other rows change nothing.
    void RemoveChild(const std::shared_ptr<TreeItem>& child);
    /// Clears every child's parent, then empties the children.
    void RemoveAllChildren();
    void ClearChildren();
    int IndexOf(const TreeItem* child) const;

    /// Links the two rows both ways: `other` joins this row's links, then this row joins other's.
    void LinkItem(const std::shared_ptr<TreeItem>& other);
    /// Removes the first link of this row to `other`; other's links stay as they are.
    void UnlinkItem(const std::shared_ptr<TreeItem>& other);
    /// The linked rows that still exist, in link order.
    std::vector<std::shared_ptr<TreeItem>> LinkedItems() const;

private:
    void Post(int field, const std::shared_ptr<CommonModel>& model);

    qvtl::QvID m_id;
    int m_kind = 1000;
    int m_rowKind = RowObject;
    QString m_label;
    std::string m_key;
    std::string m_propertyKey;
    qvtl::QvID m_ownerId = qvtl::QvID::Null();
    boost::any m_editor;
    int m_fieldId = 0;
    std::string m_groupKey;
    std::vector<std::weak_ptr<TreeItem>> m_linked;
    uint32_t m_state = 0;
    int m_itemFlags = 0;
    std::weak_ptr<TreeItem> m_parent;
    std::vector<std::shared_ptr<TreeItem>> m_children;
};

} // namespace kesp::ui::common
