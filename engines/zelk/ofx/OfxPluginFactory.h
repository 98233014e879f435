#pragma once

#include "engines/zelk/EffectPlugin.h"
#include "engines/zelk/ofx/OfxBundle.h"

#include <memory>

namespace kesp::zelk::ofx {

/// Makes the editor's plug-ins out of OpenFX descriptions: one visual effect per plug-in, its
/// parameters as properties under their OpenFX names with their defaults and ranges, and one
/// row per parameter: double (slider), integer (slider), boolean (check box), choice (menu of
/// its options), group (a group of the rows whose parent it is). RGBA parameters are kept at
/// their defaults and get no row.
class OfxPluginFactory {
public:
    /// The same identifier always gives the same id (projects find their effects again).
    static qvtl::QvID IdOf(const std::string& identifier);
    static std::shared_ptr<EffectPlugin> Make(const OfxPluginDescription& description);
};

} // namespace kesp::zelk::ofx
