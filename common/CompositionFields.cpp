#include "common/CompositionFields.h"

#include "common/FieldTable.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QtGlobal>

namespace kesp::ui::common {

namespace {

using namespace kesp::ledra;

const FieldTable<KeyFrame>& KeyFrameTable()
{
    static const FieldTable<KeyFrame> table = [] {
        using Temporal = KeyFrame::TemporalControlPoint;
        using Spatial = KeyFrame::SpatialControlPoint;
        FieldTable<KeyFrame> t;
        // The whole variant, stored with whatever alternative it holds.
        t.Add<PropertyValue>(4001, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Value"),
                             [](KeyFrame& k) { return k.Value(); },
                             [](KeyFrame& k, const PropertyValue& v) { k.SetValue(v); });
        t.Add<Temporal>(4002, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Incoming Control Point"),
                        [](KeyFrame& k) { return k.TemporalIncomingControlPoint(); },
                        [](KeyFrame& k, const Temporal& v) { k.SetTemporalIncomingControlPoint(v); });
        t.Add<Temporal>(4003, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Outgoing Control Point"),
                        [](KeyFrame& k) { return k.TemporalOutgoingControlPoint(); },
                        [](KeyFrame& k, const Temporal& v) { k.SetTemporalOutgoingControlPoint(v); });
        t.Add<KeyFrame::KeyFrameTemporalType>(
            4004, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Type"), [](KeyFrame& k) { return k.TemporalType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameTemporalType v) { k.SetTemporalType(v); });
        t.Add<bool>(4005, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Control Points Locked"),
                    [](KeyFrame& k) { return k.AreTemporalControlPointsLocked(); },
                    [](KeyFrame& k, bool v) { k.SetTemporalControlPointsLocked(v); });
        t.Add<KeyFrame::KeyFrameSpatialType>(
            4006, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Type"),
            [](KeyFrame& k) { return k.SpatialType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameSpatialType v) { k.SetSpatialType(v); });
        t.Add<bool>(4007, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Control Points Locked"),
                    [](KeyFrame& k) { return k.AreSpatialControlPointsLocked(); },
                    [](KeyFrame& k, bool v) { k.SetSpatialControlPointsLocked(v); });
        t.Add<Spatial>(4008, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Incoming Control Point"),
                       [](KeyFrame& k) { return k.SpatialIncomingControlPoint(); },
                       [](KeyFrame& k, const Spatial& v) { k.SetSpatialIncomingControlPoint(v); });
        t.Add<Spatial>(4009, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Outgoing Control Point"),
                       [](KeyFrame& k) { return k.SpatialOutgoingControlPoint(); },
                       [](KeyFrame& k, const Spatial& v) { k.SetSpatialOutgoingControlPoint(v); });
        return t;
    }();
    return table;
}

} // namespace

bool CompositionFields::Handles(int type)
{
    switch (type) {
    case 2300:
        return true;
    default:
        return false;
    }
}

boost::any CompositionFields::Get(int type, const boost::any& object, int field)
{
    switch (type) {
    case 2300: return KeyFrameTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* CompositionFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    switch (type) {
    case 2300: return KeyFrameTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
