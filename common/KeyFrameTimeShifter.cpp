/*
 * Moves key-frame times by an offset in milliseconds, walking an object and its children and
 * handing each property worth shifting to Shift. The calls of one drag are tied together by
 * m_starts: a preview records a key frame's time before first moving it, and later previews and
 * the commit count from that record. A commit turns the records into moves and drops them, while
 * the property's own key frames stay where the last preview put them. The key frames of path
 * points are instead put straight back.
 */
#include "common/KeyFrameTimeShifter.h"

#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kesp::ui::common {

std::vector<KeyFrameMove> KeyFrameTimeShifter::ShiftObjectKeyFrames(const qvtl::QvID& objectId, int offset, Mode mode)
{
    const std::shared_ptr<TimelineModel> model(m_model);
    std::vector<KeyFrameMove> moves;
    const auto row = model->Rows().FindByID(objectId);
    if (!row)
        return moves;
    boost::any object = model->Object(objectId, row->Kind());
    DataUtilities::ForEachChild(
        row->Kind(), object,
        [&](DataType kind, boost::any& each, const std::shared_ptr<ledra::PropertyManager>& properties) {
            if (!properties)
                return;
            // Only a property with key frames, or a mask's path (whose points carry their own),
            // has anything to shift: the others are passed over in place, without a copy of
            // their names or a look-up of the object for each (a layer holds over a hundred).
            std::vector<std::string> names;
            properties->ForEachProperty(
                [&](std::string_view name, int, const ledra::PropertyValue&, const ledra::KeyFrameList& keyFrames) {
                    if (!keyFrames.IsEmpty() || (kind == TypeMask && name == "motionPath"))
                        names.emplace_back(name);
                });
            if (names.empty())
                return;
            const qvtl::QvID id = DataUtilities::ObjectID(kind, each);
            for (const std::string& name : names)
                Shift(model, kind, id, name, offset, mode, moves);
        });
    return moves;
}

void KeyFrameTimeShifter::Shift(const std::shared_ptr<TimelineModel>& model, int kind, const qvtl::QvID& objectId,
                                const std::string& name, int offset, Mode mode, std::vector<KeyFrameMove>& moves)
{
    const boost::any object = model->Object(objectId, kind);
    if (const auto path = PathOfProperty(kind, object, name)) {
        // Preview: the points follow; commit: they go back, and the commands of the path's
        // keyframe moves move them again, undoably.
        for (const auto& point : path->Points())
            ShiftPathPointKeyFrames(*point, mode == Mode::Preview ? offset : 0);
    }
    // A path property does not end here: key frames in its own list are still shifted below, apart
    // from those of its points.
    const auto properties = DataUtilities::PropertyManager(kind, object);
    if (!properties || properties->IsStatic(name))
        return;
    ledra::KeyFrameList& keys = properties->KeyFrames(name);
    if (!keys.AreTimesRelative())
        return;
    const double rate = model->Settings().FrameRate();
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(rate);
    for (const qvtl::QvID& id : keys.Identifiers()) {
        // After a first preview the key's current time already includes an offset, so the recorded
        // time takes precedence. Rounding aside, a key at 1000 previewed at +40 and then at +100
        // lands on 1100, not 1140.
        const auto found = m_starts.find(id);
        const int start = found != m_starts.end() ? found->second : keys.GetByID(id)->Time();
        const int time = ShiftedTime(start, offset, rate, msPerFrame);
        if (mode == Mode::Preview) {
            // An existing record is not overwritten by emplace, so the time from before the first
            // preview survives every later one.
            m_starts.emplace(id, start);
            keys.Move(id, time);
        } else {
            // Nothing moves here; the move runs from the time before the drag to the shifted one,
            // even though the key may currently sit at a previewed time. Without an earlier
            // preview, the current time serves as the start.
            moves.push_back(KeyFrameMove{kind, object, name, id, time, start});
            m_starts.erase(id);
        }
    }
}

void KeyFrameTimeShifter::ShiftPathPointKeyFrames(const ledra::PathPoint& point, int offset)
{
    ledra::PropertyManager& properties = *point.Properties();
    std::vector<std::string> animated;
    properties.ForEachProperty(
        [&animated](std::string_view name, int, const ledra::PropertyValue&, const ledra::KeyFrameList& keyFrames) {
            if (!keyFrames.IsEmpty())
                animated.emplace_back(name);
        });
    for (const std::string& name : animated) {
        ledra::KeyFrameList& keys = properties.KeyFrames(name);
        for (const qvtl::QvID& id : keys.Identifiers()) {
            const auto found = m_starts.find(id);
            const int start = found != m_starts.end() ? found->second : keys.GetByID(id)->Time();
            keys.Move(id, start + offset);
            // At offset 0 the move above has just restored the start time, so the record can go;
            // the next shift then takes the key's current time as its new start.
            if (offset == 0)
                m_starts.erase(id);
            else
                m_starts.emplace(id, start);
        }
    }
}

int KeyFrameTimeShifter::ShiftedTime(int start, int offset, double frameRate, double msPerFrame)
{
    const int time = start + offset;
    // With 40 ms frames and an offset of 50, a key at 80 is on the grid, so 130 is rounded to 120;
    // a key at 90 is off it and goes to exactly 140.
    return start == QuantizeToFrame(start, frameRate, msPerFrame) ? QuantizeToFrame(time, frameRate, msPerFrame) : time;
}

int KeyFrameTimeShifter::QuantizeToFrame(int ms, double frameRate, double msPerFrame)
{
    // Without a positive rate and frame length there is no grid to round to, and the division
    // below would be meaningless. The time comes back unchanged, so ShiftedTime then adds the
    // plain offset.
    if (msPerFrame <= 0.0 || frameRate <= 0.0)
        return ms;
    // Halves round away from zero: at 40 ms per frame, 100 ms is 2.5 frames and becomes frame 3.
    const auto frame = static_cast<ledra::FrameNumber>(std::round(ms / msPerFrame));
    ledra::KespTime time(frameRate, 0);
    time.SetFrame(frame);
    return time.Milliseconds();
}

} // namespace kesp::ui::common
