#include "common/settings/ShortcutCategory.h"

#include "common/settings/ShortcutSet.h"

#include <QHash>

namespace kesp::ui::common {

struct ShortcutCategory::Private {
    qint32 id = 0;
    QString name;
    std::weak_ptr<ShortcutSet> set;
    QList<qint32> commandIds;
    QHash<qint32, ShortcutCommandPtr> commands;
};

ShortcutCategory::ShortcutCategory(qint32 id, const QString& name, std::weak_ptr<ShortcutSet> set)
    : d(std::make_unique<Private>())
{
    d->id = id;
    d->name = name;
    d->set = std::move(set);
}

ShortcutCategory::~ShortcutCategory() = default;

qint32 ShortcutCategory::ID() const { return d->id; }

const QString& ShortcutCategory::Name() const { return d->name; }

void ShortcutCategory::SetName(const QString& name) { d->name = name; }

std::shared_ptr<ShortcutSet> ShortcutCategory::Set() const { return d->set.lock(); }

ShortcutCommandPtr ShortcutCategory::FindCommand(qint32 id) const { return d->commands.value(id); }

ShortcutCommandPtr ShortcutCategory::FindCommandByShortcut(const QKeySequence& sequence) const
{
    for (qint32 id : d->commandIds) {
        const ShortcutCommandPtr& command = d->commands[id];
        if (command->HasShortcut(sequence))
            return command;
    }
    return nullptr;
}

QList<ShortcutCommandPtr> ShortcutCategory::Commands() const
{
    QList<ShortcutCommandPtr> commands;
    commands.reserve(d->commandIds.size());
    for (qint32 id : d->commandIds)
        commands.append(d->commands.value(id));
    return commands;
}

ShortcutCommandPtr ShortcutCategory::Command(uint id) const { return d->commands.value(static_cast<qint32>(id)); }

ShortcutCommandPtr ShortcutCategory::CommandWithSequence(const QKeySequence& sequence) const
{
    for (auto it = d->commands.cbegin(); it != d->commands.cend(); ++it) {
        if (it.value()->HasShortcut(sequence))
            return it.value();
    }
    return nullptr;
}

QList<ShortcutCommandPtr> ShortcutCategory::AllCommands() const { return d->commands.values(); }

bool ShortcutCategory::ConflictsInSet(const std::shared_ptr<ShortcutSet>& set, const QKeySequence& sequence) const
{
    if (sequence.isEmpty())
        return false;
    // A category the set does not hold only looks, as the conflict check does.
    const bool inSet = set->FindCategory(d->id).get() == this;
    const QList<qint32> looksInto = set->ConflictCategories(d->id);
    for (const auto& [id, other] : set->Categories()) {
        if (!looksInto.contains(id) || !other->FindCommandByShortcut(sequence))
            continue;
        if (!inSet || set->ConflictCategories(id).contains(d->id))
            return true;
    }
    return false;
}

bool ShortcutCategory::AddCommand(const ShortcutCommandPtr& command)
{
    if (!command)
        return false;
    const std::shared_ptr<ShortcutSet> set = Set();
    if (set) {
        bool refused = set->HasCommand(command->ID());
        for (const ShortcutEntry& entry : command->CurrentShortcuts()) {
            if (ConflictsInSet(set, entry.sequence))
                refused = true;
        }
        if (refused)
            return false;
    } else if (d->commands.contains(command->ID())) {
        return false;
    }
    d->commandIds.append(command->ID());
    d->commands.insert(command->ID(), command);
    return true;
}

} // namespace kesp::ui::common
