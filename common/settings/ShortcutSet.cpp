#include "common/settings/ShortcutSet.h"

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
    for (const auto& [categoryId, category] : d->categories) {
        if (ShortcutCommandPtr command = category->FindCommand(id))
            return command;
    }
    return nullptr;
}

bool ShortcutSet::HasCommand(qint32 id) const { return FindCommand(id) != nullptr; }

QList<qint32> ShortcutSet::ConflictCategories(qint32 categoryId) const
{
    QList<qint32> ids;
    if (FindCategory(1))
        ids.append(1);
    if (!FindCategory(categoryId))
        return ids;
    switch (categoryId) {
    case 1:
        for (const auto& [id, category] : d->categories)
            ids.append(id);
        break;
    case 2:
        if (FindCategory(3) && FindCategory(4))
            ids << 3 << 4;
        ids.append(2);
        break;
    case 3:
    case 4: ids << 2 << categoryId; break;
    default: ids.append(categoryId); break;
    }
    return ids;
}

ShortcutCommandPtr ShortcutSet::FindConflict(qint32 categoryId, const QKeySequence& sequence) const
{
    if (sequence.isEmpty())
        return nullptr;
    for (qint32 id : ConflictCategories(categoryId)) {
        const ShortcutCategoryPtr category = FindCategory(id);
        if (ShortcutCommandPtr hit = category ? category->CommandWithSequence(sequence) : nullptr)
            return hit;
    }
    return nullptr;
}

bool ShortcutSet::IsDefault() const
{
    for (const auto& [categoryId, category] : d->categories) {
        for (const ShortcutCommandPtr& command : category->Commands()) {
            if (!command->IsDefault())
                return false;
        }
    }
    return true;
}

} // namespace kesp::ui::common
