#pragma once

#include "common/settings/ShortcutEntry.h"

#include <QList>

#include <memory>

namespace kesp::ui::common {

class ShortcutCategory;

/// A command of a shortcut set: its identifier (unique across the set), the entries it was
/// created with and the entries it has now.
class ShortcutCommand {
public:
    ShortcutCommand(qint32 id, std::weak_ptr<ShortcutCategory> category, QList<ShortcutEntry> defaults);
    ~ShortcutCommand();

    ShortcutCommand(const ShortcutCommand&) = delete;
    ShortcutCommand& operator=(const ShortcutCommand&) = delete;

    qint32 ID() const;
    std::shared_ptr<ShortcutCategory> Category() const;
    const QList<ShortcutEntry>& DefaultShortcuts() const;
    const QList<ShortcutEntry>& CurrentShortcuts() const;
    void SetCurrentShortcuts(const QList<ShortcutEntry>& shortcuts);

    /// Whether any current entry has exactly this key sequence.
    bool HasShortcut(const QKeySequence& sequence) const;
    /// Whether the current entries equal the defaults (sequences and editable flags).
    bool IsDefault() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using ShortcutCommandPtr = std::shared_ptr<ShortcutCommand>;

} // namespace kesp::ui::common
