#include "inspector/TreeItem.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"

#include <algorithm>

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
    auto root = std::make_shared<TreeItem>(qvtl::QvID::Generate(), 1000, QStringLiteral("<root>"));
    root->SetItemFlags(11);
    return root;
}

std::string TreeItem::MakePropertyKey(const qvtl::QvID& objectId, const std::string& propertyKey)
{
    return objectId.ToStdString() + "_" + propertyKey;
}

std::shared_ptr<TreeItem> TreeItem::TopLevelItem(const std::shared_ptr<TreeItem>& item)
{
    std::shared_ptr<TreeItem> row = item;
    while (row) {
        std::shared_ptr<TreeItem> parent = row->Parent();
        if (!parent)
            return nullptr; // the root itself, or a row outside a tree
        if (!parent->Parent())
            return row;
        row = parent;
    }
    return nullptr;
}

void TreeItem::SetAncestorStates(const std::shared_ptr<TreeItem>& item, uint32_t states,
                                 const std::shared_ptr<CommonModel>& model)
{
    if (!item || (item->State() & StateFixed))
        return;
    const uint32_t wanted = states & (StateExpanded | StateExpandedInTimeline);
    std::vector<std::shared_ptr<TreeItem>> ancestors;
    for (auto row = item->Parent(); row && row->Parent(); row = row->Parent())
        ancestors.push_back(row);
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

void TreeItem::AppendChild(const std::shared_ptr<TreeItem>& child)
{
    child->m_parent = weak_from_this();
    m_children.push_back(child);
}

void TreeItem::ClearChildren() { m_children.clear(); }

int TreeItem::IndexOf(const TreeItem* child) const
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const std::shared_ptr<TreeItem>& row) { return row.get() == child; });
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

} // namespace kesp::ui::common
