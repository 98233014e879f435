/*
 * Draws the path of an object's animated position and puts point controls on the key frames around
 * the playhead. Rebuild picks a window of key-frame times, stores it in m_windowTimes and takes
 * the children from a cache of recently used points. paintOverlay later samples the path over
 * those stored times, so it shows the window that Rebuild last chose. Time, parent, position and
 * limit changes lead back to Rebuild, while a selection change only refreshes the points' flags.
 * With behaviour effects enabled, a second path is sampled at fixed steps around the playhead and
 * drawn over the first.
 */
#include "viewer/controls/MotionPathControl.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MotionPathPointControl.h"
#include "viewer/controls/MotionPathSampler.h"

#include <QPainter>

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace kesp::ui::viewer {

namespace {

constexpr int kFieldSequenceTime = 1203;
constexpr int kFieldCompositionTime = 2609;
constexpr int kFieldParentLayer = 3004;
constexpr int kDefaultMaxKeyFrames = 100;
// Reach and step together bound the work of one paint: 30000 to each side in steps of 500 is at
// most 60000 / 500 + 1 = 121 sample times.
constexpr int kBehaviorReachMs = 30000;
constexpr int kBehaviorStepMs = 500;

// Null entries are skipped, and an empty list counts as not enabled.
template <typename List>
bool AnyEnabled(const List& effects)
{
    for (const auto& effect : effects) {
        if (effect && effect->Enabled())
            return true;
    }
    return false;
}

void StrokePath(QPainter& painter, const QPainterPath& path, const QColor& color, Qt::PenStyle style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Starts from the painter's current pen, so the width and caps set by the caller carry over;
    // only colour and style are replaced.
    QPen pen = painter.pen();
    pen.setColor(color);
    pen.setStyle(style);
    painter.setPen(pen);
    painter.drawPath(path);
    // A dark shadow one pixel right and down.
    pen.setColor(QColor(0, 0, 0, 128));
    painter.setPen(pen);
    // Shifted only after the first stroke, so that just the shadow moves. The restore below undoes
    // the shift along with the pen, and the next path starts unshifted.
    painter.translate(1, 1);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

// Up to count entries before time, then the entry at time and up to count after it. The times must
// be sorted, as both searches are binary. For 0, 10, 20, 30, 40 with time 20 and count 1, the
// first part gives 10 and the second 20, 30.
std::vector<int> KeyFrameWindow(const std::vector<int>& times, int time, int count)
{
    std::vector<int> result;
    if (times.empty())
        return result;
    // A negative count would move begin past stop and end before first; as 0 it leaves just the
    // entry at time.
    count = std::max(count, 0);
    const auto first = std::lower_bound(times.begin(), times.end(), time);
    // Before: from the last entry equal to time (or the first one after it), walking back.
    auto last = std::upper_bound(times.begin(), times.end(), time);
    auto stop = last != first ? last - 1 : first;
    const auto begin = stop - std::min<std::ptrdiff_t>(count, stop - times.begin());
    result.assign(begin, stop);
    // One more than count, because this half also holds the entry at time itself.
    const auto end = first + std::min<std::ptrdiff_t>(count + 1, times.end() - first);
    result.insert(result.end(), first, end);
    return result;
}

// Looks at the layer and then up its parents, since a behaviour on a parent moves the child too.
// The set of visited layers ends the walk if the parent links form a loop.
bool HasEnabledBehaviorEffect(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    std::set<const ledra::AbstractLayer*> seen;
    for (auto current = layer; current && seen.insert(current.get()).second; current = current->ParentLayer()) {
        if (AnyEnabled(current->BehaviorDazezov()))
            return true;
    }
    return false;
}

MotionPathControl::MotionPathControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager)
    : QObject(nullptr)
    , Control(manager, object, object->ID(), object->DataType(), 1044, 618)
{
    // The path follows its object while another control drags it.
    SetFollowsDrags(true);
    m_maxKeyFrames = common::KespUserPref::MotionPathKeyFrames();
    // The cache holds twice the per-side limit, as the window reaches to both sides of the
    // playhead: a limit of 100 gives room for 200 points.
    SetCapacity(2 * static_cast<std::size_t>(m_maxKeyFrames));
    const auto proxy = manager ? manager->Proxy() : nullptr;
    const auto model = proxy ? proxy->Model() : nullptr;
    // Passing this as the context object makes Qt drop the connection when the control is
    // destroyed, so the lambda cannot run on a dead control.
    if (const auto document = model ? model->Document() : nullptr)
        connect(&document->UserPref(), &common::KespUserPref::MotionPathMaxKeyFramesWasChanged, this,
                [this](int32_t count) { SetMaxKeyFrames(count); });
}

MotionPathControl::~MotionPathControl()
{
    // The children are removed while the manager still knows them.
    RemoveAllChildren();
}

void MotionPathControl::SetMaxKeyFrames(int count)
{
    // A count out of range falls back to the default instead of the nearest bound: 0 and 1001 both
    // become 100.
    m_maxKeyFrames = count >= 1 && count <= 1000 ? count : kDefaultMaxKeyFrames;
    SetCapacity(2 * static_cast<std::size_t>(m_maxKeyFrames));
    Rebuild();
}

void MotionPathControl::SetCapacity(std::size_t capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    Trim();
}

void MotionPathControl::Trim()
{
    // A dropped control that is still a child lives until the children are removed.
    while (m_cache.size() > m_capacity) {
        // The front of m_order is the point unused for longest. It must leave the map first,
        // because its id is read from the list node that the next line destroys.
        m_cache.erase(m_order.front());
        m_order.pop_front();
    }
}

// Reusing a point keeps the same control object for a key frame across rebuilds. Map and list hold
// the same ids, and each map entry stores the iterator of its list node.
std::shared_ptr<MotionPathPointControl> MotionPathControl::CachedPoint(const std::shared_ptr<ledra::KeyFrame>& keyFrame)
{
    const qvtl::QvID& id = keyFrame->ID();
    auto it = m_cache.find(id);
    if (it != m_cache.end()) {
        // Moves the node to the recently used end. Splicing keeps iterators valid, so the one
        // stored in the map needs no update.
        m_order.splice(m_order.end(), m_order, it->second.second);
        return it->second.first;
    }
    auto point = std::make_shared<MotionPathPointControl>(Object(), Manager(), keyFrame);
    // The list comes first because the map entry needs the iterator of the new node.
    m_order.push_back(id);
    m_cache.emplace(id, std::make_pair(point, std::prev(m_order.end())));
    Trim();
    return point;
}

void MotionPathControl::Rebuild()
{
    // Done before any of the tests, so each early return below leaves the control without points.
    RemoveAllChildren();
    if (!isSelected())
        return;
    const auto properties = Object() ? Object()->Properties() : nullptr;
    const char* name = Object() ? Object()->PositionPropertyName() : nullptr;
    if (!properties || !name || !Animation() || properties->IsStatic(name))
        return;
    const ledra::KeyFrameList& list = properties->KeyFrames(name);
    const auto nearest = list.NearestToTime(Animation()->currentTime());
    if (!nearest)
        return;
    // The window is centred on the key frame nearest the playhead, not on the playhead itself, so
    // its middle is an existing key frame.
    m_windowTimes = KeyFrameWindow(list.Locations(), nearest->Time(), m_maxKeyFrames);
    if (m_windowTimes.empty())
        return;
    const auto proxy = TimelineProxy();
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    const auto selected =
        timeline ? common::TimelineSelection::KeyFrames(*timeline) : std::set<std::shared_ptr<ledra::KeyFrame>>();
    for (int time : m_windowTimes) {
        const auto keyFrame = list.At(time);
        if (!keyFrame)
            continue;
        const auto point = CachedPoint(keyFrame);
        // A cached point still carries the flag from its last use, so the flag is set anew in both
        // directions.
        point->setSelected(selected.count(keyFrame) != 0);
        AddChild(point);
    }
}

void MotionPathControl::setActive(bool active)
{
    Control::setActive(active);
    Rebuild();
}

void MotionPathControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // A moved playhead can change the nearest key frame and with it the window.
    if (message.field == kFieldSequenceTime || message.field == kFieldCompositionTime) {
        Rebuild();
        return;
    }
    if (message.field != kFieldParentLayer)
        return;
    // The changed layer is taken from the message's object if it holds one, else from its id. The
    // pointer form of any_cast gives null on another type instead of throwing.
    qvtl::QvID layerId = message.id;
    if (const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&message.object); layer && *layer)
        layerId = (*layer)->ID();
    if (layerId == ObjectId())
        Rebuild();
}

void MotionPathControl::onPropertyChange(const common::PropertyChangeMsg& message)
{
    const char* name = Object() ? Object()->PositionPropertyName() : nullptr;
    if (message.id == ObjectId() && name && message.property == name)
        Rebuild();
}

void MotionPathControl::updateSelection()
{
    Control::updateSelection();
    SyncPointSelection();
}

// Updates the present children without rebuilding them. Without a timeline the flags stay as they
// are, and a point whose key frame is gone becomes unselected.
void MotionPathControl::SyncPointSelection()
{
    const auto proxy = TimelineProxy();
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    if (!timeline)
        return;
    const auto selected = common::TimelineSelection::KeyFrames(*timeline);
    for (const auto& child : Children()) {
        if (auto point = std::dynamic_pointer_cast<MotionPathPointControl>(child)) {
            const auto keyFrame = point->KeyFrame();
            point->setSelected(keyFrame && selected.count(keyFrame) != 0);
        }
    }
}

bool MotionPathControl::HasBehaviors() const
{
    if (!Object())
        return false;
    const auto& object = Object()->GetObject();
    if (const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&object))
        return HasEnabledBehaviorEffect(*layer);
    // An instance has no behaviours of its own here; those of the layer that owns it, and of that
    // layer's parents, decide.
    if (const auto* instance = std::get_if<std::shared_ptr<ledra::Model3DAssetInstance>>(&object)) {
        const auto proxy = TimelineProxy();
        const auto model = proxy ? proxy->Model() : nullptr;
        if (!model || !*instance)
            return false;
        const boost::any found = model->Object((*instance)->ParentLayerID(), 1000);
        const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&found);
        return layer && HasEnabledBehaviorEffect(*layer);
    }
    // A sequence clip is judged by its own effects alone, with no walk up through parents.
    if (const auto* clip = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&object))
        return *clip && AnyEnabled((*clip)->BehaviorDazezov());
    return false;
}

// Steps through the object's length around the playhead h. For h = 45200 and length 60000, first
// is 15200 and last 60000, giving 15200, 15700 and so on to 59700. Up to h = 30000 the samples
// start at 0. The result is empty when last falls before first.
std::vector<int> MotionPathControl::BehaviorSampleTimes() const
{
    std::vector<int> times;
    const auto proxy = TimelineProxy();
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    if (!timeline || !Animation())
        return times;
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(timeline->Settings().FrameRate());
    const int h = Animation()->currentTime();
    const int length =
        static_cast<int>(std::lround((Animation()->endFrame() - Animation()->startFrame()) * msPerFrame));
    const int first = h <= kBehaviorReachMs ? 0 : h - kBehaviorReachMs;
    // Integer division rounds the end down to a whole step: a length of 20250 ends at 20000.
    const int last = std::min(h + kBehaviorReachMs, length) / kBehaviorStepMs * kBehaviorStepMs;
    times.reserve(1000);
    for (int t = first; t <= last; t += kBehaviorStepMs)
        times.push_back(t);
    return times;
}

// Gives null for fewer than two times, as there is no span to sample. Object() must exist;
// paintOverlay makes sure of it by calling only when the object has behaviours or an animated
// position.
std::unique_ptr<MotionPathSampler> MotionPathControl::SamplePath(const std::shared_ptr<glarn::GlarnCamera>& camera,
                                                                 const std::vector<int>& times, bool sampled) const
{
    if (times.size() < 2)
        return nullptr;
    const auto proxy = TimelineProxy();
    if (!proxy)
        return nullptr;
    MotionPathSampler::Context context;
    context.camera = camera;
    const ViewMapping mapping = MakeViewMapping();
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    // Divides by the pixel ratio so that points come out in the painter's logical units. The
    // lambda captures this, so the sampler must not outlive the control.
    context.toView = [this, mapping, ratio](const Point3& world) {
        const QPointF device = ObjectToView(world, mapping);
        return QPointF(device.x() / ratio, device.y() / ratio);
    };
    context.animation = Animation();
    context.properties = Object()->Properties();
    context.positionName = Object()->PositionPropertyName();
    context.kind = ObjectKind();
    context.viewWidth = proxy->WidgetWidth();
    context.viewHeight = proxy->WidgetHeight();
    auto sampler = std::make_unique<MotionPathSampler>(std::move(context), sampled);
    // Each neighbouring pair is one span, so three times give two calls.
    for (std::size_t i = 0; i + 1 < times.size(); ++i)
        sampler->Subdivide(times[i], times[i + 1], 0);
    return sampler;
}

std::unique_ptr<MotionPathSampler> MotionPathControl::SampleKeyFramePath(
    const std::shared_ptr<glarn::GlarnCamera>& camera) const
{
    return SamplePath(camera, m_windowTimes, false);
}

std::unique_ptr<MotionPathSampler> MotionPathControl::SampleBehaviorPath(
    const std::shared_ptr<glarn::GlarnCamera>& camera) const
{
    return SamplePath(camera, BehaviorSampleTimes(), true);
}

void MotionPathControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                     const Matrix4d&)
{
    const bool behaviors = HasBehaviors();
    const auto properties = Object() ? Object()->Properties() : nullptr;
    const char* name = Object() ? Object()->PositionPropertyName() : nullptr;
    const bool animated = properties && name && !properties->IsStatic(name);
    // A static position still gets a path when behaviours are enabled, since they can move the
    // object without key frames.
    if (!behaviors && (!animated || m_windowTimes.empty()))
        return;
    // Drawn first, so the behaviour path lies on top. Beside that path the key-frame path is
    // dashed and fainter, with alpha 64 instead of 128.
    if (animated) {
        const auto keyFrames = SampleKeyFramePath(camera);
        if (keyFrames && !keyFrames->Samples().empty())
            StrokePath(painter, keyFrames->Path(), behaviors ? QColor(255, 255, 255, 64) : QColor(255, 255, 255, 128),
                       behaviors ? Qt::DashLine : Qt::SolidLine);
    }
    if (behaviors) {
        const auto simulated = SampleBehaviorPath(camera);
        if (simulated && !simulated->Samples().empty())
            StrokePath(painter, simulated->Path(), QColor(0, 255, 0, 128), Qt::SolidLine);
    }
}

} // namespace kesp::ui::viewer
