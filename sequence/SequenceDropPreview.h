#pragma once

#include "composition/dragdrop/DropManager.h"
#include "sequence/SequenceCommon.h"

#include <QHash>
#include <QList>

#include <memory>

namespace kesp::ui::common {
class TimelineItem;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// Shows on the editing sequence's timelines what a drag over them or over the sequence viewer
/// would drop: bars where media, moved clips, new 3D effects or a new effect clip would land, a
/// highlight on the clip a dragged effect or behaviour would go to and a bar where a dragged
/// transition would sit; and keeps the viewer's editing view on the frames around the drop. It
/// works only through the model's timeline-item messages (kind 2501) and changes nothing of the
/// project. GUI thread.
class SequenceDropPreview {
public:
    using ItemPtr = std::shared_ptr<common::TimelineItem>;
    /// The items placed so far in one move, by row, in the order placed.
    using PlacedItems = QHash<qint64, QList<ItemPtr>>;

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
    /// The clip under the cursor that a dragged effect, behaviour or transition would go to.
    std::shared_ptr<ledra::AbstractSequenceObject> target;
    /// The preview items this drag inserted (all but the effect target's highlight).
    QList<qvtl::QvID> itemIds;
    /// Nothing visual is dragged so far: the editing view stays off.
    bool noVisualContent = true;
    /// This drag switched the sequence viewer to its editing view.
    bool viewerModePosted = false;

    /// Makes the items of the present mode when there are none yet and moves them to the cursor.
    void Update(const common::DropManager::DropData& data);
    /// Whether every identified clip has a timeline item not marked `Overlapping` (lying over a
    /// clip that is not dragged).
    bool AllPlaceable(const QList<qvtl::QvID>& ids) const;
    /// Removes every preview item that is shown.
    void RemoveItems();
    /// Switches the sequence viewer back to its normal view (field 9100 of kind 2600, value 1000)
    /// when this drag switched it to the editing view; nothing otherwise.
    void RestoreViewerMode();
    /// No preview kind (mode 10), no target, no items, nothing visual dragged, the viewer not
    /// switched. Sends nothing.
    void Reset();

    const Items& PreviewItems() const { return m_items; }

    /// Media items line up from the drop frame, each on the first unlocked row from the cursor's.
    void MoveMediaItems(const common::DropManager::DropData& data);
    /// The dragged clips' items keep their distances to the group's start and move by the rows
    /// the drag moved the grabbed clip.
    void MoveClipItems(const common::DropManager::DropData& data);
    /// The new effect clip's or the 3D effect's items go to the drop frame on the cursor's row.
    void MoveEffectItems(const common::DropManager::DropData& data);
    /// Puts one item at the start and row: its length (cut at ten hours of frames), visibility,
    /// placement validity and, for moved clips, collisions with the items placed before it in
    /// `placed`; then tells the views each field that changed (5652, 5650, 5651, 5653, 5654).
    void PlaceItem(ItemPtr& item, int start, qint64 row, const common::DropManager::DropData& data,
                   PlacedItems& placed);
    /// Shows the frames around the drop in the editing view when something visual is dragged:
    /// the clip before the drop and the one at its end, on the cursor's row for media and effects,
    /// on the dragged pictures' outermost rows for moved clips and a new effect clip. Media or 3D
    /// effects held with Alt over the sound timeline switch the viewer back instead.
    void UpdateEditingView(const common::DropManager::DropData& data);
    /// Switches the sequence viewer to its editing view once per drag, when the user wants it.
    void SwitchViewerMode();

private:
    void InsertItem(const ItemPtr& item, bool listed);
    void RemoveItem(const qvtl::QvID& id);
    void CreateMediaItems(const common::DropManager::DropData& data);
    void CreateClipItems(const common::DropManager::DropData& data);
    void ShowEffectTarget(const common::DropManager::DropData& data);
    void ShowTransition(const common::DropManager::DropData& data);
    /// The length of a new effect clip starting at the frame on the video row: the preference,
    /// shortened to end where the next clip of that track starts.
    int EffectClipLength(int start, qint64 row) const;

    std::weak_ptr<SequenceModel> m_model;
    Items m_items;
    /// The dragged clips (of this model) whose items a clip drag moves, in the drag's order.
    QList<qvtl::QvID> m_clipIds;
};

} // namespace kesp::ui::sequence
