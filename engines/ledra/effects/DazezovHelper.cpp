/*
 * Carries property values from one manager to another; a key that is missing or has another value
 * type is skipped, so the two sides may differ.
 */
#include "engines/ledra/effects/DazezovHelper.h"

namespace kesp::ledra {

void DazezovHelper::SynchronizeSourceWithDest(PropertyManager& destination, const PropertyManager& source, int option)
{
    for (const std::string& key : source.PropertyNames()) {
        if (!destination.HasProperty(key) || destination.ValueType(key) != source.ValueType(key))
            continue;
        destination.SetStaticValue(key, source.StaticValue(key));
        destination.KeyFrames(key).CopyFrom(source.KeyFrames(key), option);
    }
}

} // namespace kesp::ledra
