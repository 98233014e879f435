#include "common/CommandProcessor.h"

#include "common/AbstractCommand.h"
#include "common/TransactionCommand.h"

#include <QUndoStack>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

/// Carries a command that was built before the transaction opened (so it is not one of the
/// transaction's children) as part of the transaction's step, which then owns it.
class AdoptedCommand : public QUndoCommand {
public:
    AdoptedCommand(QUndoCommand* transaction, QUndoCommand* command)
        : QUndoCommand(command->text(), transaction)
        , m_command(command)
    {
    }

    void undo() override
    {
        if (m_command)
            m_command->undo();
    }
    void redo() override
    {
        if (m_command)
            m_command->redo();
    }

    /// Frees the command whose first redo failed; the step keeps an empty entry in its place.
    void Drop() { m_command.reset(); }

private:
    std::unique_ptr<QUndoCommand> m_command;
};

} // namespace

namespace {

struct EditGuard {
    std::function<void()> enter;
    std::function<void()> leave;
    /// Redos and undos running in all processors (GUI thread only).
    int running = 0;
};

EditGuard& TheEditGuard()
{
    static EditGuard guard;
    return guard;
}

void EnterEdit()
{
    EditGuard& guard = TheEditGuard();
    if (guard.running++ == 0 && guard.enter)
        guard.enter();
}

void LeaveEdit()
{
    EditGuard& guard = TheEditGuard();
    if (guard.running > 0 && --guard.running == 0 && guard.leave)
        guard.leave();
}

} // namespace

namespace {

/// The kinds and keys seen in one step. The keys' characters go one after another into one
/// array and their entries into another, in the order they came; an open-addressed table
/// (linear probing, at most half full, doubled when it would pass that) holds for each entry a
/// part of its hash and its place, in eight bytes, so a large step's look-ups stay within a small
/// room and its keys are not held as strings of their own. The room is kept from step to step
/// and only the slots used are emptied, so a step costs its own keys, not the room a larger step
/// left.
class StepKeys {
public:
    /// Adds the kind and key; false when the step has them already.
    bool Insert(int kind, const QString& key)
    {
        if (2 * (m_entries.size() + 1) > m_slots.size())
            Grow(2 * (m_entries.size() + 1));
        const std::uint64_t hash = Hash(kind, key);
        const std::uint64_t tag = hash >> 32;
        const std::size_t mask = m_slots.size() - 1;
        const auto* text = reinterpret_cast<const char16_t*>(key.constData());
        const std::size_t length = std::size_t(key.size());
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = m_slots[at];
            if (slot == 0) {
                m_slots[at] = tag << 32 | std::uint64_t(m_entries.size() + 1);
                m_entries.push_back({std::uint32_t(m_text.size()), std::uint32_t(length), kind, std::uint32_t(at)});
                m_text.insert(m_text.end(), text, text + length);
                return true;
            }
            if (slot >> 32 != tag)
                continue;
            const Entry& entry = m_entries[std::size_t(slot & 0xFFFFFFFFu) - 1];
            if (entry.kind == kind && entry.length == length
                && std::equal(text, text + length, m_text.begin() + std::ptrdiff_t(entry.offset)))
                return false;
        }
    }

    void Clear()
    {
        // A table far larger than this step needed (left by a large one) is let go.
        if (m_slots.size() > kKeptSlots && m_slots.size() > 16 * m_entries.size()) {
            m_slots = {};
            m_entries = {};
            m_text = {};
            return;
        }
        for (const Entry& entry : m_entries)
            m_slots[entry.slot] = 0;
        m_entries.clear();
        m_text.clear();
    }

private:
    struct Entry {
        std::uint32_t offset; ///< where its characters start in `m_text`
        std::uint32_t length;
        int kind;
        std::uint32_t slot; ///< its slot in the table
    };

    /// Mixes the kind and the key's characters four at a time (keys are identifier texts of
    /// 36 to 108 characters, so a character-by-character hash costs more than the rest).
    static std::uint64_t Hash(int kind, const QString& key)
    {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        std::uint64_t hash = std::uint64_t(std::uint32_t(kind)) * kMultiplier ^ std::uint64_t(key.size());
        const auto* text = reinterpret_cast<const char*>(key.constData());
        const std::size_t bytes = std::size_t(key.size()) * sizeof(QChar);
        std::size_t at = 0;
        for (; at + 8 <= bytes; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, 8);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        if (at < bytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, text + at, bytes - at);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        return hash;
    }

    void Grow(std::size_t needed)
    {
        std::size_t size = 64;
        while (size < needed)
            size *= 2;
        m_slots.assign(size, 0);
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = m_entries[i];
            const std::uint64_t hash = Hash(
                entry.kind,
                QString::fromRawData(reinterpret_cast<const QChar*>(m_text.data() + entry.offset), int(entry.length)));
            std::size_t at = hash & mask;
            while (m_slots[at] != 0)
                at = (at + 1) & mask;
            m_slots[at] = (hash >> 32) << 32 | std::uint64_t(i + 1);
            entry.slot = std::uint32_t(at);
        }
    }

    static constexpr std::size_t kKeptSlots = 4096;

    /// Per slot: the upper half of the entry's hash, and its place in `m_entries` plus one (0:
    /// the slot is empty).
    std::vector<std::uint64_t> m_slots;
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_text;
};

} // namespace

struct CommandProcessor::Private {
    QUndoStack undoStack;
    /// Owned here until it is pushed on the stack or deleted.
    TransactionCommand* transaction = nullptr;
    int32_t depth = 0;
    bool mergeEnabled = true;
    /// The kinds and keys of the commands of the step being pushed (of the open transaction).
    StepKeys keys;
    std::deque<AbstractCommand*> undoProgress;
    std::deque<AbstractCommand*> redoProgress;
    /// Redos and undos of this processor inside the edit guard.
    int guarded = 0;
    /// The command being pushed until its first redo returns.
    AbstractCommand* pushing = nullptr;

    ~Private()
    {
        delete transaction;
        for (; guarded > 0; --guarded)
            LeaveEdit();
    }

    /// Disables each command whose kind and key an earlier one of the step already has.
    void CheckKeys(const QUndoCommand* command)
    {
        if (auto* abstract = dynamic_cast<const AbstractCommand*>(command)) {
            const QString key = abstract->Key();
            if (!key.isEmpty() && !keys.Insert(abstract->KeyKind(), key))
                const_cast<AbstractCommand*>(abstract)->m_enabled = false;
        }
        for (int i = 0; i < command->childCount(); ++i)
            CheckKeys(command->child(i));
    }
};

const char* CommandProcessor::UndoException::what() const noexcept { return "Undo stack corruption detected"; }

const char* CommandProcessor::RedoException::what() const noexcept { return "Redo stack corruption detected"; }

CommandProcessor::CommandProcessor()
    : d(std::make_unique<Private>())
{
}

CommandProcessor::~CommandProcessor() = default;

QUndoStack* CommandProcessor::UndoStack() const { return &d->undoStack; }

void CommandProcessor::Push(AbstractCommand* command)
{
    // One built as a child (of the open transaction's step, for one) belongs to its parent;
    // any other is ours until the stack or the step takes it.
    std::unique_ptr<AbstractCommand> owned(command && !command->m_hasParent ? command : nullptr);
    if (!command)
        return;
    if (!d->undoProgress.empty())
        throw UndoException();
    if (!d->redoProgress.empty() && d->redoProgress.back()->m_state != AbstractCommand::StateFirstRedo)
        throw RedoException();

    d->CheckKeys(command);

    if (d->transaction) {
        AdoptedCommand* adopted = owned ? new AdoptedCommand(d->transaction, owned.release()) : nullptr;
        try {
            command->redo();
        } catch (...) {
            // A command whose first redo failed is not part of the step.
            if (adopted)
                adopted->Drop();
            throw;
        }
        return;
    }
    AbstractCommand* const outer = d->pushing;
    d->pushing = command;
    try {
        d->undoStack.push(command);
    } catch (...) {
        const bool redone = d->pushing != command;
        d->pushing = outer;
        d->keys.Clear();
        // The stack takes the command once its first redo has returned (and may merge and
        // delete it then); before that it is still ours.
        if (redone)
            (void)owned.release();
        throw;
    }
    d->pushing = outer;
    (void)owned.release();
    d->keys.Clear();
}

void CommandProcessor::Push(std::unique_ptr<AbstractCommand> command) { Push(command.release()); }

void CommandProcessor::BeginTransaction(const QString& text)
{
    if (!d->transaction)
        d->transaction = new TransactionCommand(text);
    ++d->depth;
}

void CommandProcessor::EndTransaction()
{
    if (d->depth <= 0)
        return;
    if (--d->depth > 0)
        return;
    TransactionCommand* transaction = d->transaction;
    d->transaction = nullptr;
    if (transaction) {
        if (transaction->childCount() == 0)
            delete transaction;
        else
            d->undoStack.push(transaction);
    }
    d->keys.Clear();
}

AbstractCommand* CommandProcessor::CurrentCommand() const
{
    if (!d->redoProgress.empty())
        return d->redoProgress.back();
    if (!d->undoProgress.empty())
        return d->undoProgress.back();
    return nullptr;
}

bool CommandProcessor::IsRunning() const
{
    return d->transaction || !d->redoProgress.empty() || !d->undoProgress.empty();
}

void CommandProcessor::ClearProgress()
{
    d->undoProgress.clear();
    d->redoProgress.clear();
    // What ran inside the guard is over.
    for (; d->guarded > 0; --d->guarded)
        LeaveEdit();
}

void CommandProcessor::CheckCommandCreation()
{
    if (!d->redoProgress.empty() && d->redoProgress.back()->m_state != AbstractCommand::StateFirstRedo) {
        ClearProgress();
        throw RedoException();
    }
    if (!d->undoProgress.empty()) {
        ClearProgress();
        throw UndoException();
    }
}

QUndoCommand* CommandProcessor::OpenTransaction() const { return d->transaction; }

void CommandProcessor::SetEditGuard(std::function<void()> enter, std::function<void()> leave)
{
    EditGuard& guard = TheEditGuard();
    // A guard set or removed inside a command still pairs what it entered.
    if (guard.running > 0 && guard.leave)
        guard.leave();
    guard.enter = std::move(enter);
    guard.leave = std::move(leave);
    if (guard.running > 0 && guard.enter)
        guard.enter();
}

void CommandProcessor::EnterRedo(AbstractCommand* command)
{
    if (!d->redoProgress.empty() && d->redoProgress.back() == command) {
        ClearProgress();
        throw RedoException();
    }
    d->redoProgress.push_back(command);
    ++d->guarded;
    EnterEdit();
}

void CommandProcessor::LeaveRedo(AbstractCommand* command)
{
    if (d->redoProgress.empty() || d->redoProgress.back() != command) {
        ClearProgress();
        throw RedoException();
    }
    d->redoProgress.pop_back();
    if (command == d->pushing)
        d->pushing = nullptr;
    if (d->guarded > 0 && d->guarded--)
        LeaveEdit();
}

void CommandProcessor::EnterUndo(AbstractCommand* command)
{
    if (!d->undoProgress.empty() && d->undoProgress.back() == command) {
        ClearProgress();
        throw UndoException();
    }
    d->undoProgress.push_back(command);
    ++d->guarded;
    EnterEdit();
}

void CommandProcessor::LeaveUndo(AbstractCommand* command)
{
    if (d->undoProgress.empty() || d->undoProgress.back() != command) {
        ClearProgress();
        throw UndoException();
    }
    d->undoProgress.pop_back();
    if (d->guarded > 0 && d->guarded--)
        LeaveEdit();
}

void CommandProcessor::AbandonRedo(AbstractCommand* command)
{
    if (!d->redoProgress.empty() && d->redoProgress.back() == command) {
        d->redoProgress.pop_back();
        if (d->guarded > 0 && d->guarded--)
            LeaveEdit();
    }
}

void CommandProcessor::AbandonUndo(AbstractCommand* command)
{
    if (!d->undoProgress.empty() && d->undoProgress.back() == command) {
        d->undoProgress.pop_back();
        if (d->guarded > 0 && d->guarded--)
            LeaveEdit();
    }
}

bool CommandProcessor::MergeEnabled() const { return d->mergeEnabled; }

void CommandProcessor::SetMergeEnabled(bool enabled) { d->mergeEnabled = enabled; }

} // namespace kesp::ui::common
