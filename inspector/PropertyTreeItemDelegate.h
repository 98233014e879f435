#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

namespace kesp::ui::common {

class PropertyTree;
class TreeItem;

/// The item delegate of a property tree: value editors and the rows' sizes come from Qt's
/// styled delegate, and a row widget that the tree keeps (for example across a filter change)
/// is handed out again instead of a new one.
class PropertyTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent = nullptr);
    ~PropertyTreeItemDelegate() override;

    PropertyTree* Tree() const { return m_tree; }

    /// Keeps a row widget of the row, to be handed out by the next `RowWidget` of that row.
    void KeepRowWidget(const std::shared_ptr<TreeItem>& row, QWidget* widget);
    /// The kept row widget of the index's row, now a child of `parent` and no longer kept; null
    /// when none is kept (or it is gone).
    QWidget* RowWidget(const QModelIndex& index, QWidget* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

signals:
    void EditorWasCreated(std::shared_ptr<kesp::ui::common::TreeItem> treeItem, QWidget* editorWidget) const;
    void EditorWillBeDestroyed(QWidget* editorWidget) const;
    void ResizeEditors();

private:
    QPointer<PropertyTree> m_tree;
    QHash<const TreeItem*, QPointer<QWidget>> m_kept;
};

} // namespace kesp::ui::common
