#include "common/DataUtilities.h"

#include "common/AssetFields.h"
#include "common/CommonModel.h"
#include "common/CompositionFields.h"
#include "common/ObjectWalk.h"
#include "common/ParticleFields.h"
#include "common/ProjectFields.h"
#include "common/PropertyValueConverter.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DMaterial.h"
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
#include "inspector/TreeItem.h"
#include "viewer/TimelineProxy.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// The object held in the any as std::shared_ptr<T> (possibly null); boost::bad_any_cast for an
/// empty any or another holder type.
template <typename T>
const std::shared_ptr<T>& Held(const boost::any& object)
{
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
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

template <typename T>
std::shared_ptr<kesp::ledra::PropertyManager> PropertiesOf(const boost::any& object)
{
    const std::shared_ptr<T>& held = Held<T>(object);
    return held ? held->Properties() : nullptr;
}

} // namespace

QString DataUtilities::TypeName(int type)
{
    const char* name = nullptr;
    switch (type) {
    case 1200: name = QT_TR_NOOP("Sequence"); break;
    case 1201: name = QT_TR_NOOP("Video Track"); break;
    case 1202: name = QT_TR_NOOP("Audio Track"); break;
    case 1203: name = QT_TR_NOOP("Visual Clip"); break;
    case 1204: name = QT_TR_NOOP("Audio Clip"); break;
    case 1205: name = QT_TR_NOOP("Transition"); break;
    case 1208: name = QT_TR_NOOP("Text Box"); break;
    case 1400: name = QT_TR_NOOP("Bin Folder"); break;
    case 1500: name = QT_TR_NOOP("Asset Layer"); break;
    case 1501: name = QT_TR_NOOP("3D Effect Layer"); break;
    case 1502: name = QT_TR_NOOP("Camera Layer"); break;
    case 1503: name = QT_TR_NOOP("Light Layer"); break;
    case 1504: name = QT_TR_NOOP("Grade Layer"); break;
    case 1505: name = QT_TR_NOOP("Point Layer"); break;
    case 1506: name = QT_TR_NOOP("Text Layer"); break;
    case 1507: name = QT_TR_NOOP("3D Model Layer"); break;
    case 1600: name = QT_TR_NOOP("Mask"); break;
    case 1602: name = QT_TR_NOOP("Path Point"); break;
    case 1603: name = QT_TR_NOOP("3D Effect"); break;
    case 1604: name = QT_TR_NOOP("Motion Path"); break;
    case 1700: name = QT_TR_NOOP("Emitter"); break;
    case 1701: name = QT_TR_NOOP("Emitter Shape"); break;
    case 1702: name = QT_TR_NOOP("Emitter Trajectory"); break;
    case 1703: name = QT_TR_NOOP("Particle System"); break;
    case 1705: name = QT_TR_NOOP("Deflector"); break;
    case 1706: name = QT_TR_NOOP("Force"); break;
    case 1710: name = QT_TR_NOOP("Particle Texture"); break;
    case 1711: name = QT_TR_NOOP("Texture Frame"); break;
    case 1712: name = QT_TR_NOOP("Mobile Emitter"); break;
    case 1800: name = QT_TR_NOOP("Deflector Shape"); break;
    case 1801: name = QT_TR_NOOP("Force Shape"); break;
    case 1802: name = QT_TR_NOOP("Force Type"); break;
    case 1900: name = QT_TR_NOOP("Visual Effect"); break;
    case 1901: name = QT_TR_NOOP("Audio Effect"); break;
    case 1904: name = QT_TR_NOOP("Geometry Effect"); break;
    case 1905: name = QT_TR_NOOP("Behavior Effect"); break;
    case 2300: name = QT_TR_NOOP("KeyFrame"); break;
    case 2400: name = QT_TR_NOOP("Tracker"); break;
    case 2401: name = QT_TR_NOOP("Tracking Point"); break;
    case 2700: name = QT_TR_NOOP("3D Model Instance"); break;
    case 2702: name = QT_TR_NOOP("3D Model Transform Node"); break;
    case 3100: name = QT_TR_NOOP("3D Model Animation Instance"); break;
    case 3150: name = QT_TR_NOOP("3D Model Material Override"); break;
    default: throw std::invalid_argument("Unknown object type");
    }
    return tr(name);
}

DataType DataUtilities::AssetDataType(int assetType)
{
    switch (assetType) {
    case 0: return TypeMediaAsset;
    case 1: return TypeImageAsset;
    case 2: return TypeSolidAsset;
    case 3: return TypeCompositionAsset;
    case 4: return TypeModel3DAsset;
    case 5: return TypeModel3DAnimationAsset;
    default: throw std::invalid_argument("Unknown asset type");
    }
}

DataType DataUtilities::LayerDataType(int layerType)
{
    if (layerType < 0 || layerType > 7)
        throw std::invalid_argument("Unknown layer type");
    return static_cast<DataType>(TypeAssetLayer + layerType);
}

DataType DataUtilities::ClipDataType(int clipKind)
{
    switch (clipKind) {
    case 0: return TypeVisualClip;
    case 1: return TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

DataType DataUtilities::PluginDataType(int pluginType)
{
    switch (pluginType) {
    case 0: return TypeVisualEffect;
    case 1: return TypeAudioEffect;
    case 2:
    case 3: return TypeTransition;
    case 4: return TypeGeometryEffect;
    case 5: return TypeBehaviorEffect;
    default: throw std::invalid_argument("Unknown plugin type");
    }
}

qvtl::QvID DataUtilities::ObjectID(int type, const boost::any& object)
{
    using namespace kesp::ledra;
    switch (type) {
    case 1100:
    case 2203:
    case 2205: return IdOf<Project>(object);
    case 1200: return IdOf<EditorSequence>(object);
    case 1201:
    case 1202: return IdOf<AbstractSequenceTrack>(object);
    case 1203:
    case 1204:
    case 1206: return IdOf<AbstractSequenceObject>(object);
    case 1205: return IdOf<Transition>(object);
    case 1208: return IdOf<TextBox>(object);
    case 1400: return IdOf<BinFolder>(object);
    case 1401:
    case 1402:
    case 1403:
    case 1404:
    case 1405:
    case 1408: return IdOf<AbstractAsset>(object);
    case 1406: return IdOf<Model3DGroup>(object);
    case 1407: return IdOf<Model3DMaterial>(object);
    case 1500:
    case 1501:
    case 1502:
    case 1503:
    case 1504:
    case 1505:
    case 1506:
    case 1507: return IdOf<AbstractLayer>(object);
    case 1600: return IdOf<Mask>(object);
    case 1602: return IdOf<PathPoint>(object);
    case 1603: return IdOf<Abstract3DEffect>(object);
    case 1604: return IdOf<MotionPath>(object);
    case 1700: return IdOf<pyxa::RootEmitterSystem>(object);
    case 1701: return IdOf<pyxa::EmitterShape>(object);
    case 1702: return IdOf<pyxa::DirectionStrategy>(object);
    case 1703: return IdOf<pyxa::ParticleSystem>(object);
    case 1705: return IdOf<pyxa::Deflector>(object);
    case 1706: return IdOf<pyxa::Force>(object);
    case 1710: return IdOf<pyxa::ParticleTexture>(object);
    case 1711: return IdOf<pyxa::FrameStrategy>(object);
    case 1712: return IdOf<pyxa::FreeEmitterSystem>(object);
    case 1800: return IdOf<pyxa::DeflectorShape>(object);
    case 1801: return IdOf<pyxa::ForceShape>(object);
    case 1802: return IdOf<pyxa::ForceStrategy>(object);
    case 1900:
    case 1901:
    case 1902:
    case 1903:
    case 1904:
    case 1905: return IdOf<EffectInstance>(object);
    case 2204: {
        const auto& proxy = Held<viewer::TimelineProxy>(object);
        const auto model = proxy ? proxy->Model() : nullptr;
        return model ? model->ID() : qvtl::QvID::Null();
    }
    case 2300: return IdOf<KeyFrame>(object);
    case 2400: return IdOf<Tracker>(object);
    case 2401: return IdOf<TrackingPoint>(object);
    case 2500: return IdOf<TreeItem>(object);
    case 2501: return IdOf<TimelineItem>(object);
    case 2700: return IdOf<Model3DAssetInstance>(object);
    case 2702: return IdOf<Model3DTransformNode>(object);
    case 3100: return IdOf<Model3DAnimationAssetInstance>(object);
    case 3150: return IdOf<Model3DMaterialOverride>(object);
    default: return qvtl::QvID::Null();
    }
}

std::shared_ptr<kesp::ledra::PropertyManager> DataUtilities::PropertyManager(int type, const boost::any& object)
{
    using namespace kesp::ledra;
    switch (type) {
    case 1201:
    case 1202: return PropertiesOf<AbstractSequenceTrack>(object);
    case 1203:
    case 1204:
    case 1206: return PropertiesOf<AbstractSequenceObject>(object);
    case 1205: return PropertiesOf<Transition>(object);
    case 1500:
    case 1501:
    case 1502:
    case 1503:
    case 1504:
    case 1505:
    case 1506:
    case 1507: return PropertiesOf<AbstractLayer>(object);
    case 1600: return PropertiesOf<Mask>(object);
    case 1602: return PropertiesOf<PathPoint>(object);
    case 1603: return PropertiesOf<Abstract3DEffect>(object);
    case 1700: return PropertiesOf<pyxa::RootEmitterSystem>(object);
    case 1701: return PropertiesOf<pyxa::EmitterShape>(object);
    case 1702: return PropertiesOf<pyxa::DirectionStrategy>(object);
    case 1703: return PropertiesOf<pyxa::ParticleSystem>(object);
    case 1705: return PropertiesOf<pyxa::Deflector>(object);
    case 1706: return PropertiesOf<pyxa::Force>(object);
    case 1710: return PropertiesOf<pyxa::ParticleTexture>(object);
    case 1711: return PropertiesOf<pyxa::FrameStrategy>(object);
    case 1712: return PropertiesOf<pyxa::FreeEmitterSystem>(object);
    case 1800: return PropertiesOf<pyxa::DeflectorShape>(object);
    case 1801: return PropertiesOf<pyxa::ForceShape>(object);
    case 1802: return PropertiesOf<pyxa::ForceStrategy>(object);
    case 1900:
    case 1901:
    case 1902:
    case 1903:
    case 1904:
    case 1905: return PropertiesOf<EffectInstance>(object);
    case 2401: return PropertiesOf<TrackingPoint>(object);
    case 2700: {
        const auto& instance = Held<Model3DAssetInstance>(object);
        const auto node = instance ? instance->TransformNode() : nullptr;
        return node ? node->Properties() : nullptr;
    }
    case 2702: return PropertiesOf<Model3DTransformNode>(object);
    case 3100: return PropertiesOf<Model3DAnimationAssetInstance>(object);
    case 3150: return PropertiesOf<Model3DMaterialOverride>(object);
    default: return {};
    }
}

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
    throw std::invalid_argument("Unknown object type or field");
}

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
    return tr(text);
}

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

void DataUtilities::ForEachChild(int type, boost::any& object, const ChildVisitor& visitor)
{
    ObjectWalk::Walk(type, object, visitor);
}

} // namespace kesp::ui::common
