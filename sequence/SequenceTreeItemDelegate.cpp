#include "sequence/SequenceTreeItemDelegate.h"

#include "inspector/PropertyTree.h"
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
        emit EditorWasCreated(tree ? tree->ItemFromIndex(index) : nullptr, parked);
        return parked;
    }
    return PropertyTreeItemDelegate::createEditor(parent, option, index);
}

} // namespace kesp::ui::sequence
