#include "engines/ledra/assets/ListedInstance.h"

namespace kesp::ledra {

bool FindListedInstance(const AssetInstanceList& list, std::size_t& index, const AbstractAssetInstance* instance)
{
    if (!instance)
        return false;
    const qvtl::QvID id = instance->ID();
    // Nearly always one entry an identifier; more when another instance shares it.
    for (std::size_t at = index; const auto found = list.FindByID(at, id); ++at) {
        if (found.get() == instance) {
            index = at;
            return true;
        }
    }
    return false;
}

} // namespace kesp::ledra
