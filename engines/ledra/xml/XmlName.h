#pragma once

namespace kesp::ledra {

/// True when two names (null-terminated UTF-8) are the same, compared in place: the names the
/// readers look for mostly differ from those they pass in their first byte, which a call to
/// `strcmp` costs more than to compare.
inline bool SameXmlName(const char* name, const char* expected)
{
    for (; *name == *expected; ++name, ++expected) {
        if (*name == 0)
            return true;
    }
    return false;
}

} // namespace kesp::ledra
