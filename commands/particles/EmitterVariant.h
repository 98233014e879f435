#pragma once

#include <boost/variant.hpp>

#include <memory>

namespace kesp::pyxa {
class EmitterSystem;
class FreeEmitterSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// An emitter as the particle commands take it: a root emitter (index 0) or a mobile emitter
/// (index 1).
using EmitterVariant =
    boost::variant<std::shared_ptr<pyxa::RootEmitterSystem>, std::shared_ptr<pyxa::FreeEmitterSystem>>;

/// The emitter behind either alternative.
std::shared_ptr<pyxa::EmitterSystem> EmitterOf(const EmitterVariant& emitter);

} // namespace kesp::ui::common
