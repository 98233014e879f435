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

/// A process-wide number that changes whenever any property's value, range or flags, any key
/// frame list or any key frame changes, and with every change of the one above. While it stays
/// the same, every property of every manager answers as before, so a form written from them
/// earlier still holds. Any thread.
std::uint64_t PropertyEditRevision();

/// Called by the property managers, the key frame lists and the key frames on each such change.
void ChangePropertyEditRevision();

} // namespace kesp::ledra
