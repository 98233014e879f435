// Linking and unlinking one visual and one audio clip, and duplicating the selected masks (or
// else the selected effects).

#include "commands/ClipCommands.h"
#include "commands/InsertMaskCmd.h"
#include "commands/UnlinkObjectCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceEffectCopies.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <algorithm>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;

/// The one visual and the one audio clip of the selection; false unless exactly one of each.
bool SelectedPair(const SequenceModel& model, SequenceTools::ClipPtr& visual, SequenceTools::ClipPtr& audio)
{
    const auto visuals = SequenceTools::SelectedVisualObjects(model);
    const auto audios = SequenceTools::SelectedAudioObjects(model);
    // On failure the two output pointers are left untouched, so callers may read them only after a
    // true result.
    if (visuals.size() != 1 || audios.size() != 1)
        return false;
    visual = *visuals.begin();
    audio = *audios.begin();
    return true;
}

} // namespace

void SequenceTools::LinkClips(const ModelPtr& model)
{
    ClipPtr visual;
    ClipPtr audio;
    // One existing link on either clip is enough to stop, so a clip's link to some third clip is
    // not overwritten.
    if (!SelectedPair(*model, visual, audio) || !visual->LinkedObjectID().IsNull() || !audio->LinkedObjectID().IsNull())
        return;
    CommonModel::Push(model, new common::LinkObjectCmd(model, visual, audio));
}

void SequenceTools::UnlinkClips(const ModelPtr& model)
{
    ClipPtr visual;
    ClipPtr audio;
    // Each clip must name the other as its partner. Two selected clips that are linked to other
    // clips, or in one direction only, are left alone.
    if (!SelectedPair(*model, visual, audio) || visual->LinkedObjectID() != audio->ID()
        || audio->LinkedObjectID() != visual->ID())
        return;
    CommonModel::Push(model, new common::UnlinkObjectCmd(model, visual, audio, nullptr));
}

void SequenceTools::DuplicateMasks(const ModelPtr& model)
{
    // Masks take precedence: as soon as one is selected, selected effects are not duplicated.
    const auto masks = composition::CompositionTools::SelectedMasks(*model);
    QHash<int, QList<qvtl::QvID>> selection;
    if (masks.empty()) {
        // Without masks the selected effects are duplicated instead, as a step of their own.
        const auto effects = composition::CompositionTools::SelectedEffectInstances(*model);
        if (effects.empty())
            return;
        SequenceEffectCopies::DuplicateDazezov(
            model, QList<std::shared_ptr<ledra::EffectInstance>>(effects.begin(), effects.end()), selection);
        // The selection was handed to the call above to collect the copies, so they become the new
        // selection and are expanded as well.
        common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
        common::ExpandMsg expand;
        expand.items = selection;
        model->Notify(expand);
        return;
    }
    {
        const common::CommandTransaction step(model, tr("Duplicate Mask(s)"));
        for (const auto& mask : masks) {
            const auto copy = ledra::Mask::Copy(*mask, 0);
            const auto owner =
                model->ObjectAs<ledra::AbstractSequenceObject>(mask->ParentID(), common::TypeSequenceObject);
            const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(owner);
            // A mask whose owner is not a visual object is skipped; its copy is dropped without
            // being inserted or selected, and the loop goes on with the next mask.
            if (!visual)
                continue;
            std::size_t index = 0;
            const auto& list = visual->Masks();
            // Looked up afresh for each mask, because copies inserted earlier in this loop can
            // have moved the later masks of the same clip.
            while (index < list.size() && list.At(index)->ID() != mask->ID())
                ++index;
            // The copy goes directly after its original: for index 1 of 3 masks it is inserted at
            // 2. If the mask is not found, the index ends at 3 and the minimum keeps 4 from
            // passing the end, so the copy is appended.
            CommonModel::Push(
                model,
                new common::InsertMaskCmd(model, copy, common::MaskParent(owner), std::min(index + 1, list.size())));
            selection[common::TypeMask].append(copy->ID());
        }
        // Sent once after the loop, so that the selection holds the copies of all the masks
        // handled rather than changing with each one.
        common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
        common::ExpandMsg expand;
        expand.items = selection;
        model->Notify(expand);
    }
}

} // namespace kesp::ui::sequence
