#pragma once

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <memory>

namespace kesp::pyxa {
class FreeEmitterSystem;
class ParticleSystem;
} // namespace kesp::pyxa

namespace kesp::ledra {
class PropertyManager;
}

namespace kesp::ui::composition {

/// The particle object whose over-life properties are edited: a particle system (index 0,
/// DataType 1703) or a mobile emitter (index 1, DataType 1712); empty when there is none.
using OverlifeTarget =
    boost::optional<boost::variant<std::shared_ptr<pyxa::ParticleSystem>, std::shared_ptr<pyxa::FreeEmitterSystem>>>;

/// The target's DataType: 1703, 1712, or 1000 when empty.
int OverlifeTargetKind(const OverlifeTarget& target);
/// The target's property manager; null when empty.
std::shared_ptr<ledra::PropertyManager> OverlifeProperties(const OverlifeTarget& target);

} // namespace kesp::ui::composition
