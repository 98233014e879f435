/*
 * Binds ReplacePartCmdT to the deflector's Shape and SetShape, so the swap, its undo and the
 * model's messages all run in the template.
 */
#include "commands/particles/SetDeflectorShapeCmd.h"

#include "common/DataType.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/parts/DeflectorShape.h"

namespace kesp::ui::common {

// The base constructor reads `owner` at once to keep the old shape, so `owner` must not be null.
SetDeflectorShapeCmd::SetDeflectorShapeCmd(const std::shared_ptr<CommonModel>& model,
                                           const std::shared_ptr<pyxa::Deflector>& owner,
                                           const std::shared_ptr<pyxa::DeflectorShape>& part)
    : ReplacePartCmdT(
        model, nullptr, TypeDeflectorShape, owner, part, [](const pyxa::Deflector& o) { return o.Shape(); },
        [](pyxa::Deflector& o, const std::shared_ptr<pyxa::DeflectorShape>& p) { o.SetShape(p); })
{
    setText(tr("Set Deflector Shape"));
}

} // namespace kesp::ui::common
