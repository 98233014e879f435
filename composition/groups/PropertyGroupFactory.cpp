#include "composition/groups/PropertyGroupFactory.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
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
    case TypeGradeLayer:
    case TypePointLayer:
        return {{"properties", TypePropertyGroup}, {"transform", TypePropertyGroup}, {"tracks", TypeTracksGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup},  {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeAssetLayer:
    case TypeTextLayer:
        return {{"properties", TypePropertyGroup}, {"transform", TypePropertyGroup},
                {"material", TypePropertyGroup},   {"materialAmbientOcclusion", TypePropertyGroup},
                {"tracks", TypeTracksGroup},       {"masks", TypeMasksGroup},
                {"geometry", TypeGeometryGroup},   {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeEffect3DLayer:
        return {{"properties", TypePropertyGroup}, {"transform", TypePropertyGroup}, {"clipWindow", TypePropertyGroup},
                {"tracks", TypeTracksGroup},       {"masks", TypeMasksGroup},        {"geometry", TypeGeometryGroup},
                {"behaviors", TypeBehaviorsGroup}, {"dazezov", TypeEffectGroup}};
    case TypeCameraLayer:
        return {{"properties", TypePropertyGroup}, {"lens", TypePropertyGroup},     {"transform", TypePropertyGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup}, {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeLightLayer:
        return {{"properties", TypePropertyGroup}, {"light", TypePropertyGroup},    {"transform", TypePropertyGroup},
                {"masks", TypeMasksGroup},         {"geometry", TypeGeometryGroup}, {"behaviors", TypeBehaviorsGroup},
                {"dazezov", TypeEffectGroup}};
    case TypeModel3DLayer:
        return {{"properties", TypePropertyGroup},
                {"worldTransform", TypePropertyGroup},
                {"materialAmbientOcclusion", TypePropertyGroup},
                {"clipWindow", TypePropertyGroup},
                {"models", TypeModelsGroup},
                {"masks", TypeMasksGroup},
                {"geometry", TypeGeometryGroup},
                {"behaviors", TypeBehaviorsGroup},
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

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* each : names)
        if (name == each)
            return true;
    return false;
}

bool IsMaterialProperty(const std::string& name)
{
    return IsOneOf(name,
                   {"illuminated", "receiveShadows", "castShadows", "castShadowsIfLayerDisabled", "billboardedShadows",
                    "billboardedLights", "matAmbient", "matDiffuse", "matSpecular", "matShininess", "matEmissiveColor",
                    "specularReflectivity", "receiveReflections", "castReflections", "castReflectionsIfLayerDisabled",
                    "castAmbientOcclusion", "receiveAmbientOcclusion"});
}

bool IsAmbientOcclusionProperty(const std::string& name) { return name.rfind("ao", 0) == 0 && name.size() > 2; }

bool IsClipWindowProperty(const std::string& name) { return name.rfind("clip", 0) == 0; }

struct Field {
    int id;
    const char* label;
};

// The field rows of a layer whose states follow its settings, in the order they are shown.
std::vector<Field> FieldsOf(const std::shared_ptr<ledra::AbstractLayer>& layer, const ledra::AssetList* assets)
{
    static const Field blend{3009, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Blend")};
    static const Field alignment{3011, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Alignment")};
    static const Field axis{3012, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Alignment Axis")};
    static const Field alignmentLayer{3013, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Alignment Layer")};
    static const char* const depthMap = QT_TRANSLATE_NOOP("PropertyGroupFactory", "Include in Depth Map");
    static const char* const depthSource = QT_TRANSLATE_NOOP("PropertyGroupFactory", "Depth Source Layer");
    if (!layer)
        return {};
    switch (layer->Type()) {
    case ledra::LayerType_Asset: {
        std::vector<Field> fields{blend, alignment, axis, alignmentLayer};
        const auto asset = assets ? assets->GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID())
                                  : std::shared_ptr<ledra::AbstractAsset>();
        if (asset && asset->Type() == ledra::AssetType_Media)
            fields.push_back({3050, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Use Proxy")});
        if (asset && asset->Type() == ledra::AssetType_Composition)
            fields.push_back({3100, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Promote Lights")});
        fields.push_back({3103, depthMap});
        return fields;
    }
    case ledra::LayerType_Effect3D: return {blend, {9800, depthMap}, {9801, depthSource}};
    case ledra::LayerType_Camera:
    case ledra::LayerType_Point: return {alignment, axis, alignmentLayer};
    case ledra::LayerType_Light:
        return {{3004, QT_TRANSLATE_NOOP("PropertyGroupFactory", "Parent")}, alignment, axis, alignmentLayer};
    case ledra::LayerType_Text: return {{3405, depthMap}};
    case ledra::LayerType_Model3D: return {blend, {9900, depthMap}, {9901, depthSource}};
    default: return {};
    }
}

// The editor a layer's property row starts with: 3D points and linked scales, set up for a layer
// in 3D (the row states switch them for 2D layers).
boost::any LayerPropertyEditor(const ledra::PropertyManager& manager, const std::string& name)
{
    if (name == "anchorPoint" || name == "position") {
        common::Point3DEditor editor;
        if (manager.HasRange(name)) {
            const ledra::PropertyValueRange& range = manager.Range(name);
            if (const auto* minimum = boost::get<qvtl::matl::QvPoint<3, float>>(&range.minimum))
                editor.minimum = *minimum;
            if (const auto* maximum = boost::get<qvtl::matl::QvPoint<3, float>>(&range.maximum))
                editor.maximum = *maximum;
        }
        editor.showZ = 1;
        return editor;
    }
    if (name == "scale")
        return kivo::Scale3DLinkedEditor("scaleLinked", 1);
    return {};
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

// The label of a row named after a key, made once per key: rows of the same key share its text
// (rows are built on the GUI thread only).
const QString& SharedLabel(const std::string& key)
{
    static std::unordered_map<std::string, QString> labels;
    auto it = labels.find(key);
    if (it == labels.end())
        it = labels.emplace(key, QString::fromStdString(key)).first;
    return it->second;
}

std::shared_ptr<TreeItem> GroupRow(const std::shared_ptr<TreeItem>& owner, const qvtl::QvID& ownerId,
                                   const std::string& ownerText, const Group& group)
{
    auto row = std::make_shared<TreeItem>(qvtl::QvID::Generate(), group.kind, SharedLabel(group.name));
    row->SetRowKind(TreeItem::RowGroup);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    row->SetKey(ownerText + group.name);
    row->SetGroupKey(group.name);
    row->SetOwnerID(ownerId);
    owner->AppendChild(row);
    return row;
}

/// A property row; `ownerText` is the owner identifier's text (the key is built as
/// TreeItem::MakePropertyKey builds it, without turning the identifier into text again).
std::shared_ptr<TreeItem> PropertyRow(const qvtl::QvID& owner, const std::string& ownerText, const std::string& name)
{
    auto property = std::make_shared<TreeItem>(qvtl::QvID::Generate(), common::TypePropertyRow, SharedLabel(name));
    property->SetRowKind(TreeItem::RowProperty);
    property->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    property->SetKey(ownerText + "_" + name);
    property->SetPropertyKey(name);
    property->SetOwnerID(owner);
    return property;
}

// A texture's row with its property rows ("source", "layerID", "installerIndex").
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
    if (const auto& manager = texture->Properties()) {
        const std::string textureText = texture->ID().ToStdString();
        for (const std::string& name : manager->PropertyNames())
            row->AppendChild(PropertyRow(texture->ID(), textureText, name));
    }
    owner->AppendChild(row);
}

} // namespace

std::string PropertyGroupFactory::GroupKey(const qvtl::QvID& owner, const char* group)
{
    return owner.ToStdString() + group;
}

const char* PropertyGroupFactory::PropertyGroupOf(int kind, const std::string& property)
{
    using namespace common;
    if ((kind == TypeAssetLayer || kind == TypeTextLayer) && IsMaterialProperty(property))
        return "material";
    if ((kind == TypeAssetLayer || kind == TypeTextLayer || kind == TypeModel3DLayer)
        && IsAmbientOcclusionProperty(property))
        return "materialAmbientOcclusion";
    if ((kind == TypeEffect3DLayer || kind == TypeModel3DLayer) && IsClipWindowProperty(property))
        return "clipWindow";
    if (kind == common::TypeModel3DLayer && IsTransformProperty(property))
        return "worldTransform";
    if ((IsLayerKind(kind) || kind == common::TypeModel3DInstance) && IsTransformProperty(property))
        return "transform";
    return "properties";
}

std::shared_ptr<TreeItem> PropertyGroupFactory::CreateItem(int kind, const boost::any& object)
{
    return CreateItem(kind, object, nullptr);
}

std::shared_ptr<TreeItem> PropertyGroupFactory::CreateItem(int kind, const boost::any& object,
                                                           const ledra::AssetList* assets)
{
    using namespace common;
    const qvtl::QvID id = DataUtilities::ObjectID(kind, object);
    const std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    auto row = std::make_shared<TreeItem>(id, kind, LabelOf(kind, object));
    row->SetRowKind(TreeItem::RowObject);
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
    row->SetItemFlags(ObjectRowFlags);

    const std::string idText = id.ToStdString();
    std::vector<std::pair<std::string, std::shared_ptr<TreeItem>>> groups;
    for (const Group& group : GroupsOf(kind))
        groups.emplace_back(group.name, GroupRow(row, id, idText, group));

    // The 3D effect of a particle layer has no row of its own: its lists hang under the layer.
    if (kind == TypeEffect3DLayer) {
        const auto layer = std::static_pointer_cast<ledra::Effect3DLayer>(
            boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object));
        const auto effect = layer ? layer->Effect() : nullptr;
        if (effect && effect->TypeID() == pyxa::EffectGUID::Particle3DEffect) {
            for (const Group& group : {Group{"rootEmitters", TypeEmittersGroup},
                                       Group{"deflectors", TypeDeflectorsGroup}, Group{"forces", TypeForcesGroup}})
                GroupRow(row, effect->ID(), effect->ID().ToStdString(), group);
        } else if (effect && effect->TypeID() == pyxa::EffectGUID::MuzzleFlash3DEffect) {
            if (const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect))
                TextureRow(row, flash->Texture());
        }
    }

    if (IsLayerKind(kind)) {
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
        std::shared_ptr<TreeItem> parent = groups.empty() ? row : groups.front().second;
        for (const Field& field : FieldsOf(layer, assets)) {
            auto fieldRow = std::make_shared<TreeItem>(
                qvtl::QvID::Generate(), TypeFieldRow, QCoreApplication::translate("PropertyGroupFactory", field.label));
            fieldRow->SetRowKind(TreeItem::RowField);
            fieldRow->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);
            fieldRow->SetKey(idText + "_" + std::to_string(field.id));
            fieldRow->SetFieldID(field.id);
            fieldRow->SetOwnerID(id);
            if (field.id == 3011 || field.id == 3012)
                fieldRow->SetEditor(kivo::IntegerListEditor{}, nullptr);
            parent->AppendChild(fieldRow);
        }
    }

    if (manager) {
        for (const std::string& name : manager->PropertyNames()) {
            std::shared_ptr<TreeItem> parent = row;
            const char* groupName = PropertyGroupOf(kind, name);
            for (const auto& group : groups)
                if (group.first == groupName)
                    parent = group.second;
            auto property = PropertyRow(id, idText, name);
            if (IsLayerKind(kind)) {
                const boost::any editor = LayerPropertyEditor(*manager, name);
                if (!editor.empty())
                    property->SetEditor(editor, nullptr);
            }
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
