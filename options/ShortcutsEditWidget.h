#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

class QTreeWidget;

namespace kesp::ui::common {

class ShortcutSet;
class ShortcutsController;

/// The keyboard-shortcut page: the set being edited in a tree of categories and their commands
/// (columns "Command" and "Shortcut"). The options dialog writes the user's file from the set.
class ShortcutsEditWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ShortcutsEditWidget(const std::shared_ptr<ShortcutsController>& controller, QWidget* parent);
    ~ShortcutsEditWidget() override;

    /// Set before `Populate`.
    void SetShortcutSet(const std::shared_ptr<ShortcutSet>& set);
    const std::shared_ptr<ShortcutSet>& Set() const;
    /// Fills the tree from the set: one top-level item per category, one child per command.
    void Populate();
    QTreeWidget* Tree() const;

public slots:
    /// Puts the built-in shortcuts back into the set and shows them.
    void RestoreDefaults() override;

private:
    std::weak_ptr<ShortcutsController> m_controller;
    std::shared_ptr<ShortcutSet> m_set;
    QTreeWidget* m_tree;
};

} // namespace kesp::ui::common
