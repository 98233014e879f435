#include "common/CompositionFields.h"

#include "common/FieldTable.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/tracking/Tracker.h"

#include <QtGlobal>

#include <string>

namespace kesp::ui::common {

namespace {

using namespace kesp::ledra;

template <typename Derived>
Derived& As(AbstractLayer& layer)
{
    return static_cast<Derived&>(layer);
}

FieldTable<AbstractLayer> CommonLayerRows()
{
    FieldTable<AbstractLayer> t;
    t.Add<std::wstring>(
        3000, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Name"), [](AbstractLayer& l) { return l.Name(); },
        [](AbstractLayer& l, const std::wstring& v) { l.SetName(v); });
    t.Add<bool>(
        3001, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Visibility"),
        [](AbstractLayer& l) { return l.IsVisible(); }, [](AbstractLayer& l, bool v) { l.SetVisible(v); });
    t.Add<bool>(
        3002, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Muting"), [](AbstractLayer& l) { return l.IsMuted(); },
        [](AbstractLayer& l, bool v) { l.SetMuted(v); });
    t.AddReadOnly<qvtl::QvID>(3004, [](AbstractLayer& l) { return l.ParentLayerID(); });
    t.Add<int>(
        3005, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Start"), [](AbstractLayer& l) { return l.StartFrame(); },
        [](AbstractLayer& l, int v) { l.SetStartFrame(v); });
    t.Add<int>(
        3006, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer End"), [](AbstractLayer& l) { return l.EndFrame(); },
        [](AbstractLayer& l, int v) { l.SetEndFrame(v); });
    t.Add<LayerDimensions>(
        3007, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Dimensions"),
        [](AbstractLayer& l) { return l.Dimension(); }, [](AbstractLayer& l, LayerDimensions v) { l.SetDimension(v); });
    t.Add<bool>(
        3008, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Motion Blur"),
        [](AbstractLayer& l) { return l.IsMotionBlurEnabled(); }, [](AbstractLayer& l, bool v) { l.SetMotionBlur(v); });
    t.Add<Blend>(
        3009, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Blend Mode"),
        [](AbstractLayer& l) { return l.BlendMode(); }, [](AbstractLayer& l, Blend v) { l.SetBlendMode(v); });
    t.Add<AutoOrient>(
        3011, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment"),
        [](AbstractLayer& l) { return l.AutoOrientation(); },
        [](AbstractLayer& l, AutoOrient v) { l.SetAutoOrientation(v); });
    t.Add<AutoOrientPathAxis>(
        3012, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment Axis"),
        [](AbstractLayer& l) { return l.AutoOrientationAxis(); },
        [](AbstractLayer& l, AutoOrientPathAxis v) { l.SetAutoOrientationAxis(v); });
    t.Add<qvtl::QvID>(
        3013, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment Layer"),
        [](AbstractLayer& l) { return l.AutoOrientationLayerID(); },
        [](AbstractLayer& l, const qvtl::QvID& v) { l.SetAutoOrientationLayerID(v); });
    t.Add<LabelNumber>(
        3014, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Label"), [](AbstractLayer& l) { return l.Label(); },
        [](AbstractLayer& l, LabelNumber v) { l.SetLabel(v); });
    return t;
}

const FieldTable<AbstractLayer>& AssetLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            3050, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Use Proxy Media"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).UseProxyMedia(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetUseProxyMedia(v); });
        t.Add<bool>(
            3100, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Promote Lights"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).PromoteLights(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetPromoteLights(v); });
        t.Add<int>(
            3102, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Start"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).InstanceStart(); },
            [](AbstractLayer& l, int v) { As<AssetLayer>(l).SetInstanceStart(v); });
        t.Add<bool>(
            3103, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<bool>(
            3105, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Show Waveform"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).WaveformIsVisible(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetWaveformIsVisible(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& Effect3DLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            9800, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Effect Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<Effect3DLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<Effect3DLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<qvtl::QvID>(
            9801, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Effect Layer Depth Layer"),
            [](AbstractLayer& l) { return As<Effect3DLayer>(l).DepthLayerID(); },
            [](AbstractLayer& l, const qvtl::QvID& v) { As<Effect3DLayer>(l).SetDepthLayer(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& CameraLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            3201, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Depth of Field"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).HasDepthOfField(); },
            [](AbstractLayer& l, bool v) { As<CameraLayer>(l).SetDepthOfField(v); });
        t.Add<float>(
            3202, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Near Clip Distance"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).NearClip(); },
            [](AbstractLayer& l, float v) { As<CameraLayer>(l).SetNearClip(v); });
        t.Add<float>(
            3203, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Far Clip Distance"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).FarClip(); },
            [](AbstractLayer& l, float v) { As<CameraLayer>(l).SetFarClip(v); });
        t.Add<qvtl::QvID>(
            3204, QT_TRANSLATE_NOOP("DataUtilities", "Set Focus Distance Layer"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).FocusDistanceLayerID(); },
            [](AbstractLayer& l, const qvtl::QvID& v) { As<CameraLayer>(l).SetFocusDistanceLayer(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& LightLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<LightLayer::LightType>(
            3301, QT_TRANSLATE_NOOP("DataUtilities", "Set Light Layer Type"),
            [](AbstractLayer& l) { return As<LightLayer>(l).LightSourceType(); },
            [](AbstractLayer& l, LightLayer::LightType v) { As<LightLayer>(l).SetLightSourceType(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& PlainLayerTable()
{
    static const FieldTable<AbstractLayer> table = CommonLayerRows();
    return table;
}

const FieldTable<AbstractLayer>& TextLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            3405, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<TextLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<TextLayer>(l).SetIncludeInDepthMap(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& Model3DLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            9900, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<Model3DLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<Model3DLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<qvtl::QvID>(
            9901, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Layer Depth Layer"),
            [](AbstractLayer& l) { return As<Model3DLayer>(l).DepthLayerID(); },
            [](AbstractLayer& l, const qvtl::QvID& v) { As<Model3DLayer>(l).SetDepthLayer(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>* LayerTable(int type)
{
    switch (type) {
    case 1500: return &AssetLayerTable();
    case 1501: return &Effect3DLayerTable();
    case 1502: return &CameraLayerTable();
    case 1503: return &LightLayerTable();
    case 1504:
    case 1505: return &PlainLayerTable();
    case 1506: return &TextLayerTable();
    case 1507: return &Model3DLayerTable();
    default: return nullptr;
    }
}

const FieldTable<Mask>& MaskTable()
{
    static const FieldTable<Mask> table = [] {
        FieldTable<Mask> t;
        t.Add<std::wstring>(
            3500, QT_TRANSLATE_NOOP("DataUtilities", "Set Mask Name"), [](Mask& m) { return m.Name(); },
            [](Mask& m, const std::wstring& v) { m.SetName(v); });
        t.Add<bool>(
            3501, QT_TRANSLATE_NOOP("DataUtilities", "Set Mask Visible"), [](Mask& m) { return m.IsVisible(); },
            [](Mask& m, bool v) { m.SetVisible(v); });
        return t;
    }();
    return table;
}

const FieldTable<PathPoint>& PathPointTable()
{
    static const FieldTable<PathPoint> table = [] {
        FieldTable<PathPoint> t;
        t.Add<bool>(
            3700, QT_TRANSLATE_NOOP("DataUtilities", "Set PathPoint Linear"), [](PathPoint& p) { return p.IsLinear(); },
            [](PathPoint& p, bool v) { p.SetLinear(v); });
        t.Add<bool>(
            3701, QT_TRANSLATE_NOOP("DataUtilities", "Set PathPoint Locked"), [](PathPoint& p) { return p.IsLocked(); },
            [](PathPoint& p, bool v) { p.SetLocked(v); });
        return t;
    }();
    return table;
}

const FieldTable<MotionPath>& MotionPathTable()
{
    static const FieldTable<MotionPath> table = [] {
        FieldTable<MotionPath> t;
        t.Add<bool>(
            3600, QT_TRANSLATE_NOOP("DataUtilities", "Set Path Closed"), [](MotionPath& p) { return p.IsClosed(); },
            [](MotionPath& p, bool v) { p.SetClosed(v); });
        return t;
    }();
    return table;
}

const FieldTable<EffectInstance>& EffectTable()
{
    static const FieldTable<EffectInstance> table = [] {
        FieldTable<EffectInstance> t;
        t.Add<std::wstring>(
            3800, QT_TRANSLATE_NOOP("DataUtilities", "Set Effect Name"), [](EffectInstance& e) { return e.Name(); },
            [](EffectInstance& e, const std::wstring& v) { e.SetName(v); });
        t.Add<bool>(
            3801, QT_TRANSLATE_NOOP("DataUtilities", "Set Effect Enabled"),
            [](EffectInstance& e) { return e.Enabled(); }, [](EffectInstance& e, bool v) { e.SetEnabled(v); });
        return t;
    }();
    return table;
}

const FieldTable<Tracker>& TrackerTable()
{
    static const FieldTable<Tracker> table = [] {
        FieldTable<Tracker> t;
        t.Add<std::wstring>(
            7000, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Name"), [](Tracker& k) { return k.Name(); },
            [](Tracker& k, const std::wstring& v) { k.SetName(v); });
        t.Add<Tracker::TrackerType>(
            7001, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Type"), [](Tracker& k) { return k.Type(); },
            [](Tracker& k, Tracker::TrackerType v) { k.SetType(v); });
        t.Add<Tracker::TrackerMethod>(
            7002, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Method"), [](Tracker& k) { return k.Method(); },
            [](Tracker& k, Tracker::TrackerMethod v) { k.SetMethod(v); });
        t.Add<Tracker::TrackerPurpose>(
            7003, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Purpose"), [](Tracker& k) { return k.Purpose(); },
            [](Tracker& k, Tracker::TrackerPurpose v) { k.SetPurpose(v); });
        t.Add<qvtl::QvID>(
            7004, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Destination Layer"),
            [](Tracker& k) { return k.DestinationLayerID(); },
            [](Tracker& k, const qvtl::QvID& v) { k.SetDestinationLayerID(v); });
        t.Add<unsigned int>(
            7005, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Transformation Options"),
            [](Tracker& k) { return k.TransformationOptions(); },
            [](Tracker& k, unsigned int v) { k.SetTransformationOptions(v); });
        return t;
    }();
    return table;
}

const FieldTable<Model3DAssetInstance>& ModelInstanceTable()
{
    static const FieldTable<Model3DAssetInstance> table = [] {
        FieldTable<Model3DAssetInstance> t;
        t.Add<std::wstring>(
            9401, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Instance Name"),
            [](Model3DAssetInstance& i) { return i.Name(); },
            [](Model3DAssetInstance& i, const std::wstring& v) { i.SetName(v); });
        return t;
    }();
    return table;
}

const FieldTable<Model3DAnimationAssetInstance>& AnimationInstanceTable()
{
    static const FieldTable<Model3DAnimationAssetInstance> table = [] {
        FieldTable<Model3DAnimationAssetInstance> t;
        t.Add<std::wstring>(
            9701, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Animation Instance Name"),
            [](Model3DAnimationAssetInstance& i) { return i.Name(); },
            [](Model3DAnimationAssetInstance& i, const std::wstring& v) { i.SetName(v); });
        return t;
    }();
    return table;
}

const FieldTable<Model3DMaterialOverride>& MaterialOverrideTable()
{
    static const FieldTable<Model3DMaterialOverride> table = [] {
        FieldTable<Model3DMaterialOverride> t;
        t.Add<std::wstring>(
            9751, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Override Name"),
            [](Model3DMaterialOverride& o) { return o.Name(); },
            [](Model3DMaterialOverride& o, const std::wstring& v) { o.SetName(v); });
        return t;
    }();
    return table;
}

const FieldTable<KeyFrame>& KeyFrameTable()
{
    static const FieldTable<KeyFrame> table = [] {
        using Temporal = KeyFrame::TemporalControlPoint;
        using Spatial = KeyFrame::SpatialControlPoint;
        FieldTable<KeyFrame> t;
        // The whole variant, stored with whatever alternative it holds.
        t.Add<PropertyValue>(
            4001, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Value"), [](KeyFrame& k) { return k.Value(); },
            [](KeyFrame& k, const PropertyValue& v) { k.SetValue(v); });
        t.Add<Temporal>(
            4002, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Incoming Control Point"),
            [](KeyFrame& k) { return k.TemporalIncomingControlPoint(); },
            [](KeyFrame& k, const Temporal& v) { k.SetTemporalIncomingControlPoint(v); });
        t.Add<Temporal>(
            4003, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Outgoing Control Point"),
            [](KeyFrame& k) { return k.TemporalOutgoingControlPoint(); },
            [](KeyFrame& k, const Temporal& v) { k.SetTemporalOutgoingControlPoint(v); });
        t.Add<KeyFrame::KeyFrameTemporalType>(
            4004, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Type"), [](KeyFrame& k) { return k.TemporalType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameTemporalType v) { k.SetTemporalType(v); });
        t.Add<bool>(
            4005, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Control Points Locked"),
            [](KeyFrame& k) { return k.AreTemporalControlPointsLocked(); },
            [](KeyFrame& k, bool v) { k.SetTemporalControlPointsLocked(v); });
        t.Add<KeyFrame::KeyFrameSpatialType>(
            4006, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Type"),
            [](KeyFrame& k) { return k.SpatialType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameSpatialType v) { k.SetSpatialType(v); });
        t.Add<bool>(
            4007, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Control Points Locked"),
            [](KeyFrame& k) { return k.AreSpatialControlPointsLocked(); },
            [](KeyFrame& k, bool v) { k.SetSpatialControlPointsLocked(v); });
        t.Add<Spatial>(
            4008, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Incoming Control Point"),
            [](KeyFrame& k) { return k.SpatialIncomingControlPoint(); },
            [](KeyFrame& k, const Spatial& v) { k.SetSpatialIncomingControlPoint(v); });
        t.Add<Spatial>(
            4009, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Outgoing Control Point"),
            [](KeyFrame& k) { return k.SpatialOutgoingControlPoint(); },
            [](KeyFrame& k, const Spatial& v) { k.SetSpatialOutgoingControlPoint(v); });
        return t;
    }();
    return table;
}

} // namespace

bool CompositionFields::Handles(int type)
{
    if (LayerTable(type))
        return true;
    switch (type) {
    case 1600:
    case 1602:
    case 1604:
    case 1900:
    case 1901:
    case 1902:
    case 1904:
    case 1905:
    case 2300:
    case 2400:
    case 2700:
    case 3100:
    case 3150: return true;
    default: return false;
    }
}

boost::any CompositionFields::Get(int type, const boost::any& object, int field)
{
    if (const FieldTable<AbstractLayer>* table = LayerTable(type))
        return table->Get(object, field);
    switch (type) {
    case 1600: return MaskTable().Get(object, field);
    case 1602: return PathPointTable().Get(object, field);
    case 1604: return MotionPathTable().Get(object, field);
    case 1900:
    case 1901:
    case 1902:
    case 1904:
    case 1905: return EffectTable().Get(object, field);
    case 2300: return KeyFrameTable().Get(object, field);
    case 2400: return TrackerTable().Get(object, field);
    case 2700: return ModelInstanceTable().Get(object, field);
    case 3100: return AnimationInstanceTable().Get(object, field);
    case 3150: return MaterialOverrideTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* CompositionFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    if (const FieldTable<AbstractLayer>* table = LayerTable(type))
        return table->Set(object, field, value);
    switch (type) {
    case 1600: return MaskTable().Set(object, field, value);
    case 1602: return PathPointTable().Set(object, field, value);
    case 1604: return MotionPathTable().Set(object, field, value);
    case 1900:
    case 1901:
    case 1902:
    case 1904:
    case 1905: return EffectTable().Set(object, field, value);
    case 2300: return KeyFrameTable().Set(object, field, value);
    case 2400: return TrackerTable().Set(object, field, value);
    case 2700: return ModelInstanceTable().Set(object, field, value);
    case 3100: return AnimationInstanceTable().Set(object, field, value);
    case 3150: return MaterialOverrideTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
