#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/observe/ListChangeObserver.h"
#include "engines/ledra/properties/ObjectPropertyNameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ledra {

class AbstractLayer;
class AbstractPluginManager;
class AssetList;
class CompositionAsset;
class Project;
using LayerPtr = std::shared_ptr<AbstractLayer>;
/// Old to new layer identifiers, for copies of several layers that refer to each other.
using LayerIdMap = std::unordered_map<qvtl::QvID, qvtl::QvID>;

/// The base of the layers of a composite shot. A layer travels as a shared pointer to this
/// class; operations narrow it by `Type()` (0 asset, 1 3D effect, 2 camera, 3 light, 4 grade,
/// 5 point, 6 text, 7 3D model).
///
/// Times: `StartFrame` and `EndFrame` (exclusive) are frames of the composite shot; property
/// values and transforms are asked at owner-local whole milliseconds (`RelativeTime`, 0 at the
/// layer's start).
///
/// Transform properties by layer type: "opacity" (0, 1, 4, 6, 7), "anchorPoint" (all but 2, 3),
/// "position" (all), "target" (2, 3, 5), "scale" and "scaleLinked" (all but 2, 3),
/// "orientation", "rotationX", "rotationY", "rotationZ" (all).
///
/// Every layer element holds, before its type's own children:
///   <ID/> <Name/> <ParentCompositionID/> <ParentLayerID/> <StartFrame/> <EndFrame/> <Visible/>
///   <Muted/> <Locked/> <Dimensions/> <MotionBlur/> <BlendMode/> <AutoOrient/>
///   <AutoOrientPathAxis/> <AutoOrientLayerID/> <Label/> <PropertyManager/> <Masks/>
///   <Trackers/> <Dazezov/> <GeometryDazezov/> <BehaviorDazezov/>
class AbstractLayer : public std::enable_shared_from_this<AbstractLayer> {
public:
    using MaskList = ListChangeObserver<MaskPtr>;
    using TrackerList = ListChangeObserver<TrackerPtr>;
    using EffectList = ListChangeObserver<EffectInstancePtr>;

    virtual ~AbstractLayer();

    virtual LayerType Type() const = 0;
    /// The element name the layer is written under ("AssetLayer", "CameraLayer", ...).
    virtual QString ElementName() const = 0;

    /// Appends the layer's element to `parent` and returns it.
    XmlNode Serialize(XmlNode& parent) const;
    /// A layer of the type that the element's name gives. Throws `XmlParseException` code 4 for
    /// an element that names no layer type, 5 and 7 for missing or bad parts. Effects are read as
    /// `EffectInstance::CreateFromXml` reads them with `plugins`.
    static LayerPtr CreateFromXml(const XmlNode& element,
                                  const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    static bool IsLayerElementName(const QString& name);
    /// An independent layer of the same type and content: copies of its property manager, masks,
    /// trackers, effects and type-specific parts. Option 0 gives every object a fresh
    /// identifier; `CopyOption_KeepIdentifiers` (2) keeps them.
    /// The copy refers to the same other layers as its source and belongs to no composite shot
    /// until it is added to one; see `RemapLayerReferences` for copies of several layers.
    static LayerPtr Copy(const AbstractLayer& source, unsigned options);
    static LayerPtr Copy(const std::shared_ptr<const AbstractLayer>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the layer and every object it holds fresh identifiers in place, as `Copy` with
    /// option 0 gives its copy (its parts name the renewed layer as their owner; references to
    /// other layers stay, see `RemapLayerReferences`). For a layer nothing refers to yet, such
    /// as one just read: it spares copying it only to renew it.
    void RenewIdentifiers();

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool muted) { m_muted = muted; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsMotionBlurEnabled() const { return m_motionBlur; }
    void SetMotionBlur(bool enabled) { m_motionBlur = enabled; }
    Blend BlendMode() const { return m_blendMode; }
    void SetBlendMode(Blend mode) { m_blendMode = mode; }
    LabelNumber Label() const { return m_label; }
    void SetLabel(LabelNumber label) { m_label = label; }

    virtual LayerDimensions Dimension() const { return m_dimensions; }
    virtual void SetDimension(LayerDimensions dimensions) { m_dimensions = dimensions; }
    LayerDimensions Dimensions() const { return Dimension(); }
    void SetDimensions(LayerDimensions dimensions) { SetDimension(dimensions); }
    virtual AutoOrient AutoOrientation() const { return m_autoOrient; }
    virtual void SetAutoOrientation(AutoOrient mode) { m_autoOrient = mode; }
    virtual AutoOrientPathAxis AutoOrientationAxis() const { return m_autoOrientAxis; }
    virtual void SetAutoOrientationAxis(AutoOrientPathAxis axis) { m_autoOrientAxis = axis; }
    /// The layer that the layer turns towards (alignment mode 5); null for none.
    virtual qvtl::QvID AutoOrientationLayerID() const { return m_autoOrientLayerId; }
    virtual void SetAutoOrientationLayerID(const qvtl::QvID& id) { m_autoOrientLayerId = id; }

    // Span on the composite shot's timeline.
    FrameNumber StartFrame() const { return m_startFrame; }
    void SetStartFrame(FrameNumber frame) { m_startFrame = frame; }
    /// The first frame after the layer (exclusive end).
    FrameNumber EndFrame() const { return m_endFrame; }
    void SetEndFrame(FrameNumber frame) { m_endFrame = frame; }
    FrameCount_t Length() const { return m_endFrame - m_startFrame; }
    /// Moves start and end by `frames`; the content keeps its timing relative to the layer.
    void MoveLayer(FrameNumber frames);

    /// The composite-shot frame of an owner-local time (frames counted down). Without a frame
    /// rate (0 or less) every time maps to the start frame.
    FrameNumber RelativeTimeToGlobalFrame(RelativeTime time, double frameRate) const;
    /// The same at the frame rate of the parent composite shot found in `assets`.
    FrameNumber RelativeTimeToGlobalFrame(RelativeTime time, const AssetList& assets) const;
    /// The owner-local time of a composite-shot frame; 0 without a frame rate.
    RelativeTime GlobalFrameToRelativeTime(FrameNumber frame, double frameRate) const;
    RelativeTime GlobalFrameToRelativeTime(FrameNumber frame, const AssetList& assets) const;
    /// The time of `other` (a layer of the same composite shot) at the composite-shot frame of
    /// this layer's time `time`.
    RelativeTime RelativeTimeToLayerRelativeTime(RelativeTime time, const AbstractLayer& other,
                                                 const AssetList& assets) const;
    /// The composite-shot frame, with its fraction, of an owner-local time; the start frame
    /// without a frame rate.
    double RelativeTimeToGlobalSubFrame(RelativeTime time, const AssetList& assets) const;
    /// The owner-local time (rounded to the millisecond) of a fractional composite-shot frame; 0
    /// without a frame rate.
    RelativeTime GlobalSubFrameToRelativeTime(double subFrame, const AssetList& assets) const;
    /// The owner-local time of the container's playhead; 0 without a container.
    RelativeTime PlayheadRelativeTime() const;
    /// The owner-local time of the playhead of the parent composite shot found in `assets`;
    /// 0 when there is none.
    RelativeTime PlayheadRelativeTime(const AssetList& assets) const;

    /// Replaces every reference to a layer of `map` by its new identifier: the parent layer, the
    /// alignment layer, the identifiers held by the layer's properties (such as
    /// "clipWindowParentLayerID"), its effects' layer pickers, its trackers' destinations and
    /// the type's own references (focus and depth layers, the layers 3D model nodes are attached
    /// to). References to layers outside the map are kept.
    void RemapLayerReferences(const LayerIdMap& map);
    /// The layer pickers of the layer's parts, one record per object that has any: its effects
    /// (the three lists, in order) with their picker keys, then for a 3D model layer every
    /// transform node of its instances with "parentLayerID". `mode` 0 lists them all; the
    /// pickers of the particle engine's parts are that engine's to list.
    ObjectPropertyNameList LayerPickerPropertyNames(int mode) const;

    // Owners.
    const qvtl::QvID& ParentCompositionID() const { return m_parentCompositionId; }
    void SetParentCompositionID(const qvtl::QvID& id) { m_parentCompositionId = id; }
    /// Sets the composite shot that holds the layer (kept weakly) and its identifier.
    void SetParentComposition(const qvtl::QvID& compositionId, const std::weak_ptr<LayerContainer>& container);
    /// Forgets the composite shot: a null identifier and no container.
    void ClearParentComposition();
    bool HasParentComposition() const { return !m_container.expired(); }
    /// The holder set with `SetParentComposition`; null when none is alive.
    std::shared_ptr<LayerContainer> ParentContainer() const { return m_container.lock(); }
    /// The composite shot of `ParentCompositionID` in the project's assets; null when none.
    std::shared_ptr<CompositionAsset> ParentComposition(const AssetList& assets) const;
    /// The parent layer; null for none.
    const qvtl::QvID& ParentLayerID() const { return m_parentLayerId; }
    void SetParentLayerID(const qvtl::QvID& id) { m_parentLayerId = id; }
    /// The parent layer looked up in the container; null when there is none or it is not found.
    LayerPtr ParentLayer() const;

    /// The animatable properties; never null.
    const PropertyManagerPtr& Properties() const { return m_properties; }
    /// Whether the layer is placed in the frame by a transform of its own ("position", "scale",
    /// "anchorPoint").
    bool HasTransform() const;

    // Sub-objects, each list in its order.
    MaskList& Masks() { return m_masks; }
    const MaskList& Masks() const { return m_masks; }
    TrackerList& Trackers() { return m_trackers; }
    const TrackerList& Trackers() const { return m_trackers; }
    /// Whether the layer shows a picture: an asset layer when its asset (looked up in `assets`)
    /// has video, grade and text layers always, other layers never.
    virtual bool HasVideo(const AssetList& assets) const;
    /// Whether the layer carries sound: an asset layer when its asset (looked up in `assets`) has
    /// audio, other layers never.
    virtual bool HasAudio(const AssetList& assets) const;
    /// True for the layer types that can be tracked (asset and grade layers).
    virtual bool SupportsTrackers() const { return false; }
    /// Whether effects of a plug-in type (0 visual, 1 audio, 4 geometry, 5 behaviour) may be
    /// added to the layer: pictures take visual effects, asset layers sound effects, text layers
    /// geometry effects, and every layer behaviours.
    virtual bool SupportsPlugin(int pluginType) const;
    /// Whether the layer takes masks: pictures do (cameras, lights and points do not). `adding`
    /// asks for a new mask rather than for the masks the layer keeps; both answer alike here.
    virtual bool SupportsMasks(bool adding) const;
    bool HasTrackers() const { return SupportsTrackers() && !m_trackers.IsEmpty(); }
    /// Whether the layer can hold the effect: cameras and lights hold none, audio effects go
    /// only on asset layers (they carry the sound).
    bool AcceptsEffect(const EffectInstance& effect) const;
    /// The list that holds effects of the effect's category: geometry, behaviour, else the
    /// visual and audio list.
    EffectList& DazezovFor(const EffectInstance& effect);

    EffectList& Dazezov() { return m_effects; }
    const EffectList& Dazezov() const { return m_effects; }
    EffectList& GeometryDazezov() { return m_geometryEffects; }
    const EffectList& GeometryDazezov() const { return m_geometryEffects; }
    EffectList& BehaviorDazezov() { return m_behaviorEffects; }
    const EffectList& BehaviorDazezov() const { return m_behaviorEffects; }

    // Transforms (see TransformMath::Placement for the composition of the local matrix).
    /// The layer's placement in its parent's space at an owner-local time. The flag is kept for
    /// the callers of the controls and changes nothing here.
    virtual Matrix4 TransformationAtTime(RelativeTime time, bool flag) const;
    /// The product of the placements of the parent chain, top-most parent first, each read at
    /// its own time. Identity when `includeParents` is false. The chain stops before a layer
    /// whose identifier is `stopAtLayerId`, and at a parent that is missing or that closes a
    /// loop; `chainCut` (when given) tells whether it stopped for one of those two reasons.
    /// `project` names where the composite shot is looked up (the container set with
    /// `SetParentComposition` is used when it is null); `flag` and `simulate` are kept for the
    /// callers and change nothing here.
    Matrix4 ParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag,
                                       bool includeParents, const qvtl::QvID& stopAtLayerId, bool* chainCut,
                                       bool simulate) const;
    /// Parent chain times the own placement: from the layer's space to the composite shot's world.
    Matrix4 WorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag,
                                      bool includeParents, const qvtl::QvID& stopAtLayerId, bool simulate) const;
    Matrix4 WorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag) const
    {
        return WorldTransformationAtTime(time, project, flag, true, qvtl::QvID::Null(), true);
    }
    /// The placement at a fractional owner-local millisecond (sub-frame samples), keyframes
    /// interpolated continuously.
    Matrix4 TransformationAtFractionalTime(double time) const;
    /// Reads the layer's own placement at many times, each as `TransformationAtFractionalTime`
    /// gives it; the parts without keys are read once, when the reader is made. For one pass
    /// over times while the layer does not change.
    class PlacementReader {
    public:
        explicit PlacementReader(const AbstractLayer& layer);
        Matrix4 At(double time) const;

    private:
        enum Part { Anchor, Position, Scale, Orientation, RotationX, RotationY, RotationZ, PartCount };
        const PropertyManager& m_properties;
        /// The parts' values without keys; a keyed part is read at each time.
        PropertyValue m_still[PartCount];
        bool m_keyed[PartCount] = {};
    };
    /// The world matrix at a fractional owner-local millisecond: the parent chain, each parent at
    /// its own fractional time, times the own placement. At a whole millisecond it equals
    /// `WorldTransformationAtTime`.
    Matrix4 WorldTransformationAtFractionalTime(double time, const std::shared_ptr<Project>& project) const;

protected:
    AbstractLayer();
    /// Copies the common parts; the caller copies the lists with `CopyListsFrom`.
    AbstractLayer(const AbstractLayer& source, unsigned options);
    AbstractLayer& operator=(const AbstractLayer&) = delete;

    /// Creates the layer's properties; called once on a new layer and to complete one read
    /// from a file. Overrides call the base first.
    virtual void DefineProperties(PropertyManager& properties) const;
    virtual void WriteContent(XmlNode& element) const;
    virtual void ReadContent(const XmlNode& element);
    /// A new layer of the same type holding copies of the type's own parts.
    virtual LayerPtr Clone(unsigned options) const = 0;
    /// The type's own part of `RemapLayerReferences`.
    virtual void RemapOwnLayerReferences(const LayerIdMap& map);
    /// The type's own part of `RenewIdentifiers`, run after the layer's own identifier is new.
    virtual void RenewOwnIdentifiers();

    static void RemapID(qvtl::QvID& id, const LayerIdMap& map);
    /// Remaps the static values of the manager's identifier properties.
    static void RemapIDProperties(PropertyManager& properties, const LayerIdMap& map);

    /// To be called by the creators of every new layer.
    void InitializeProperties();
    /// The container that answers for the layer: the project's composite shot of
    /// `ParentCompositionID` when a project is given and holds one, else `ParentContainer()`.
    std::shared_ptr<LayerContainer> ResolveContainer(const std::shared_ptr<Project>& project) const;
    /// World matrix of another layer of the same container, read at the time that matches
    /// `time` of this layer; identity when it is not found.
    Matrix4 OtherLayerWorldAtTime(const qvtl::QvID& layerId, RelativeTime time,
                                  const std::shared_ptr<Project>& project) const;

private:
    Matrix4 ParentChainAt(double time, const std::shared_ptr<Project>& project, bool flag, bool includeParents,
                          const qvtl::QvID& stopAtLayerId, bool* chainCut, bool fractional) const;
    /// `world`, the placement of `parent` at its `time`, with the parent's alignment in `shot`.
    static Matrix4 AlignedParentWorld(const AbstractLayer& parent, const Matrix4& world, double time,
                                      const std::shared_ptr<Project>& project, const CompositionAsset* shot);
    void ReadCommon(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins);
    void CopyListsFrom(const AbstractLayer& source, unsigned options);
    bool HasProperty(const char* key) const;

    qvtl::QvID m_id;
    std::wstring m_name;
    qvtl::QvID m_parentCompositionId = qvtl::QvID::Null();
    qvtl::QvID m_parentLayerId = qvtl::QvID::Null();
    std::weak_ptr<LayerContainer> m_container;
    FrameNumber m_startFrame = 0;
    FrameNumber m_endFrame = 0;
    bool m_visible = true;
    bool m_muted = false;
    bool m_locked = false;
    LayerDimensions m_dimensions = LayerDimensions_2D;
    bool m_motionBlur = false;
    Blend m_blendMode = Blend_Normal;
    AutoOrient m_autoOrient = AutoOrient_None;
    AutoOrientPathAxis m_autoOrientAxis = AutoOrientPathAxis_X;
    qvtl::QvID m_autoOrientLayerId = qvtl::QvID::Null();
    LabelNumber m_label = LabelNumber_None;
    PropertyManagerPtr m_properties;
    MaskList m_masks;
    TrackerList m_trackers;
    EffectList m_effects;
    EffectList m_geometryEffects;
    EffectList m_behaviorEffects;
};

} // namespace kesp::ledra
