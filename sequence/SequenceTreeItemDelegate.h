#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

#include <memory>

namespace kesp::ui::sequence {

class SequenceModel;

/// The item delegate of an editing sequence's property tree: parked editors are handed back, a
/// clip's mask rows get the mask row widget, every other cell gets the base's editor.
class SequenceTreeItemDelegate : public common::PropertyTreeItemDelegate {
public:
    SequenceTreeItemDelegate(const std::shared_ptr<SequenceModel>& model, common::PropertyTree* tree,
                             ValueGetterFn getter = {}, ValueSetterFn setter = {});
    ~SequenceTreeItemDelegate() override;

    /// The model; empty once it is gone.
    std::shared_ptr<SequenceModel> Model() const { return m_model.lock(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// A mask row widget refreshes from its mask.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    std::weak_ptr<SequenceModel> m_model;
};

} // namespace kesp::ui::sequence
