#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

#include <memory>

namespace kesp::ui::common {
class TimelinePropertyTree;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// The item delegate of a composite shot's property tree: picks the row widget of each row by
/// its object kind, fills the title cells of properties with their key-frame state at the
/// playhead and paints the rows in the tree's style colours. Value editors are the base's.
class CompositionTreeItemDelegate : public common::PropertyTreeItemDelegate {
public:
    /// Rows' values are read and written through `getter` and `setter` (the tree's reader and
    /// committer).
    CompositionTreeItemDelegate(const std::shared_ptr<CompositionModel>& model, common::TimelinePropertyTree* tree,
                                ValueGetterFn getter = {}, ValueSetterFn setter = {});
    ~CompositionTreeItemDelegate() override;

    /// Makes this the delegate of the timeline property tree for composite-shot models; the
    /// models register it when they are made. Later calls do nothing.
    static void Register();

    /// The model; std::bad_weak_ptr once it is gone.
    std::shared_ptr<CompositionModel> Model() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    /// The most layer-row widgets kept from rows that went, to show the next layer rows opened
    /// (an undo that brings back the layers a step removed, a step that inserts layers after
    /// one that took others out): about a viewport of rows and its band.
    static constexpr int SpareLayerRows = 64;
    /// How many layer-row widgets are kept now.
    int SpareLayerRowCount() const;

protected:
    bool KeepSpareEditor(QWidget* editor) const override;

private:
    struct Private;

    /// Gives the row editors only a composite shot has what the delegate cannot when it makes
    /// them: the shot's layer and mask lists, and its checked edits for the choices they offer.
    void SetUpShotEditor(const std::shared_ptr<common::TreeItem>& row, QWidget* editor) const;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
