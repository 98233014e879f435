#include "composition/groups/PropertyGroupFactory.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "inspector/TreeItem.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace kesp::ui::composition {

using common::TreeItem;

namespace {

struct Group {
    const char* name;
    int kind;
};

bool IsLayerKind(int kind) { return kind >= common::TypeAssetLayer && kind <= common::TypeModel3DLayer; }

// The group rows of each kind, in the order they are shown.
std::vector<Group> GroupsOf(int kind)
{
    using namespace common;
    switch (kind) {
    case TypeAssetLayer:
    case TypeGradeLayer:
    case TypePointLayer:
    case TypeEffect3DLayer:
    case TypeTextLayer:
        return {{"properties", TypePropertyGroup}, {"transform", TypePropertyGroup}, {"tracks", TypeTracksGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup},  {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeCameraLayer:
        return {{"properties", TypePropertyGroup}, {"lens", TypePropertyGroup},     {"transform", TypePropertyGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup}, {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeLightLayer:
        return {{"properties", TypePropertyGroup}, {"light", TypePropertyGroup},    {"transform", TypePropertyGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup}, {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeModel3DLayer:
        return {{"properties", TypePropertyGroup}, {"worldTransform", TypePropertyGroup},
                {"models", TypeModelsGroup},       {"masks", TypeMasksGroup},
                {"geometry", TypeGeometryGroup},   {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeEmitter: return {{"particleSystems", TypeParticleSystemsGroup}, {"freeEmitters", TypeMobileEmittersGroup}};
    case TypeMobileEmitter: return {{"particleSystems", TypeParticleSystemsGroup}};
    case TypeModel3DInstance:
        return {{"transform", TypePropertyGroup},
                {"animations", TypeAnimationsGroup},
                {"overriddenMaterials", TypeOverrideMaterialsGroup}};
    default: return {};
    }
}

bool IsTransformProperty(const std::string& name)
{
    static const char* const names[] = {"position",  "scale",       "rotation",    "rotationX", "rotationY",
                                        "rotationZ", "orientation", "anchorPoint", "anchor",    "targetPosition"};
    for (const char* each : names)
        if (name == each)
            return true;
    return false;
}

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
    try {
        return DataUtilities::TypeName(kind);
    } catch (const std::invalid_argument&) {
        return QString();
    }
}

std::shared_ptr<TreeItem> GroupRow(const std::shared_ptr<TreeItem>& owner, const qvtl::QvID& ownerId,
                                   const Group& group)
{
    auto row = std::make_shared<TreeItem>(qvtl::QvID::Generate(), group.kind, QString::fromLatin1(group.name));
    row->SetRowKind(TreeItem::RowGroup);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    row->SetKey(PropertyGroupFactory::GroupKey(ownerId, group.name));
    row->SetGroupKey(group.name);
    row->SetOwnerID(ownerId);
    owner->AppendChild(row);
    return row;
}

// A texture's row (the texture itself has no properties of its own on the tree).
void TextureRow(const std::shared_ptr<TreeItem>& owner, const std::shared_ptr<pyxa::ParticleTexture>& texture)
{
    if (!texture)
        return;
    auto row = std::make_shared<TreeItem>(texture->ID(), common::TypeParticleTexture,
                                          common::DataUtilities::TypeName(common::TypeParticleTexture));
    row->SetRowKind(TreeItem::RowObject);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    row->SetItemFlags(PropertyGroupFactory::OwnedRowFlags);
    row->SetOwnerID(owner->ID());
    owner->AppendChild(row);
}

} // namespace

std::string PropertyGroupFactory::GroupKey(const qvtl::QvID& owner, const char* group)
{
    return owner.ToStdString() + group;
}

const char* PropertyGroupFactory::PropertyGroupOf(int kind, const std::string& property)
{
    if (kind == common::TypeModel3DLayer && IsTransformProperty(property))
        return "worldTransform";
    if ((IsLayerKind(kind) || kind == common::TypeModel3DInstance) && IsTransformProperty(property))
        return "transform";
    return "properties";
}

std::shared_ptr<TreeItem> PropertyGroupFactory::CreateItem(int kind, const boost::any& object)
{
    using namespace common;
    const qvtl::QvID id = DataUtilities::ObjectID(kind, object);
    const std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    auto row = std::make_shared<TreeItem>(id, kind, LabelOf(kind, object));
    row->SetRowKind(TreeItem::RowObject);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    int flags = ObjectRowFlags;
    if (IsLayerKind(kind) || kind == TypeModel3DInstance || kind == TypeModel3DTransformNode)
        flags |= PickedRowFlag;
    row->SetItemFlags(flags);

    std::vector<std::pair<std::string, std::shared_ptr<TreeItem>>> groups;
    for (const Group& group : GroupsOf(kind))
        groups.emplace_back(group.name, GroupRow(row, id, group));

    // The 3D effect of a particle layer has no row of its own: its lists hang under the layer.
    if (kind == TypeEffect3DLayer) {
        const auto layer = std::static_pointer_cast<ledra::Effect3DLayer>(
            boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object));
        const auto effect = layer ? layer->Effect() : nullptr;
        if (effect && effect->TypeID() == pyxa::EffectGUID::Particle3DEffect) {
            for (const Group& group : {Group{"rootEmitters", TypeEmittersGroup},
                                       Group{"deflectors", TypeDeflectorsGroup}, Group{"forces", TypeForcesGroup}})
                GroupRow(row, effect->ID(), group);
        } else if (effect && effect->TypeID() == pyxa::EffectGUID::MuzzleFlash3DEffect) {
            if (const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect))
                TextureRow(row, flash->Texture());
        }
    }

    if (manager) {
        for (const std::string& name : manager->PropertyNames()) {
            std::shared_ptr<TreeItem> parent = row;
            const char* groupName = PropertyGroupOf(kind, name);
            for (const auto& group : groups)
                if (group.first == groupName)
                    parent = group.second;
            auto property =
                std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypePropertyRow, QString::fromStdString(name));
            property->SetRowKind(TreeItem::RowProperty);
            property->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
            property->SetKey(TreeItem::MakePropertyKey(id, name));
            property->SetPropertyKey(name);
            property->SetOwnerID(id);
            parent->AppendChild(property);
        }
    }

    if (kind == TypeParticleSystem) {
        if (const auto system = boost::any_cast<std::shared_ptr<pyxa::ParticleSystem>>(object))
            TextureRow(row, system->Texture());
    } else if (kind == TypeMobileEmitter) {
        if (const auto emitter = boost::any_cast<std::shared_ptr<pyxa::FreeEmitterSystem>>(object))
            TextureRow(row, emitter->Texture());
    }
    return row;
}

} // namespace kesp::ui::composition
