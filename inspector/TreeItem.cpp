#include "inspector/TreeItem.h"

namespace kesp::ui::common {

TreeItem::TreeItem(const qvtl::QvID& id, int kind, const QString& label, int itemFlags)
    : m_id(id)
    , m_kind(kind)
    , m_label(label)
    , m_itemFlags(itemFlags)
{
}

std::shared_ptr<TreeItem> TreeItem::CreateRoot()
{
    return std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypeNone, QStringLiteral("<root>"), 11);
}

void TreeItem::AppendChild(const std::shared_ptr<TreeItem>& child)
{
    child->m_parent = weak_from_this();
    m_children.push_back(child);
}

} // namespace kesp::ui::common
