#pragma once

#include "composition/dragdrop/DropManager.h"
#include "sequence/SequenceCommon.h"

#include <memory>

namespace kesp::ui::sequence {

class SequenceModel;

/// Follows a drag over the editing sequence's views: the kind of preview (`mode`, 10 while
/// none is shown) and where the dragged clips or effects would land. The timeline draws the
/// preview from `Items()`. GUI thread.
class SequenceDropPreview {
public:
    /// What a preview shows: the drop's frame, track or effect index and length, and its kind.
    struct Items {
        bool shown = false;
        int frame = 0;
        qint64 index = 0;
        int length = 0;
        int dropMode = 100;
        int count = 0;
    };

    std::shared_ptr<SequenceModel> Model() const { return m_model.lock(); }
    void SetModel(const std::weak_ptr<SequenceModel>& model) { m_model = model; }

    /// 10 while no preview is shown; else as `SequenceCommon::DropModeFromMime` gives it.
    int mode = 10;

    /// Shows or moves the preview for the drag's present target.
    void Update(const common::DropManager::DropData& data);
    /// A drag of the timeline's own clips: each dragged clip's timeline item (kind 2501, made
    /// on the first call of a drag) moves by the drop frame's distance from the earliest start,
    /// and the clips of the first clip's kind by `trackDelta` when dropped on a view of that
    /// kind. An item that would lie over a clip that is not dragged is marked `Overlapping`.
    void UpdateClipDrag(const SequenceCommon::DragPlacement& placement, int dropFrame, bool onAudioView);
    /// Whether every identified clip has a timeline item not marked `Overlapping`.
    bool AllPlaceable(const QList<qvtl::QvID>& ids) const;
    /// Takes the preview away, the clip drag's timeline items included.
    void RemovePreviewItems();
    /// Switches the sequence viewer back to its normal view (field 9100 of kind 2600, value 1000)
    /// when this drag switched it to the editing view; nothing otherwise.
    void RestoreViewerMode();
    /// No preview kind (mode 10), nothing visual dragged, the viewer not switched.
    void Reset();

    const Items& PreviewItems() const { return m_items; }

    /// Nothing visual is dragged so far: the editing view stays off.
    bool noVisualContent = true;
    /// This drag switched the sequence viewer to its editing view.
    bool viewerModePosted = false;

private:
    /// Shows the frames around the drop in the editing view (when something visual is dragged):
    /// the clip before the drop and the one at its end, on the video track of the row under the
    /// cursor for media and 3D effects, on the dragged clips' outermost tracks for a clip drag.
    /// Media or 3D effects held with Alt over the sound timeline switch the viewer back instead.
    void UpdateEditingView(const common::DropManager::DropData& data);
    /// Switches the sequence viewer to its editing view once per drag, when the user wants it.
    void SwitchViewerMode();

    std::weak_ptr<SequenceModel> m_model;
    Items m_items;
    /// The clips whose timeline items this preview made.
    QList<qvtl::QvID> m_clipItems;
};

} // namespace kesp::ui::sequence
