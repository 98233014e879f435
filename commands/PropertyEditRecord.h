#pragma once

#include "common/PropertyReference.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kesp::ui::common {

class CommonModel;

/// One interactive edit of one property at one key-frame time: a static value when the
/// property is static (or cannot be animated), otherwise a key frame inserted or changed at the
/// time together with the temporal handles of its neighbours. Times are the owner's milliseconds.
class PropertyEditRecord {
public:
    using ControlPoint = ledra::KeyFrame::TemporalControlPoint;
    struct NeighbourPoints {
        ControlPoint incomingBefore;
        ControlPoint outgoingBefore;
        ControlPoint incomingAfter;
        ControlPoint outgoingAfter;
    };

    /// Reads the value before the edit and, for a key-frame edit, finds or creates the key frame
    /// (of `temporalType`, else the list's default type) and computes the handles of it and its
    /// neighbours; the edited key frame's own handles are set at once (no message).
    PropertyEditRecord(const std::shared_ptr<ledra::Project>& project, int kind, const boost::any& object,
                       const std::string& key, int time, const ledra::PropertyValue& value,
                       std::optional<ledra::KeyFrame::KeyFrameTemporalType> temporalType, bool forceKeyFrame);

    bool IsStaticEdit() const { return m_inserted.empty() && m_changed.empty(); }
    const PropertyReference& Reference() const { return m_reference; }
    const ledra::PropertyValue& ValueBefore() const { return m_valueBefore; }
    const ledra::PropertyValue& NewValue() const { return m_newValue; }
    const std::set<ledra::KeyFramePtr>& InsertedKeyFrames() const { return m_inserted; }
    /// Every key frame the record edits: those it inserts, then those whose value it changes.
    std::vector<ledra::KeyFramePtr> KeyFrames() const;

    void Redo(CommonModel& model) const;
    void Undo(CommonModel& model) const;
    /// Folds a later step of the same edit in: its value becomes the new value, its key frames
    /// join, and the handles of shared neighbours are recomputed and applied.
    void Merge(const PropertyEditRecord& newer, CommonModel& model);

private:
    PropertyReference m_reference;
    ledra::PropertyValue m_valueBefore;
    ledra::PropertyValue m_newValue;
    std::set<ledra::KeyFramePtr> m_inserted;
    std::map<ledra::KeyFramePtr, std::pair<ledra::PropertyValue, ledra::PropertyValue>> m_changed;
    std::map<ledra::KeyFramePtr, NeighbourPoints> m_neighbours;
};

} // namespace kesp::ui::common
