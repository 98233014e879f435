/*
 * Resolves what can be asked of an object known by a kind code and a boost::any: its name,
 * identifier, property manager, fields and children. The kind selects the class the holder must
 * have been made with, and the Held helper unwraps it or throws. Field reads and writes go to the
 * first of four tables that claims the kind, while the object walk and the value conversions are
 * handed on whole. The one piece of state is a map of identifier resolvers, which extends ObjectID
 * to kinds its switch does not list and has to be filled before those kinds are looked up.
 */
#include "common/DataUtilities.h"
#include "common/ObjectIdResolver.h"

#include "common/AssetFields.h"
#include "common/CommonModel.h"
#include "common/CompositionFields.h"
#include "common/ObjectWalk.h"
#include "common/ParticleFields.h"
#include "common/ProjectFields.h"
#include "common/PropertyValueConverter.h"
#include "common/TimelineItem.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <stdexcept>
#include <unordered_map>

namespace kesp::ui::common {

namespace {

/// The object held in the any as std::shared_ptr<T> (possibly null); boost::bad_any_cast for an
/// empty any or another holder type.
template <typename T>
const std::shared_ptr<T>& Held(const boost::any& object)
{
    // The pointer form of any_cast yields null on a mismatch or an empty any and copies nothing.
    // The reference returned below therefore points into the any itself and is valid only while
    // that any lives and keeps its content.
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
    // This tests the holder, not the object: a holder of the right type with a null shared_ptr
    // inside passes, so each caller has to check the pointer before using it.
    if (!held)
        throw boost::bad_any_cast();
    return *held;
}

// A null pointer of the declared class stands for no object: the null identifier, no manager.
template <typename T>
qvtl::QvID IdOf(const boost::any& object)
{
    const std::shared_ptr<T>& held = Held<T>(object);
    return held ? qvtl::QvID(held->ID()) : qvtl::QvID::Null();
}

// The result shares ownership of the manager instead of borrowing it from the holder. A null
// object and a kind without a manager look the same to the caller, whereas a wrong holder type
// still throws.
template <typename T>
std::shared_ptr<kesp::ledra::PropertyManager> PropertiesOf(const boost::any& object)
{
    const std::shared_ptr<T>& held = Held<T>(object);
    return held ? held->Properties() : nullptr;
}

} // namespace

// Has no case for projects, assets, tree items and other kinds that ObjectID does accept, so a
// kind that has an identifier may still throw here. A new kind needs its own case before its name
// can be shown.
QString DataUtilities::TypeName(int type)
{
    const char* name = nullptr;
    // QT_TR_NOOP only marks the literal for the translation tools and leaves it untranslated. The
    // lookup happens in the single tr() call after the switch, on every call, so the name follows
    // the translator installed at that moment.
    switch (type) {
    case TypeSequence: name = QT_TR_NOOP("Sequence"); break;
    case TypeVideoTrack: name = QT_TR_NOOP("Video Track"); break;
    case TypeAudioTrack: name = QT_TR_NOOP("Audio Track"); break;
    case TypeVisualClip: name = QT_TR_NOOP("Visual Clip"); break;
    case TypeAudioClip: name = QT_TR_NOOP("Audio Clip"); break;
    case TypeTransition: name = QT_TR_NOOP("Transition"); break;
    case TypeTextBox: name = QT_TR_NOOP("Text Box"); break;
    case TypeBinFolder: name = QT_TR_NOOP("Bin Folder"); break;
    case TypeAssetLayer: name = QT_TR_NOOP("Asset Layer"); break;
    case TypeEffect3DLayer: name = QT_TR_NOOP("3D Effect Layer"); break;
    case TypeCameraLayer: name = QT_TR_NOOP("Camera Layer"); break;
    case TypeLightLayer: name = QT_TR_NOOP("Light Layer"); break;
    case TypeGradeLayer: name = QT_TR_NOOP("Grade Layer"); break;
    case TypePointLayer: name = QT_TR_NOOP("Point Layer"); break;
    case TypeTextLayer: name = QT_TR_NOOP("Text Layer"); break;
    case TypeModel3DLayer: name = QT_TR_NOOP("3D Model Layer"); break;
    case TypeMask: name = QT_TR_NOOP("Mask"); break;
    case TypePathPoint: name = QT_TR_NOOP("Path Point"); break;
    case TypeEffect3D: name = QT_TR_NOOP("3D Effect"); break;
    case TypeMotionPath: name = QT_TR_NOOP("Motion Path"); break;
    case TypeEmitter: name = QT_TR_NOOP("Emitter"); break;
    case TypeEmitterShape: name = QT_TR_NOOP("Emitter Shape"); break;
    case TypeEmitterTrajectory: name = QT_TR_NOOP("Emitter Trajectory"); break;
    case TypeParticleSystem: name = QT_TR_NOOP("Particle System"); break;
    case TypeDeflector: name = QT_TR_NOOP("Deflector"); break;
    case TypeForce: name = QT_TR_NOOP("Force"); break;
    case TypeParticleTexture: name = QT_TR_NOOP("Particle Texture"); break;
    case TypeTextureFrame: name = QT_TR_NOOP("Texture Frame"); break;
    case TypeMobileEmitter: name = QT_TR_NOOP("Mobile Emitter"); break;
    case TypeDeflectorShape: name = QT_TR_NOOP("Deflector Shape"); break;
    case TypeForceShape: name = QT_TR_NOOP("Force Shape"); break;
    case TypeForceType: name = QT_TR_NOOP("Force Type"); break;
    case TypeVisualEffect: name = QT_TR_NOOP("Visual Effect"); break;
    case TypeAudioEffect: name = QT_TR_NOOP("Audio Effect"); break;
    case TypeGeometryEffect: name = QT_TR_NOOP("Geometry Effect"); break;
    case TypeBehaviorEffect: name = QT_TR_NOOP("Behavior Effect"); break;
    case TypeKeyFrame: name = QT_TR_NOOP("KeyFrame"); break;
    case TypeTracker: name = QT_TR_NOOP("Tracker"); break;
    case TypeTrackingPoint: name = QT_TR_NOOP("Tracking Point"); break;
    case TypeModel3DInstance: name = QT_TR_NOOP("3D Model Instance"); break;
    case TypeModel3DTransformNode: name = QT_TR_NOOP("3D Model Transform Node"); break;
    case TypeModel3DAnimationInstance: name = QT_TR_NOOP("3D Model Animation Instance"); break;
    case TypeModel3DMaterialOverride: name = QT_TR_NOOP("3D Model Material Override"); break;
    default: throw std::invalid_argument("Unknown object type");
    }
    return tr(name);
}

// The asset kinds are mapped one by one, so the two enumerations may be numbered independently. A
// new asset type throws until it gets a case here.
DataType DataUtilities::AssetDataType(int assetType)
{
    switch (assetType) {
    case ledra::AssetType_Media: return TypeMediaAsset;
    case ledra::AssetType_Image: return TypeImageAsset;
    case ledra::AssetType_Solid: return TypeSolidAsset;
    case ledra::AssetType_Composition: return TypeCompositionAsset;
    case ledra::AssetType_Model3D: return TypeModel3DAsset;
    case ledra::AssetType_Model3DAnimation: return TypeModel3DAnimationAsset;
    default: throw std::invalid_argument("Unknown asset type");
    }
}

// Works by arithmetic, unlike the other mappings: the layer kinds must stay consecutive and in the
// same order as the ledra layer types. Inserting or reordering a value in just one of the
// enumerations would silently shift the results.
DataType DataUtilities::LayerDataType(int layerType)
{
    // The range check has to come before the cast, since casting an out-of-range sum would produce
    // the code of some unrelated kind instead of an error. A layer type added after
    // LayerType_Model3D needs this upper bound moved.
    if (layerType < ledra::LayerType_Asset || layerType > ledra::LayerType_Model3D)
        throw std::invalid_argument("Unknown layer type");
    return static_cast<DataType>(TypeAssetLayer + layerType);
}

// Yields the specific clip kinds and never the general TypeSequenceObject, although ObjectID and
// PropertyManager treat all three alike.
DataType DataUtilities::ClipDataType(int clipKind)
{
    switch (clipKind) {
    case ledra::AbstractSequenceObject::Visual: return TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

// The labels come from two enumerations, AbstractPlugin and EffectInstance, that share one number
// range; the switch compiles only as long as their values used here differ. Visual and audio
// transitions both become TypeTransition, so the mapping cannot be reversed for them.
DataType DataUtilities::PluginDataType(int pluginType)
{
    switch (pluginType) {
    case ledra::AbstractPlugin::VisualEffect: return TypeVisualEffect;
    case ledra::AbstractPlugin::AudioEffect: return TypeAudioEffect;
    case ledra::AbstractPlugin::VisualTransition:
    case ledra::AbstractPlugin::AudioTransition: return TypeTransition;
    case ledra::EffectInstance::GeometryEffect: return TypeGeometryEffect;
    case ledra::EffectInstance::BehaviorEffect: return TypeBehaviorEffect;
    default: throw std::invalid_argument("Unknown plugin type");
    }
}

namespace {

// The map is a function-local static, built on first use, so a resolver can be registered even
// during the static initialisation of another source file. Access to the map takes no lock, so
// registration must not overlap with lookups on other threads.
std::unordered_map<int, ObjectIdResolver>& IdResolvers()
{
    static std::unordered_map<int, ObjectIdResolver> resolvers;
    return resolvers;
}

} // namespace

// A second registration for the same kind replaces the first. ObjectID consults the map only in
// its default branch, so a resolver for a kind that already has a case there is never called.
void SetObjectIdResolver(int type, ObjectIdResolver resolver) { IdResolvers()[type] = std::move(resolver); }

// Kinds that share a case share the declared class of their holder, which need not be the object's
// own class: an image asset, for instance, must arrive as shared_ptr<AbstractAsset>. The template
// argument in each case is thus part of the contract with whoever fills the any, and changing it
// makes existing holders throw.
qvtl::QvID DataUtilities::ObjectID(int type, const boost::any& object)
{
    using namespace kesp::ledra;
    switch (type) {
    case TypeProject:
    case TypeMediaPanelProject:
    case TypeInterfaceProject: return IdOf<Project>(object);
    case TypeSequence: return IdOf<EditorSequence>(object);
    case TypeVideoTrack:
    case TypeAudioTrack: return IdOf<AbstractSequenceTrack>(object);
    case TypeVisualClip:
    case TypeAudioClip:
    case TypeSequenceObject: return IdOf<AbstractSequenceObject>(object);
    case TypeTransition: return IdOf<Transition>(object);
    case TypeTextBox: return IdOf<TextBox>(object);
    case TypeBinFolder: return IdOf<BinFolder>(object);
    case TypeMediaAsset:
    case TypeImageAsset:
    case TypeSolidAsset:
    case TypeCompositionAsset:
    case TypeModel3DAsset:
    case TypeModel3DAnimationAsset: return IdOf<AbstractAsset>(object);
    case TypeModel3DGroup: return IdOf<Model3DGroup>(object);
    case TypeModel3DMaterial: return IdOf<Model3DMaterial>(object);
    case TypeAssetLayer:
    case TypeEffect3DLayer:
    case TypeCameraLayer:
    case TypeLightLayer:
    case TypeGradeLayer:
    case TypePointLayer:
    case TypeTextLayer:
    case TypeModel3DLayer: return IdOf<AbstractLayer>(object);
    case TypeMask: return IdOf<Mask>(object);
    case TypePathPoint: return IdOf<PathPoint>(object);
    case TypeEffect3D: return IdOf<Abstract3DEffect>(object);
    case TypeMotionPath: return IdOf<MotionPath>(object);
    case TypeEmitter: return IdOf<pyxa::RootEmitterSystem>(object);
    case TypeEmitterShape: return IdOf<pyxa::EmitterShape>(object);
    case TypeEmitterTrajectory: return IdOf<pyxa::DirectionStrategy>(object);
    case TypeParticleSystem: return IdOf<pyxa::ParticleSystem>(object);
    case TypeDeflector: return IdOf<pyxa::Deflector>(object);
    case TypeForce: return IdOf<pyxa::Force>(object);
    case TypeParticleTexture: return IdOf<pyxa::ParticleTexture>(object);
    case TypeTextureFrame: return IdOf<pyxa::FrameStrategy>(object);
    case TypeMobileEmitter: return IdOf<pyxa::FreeEmitterSystem>(object);
    case TypeDeflectorShape: return IdOf<pyxa::DeflectorShape>(object);
    case TypeForceShape: return IdOf<pyxa::ForceShape>(object);
    case TypeForceType: return IdOf<pyxa::ForceStrategy>(object);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeScopeEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect: return IdOf<EffectInstance>(object);
    case TypeKeyFrame: return IdOf<KeyFrame>(object);
    case TypeTracker: return IdOf<Tracker>(object);
    case TypeTrackingPoint: return IdOf<TrackingPoint>(object);
    case TypeTreeItem: return IdOf<TreeItem>(object);
    case TypeTimelineItem: return IdOf<TimelineItem>(object);
    case TypeModel3DInstance: return IdOf<Model3DAssetInstance>(object);
    case TypeModel3DTransformNode: return IdOf<Model3DTransformNode>(object);
    case TypeModel3DAnimationInstance: return IdOf<Model3DAnimationAssetInstance>(object);
    case TypeModel3DMaterialOverride: return IdOf<Model3DMaterialOverride>(object);
    // A registered resolver receives the any as it came, without the holder check that IdOf makes,
    // so it has to deal with null or mismatched content itself. Without a resolver the result is
    // the null identifier, not an exception.
    default: {
        const auto resolver = IdResolvers().find(type);
        return resolver != IdResolvers().end() ? resolver->second(object) : qvtl::QvID::Null();
    }
    }
}

// Covers fewer kinds than ObjectID: sequences, text boxes, motion paths, key frames and trackers
// have identifiers but get an empty pointer here. Callers such as the key-frame notifications rely
// on that empty result to skip such kinds quietly.
std::shared_ptr<kesp::ledra::PropertyManager> DataUtilities::PropertyManager(int type, const boost::any& object)
{
    using namespace kesp::ledra;
    switch (type) {
    case TypeVideoTrack:
    case TypeAudioTrack: return PropertiesOf<AbstractSequenceTrack>(object);
    case TypeVisualClip:
    case TypeAudioClip:
    case TypeSequenceObject: return PropertiesOf<AbstractSequenceObject>(object);
    case TypeTransition: return PropertiesOf<Transition>(object);
    case TypeAssetLayer:
    case TypeEffect3DLayer:
    case TypeCameraLayer:
    case TypeLightLayer:
    case TypeGradeLayer:
    case TypePointLayer:
    case TypeTextLayer:
    case TypeModel3DLayer: return PropertiesOf<AbstractLayer>(object);
    case TypeMask: return PropertiesOf<Mask>(object);
    case TypePathPoint: return PropertiesOf<PathPoint>(object);
    case TypeEffect3D: return PropertiesOf<Abstract3DEffect>(object);
    case TypeEmitter: return PropertiesOf<pyxa::RootEmitterSystem>(object);
    case TypeEmitterShape: return PropertiesOf<pyxa::EmitterShape>(object);
    case TypeEmitterTrajectory: return PropertiesOf<pyxa::DirectionStrategy>(object);
    case TypeParticleSystem: return PropertiesOf<pyxa::ParticleSystem>(object);
    case TypeDeflector: return PropertiesOf<pyxa::Deflector>(object);
    case TypeForce: return PropertiesOf<pyxa::Force>(object);
    case TypeParticleTexture: return PropertiesOf<pyxa::ParticleTexture>(object);
    case TypeTextureFrame: return PropertiesOf<pyxa::FrameStrategy>(object);
    case TypeMobileEmitter: return PropertiesOf<pyxa::FreeEmitterSystem>(object);
    case TypeDeflectorShape: return PropertiesOf<pyxa::DeflectorShape>(object);
    case TypeForceShape: return PropertiesOf<pyxa::ForceShape>(object);
    case TypeForceType: return PropertiesOf<pyxa::ForceStrategy>(object);
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeScopeEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect: return PropertiesOf<EffectInstance>(object);
    case TypeTrackingPoint: return PropertiesOf<TrackingPoint>(object);
    // A model instance has its manager taken from its transform node, so the instance and that
    // node, each passed under its own kind, lead to the same properties. Either pointer may be
    // null, and both cases end in an empty result.
    case TypeModel3DInstance: {
        const auto& instance = Held<Model3DAssetInstance>(object);
        const auto node = instance ? instance->TransformNode() : nullptr;
        return node ? node->Properties() : nullptr;
    }
    case TypeModel3DTransformNode: return PropertiesOf<Model3DTransformNode>(object);
    case TypeModel3DAnimationInstance: return PropertiesOf<Model3DAnimationAssetInstance>(object);
    case TypeModel3DMaterialOverride: return PropertiesOf<Model3DMaterialOverride>(object);
    default: return {};
    }
}

// The tables are asked in a fixed order and the first one that claims the kind answers alone. If a
// kind were claimed by two tables, the later one would never be reached.
boost::any DataUtilities::GetField(int type, const boost::any& object, int field)
{
    if (ProjectFields::Handles(type))
        return ProjectFields::Get(type, object, field);
    if (AssetFields::Handles(type))
        return AssetFields::Get(type, object, field);
    if (CompositionFields::Handles(type))
        return CompositionFields::Get(type, object, field);
    if (ParticleFields::Handles(type))
        return ParticleFields::Get(type, object, field);
    // Reached only when no table claims the kind. A known kind with an unknown field is left to
    // the table that claimed it.
    throw std::invalid_argument("Unknown object type or field");
}

// Asks the tables in the same order as GetField, so that a field is written through the table it
// is read from. Keep the two chains in step when adding a table.
QString DataUtilities::SetField(int type, const boost::any& object, int field, const boost::any& value)
{
    const char* text = nullptr;
    if (ProjectFields::Handles(type))
        text = ProjectFields::Set(type, object, field, value);
    else if (AssetFields::Handles(type))
        text = AssetFields::Set(type, object, field, value);
    else if (CompositionFields::Handles(type))
        text = CompositionFields::Set(type, object, field, value);
    else if (ParticleFields::Handles(type))
        text = ParticleFields::Set(type, object, field, value);
    else
        throw std::invalid_argument("Unknown object type");
    // Translation comes last, once the table has stored the value and named the change. If a table
    // throws, the exception passes through and no text is produced. The tables hand back plain
    // literals, which must be known to the translator under this class's context to appear
    // translated.
    return tr(text);
}

// The target is named by its type_info, so callers pass the typeid of the alternative they need,
// for example typeid(float) to turn an int property value into a float one.
kesp::ledra::PropertyValue DataUtilities::ConvertValue(const kesp::ledra::PropertyValue& value,
                                                       const std::type_info& wanted)
{
    return PropertyValueConverter::Convert(value, wanted);
}

kesp::ledra::PropertyValue DataUtilities::AnyToValue(const boost::any& value)
{
    return PropertyValueConverter::FromAny(value);
}

boost::any DataUtilities::ValueToAny(const kesp::ledra::PropertyValue& value)
{
    return PropertyValueConverter::ToAny(value);
}

// The object is taken by non-const reference because the visitor receives a mutable any. A caller
// holding a const any therefore needs a copy, which still refers to the same object through its
// shared_ptr.
void DataUtilities::ForEachChild(int type, boost::any& object, const ChildVisitor& visitor)
{
    ObjectWalk::Walk(type, object, visitor);
}

// Kind and key must both match before the any is looked at, so any other combination returns null
// without a holder check.
std::shared_ptr<ledra::MotionPath> PathOfProperty(int kind, const boost::any& object, const std::string& key)
{
    // Only this pair leads to a path. For a mask with another key the result is null even though
    // the mask has a path.
    if (kind == TypeMask && key == "motionPath") {
        // The value form of any_cast copies the shared_ptr, which keeps the mask alive during the
        // call, and itself throws for a wrong holder. The null test that follows reports a missing
        // mask with the same exception type, so callers have one failure to catch.
        const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(object);
        if (!mask)
            throw boost::bad_any_cast();
        return mask->Path();
    }
    // The curves effect keeps its channel curves in effect data the data model does not
    // describe yet; its key frames travel alone.
    return nullptr;
}

} // namespace kesp::ui::common
