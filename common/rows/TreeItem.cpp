#include "common/rows/TreeItem.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "platform/Guid.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace kesp::ui::common {

namespace {

/// A weak copy of the row's own pointer: one count and no lock, where `shared_from_this` locks and
/// releases. Rows are linked to their parents by the ten thousand while a panel is built.
std::weak_ptr<TreeItem> WeakSelf(TreeItem& row)
{
    std::weak_ptr<TreeItem> self = row.weak_from_this();
    if (self.expired())
        throw std::bad_weak_ptr();
    return self;
}

/// The rows that lost their parent or ended, kept while anyone follows them, the newest
/// 65,536 at most.
struct DetachedRowLog {
    std::mutex mutex;
    std::deque<std::weak_ptr<TreeItem>> rows;
    /// The position of rows.front().
    uint64_t first = 0;
    /// Changed under the mutex; read without it so that a row ending while nobody follows
    /// takes no lock.
    std::atomic<int> followers{0};
};

constexpr std::size_t kDetachedRowLogLimit = std::size_t(1) << 16;

DetachedRowLog& DetachedRows()
{
    // Left to the end of the process: rows may still end while statics are destroyed.
    static auto* log = new DetachedRowLog;
    return *log;
}

/// Notes the rows (each a row, or the children of one) while anyone follows.
template <typename Note>
void NoteDetached(Note&& note)
{
    DetachedRowLog& log = DetachedRows();
    if (log.followers.load(std::memory_order_acquire) == 0)
        return;
    const std::lock_guard<std::mutex> lock(log.mutex);
    if (log.followers.load(std::memory_order_relaxed) == 0)
        return;
    note(log.rows);
    while (log.rows.size() > kDetachedRowLogLimit) {
        log.rows.pop_front();
        ++log.first;
    }
}

} // namespace

uint64_t TreeItem::WatchDetachedRows()
{
    DetachedRowLog& log = DetachedRows();
    const std::lock_guard<std::mutex> lock(log.mutex);
    ++log.followers;
    return log.first + log.rows.size();
}

void TreeItem::UnwatchDetachedRows()
{
    DetachedRowLog& log = DetachedRows();
    const std::lock_guard<std::mutex> lock(log.mutex);
    if (--log.followers == 0) {
        log.first += log.rows.size();
        log.rows.clear();
    }
}

bool TreeItem::DetachedRowsSince(uint64_t& position, std::vector<std::weak_ptr<TreeItem>>& rows)
{
    DetachedRowLog& log = DetachedRows();
    const std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t end = log.first + log.rows.size();
    const bool complete = position >= log.first;
    if (complete && position < end)
        rows.insert(rows.end(), log.rows.begin() + std::ptrdiff_t(position - log.first), log.rows.end());
    position = end;
    return complete;
}

TreeItem::TreeItem(int rowKind, const QString& label, const qvtl::QvID& id, int itemFlags)
    : m_id(id)
    , m_rowKind(rowKind)
    , m_label(label)
    , m_ownerId(id)
    , m_itemFlags(itemFlags)
{
    if (rowKind == RowRoot)
        m_state |= StateExpanded | StateExpandedInTimeline;
}

TreeItem::TreeItem(const qvtl::QvID& id, int kind, const QString& label)
    : m_id(id)
    , m_kind(kind)
    , m_label(label)
{
}

TreeItem::~TreeItem()
{
    CloseHoles();
    // The children still held elsewhere are left without a parent.
    NoteDetached([this](std::deque<std::weak_ptr<TreeItem>>& rows) {
        rows.push_back(weak_from_this());
        for (const std::shared_ptr<TreeItem>& child : m_children)
            rows.push_back(child);
    });
    // The rows only this one holds go one at a time, each first handing over the rows only it
    // holds, so that a deep tree is not torn down by recursion; a row held elsewhere stays with
    // its children. They go in the order a tree is built (each row before its children, the
    // children first to last): the heap takes a large tree's blocks back in the order it gave
    // them out, which costs it about a third less than the reverse. `pending` is a stack of the
    // rows still to go, the next one last.
    std::vector<std::shared_ptr<TreeItem>> pending = std::move(m_children);
    m_children.clear();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        std::shared_ptr<TreeItem> row = std::move(pending.back());
        pending.pop_back();
        if (row.use_count() != 1)
            continue;
        std::vector<std::shared_ptr<TreeItem>> kept;
        const std::size_t first = pending.size();
        for (std::shared_ptr<TreeItem>& child : row->m_children) {
            if (!child)
                continue;
            if (child.use_count() == 1)
                pending.push_back(std::move(child));
            else
                kept.push_back(std::move(child));
        }
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        row->m_children = std::move(kept);
        row->m_holes.clear();
    }
}

std::shared_ptr<TreeItem> TreeItem::CreateRoot()
{
    return std::make_shared<TreeItem>(RowRoot, QStringLiteral("<root>"), qvtl::QvID::Generate(),
                                      ItemInTree | ItemInTimeline | ItemHidden);
}

std::shared_ptr<TreeItem> TreeItem::CreateObjectItem(const qvtl::QvID& object, const QString& label, int dataType,
                                                     int itemFlags)
{
    auto row = std::make_shared<TreeItem>(RowObject, label, object, itemFlags);
    row->m_kind = dataType;
    row->m_key = object.ToStdString();
    return row;
}

std::shared_ptr<TreeItem> TreeItem::CreateFieldItem(const qvtl::QvID& object, const QString& label, int field,
                                                    boost::any editor, int itemFlags)
{
    auto row = std::make_shared<TreeItem>(RowField, label, qvtl::QvID::Generate(), itemFlags);
    row->m_kind = TypeFieldRow;
    row->m_fieldId = field;
    // A new row has nobody to tell of its editor.
    row->m_editor = std::move(editor);
    row->m_ownerId = object;
    row->m_key = MakeFieldKey(object, field);
    return row;
}

std::shared_ptr<TreeItem> TreeItem::CreatePropertyItem(const qvtl::QvID& object, const QString& label,
                                                       std::string propertyKey, boost::any editor, int itemFlags)
{
    auto row = std::make_shared<TreeItem>(RowProperty, label, qvtl::QvID::Generate(), itemFlags);
    row->m_kind = TypePropertyRow;
    row->m_key = MakePropertyKey(object, propertyKey);
    row->m_propertyKey = std::move(propertyKey);
    row->m_editor = std::move(editor);
    row->m_ownerId = object;
    return row;
}

std::shared_ptr<TreeItem> TreeItem::CreateGroupItem(const QString& label, int dataType, int itemFlags)
{
    auto row = std::make_shared<TreeItem>(RowGroup, label, qvtl::QvID::Generate(), itemFlags);
    row->m_kind = dataType;
    return row;
}

std::shared_ptr<TreeItem> TreeItem::AppendChildAndReturn(const std::shared_ptr<TreeItem>& parent,
                                                         const std::shared_ptr<TreeItem>& child)
{
    parent->AppendChild(child);
    return parent;
}

namespace {

// Depth first, a row before its children; iterative so that deep trees cannot exhaust the stack.
template <typename Test>
std::shared_ptr<TreeItem> FindFirst(const std::shared_ptr<TreeItem>& item, Test test)
{
    std::vector<TreeItem*> pending;
    if (item)
        pending.push_back(item.get());
    while (!pending.empty()) {
        TreeItem* row = pending.back();
        pending.pop_back();
        if (test(*row))
            return row->shared_from_this();
        const auto& children = row->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

void PostExpansion(const std::shared_ptr<TreeItem>& row, const std::shared_ptr<CommonModel>& model)
{
    if (!model)
        return;
    FieldChangeMsg message;
    message.type = TypeTreeItem;
    message.id = row->ID();
    message.object = row;
    message.field = 5600;
    model->Notify(message);
}

constexpr uint32_t ExpansionBits = TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline;

} // namespace

std::shared_ptr<TreeItem> TreeItem::FindByDataType(const std::shared_ptr<TreeItem>& item, int dataType)
{
    return FindFirst(item, [dataType](const TreeItem& row) { return row.Kind() == dataType; });
}

std::shared_ptr<TreeItem> TreeItem::FindAncestorByDataType(const std::shared_ptr<TreeItem>& item, int dataType)
{
    for (std::shared_ptr<TreeItem> row = item; row; row = row->Parent()) {
        if (row->Kind() == dataType)
            return row;
    }
    return nullptr;
}

std::shared_ptr<TreeItem> TreeItem::FindByKey(const std::shared_ptr<TreeItem>& item, const std::string& propertyKey)
{
    return FindFirst(item, [&propertyKey](const TreeItem& row) { return row.PropertyKey() == propertyKey; });
}

std::set<std::shared_ptr<TreeItem>> TreeItem::FindByKeys(const std::shared_ptr<TreeItem>& item,
                                                         const std::set<std::string>& keys)
{
    std::set<std::shared_ptr<TreeItem>> found;
    FindFirst(item, [&](const TreeItem& row) {
        if (keys.count(row.PropertyKey()))
            found.insert(const_cast<TreeItem&>(row).shared_from_this());
        return false;
    });
    return found;
}

std::shared_ptr<TreeItem> TreeItem::FindByLabel(const std::shared_ptr<TreeItem>& item, const QString& label)
{
    return FindFirst(item, [&label](const TreeItem& row) { return row.Label() == label; });
}

void TreeItem::Renumber(uint64_t& counter)
{
    std::vector<TreeItem*> pending{this};
    while (!pending.empty()) {
        TreeItem* row = pending.back();
        pending.pop_back();
        row->m_order = counter++;
        const auto& children = row->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void TreeItem::UpdateGroupState(bool apply, const std::shared_ptr<TreeItem>& stop,
                                const std::shared_ptr<CommonModel>& model)
{
    // Children are settled before their group.
    for (const std::shared_ptr<TreeItem>& child : std::vector<std::shared_ptr<TreeItem>>(Children())) {
        if (child->Kind() == TypePropertyGroup || child->Kind() == TypePropertyRow || (child->ItemFlags() & ItemPart))
            child->UpdateGroupState(apply, stop, model);
    }
    if (stop.get() == this)
        return;
    const std::shared_ptr<TreeItem> parent = Parent();
    if (!parent || parent->RowKindOf() == RowRoot)
        return;
    const auto& siblings = parent->Children();
    const bool anyVisible = std::any_of(siblings.begin(), siblings.end(),
                                        [](const std::shared_ptr<TreeItem>& row) { return row->IsVisible(); });
    if (apply && parent->Kind() == TypePropertyGroup && parent->IsVisible() != anyVisible)
        parent->SetVisible(anyVisible, model);
}

void TreeItem::InheritExpansionState(const std::shared_ptr<TreeItem>& source, const std::shared_ptr<TreeItem>& target,
                                     const std::shared_ptr<CommonModel>& model)
{
    if (!source || !target || (source->State() & ExpansionBits) == (target->State() & ExpansionBits))
        return;
    target->SetState(target->State() | (source->State() & ExpansionBits));
    PostExpansion(target, model);
}

namespace {

/// The identifier's text (as `QvID::ToStdString` writes it), '_' and `suffix`, made in one string:
/// every row of a panel takes such a key, so the text is written straight into the key's room.
std::string IdentifierKey(const qvtl::QvID& id, const char* suffix, std::size_t suffixSize)
{
    constexpr std::size_t kTextSize = 36;
    kesp::platform::Guid guid;
    guid.Data1 = id.Data1;
    guid.Data2 = id.Data2;
    guid.Data3 = id.Data3;
    std::memcpy(guid.Data4, id.Data4, sizeof guid.Data4);
    std::string key(kTextSize + 1 + suffixSize, '_');
    kesp::platform::GuidToChars(guid, key.data());
    if (suffixSize != 0)
        std::memcpy(key.data() + kTextSize + 1, suffix, suffixSize);
    return key;
}

} // namespace

std::string TreeItem::MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey)
{
    return IdentifierKey(objectId, propertyKey.data(), propertyKey.size());
}

std::string TreeItem::MakeFieldKey(const qvtl::QvID& objectId, int field)
{
    // Written without the formatted printer: a panel makes one of these for every field row.
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, field).ptr;
    return IdentifierKey(objectId, number, std::size_t(end - number));
}

bool TreeItem::IsKeyOf(const std::string& key, const std::string& idText, std::string_view suffix)
{
    return key.size() == idText.size() + suffix.size() && key.compare(0, idText.size(), idText) == 0
        && key.compare(idText.size(), suffix.size(), suffix.data(), suffix.size()) == 0;
}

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
    return index < 0 ? parent->ChildCount() : index;
}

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

void TreeItem::ExpandAncestors(int expandedBits, const std::shared_ptr<CommonModel>& model)
{
    if (m_itemFlags & ItemPart)
        return;
    const uint32_t wanted = static_cast<uint32_t>(expandedBits) & ExpansionBits;
    std::vector<std::shared_ptr<TreeItem>> ancestors;
    for (auto row = Parent(); row && row->RowKindOf() != RowRoot; row = row->Parent())
        ancestors.push_back(row);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const std::shared_ptr<TreeItem>& row = *it;
        if ((row->State() & wanted) == wanted)
            continue;
        row->SetState(row->State() | wanted);
        PostExpansion(row, model);
    }
}

void TreeItem::AppendChild(const std::shared_ptr<TreeItem>& child)
{
    m_children.push_back(child);
    child->m_parent = WeakSelf(*this);
    child->m_rowHint = static_cast<int>(m_children.size()) - 1;
}

void TreeItem::AppendChild(std::shared_ptr<TreeItem>&& child)
{
    TreeItem* const added = child.get();
    m_children.push_back(std::move(child));
    added->m_parent = WeakSelf(*this);
    added->m_rowHint = static_cast<int>(m_children.size()) - 1;
}

std::shared_ptr<TreeItem> TreeItem::AppendChildAndReturn(const std::shared_ptr<TreeItem>& child)
{
    AppendChild(child);
    return shared_from_this();
}

void TreeItem::InsertChild(int index, const std::shared_ptr<TreeItem>& child)
{
    // Appending leaves the empty entries where they are.
    if (index == ChildCount()) {
        AppendChild(child);
        return;
    }
    CloseHoles();
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = WeakSelf(*this);
    child->m_rowHint = index;
}

void TreeItem::RemoveChild(const std::shared_ptr<TreeItem>& child)
{
    if (!child)
        return;
    // Found from the place the row was last seen at (where the model has just looked it up),
    // not by a walk from the first child.
    const int found = SlotOf(child.get());
    if (found < 0)
        return;
    const auto slot = static_cast<std::size_t>(found);
    const std::shared_ptr<TreeItem> removed = std::move(m_children[slot]);
    removed->m_parent.reset();
    NoteDetached([&removed](std::deque<std::weak_ptr<TreeItem>>& rows) { rows.push_back(removed); });
    // A short tail is moved up at once; otherwise the entry stays empty until the list is read
    // whole or a sixteenth of it is empty.
    constexpr std::size_t kShortTail = 32;
    if (m_holes.empty() && m_children.size() - slot <= kShortTail) {
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(slot));
        return;
    }
    m_holes.insert(std::upper_bound(m_holes.begin(), m_holes.end(), slot), slot);
    if (m_holes.size() > 16 + m_children.size() / 16)
        CloseHoles();
}

void TreeItem::CloseHoles() const
{
    if (m_holes.empty())
        return;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), nullptr), m_children.end());
    m_holes.clear();
}

std::size_t TreeItem::SlotOfRow(int row) const
{
    // The k-th empty entry has m_holes[k] - k children before it: the child at `row` comes
    // after as many empty entries as have at most `row` children before them.
    std::size_t low = 0;
    std::size_t high = m_holes.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (m_holes[middle] - middle <= static_cast<std::size_t>(row))
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<std::size_t>(row) + low;
}

int TreeItem::RowOfSlot(std::size_t slot) const
{
    const auto before = std::lower_bound(m_holes.begin(), m_holes.end(), slot) - m_holes.begin();
    return static_cast<int>(slot) - static_cast<int>(before);
}

const std::shared_ptr<TreeItem>& TreeItem::ChildAt(int row) const
{
    if (m_holes.empty())
        return m_children[static_cast<std::size_t>(row)];
    return m_children[SlotOfRow(row)];
}

void TreeItem::RemoveAllChildren()
{
    CloseHoles();
    for (const std::shared_ptr<TreeItem>& child : m_children)
        child->m_parent.reset();
    NoteDetached([this](std::deque<std::weak_ptr<TreeItem>>& rows) {
        rows.insert(rows.end(), m_children.begin(), m_children.end());
    });
    m_children.clear();
}

void TreeItem::ClearChildren()
{
    CloseHoles();
    NoteDetached([this](std::deque<std::weak_ptr<TreeItem>>& rows) {
        rows.insert(rows.end(), m_children.begin(), m_children.end());
    });
    m_children.clear();
}

const TreeItem::Extras& TreeItem::NoExtras()
{
    static const Extras none;
    return none;
}

TreeItem::Extras& TreeItem::MakeExtras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void TreeItem::SetData(const boost::any& data)
{
    if (m_extras || !data.empty())
        MakeExtras().data = data;
}

void TreeItem::SetSearchTerms(const QStringList& terms)
{
    if (m_extras || !terms.isEmpty())
        MakeExtras().searchTerms = terms;
}

void TreeItem::SetToolTip(const QString& toolTip)
{
    if (m_extras || !toolTip.isEmpty())
        MakeExtras().toolTip = toolTip;
}

void TreeItem::SetIcon(const QIcon& icon)
{
    if (m_extras || !icon.isNull())
        MakeExtras().icon = icon;
}

void TreeItem::LinkItem(const std::shared_ptr<TreeItem>& other)
{
    MakeExtras().linked.push_back(other);
    other->MakeExtras().linked.push_back(WeakSelf(*this));
}

void TreeItem::UnlinkItem(const std::shared_ptr<TreeItem>& other)
{
    if (!m_extras)
        return;
    std::vector<std::weak_ptr<TreeItem>>& links = m_extras->linked;
    const auto it = std::find_if(links.begin(), links.end(), [&other](const std::weak_ptr<TreeItem>& link) {
        const std::shared_ptr<TreeItem> linked = link.lock();
        return linked && linked == other;
    });
    if (it != links.end())
        links.erase(it);
}

std::vector<std::shared_ptr<TreeItem>> TreeItem::LinkedItems() const
{
    std::vector<std::shared_ptr<TreeItem>> items;
    if (!m_extras)
        return items;
    items.reserve(m_extras->linked.size());
    for (const std::weak_ptr<TreeItem>& link : m_extras->linked) {
        if (std::shared_ptr<TreeItem> linked = link.lock())
            items.push_back(std::move(linked));
    }
    return items;
}

void TreeItem::RememberChildPlaces() const
{
    CloseHoles();
    for (std::size_t at = 0; at < m_children.size(); ++at)
        m_children[at]->m_rowHint = static_cast<int>(at);
}

int TreeItem::IndexOf(const TreeItem* child) const
{
    const int slot = SlotOf(child);
    if (slot < 0 || m_holes.empty())
        return slot;
    return RowOfSlot(static_cast<std::size_t>(slot));
}

int TreeItem::SlotOf(const TreeItem* child) const
{
    if (!child)
        return -1;
    const int hint = child->m_rowHint;
    if (hint >= 0 && hint < static_cast<int>(m_children.size())
        && m_children[static_cast<std::size_t>(hint)].get() == child)
        return hint;
    // Rows inserted or removed before it have moved the row by as many places: the search
    // goes out both ways from where it stood, moved on by the drift of the row found last, so
    // it costs the distance the row moved unlike its neighbours.
    const int count = static_cast<int>(m_children.size());
    if (count == 0)
        return -1;
    const int guess = hint < 0 ? 0 : hint - m_childDrift;
    const int from = guess < 0 ? 0 : (guess < count ? guess : count - 1);
    for (int distance = 0; from - distance >= 0 || from + distance < count; ++distance) {
        for (const int at : {from - distance, from + distance}) {
            if (at >= 0 && at < count && m_children[static_cast<std::size_t>(at)].get() == child) {
                if (hint >= 0)
                    m_childDrift = hint - at;
                child->m_rowHint = at;
                return at;
            }
        }
    }
    return -1;
}

} // namespace kesp::ui::common
