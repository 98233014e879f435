/*
 * Creates, saves, copies and re-identifies layers, and turns their animated placement into
 * matrices. Reading picks the subclass by element name, defines the properties of that type, fills
 * the shared fields and lists, and then lets the subclass read its own content. Property times are
 * milliseconds from the layer's own start frame, so each step from one layer to another shifts the
 * time by the difference of their starts. A world matrix is the product of the parent chain,
 * outermost first, and the layer's own placement. A per-thread list keeps parents that align to
 * each other from recursing without end.
 */
#include "engines/ledra/layers/AbstractLayer.h"

#include "engines/ledra/effects/EffectInstance.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace kesp::ledra {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Reads a required integer child for an enumeration whose codes have gaps. Nothing follows the
// throwing call at the end, so ThrowInvalidValue must never return.
int ReadCode(const XmlNode& element, const QString& name, std::initializer_list<int> allowed)
{
    const XmlNode node = XmlHelper::RequiredChild(element, name);
    const int value = XmlHelper::ToInt(node);
    for (int code : allowed) {
        if (code == value)
            return value;
    }
    XmlHelper::ThrowInvalidValue(node);
}

// For enumerations without gaps; both ends are allowed. With the bounds -1 and 15 used for labels,
// 15 is accepted and 16 throws.
int ReadRange(const XmlNode& element, const QString& name, int first, int last)
{
    const XmlNode node = XmlHelper::RequiredChild(element, name);
    const int value = XmlHelper::ToInt(node);
    if (value < first || value > last)
        XmlHelper::ThrowInvalidValue(node);
    return value;
}

// Appends one item per child element, in document order, without clearing the list first, so it
// expects an empty one. The holder element is required even when it has no children; an exception
// from the reader passes through.
template <typename List, typename Reader>
void ReadList(const XmlNode& element, const QString& name, List& list, Reader read)
{
    const XmlNode holder = XmlHelper::RequiredChild(element, name);
    for (XmlNode child = holder.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        list.PushBack(read(child));
}

// Writes the holder element for an empty list too, because ReadList demands it.
template <typename List>
void WriteList(XmlNode& element, const QString& name, const List& list)
{
    XmlNode holder = element.AppendElementNode(name);
    for (const auto& item : list)
        item->Serialize(holder);
}

bool HasType(LayerType type, std::initializer_list<LayerType> types)
{
    for (LayerType t : types) {
        if (t == type)
            return true;
    }
    return false;
}

/// "environmentMapType": 1000 none, 1001 the composite shot, 1002 a layer ("environmentMapLayerID").
constexpr int EnvironmentMapNone = 1000;

// Adds nothing for camera, light, grade and point layers. A property that a type does not get here
// is absent, not merely hidden, so code that handles several types has to ask HasProperty before
// it reads one.
void DefineSurfaceProperties(LayerType type, PropertyManager& p)
{
    // How a layer in 3D space takes light, shadows, reflections and ambient occlusion, by the
    // layer types whose material rows show each setting (asset, 3D effect, text and 3D model
    // layers).
    const int output = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    // Settings defined with `output` alone, mostly switches, cannot take key frames; those defined
    // with `animated` can.
    const int animated = output | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    const PropertyValueRange shininess(PropertyValue(0.0f), PropertyValue(1000.0f));
    const PropertyValueRange radius(PropertyValue(0.0f), PropertyValue(1000.0f));
    const PropertyValueRange samples(PropertyValue(1), PropertyValue(256));
    const PropertyValueRange pixels(PropertyValue(0), PropertyValue(1000));
    const PropertyValueRange blurPixels(PropertyValue(0), PropertyValue(100));
    const bool lit = HasType(type, {LayerType_Asset, LayerType_Effect3D, LayerType_Text, LayerType_Model3D});
    // `flat` is the lit types without 3D models, and `receiving` is the lit types without 3D
    // effect layers; the blocks below combine these groups.
    const bool flat = HasType(type, {LayerType_Asset, LayerType_Effect3D, LayerType_Text});
    const bool receiving = HasType(type, {LayerType_Asset, LayerType_Text, LayerType_Model3D});
    if (!lit)
        return;
    p.CreateProperty("illuminated", PropertyValue(true), output);
    if (receiving)
        p.CreateProperty("receiveShadows", PropertyValue(true), output);
    p.CreateProperty("castShadows", PropertyValue(true), output);
    p.CreateProperty("castShadowsIfLayerDisabled", PropertyValue(false), output);
    if (type == LayerType_Model3D)
        p.CreateProperty("selfShadowBias", PropertyValue(0.0f), animated, &percent);
    if (flat) {
        p.CreateProperty("billboardedShadows", PropertyValue(false), output);
        p.CreateProperty("billboardedLights", PropertyValue(false), output);
        p.CreateProperty("matAmbient", PropertyValue(100.0f), animated, &percent);
        p.CreateProperty("matDiffuse", PropertyValue(100.0f), animated, &percent);
        p.CreateProperty("matSpecular", PropertyValue(0.0f), animated, &percent);
        p.CreateProperty("matShininess", PropertyValue(5.0f), animated, &shininess);
        p.CreateProperty("matEmissiveColor", PropertyValue(KespColor(0.0f, 0.0f, 0.0f, 1.0f, false)), animated);
    }
    if (HasType(type, {LayerType_Asset, LayerType_Text}))
        p.CreateProperty("specularReflectivity", PropertyValue(0.0f), animated, &percent);
    if (type == LayerType_Text)
        p.CreateProperty("diffuseReflectivity", PropertyValue(0.0f), animated, &percent);
    if (receiving)
        p.CreateProperty("receiveReflections", PropertyValue(false), output);
    p.CreateProperty("castReflections", PropertyValue(true), output);
    p.CreateProperty("castReflectionsIfLayerDisabled", PropertyValue(false), output);
    p.CreateProperty("castAmbientOcclusion", PropertyValue(true), output);
    if (receiving) {
        p.CreateProperty("receiveAmbientOcclusion", PropertyValue(false), output);
        p.CreateProperty("aoSamples", PropertyValue(16), output, &samples);
        // This radius and aoBlurRadius are integers with integer ranges, while the neighbouring
        // settings are floats; a reader has to ask for the matching type, as boost::get throws on
        // another one.
        p.CreateProperty("aoSampleRadius", PropertyValue(10), animated, &pixels);
        p.CreateProperty("aoIntensity", PropertyValue(100.0f), animated, &percent);
        p.CreateProperty("aoDepthScale", PropertyValue(1.0f), animated, &radius);
        p.CreateProperty("aoBias", PropertyValue(0.0f), animated, &percent);
        p.CreateProperty("aoBlurRadius", PropertyValue(2), animated, &blurPixels);
        p.CreateProperty("aoDepthFallOff", PropertyValue(10.0f), animated, &radius);
    }
    if (type == LayerType_Model3D)
        p.CreateProperty("includeSemiTransparentTriangles", PropertyValue(false), output);
    if (HasType(type, {LayerType_Text, LayerType_Model3D})) {
        p.CreateProperty("environmentMapType", PropertyValue(EnvironmentMapNone), output);
        // Holds an identifier, so RemapIDProperties finds it by its value type and redirects it
        // when layers get new identifiers.
        p.CreateProperty("environmentMapLayerID", PropertyValue(qvtl::QvID::Null()), output);
    }
}

} // namespace

AbstractLayer::AbstractLayer() = default;

// First half of a copy: fields and properties only. The masks, trackers and effects are added
// afterwards by CopyListsFrom, and the container pointer is not taken over, although the
// identifier of the parent composition is. Copying the shared-from-this base does not share
// ownership with the source. The source must already have a property manager, since it is
// dereferenced here.
AbstractLayer::AbstractLayer(const AbstractLayer& source, unsigned options)
    : enable_shared_from_this(source)
    , m_id(ObjectXml::KeepsIdentifiers(options) ? source.m_id : qvtl::QvID::Generate())
    , m_name(source.m_name)
    , m_parentCompositionId(source.m_parentCompositionId)
    , m_parentLayerId(source.m_parentLayerId)
    , m_startFrame(source.m_startFrame)
    , m_endFrame(source.m_endFrame)
    , m_visible(source.m_visible)
    , m_muted(source.m_muted)
    , m_locked(source.m_locked)
    , m_dimensions(source.m_dimensions)
    , m_motionBlur(source.m_motionBlur)
    , m_blendMode(source.m_blendMode)
    , m_autoOrient(source.m_autoOrient)
    , m_autoOrientAxis(source.m_autoOrientAxis)
    , m_autoOrientLayerId(source.m_autoOrientLayerId)
    , m_label(source.m_label)
    , m_properties(ObjectXml::CopyProperties(*source.m_properties, options))
{
}

AbstractLayer::~AbstractLayer() = default;

// Swaps in a new property manager that holds only the defaults for this layer's type; values set
// on the earlier manager are not carried over.
void AbstractLayer::InitializeProperties()
{
    m_properties = PropertyManager::Create();
    DefineProperties(*m_properties);
}

// Defines the property set that Type() calls for. ReadCommon passes this method to the property
// reader, so a new layer and one read from a project start from the same definitions. Position,
// orientation and the three rotations exist for every type, and TransformationAtFractionalTime
// reads them without asking.
void AbstractLayer::DefineProperties(PropertyManager& p) const
{
    const LayerType type = Type();
    const int animated =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    const PropertyValueRange space(PropertyValue(Point3{-1.0e6f, -1.0e6f, -1.0e6f}),
                                   PropertyValue(Point3{1.0e6f, 1.0e6f, 1.0e6f}));
    // Rotations may run past a full turn: 36000 degrees is 100 turns either way.
    const PropertyValueRange angle(PropertyValue(-36000.0f), PropertyValue(36000.0f));
    // Cameras and lights get no anchor point and no scale, which is also why HasTransform is false
    // for them.
    const bool hasSize = !HasType(type, {LayerType_Camera, LayerType_Light});

    if (HasType(type, {LayerType_Asset, LayerType_Effect3D, LayerType_Grade, LayerType_Text, LayerType_Model3D}))
        p.CreateProperty("opacity", PropertyValue(100.0f), animated, &percent);
    if (hasSize)
        p.CreateProperty("anchorPoint", PropertyValue(Point3()), animated, &space);
    p.CreateProperty("position", PropertyValue(Point3()), animated | PropertyManager::Flag_Spatial, &space);
    if (HasType(type, {LayerType_Camera, LayerType_Light, LayerType_Point}))
        p.CreateProperty("target", PropertyValue(Point3()), animated | PropertyManager::Flag_Spatial, &space);
    if (hasSize) {
        // The same 100 per axis stands in for the scale of layers that have none when their
        // placement is computed.
        p.CreateProperty("scale", PropertyValue(Scale3D(100.0, 100.0, 100.0)), animated);
        // No flags: linking the axes changes neither the output nor the need to render, and it
        // cannot be animated.
        p.CreateProperty("scaleLinked", PropertyValue(true), 0);
    }
    p.CreateProperty("orientation", PropertyValue(Orientation3D()), animated);
    p.CreateProperty("rotationX", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("rotationY", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("rotationZ", PropertyValue(0.0f), animated, &angle);
    DefineSurfaceProperties(type, p);
}

// Hook for what a subclass saves besides the shared elements; it runs last in Serialize. What it
// writes has to be read back by the subclass's ReadContent.
void AbstractLayer::WriteContent(XmlNode&) const { }

void AbstractLayer::ReadContent(const XmlNode&) { }

// Has to list the same names as the chain in CreateFromXml: a name missing here is not recognised
// as a layer, and one missing there throws.
bool AbstractLayer::IsLayerElementName(const QString& name)
{
    return name == QLatin1String("AssetLayer") || name == QLatin1String("Effect3DLayer")
        || name == QLatin1String("CameraLayer") || name == QLatin1String("LightLayer")
        || name == QLatin1String("GradeLayer") || name == QLatin1String("PointLayer")
        || name == QLatin1String("TextLayer") || name == QLatin1String("Model3DLayer");
}

// Appends the layer's element to `parent` and returns it. ReadCommon requires every child written
// here, so an element added or renamed on one side has to change on the other too. The container
// pointer is not saved, only the identifier of the composition.
XmlNode AbstractLayer::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(ElementName());
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("ParentCompositionID"), m_parentCompositionId);
    XmlHelper::Append(element, QStringLiteral("ParentLayerID"), m_parentLayerId);
    XmlHelper::Append(element, QStringLiteral("StartFrame"), m_startFrame);
    XmlHelper::Append(element, QStringLiteral("EndFrame"), m_endFrame);
    XmlHelper::Append(element, QStringLiteral("Visible"), m_visible);
    XmlHelper::Append(element, QStringLiteral("Muted"), m_muted);
    XmlHelper::Append(element, QStringLiteral("Locked"), m_locked);
    // Enumerations are stored as their numbers, so renumbering one would change the meaning of
    // saved projects.
    XmlHelper::Append(element, QStringLiteral("Dimensions"), static_cast<int>(m_dimensions));
    XmlHelper::Append(element, QStringLiteral("MotionBlur"), m_motionBlur);
    XmlHelper::Append(element, QStringLiteral("BlendMode"), static_cast<int>(m_blendMode));
    XmlHelper::Append(element, QStringLiteral("AutoOrient"), static_cast<int>(m_autoOrient));
    XmlHelper::Append(element, QStringLiteral("AutoOrientPathAxis"), static_cast<int>(m_autoOrientAxis));
    XmlHelper::Append(element, QStringLiteral("AutoOrientLayerID"), m_autoOrientLayerId);
    XmlHelper::Append(element, QStringLiteral("Label"), static_cast<int>(m_label));
    ObjectXml::AppendProperties(element, *m_properties);
    WriteList(element, QStringLiteral("Masks"), m_masks);
    WriteList(element, QStringLiteral("Trackers"), m_trackers);
    WriteList(element, QStringLiteral("Dazezov"), m_effects);
    WriteList(element, QStringLiteral("GeometryDazezov"), m_geometryEffects);
    WriteList(element, QStringLiteral("BehaviorDazezov"), m_behaviorEffects);
    WriteContent(element);
    return element;
}

// The element name alone decides the class, and an unknown name throws UnexpectedElement with the
// name that was found. An exception while reading releases the half-read layer, as the shared
// pointer already owns it.
LayerPtr AbstractLayer::CreateFromXml(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNode(element, QStringLiteral("Layer"));
    const QString name = element.Name();
    LayerPtr layer;
    if (name == QLatin1String("AssetLayer"))
        layer.reset(new AssetLayer());
    else if (name == QLatin1String("Effect3DLayer"))
        layer.reset(new Effect3DLayer());
    else if (name == QLatin1String("CameraLayer"))
        layer.reset(new CameraLayer());
    else if (name == QLatin1String("LightLayer"))
        layer.reset(new LightLayer());
    else if (name == QLatin1String("GradeLayer"))
        layer.reset(new GradeLayer());
    else if (name == QLatin1String("PointLayer"))
        layer.reset(new PointLayer());
    else if (name == QLatin1String("TextLayer"))
        layer.reset(new TextLayer());
    else if (name == QLatin1String("Model3DLayer"))
        layer.reset(new Model3DLayer());
    else
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: a layer\nFound: " + name).toStdString());
    // Shared part first: the subclass's ReadContent can then rely on identifiers, frames and
    // properties being in place.
    layer->ReadCommon(element, plugins);
    layer->ReadContent(element);
    return layer;
}

// Fills the shared fields in place and throws at the first missing or invalid child, which leaves
// the fields after it unread. It is meant for a layer just constructed, because the lists are
// appended to and not replaced.
void AbstractLayer::ReadCommon(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    m_parentCompositionId = XmlHelper::ReadQvID(element, QStringLiteral("ParentCompositionID"));
    m_parentLayerId = XmlHelper::ReadQvID(element, QStringLiteral("ParentLayerID"));
    m_startFrame = XmlHelper::ReadInt(element, QStringLiteral("StartFrame"));
    // The node is kept so that the error can point at it. An end equal to the start passes: start
    // 10 accepts end 10 and rejects end 9.
    const XmlNode end = XmlHelper::RequiredChild(element, QStringLiteral("EndFrame"));
    m_endFrame = XmlHelper::ToInt(end);
    if (m_endFrame < m_startFrame)
        XmlHelper::ThrowInvalidValue(end);
    m_visible = XmlHelper::ReadBool(element, QStringLiteral("Visible"));
    m_muted = XmlHelper::ReadBool(element, QStringLiteral("Muted"));
    m_locked = XmlHelper::ReadBool(element, QStringLiteral("Locked"));
    m_dimensions = static_cast<LayerDimensions>(ReadRange(element, QStringLiteral("Dimensions"), 0, 2));
    m_motionBlur = XmlHelper::ReadBool(element, QStringLiteral("MotionBlur"));
    // The check covers everything between the first and the last mode, so a blend mode added after
    // Blend_Luminosity would be rejected until this bound moves.
    m_blendMode = static_cast<Blend>(ReadRange(element, QStringLiteral("BlendMode"), Blend_Normal, Blend_Luminosity));
    // The codes skip 3, so a range check would let an undefined value through; a stored 3 throws
    // here.
    m_autoOrient = static_cast<AutoOrient>(ReadCode(element, QStringLiteral("AutoOrient"), {0, 1, 2, 4, 5}));
    m_autoOrientAxis = static_cast<AutoOrientPathAxis>(ReadRange(element, QStringLiteral("AutoOrientPathAxis"), 1, 3));
    m_autoOrientLayerId = XmlHelper::ReadQvID(element, QStringLiteral("AutoOrientLayerID"));
    m_label = static_cast<LabelNumber>(ReadRange(element, QStringLiteral("Label"), -1, 15));
    // The object is fully constructed by now, so typeid(*this) names the subclass. The callback
    // lets the reader obtain the definitions of this layer's type.
    m_properties =
        ObjectXml::ReadProperties(element, typeid(*this), [this](PropertyManager& p) { DefineProperties(p); });
    ReadList(element, QStringLiteral("Masks"), m_masks, &Mask::CreateFromXml);
    ReadList(element, QStringLiteral("Trackers"), m_trackers, &Tracker::CreateFromXml);
    // Shared by the three effect lists. A null `plugins` is passed on as it is, and the effects
    // are then read without a plug-in manager.
    const auto readEffect = [&plugins](const XmlNode& child) { return EffectInstance::CreateFromXml(child, plugins); };
    ReadList(element, QStringLiteral("Dazezov"), m_effects, readEffect);
    ReadList(element, QStringLiteral("GeometryDazezov"), m_geometryEffects, readEffect);
    ReadList(element, QStringLiteral("BehaviorDazezov"), m_behaviorEffects, readEffect);
}

// The subclass makes the object through Clone; the lists follow in a second step, when the copy's
// identifier is settled and can be set as the owner of each item.
LayerPtr AbstractLayer::Copy(const AbstractLayer& source, unsigned options)
{
    LayerPtr layer = source.Clone(options);
    layer->CopyListsFrom(source, options);
    return layer;
}

// Copies every mask, tracker and effect with the same options and appends it in the source's
// order. Each copy is given this layer as owner before it enters the list. For effects only the
// owner is set here; their timeline and location are left alone.
void AbstractLayer::CopyListsFrom(const AbstractLayer& source, unsigned options)
{
    for (const MaskPtr& mask : source.m_masks) {
        MaskPtr copy = Mask::Copy(*mask, options);
        copy->SetParentID(m_id);
        m_masks.PushBack(copy);
    }
    for (const TrackerPtr& tracker : source.m_trackers) {
        TrackerPtr copy = Tracker::Copy(*tracker, options);
        copy->SetParentLayerID(m_id);
        m_trackers.PushBack(copy);
    }
    const auto copyEffects = [this, options](const EffectList& from, EffectList& to) {
        for (const EffectInstancePtr& effect : from) {
            EffectInstancePtr copy = EffectInstance::Copy(*effect, options);
            copy->SetParentID(m_id);
            to.PushBack(copy);
        }
    };
    copyEffects(source.m_effects, m_effects);
    copyEffects(source.m_geometryEffects, m_geometryEffects);
    copyEffects(source.m_behaviorEffects, m_behaviorEffects);
}

// Gives the layer and all it holds new identifiers in place, unlike Copy, which makes a second
// object. Owned items are pointed at the new layer identifier at once. References between layers,
// such as a parent or a picked layer, still hold the old identifiers until RemapLayerReferences is
// called with a map from old to new.
void AbstractLayer::RenewIdentifiers()
{
    m_id = qvtl::QvID::Generate();
    m_properties->RenewKeyFrameIdentifiers();
    // The lists find their items by identifier: each reads them anew once they are renewed.
    for (const MaskPtr& mask : m_masks) {
        mask->RenewIdentifiers();
        mask->SetParentID(m_id);
    }
    m_masks.Reindex();
    for (const TrackerPtr& tracker : m_trackers) {
        tracker->RenewIdentifiers();
        tracker->SetParentLayerID(m_id);
    }
    m_trackers.Reindex();
    // Pointers to the lists, so that the loop renews and reindexes the members themselves and not
    // copies of them.
    for (EffectList* list : {&m_effects, &m_geometryEffects, &m_behaviorEffects}) {
        for (const EffectInstancePtr& effect : *list) {
            effect->RenewIdentifiers();
            effect->SetParentID(m_id);
        }
        list->Reindex();
    }
    // Runs after the shared part, so a subclass already sees the new layer identifier.
    RenewOwnIdentifiers();
}

void AbstractLayer::RenewOwnIdentifiers() { }

// An identifier without an entry stays as it is, so references to layers outside the map survive.
// Only one lookup is made: with A to B and B to C in the map, A becomes B, not C.
void AbstractLayer::RemapID(qvtl::QvID& id, const LayerIdMap& map)
{
    const auto it = map.find(id);
    if (it != map.end())
        id = it->second;
}

// Redirects every property whose value type is an identifier, whatever its name. Only static
// values are visited.
void AbstractLayer::RemapIDProperties(PropertyManager& properties, const LayerIdMap& map)
{
    for (const std::string& key : properties.PropertyNames()) {
        if (properties.ValueType(key) != PropertyValueType_ID)
            continue;
        qvtl::QvID id = boost::get<qvtl::QvID>(properties.StaticValue(key));
        const qvtl::QvID before = id;
        RemapID(id, map);
        // Writes only on a real change, so properties that name no mapped layer are not touched.
        if (id != before)
            properties.SetStaticValue(key, PropertyValue(id));
    }
}

// Second step after layers were copied or renewed: redirects what this layer refers to, namely its
// parent, its alignment target, its identifier properties, the destinations of its trackers and
// the layer pickers of its effects. Its own identifier and that of its composition stay. The map
// should hold all layers handled together, since a layer missing from it keeps its old references.
void AbstractLayer::RemapLayerReferences(const LayerIdMap& map)
{
    RemapID(m_parentLayerId, map);
    RemapID(m_autoOrientLayerId, map);
    RemapIDProperties(*m_properties, map);
    for (const TrackerPtr& tracker : m_trackers) {
        qvtl::QvID destination = tracker->DestinationLayerID();
        RemapID(destination, map);
        tracker->SetDestinationLayerID(destination);
    }
    for (const EffectList* list : {&m_effects, &m_geometryEffects, &m_behaviorEffects}) {
        for (const EffectInstancePtr& effect : *list) {
            PropertyManager& properties = *effect->Properties();
            // Only the declared layer pickers of an effect are redirected, as an identifier among
            // its properties may also pick a mask.
            for (const char* key : effect->LayerPickerPropertyNames()) {
                // The picker names are set apart from the properties, so a named key may be
                // missing or hold another type; boost::get would throw on the latter.
                if (!properties.HasProperty(key) || properties.ValueType(key) != PropertyValueType_ID)
                    continue;
                qvtl::QvID id = boost::get<qvtl::QvID>(properties.StaticValue(key));
                RemapID(id, map);
                properties.SetStaticValue(key, PropertyValue(id));
            }
        }
    }
    RemapOwnLayerReferences(map);
}

void AbstractLayer::RemapOwnLayerReferences(const LayerIdMap&) { }

// Collects, per object, the keys of the properties that pick a layer. A mode other than 0 yields
// an empty list, and effects without pickers get no entry.
ObjectPropertyNameList AbstractLayer::LayerPickerPropertyNames(int mode) const
{
    ObjectPropertyNameList names;
    if (mode != 0)
        return names;
    for (const EffectList* list : {&m_effects, &m_geometryEffects, &m_behaviorEffects}) {
        for (const EffectInstancePtr& effect : *list) {
            if (!effect)
                continue;
            const std::vector<const char*> keys = effect->LayerPickerPropertyNames();
            // The keys are copied into strings, so the result does not depend on pointers handed
            // out by the effect.
            if (!keys.empty())
                names.push_back({effect->ID(), std::vector<std::string>(keys.begin(), keys.end())});
        }
    }
    // The type check is what makes the static cast below valid. Model instances without a
    // transform node are skipped, and the entries of the others are moved to the end of the list.
    if (Type() == LayerType_Model3D) {
        for (const auto& instance : static_cast<const Model3DLayer&>(*this).Model3DAssetInstances()) {
            if (!instance || !instance->TransformNode())
                continue;
            ObjectPropertyNameList nodes = instance->TransformNode()->LayerPickerPropertyNames();
            names.insert(names.end(), std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
        }
    }
    return names;
}

// Shifts both ends, so the length stays the same; a negative count moves the layer to the left.
// Key frames need no change, because their times count from the layer's start.
void AbstractLayer::MoveLayer(FrameNumber frames)
{
    m_startFrame += frames;
    m_endFrame += frames;
}

// Inverse of GlobalFrameToRelativeTime on whole frames: with start frame 10 and 25 frames per
// second, 1000 ms is frame 35. The negated comparison also catches a rate that is not a number;
// such a rate gives the start frame.
FrameNumber AbstractLayer::RelativeTimeToGlobalFrame(RelativeTime time, double frameRate) const
{
    if (!(frameRate > 0.0))
        return m_startFrame;
    return m_startFrame + KespTime::MillisecondsToFrame(time, frameRate);
}

// Without a parent composition in `assets` the rate is passed as 0, which yields the layer's start
// frame.
FrameNumber AbstractLayer::RelativeTimeToGlobalFrame(RelativeTime time, const AssetList& assets) const
{
    const std::shared_ptr<CompositionAsset> composition = ParentComposition(assets);
    return RelativeTimeToGlobalFrame(time, composition ? composition->Settings().FrameRate() : 0.0);
}

// Frame 35 in a layer starting at 10, at 25 frames per second, gives 1000 ms. A frame before the
// start passes on a negative difference. Without a usable rate the result is 0.
RelativeTime AbstractLayer::GlobalFrameToRelativeTime(FrameNumber frame, double frameRate) const
{
    if (!(frameRate > 0.0))
        return 0;
    return KespTime::FrameToMilliseconds(frame - m_startFrame, frameRate);
}

RelativeTime AbstractLayer::GlobalFrameToRelativeTime(FrameNumber frame, const AssetList& assets) const
{
    const std::shared_ptr<CompositionAsset> composition = ParentComposition(assets);
    return GlobalFrameToRelativeTime(frame, composition ? composition->Settings().FrameRate() : 0.0);
}

// Goes through the global frame, so the time is brought to a whole frame on the way. At 25 frames
// per second, 1000 ms in a layer starting at 10 is frame 35, which is 600 ms in a layer starting
// at 20.
RelativeTime AbstractLayer::RelativeTimeToLayerRelativeTime(RelativeTime time, const AbstractLayer& other,
                                                            const AssetList& assets) const
{
    return other.GlobalFrameToRelativeTime(RelativeTimeToGlobalFrame(time, assets), assets);
}

// Keeps the fraction that the whole-frame conversion drops: start 10, 25 frames per second and 50
// ms give 11.25. Without a rate it returns the start frame.
double AbstractLayer::RelativeTimeToGlobalSubFrame(RelativeTime time, const AssetList& assets) const
{
    const std::shared_ptr<CompositionAsset> composition = ParentComposition(assets);
    const double rate = composition ? composition->Settings().FrameRate() : 0.0;
    if (!(rate > 0.0))
        return m_startFrame;
    return m_startFrame + time * rate / 1000.0;
}

// Turns 11.25 back into 50 ms for start 10 at 25 frames per second. Rounding goes to the nearest
// millisecond, as a plain cast would cut towards zero.
RelativeTime AbstractLayer::GlobalSubFrameToRelativeTime(double subFrame, const AssetList& assets) const
{
    const std::shared_ptr<CompositionAsset> composition = ParentComposition(assets);
    const double rate = composition ? composition->Settings().FrameRate() : 0.0;
    if (!(rate > 0.0))
        return 0;
    return static_cast<RelativeTime>(std::lround((subFrame - m_startFrame) * 1000.0 / rate));
}

// Looks the composition up by identifier in `assets`, so it works even when the layer has no
// container pointer. 0 when there is no such composition.
RelativeTime AbstractLayer::PlayheadRelativeTime(const AssetList& assets) const
{
    const std::shared_ptr<CompositionAsset> composition = ParentComposition(assets);
    if (!composition)
        return 0;
    return GlobalFrameToRelativeTime(composition->CurrentFrame(), composition->Settings().FrameRate());
}

// Uses the container pointer instead of an asset list, so any kind of LayerContainer can supply
// the playhead and the rate.
RelativeTime AbstractLayer::PlayheadRelativeTime() const
{
    const std::shared_ptr<LayerContainer> container = ParentContainer();
    if (!container)
        return 0;
    return GlobalFrameToRelativeTime(container->LayerPlayheadFrame(), container->LayerFrameRate());
}

// Identifier and container are cleared together; ResolveContainer could otherwise still reach the
// old owner through the one left behind.
void AbstractLayer::ClearParentComposition()
{
    m_parentCompositionId = qvtl::QvID::Null();
    m_container.reset();
}

// The container is held weakly, so the layer does not keep its owner alive. The caller has to pass
// an identifier and a container that belong together, as nothing here compares them.
void AbstractLayer::SetParentComposition(const qvtl::QvID& compositionId,
                                         const std::weak_ptr<LayerContainer>& container)
{
    m_parentCompositionId = compositionId;
    m_container = container;
}

// The type is checked before the static cast, so an identifier that belongs to another kind of
// asset gives null, as an unknown one does.
std::shared_ptr<CompositionAsset> AbstractLayer::ParentComposition(const AssetList& assets) const
{
    const std::shared_ptr<AbstractAsset> asset = assets.GetByID(m_parentCompositionId);
    if (!asset || asset->Type() != AssetType_Composition)
        return nullptr;
    return std::static_pointer_cast<CompositionAsset>(asset);
}

// True only with a position, a scale and an anchor point together. A layer whose properties are
// not made yet answers false instead of failing.
bool AbstractLayer::HasTransform() const
{
    return m_properties && m_properties->HasProperty("position") && m_properties->HasProperty("scale")
        && m_properties->HasProperty("anchorPoint");
}

LayerPtr AbstractLayer::ParentLayer() const
{
    const std::shared_ptr<LayerContainer> container = ParentContainer();
    if (!container || m_parentLayerId.IsNull())
        return nullptr;
    return container->FindLayerByID(m_parentLayerId);
}

// Prefers the composition found in `project` under the stored identifier, and falls back to the
// layer's own container when there is no project or no matching container in it.
std::shared_ptr<LayerContainer> AbstractLayer::ResolveContainer(const std::shared_ptr<Project>& project) const
{
    if (project) {
        if (auto container =
                std::dynamic_pointer_cast<LayerContainer>(project->Assets().GetByID(m_parentCompositionId)))
            return container;
    }
    return ParentContainer();
}

bool AbstractLayer::HasProperty(const char* key) const { return m_properties->HasProperty(key); }

Matrix4 AbstractLayer::TransformationAtTime(RelativeTime time, bool) const
{
    return TransformationAtFractionalTime(static_cast<double>(time));
}

// The layer's own placement without parents or alignment. Anchor point and scale are optional and
// get plain values when absent; the other five parts are read unconditionally and have to exist
// with the expected types, because boost::get throws on a mismatch.
Matrix4 AbstractLayer::TransformationAtFractionalTime(double time) const
{
    const PropertyManager& p = *m_properties;
    const auto at = [&p, time](const char* key) { return p.ValueAtFractionalTime(key, false, time); };
    const auto floatAt = [&at](const char* key) { return boost::get<float>(at(key)); };
    const Point3 anchor = HasProperty("anchorPoint") ? boost::get<Point3>(at("anchorPoint")) : Point3();
    const Scale3D scale = HasProperty("scale") ? boost::get<Scale3D>(at("scale")) : Scale3D(100.0, 100.0, 100.0);
    return TransformMath::Placement(anchor, boost::get<Point3>(at("position")), scale,
                                    boost::get<Orientation3D>(at("orientation")), floatAt("rotationX"),
                                    floatAt("rotationY"), floatAt("rotationZ"));
}

namespace {

/// The placement's parts by `AbstractLayer::PlacementReader::Part`.
const char* const kPlacementParts[] = {"anchorPoint", "position",  "scale",    "orientation",
                                       "rotationX",   "rotationY", "rotationZ"};

} // namespace

// Prepares many evaluations of one layer's placement: values without key frames are fetched once
// here, and only the animated parts are evaluated by At. A static value changed after this point
// is not seen by the reader.
AbstractLayer::PlacementReader::PlacementReader(const AbstractLayer& layer)
    : m_properties(*layer.m_properties)
{
    // As `TransformationAtFractionalTime`: a layer without an anchor point or a scale is placed
    // with the plain ones.
    m_still[Anchor] = Point3();
    m_still[Scale] = Scale3D(100.0, 100.0, 100.0);
    for (int part = 0; part < PartCount; ++part) {
        // Only the anchor point and the scale may be missing; they then keep the plain value set
        // above.
        if ((part == Anchor || part == Scale) && !m_properties.HasProperty(kPlacementParts[part]))
            continue;
        m_keyed[part] = !m_properties.IsStatic(kPlacementParts[part]);
        if (!m_keyed[part])
            m_still[part] = m_properties.StaticValue(kPlacementParts[part]);
    }
}

Matrix4 AbstractLayer::PlacementReader::At(double time) const
{
    // One slot per part: `value` returns references, and all seven have to stay valid until
    // Placement has run. The order in which the arguments are evaluated does not matter, as each
    // call writes only its own slot.
    PropertyValue read[PartCount];
    const auto value = [&](Part part) -> const PropertyValue& {
        if (!m_keyed[part])
            return m_still[part];
        read[part] = m_properties.ValueAtFractionalTime(kPlacementParts[part], false, time);
        return read[part];
    };
    return TransformMath::Placement(boost::get<Point3>(value(Anchor)), boost::get<Point3>(value(Position)),
                                    boost::get<Scale3D>(value(Scale)), boost::get<Orientation3D>(value(Orientation)),
                                    boost::get<float>(value(RotationX)), boost::get<float>(value(RotationY)),
                                    boost::get<float>(value(RotationZ)));
}

// The whole-millisecond form of ParentChainAt. The unnamed last argument has no effect here.
Matrix4 AbstractLayer::ParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag,
                                                  bool includeParents, const qvtl::QvID& stopAtLayerId, bool* chainCut,
                                                  bool) const
{
    return ParentChainAt(static_cast<double>(time), project, flag, includeParents, stopAtLayerId, chainCut, false);
}

// Multiplies the placements of all ancestors into one matrix, without this layer's own.
// `chainCut`, when given, tells whether the walk ended early: no container, a parent that cannot
// be found, or a loop. Reaching `stopAtLayerId` is a normal end, and that layer is not included.
// After a cut, the ancestors found so far still count.
Matrix4 AbstractLayer::ParentChainAt(double time, const std::shared_ptr<Project>& project, bool flag,
                                     bool includeParents, const qvtl::QvID& stopAtLayerId, bool* chainCut,
                                     bool fractional) const
{
    if (chainCut)
        *chainCut = false;
    Matrix4 result;
    if (!includeParents || m_parentLayerId.IsNull())
        return result;
    const std::shared_ptr<LayerContainer> container = ResolveContainer(project);
    if (!container) {
        if (chainCut)
            *chainCut = true;
        return result;
    }
    const double rate = container->LayerFrameRate();

    // Walk up, keeping each parent with the time at which it is read.
    std::vector<std::pair<LayerPtr, double>> chain;
    // Starts with this layer's own identifier, so a chain that leads back to it ends, as does one
    // that loops among its ancestors.
    std::unordered_set<qvtl::QvID> seen{m_id};
    const AbstractLayer* current = this;
    double currentTime = time;
    while (!current->m_parentLayerId.IsNull() && current->m_parentLayerId != stopAtLayerId) {
        LayerPtr parent = container->FindLayerByID(current->m_parentLayerId);
        if (!parent || !seen.insert(parent->m_id).second) {
            if (chainCut)
                *chainCut = true;
            break;
        }
        // The same moment counted from the parent's start: a child starting at frame 30 under a
        // parent starting at 10 is 20 frames later, so at 25 frames per second child time 0 is
        // parent time 800 ms. Without a rate no shift is made.
        const double parentTime = currentTime
            + (rate > 0.0 ? KespTime::FrameToMilliseconds(current->m_startFrame - parent->m_startFrame, rate) : 0);
        chain.emplace_back(parent, parentTime);
        // The raw pointer stays valid because `chain` holds the parent's shared pointer.
        current = parent.get();
        currentTime = parentTime;
    }
    // Each parent as it is drawn: an aligned parent turned by its alignment, so that its
    // children follow the turn.
    const auto* shot = dynamic_cast<const CompositionAsset*>(container.get());
    // The chain was gathered from the nearest parent outwards and is multiplied in reverse: with
    // parent P and grandparent G the result is G times P.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const AbstractLayer& parent = *it->first;
        result *= fractional ? parent.TransformationAtFractionalTime(it->second)
                             : parent.TransformationAtTime(static_cast<RelativeTime>(it->second), flag);
        // The alignment works on the world matrix reached so far, so it has to come before the
        // next, inner parent is multiplied in.
        if (parent.m_autoOrient != AutoOrient_None)
            result = AlignedParentWorld(parent, result, it->second, project, shot);
    }
    return result;
}

namespace {

/// The parents whose alignment is being worked out on this thread: an alignment that comes back
/// to one of them (a parent aimed at its own child) uses that parent's unturned placement.
thread_local std::vector<const AbstractLayer*> t_aligningParents;

} // namespace

// Returns `world` unchanged without a composite shot or when this parent's alignment is already
// under way on the thread. AlignedWorld may need the world matrix of another layer, whose parent
// chain can lead back here; this check ends that circle.
Matrix4 AbstractLayer::AlignedParentWorld(const AbstractLayer& parent, const Matrix4& world, double time,
                                          const std::shared_ptr<Project>& project, const CompositionAsset* shot)
{
    if (!shot || std::find(t_aligningParents.begin(), t_aligningParents.end(), &parent) != t_aligningParents.end())
        return world;
    t_aligningParents.push_back(&parent);
    // Removes the parent on every way out, exceptions included. An entry left behind would keep
    // this parent unturned for all later calls on the thread. Nested calls remove their own
    // entries first, so the last one is always this parent.
    struct Pop {
        ~Pop() { t_aligningParents.pop_back(); }
    } pop;
    return AlignedWorld(parent, world, time, project, shot);
}

// Parents on the left, own placement on the right. Aligned parents arrive already turned, while
// this layer's own alignment is not applied here.
Matrix4 AbstractLayer::WorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag,
                                                 bool includeParents, const qvtl::QvID& stopAtLayerId,
                                                 bool simulate) const
{
    Matrix4 world = ParentTransformationAtTime(time, project, flag, includeParents, stopAtLayerId, nullptr, simulate);
    world *= TransformationAtTime(time, flag);
    return world;
}

// Between whole milliseconds the parents have to be read at fractional times too, otherwise they
// would move in steps under a smoothly moving child.
Matrix4 AbstractLayer::WorldTransformationAtFractionalTime(double time, const std::shared_ptr<Project>& project) const
{
    // Whole times take the integer path: 40.0 goes there, 40.5 does not. The limit of 1e9 keeps
    // the cast within a 32-bit integer.
    if (time == std::floor(time) && std::fabs(time) < 1e9)
        return WorldTransformationAtTime(static_cast<RelativeTime>(time), project, true);
    Matrix4 world = ParentChainAt(time, project, true, true, qvtl::QvID::Null(), nullptr, true);
    world *= TransformationAtFractionalTime(time);
    return world;
}

// World matrix of another layer of the same container at this layer's `time`. A null identifier,
// the layer itself, a missing container or an unknown layer gives the default matrix, so the
// caller cannot tell these cases from a layer that really is placed there.
Matrix4 AbstractLayer::OtherLayerWorldAtTime(const qvtl::QvID& layerId, RelativeTime time,
                                             const std::shared_ptr<Project>& project) const
{
    const std::shared_ptr<LayerContainer> container = ResolveContainer(project);
    if (layerId.IsNull() || !container || layerId == m_id)
        return Matrix4();
    const LayerPtr other = container->FindLayerByID(layerId);
    if (!other)
        return Matrix4();
    const double rate = container->LayerFrameRate();
    // With this layer starting at 10 and the other at 30, time 0 here is 20 frames before the
    // other's start, which is -800 ms at 25 frames per second.
    const RelativeTime otherTime =
        time + (rate > 0.0 ? KespTime::FrameToMilliseconds(m_startFrame - other->m_startFrame, rate) : 0);
    return other->WorldTransformationAtTime(otherTime, project, true);
}

// Decides by plug-in type, before an instance exists: pictures need a layer that draws, sound an
// asset layer, geometry a text layer, and behaviours go anywhere. Unknown types are refused.
bool AbstractLayer::SupportsPlugin(int pluginType) const
{
    const LayerType type = Type();
    const bool picture = type != LayerType_Camera && type != LayerType_Light && type != LayerType_Point;
    switch (pluginType) {
    case EffectInstance::VisualEffect: return picture;
    case EffectInstance::AudioEffect: return type == LayerType_Asset;
    case EffectInstance::GeometryEffect: return type == LayerType_Text;
    case EffectInstance::BehaviorEffect: return true;
    default: return false;
    }
}

// Default for layer types without a picture source of their own; the asset list is there for
// overrides that have to look one up.
bool AbstractLayer::HasVideo(const AssetList& /*assets*/) const { return false; }

bool AbstractLayer::HasAudio(const AssetList& /*assets*/) const { return false; }

// Camera, light and point layers draw no picture to cut. The argument makes no difference in this
// default.
bool AbstractLayer::SupportsMasks(bool /*adding*/) const
{
    const LayerType type = Type();
    return type != LayerType_Camera && type != LayerType_Light && type != LayerType_Point;
}

} // namespace kesp::ledra

namespace kesp::ledra {

// Decides for an existing effect by its category: cameras and lights take none, and sound goes
// only on asset layers.
bool AbstractLayer::AcceptsEffect(const EffectInstance& effect) const
{
    const LayerType type = Type();
    if (type == LayerType_Camera || type == LayerType_Light)
        return false;
    return effect.EffectCategory() != EffectInstance::CategoryAudio || type == LayerType_Asset;
}

// Returns the live list, so adding to the result changes the layer. Sound effects share the list
// of the visual ones through the default case. Whether the layer takes the effect at all is not
// checked here; AcceptsEffect answers that.
AbstractLayer::EffectList& AbstractLayer::DazezovFor(const EffectInstance& effect)
{
    switch (effect.EffectCategory()) {
    case EffectInstance::CategoryGeometry: return m_geometryEffects;
    case EffectInstance::CategoryBehavior: return m_behaviorEffects;
    default: return m_effects;
    }
}

} // namespace kesp::ledra
