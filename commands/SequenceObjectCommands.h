#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::common {

class CommonModel;

namespace SequenceObjectCommands {

/// Pushes the removal of a clip from its track; a clip that is a template instance takes its
/// asset along. GUI thread, inside the caller's transaction.
void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractSequenceObject>& clip);

} // namespace SequenceObjectCommands
} // namespace kesp::ui::common
