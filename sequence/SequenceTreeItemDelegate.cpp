/*
 * Chooses the editor widget for a cell of the property tree and refreshes it later. A parked
 * editor is tried first, then the mask widget, then the base class. The model is held weakly and
 * locked again for each editor, so an open tree does not keep it alive.
 */
#include "sequence/SequenceTreeItemDelegate.h"

#include "common/DataType.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "engines/ledra/masks/Mask.h"
#include "inspector/PropertyTree.h"
#include "inspector/TreeItem.h"
#include "sequence/SequenceModel.h"

namespace kesp::ui::sequence {

SequenceTreeItemDelegate::SequenceTreeItemDelegate(const std::shared_ptr<SequenceModel>& model,
                                                   common::PropertyTree* tree, ValueGetterFn getter,
                                                   ValueSetterFn setter)
    : PropertyTreeItemDelegate(tree, tree, std::move(getter), std::move(setter))
    , m_model(model)
{
}

SequenceTreeItemDelegate::~SequenceTreeItemDelegate() = default;

QWidget* SequenceTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    if (QWidget* parked = TakeParkedEditor(index, parent)) {
        common::PropertyTree* tree = Tree();
        // The signal goes out for a reused editor as well, with a null row when there is no tree.
        emit EditorWasCreated(tree ? tree->ItemFromIndex(index) : nullptr, parked);
        return parked;
    }
    common::PropertyTree* tree = Tree();
    const std::shared_ptr<common::TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    const std::shared_ptr<SequenceModel> model = Model();
    // Mask widgets belong to column 0, and need both the row and a living model. The cast expects
    // the model to return a mask pointer for the row's ID; any other type would throw.
    if (index.column() == 0 && row && model && row->Kind() == common::TypeMask) {
        auto* widget = new common::MaskPropertyTreeWidget(
            model, row, boost::any_cast<std::shared_ptr<ledra::Mask>>(model->Object(row->ID(), common::TypeNone)),
            parent);
        emit EditorWasCreated(row, widget);
        return widget;
    }
    return PropertyTreeItemDelegate::createEditor(parent, option, index);
}

void SequenceTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The widget's own type decides here, not the index, so other editors reach the base class.
    if (auto* row = qobject_cast<common::MaskPropertyTreeWidget*>(editor)) {
        row->UpdateAll();
        return;
    }
    PropertyTreeItemDelegate::setEditorData(editor, index);
}

} // namespace kesp::ui::sequence
