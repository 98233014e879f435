#pragma once

#include "qvtl/QvID.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesp::ui::common {

class CommonModel;

/// One row of a property tree: an object, a group or a property of an object. A row owns its
/// children; its parent and its linked rows are only referred to. Held by std::shared_ptr: the
/// operations that hand out or post the row itself throw std::bad_weak_ptr otherwise.
///
/// Two numbers say what a row is: its row kind (RowKindOf: root, object, field, property, group;
/// fixed at creation) and its object kind (Kind: the DataType of the object it stands for, 2110
/// for field rows and 2111 for property rows).
class TreeItem : public std::enable_shared_from_this<TreeItem> {
public:
    /// Run-time state bits.
    enum StateBits : uint32_t {
        StateVisible = 0x1,
        /// Expanded in ordinary trees.
        StateExpanded = 0x2,
        /// Expanded in trees that show one item's subtree (the timeline controls).
        StateExpandedInTimeline = 0x4,
        /// Selectable and enabled in the view.
        StateEnabled = 0x8,
        /// The last filter decision of an ordinary tree was "shown".
        StateAcceptedInTree = 0x10,
        /// The same for trees that show one item's subtree.
        StateAcceptedInTimeline = 0x20,
        /// The row's property is published in its composite shot's template.
        StatePublished = 0x40,
        /// What a new row starts with: visible, enabled, accepted by both filters.
        StateNew = 0x39,
    };
    /// Behaviour bits chosen by the row's creator.
    enum ItemFlagBits : int {
        /// The row may be shown in ordinary trees.
        ItemInTree = 0x0001,
        /// The row may be shown in trees that show one item's subtree.
        ItemInTimeline = 0x0002,
        /// The property can carry keyframes.
        ItemAnimatable = 0x0004,
        /// Never shown: every filter rejects the row.
        ItemHidden = 0x0008,
        /// The row stands for a part of another object: settled like a group, never expanded
        /// for its descendants.
        ItemPart = 0x0010,
        /// No keyframe indicators for the row.
        ItemNoKeyFrames = 0x0020,
        /// Edits are applied at once, without undo.
        ItemNoUndo = 0x0040,
        /// With no search typed, shown only when a child row is shown.
        ItemNeedsShownChild = 0x0080,
        /// Neither selectable nor enabled in the timeline variant of the model.
        ItemLargeEditor = 0x0100,
        /// The parameter is also offered as an on-canvas control.
        ItemCanvasControl = 0x0200,
        /// The row has a check box.
        ItemCheckable = 0x0400,
        /// The property can be published to the composite shot's template.
        ItemPublishable = 0x0800,
        /// The label is shown in full and column 0 spans the row.
        ItemFullRow = 0x1000,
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

    /// A row of row kind `rowKind` (RowRoot … RowGroup) with DataType 1000, field 1000, state
    /// StateNew (a root also expanded in both tree kinds), check state 2 and its own identifier
    /// as owner. Rows are made through the creation functions below.
    TreeItem(int rowKind, const QString& label, const qvtl::QvID& id, int itemFlags);
    /// The older form: an object row of DataType `kind` with the given identifier, item flags 0.
    TreeItem(const qvtl::QvID& id, int kind, const QString& label);
    virtual ~TreeItem();

    /// The root row of an item model: "<root>", a new identifier, item flags 0x0B, state 0x3F.
    static std::shared_ptr<TreeItem> CreateRoot();
    /// An object row: identifier and owner `object`, key the identifier's text.
    static std::shared_ptr<TreeItem> CreateObjectItem(const qvtl::QvID& object, const QString& label, int dataType,
                                                      int itemFlags);
    /// A field row (DataType 2110) of field `field` of `object`, keyed MakeFieldKey. The row
    /// takes the editor over: a descriptor built for the call is moved in, not copied.
    static std::shared_ptr<TreeItem> CreateFieldItem(const qvtl::QvID& object, const QString& label, int field,
                                                     boost::any editor, int itemFlags);
    /// A property row (DataType 2111) of `propertyKey` of `object`, keyed MakePropertyKey. The
    /// row takes the key and the editor over, as CreateFieldItem does.
    static std::shared_ptr<TreeItem> CreatePropertyItem(const qvtl::QvID& object, const QString& label,
                                                        std::string propertyKey, boost::any editor, int itemFlags);
    /// A group row of `dataType` that owns itself until its creator sets the owner and key.
    static std::shared_ptr<TreeItem> CreateGroupItem(const QString& label, int dataType, int itemFlags);
    /// The key of a property row: the object identifier's text, "_" and the property key.
    static std::string MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey);
    /// The key of a generated field row: the object identifier's text, "_" and the field number.
    static std::string MakeFieldKey(const qvtl::QvID& objectId, int field);
    /// Whether `key` is `idText` followed by `suffix` (a group's key, or a row's with "_" and the
    /// property key), compared in place without building that text.
    static bool IsKeyOf(const std::string& key, const std::string& idText, std::string_view suffix);
    /// The ancestor directly under a root row (kind RowRoot), or the row itself when it has no
    /// parent or sits under a root; for a chain without a root, its topmost row. Empty only for
    /// an empty `item`. For a property row this is the object row it belongs to.
    static std::shared_ptr<TreeItem> TopLevelItem(const std::shared_ptr<TreeItem>& item);
    /// AppendChild on `parent`, then `parent` (for chained building).
    static std::shared_ptr<TreeItem> AppendChildAndReturn(const std::shared_ptr<TreeItem>& parent,
                                                          const std::shared_ptr<TreeItem>& child);

    // Searches over a subtree, depth first with a row before its children; empty when nothing
    // matches.

    /// The first row of `item`'s subtree (the row itself first) of DataType `dataType`.
    static std::shared_ptr<TreeItem> FindByDataType(const std::shared_ptr<TreeItem>& item, int dataType);
    /// The row itself or its nearest ancestor of DataType `dataType`.
    static std::shared_ptr<TreeItem> FindAncestorByDataType(const std::shared_ptr<TreeItem>& item, int dataType);
    /// The first row of the subtree whose property key (not row key) is `propertyKey`.
    static std::shared_ptr<TreeItem> FindByKey(const std::shared_ptr<TreeItem>& item, const std::string& propertyKey);
    /// Every row at or below `item` whose property key is one of `keys`.
    static std::set<std::shared_ptr<TreeItem>> FindByKeys(const std::shared_ptr<TreeItem>& item,
                                                          const std::set<std::string>& keys);
    /// The first row of the subtree whose label is `label` (case-sensitive).
    static std::shared_ptr<TreeItem> FindByLabel(const std::shared_ptr<TreeItem>& item, const QString& label);

    /// Gives this row and every row below it consecutive order numbers, depth first, from
    /// `counter`, which ends one past the last number given.
    void Renumber(uint64_t& counter);
    /// Settles plain groups (DataType 2102) below this row: each is visible exactly when one of
    /// its children is. Descends into plain groups, property rows and part rows (item flag 0x10);
    /// `stop` ends the upward step; the root is never changed. Posts 5601 through SetVisible.
    void UpdateGroupState(bool apply, const std::shared_ptr<TreeItem>& stop, const std::shared_ptr<CommonModel>& model);
    /// Marks the ancestors below the root as expanded for the tree kinds of `expandedBits` (0x02,
    /// 0x04), topmost first, posting a field change 5600 for each ancestor that changed. Nothing
    /// for a part row (item flag 0x10). `model` may be null.
    void ExpandAncestors(int expandedBits, const std::shared_ptr<CommonModel>& model);
    /// When the expansion bits of `source` and `target` differ, ORs source's into target's and
    /// posts 5600 for target to `model` (may be null).
    static void InheritExpansionState(const std::shared_ptr<TreeItem>& source, const std::shared_ptr<TreeItem>& target,
                                      const std::shared_ptr<CommonModel>& model);

    const qvtl::QvID& ID() const { return m_id; }
    /// The object kind of the row (DataType; 2110 for a field row, 2111 for a property row).
    int Kind() const { return m_kind; }
    int RowKindOf() const { return m_rowKind; }
    void SetRowKind(int rowKind) { m_rowKind = rowKind; }
    const QString& Label() const { return m_label; }
    /// The row's key (MakePropertyKey or MakeFieldKey), by which it is found again.
    const std::string& Key() const { return m_key; }
    void SetKey(const std::string& key) { m_key = key; }
    void SetKey(std::string&& key) { m_key = std::move(key); }
    /// The property's name in its object's property manager; empty for other rows.
    const std::string& PropertyKey() const { return m_propertyKey; }
    void SetPropertyKey(const std::string& key) { m_propertyKey = key; }
    /// The identifier of the object row that owns a property or field row; null otherwise.
    const qvtl::QvID& OwnerID() const { return m_ownerId; }
    void SetOwnerID(const qvtl::QvID& id) { m_ownerId = id; }
    /// The descriptor of the row's value editor (empty when none).
    const boost::any& Editor() const { return m_editor; }
    /// The field a field row (kind 2110) shows; 1000 for other rows.
    int FieldID() const { return m_fieldId; }
    void SetFieldID(int field) { m_fieldId = field; }
    const std::string& GroupKey() const { return m_groupKey; }
    void SetGroupKey(const std::string& key) { m_groupKey = key; }
    void SetGroupKey(std::string&& key) { m_groupKey = std::move(key); }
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

    /// The owner's payload (the effects browser keeps its plug-in or preset there).
    const boost::any& Data() const { return m_extras ? m_extras->data : NoExtras().data; }
    void SetData(const boost::any& data);
    /// The depth-first number that Renumber wrote; 0 before.
    uint64_t Order() const { return m_order; }
    /// Further strings that searches match after the label.
    const QStringList& SearchTerms() const { return m_extras ? m_extras->searchTerms : NoExtras().searchTerms; }
    void SetSearchTerms(const QStringList& terms);
    /// The check box state (a Qt::CheckState) of a checkable row; 2 when new.
    int CheckState() const { return m_checkState; }
    void SetCheckState(int state) { m_checkState = state; }
    /// The tool tip; empty means the label is shown instead.
    const QString& ToolTip() const { return m_extras ? m_extras->toolTip : NoExtras().toolTip; }
    void SetToolTip(const QString& toolTip);
    const QIcon& Icon() const { return m_extras ? m_extras->icon : NoExtras().icon; }
    void SetIcon(const QIcon& icon);

    std::shared_ptr<TreeItem> Parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<TreeItem>>& Children() const
    {
        if (!m_holes.empty())
            CloseHoles();
        return m_children;
    }
    /// The number of children (Children().size(), without settling removals still pending).
    int ChildCount() const { return static_cast<int>(m_children.size() - m_holes.size()); }
    /// The child at position `row` (0 .. ChildCount() - 1), as Children()[row].
    const std::shared_ptr<TreeItem>& ChildAt(int row) const;
    /// Makes room for `count` children at once (a builder that knows how many it appends).
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    /// The position among the parent's children (the parent's child count when it is missing
    /// there); 0 without a parent.
    int Row() const;
    /// A root row is its own root; otherwise the top of the parent chain.
    std::shared_ptr<TreeItem> Root();
    /// Appends the child and makes this row its parent. The child is not taken from a former
    /// parent: callers remove it there first.
    void AppendChild(const std::shared_ptr<TreeItem>& child);
    void AppendChild(std::shared_ptr<TreeItem>&& child);
    /// AppendChild, then this row, so that building calls chain.
    std::shared_ptr<TreeItem> AppendChildAndReturn(const std::shared_ptr<TreeItem>& child);
    /// Inserts the child before position `index` (0 .. child count) and makes this row its parent.
    void InsertChild(int index, const std::shared_ptr<TreeItem>& child);
    /// Removes the first entry that is `child` and clears its parent; other rows change nothing.
    /// Costs no move of the later children: a long child list (the model root's) losing rows
    /// one at a time is closed up once for many removals.
    void RemoveChild(const std::shared_ptr<TreeItem>& child);
    /// Clears every child's parent, then empties the children.
    void RemoveAllChildren();
    void ClearChildren();
    int IndexOf(const TreeItem* child) const;
    /// Notes where each child now stands, so that IndexOf finds each of them at once after rows
    /// before them came or went (a hint only: IndexOf checks it).
    void RememberChildPlaces() const;

    /// Starts following the rows that lose their parent or end, for a holder of something per
    /// row that drops what belongs to rows gone from their tree; answers the follower's first
    /// position. Each WatchDetachedRows is ended with one UnwatchDetachedRows.
    static uint64_t WatchDetachedRows();
    static void UnwatchDetachedRows();
    /// Adds to `rows` the rows detached or ended since `position` and moves `position` past
    /// them; false when so many rows went since that the oldest were let go (then every row
    /// held has to be looked at).
    static bool DetachedRowsSince(uint64_t& position, std::vector<std::weak_ptr<TreeItem>>& rows);

    /// Links the two rows both ways: `other` joins this row's links, then this row joins other's.
    void LinkItem(const std::shared_ptr<TreeItem>& other);
    /// Removes the first link of this row to `other`; other's links stay as they are.
    void UnlinkItem(const std::shared_ptr<TreeItem>& other);
    /// The linked rows that still exist, in link order.
    std::vector<std::shared_ptr<TreeItem>> LinkedItems() const;

private:
    void Post(int field, const std::shared_ptr<CommonModel>& model);
    /// Drops the empty entries left by removals from the child list.
    void CloseHoles() const;
    /// The position in m_children of the child at `row`, and the position among the children of
    /// the entry at `slot`, with empty entries left by removals skipped.
    std::size_t SlotOfRow(int row) const;
    /// The place of `child` in m_children (empty entries counted), or -1.
    int SlotOf(const TreeItem* child) const;
    int RowOfSlot(std::size_t slot) const;

    /// What few rows have: kept apart so that every row of a large tree takes less room (rows
    /// are built and dropped by the ten thousand).
    struct Extras {
        boost::any data;
        QStringList searchTerms;
        QString toolTip;
        QIcon icon;
        std::vector<std::weak_ptr<TreeItem>> linked;
    };
    static const Extras& NoExtras();
    Extras& MakeExtras();

    qvtl::QvID m_id;
    int m_kind = 1000;
    int m_rowKind = RowObject;
    QString m_label;
    std::string m_key;
    std::string m_propertyKey;
    qvtl::QvID m_ownerId = qvtl::QvID::Null();
    int m_itemFlags = 0;
    int m_fieldId = 1000;
    boost::any m_editor;
    std::string m_groupKey;
    uint32_t m_state = StateNew;
    int m_checkState = 2;
    uint64_t m_order = 0;
    std::unique_ptr<Extras> m_extras;
    std::weak_ptr<TreeItem> m_parent;
    // The children in order; between a removal and the next read of the whole list it may hold
    // empty entries, whose places are listed in m_holes in increasing order. A removal from
    // the front of a long list thus moves no later entry; the list is closed up when read, or
    // once the empty entries grow to a fixed share of it. Child row hints are places in this
    // vector.
    mutable std::vector<std::shared_ptr<TreeItem>> m_children;
    mutable std::vector<std::size_t> m_holes;
    // Where the row last stood among its parent's children: checked first by IndexOf, so that
    // looking a row up in a long child list is not a walk of the list each time.
    mutable int m_rowHint = -1;
    // How far the last child IndexOf found away from its hint had moved: rows come and go in
    // runs (a run of earlier rows removed moves every later row by as many places), so the next
    // stale hint is first tried shifted by as much.
    mutable int m_childDrift = 0;
};

} // namespace kesp::ui::common
