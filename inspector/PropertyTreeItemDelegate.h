#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <string>

namespace kesp::ui::common {

class PropertyTree;
class TreeItem;

/// The item delegate of a property tree: value editors and the rows' sizes come from Qt's
/// styled delegate, and a row widget that the tree keeps (for example across a filter change)
/// is handed out again instead of a new one.
class PropertyTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Reads a row's value for a property key; writes a value the user gave a row.
    using ValueGetter = std::function<boost::any(const std::shared_ptr<TreeItem>&, const std::string&)>;
    using ValueSetter = std::function<void(const std::shared_ptr<TreeItem>&, const boost::any&, const std::string&)>;

    explicit PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent = nullptr);
    /// With the owner's value getter and setter and the most editors kept for hidden rows.
    PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent, ValueGetter getter, ValueSetter setter,
                             int maximumParkedEditors = 100);
    ~PropertyTreeItemDelegate() override;

    PropertyTree* Tree() const { return m_tree; }
    const ValueGetter& Getter() const { return m_getter; }
    const ValueSetter& Setter() const { return m_setter; }
    int MaximumParkedEditors() const { return m_maximumParked; }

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
    ValueGetter m_getter;
    ValueSetter m_setter;
    int m_maximumParked = 100;
};

} // namespace kesp::ui::common
