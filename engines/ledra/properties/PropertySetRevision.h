#pragma once

#include <cstdint>

namespace kesp::ledra {

/// A process-wide number that changes whenever any property manager creates, redefines or
/// removes a property, or takes the properties of another manager or of XML. While it stays the
/// same, a reference to a property's static value or keyframe list taken from a manager that is
/// still alive stays valid (values may change; the references do not dangle). Any thread.
std::uint64_t PropertySetRevision();

/// Called by the property managers on each such change.
void ChangePropertySetRevision();

} // namespace kesp::ledra
