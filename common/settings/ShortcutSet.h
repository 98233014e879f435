#pragma once

#include "common/settings/ShortcutCategory.h"

#include <map>
#include <memory>

namespace kesp::ui::common {

/// The editor's keyboard shortcuts: numbered categories, each holding numbered commands,
/// each command holding its key sequences. Held by std::shared_ptr; categories refer back
/// to it weakly.
class ShortcutSet {
public:
    ShortcutSet();
    ~ShortcutSet();

    ShortcutSet(const ShortcutSet&) = delete;
    ShortcutSet& operator=(const ShortcutSet&) = delete;

    /// The categories in ascending identifier.
    const std::map<qint32, ShortcutCategoryPtr>& Categories() const;
    /// Stores the category under its identifier, replacing one with the same identifier.
    void SetCategory(const ShortcutCategoryPtr& category);

    ShortcutCategoryPtr FindCategory(qint32 id) const;
    /// The command with that identifier in whichever category holds it; null when none.
    ShortcutCommandPtr FindCommand(qint32 id) const;
    bool HasCommand(qint32 id) const;
    /// The command that already answers to `sequence` where a command of category `categoryId`
    /// would; null when none (always for an empty sequence). Looks into the categories of
    /// `ConflictCategories` in their order, each with `ShortcutCategory::CommandWithSequence`.
    ShortcutCommandPtr FindConflict(qint32 categoryId, const QKeySequence& sequence) const;
    /// The categories `FindConflict` looks in for a command of `categoryId`, in the order it
    /// looks: "General" (1) first, then by category (1: every one; 2: 3 and 4 when the set has
    /// both, then 2; 3 and 4: 2, then itself; others: itself). Empty past "General" when the
    /// set lacks `categoryId`.
    QList<qint32> ConflictCategories(qint32 categoryId) const;
    /// Whether every command of every category still has its default entries.
    bool IsDefault() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using ShortcutSetPtr = std::shared_ptr<ShortcutSet>;

} // namespace kesp::ui::common
