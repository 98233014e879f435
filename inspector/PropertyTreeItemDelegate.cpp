#include "inspector/PropertyTreeItemDelegate.h"

#include "inspector/PropertyTree.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::common {

PropertyTreeItemDelegate::PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_tree(tree)
{
}

PropertyTreeItemDelegate::PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent, ValueGetter getter,
                                                   ValueSetter setter, int maximumParkedEditors)
    : QStyledItemDelegate(parent)
    , m_tree(tree)
    , m_getter(std::move(getter))
    , m_setter(std::move(setter))
    , m_maximumParked(maximumParkedEditors)
{
}

PropertyTreeItemDelegate::~PropertyTreeItemDelegate() = default;

void PropertyTreeItemDelegate::KeepRowWidget(const std::shared_ptr<TreeItem>& row, QWidget* widget)
{
    if (row && widget)
        m_kept.insert(row.get(), widget);
}

QWidget* PropertyTreeItemDelegate::RowWidget(const QModelIndex& index, QWidget* parent)
{
    if (!m_tree || m_kept.isEmpty())
        return nullptr;
    const std::shared_ptr<TreeItem> row = m_tree->ItemFromIndex(index);
    const auto it = row ? m_kept.find(row.get()) : m_kept.end();
    if (it == m_kept.end())
        return nullptr;
    QPointer<QWidget> widget = it.value();
    m_kept.erase(it);
    if (widget && widget->parentWidget() != parent)
        widget->setParent(parent);
    return widget;
}

QWidget* PropertyTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void PropertyTreeItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    emit EditorWillBeDestroyed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace kesp::ui::common
