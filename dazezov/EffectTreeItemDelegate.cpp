/*
 * Opens, fills and writes back the in-place editors of the effects tree. Column 0 gets a line
 * editor that passes a valid new name to the model, and column 2 gets a checkable button that only
 * emits a request with source-model indexes. Both editors commit themselves through commitData,
 * which leads the view to setModelData. While that runs, the editor is noted in the private data
 * so that setEditorData leaves it alone.
 */
#include "dazezov/EffectTreeItemDelegate.h"

#include "common/rows/TreeItem.h"
#include "dazezov/EffectTreeItemModel.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "widgets/FileNameValidator.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace kesp::ui::effects {

struct EffectTreeItemDelegate::Private {
    /// The editor whose value is being written back now.
    mutable QPointer<QWidget> committing;
};

EffectTreeItemDelegate::EffectTreeItemDelegate(common::PropertyTree* tree, QObject* parent)
    : common::PropertyTreeItemDelegate(tree, parent)
    , d(std::make_unique<Private>())
{
    SetTree(tree);
}

EffectTreeItemDelegate::~EffectTreeItemDelegate() = default;

QWidget* EffectTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    common::PropertyTree* tree = Tree();
    const std::shared_ptr<common::TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    // A parked editor is handed back before the column is looked at, so reusing one neither tests
    // nor spends the rename request.
    if (QWidget* parked = TakeParkedEditor(index, parent)) {
        emit EditorWasCreated(row, parked);
        return parked;
    }
    QWidget* editor = nullptr;
    switch (index.column()) {
    case 0: {
        // The model marks preset names as editable all the time, so the view's usual edit triggers
        // also arrive here. Without a pending rename request they end with no editor.
        if (!index.data(EffectTreeItemModel::RenameRequestedRole).toBool())
            return nullptr;
        auto* line = new QLineEdit(parent);
        line->setText(QStringLiteral("<NO DATA>"));
        auto* validator = new common::FileNameValidator(line);
        line->setValidator(validator);
        // The "valid" property serves twice: setModelData reads it before writing the name, and a
        // style sheet can select on it. Qt does not restyle a widget when a property changes,
        // hence the unpolish and polish pair.
        connect(validator, &common::FileNameValidator::ValidStateChanged, line, [line](bool valid) {
            line->setProperty("valid", valid);
            line->style()->unpolish(line);
            line->style()->polish(line);
        });
        connect(line, &QLineEdit::editingFinished, this, [this, line] {
            // Closing the editor takes the focus away, which can make the line edit emit
            // editingFinished again. Blocking its signals keeps one edit from being committed
            // twice.
            const QSignalBlocker blocker(line);
            auto* self = const_cast<EffectTreeItemDelegate*>(this);
            emit self->commitData(line);
            emit self->closeEditor(line, QAbstractItemDelegate::NoHint);
        });
        // The request is used up by this editor.
        if (tree && tree->SourceModel())
            tree->SourceModel()->setData(tree->SourceModel()->index(0, 0), false,
                                         EffectTreeItemModel::RenameRequestedRole);
        editor = line;
        break;
    }
    case 1: return nullptr;
    case 2: {
        // The model answers column 2 with a bool for effects and presets only, so the value's type
        // decides whether the row gets a button.
        if (index.data(Qt::DisplayRole).type() != QVariant::Bool)
            return nullptr;
        auto* button = new QToolButton(parent);
        // Clicking the toggle must not pull the keyboard focus away from the tree.
        button->setFocusPolicy(Qt::NoFocus);
        button->setArrowType(Qt::LeftArrow);
        button->setCheckable(true);
        button->setProperty("special-style", QStringLiteral("primary-comp"));
        button->setProperty("icon-only", QStringLiteral("true"));
        button->setProperty("border-top", false);
        button->setProperty("border-bottom", false);
        connect(button, &QToolButton::clicked, this, [this, button] {
            const QSignalBlocker blocker(button);
            emit const_cast<EffectTreeItemDelegate*>(this)->commitData(button);
        });
        editor = button;
        break;
    }
    default: return common::PropertyTreeItemDelegate::createEditor(parent, option, index);
    }
    emit EditorWasCreated(row, editor);
    return editor;
}

void EffectTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Writing a value can make the model emit dataChanged, which asks for the editor to be
    // reloaded while it is still committing. Skipping that keeps the editor's state until
    // setModelData has finished with it.
    if (editor && editor == d->committing)
        return;
    if (index.column() == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(index.data(Qt::DisplayRole).toString());
            return;
        }
    }
    if (index.column() == 2) {
        const QVariant value = index.data(Qt::DisplayRole);
        auto* button = qobject_cast<QToolButton*>(editor);
        if (button && value.type() == QVariant::Bool) {
            const QSignalBlocker blocker(button);
            button->setChecked(value.toBool());
            button->setToolTip(value.toBool() ? tr("Remove from Favorites") : tr("Add to Favorites"));
        }
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void EffectTreeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The former value is put back at the end, so a commit nested inside another one does not end
    // the outer one's protection.
    const QPointer<QWidget> previous = d->committing;
    d->committing = editor;
    if (index.column() == 0) {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // A name that was never reported as valid is dropped here without a message, and the model
        // is not called.
        if (line && line->property("valid").toBool())
            model->setData(index, line->text(), Qt::EditRole);
    } else if (index.column() == 2) {
        auto* button = qobject_cast<QToolButton*>(editor);
        const QModelIndexList indices = FavoriteTargets(index);
        if (button && !indices.isEmpty())
            emit const_cast<EffectTreeItemDelegate*>(this)->RequestFavoriteDataChange(indices, button->isChecked());
    }
    d->committing = previous;
}

QModelIndexList EffectTreeItemDelegate::FavoriteTargets(const QModelIndex& index) const
{
    common::PropertyTree* tree = Tree();
    if (!tree)
        return {};
    auto* proxy = tree->FilterProxyModel();
    auto toSource = [proxy](const QModelIndex& at) {
        return proxy && at.model() == proxy ? proxy->mapToSource(at) : at;
    };
    // selectedRows(0) returns column 0 indexes while the toggle sits in column 2, so the lookup
    // must go through the column 0 sibling. With rows A, B and C selected, a click on B's toggle
    // returns all three; a click on an unselected D returns D alone.
    const QModelIndex name = index.sibling(index.row(), 0);
    const QModelIndexList selected =
        tree->selectionModel() ? tree->selectionModel()->selectedRows(0) : QModelIndexList();
    QModelIndexList indices;
    if (selected.contains(name)) {
        for (const QModelIndex& at : selected)
            indices << toSource(at);
    } else {
        indices << toSource(index);
    }
    return indices;
}

void EffectTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

} // namespace kesp::ui::effects
