#pragma once

#include "composition/dragdrop/DropManager.h"
#include "sequence/DropInsertTools.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AudioVideoSettings;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;
class SequenceTimelineGpxView;

/// Turns a drop that the timeline's drag delegate accepted into one undoable edit of the
/// editing sequence: media and trimmer ranges become clips, 3D effects and 3D models composite
/// shots, effects go on the clip under the cursor or on a new grade clip, transitions are
/// inserted or moved, and the timeline's own clips are moved or (with Ctrl) copied. What was
/// inserted is selected and the fitting panel brought forward.
class TimelineDropDelegate : public common::DropManager::Delegate {
    Q_DECLARE_TR_FUNCTIONS(TimelineDropDelegate)

public:
    using DropData = common::DropManager::DropData;
    using Inserted = DropInsertTools::Selection;

    explicit TimelineDropDelegate(SequenceTimelineGpxView* view);
    ~TimelineDropDelegate() override;

    void DropExternal(const common::DropManager::ObjectTable& objects, DropData& data) override;
    void DropMove(const common::DropManager::IdTable& objects, DropData& data) override;
    void DropCopy(const common::DropManager::IdTable& objects, DropData& data) override;

    /// Inserts the media as clips at the drop's frame and track; 3D models become composite
    /// shots first (added to `createdShots`). Asks whether the sequence should take the first
    /// clip's settings when it was empty and they differ.
    void InsertDroppedMedia(const std::shared_ptr<SequenceModel>& model, const QList<common::MediaDropItem>& items,
                            DropData& data, QList<std::shared_ptr<ledra::CompositionAsset>>& createdShots,
                            Inserted& inserted);

private:
    std::shared_ptr<SequenceModel> Model() const;
    bool OnAudioView() const;
    void EmitDragComplete(const std::shared_ptr<SequenceModel>& model) const;
    /// Whether every dragged clip's preview lies where it can be placed.
    bool DraggedClipsPlaceable(const std::shared_ptr<SequenceModel>& model, const DropData& data) const;

    QPointer<SequenceTimelineGpxView> m_view;
};

} // namespace kesp::ui::sequence
