#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/matl/QvVector.h"

#include <string_view>

namespace kesp::ledra {
class PropertyManager;
}

namespace kesp::ui::viewer {

/// A 2-component vector property ("leftHandle", "rightHandle") at a time (milliseconds).
/// Raises boost::bad_get when the property holds another type.
qvtl::matl::QvVector2_32f Vector2ValueAtTime(const ledra::PropertyManager& properties, std::string_view key,
                                             ledra::TimeMs time);

} // namespace kesp::ui::viewer
