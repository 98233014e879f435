/*
 * Tells which kind of particle object a target holds and fetches its property manager.
 */
#include "editors/OverlifeTarget.h"

#include "common/DataType.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"

namespace kesp::ui::composition {

int OverlifeTargetKind(const OverlifeTarget& target)
{
    if (!target)
        return common::TypeNone;
    return target->which() == 0 ? common::TypeParticleSystem : common::TypeMobileEmitter;
}

std::shared_ptr<ledra::PropertyManager> OverlifeProperties(const OverlifeTarget& target)
{
    if (!target)
        return nullptr;
    // The pointer form of boost::get yields null for the other alternative, so the reference form
    // below always finds a mobile emitter. A held null pointer also gives null.
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return *system ? (*system)->Properties() : nullptr;
    const auto& mobile = boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target);
    return mobile ? mobile->Properties() : nullptr;
}

} // namespace kesp::ui::composition
