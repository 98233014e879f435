/*
 * Turns an object of the data model, given as a kind and a boost::any, into its tree row.
 * CreateItem sends layers to CompositionFactory and picks a specialised builder for each kind
 * named in its switch. The remaining kinds get a generic row with one child per property name,
 * assembled from LabelOf and PropertyRow. Kind and stored pointer type must agree throughout,
 * since the casts accept only the exact type.
 */
#include "composition/groups/PropertyGroupFactory.h"

#include "composition/groups/CompositionFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Model3DFactory.h"
#include "composition/groups/TrackingPointFactory.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace kesp::ui::composition {

using common::TreeItem;

namespace {

// Relies on the layer kinds being numbered without a gap from TypeAssetLayer to TypeModel3DLayer;
// a layer kind outside that range would miss the layer path in CreateItem.
bool IsLayerKind(int kind) { return kind >= common::TypeAssetLayer && kind <= common::TypeModel3DLayer; }

QString LabelOf(int kind, const boost::any& object)
{
    using namespace common;
    if (IsLayerKind(kind))
        if (const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object))
            return QString::fromStdWString(layer->Name());
    if (kind == TypeMask)
        if (const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(object))
            return QString::fromStdWString(mask->Name());
    if (kind >= TypeVisualEffect && kind <= TypeBehaviorEffect)
        if (const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object))
            return QString::fromStdWString(effect->Name());
    // A kind without a type name gives a row with an empty label, so the exception does not stop
    // the row from being built.
    try {
        return DataUtilities::TypeName(kind);
    } catch (const std::invalid_argument&) {
        return QString();
    }
}

// The label of a row named after a key, made once per key: rows of the same key share its text
// (rows are built on the GUI thread only).
const QString& SharedLabel(const std::string& key)
{
    // References to elements of an unordered_map survive rehashing, so a label returned earlier
    // stays valid as more are added. Entries are never removed, and the map has no lock, which is
    // why one thread only may use it.
    static std::unordered_map<std::string, QString> labels;
    auto it = labels.find(key);
    if (it == labels.end())
        it = labels.emplace(key, QString::fromStdString(key)).first;
    return it->second;
}

/// A property row; `ownerText` is the owner identifier's text (the key is built as
/// TreeItem::MakePropertyKey builds it, without turning the identifier into text again).
std::shared_ptr<TreeItem> PropertyRow(const qvtl::QvID& owner, const std::string& ownerText, const std::string& name)
{
    // Each build gives the row an identifier of its own, while the key below depends only on owner
    // and property.
    auto property = std::make_shared<TreeItem>(qvtl::QvID::Generate(), common::TypePropertyRow, SharedLabel(name));
    property->SetRowKind(TreeItem::RowProperty);
    property->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    // For an owner text "A" and the property "opacity" the key is "A_opacity", while the property
    // key is "opacity" alone. Two owners can thus have rows for the same property without sharing
    // a key.
    property->SetKey(ownerText + "_" + name);
    property->SetPropertyKey(name);
    property->SetOwnerID(owner);
    return property;
}

} // namespace

// Joins without a separator, unlike a property's key: owner text "A" and group "light" give
// "Alight". The group must not be null.
std::string PropertyGroupFactory::GroupKey(const qvtl::QvID& owner, const char* group)
{
    return owner.ToStdString() + group;
}

// For callers without an asset list; the layer builder then receives a null pointer.
std::shared_ptr<TreeItem> PropertyGroupFactory::CreateItem(int kind, const boost::any& object)
{
    return CreateItem(kind, object, nullptr);
}

std::shared_ptr<TreeItem> PropertyGroupFactory::CreateItem(int kind, const boost::any& object,
                                                           const ledra::AssetList* assets)
{
    using namespace common;
    if (IsLayerKind(kind)) {
        // The any must hold a pointer to the base class AbstractLayer. A shared_ptr to a derived
        // layer counts as another type and makes the cast throw boost::bad_any_cast. The asset
        // list is used on this path only.
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
        return CompositionFactory::LayerItem(layer, assets);
    }
    switch (kind) {
    case TypeMask: return CompositionFactory::MaskItem(boost::any_cast<std::shared_ptr<ledra::Mask>>(object));
    // The effect kinds and the transition share one builder because all of them arrive as
    // EffectInstance pointers.
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
    case TypeTransition:
        return CompositionFactory::EffectItem(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object));
    case TypeTrackingPoint:
        return TrackingPointFactory::TrackingPointItem(boost::any_cast<std::shared_ptr<ledra::TrackingPoint>>(object));
    case TypeModel3DInstance:
        return Model3DFactory::ModelInstanceItem(boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(object));
    case TypeModel3DTransformNode:
        return Model3DFactory::TransformNodeItem(boost::any_cast<std::shared_ptr<ledra::Model3DTransformNode>>(object));
    case TypeModel3DAnimationInstance:
        return Model3DFactory::AnimationInstanceItem(
            boost::any_cast<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>(object));
    case TypeModel3DMaterialOverride:
        return Model3DFactory::MaterialOverrideItem(
            boost::any_cast<std::shared_ptr<ledra::Model3DMaterialOverride>>(object));
    case TypeEmitter:
        // The namespace is needed here and in the cases below: inside this class the plain name
        // PropertyGroupFactory means the class itself, even with the using directive above.
        return common::PropertyGroupFactory::RootEmitterItem(
            boost::any_cast<std::shared_ptr<pyxa::RootEmitterSystem>>(object));
    case TypeEmitterShape:
        return common::PropertyGroupFactory::Particle3DShapeGroup(
            boost::any_cast<std::shared_ptr<pyxa::EmitterShape>>(object), false);
    case TypeEmitterTrajectory:
        return common::PropertyGroupFactory::Particle3DTrajectoryGroup(
            boost::any_cast<std::shared_ptr<pyxa::DirectionStrategy>>(object));
    case TypeMobileEmitter:
        return common::PropertyGroupFactory::FreeEmitterItem(
            boost::any_cast<std::shared_ptr<pyxa::FreeEmitterSystem>>(object));
    case TypeParticleSystem:
        return common::PropertyGroupFactory::Particle3DGeneralGroup(
            boost::any_cast<std::shared_ptr<pyxa::ParticleSystem>>(object));
    case TypeDeflector:
        return common::PropertyGroupFactory::DeflectorGeneralGroup(
            boost::any_cast<std::shared_ptr<pyxa::Deflector>>(object));
    case TypeDeflectorShape:
        return common::PropertyGroupFactory::DeflectorShapeGroup(
            boost::any_cast<std::shared_ptr<pyxa::DeflectorShape>>(object));
    case TypeForce:
        return common::PropertyGroupFactory::ForceGeneralGroup(boost::any_cast<std::shared_ptr<pyxa::Force>>(object));
    case TypeForceShape:
        return common::PropertyGroupFactory::ForceShapeGroup(
            boost::any_cast<std::shared_ptr<pyxa::ForceShape>>(object));
    case TypeForceType:
        return common::PropertyGroupFactory::ForceTypeGroup(
            boost::any_cast<std::shared_ptr<pyxa::ForceStrategy>>(object));
    case TypeTextureFrame:
        return common::PropertyGroupFactory::TextureFrameGroup(
            boost::any_cast<std::shared_ptr<pyxa::FrameStrategy>>(object));
    // Kinds without a case are not an error; they continue to the generic row below.
    default: break;
    }

    // Particle parts, trackers and the other objects: one row per property below the object's
    // groups.
    const qvtl::QvID id = DataUtilities::ObjectID(kind, object);
    // May be null for an object without properties, in which case the row is returned with no
    // children.
    const std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    auto row = std::make_shared<TreeItem>(id, kind, LabelOf(kind, object));
    row->SetRowKind(TreeItem::RowObject);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    row->SetItemFlags(ObjectRowFlags);

    // Converted once and passed to each PropertyRow, so an object with 30 properties does not turn
    // its identifier into text 30 times.
    const std::string idText = id.ToStdString();
    if (manager)
        for (const std::string& name : manager->PropertyNames())
            row->AppendChild(PropertyRow(id, idText, name));

    return row;
}

} // namespace kesp::ui::composition
