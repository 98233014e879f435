#include "viewer/tools/MaskToolModeHelper.h"

#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::viewer {

qvtl::matl::QvVector2_32f Vector2ValueAtTime(const ledra::PropertyManager& properties, std::string_view key,
                                             ledra::TimeMs time)
{
    const ledra::PropertyValue value = properties.ValueAtTime(key, false, time);
    return boost::get<qvtl::matl::QvVector2_32f>(value);
}

} // namespace kesp::ui::viewer
