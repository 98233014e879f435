/*
 * Implements the rows of the tree: parent and child links, sideways links between rows, state
 * bits, and the change messages that tell a model's observers about them. Setters that take a
 * model store the new value first and then notify, so observers read the new state; with a null
 * model the change is silent. Methods that alter the child list send no message, which leaves
 * announcing to the caller. Rows must be owned by a shared pointer before they are linked or post
 * a message, because both use shared_from_this.
 */
#include "inspector/TreeItem.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"

#include <algorithm>
#include <string>

namespace kesp::ui::common {

TreeItem::TreeItem(const qvtl::QvID& id, int kind, const QString& label)
    : m_id(id)
    , m_kind(kind)
    , m_label(label)
{
}

TreeItem::~TreeItem() = default;

std::shared_ptr<TreeItem> TreeItem::CreateRoot()
{
    // Each root gets a fresh ID. The row kind set below is what TopLevelItem and Root look for
    // when they climb.
    auto root = std::make_shared<TreeItem>(qvtl::QvID::Generate(), 1000, QStringLiteral("<root>"));
    root->SetItemFlags(11);
    root->SetRowKind(RowRoot);
    return root;
}

std::string TreeItem::MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey)
{
    return objectId.ToStdString() + "_" + propertyKey;
}

// Field 12 of an object gives its ID followed by "_12", the same shape as a property key.
std::string TreeItem::MakeFieldKey(const qvtl::QvID& objectId, int field)
{
    return objectId.ToStdString() + "_" + std::to_string(field);
}

// Climbs to the ancestor just below the root. In root > A > B > C, C and A both give A. An item
// without a parent gives itself, and a branch with no root row gives its topmost row.
std::shared_ptr<TreeItem> TreeItem::TopLevelItem(const std::shared_ptr<TreeItem>& item)
{
    if (!item)
        return nullptr;
    std::shared_ptr<TreeItem> parent = item->Parent();
    if (!parent || parent->RowKindOf() == RowRoot)
        return item;
    std::shared_ptr<TreeItem> row = parent;
    for (std::shared_ptr<TreeItem> up = row->Parent(); up && up->RowKindOf() != RowRoot; up = row->Parent())
        row = up;
    return row;
}

int TreeItem::Row() const
{
    const std::shared_ptr<TreeItem> parent = Parent();
    if (!parent)
        return 0;
    const int index = parent->IndexOf(this);
    // A parent that does not list this row yields one past its last child, not -1.
    return index < 0 ? static_cast<int>(parent->m_children.size()) : index;
}

// Stops at the first root row met, or at the topmost ancestor when the branch has none.
std::shared_ptr<TreeItem> TreeItem::Root()
{
    if (m_rowKind == RowRoot)
        return shared_from_this();
    std::shared_ptr<TreeItem> top = shared_from_this();
    for (std::shared_ptr<TreeItem> up = top->Parent(); up; up = up->Parent()) {
        top = up;
        if (up->RowKindOf() == RowRoot)
            break;
    }
    return top;
}

void TreeItem::SetStateFlags(uint32_t bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }

void TreeItem::Post(int field, const std::shared_ptr<CommonModel>& model)
{
    if (!model)
        return;
    FieldChangeMsg message;
    message.type = TypeTreeItem;
    message.id = m_id;
    message.object = shared_from_this();
    message.field = field;
    model->Notify(message);
}

void TreeItem::SetName(const QString& label, const std::shared_ptr<CommonModel>& model)
{
    if (label == m_label)
        return;
    m_label = label;
    Post(FieldName, model);
}

// Posts on each call, even for an equal value, since boost::any offers no comparison to test for a
// change.
void TreeItem::SetEditor(const boost::any& editor, const std::shared_ptr<CommonModel>& model)
{
    m_editor = editor;
    Post(FieldEditor, model);
}

void TreeItem::SetVisible(bool visible, const std::shared_ptr<CommonModel>& model)
{
    if (IsVisible() == visible)
        return;
    SetStateFlags(StateVisible, visible);
    Post(FieldVisible, model);
}

void TreeItem::SetEnabled(bool enabled, const std::shared_ptr<CommonModel>& model)
{
    if (IsEnabled() == enabled)
        return;
    SetStateFlags(StateEnabled, enabled);
    Post(FieldEnabled, model);
}

// Only turns expansion bits on, never off, and ignores other bits in `states`. The item itself is
// not changed, and a fixed item leaves its ancestors alone too.
void TreeItem::SetAncestorStates(const std::shared_ptr<TreeItem>& item, uint32_t states,
                                 const std::shared_ptr<CommonModel>& model)
{
    if (!item || (item->State() & StateFixed))
        return;
    const uint32_t wanted = states & (StateExpanded | StateExpandedInTimeline);
    std::vector<std::shared_ptr<TreeItem>> ancestors;
    // The topmost row is left out because it has no parent. Collecting first also keeps the
    // ancestors alive while observers run.
    for (auto row = item->Parent(); row && row->Parent(); row = row->Parent())
        ancestors.push_back(row);
    // Goes from the outermost ancestor inwards: for root > A > B > item, A is changed and
    // announced before B.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const std::shared_ptr<TreeItem>& row = *it;
        if ((row->State() & wanted) == wanted)
            continue;
        row->SetState(row->State() | wanted);
        if (model) {
            FieldChangeMsg message;
            message.type = 2500;
            message.id = row->ID();
            message.object = row;
            message.field = 5600;
            model->Notify(message);
        }
    }
}

// Does not take the child out of a former parent's list; the caller does that first.
void TreeItem::AppendChild(const std::shared_ptr<TreeItem>& child)
{
    m_children.push_back(child);
    child->m_parent = shared_from_this();
}

// Returns this row, not the child, so that calls can be chained on the parent.
std::shared_ptr<TreeItem> TreeItem::AppendChildAndReturn(const std::shared_ptr<TreeItem>& child)
{
    AppendChild(child);
    return shared_from_this();
}

// `index` must lie between 0 and the child count; the count itself appends.
void TreeItem::InsertChild(int index, const std::shared_ptr<TreeItem>& child)
{
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = shared_from_this();
}

// A row that is not a child is ignored. The parent link is cleared before the erase, which
// invalidates the iterator and may release the row.
void TreeItem::RemoveChild(const std::shared_ptr<TreeItem>& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    (*it)->m_parent.reset();
    m_children.erase(it);
}

void TreeItem::RemoveAllChildren()
{
    for (const std::shared_ptr<TreeItem>& child : m_children)
        child->m_parent.reset();
    m_children.clear();
}

// Unlike RemoveAllChildren, leaves the parent links of the dropped rows as they are.
void TreeItem::ClearChildren() { m_children.clear(); }

// Links both rows to each other through weak pointers, so neither keeps the other alive. Linking
// the same pair twice stores the link twice.
void TreeItem::LinkItem(const std::shared_ptr<TreeItem>& other)
{
    m_linked.push_back(other);
    other->m_linked.push_back(shared_from_this());
}

void TreeItem::UnlinkItem(const std::shared_ptr<TreeItem>& other)
{
    const auto it = std::find_if(m_linked.begin(), m_linked.end(), [&other](const std::weak_ptr<TreeItem>& link) {
        const std::shared_ptr<TreeItem> linked = link.lock();
        // The first test keeps an expired link from matching a null `other`.
        return linked && linked == other;
    });
    if (it != m_linked.end())
        m_linked.erase(it);
}

// Rows that no longer exist are skipped, so the result can be shorter than the stored list.
std::vector<std::shared_ptr<TreeItem>> TreeItem::LinkedItems() const
{
    std::vector<std::shared_ptr<TreeItem>> items;
    items.reserve(m_linked.size());
    for (const std::weak_ptr<TreeItem>& link : m_linked) {
        if (std::shared_ptr<TreeItem> linked = link.lock())
            items.push_back(std::move(linked));
    }
    return items;
}

// Takes a raw pointer so that Row can pass `this`; compares identity, and gives -1 when absent.
int TreeItem::IndexOf(const TreeItem* child) const
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const std::shared_ptr<TreeItem>& row) { return row.get() == child; });
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

} // namespace kesp::ui::common
