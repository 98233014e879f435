#include "common/CompositionFields.h"

#include "common/DataField.h"
#include "common/DataType.h"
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
        FieldLayerName, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Name"), [](AbstractLayer& l) { return l.Name(); },
        [](AbstractLayer& l, const std::wstring& v) { l.SetName(v); });
    t.Add<bool>(
        FieldLayerVisibility, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Visibility"),
        [](AbstractLayer& l) { return l.IsVisible(); }, [](AbstractLayer& l, bool v) { l.SetVisible(v); });
    t.Add<bool>(
        FieldLayerMuting, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Muting"),
        [](AbstractLayer& l) { return l.IsMuted(); }, [](AbstractLayer& l, bool v) { l.SetMuted(v); });
    t.AddReadOnly<qvtl::QvID>(FieldLayerParent, [](AbstractLayer& l) { return l.ParentLayerID(); });
    t.Add<int>(
        FieldLayerStart, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Start"),
        [](AbstractLayer& l) { return l.StartFrame(); }, [](AbstractLayer& l, int v) { l.SetStartFrame(v); });
    t.Add<int>(
        FieldLayerEnd, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer End"),
        [](AbstractLayer& l) { return l.EndFrame(); }, [](AbstractLayer& l, int v) { l.SetEndFrame(v); });
    t.Add<LayerDimensions>(
        FieldLayerDimensions, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Dimensions"),
        [](AbstractLayer& l) { return l.Dimension(); }, [](AbstractLayer& l, LayerDimensions v) { l.SetDimension(v); });
    t.Add<bool>(
        FieldLayerMotionBlur, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Motion Blur"),
        [](AbstractLayer& l) { return l.IsMotionBlurEnabled(); }, [](AbstractLayer& l, bool v) { l.SetMotionBlur(v); });
    t.Add<Blend>(
        FieldLayerBlendMode, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Blend Mode"),
        [](AbstractLayer& l) { return l.BlendMode(); }, [](AbstractLayer& l, Blend v) { l.SetBlendMode(v); });
    t.Add<AutoOrient>(
        FieldLayerAlignment, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment"),
        [](AbstractLayer& l) { return l.AutoOrientation(); },
        [](AbstractLayer& l, AutoOrient v) { l.SetAutoOrientation(v); });
    t.Add<AutoOrientPathAxis>(
        FieldLayerAlignmentAxis, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment Axis"),
        [](AbstractLayer& l) { return l.AutoOrientationAxis(); },
        [](AbstractLayer& l, AutoOrientPathAxis v) { l.SetAutoOrientationAxis(v); });
    t.Add<qvtl::QvID>(
        FieldLayerAlignmentLayer, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Alignment Layer"),
        [](AbstractLayer& l) { return l.AutoOrientationLayerID(); },
        [](AbstractLayer& l, const qvtl::QvID& v) { l.SetAutoOrientationLayerID(v); });
    t.Add<LabelNumber>(
        FieldLayerLabel, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Label"),
        [](AbstractLayer& l) { return l.Label(); }, [](AbstractLayer& l, LabelNumber v) { l.SetLabel(v); });
    return t;
}

const FieldTable<AbstractLayer>& AssetLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<bool>(
            FieldLayerUseProxyMedia, QT_TRANSLATE_NOOP("DataUtilities", "Set Layer Use Proxy Media"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).UseProxyMedia(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetUseProxyMedia(v); });
        t.Add<bool>(
            FieldAssetLayerPromoteLights, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Promote Lights"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).PromoteLights(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetPromoteLights(v); });
        t.Add<int>(
            FieldAssetLayerStart, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Start"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).InstanceStart(); },
            [](AbstractLayer& l, int v) { As<AssetLayer>(l).SetInstanceStart(v); });
        t.Add<bool>(
            FieldAssetLayerIncludeInDepthMap,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<AssetLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<AssetLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<bool>(
            FieldAssetLayerShowWaveform, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Layer Show Waveform"),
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
            FieldEffect3DLayerIncludeInDepthMap,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Effect Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<Effect3DLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<Effect3DLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<qvtl::QvID>(
            FieldEffect3DLayerDepthLayer, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Effect Layer Depth Layer"),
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
            FieldCameraLayerDepthOfField, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Depth of Field"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).HasDepthOfField(); },
            [](AbstractLayer& l, bool v) { As<CameraLayer>(l).SetDepthOfField(v); });
        t.Add<float>(
            FieldCameraLayerNearClipDistance, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Near Clip Distance"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).NearClip(); },
            [](AbstractLayer& l, float v) { As<CameraLayer>(l).SetNearClip(v); });
        t.Add<float>(
            FieldCameraLayerFarClipDistance, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Far Clip Distance"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).FarClip(); },
            [](AbstractLayer& l, float v) { As<CameraLayer>(l).SetFarClip(v); });
        t.Add<qvtl::QvID>(
            FieldFocusDistanceLayer, QT_TRANSLATE_NOOP("DataUtilities", "Set Focus Distance Layer"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).FocusDistanceLayerID(); },
            [](AbstractLayer& l, const qvtl::QvID& v) { As<CameraLayer>(l).SetFocusDistanceLayer(v); });
        t.Add<double>(
            FieldCameraLayerHorizontalFilmSize,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Horizontal Film Size"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).HorizontalFilmSize(); },
            [](AbstractLayer& l, double v) { As<CameraLayer>(l).SetHorizontalFilmSize(v); });
        t.Add<double>(
            FieldCameraLayerVerticalFilmSize, QT_TRANSLATE_NOOP("DataUtilities", "Set Camera Layer Vertical Film Size"),
            [](AbstractLayer& l) { return As<CameraLayer>(l).VerticalFilmSize(); },
            [](AbstractLayer& l, double v) { As<CameraLayer>(l).SetVerticalFilmSize(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>& LightLayerTable()
{
    static const FieldTable<AbstractLayer> table = [] {
        FieldTable<AbstractLayer> t = CommonLayerRows();
        t.Add<LightLayer::LightType>(
            FieldLightLayerType, QT_TRANSLATE_NOOP("DataUtilities", "Set Light Layer Type"),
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
            FieldTextLayerIncludeInDepthMap, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Layer Include in Depth Map"),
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
            FieldModel3DLayerIncludeInDepthMap,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Layer Include in Depth Map"),
            [](AbstractLayer& l) { return As<Model3DLayer>(l).IncludeInDepthMap(); },
            [](AbstractLayer& l, bool v) { As<Model3DLayer>(l).SetIncludeInDepthMap(v); });
        t.Add<qvtl::QvID>(
            FieldModel3DLayerDepthLayer, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Layer Depth Layer"),
            [](AbstractLayer& l) { return As<Model3DLayer>(l).DepthLayerID(); },
            [](AbstractLayer& l, const qvtl::QvID& v) { As<Model3DLayer>(l).SetDepthLayer(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractLayer>* LayerTable(int type)
{
    switch (type) {
    case TypeAssetLayer: return &AssetLayerTable();
    case TypeEffect3DLayer: return &Effect3DLayerTable();
    case TypeCameraLayer: return &CameraLayerTable();
    case TypeLightLayer: return &LightLayerTable();
    case TypeGradeLayer:
    case TypePointLayer: return &PlainLayerTable();
    case TypeTextLayer: return &TextLayerTable();
    case TypeModel3DLayer: return &Model3DLayerTable();
    default: return nullptr;
    }
}

const FieldTable<Mask>& MaskTable()
{
    static const FieldTable<Mask> table = [] {
        FieldTable<Mask> t;
        t.Add<std::wstring>(
            FieldMaskName, QT_TRANSLATE_NOOP("DataUtilities", "Set Mask Name"), [](Mask& m) { return m.Name(); },
            [](Mask& m, const std::wstring& v) { m.SetName(v); });
        t.Add<bool>(
            FieldMaskVisible, QT_TRANSLATE_NOOP("DataUtilities", "Set Mask Visible"),
            [](Mask& m) { return m.IsVisible(); }, [](Mask& m, bool v) { m.SetVisible(v); });
        return t;
    }();
    return table;
}

const FieldTable<PathPoint>& PathPointTable()
{
    static const FieldTable<PathPoint> table = [] {
        FieldTable<PathPoint> t;
        t.Add<bool>(
            FieldPathPointLinear, QT_TRANSLATE_NOOP("DataUtilities", "Set PathPoint Linear"),
            [](PathPoint& p) { return p.IsLinear(); }, [](PathPoint& p, bool v) { p.SetLinear(v); });
        t.Add<bool>(
            FieldPathPointLocked, QT_TRANSLATE_NOOP("DataUtilities", "Set PathPoint Locked"),
            [](PathPoint& p) { return p.IsLocked(); }, [](PathPoint& p, bool v) { p.SetLocked(v); });
        return t;
    }();
    return table;
}

const FieldTable<MotionPath>& MotionPathTable()
{
    static const FieldTable<MotionPath> table = [] {
        FieldTable<MotionPath> t;
        t.Add<bool>(
            FieldPathClosed, QT_TRANSLATE_NOOP("DataUtilities", "Set Path Closed"),
            [](MotionPath& p) { return p.IsClosed(); }, [](MotionPath& p, bool v) { p.SetClosed(v); });
        return t;
    }();
    return table;
}

const FieldTable<EffectInstance>& EffectTable()
{
    static const FieldTable<EffectInstance> table = [] {
        FieldTable<EffectInstance> t;
        t.Add<std::wstring>(
            FieldEffectName, QT_TRANSLATE_NOOP("DataUtilities", "Set Effect Name"),
            [](EffectInstance& e) { return e.Name(); }, [](EffectInstance& e, const std::wstring& v) { e.SetName(v); });
        t.Add<bool>(
            FieldEffectEnabled, QT_TRANSLATE_NOOP("DataUtilities", "Set Effect Enabled"),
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
            FieldTrackerName, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Name"),
            [](Tracker& k) { return k.Name(); }, [](Tracker& k, const std::wstring& v) { k.SetName(v); });
        t.Add<Tracker::TrackerType>(
            FieldTrackerType, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Type"),
            [](Tracker& k) { return k.Type(); }, [](Tracker& k, Tracker::TrackerType v) { k.SetType(v); });
        t.Add<Tracker::TrackerMethod>(
            FieldTrackerMethod, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Method"),
            [](Tracker& k) { return k.Method(); }, [](Tracker& k, Tracker::TrackerMethod v) { k.SetMethod(v); });
        t.Add<Tracker::TrackerPurpose>(
            FieldTrackerPurpose, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Purpose"),
            [](Tracker& k) { return k.Purpose(); }, [](Tracker& k, Tracker::TrackerPurpose v) { k.SetPurpose(v); });
        t.Add<qvtl::QvID>(
            FieldTrackerDestinationLayer, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Destination Layer"),
            [](Tracker& k) { return k.DestinationLayerID(); },
            [](Tracker& k, const qvtl::QvID& v) { k.SetDestinationLayerID(v); });
        t.Add<unsigned int>(
            FieldTrackerTransformationOptions, QT_TRANSLATE_NOOP("DataUtilities", "Set Tracker Transformation Options"),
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
            FieldModel3DInstanceName, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Instance Name"),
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
            FieldModel3DAnimationInstanceName,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Animation Instance Name"),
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
            FieldModel3DMaterialOverrideName, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Override Name"),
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
            FieldKeyframeValue, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Value"),
            [](KeyFrame& k) { return k.Value(); }, [](KeyFrame& k, const PropertyValue& v) { k.SetValue(v); });
        t.Add<Temporal>(
            FieldKeyframeIncomingControlPoint,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Incoming Control Point"),
            [](KeyFrame& k) { return k.TemporalIncomingControlPoint(); },
            [](KeyFrame& k, const Temporal& v) { k.SetTemporalIncomingControlPoint(v); });
        t.Add<Temporal>(
            FieldKeyframeOutgoingControlPoint,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Outgoing Control Point"),
            [](KeyFrame& k) { return k.TemporalOutgoingControlPoint(); },
            [](KeyFrame& k, const Temporal& v) { k.SetTemporalOutgoingControlPoint(v); });
        t.Add<KeyFrame::KeyFrameTemporalType>(
            FieldKeyframeType, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Type"),
            [](KeyFrame& k) { return k.TemporalType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameTemporalType v) { k.SetTemporalType(v); });
        t.Add<bool>(
            FieldKeyframeControlPointsLocked, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Control Points Locked"),
            [](KeyFrame& k) { return k.AreTemporalControlPointsLocked(); },
            [](KeyFrame& k, bool v) { k.SetTemporalControlPointsLocked(v); });
        t.Add<KeyFrame::KeyFrameSpatialType>(
            FieldKeyframeSpatialType, QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Type"),
            [](KeyFrame& k) { return k.SpatialType(); },
            [](KeyFrame& k, KeyFrame::KeyFrameSpatialType v) { k.SetSpatialType(v); });
        t.Add<bool>(
            FieldKeyframeSpatialControlPointsLocked,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Control Points Locked"),
            [](KeyFrame& k) { return k.AreSpatialControlPointsLocked(); },
            [](KeyFrame& k, bool v) { k.SetSpatialControlPointsLocked(v); });
        t.Add<Spatial>(
            FieldKeyframeSpatialIncomingControlPoint,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Incoming Control Point"),
            [](KeyFrame& k) { return k.SpatialIncomingControlPoint(); },
            [](KeyFrame& k, const Spatial& v) { k.SetSpatialIncomingControlPoint(v); });
        t.Add<Spatial>(
            FieldKeyframeSpatialOutgoingControlPoint,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Keyframe Spatial Outgoing Control Point"),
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
    case TypeMask:
    case TypePathPoint:
    case TypeMotionPath:
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
    case TypeKeyFrame:
    case TypeTracker:
    case TypeModel3DInstance:
    case TypeModel3DAnimationInstance:
    case TypeModel3DMaterialOverride: return true;
    default: return false;
    }
}

boost::any CompositionFields::Get(int type, const boost::any& object, int field)
{
    if (const FieldTable<AbstractLayer>* table = LayerTable(type))
        return table->Get(object, field);
    switch (type) {
    case TypeMask: return MaskTable().Get(object, field);
    case TypePathPoint: return PathPointTable().Get(object, field);
    case TypeMotionPath: return MotionPathTable().Get(object, field);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect: return EffectTable().Get(object, field);
    case TypeKeyFrame: return KeyFrameTable().Get(object, field);
    case TypeTracker: return TrackerTable().Get(object, field);
    case TypeModel3DInstance: return ModelInstanceTable().Get(object, field);
    case TypeModel3DAnimationInstance: return AnimationInstanceTable().Get(object, field);
    case TypeModel3DMaterialOverride: return MaterialOverrideTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* CompositionFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    if (const FieldTable<AbstractLayer>* table = LayerTable(type))
        return table->Set(object, field, value);
    switch (type) {
    case TypeMask: return MaskTable().Set(object, field, value);
    case TypePathPoint: return PathPointTable().Set(object, field, value);
    case TypeMotionPath: return MotionPathTable().Set(object, field, value);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect: return EffectTable().Set(object, field, value);
    case TypeKeyFrame: return KeyFrameTable().Set(object, field, value);
    case TypeTracker: return TrackerTable().Set(object, field, value);
    case TypeModel3DInstance: return ModelInstanceTable().Set(object, field, value);
    case TypeModel3DAnimationInstance: return AnimationInstanceTable().Set(object, field, value);
    case TypeModel3DMaterialOverride: return MaterialOverrideTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
