/*
 * Binds ReplacePartCmdT to a force's Strategy and SetStrategy; the template does the swap, the
 * undo and the messages.
 */
#include "commands/particles/SetForceStrategyCmd.h"

#include "common/DataType.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/ForceStrategy.h"

namespace kesp::ui::common {

// The kind TypeForceType lets listeners tell this part from the force's shape, which is swapped
// the same way.
SetForceStrategyCmd::SetForceStrategyCmd(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Force>& owner,
                                         const std::shared_ptr<pyxa::ForceStrategy>& part)
    : ReplacePartCmdT(
        model, nullptr, TypeForceType, owner, part, [](const pyxa::Force& o) { return o.Strategy(); },
        [](pyxa::Force& o, const std::shared_ptr<pyxa::ForceStrategy>& p) { o.SetStrategy(p); })
{
    setText(tr("Set Force Type"));
}

} // namespace kesp::ui::common
