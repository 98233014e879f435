#pragma once

#include "qvtl/QvID.h"

#include <unordered_map>

namespace kesp::ui::sequence {

/// The jobs a preview worker still has queued, by clip.
using PreviewJobs = std::unordered_multimap<qvtl::QvID, qvtl::QvID>;

/// Erases the clip's job `jobID`; false when the clip has no such job queued. The caller holds the lock.
inline bool EraseJob(PreviewJobs& jobs, const qvtl::QvID& clipID, const qvtl::QvID& jobID)
{
    auto range = jobs.equal_range(clipID);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == jobID) {
            jobs.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace kesp::ui::sequence
