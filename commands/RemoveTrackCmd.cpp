/*
 * Removes a track and, through child commands, the links its clips have to other clips. The
 * membership check runs while the base class's arguments are evaluated, so an unknown track throws
 * before the command is constructed.
 */
#include "commands/RemoveTrackCmd.h"

#include "commands/UnlinkObjectCmd.h"
#include "commands/ValidatedParent.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <stdexcept>

namespace kesp::ui::common {

RemoveTrackCmd::RemoveTrackCmd(const std::shared_ptr<CommonModel>& model_, const TrackCommands::TrackPtr& track,
                               const TrackCommands::SequencePtr& sequence)
    : RemoveCmdT(model_, track, sequence, TrackCommands::FindTrackIndex(*sequence, track), tr("Remove Track"),
                 ValidatedParent(nullptr, [&] {
                     if (!TrackCommands::Contains(*sequence, track))
                         throw std::logic_error("track not found");
                 }))
{
    for (const auto& clip : track->Objects()) {
        if (clip->LinkedObjectID().IsNull())
            continue;
        // A link can name a clip that the sequence does not find; there is then nothing to unlink.
        if (const auto linked = sequence->FindObjectByID(clip->LinkedObjectID()))
            new UnlinkObjectCmd(model, clip, linked, this);
    }
}

void RemoveTrackCmd::OnRedo() { TrackCommands::RemoveTrack(item, parentObject, index, model); }

void RemoveTrackCmd::OnUndo() { TrackCommands::InsertTrack(item, parentObject, index, model); }

} // namespace kesp::ui::common
