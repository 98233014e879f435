#pragma once

#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingOptions.h"
#include "qvtl/matl/QvPoint.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kesp::ledra {

class AssetLayer;
class Project;

/// One point-tracking run at a time over the video of an asset layer. The run works on a
/// thread of its own: it reads the layer's frames through its media asset's reader and follows
/// the tracker's visible points from frame to frame, reporting every tracked frame through the
/// progress callback and the end of the run, exactly once, through the finished callback. Both
/// callbacks are called on the run's thread.
///
/// Frames are relative to the layer (0 at its start frame). Feature positions are in pixels of
/// the media frame with the origin at its centre, x to the right and y up, as in the layer's own
/// space.
///
/// Method 0 (optical flow) follows the feature centre with pyramidal Lucas-Kanade over the
/// feature window, `iterations` refinements a level; the error is the mean absolute difference
/// of the window, as a fraction of full scale. Method 1 (template match) looks for the feature
/// of the frame before inside the search area with `comparisonMethod` (0 squared difference,
/// 1 normalised squared difference, 2 cross correlation, 3 normalised cross correlation,
/// 4 correlation coefficient, 5 normalised correlation coefficient); the error is the
/// normalised squared difference at the best place for 0 and 1, and one minus the normalised
/// correlation coefficient there for the others. A frame whose error is above
/// `errorTolerance` ends the run (the feature is lost) without being reported.
class TrackingActiveObject {
public:
    enum Direction : int { Forward = 0, Backward = 1 };
    enum Duration : int { OneFrame = 0, Continuous = 1 };
    enum StartResult : int {
        Started = 0,
        /// The layer has no readable video.
        NoVideo = 1,
        /// The start frame is outside the layer or its media.
        InvalidStartFrame = 2,
        /// Forward from the last frame, or backward from the first.
        InvalidDirection = 3,
    };
    enum FinishReason : int {
        /// The run tracked what it was asked to, or reached the end of the layer.
        Completed = 0,
        /// `Stop` ended the run.
        Stopped = 1,
        /// The feature was lost: the error of a frame was above the tolerance.
        FeatureLost = 2,
        /// A frame could not be read.
        Failed = 4,
    };

    using ProgressCallback = std::function<void(int frame, const qvtl::matl::QvPoint2_32f& primary,
                                                const qvtl::matl::QvPoint2_32f& secondary)>;
    using FinishedCallback = std::function<void(FinishReason reason)>;

    TrackingActiveObject(ProgressCallback progress, FinishedCallback finished);
    /// Stops a run and waits for its thread.
    ~TrackingActiveObject();
    TrackingActiveObject(const TrackingActiveObject&) = delete;
    TrackingActiveObject& operator=(const TrackingActiveObject&) = delete;

    /// Starts a run from the layer-relative frame `startFrame`. The tracker's points are read
    /// here, at the start frame; the run touches neither the project nor the tracker. Refused
    /// (results 1 to 3) without calling back. A run still going on is stopped first.
    StartResult Start(Direction direction, Duration duration, const std::shared_ptr<Project>& project,
                      const std::shared_ptr<AssetLayer>& layer, int startFrame, const TrackerPtr& tracker,
                      const TrackingOptions& options);
    /// Asks the run to end after the frame it is on; its finished callback follows with reason 1.
    /// Nothing without a run.
    void Stop();
    /// Whether a run has started and not called its finished callback yet.
    bool IsRunning() const { return m_running.load(); }

    struct Run;

private:
    void Join();

    ProgressCallback m_progress;
    FinishedCallback m_finished;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace kesp::ledra
