/*
 * Defines the special members here, where the included headers complete the group types, because
 * the unique_ptr members need complete types to destroy what they own.
 */
#include "composition/actions/LayerActions.h"

#include "composition/actions/LayerOptionsActionGroup.h"
#include "widgets/BlendModeActionGroup.h"
#include "widgets/DimensionActionGroup.h"
#include "widgets/LightTypeActionGroup.h"
#include "widgets/TransformActionGroup.h"

namespace kesp::ui::composition {

LayerActions::LayerActions() = default;
LayerActions::LayerActions(LayerActions&&) noexcept = default;
LayerActions& LayerActions::operator=(LayerActions&&) noexcept = default;
LayerActions::~LayerActions() = default;

} // namespace kesp::ui::composition
