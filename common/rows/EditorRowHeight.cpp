/*
 * Maps the exact type held in an editor slot to a fixed pixel height, except for custom controls,
 * whose own sizes are clamped.
 */
#include "common/rows/EditorRowHeight.h"

#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/EditorDescriptors.h"

#include <algorithm>

namespace kesp::ui::common {

int RowHeight(const boost::any& editorDescriptor, bool large)
{
    constexpr int standard = 23;
    if (editorDescriptor.empty())
        return standard;
    const std::type_info& kind = editorDescriptor.type();
    if (kind == typeid(AngleEditor))
        return 51;
    if (kind == typeid(kivo::CurvesEditor))
        return large ? 513 : 257;
    if (kind == typeid(ColorCorrectionWheelsEditor))
        return 285;
    if (kind == typeid(HistogramEditor))
        return 51;
    // The pointer form of any_cast yields null for another type instead of throwing.
    if (const auto* custom = boost::any_cast<kivo::CustomControlEditor>(&editorDescriptor)) {
        // A minimum height of 100 gives 101, one of 10 gives 23, and a preferred height of 600
        // gives 400.
        const int height = large ? custom->preferredSize.height() : custom->minimumSize.height() + 1;
        return std::clamp(height, standard, 400);
    }
    return standard;
}

} // namespace kesp::ui::common
