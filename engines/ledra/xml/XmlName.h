#pragma once

#include <cstring>

namespace kesp::ledra {

/// True when two names (null-terminated UTF-8) are the same, compared in place: the names the
/// readers look for mostly differ from those they pass in their first byte, which a call to
/// `strcmp` costs more than to compare. Past an equal first byte the names mostly agree to
/// their end, which the library's comparison goes through many bytes a step.
inline bool SameXmlName(const char* name, const char* expected)
{
    if (*name != *expected)
        return false;
    return *name == 0 || std::strcmp(name + 1, expected + 1) == 0;
}

} // namespace kesp::ledra
