/*
 * Puts copies of effects on clips by pushing one insert or append command per copy inside a single
 * transaction. Duplicating finds the clip through the original effect and inserts beside it, while
 * pasting appends to the clips that own the selection. Both add the new identifiers to the
 * caller's hash without clearing it first.
 */
#include "sequence/SequenceEffectCopies.h"

#include "commands/EffectInstanceCmd.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <QCoreApplication>

namespace kesp::ui::sequence::SequenceEffectCopies {

void DuplicateDazezov(const std::shared_ptr<SequenceModel>& model,
                      const QList<std::shared_ptr<ledra::EffectInstance>>& effects,
                      QHash<int, QList<qvtl::QvID>>& selection)
{
    // Lives until the function returns, so the commands pushed in the loop fall within its scope.
    const common::CommandTransaction step(model,
                                          QCoreApplication::translate("CompositionTools", "Duplicate Effect(s)"));
    for (const std::shared_ptr<ledra::EffectInstance>& effect : effects) {
        const auto clip = model->ObjectAs<ledra::AbstractSequenceObject>(effect->ParentID(), common::TypeNone);
        const std::shared_ptr<ledra::EffectInstance> copy = ledra::EffectInstance::Copy(*effect, 0);
        const common::EffectParent parent(clip);
        // Looked up afresh for each effect because earlier inserts shift the list: duplicating A
        // and B at 0 and 1 puts A's copy at 1, finds B at 2 and puts its copy at 3.
        const std::size_t index = common::EffectInstanceCmd::EffectIndex(parent, effect) + 1;
        common::CommonModel::Push(model, new common::InsertEffectInstanceCmd(model, copy, clip, index));
        selection[common::DataUtilities::PluginDataType(copy->PluginType())].append(copy->ID());
    }
}

void PasteDazezov(const std::shared_ptr<SequenceModel>& model,
                  const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, QCoreApplication::translate("PasteUtilities", "Paste Effect(s)"));
    const auto clips = SequenceCommon::InTimelineOrder(
        *model, DataUtilities::SelectionOwningSequenceObjects(model, qvtl::QvID::Null()));
    for (const auto& effect : effects) {
        for (const auto& clip : clips) {
            if (!clip->SupportsPlugin(effect->PluginType()))
                continue;
            // Made inside the inner loop so that clips never share an instance.
            const std::shared_ptr<ledra::EffectInstance> copy = ledra::EffectInstance::Copy(*effect, 0);
            CommonModel::Push(model, new AppendEffectInstanceCmd(model, copy, clip));
            pasted[DataUtilities::PluginDataType(copy->PluginType())].append(copy->ID());
        }
    }
}

} // namespace kesp::ui::sequence::SequenceEffectCopies
