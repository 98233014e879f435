#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"

namespace kesp::ledra {

const qvtl::QvID BuiltIn2DPluginQvID::Curves2DPluginID("b7a3d2c4-58e1-4f0a-9c6d-2e4f71a0c935");

} // namespace kesp::ledra
