#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

#include <memory>

namespace kesp::ui::sequence {

class SequenceModel;

/// The item delegate of the editing sequence's property tree. In the first column a clip's masks
/// get the mask row, its effects the effect row and its "Dazezov" and "Behaviors" groups their
/// insert rows; transitions, a clip's properties group and plain groups get no row widget.
/// Every row is painted in the tree's style colours with its bottom line. Held editors are
/// handed back (and announced again) before anything new is made.
class SequenceTreeItemDelegate : public common::PropertyTreeItemDelegate {
public:
    SequenceTreeItemDelegate(const std::shared_ptr<SequenceModel>& model, common::PropertyTree* tree,
                             ValueGetterFn getter = {}, ValueSetterFn setter = {});
    ~SequenceTreeItemDelegate() override;

    /// Makes this the delegate of the timeline property tree for editing-sequence models; the
    /// models register it when they are made. Later calls do nothing.
    static void Register();

    /// The model; empty once it is gone.
    std::shared_ptr<SequenceModel> Model() const { return m_model.lock(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Null for the rows that show only their painted label, and for row widgets once the model
    /// is gone or when the row's object is not of the kind its row says.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Enables the editor by its row's state; row widgets and property titles refresh from their
    /// objects, other editors are filled by the base.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    std::weak_ptr<SequenceModel> m_model;
};

} // namespace kesp::ui::sequence
