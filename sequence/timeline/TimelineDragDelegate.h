#pragma once

#include "composition/dragdrop/DropManager.h"
#include "qvtl/QvID.h"

#include <QPointF>
#include <QStringList>

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class EditorSequence;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;
class SequenceTimelineGpxView;

/// Decides, on every move of a drag over a sequence timeline, whether the drag may be dropped
/// there and where it would land: the track (or the index in a clip's effect list), the first
/// frame and the length, the clips it would land on and, for the timeline's own clips, the
/// summary of the dragged clips in `sequenceWork`. It changes nothing in the project.
class TimelineDragDelegate : public common::DropManager::Validator {
public:
    using DropData = common::DropManager::DropData;

    /// The view is not owned and outlives the delegate.
    explicit TimelineDragDelegate(SequenceTimelineGpxView* view);
    TimelineDragDelegate(const TimelineDragDelegate&) = delete;
    TimelineDragDelegate& operator=(const TimelineDragDelegate&) = delete;

    /// The sixteen formats of media, effects, transitions and clips, with the application's
    /// version.
    QStringList AcceptedFormats() const override;
    Qt::DropActions SupportedActions() const override;
    bool CanDrop(DropData& data) override;
    qint64 DropIndex(DropData& data) override;
    int DropFrame(DropData& data) override;
    int DropLength(DropData& data) override;

    /// The track index under the cursor: the track count of the view's kind below the last
    /// track, the view's own clip drag shifted by its track offset.
    qint64 TrackIndexAt(DropData& data) const;
    /// Whether the last CanDrop took the drag in as one of its kinds, whatever it decided.
    bool FormatsAccepted() const { return m_formatsAccepted; }

    /// The family a drag belongs to, in the order in which they are tried.
    enum Family : int {
        NoFamily,
        MediaFamily,
        Effect3DFamily,
        EffectFamily,
        TextOnlyFamily,
        TransitionFamily,
        ClipFamily
    };
    static Family FamilyOf(const DropData& data);
    /// The clip or transition a drag names, from the model's caches; null for an identifier
    /// the model does not hold (payloads come from any program on the display).
    static std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const SequenceModel& model, const qvtl::QvID& id);
    static std::shared_ptr<ledra::Transition> TransitionOf(const SequenceModel& model, const qvtl::QvID& id);

private:
    QPointF ScenePoint(const DropData& data) const;
    /// The frame under a scene point: the content x truncated, divided by 40 and rounded.
    int FrameAt(const QPointF& scenePoint) const;
    bool InLeftEdgeZone(const QPointF& scenePoint) const;
    bool InRightEdgeZone(const QPointF& scenePoint) const;
    std::shared_ptr<SequenceModel> Model() const;
    std::size_t TrackCount() const;
    /// The clip under the cursor for an effect or transition of that kind (audio or visual);
    /// null when the view shows no clips of the kind or none is there.
    std::shared_ptr<ledra::AbstractSequenceObject> ClipUnderCursor(const DropData& data, bool audio) const;
    /// 30 seconds of frames.
    int Length3D() const;
    /// The default still length, up to the first clip after `from` on the drop's track.
    int GradeLength(const DropData& data, int from, bool limitByFrame) const;
    int PlaceTransition(DropData& data);
    bool FillPlacement(DropData& data) const;

    SequenceTimelineGpxView* m_view;
    bool m_formatsAccepted = false;
};

} // namespace kesp::ui::sequence
