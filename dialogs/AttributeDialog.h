#pragma once

#include "widgets/KespDialog.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QToolButton;
class QTreeView;
class FilterDuplicatesProxyModel;

namespace kesp::ui::common {

class CommonModel;
class PropertyTreeItemModel;
class TreeItem;

/// What the paste and remove attribute dialogs share: the form with the instruction, the tree of
/// checkable attribute rows (each distinct text shown once), Cancel and the action button, which
/// is enabled while some enabled row below a group is checked and is also the Return button.
/// A subclass adds its group rows under `Root()` and then calls `FinishTree()`.
class AttributeDialog : public KespDialog {
    Q_OBJECT

public:
    enum class Form { Remove, Paste };

    ~AttributeDialog() override;

    QTreeView* TreeView() const;
    QToolButton* ActionButton() const;
    PropertyTreeItemModel* ItemModel() const;
    /// Every row but the root, in pre-order, the hidden duplicates included; filled by `FinishTree`.
    const std::vector<std::shared_ptr<TreeItem>>& Rows() const;

protected:
    AttributeDialog(const QString& title, QWidget* parent, Form form, const QString& instruction,
                    const QString& actionText);

    const std::shared_ptr<TreeItem>& Root() const;
    /// A group row under the root, of DataType `dataType`.
    std::shared_ptr<TreeItem> AddGroup(const QString& title, int dataType);
    /// The paste form's check box ("checkBoxPasteSource"); null in the remove form.
    QCheckBox* PasteSourceBox() const;
    /// Lists the rows, shows the tree expanded and sets the action button.
    void FinishTree();
    void UpdateActionButton();
    /// Runs `act` on every checked row (the hidden duplicates too, groups included) inside one
    /// transaction `text` on the model: one undo step, none when nothing was made. A command that
    /// throws ends the step with what was done so far, and a warning shows the reason.
    void ForEachCheckedRowInOneStep(const std::shared_ptr<CommonModel>& model, const QString& text,
                                    const std::function<void(const TreeItem& row)>& act);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
