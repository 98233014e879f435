#pragma once

#include "commands/TrackCommands.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <set>
#include <vector>

namespace kesp::ui::common {

/// Locks or unlocks a set of tracks: redo gives every track the requested state and clears the
/// selection, undo gives each track back its own earlier state.
class LockTracksCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(LockTracksCmd)

public:
    LockTracksCmd(const std::shared_ptr<CommonModel>& model, const std::set<TrackCommands::TrackPtr>& tracks,
                  bool lock);
    ~LockTracksCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    struct Entry {
        TrackCommands::TrackPtr track;
        bool before;
        bool requested;
    };
    void Apply(bool redo);

    std::vector<Entry> m_entries;
};

} // namespace kesp::ui::common
