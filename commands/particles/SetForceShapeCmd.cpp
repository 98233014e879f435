/*
 * Binds ReplacePartCmdT to a force's Shape and SetShape, leaving the swap, its undo and the
 * model's messages to the template.
 */
#include "commands/particles/SetForceShapeCmd.h"

#include "common/DataType.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/ForceShape.h"

namespace kesp::ui::common {

// `part` must not be null, because redo sets its parent ID.
SetForceShapeCmd::SetForceShapeCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& owner,
                                   const std::shared_ptr<pyxa::ForceShape>& part)
    : ReplacePartCmdT(
        model, nullptr, TypeForceShape, owner, part, [](const pyxa::Force& o) { return o.Shape(); },
        [](pyxa::Force& o, const std::shared_ptr<pyxa::ForceShape>& p) { o.SetShape(p); })
{
    setText(tr("Set Force Shape"));
}

} // namespace kesp::ui::common
