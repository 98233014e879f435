#pragma once

#include "qvtl/QvID.h"

#include <stdexcept>

namespace kesp::ui::common {

/// The value a map keyed by identifier holds under `id`; std::invalid_argument "ID not found"
/// when it holds none.
template <class Map>
auto AtID(Map& map, const qvtl::QvID& id) -> decltype(map.find(id)->second)&
{
    const auto found = map.find(id);
    if (found == map.end())
        throw std::invalid_argument("ID not found");
    return found->second;
}

} // namespace kesp::ui::common
