#pragma once

#include "editors/ViewportProjection.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/tracking/TrackingActiveObject.h"
#include "engines/ledra/tracking/TrackingOptions.h"
#include "qvtl/matl/QvPoint.h"

#include <QMetaType>
#include <QObject>

#include <memory>
#include <string>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class Tracker;
class TrackingPoint;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// Runs the point tracking of the Track panel: starts the tracking engine on a tracker's layer,
/// stops it as soon as the user presses a mouse button or a key (or the application changes its
/// active state), and writes every tracked feature position as a keyframe, on the GUI thread,
/// while the playhead follows the run. The engine's callbacks come from its own thread and are
/// relayed here through queued connections. The writes of a run merge into one undo entry.
class FeatureTrackingManager : public QObject {
    Q_OBJECT

public:
    FeatureTrackingManager();
    ~FeatureTrackingManager() override;

    /// Starts a run from the model's playhead. Results 1 to 3 (no video, a start frame outside
    /// the media, a direction that leads out of it) leave everything as it was and emit nothing.
    /// Callers start a run only while `IsTracking` is false.
    ledra::TrackingActiveObject::StartResult Start(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<ledra::Tracker>& tracker,
                                                   const ledra::TrackingOptions& options,
                                                   ledra::TrackingActiveObject::Direction direction,
                                                   ledra::TrackingActiveObject::Duration duration);
    /// True from a successful `Start` until the end of the run has been handled.
    bool IsTracking() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void SignalTrackingProgressCallback(ledra::FrameNumber frame, qvtl::matl::QvPoint2_32f primaryFeaturePoint,
                                        qvtl::matl::QvPoint2_32f secondaryFeaturePoint);
    void SignalTrackingFinishedCallback(ledra::TrackingActiveObject::FinishReason reason);
    void SignalTrackingStarted(ledra::TrackingActiveObject::Direction direction,
                               ledra::TrackingActiveObject::Duration duration);
    void SignalTrackingEnded(ledra::TrackingActiveObject::FinishReason reason);

private slots:
    void SlotTrackingProgressCallback(ledra::FrameNumber frame, qvtl::matl::QvPoint2_32f primaryPoint,
                                      qvtl::matl::QvPoint2_32f secondaryPoint);
    void SlotTrackingFinishedCallback(ledra::TrackingActiveObject::FinishReason reason);

private:
    void WriteFeaturePosition(const std::shared_ptr<ledra::TrackingPoint>& point, int time,
                              const qvtl::matl::QvPoint2_32f& value);
    void PinFeatureOffset(const std::shared_ptr<ledra::TrackingPoint>& point, int time);
    void SetTrackingFlags(bool tracking);

    struct Private;
    std::unique_ptr<Private> d;
};

/// Writes the tracked motion of a transform tracker to its destination layer: position (bits 1
/// and 2 of the transformation options), and with two points rotation (bit 4) and scale (bit 8)
/// from the frame both points were first tracked at. One undo step.
void ApplyTransform(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Tracker>& tracker);
/// Stabilizes the tracked layer itself: its anchor point follows the feature (and with two
/// points its rotation and scale undo the tracked ones), so the feature stays in place. One undo
/// step.
void ApplyStabilize(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Tracker>& tracker);

void SetPositionFromTrack(const std::shared_ptr<CompositionModel>& model, unsigned options,
                          const qvtl::matl::QvPoint2_32f& point, const std::shared_ptr<ledra::AbstractLayer>& source,
                          const std::shared_ptr<ledra::AbstractLayer>& destination, int sourceTime,
                          int destinationTime);
void SetRotationFromTrack(const std::shared_ptr<CompositionModel>& model, const ledra::Tracker& tracker,
                          float referenceAngle, const qvtl::matl::QvPoint2_32f& primary,
                          const qvtl::matl::QvPoint2_32f& secondary, const std::shared_ptr<ledra::AbstractLayer>& layer,
                          int time);
void SetScaleFromTrack(const std::shared_ptr<CompositionModel>& model, const ledra::Tracker& tracker,
                       const qvtl::matl::QvPoint2_32f& reference, const qvtl::matl::QvPoint2_32f& primary,
                       const qvtl::matl::QvPoint2_32f& secondary, const std::shared_ptr<ledra::AbstractLayer>& layer,
                       int time);
void SetAnchorPointFromTrack(const std::shared_ptr<CompositionModel>& model, unsigned options,
                             const qvtl::matl::QvPoint2_32f& point, const std::shared_ptr<ledra::AbstractLayer>& layer,
                             float pixelAspect, int time);
/// A point of a media layer's frame (origin at the frame's centre, y up: the layer's own space)
/// in world space at the layer's time `time`.
qvtl::matl::QvPoint<3, float> LayerPointToWorld(const std::shared_ptr<CompositionModel>& model,
                                                const std::shared_ptr<ledra::AbstractLayer>& source, int time,
                                                const qvtl::matl::QvPoint<3, float>& point);
/// A world point seen through the composite shot's active camera at the fractional shot frame
/// `subFrame`, relative to the centre of the shot's frame; unchanged without an active camera.
qvtl::matl::QvPoint<3, float> ProjectToComposition(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<ledra::CompositionAsset>& composition,
                                                   double subFrame, const qvtl::matl::QvPoint<3, float>& point);

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::TrackingActiveObject::FinishReason)
Q_DECLARE_METATYPE(kesp::ledra::TrackingActiveObject::Direction)
Q_DECLARE_METATYPE(kesp::ledra::TrackingActiveObject::Duration)
