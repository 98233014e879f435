#include "common/settings/ShortcutCommand.h"

#include "common/settings/ShortcutCategory.h"

#include <algorithm>

namespace kesp::ui::common {

struct ShortcutCommand::Private {
    qint32 id = 0;
    std::weak_ptr<ShortcutCategory> category;
    QList<ShortcutEntry> defaults;
    QList<ShortcutEntry> current;
};

ShortcutCommand::ShortcutCommand(qint32 id, std::weak_ptr<ShortcutCategory> category, QList<ShortcutEntry> defaults)
    : d(std::make_unique<Private>())
{
    d->id = id;
    d->category = std::move(category);
    d->defaults = defaults;
    d->current = std::move(defaults);
}

ShortcutCommand::~ShortcutCommand() = default;

qint32 ShortcutCommand::ID() const { return d->id; }

std::shared_ptr<ShortcutCategory> ShortcutCommand::Category() const { return d->category.lock(); }

const QList<ShortcutEntry>& ShortcutCommand::DefaultShortcuts() const { return d->defaults; }

const QList<ShortcutEntry>& ShortcutCommand::CurrentShortcuts() const { return d->current; }

void ShortcutCommand::SetCurrentShortcuts(const QList<ShortcutEntry>& shortcuts) { d->current = shortcuts; }

bool ShortcutCommand::HasShortcut(const QKeySequence& sequence) const
{
    return std::any_of(d->current.begin(), d->current.end(),
                       [&sequence](const ShortcutEntry& entry) { return entry.sequence == sequence; });
}

bool ShortcutCommand::IsDefault() const { return d->current == d->defaults; }

} // namespace kesp::ui::common
