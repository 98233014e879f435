/*
 * Keeps for each track its state at construction next to the requested one, and one loop serves
 * both directions by choosing which of the two to write. Each write is followed by its own field
 * message, so a receiver can see some tracks changed while later ones are not yet.
 */
#include "commands/LockTracksCmd.h"

#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"

namespace kesp::ui::common {

LockTracksCmd::LockTracksCmd(const std::shared_ptr<CommonModel>& model_,
                             const std::set<TrackCommands::TrackPtr>& tracks, bool lock)
    : CommonModelCmd(model_, nullptr)
{
    setText(lock ? tr("Lock Track(s)") : tr("Unlock Track(s)"));
    for (const auto& track : tracks)
        m_entries.push_back({track, track->IsLocked(), lock});
}

LockTracksCmd::~LockTracksCmd() = default;

void LockTracksCmd::OnRedo() { Apply(true); }

void LockTracksCmd::OnUndo() { Apply(false); }

void LockTracksCmd::Apply(bool redo)
{
    // Comes before the loop, so receivers of the cleared selection still see the tracks in their
    // earlier state.
    if (redo) {
        SelectionChangedMsg cleared({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(cleared);
    }
    for (const Entry& entry : m_entries) {
        entry.track->SetLocked(redo ? entry.requested : entry.before);
        FieldChangeMsg message;
        message.type = TrackCommands::TrackDataType(*entry.track);
        message.id = entry.track->ID();
        message.object = entry.track;
        message.field = FieldTrackLocked;
        message.marker = 1;
        model->Notify(message);
    }
}

} // namespace kesp::ui::common
