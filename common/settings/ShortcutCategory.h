#pragma once

#include "common/settings/ShortcutCommand.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <memory>

namespace kesp::ui::common {

class ShortcutSet;

/// A numbered category of a shortcut set (the context in which its keys act), holding its
/// commands in the order they were added.
class ShortcutCategory {
public:
    ShortcutCategory(qint32 id, const QString& name, std::weak_ptr<ShortcutSet> set);
    ~ShortcutCategory();

    ShortcutCategory(const ShortcutCategory&) = delete;
    ShortcutCategory& operator=(const ShortcutCategory&) = delete;

    qint32 ID() const;
    const QString& Name() const;
    void SetName(const QString& name);
    std::shared_ptr<ShortcutSet> Set() const;

    ShortcutCommandPtr FindCommand(qint32 id) const;
    /// A command of this category whose current entries contain `sequence`; null when none.
    ShortcutCommandPtr FindCommandByShortcut(const QKeySequence& sequence) const;
    /// The commands in the order they were added.
    QList<ShortcutCommandPtr> Commands() const;

    /// The command with that identifier; null when the category has none.
    ShortcutCommandPtr Command(uint id) const;
    /// The first command, in the order of `AllCommands`, one of whose current key sequences is
    /// `sequence`; null when none.
    ShortcutCommandPtr CommandWithSequence(const QKeySequence& sequence) const;
    /// The commands in the order they were added.
    QList<ShortcutCommandPtr> CommandsInOrder() const { return Commands(); }
    /// Every command, in the order of the category's hash (not the order of addition).
    QList<ShortcutCommandPtr> AllCommands() const;

    /// Refuses (false) a command whose identifier the set already has, or one of whose keys
    /// a command already in the set has where each of the two categories looks into the other
    /// (`ShortcutSet::ConflictCategories`). A one-sided overlap, such as a composite-shot
    /// key on a common-timeline command in a set without category 3, is one the conflict check
    /// allows, so it is accepted whichever command comes first. Every key sequence is checked,
    /// also after a conflict was found; without its set, a category refuses only an identifier
    /// it holds itself.
    bool AddCommand(const ShortcutCommandPtr& command);

private:
    bool ConflictsInSet(const std::shared_ptr<ShortcutSet>& set, const QKeySequence& sequence) const;

    struct Private;
    std::unique_ptr<Private> d;
};

using ShortcutCategoryPtr = std::shared_ptr<ShortcutCategory>;

} // namespace kesp::ui::common
