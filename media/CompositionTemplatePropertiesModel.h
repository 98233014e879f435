#pragma once

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QTreeView;

namespace kesp::ledra {
class AbstractPluginUITreeNode;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The published properties of a composite-shot template as one flat list of renameable rows:
/// the children of the root node, in order, without null ones and without hidden ones (option
/// value 2). Renaming a row renames its node.
class CompositionTemplatePropertiesModel : public QAbstractItemModel {
    Q_OBJECT

public:
    /// `dialog` gives the row icon its device pixel ratio (1 once it is gone).
    CompositionTemplatePropertiesModel(QWidget* dialog, std::shared_ptr<ledra::AbstractPluginUITreeNode> root,
                                       QObject* parent = nullptr);
    ~CompositionTemplatePropertiesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Edit role only: line breaks become spaces; an empty or unchanged name is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static ledra::AbstractPluginUITreeNode* Node(const QModelIndex& index);

private:
    QPointer<QWidget> m_dialog;
    std::shared_ptr<ledra::AbstractPluginUITreeNode> m_root;
};

/// Edits a property name in an elided line edit of at most its maximum length (blanks around not
/// counted), marked "valid" as the text goes; the cell text is not painted under the editor.
class CompositionTemplateItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CompositionTemplateItemDelegate(QTreeView* view);
    ~CompositionTemplateItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
    /// The row whose editor is open.
    mutable QPersistentModelIndex m_editing;
};

} // namespace kesp::ui::media
