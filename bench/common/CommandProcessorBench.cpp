/*
 * Times an undo stack under three loads: separate steps, one transaction holding them all, and
 * steps that merge into one. The commands write a local int through a reference, so that int must
 * outlive every undo and redo. Since a command remembers the value it replaces, the results depend
 * on the order of pushing.
 */
#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"

#include <benchmark/benchmark.h>

#include <QUndoStack>

using namespace kesp::ui::common;

namespace {

constexpr int kCommands = 100000;

class SetValueCmd : public AbstractCommand {
public:
    // m_from is read from the target at construction, so a command has to be built after the one
    // before it was applied: the third of a run goes from 2 to 3.
    SetValueCmd(CommandProcessor* processor, int& value, int to, int mergeId = -1)
        : AbstractCommand(processor, nullptr)
        , m_value(value)
        , m_from(value)
        , m_to(to)
        , m_mergeId(mergeId)
    {
    }
    // QUndoStack tries a merge only when both ids are equal and not -1, so the default keeps each
    // command a separate step.
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // m_from stays as it was, so after merging 1 to 100,000 a single undo returns to 0. The
        // cast needs every command with this id to be a SetValueCmd.
        m_to = static_cast<const SetValueCmd*>(other)->m_to;
        return true;
    }
    void OnRedo() override { m_value = m_to; }
    void OnUndo() override { m_value = m_from; }

private:
    int& m_value;
    int m_from;
    int m_to;
    int m_mergeId;
};

/// 100,000 steps pushed, then all undone, then all redone.
void BM_PushUndoRedo(benchmark::State& state)
{
    for (auto _ : state) {
        CommandProcessor processor;
        QUndoStack* stack = processor.UndoStack();
        int value = 0;
        for (int i = 1; i <= kCommands; ++i)
            processor.Push(new SetValueCmd(&processor, value, i));
        while (stack->canUndo())
            stack->undo();
        while (stack->canRedo())
            stack->redo();
        benchmark::DoNotOptimize(value);
        state.PauseTiming();
        // Keeps the destruction of the 100,000 commands out of the measured time.
        stack->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCommands * 3);
}
BENCHMARK(BM_PushUndoRedo)->Unit(benchmark::kMillisecond);

/// 100,000 commands pushed inside one transaction, then the step undone and redone.
void BM_TransactionPushUndoRedo(benchmark::State& state)
{
    for (auto _ : state) {
        CommandProcessor processor;
        int value = 0;
        processor.BeginTransaction("Bulk");
        for (int i = 1; i <= kCommands; ++i)
            processor.Push(new SetValueCmd(&processor, value, i));
        processor.EndTransaction();
        processor.UndoStack()->undo();
        processor.UndoStack()->redo();
        benchmark::DoNotOptimize(value);
        state.PauseTiming();
        processor.UndoStack()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCommands * 3);
}
BENCHMARK(BM_TransactionPushUndoRedo)->Unit(benchmark::kMillisecond);

/// 100,000 drag steps with one merge identifier, which end as one undo step.
void BM_MergedDrag(benchmark::State& state)
{
    for (auto _ : state) {
        CommandProcessor processor;
        int value = 0;
        for (int i = 1; i <= kCommands; ++i)
            processor.Push(new SetValueCmd(&processor, value, i, 7));
        processor.UndoStack()->undo();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_MergedDrag)->Unit(benchmark::kMillisecond);

} // namespace
