/*
 * Follows one or two features of a layer's video from frame to frame on a thread of its own.
 * `Start` checks the request and packs what the work needs into a `Run`, and the thread then calls
 * `Work` on it, which reads neighbouring frames and passes them to `Follow`. Feature centres are
 * held in picture pixels with rows down, and are turned back into layer coordinates just before
 * they are reported. The starting thread and the run share the two atomic flags, and a thread has
 * to be joined before the next one is made.
 */
#include "engines/ledra/tracking/TrackingActiveObject.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kesp::ledra {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;

// A value held under another type than a 2D float point reads as (0, 0), so callers get a point in
// either case.
Point2 PointValue(const PropertyManager& properties, const char* key, RelativeTime time)
{
    const PropertyValue value = properties.ValueAtTime(key, false, time);
    if (const auto* point = boost::get<Point2>(&value))
        return *point;
    return Point2{0.0f, 0.0f};
}

/// A tracked feature: its centre in pixels from the frame's top left corner (rows down), its size,
/// and its search area as an offset of the search centre from the feature centre and a size.
struct Feature {
    // On a 1920 by 1080 frame the position (100, 200) gives the centre (960 + 100, 540 - 200) =
    // (1060, 340).
    cv::Point2f centre;
    cv::Size2f size;
    cv::Point2f searchOffset;
    cv::Size2f searchSize;
};

// Samples the four properties at one moment, so an animated point is followed with the values it
// has at the start frame. `Run::Position` is the inverse for the centre, and the two have to
// change together.
Feature FeatureOf(const TrackingPoint& point, RelativeTime time, int width, int height)
{
    const PropertyManager& properties = *point.Properties();
    const Point2 position = PointValue(properties, "featurePosition", time);
    const Point2 size = PointValue(properties, "featureDimensions", time);
    const Point2 searchOffset = PointValue(properties, "searchPosition", time);
    const Point2 searchSize = PointValue(properties, "searchDimensions", time);
    Feature feature;
    // The layer's y points up, the picture's rows go down.
    feature.centre = {position.x + width * 0.5f, height * 0.5f - position.y};
    // At least one pixel each way, so a feature of size 0 still has something to compare.
    feature.size = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
    // The offset is a direction and not a place, so it needs just the sign of y turned, without
    // the half height.
    feature.searchOffset = {searchOffset.x, -searchOffset.y};
    // The search area is never smaller than the feature: a 40 pixel feature with a 30 pixel search
    // is searched in 40 pixels.
    feature.searchSize = {std::max(size.x, searchSize.x), std::max(size.y, searchSize.y)};
    return feature;
}

/// The whole-pixel rectangle of `size` centred on `centre`.
cv::Rect RectAround(cv::Point2f centre, cv::Size2f size)
{
    // The size is rounded first and the corner is derived from the rounded size. Centre (100, 50)
    // with size 20 by 20 gives the corner (90, 40).
    const int w = std::max(1, static_cast<int>(std::lround(size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height)));
    const int x = static_cast<int>(std::lround(centre.x - w * 0.5f));
    const int y = static_cast<int>(std::lround(centre.y - h * 0.5f));
    return {x, y, w, h};
}

} // namespace

/// What a run works on, taken on the starting thread.
struct TrackingActiveObject::Run {
    // Shared ownership keeps the reader and the layer alive for as long as the thread works, even
    // when the caller lets go of them.
    std::shared_ptr<MediaAssetReader> reader;
    std::shared_ptr<AssetLayer> layer;
    double mediaRate = 0.0;
    double shotRate = 0.0;
    // 0 or less means that the length is unknown; `MediaFrame` then checks no upper end.
    int mediaFrameCount = 0;
    int firstFrame = 0;
    int direction = Forward;
    int duration = OneFrame;
    TrackingOptions options;
    int method = Tracker::OpticalFlow;
    Feature primary;
    Feature secondary;
    bool hasSecondary = false;
    int width = 0;
    int height = 0;

    /// The media frame shown at the layer-relative frame; -1 outside the layer or its media.
    int MediaFrame(int frame) const
    {
        // Valid frames are 0 to `Length() - 1`.
        if (frame < 0 || frame >= layer->Length())
            return -1;
        const double at = layer->AssetFrameAt(layer->StartFrame() + frame, mediaRate, shotRate);
        // The small addition absorbs rounding in the rate conversion: 11.9999999 is meant as frame
        // 12 and would otherwise be floored to 11.
        const int index = static_cast<int>(std::floor(at + 1e-6));
        if (index < 0 || (mediaFrameCount > 0 && index >= mediaFrameCount))
            return -1;
        return index;
    }

    // Reads the picture of a layer-relative frame as one grey channel when `trackImageChannels` is
    // 0, else as three colour channels. A buffer shorter than width * height * 4 bytes counts as a
    // failed read, since the matrix below would reach past its end.
    bool Read(int frame, cv::Mat& picture) const
    {
        const int index = MediaFrame(frame);
        VideoFramePixels pixels;
        if (index < 0 || !reader->ReadVideoFrame(index, pixels) || pixels.width <= 0 || pixels.height <= 0
            || pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4)
            return false;
        // This matrix only refers to the bytes in `pixels`. The conversion writes into memory that
        // `picture` owns, so the result outlives the buffer.
        const cv::Mat rgba(pixels.height, pixels.width, CV_8UC4, pixels.rgba.data());
        cv::cvtColor(rgba, picture, options.trackImageChannels == 0 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGBA2RGB);
        return true;
    }

    /// Follows the feature from `before` to `after`; false when it is lost.
    bool Follow(const cv::Mat& before, const cv::Mat& after, Feature& feature) const
    {
        return method == Tracker::TemplateMatch ? Match(before, after, feature) : Flow(before, after, feature);
    }

    // On success the centre moves with subpixel precision; on failure the feature is left as it
    // was.
    bool Flow(const cv::Mat& before, const cv::Mat& after, Feature& feature) const
    {
        const std::vector<cv::Point2f> from{feature.centre};
        std::vector<cv::Point2f> to;
        std::vector<unsigned char> status;
        // A size of 20 gives 21, because the lowest bit is set; a size of 1 stays 1 and is raised
        // to 3.
        std::vector<float> error;
        // The window must be odd and at least 3 pixels.
        const int w = std::max(3, static_cast<int>(std::lround(feature.size.width)) | 1);
        const int h = std::max(3, static_cast<int>(std::lround(feature.size.height)) | 1);
        // Refinement ends after the given iterations or once a step is smaller than 0.01 pixel,
        // whichever comes first.
        const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                        std::max(1, options.iterations), 0.01);
        cv::calcOpticalFlowPyrLK(before, after, from, to, status, error, cv::Size(w, h), 3, criteria);
        if (to.empty() || !status[0] || !std::isfinite(to[0].x) || !std::isfinite(to[0].y))
            return false;
        // Grey levels run to 255, so the default tolerance of 0.25 allows a mean difference of
        // 63.75 levels.
        if (error[0] / 255.0f > options.errorTolerance)
            return false;
        const cv::Rect inside(0, 0, after.cols, after.rows);
        if (!inside.contains(cv::Point(static_cast<int>(to[0].x), static_cast<int>(to[0].y))))
            return false;
        feature.centre = to[0];
        return true;
    }

    // The template is cut anew from the frame before at each step, so the feature may change its
    // look gradually. It has to lie wholly inside that frame; at the border it counts as lost.
    bool Match(const cv::Mat& before, const cv::Mat& after, Feature& feature) const
    {
        const cv::Rect frame(0, 0, before.cols, before.rows);
        const cv::Rect templateRect = RectAround(feature.centre, feature.size);
        if ((templateRect & frame) != templateRect)
            return false;
        // Clipping to the frame can leave less room than the template needs, and `matchTemplate`
        // requires an area at least as large as the template.
        const cv::Rect searchRect = RectAround(feature.centre + feature.searchOffset, feature.searchSize) & frame;
        if (searchRect.width < templateRect.width || searchRect.height < templateRect.height)
            return false;
        const cv::Mat templ = before(templateRect);
        // A flat feature matches everywhere alike: there is nothing to follow.
        cv::Scalar mean;
        cv::Scalar deviation;
        cv::meanStdDev(templ, mean, deviation);
        if (deviation[0] + deviation[1] + deviation[2] < 0.5)
            return false;
        const cv::Mat area = after(searchRect);
        // The values 0 to 5 are OpenCV's own numbers for its matching modes; anything outside is
        // brought to the nearer end.
        const int measure = std::clamp(options.comparisonMethod, 0, 5);
        cv::Mat scores;
        cv::matchTemplate(area, templ, scores, measure);
        double least = 0.0;
        double most = 0.0;
        cv::Point leastAt;
        cv::Point mostAt;
        cv::minMaxLoc(scores, &least, &most, &leastAt, &mostAt);
        // Squared differences are best where they are least, correlations where they are greatest.
        const bool differences = measure == cv::TM_SQDIFF || measure == cv::TM_SQDIFF_NORMED;
        const cv::Point best = differences ? leastAt : mostAt;
        // The error is told on a normalised scale whatever the measure was.
        const cv::Mat found = area(cv::Rect(best, templ.size()));
        // The area has the size of the template, so the result is a single value. A correlation of
        // 0.8 becomes an error of 0.2 and passes the default tolerance of 0.25; 0.7 becomes 0.3
        // and loses the feature.
        cv::Mat error;
        cv::matchTemplate(found, templ, error, differences ? cv::TM_SQDIFF_NORMED : cv::TM_CCOEFF_NORMED);
        float value = error.at<float>(0, 0);
        if (!differences)
            value = std::isfinite(value) ? 1.0f - value : 0.0f;
        if (!std::isfinite(value) || value > options.errorTolerance)
            return false;
        // Adding the shift between the two whole-pixel rectangles keeps the fraction of the
        // centre: 100.4 with a shift of 3 becomes 103.4.
        feature.centre += cv::Point2f(static_cast<float>(searchRect.x + best.x - templateRect.x),
                                      static_cast<float>(searchRect.y + best.y - templateRect.y));
        return true;
    }

    // The inverse of the centre in `FeatureOf`: (1060, 340) on a 1920 by 1080 frame is (100, 200)
    // again.
    Point2 Position(const Feature& feature) const
    {
        return Point2{feature.centre.x - width * 0.5f, height * 0.5f - feature.centre.y};
    }

    // Walks from the first frame in the chosen direction until something ends the run, and returns
    // the reason. The first frame itself is read but not reported.
    FinishReason Work(const std::atomic<bool>& stop, const ProgressCallback& progress) const
    {
        cv::Mat before;
        if (!Read(firstFrame, before))
            return Failed;
        // Working copies, as the run's own features stay at their start values.
        Feature primaryNow = primary;
        Feature secondaryNow = secondary;
        const int step = direction == Backward ? -1 : 1;
        for (int frame = firstFrame + step;; frame += step) {
            // Stop is asked before anything else, so a stop requested on the last frame still ends
            // as stopped.
            if (stop.load())
                return Stopped;
            // Leaving the layer or its media is the normal end; a frame that should exist but
            // cannot be read is a failure.
            if (MediaFrame(frame) < 0)
                return Completed;
            cv::Mat after;
            if (!Read(frame, after))
                return Failed;
            if (!Follow(before, after, primaryNow))
                return FeatureLost;
            // Both features have to be found before the frame is reported, so losing either one
            // ends the run.
            if (hasSecondary && !Follow(before, after, secondaryNow))
                return FeatureLost;
            progress(frame, Position(primaryNow), hasSecondary ? Position(secondaryNow) : Point2{0.0f, 0.0f});
            if (duration == OneFrame)
                return Completed;
            // The new picture becomes the reference of the next step, so each frame is read once.
            before = std::move(after);
        }
    }
};

TrackingActiveObject::TrackingActiveObject(ProgressCallback progress, FinishedCallback finished)
    : m_progress(std::move(progress))
    , m_finished(std::move(finished))
{
}

// Joining here keeps the flags and callbacks alive until the thread has finished using them;
// destroying a joinable `std::thread` would also terminate the program.
TrackingActiveObject::~TrackingActiveObject()
{
    m_stop = true;
    Join();
}

// A thread that has ended by itself is still joinable, so this is needed after a completed run
// too.
void TrackingActiveObject::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Validates from the cheapest test to the start frame and its neighbour, and fills the `Run` as it
// goes. The neighbour is tested so that an accepted run has at least one frame to track.
TrackingActiveObject::StartResult TrackingActiveObject::Start(Direction direction, Duration duration,
                                                              const std::shared_ptr<Project>& project,
                                                              const std::shared_ptr<AssetLayer>& layer, int startFrame,
                                                              const TrackerPtr& tracker, const TrackingOptions& options)
{
    if (!project || !layer || !tracker || !tracker->PrimaryTrackingPoint())
        return NoVideo;
    const auto asset = std::dynamic_pointer_cast<MediaAsset>(project->Assets().GetByID(layer->AssetID()));
    if (!asset)
        return NoVideo;
    auto run = std::make_shared<Run>();
    run->reader = asset->GetReader();
    if (!run->reader || run->reader->Status() != MediaAssetReader::Usable || !run->reader->HasVideo())
        return NoVideo;
    const MediaInfo info = run->reader->Info();
    run->layer = layer;
    // A positive rate set on the asset wins over the rate the reader tells.
    run->mediaRate = asset->FrameRate() > 0.0 ? asset->FrameRate() : info.frameRate;
    const auto shot =
        std::dynamic_pointer_cast<CompositionAsset>(project->Assets().GetByID(layer->ParentCompositionID()));
    // Without a parent composition the media's own rate is used for both.
    run->shotRate = shot ? shot->Settings().FrameRate() : run->mediaRate;
    run->mediaFrameCount = info.frameCount;
    run->width = info.width;
    run->height = info.height;
    if (run->width <= 0 || run->height <= 0)
        return NoVideo;
    if (run->MediaFrame(startFrame) < 0)
        return InvalidStartFrame;
    if (run->MediaFrame(direction == Backward ? startFrame - 1 : startFrame + 1) < 0)
        return InvalidDirection;
    run->firstFrame = startFrame;
    run->direction = direction;
    run->duration = duration;
    run->options = options;
    run->method = tracker->Method();
    const RelativeTime time = layer->GlobalFrameToRelativeTime(layer->StartFrame() + startFrame, project->Assets());
    run->primary = FeatureOf(*tracker->PrimaryTrackingPoint(), time, run->width, run->height);
    const auto& secondary = tracker->SecondaryTrackingPoint();
    // A hidden secondary point is not followed, and progress then passes (0, 0) for it.
    run->hasSecondary = secondary && secondary->IsVisible();
    if (run->hasSecondary)
        run->secondary = FeatureOf(*secondary, time, run->width, run->height);

    // Reached once nothing can refuse the request any more, so a refused start leaves an earlier
    // run going. The flags are set anew after the join: cleared earlier, the old run could miss
    // its stop, and its end could overwrite `m_running`.
    m_stop = true;
    Join();
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, run] {
        const FinishReason reason = run->Work(m_stop, m_progress);
        // Cleared before the callback, so `IsRunning` is already false inside it.
        m_running = false;
        m_finished(reason);
    });
    return Started;
}

// Just sets the flag and does not wait; the loop in `Work` sees it before its next frame.
void TrackingActiveObject::Stop() { m_stop = true; }

} // namespace kesp::ledra
