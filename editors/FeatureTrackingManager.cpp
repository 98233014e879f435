/*
 * Drives the tracking engine for one tracker at a time and turns finished tracks into layer
 * animation. Start stores the model and tracker in the private state, switches on an
 * application-wide event filter and launches the engine, whose callbacks come back as queued
 * signals. The progress slot writes feature positions as keyframes on the tracking points, and the
 * finish slot drops the shared state again. ApplyTransform and ApplyStabilize work later and need
 * no manager: both walk those keyframes with WalkTrack and pass each place to the Set...FromTrack
 * functions. Keyframe writes choose between changing an existing key and inserting a new one, so a
 * frame can be tracked or applied repeatedly.
 */
#include "editors/FeatureTrackingManager.h"

#include "commands/MergePropertyCmd.h"
#include "common/DataUtilities.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QCoreApplication>
#include <QEvent>

#include <boost/variant/get.hpp>

#include <cmath>
#include <vector>

namespace kesp::ui::composition {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kLayerLookupType = 1000;
constexpr int kTrackingPointType = 2401;
constexpr float kDegreesPerRadian = 57.2957763671875f;

// Callers must test the result. Start goes on with a null layer and leaves the verdict to the
// engine, while the progress slot and the two Apply functions simply return.
std::shared_ptr<ledra::AbstractLayer> LayerOf(const CompositionModel& model, const qvtl::QvID& id)
{
    // A damaged project may name something that is not a layer: that reads as no layer.
    try {
        return model.ObjectAs<ledra::AbstractLayer>(id, kLayerLookupType);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

template <class T>
T ValueAs(const ledra::PropertyValue& value)
{
    // The pointer form of boost::get yields null on a type mismatch instead of throwing, so a
    // property holding another type reads as a default-constructed T.
    if (const T* held = boost::get<T>(&value))
        return *held;
    return T();
}

template <class T>
T ValueAt(const ledra::PropertyManager& properties, const char* key, int time)
{
    return ValueAs<T>(properties.ValueAtTime(key, false, time));
}

/// Sets `key` of the object at `time` to `value` as a keyframe: the keyframe there is changed
/// when there is one, otherwise one is added with the list's default temporal type. The
/// commands merge into the edit in progress.
void WriteProperty(const std::shared_ptr<CompositionModel>& model, int dataType, const boost::any& object,
                   const ledra::PropertyManager& properties, const std::string& key, const QString& label, int time,
                   const ledra::PropertyValue& value)
{
    // The test is for a key at exactly this time. With keys at 100 and 200, a write at 100 changes
    // that key and a write at 150 inserts a third one.
    const ledra::KeyFrameList& keys = properties.KeyFrames(key);
    common::AbstractCommand* command = nullptr;
    if (keys.Exists(time))
        command = new common::MergePropertyCmd(model, dataType, object, key, label, time, value);
    else
        command = new common::InsertAndMergePropertyCmd(model, dataType, object, key, label, time, value,
                                                        keys.DefaultTemporalType());
    common::CommonModel::Push(model, command);
}

// The time is the layer's own relative time, not a shot frame. The command's data type is derived
// from the layer's type, so the same call serves every kind of layer passed in.
void WriteLayerProperty(const std::shared_ptr<CompositionModel>& model,
                        const std::shared_ptr<ledra::AbstractLayer>& layer, const std::string& key,
                        const QString& label, int time, const ledra::PropertyValue& value)
{
    WriteProperty(model, common::DataUtilities::LayerDataType(layer->Type()), boost::any(layer), *layer->Properties(),
                  key, label, time, value);
}

/// The tracked place of a point at a keyframe time: its feature position plus its offset.
Point2 TrackedAt(const ledra::TrackingPoint& point, int time)
{
    // Both properties are read at the same time, so an animated offset counts as well: position
    // (10, 4) with offset (2, -1) gives (12, 3).
    const auto& properties = *point.Properties();
    const Point2 position = ValueAt<Point2>(properties, "featurePosition", time);
    const Point2 offset = ValueAt<Point2>(properties, "featureOffset", time);
    return {position.x + offset.x, position.y + offset.y};
}

// A secondary point that exists but is hidden counts as absent, even if it still has keyframes
// from an earlier run. The progress slot and WalkTrack share this test, so recording and applying
// agree on the number of points.
bool IsTwoPoint(const ledra::Tracker& tracker)
{
    return tracker.SecondaryTrackingPoint() && tracker.SecondaryTrackingPoint()->IsVisible();
}

/// The first keyframe time of the primary point at which the secondary point has one too.
bool ReferenceTime(const std::vector<int>& times, const ledra::TrackingPoint& secondary, int& reference)
{
    // With primary times 0, 10, 20 and secondary keys at 10 and 20 the result is 10. Without a
    // common time `reference` is left untouched, so the caller must look at the return value
    // first.
    const ledra::KeyFrameList& keys = secondary.Properties()->KeyFrames("featurePosition");
    for (int time : times) {
        if (keys.Exists(time)) {
            reference = time;
            return true;
        }
    }
    return false;
}

float Length(const Point2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

} // namespace

// State of the current run. The model and tracker are held from Start until the finish slot, which
// keeps both alive while queued callbacks are still to be delivered.
struct FeatureTrackingManager::Private {
    std::unique_ptr<ledra::TrackingActiveObject> engine;
    bool tracking = false;
    // Whether the event filter is installed. It is kept apart from `tracking` because
    // SetTrackingFlags is called before Start sets `tracking`, and it stops the filter from being
    // installed or removed twice.
    bool filtering = false;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<ledra::Tracker> tracker;
};

FeatureTrackingManager::FeatureTrackingManager()
    : d(std::make_unique<Private>())
{
    // Both callbacks run on the engine's thread, so they do nothing but emit. They capture a bare
    // `this`, which is valid only because the destructor destroys the engine first.
    d->engine = std::make_unique<ledra::TrackingActiveObject>(
        [this](int frame, const Point2& primary, const Point2& secondary) {
            emit SignalTrackingProgressCallback(frame, primary, secondary);
        },
        [this](ledra::TrackingActiveObject::FinishReason reason) { emit SignalTrackingFinishedCallback(reason); });
    // Queued connections store copies of their arguments by metatype, looked up by the type names
    // used in the signals. The names registered here therefore have to match the spelling in the
    // signal declarations, the namespace prefix included; a missing one would keep the call from
    // being queued.
    qRegisterMetaType<int>("ledra::FrameNumber");
    qRegisterMetaType<ledra::TrackingActiveObject::FinishReason>("ledra::TrackingActiveObject::FinishReason");
    qRegisterMetaType<ledra::TrackingActiveObject::Direction>("ledra::TrackingActiveObject::Direction");
    qRegisterMetaType<ledra::TrackingActiveObject::Duration>("ledra::TrackingActiveObject::Duration");
    qRegisterMetaType<Point2>("qvtl::matl::QvPoint2_32f");
    // The queued type is spelled out so that the slots run in this object's thread and may touch
    // the model. Calls queued to one receiver from one thread keep their order, so progress
    // emitted before the finish is handled while the model and tracker are still set.
    connect(this, &FeatureTrackingManager::SignalTrackingProgressCallback, this,
            &FeatureTrackingManager::SlotTrackingProgressCallback, Qt::QueuedConnection);
    connect(this, &FeatureTrackingManager::SignalTrackingFinishedCallback, this,
            &FeatureTrackingManager::SlotTrackingFinishedCallback, Qt::QueuedConnection);
}

FeatureTrackingManager::~FeatureTrackingManager()
{
    // The run's thread ends before anything it could call back into goes.
    d->engine.reset();
    // A finish that was queued but not yet delivered is discarded together with this object. The
    // flag is then still true, and the document and the render cache have to be told here that the
    // run is over.
    if (d->tracking)
        SetTrackingFlags(false);
}

bool FeatureTrackingManager::IsTracking() const { return d->tracking; }

// Switches the event filter and the two in-progress marks together. It reaches the document
// through `d->model`, so the model must be stored before the call that turns tracking on and
// released only after the one that turns it off.
void FeatureTrackingManager::SetTrackingFlags(bool tracking)
{
    if (tracking && !d->filtering)
        qApp->installEventFilter(this);
    else if (!tracking && d->filtering)
        qApp->removeEventFilter(this);
    d->filtering = tracking;
    // Without a model or document only the event filter is switched. The renderer is optional too,
    // and without one there is no cache to mark.
    const auto document = d->model ? d->model->Document() : nullptr;
    if (!document)
        return;
    document->SetTrackingInProgress(tracking);
    if (const auto& renderer = document->RenderManager())
        renderer->Cache().SetTrackingInProgress(tracking);
}

ledra::TrackingActiveObject::StartResult FeatureTrackingManager::Start(const std::shared_ptr<CompositionModel>& model,
                                                                       const std::shared_ptr<ledra::Tracker>& tracker,
                                                                       const ledra::TrackingOptions& options,
                                                                       ledra::TrackingActiveObject::Direction direction,
                                                                       ledra::TrackingActiveObject::Duration duration)
{
    // Stored before SetTrackingFlags, which finds the document and the cache through the model.
    d->model = model;
    d->tracker = tracker;
    // A parent that is missing or is not an asset layer gives null here. That is no early exit:
    // the engine receives the null layer and its start result decides.
    const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(LayerOf(*model, tracker->ParentLayerID()));
    // The engine counts frames from the layer's start. With the playhead at 130 and a layer
    // starting at 100 it begins at 30; the progress slot adds the 100 back.
    const int startFrame = model->PlayheadFrame() - (layer ? layer->StartFrame() : 0);
    // The marks and the filter go on before the engine starts, so they already hold when its
    // thread begins to work. A refused start has to undo them below.
    SetTrackingFlags(true);
    d->tracking = true;
    const auto result = d->engine->Start(direction, duration, model->Project(), layer, startFrame, tracker, options);
    if (result != ledra::TrackingActiveObject::Started) {
        SetTrackingFlags(false);
        d->tracking = false;
        return result;
    }
    emit SignalTrackingStarted(direction, duration);
    return result;
}

// Installed on the application object, so it sees events on their way to other objects. Returning
// true swallows the event: the click or key that stops the run does not also press a button or
// trigger a shortcut. The filter stays until the finish slot removes it, so further presses until
// then are swallowed as well. Moves and releases pass through.
bool FeatureTrackingManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ApplicationStateChange: d->engine->Stop(); return true;
    default: return QObject::eventFilter(watched, event);
    }
}

void FeatureTrackingManager::SlotTrackingProgressCallback(ledra::FrameNumber frame, Point2 primaryPoint,
                                                          Point2 secondaryPoint)
{
    // The finish slot clears both pointers, so a progress call that arrives without a run has
    // nothing to write to.
    if (!d->model || !d->tracker)
        return;
    // The layer is looked up again by its identifier for every frame, so a layer that no longer
    // resolves ends the work here instead of being written through a kept pointer.
    const auto layer = LayerOf(*d->model, d->tracker->ParentLayerID());
    if (!layer)
        return;
    // Lives to the end of the slot and so spans the playhead move as well as the keyframe writes.
    common::TimelineModel::ReentrancyGuard guard(d->model);
    // Undoes the subtraction in Start: engine frame 31 on a layer starting at 100 is shot frame
    // 131.
    const int shotFrame = frame + layer->StartFrame();
    d->model->SetPlayheadFrame(shotFrame, false);
    // The keys go at the tracked frame itself, read through the project: a layer read from a
    // project file knows its shot by identifier only.
    const int time = layer->GlobalFrameToRelativeTime(shotFrame, d->model->Project()->Assets());
    WriteFeaturePosition(d->tracker->PrimaryTrackingPoint(), time, primaryPoint);
    PinFeatureOffset(d->tracker->PrimaryTrackingPoint(), time);
    // The engine reports a secondary place in each call, but it is recorded only while a visible
    // second point exists.
    if (IsTwoPoint(*d->tracker)) {
        WriteFeaturePosition(d->tracker->SecondaryTrackingPoint(), time, secondaryPoint);
        PinFeatureOffset(d->tracker->SecondaryTrackingPoint(), time);
    }
}

// Since this goes through WriteProperty, tracking a frame a second time replaces the key there
// instead of adding another.
void FeatureTrackingManager::WriteFeaturePosition(const std::shared_ptr<ledra::TrackingPoint>& point, int time,
                                                  const Point2& value)
{
    WriteProperty(d->model, kTrackingPointType, boost::any(point), *point->Properties(), "featurePosition",
                  tr("Position"), time, ledra::PropertyValue(value));
}

// Turns an offset without keyframes into a single constant key holding its value at the given
// time. Once that key exists, the emptiness test makes the calls for later frames return at once.
// An offset that already has keys is left as it is.
void FeatureTrackingManager::PinFeatureOffset(const std::shared_ptr<ledra::TrackingPoint>& point, int time)
{
    const auto& properties = *point->Properties();
    if (!properties.KeyFrames("featureOffset").IsEmpty())
        return;
    common::CommonModel::Push(
        d->model,
        new common::InsertAndMergePropertyCmd(d->model, kTrackingPointType, boost::any(point), "featureOffset",
                                              tr("Offset"), time, properties.ValueAtTime("featureOffset", false, time),
                                              ledra::KeyFrame::TemporalConstant));
}

void FeatureTrackingManager::SlotTrackingFinishedCallback(ledra::TrackingActiveObject::FinishReason reason)
{
    // Must come before the model is released, because the document and cache marks are cleared
    // through it.
    SetTrackingFlags(false);
    d->model.reset();
    d->tracker.reset();
    d->tracking = false;
    // Emitted last, when the state is already clear: a listener sees IsTracking as false and can
    // start another run from its handler without having that run's model and tracker wiped
    // afterwards.
    emit SignalTrackingEnded(reason);
}

Point3 LayerPointToWorld(const std::shared_ptr<CompositionModel>& model,
                         const std::shared_ptr<ledra::AbstractLayer>& source, int time, const Point3& point)
{
    // A tracked position is already in the layer's own space: origin at the frame's centre, y up.
    const ledra::Matrix4 world =
        source->WorldTransformationAtTime(time, model->Project(), true, true, qvtl::QvID::Null(), true);
    return world.TransformPoint(point);
}

Point3 ProjectToComposition(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, double subFrame,
                            const Point3& point)
{
    if (!composition)
        return point;
    // Rounds to the nearest frame with halves going away from zero: 12.4 gives 12, 12.5 gives 13
    // and -12.5 gives -13. The whole frame only selects the active camera; the camera's own time
    // below still comes from the fractional value.
    const int frame = static_cast<int>(subFrame > 0.0 ? std::floor(subFrame + 0.5) : std::ceil(subFrame - 0.5));
    const auto camera = composition->ActiveCameraLayer(frame);
    if (!camera)
        return point;
    const auto& project = model->Project();
    const int time = camera->GlobalSubFrameToRelativeTime(subFrame, project->Assets());
    const ledra::AudioVideoSettings settings = model->Settings();
    const int width = settings.Width();
    const int height = settings.Height();
    const auto view = glarn::GlarnCamera::Create(width, height, static_cast<float>(settings.PixelAspectRatioValue()),
                                                 camera, project, time);
    // The camera's projection takes eye coordinates: the world point is seen from the camera first.
    const Point3 eye = view->EyeMatrixView().TransformPoint(point);
    const Point3 v = ProjectToViewport(static_cast<unsigned>(view->ImagePlaneWidth()),
                                       static_cast<unsigned>(view->ImagePlaneHeight()), view->ClipEyeMatrix(), eye);
    // Moves the origin from the viewport's corner to the frame's centre. In a 1920 by 1080 shot
    // the viewport point (1060, 540) becomes (100, 0). The depth is passed on unchanged.
    return {v.x - width * 0.5f, v.y - height * 0.5f, v.z};
}

// Expects the point in the source layer's own space, not in world space. The source is evaluated
// at `sourceTime` and the key is written at `destinationTime`; the two differ when the layers have
// different time bases.
void SetPositionFromTrack(const std::shared_ptr<CompositionModel>& model, unsigned options, const Point2& point,
                          const std::shared_ptr<ledra::AbstractLayer>& source,
                          const std::shared_ptr<ledra::AbstractLayer>& destination, int sourceTime, int destinationTime)
{
    const auto& assets = model->Project()->Assets();
    Point3 w = LayerPointToWorld(model, source, sourceTime, {point.x, point.y, 0.0f});
    // Only a 3D plane driving a 2D layer needs the camera, because the 2D layer has no depth for
    // it to act on. In the other combinations the world position is used directly.
    if (source->Dimension() == ledra::LayerDimensions_3DPlane && destination->Dimension() == ledra::LayerDimensions_2D)
        w = ProjectToComposition(model, source->ParentComposition(assets),
                                 source->RelativeTimeToGlobalSubFrame(sourceTime, assets), w);
    // An axis that is not selected keeps the value it has at this time. With only X enabled, a
    // world point (120, 45) and a current position (10, 20) give (120, 20); z is written as 0.
    const Point3 current = ValueAt<Point3>(*destination->Properties(), "position", destinationTime);
    const Point3 position{(options & ledra::Tracker::ApplyPositionX) ? w.x : current.x,
                          (options & ledra::Tracker::ApplyPositionY) ? w.y : current.y, 0.0f};
    WriteLayerProperty(model, destination, "position", FeatureTrackingManager::tr("Position"), destinationTime,
                       ledra::PropertyValue(position));
}

void SetRotationFromTrack(const std::shared_ptr<CompositionModel>& model, const ledra::Tracker& tracker,
                          float referenceAngle, const Point2& primary, const Point2& secondary,
                          const std::shared_ptr<ledra::AbstractLayer>& layer, int time)
{
    const float angle = std::atan2(secondary.y - primary.y, secondary.x - primary.x);
    // The value is measured from the reference frame and replaces the layer's rotation instead of
    // adding to it. If the pair stood at 0 degrees and now stands at 30, a transform tracker
    // writes -30 and the other purposes write 30. At the reference frame itself the result is 0.
    const float turn = tracker.Purpose() == ledra::Tracker::Transform ? referenceAngle - angle : angle - referenceAngle;
    WriteLayerProperty(model, layer, "rotationZ", FeatureTrackingManager::tr("Rotation Z"), time,
                       ledra::PropertyValue(turn * kDegreesPerRadian));
}

void SetScaleFromTrack(const std::shared_ptr<CompositionModel>& model, const ledra::Tracker& tracker,
                       const Point2& reference, const Point2& primary, const Point2& secondary,
                       const std::shared_ptr<ledra::AbstractLayer>& layer, int time)
{
    const ledra::Scale3D current = ValueAt<ledra::Scale3D>(*layer->Properties(), "scale", time);
    const float length = Length({secondary.x - primary.x, secondary.y - primary.y});
    const float referenceLength = Length(reference);
    // With a reference distance of 100 and a current one of 150, a transform tracker writes 150
    // percent, while the other purposes write the inverse, about 66.7 percent. A divisor of zero,
    // where two points coincide, gives 100 percent instead of an infinite scale.
    float ratio = 1.0f;
    if (tracker.Purpose() == ledra::Tracker::Transform)
        ratio = referenceLength > 0.0f ? length / referenceLength : 1.0f;
    else
        ratio = length > 0.0f ? referenceLength / length : 1.0f;
    const double percent = static_cast<double>(ratio * 100.0f);
    // The ratio goes to x and y alike; z keeps its current value, since two points in a plane say
    // nothing about depth.
    WriteLayerProperty(model, layer, "scale", FeatureTrackingManager::tr("Scale"), time,
                       ledra::PropertyValue(ledra::Scale3D(percent, percent, current.z)));
}

void SetAnchorPointFromTrack(const std::shared_ptr<CompositionModel>& model, unsigned options, const Point2& point,
                             const std::shared_ptr<ledra::AbstractLayer>& layer, float pixelAspect, int time)
{
    const Point3 current = ValueAt<Point3>(*layer->Properties(), "anchorPoint", time);
    // Only x is stretched by the pixel aspect: a tracked x of 50 at an aspect of 2 becomes 100.
    // Unselected axes and z keep their value at this time.
    const Point3 anchor{(options & ledra::Tracker::ApplyPositionX) ? point.x * pixelAspect : current.x,
                        (options & ledra::Tracker::ApplyPositionY) ? point.y : current.y, current.z};
    WriteLayerProperty(model, layer, "anchorPoint", FeatureTrackingManager::tr("Anchor Point"), time,
                       ledra::PropertyValue(anchor));
}

namespace {

/// Walks the tracked frames of a tracker. One point: every keyframe time of the primary point,
/// `each(time, p, nullptr)`. Two points: `reference(p0, s0)` at the first time both points were
/// tracked, then `each(time, p, &s)` at every time from there on where both were. The places
/// are feature positions plus offsets. Nothing without tracked positions or a common time.
template <class Reference, class Each>
void WalkTrack(const ledra::Tracker& tracker, Reference&& reference, Each&& each)
{
    const auto& primary = *tracker.PrimaryTrackingPoint();
    // The primary point's position keys set the pace; keys that only the secondary point has are
    // not visited.
    const std::vector<int> times = primary.Properties()->KeyFrames("featurePosition").Locations();
    if (!IsTwoPoint(tracker)) {
        for (int time : times)
            each(time, TrackedAt(primary, time), nullptr);
        return;
    }
    const auto& secondary = *tracker.SecondaryTrackingPoint();
    int first = 0;
    if (!ReferenceTime(times, secondary, first))
        return;
    // Called before the first `each`, so the callbacks can rely on a filled reference pair.
    reference(first, TrackedAt(primary, first), TrackedAt(secondary, first));
    const ledra::KeyFrameList& secondaryKeys = secondary.Properties()->KeyFrames("featurePosition");
    for (int time : times) {
        // With primary keys at 0, 10, 20 and 30 and secondary keys at 10 and 30, the reference is
        // 10 and `each` runs at 10 and 30. The reference time is visited too and yields no turn
        // and a scale of 100 percent.
        if (time < first || !secondaryKeys.Exists(time))
            continue;
        const Point2 s = TrackedAt(secondary, time);
        each(time, TrackedAt(primary, time), &s);
    }
}

/// The vector from the first to the second point at the reference time, and its angle.
struct ReferencePair {
    Point2 vector{0.0f, 0.0f};
    float angle = 0.0f;

    void Set(const Point2& p, const Point2& s)
    {
        vector = {s.x - p.x, s.y - p.y};
        angle = std::atan2(vector.y, vector.x);
    }
};

// True if either axis is selected; the setters then decide axis by axis what to overwrite.
bool WritesPosition(unsigned options)
{
    return options & (ledra::Tracker::ApplyPositionX | ledra::Tracker::ApplyPositionY);
}

} // namespace

void ApplyTransform(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Tracker>& tracker)
{
    const auto destination = LayerOf(*model, tracker->DestinationLayerID());
    const auto source = LayerOf(*model, tracker->ParentLayerID());
    if (!destination || !source)
        return;
    const unsigned options = tracker->TransformationOptions();
    const auto& assets = model->Project()->Assets();
    // A 3D plane driving a 2D layer: rotation and scale are measured in world space.
    const bool flatten =
        source->Dimension() == ledra::LayerDimensions_3DPlane && destination->Dimension() == ledra::LayerDimensions_2D;
    // Identity unless a 3D plane drives a 2D layer. The reference pair and the later pairs must
    // both go through it, otherwise their angles and lengths would be measured in different
    // spaces.
    const auto toWorld = [&](const Point2& p, int time) {
        if (!flatten)
            return p;
        const Point3 w = LayerPointToWorld(model, source, time, {p.x, p.y, 0.0f});
        return Point2{w.x, w.y};
    };
    ReferencePair reference;
    WalkTrack(
        *tracker,
        [&](int time, const Point2& p, const Point2& s) { reference.Set(toWorld(p, time), toWorld(s, time)); },
        [&](int time, const Point2& p, const Point2* s) {
            // The tracker's key times belong to the source layer, so they are converted before
            // anything is written to the destination.
            const int k = source->RelativeTimeToLayerRelativeTime(time, *destination, assets);
            // Gets the untransformed point, because SetPositionFromTrack does its own conversion
            // to world space and would otherwise apply it twice.
            if (WritesPosition(options))
                SetPositionFromTrack(model, options, p, source, destination, time, k);
            // A single point has no direction and no length to compare, so rotation and scale end
            // here.
            if (!s)
                return;
            const Point2 pr = toWorld(p, time);
            const Point2 sr = toWorld(*s, time);
            if (options & ledra::Tracker::ApplyRotation)
                SetRotationFromTrack(model, *tracker, reference.angle, pr, sr, destination, k);
            if (options & ledra::Tracker::ApplyScale)
                SetScaleFromTrack(model, *tracker, reference.vector, pr, sr, destination, k);
        });
}

void ApplyStabilize(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Tracker>& tracker)
{
    const auto layer = LayerOf(*model, tracker->ParentLayerID());
    if (!layer)
        return;
    const unsigned options = tracker->TransformationOptions();
    // Stays at 1 for layers that are not asset layers and when the asset cannot be found. The type
    // test is also what makes the static cast below valid.
    float aspect = 1.0f;
    if (layer->Type() == ledra::LayerType_Asset) {
        const auto asset =
            model->Project()->Assets().GetByID(std::static_pointer_cast<ledra::AssetLayer>(layer)->AssetID());
        if (asset)
            aspect = static_cast<float>(asset->PixelAspectRatioValue());
    }
    ReferencePair reference;
    // The points stay in the layer's own space and the key times are used unconverted, because the
    // layer that was tracked is also the one being written.
    WalkTrack(
        *tracker, [&](int, const Point2& p, const Point2& s) { reference.Set(p, s); },
        [&](int time, const Point2& p, const Point2* s) {
            if (WritesPosition(options))
                SetAnchorPointFromTrack(model, options, p, layer, aspect, time);
            if (!s)
                return;
            if (options & ledra::Tracker::ApplyRotation)
                SetRotationFromTrack(model, *tracker, reference.angle, p, *s, layer, time);
            if (options & ledra::Tracker::ApplyScale)
                SetScaleFromTrack(model, *tracker, reference.vector, p, *s, layer, time);
        });
}

} // namespace kesp::ui::composition
