#pragma once

#include <utility>

class QUndoCommand;

namespace kesp::ui::common {

/// Runs a command's checks before its base is built and hands the parent on. A command built
/// inside a transaction joins the transaction as soon as its base exists, so a check that throws
/// later would leave the transaction holding a command that no longer exists; checks that can
/// fail therefore run here, in the base's argument.
template <class Check>
QUndoCommand* ValidatedParent(QUndoCommand* parent, Check&& check)
{
    std::forward<Check>(check)();
    return parent;
}

} // namespace kesp::ui::common
