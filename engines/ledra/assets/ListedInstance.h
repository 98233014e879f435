#pragma once

#include "engines/ledra/assets/AssetInstanceList.h"

#include <cstddef>

namespace kesp::ledra {

/// Whether `list` holds `instance` (alive) at `index` or after it; `index` is then its position,
/// and stays as it was when it is not listed. Goes through the list's index by identifier, so it
/// takes constant time however long the list: an instance is listed under the identifier it has
/// (a clip's identifier is read before the clip goes into a sequence), and among the entries of
/// that identifier only `instance` itself is taken. False for a null instance.
bool FindListedInstance(const AssetInstanceList& list, std::size_t& index, const AbstractAssetInstance* instance);

} // namespace kesp::ledra
