#include "commands/particles/EmitterVariant.h"

#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

namespace kesp::ui::common {

std::shared_ptr<pyxa::EmitterSystem> EmitterOf(const EmitterVariant& emitter)
{
    if (emitter.which() == 0)
        return boost::get<std::shared_ptr<pyxa::RootEmitterSystem>>(emitter);
    return boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(emitter);
}

} // namespace kesp::ui::common
