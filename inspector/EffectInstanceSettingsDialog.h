#pragma once

#include "widgets/KespDialog.h"

#include <QPointer>

#include <boost/any.hpp>

#include <memory>
#include <string>

class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {

class CommonModel;
class PropertyTree;
class PropertyTreeItemDelegate;
class PropertyTreeItemModel;
class TreeItem;

/// A small modal dialog that shows the settings controls of one effect instance in a property
/// tree with every editor open. Edits are written to the effect's static values at once (no undo
/// entry) and each one is reported to the model as a property change; Reset puts the shown
/// controls back to their defaults. The caller reads the effect's values after `exec()`.
class EffectInstanceSettingsDialog : public KespDialog {
    Q_OBJECT

public:
    EffectInstanceSettingsDialog(const std::shared_ptr<CommonModel>& notifyModel, QWidget* parent);
    ~EffectInstanceSettingsDialog() override;

    /// Shows the controls of `effect` (at the top level, or under one "Controls" row).
    void SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect, bool withControlsGroup);

    PropertyTree* Tree() const;
    PropertyTreeItemDelegate* Delegate() const;
    PropertyTreeItemModel* Model() const;
    std::shared_ptr<TreeItem> RootItem() const;

public slots:
    /// Every shown control with a property goes back to its default; groups are skipped.
    void ResetToDefaults();

private:
    struct Private;
    /// The effect's value of `key` for the row's editor (a linked scale with its link state).
    boost::any ReadValue(const std::shared_ptr<TreeItem>& row, const std::string& key) const;
    void WriteValue(const std::shared_ptr<TreeItem>& row, const boost::any& value, const std::string& key);
    void NotifyChange(const std::string& key);
    void ResetRows(const std::shared_ptr<TreeItem>& row);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
