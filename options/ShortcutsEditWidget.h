#pragma once

#include "options/OptionsSettingsWidget.h"

#include <QKeySequence>

#include <memory>

class QTreeWidgetItem;

namespace kesp::ui::common {

class ShortcutInputWidget;
class ShortcutSet;
class ShortcutsController;

/// The keyboard-shortcut page: every named command of the edited set by category, each with a
/// key field. A click in a command's key column starts recording there; a key another command
/// already answers to is refused with a warning, any other one is taken at once. Every edit
/// changes the set; the options dialog writes the user's file from it on OK.
class ShortcutsEditWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ShortcutsEditWidget(const std::shared_ptr<ShortcutsController>& controller, QWidget* parent);
    ~ShortcutsEditWidget() override;

    /// Stores the set and builds one row per category and per named command.
    void SetShortcutSet(const std::shared_ptr<ShortcutSet>& set);
    const std::shared_ptr<ShortcutSet>& Set() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    /// Does nothing: the dialog writes the set.
    void Commit() override;
    /// Resets every command that has a row and is not locked; writes nothing.
    void RestoreDefaults() override;

    void SlotFilterEdited(const QString& filter);
    /// Ends any recording.
    void DisableItemFocus();
    void SlotClearButtonClicked();
    void SlotResetButtonClicked();
    void SlotShortcutEdited(kesp::ui::common::ShortcutInputWidget* widget, const QKeySequence& key);
    void SlotActivateShortcutHandler(QTreeWidgetItem* item, int column);

private:
    /// Clears or resets the first selected command row's key, then ends any recording.
    void ApplyToSelected(void (ShortcutInputWidget::*change)());

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
