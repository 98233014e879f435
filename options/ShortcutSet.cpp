/*
 * Keeps the shortcut categories in a map ordered by their ID and answers questions about single
 * commands by walking through it.
 */
#include "options/ShortcutSet.h"

namespace kesp::ui::common {

struct ShortcutSet::Private {
    std::map<qint32, ShortcutCategoryPtr> categories;
};

ShortcutSet::ShortcutSet()
    : d(std::make_unique<Private>())
{
}

ShortcutSet::~ShortcutSet() = default;

const std::map<qint32, ShortcutCategoryPtr>& ShortcutSet::Categories() const { return d->categories; }

void ShortcutSet::SetCategory(const ShortcutCategoryPtr& category)
{
    // A category with an ID already present replaces the old one. Null is dropped here, which lets
    // the loops below dereference each category unchecked.
    if (category)
        d->categories[category->ID()] = category;
}

ShortcutCategoryPtr ShortcutSet::FindCategory(qint32 id) const
{
    auto it = d->categories.find(id);
    return it == d->categories.end() ? nullptr : it->second;
}

ShortcutCommandPtr ShortcutSet::FindCommand(qint32 id) const
{
    // Categories are searched in ascending ID order, and the first match wins.
    for (const auto& [categoryId, category] : d->categories) {
        if (ShortcutCommandPtr command = category->FindCommand(id))
            return command;
    }
    return nullptr;
}

bool ShortcutSet::HasCommand(qint32 id) const { return FindCommand(id) != nullptr; }

bool ShortcutSet::IsDefault() const
{
    // One changed command settles the answer; a set without commands counts as default.
    for (const auto& [categoryId, category] : d->categories) {
        for (const ShortcutCommandPtr& command : category->Commands()) {
            if (!command->IsDefault())
                return false;
        }
    }
    return true;
}

} // namespace kesp::ui::common
