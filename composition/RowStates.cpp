/*
 * Brings the property rows of layers, animation instances, material overrides, emitter shapes and
 * particle textures in line with the objects' current settings. Each Update function reads its
 * object, builds a Rows helper for the object's identifier, and shows, hides, relabels or
 * re-equips rows found through the property index. The objects are only read; changes go to the
 * tree rows, with the model passed along to the setters. Rows missing from the index are skipped,
 * so a function may name rows that a given object lacks. The last two functions change nothing and
 * answer look-ups over layers and assets.
 */
#include "composition/RowStates.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/ProjectHelper.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ui::composition {

using common::TreeItem;

namespace {

using ledra::LayerDimensions_2D;
using ledra::LayerDimensions_3DPlane;
using ledra::LayerDimensions_3DUnrolled;

// The context is fixed to "CompositionModel", so labels and list entries made here are looked up
// under that name in the translation files.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionModel", text); }

// A static value of the manager, or `fallback` when the property is missing or of another type.
template <typename T>
T StaticOr(const ledra::PropertyManagerPtr& properties, const char* key, T fallback)
{
    if (!properties || !properties->HasProperty(key))
        return fallback;
    // The pointer form of boost::get gives null on another type instead of throwing. The type must
    // match exactly: a value stored as int is not read as a bool, and the fallback is used.
    if (const T* value = boost::get<T>(&properties->StaticValue(key)))
        return *value;
    return fallback;
}

/// The rows of one object, found by key, each switched through the notifying setters.
class Rows {
public:
    // The keys are built as TreeItem::MakeFieldKey, MakePropertyKey and the group factory build
    // them, from the owner's text made once.
    Rows(const qvtl::QvID& owner, const common::PluginHost::PropertyIndex& index,
         const std::shared_ptr<common::CommonModel>& model)
        : m_ownerText(owner.ToStdString())
        , m_key(m_ownerText)
        , m_index(index)
        , m_model(model)
    {
    }

    // For an owner whose text is "abc", field 3011 has the key "abc_3011", the property "opacity"
    // has "abc_opacity", and the group "material" has "abcmaterial" without a separator.
    std::shared_ptr<TreeItem> Field(int field) const { return m_index.FindByKey(Key("_", std::to_string(field))); }
    std::shared_ptr<TreeItem> Property(const char* key) const { return m_index.FindByKey(Key("_", key)); }
    std::shared_ptr<TreeItem> Group(const char* key) const { return m_index.FindByKey(Key("", key)); }

    void Show(const std::shared_ptr<TreeItem>& row, bool shown) const
    {
        // The null check here is what lets callers pass the result of a look-up straight on, found
        // or not.
        if (row)
            row->SetVisible(shown, m_model);
    }
    void ShowField(int field, bool shown) const { Show(Field(field), shown); }
    void ShowProperties(std::initializer_list<const char*> keys, bool shown) const
    {
        for (const char* key : keys)
            Show(Property(key), shown);
    }
    void ShowGroup(const char* key, bool shown) const { Show(Group(key), shown); }
    /// The group row and each row directly under it.
    void ShowGroupAndChildren(const char* key, bool shown) const { ShowGroupAndChildren(key, shown, shown); }
    // The group row and its children take separate flags, so children can be marked as shown while
    // their group is hidden. Rows deeper than the direct children are not touched.
    void ShowGroupAndChildren(const char* key, bool groupShown, bool childrenShown) const
    {
        const std::shared_ptr<TreeItem> group = Group(key);
        if (!group)
            return;
        Show(group, groupShown);
        // The children are copied: an observer may change the tree while it reacts.
        const std::vector<std::shared_ptr<TreeItem>> children = group->Children();
        for (const std::shared_ptr<TreeItem>& child : children)
            Show(child, childrenShown);
    }
    void SetList(int field, kivo::IntegerListEditor list) const
    {
        // The whole list is replaced, so entries from an earlier dimension or light type do not
        // linger. An empty list is set like any other.
        if (const auto row = Field(field))
            row->SetEditor(std::move(list), m_model);
    }
    void Label(const char* key, const QString& label) const
    {
        if (const auto row = Property(key))
            row->SetName(label, m_model);
    }
    void EnableField(int field, bool enabled) const
    {
        if (const auto row = Field(field))
            row->SetEnabled(enabled, m_model);
    }
    /// The Z flag of a 3D point row's editor (rows holding another editor are left alone).
    void PointZ(const char* key, bool on) const
    {
        const auto row = Property(key);
        // The pointer form of any_cast yields null when the row holds another editor type, where
        // the reference form would throw.
        const auto* editor = row ? boost::any_cast<common::Point3DEditor>(&row->Editor()) : nullptr;
        if (!editor)
            return;
        // The row's editor is reachable only as const, so the flag is changed in a copy that goes
        // back through the setter; the editor's other settings are carried over.
        common::Point3DEditor copy = *editor;
        copy.showZ = on ? 1 : 0;
        row->SetEditor(copy, m_model);
    }
    /// The 3D flag of a linked-scale row's editor; its link key stays.
    void Scale3D(const char* key, bool on) const
    {
        const auto row = Property(key);
        const auto* editor = row ? boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor()) : nullptr;
        if (!editor)
            return;
        row->SetEditor(kivo::Scale3DLinkedEditor(editor->LinkKey(), on ? 1 : 0), m_model);
    }

private:
    /// The owner's text followed by `separator` and `suffix`, in a room kept from one look-up to
    /// the next.
    template <typename Suffix>
    const std::string& Key(const char* separator, const Suffix& suffix) const
    {
        // Cuts the buffer back to the owner's text before the new ending is added: "abc_3011"
        // becomes "abc" and then "abc_opacity". The returned reference holds its text only until
        // the next call, so a look-up must be finished before another key is made.
        m_key.resize(m_ownerText.size());
        m_key += separator;
        m_key += suffix;
        return m_key;
    }

    // Must stay declared before m_key, which is initialised from it; members are initialised in
    // the order of their declaration.
    std::string m_ownerText;
    mutable std::string m_key;
    // The index and the model pointer are held by reference, so a Rows object must not outlive the
    // arguments it was made from. Here each one is a local of an Update function.
    const common::PluginHost::PropertyIndex& m_index;
    const std::shared_ptr<common::CommonModel>& m_model;
};

kivo::IntegerListEditor List(std::initializer_list<std::pair<const char*, int>> entries)
{
    kivo::IntegerListEditor list;
    for (const auto& entry : entries)
        list.entries.push_back({Tr(entry.first), entry.second});
    return list;
}

// The choices shrink or grow with the dimension: two in 2D, four on a 3D plane and "None" alone
// when unrolled. An unknown dimension gives an empty list.
kivo::IntegerListEditor AssetAlignmentList(int dimension)
{
    switch (dimension) {
    case LayerDimensions_2D: return List({{"None", 0}, {"Along Motion Path", 1}});
    case LayerDimensions_3DPlane:
        return List({{"None", 0}, {"Along Motion Path", 1}, {"Towards Active Camera", 2}, {"Towards Layer", 5}});
    case LayerDimensions_3DUnrolled: return List({{"None", 0}});
    default: return {};
    }
}

// Z is offered on a 3D plane only, and the unrolled dimension leaves X alone. An unknown dimension
// gives an empty list.
kivo::IntegerListEditor AssetAxisList(int dimension)
{
    switch (dimension) {
    case LayerDimensions_2D: return List({{"X", 1}, {"Y", 2}});
    case LayerDimensions_3DPlane: return List({{"X", 1}, {"Y", 2}, {"Z", 3}});
    case LayerDimensions_3DUnrolled: return List({{"X", 1}});
    default: return {};
    }
}

kivo::IntegerListEditor CameraAlignmentList()
{
    return List({{"None", 0}, {"Along Motion Path", 1}, {"Towards Target Position", 4}, {"Towards Layer", 5}});
}

// The camera's choices without "None", so a directional light is not offered an unaligned state.
kivo::IntegerListEditor DirectionalAlignmentList()
{
    return List({{"Along Motion Path", 1}, {"Towards Target Position", 4}, {"Towards Layer", 5}});
}

kivo::IntegerListEditor XYZList() { return List({{"X", 1}, {"Y", 2}, {"Z", 3}}); }

// The camera's choices without "Along Motion Path"; UpdatePointLayer accordingly keeps the axis
// row, field 3012, hidden.
kivo::IntegerListEditor PointAlignmentList()
{
    return List({{"None", 0}, {"Towards Target Position", 4}, {"Towards Layer", 5}});
}

/// The transform rows by dimension. 3D Unrolled only with `unrolled` (asset layers); "opacity"
/// only with `opacity`.
void TransformRows(const Rows& rows, int dimension, bool opacity, bool unrolled)
{
    // A dimension the caller does not cover returns before any row is touched, so the rows keep
    // the state they had. A text layer that is unrolled, for example, passes false for `unrolled`
    // and ends here.
    const bool flat = dimension == LayerDimensions_2D;
    if (!flat && dimension != LayerDimensions_3DPlane && !(unrolled && dimension == LayerDimensions_3DUnrolled))
        return;
    if (opacity)
        rows.Show(rows.Property("opacity"), dimension != LayerDimensions_3DUnrolled);
    // Everything but 2D counts as spatial from here on, so an unrolled asset layer shows the same
    // rotation rows and Z parts as one on a 3D plane.
    rows.ShowProperties({"orientation", "rotationX", "rotationY"}, !flat);
    // With three rotation rows in view the last one needs its axis in the name; in 2D it is the
    // one left and is called "Rotation".
    rows.Label("rotationZ", flat ? Tr("Rotation") : Tr("Rotation (Z)"));
    rows.PointZ("anchorPoint", !flat);
    rows.PointZ("position", !flat);
    rows.Scale3D("scale", !flat);
}

void UpdateAssetLayer(const ledra::AssetLayer& layer, const Rows& rows, const ledra::AssetList& assets)
{
    const int d = layer.Dimension();
    const int a = layer.AutoOrientation();
    const bool unrolled = d == LayerDimensions_3DUnrolled;
    const std::shared_ptr<ledra::AbstractAsset> asset = assets.GetByID(layer.AssetID());
    // -1 stands for an asset that is not in the list. The video rows below depend on the layer's
    // own AssetHadVideo, so they are still updated when the asset is gone.
    const int assetType = asset ? asset->Type() : -1;
    bool lit = false;
    if (layer.AssetHadVideo()) {
        rows.ShowField(3009, !unrolled);
        // The choices are replaced even when the rows are about to be hidden, so they fit the
        // dimension whenever the rows come back.
        rows.SetList(3011, AssetAlignmentList(d));
        rows.SetList(3012, AssetAxisList(d));
        rows.ShowField(3011, !unrolled);
        // The axis row goes with alignment along the motion path and the layer row with alignment
        // towards a layer. On a 3D plane aligned towards a layer, 3011 and 3013 are shown and 3012
        // is hidden.
        rows.ShowField(3012, !unrolled && a == ledra::AutoOrient_AlongMotionPath);
        rows.ShowField(3013, !unrolled && a == ledra::AutoOrient_TowardsLayer);
        if (assetType == ledra::AssetType_Composition)
            rows.ShowField(3100, unrolled);
        TransformRows(rows, d, true, true);
        lit = d == LayerDimensions_3DPlane;
    } else if (assetType == ledra::AssetType_Composition) {
        // A composition without video leaves the branch above untaken, so the row that branch
        // would have updated is hidden here.
        rows.ShowField(3100, false);
    }
    rows.ShowField(3103, d == LayerDimensions_3DPlane);
    if (layer.AssetHadVideo()) {
        // Material rows belong to a 3D plane. In any other dimension `lit` is false, and the group
        // and its rows are hidden one by one.
        rows.ShowGroup("material", lit);
        rows.ShowProperties({"illuminated", "receiveShadows", "castShadows", "castShadowsIfLayerDisabled"}, lit);
        // The billboard choices matter only to a layer that turns towards the camera or a target,
        // so both the 3D plane and one of those orientations are required.
        rows.ShowProperties(
            {"billboardedShadows", "billboardedLights"},
            lit && (a == ledra::AutoOrient_TowardsActiveCamera || a == ledra::AutoOrient_TowardsTargetPosition));
        rows.ShowProperties({"matAmbient", "matDiffuse", "matSpecular", "matShininess", "matEmissiveColor",
                             "specularReflectivity", "receiveReflections", "castReflections",
                             "castReflectionsIfLayerDisabled", "castAmbientOcclusion", "receiveAmbientOcclusion"},
                            lit);
        // The occlusion details need the 3D plane and "receiveAmbientOcclusion" switched on; if
        // that property is missing it counts as off.
        const bool occlusion = lit && StaticOr(layer.Properties(), "receiveAmbientOcclusion", false);
        rows.ShowGroup("materialAmbientOcclusion", occlusion);
        rows.ShowProperties(
            {"aoSamples", "aoSampleRadius", "aoIntensity", "aoDepthScale", "aoBias", "aoBlurRadius", "aoDepthFallOff"},
            occlusion);
        rows.ShowGroup("masks", !unrolled);
        rows.ShowGroup("dazezov", !unrolled);
    }
    if (assetType == ledra::AssetType_Media) {
        const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset);
        const std::shared_ptr<ledra::AssetProxy> proxy = media ? media->Proxy() : nullptr;
        // Unlike the other rows this one is disabled rather than hidden. It is usable when the
        // media asset has a proxy and that proxy has video.
        rows.EnableField(3050, proxy && proxy->HasVideo());
    }
}

void UpdateLightLayer(const ledra::LightLayer& layer, const Rows& rows)
{
    const int a = layer.AutoOrientation();
    const int type = layer.LightSourceType();
    // Both lists are set before the type is checked, so a light of an unknown type still gets them
    // while its other rows stay as they were.
    rows.SetList(3011, CameraAlignmentList());
    rows.SetList(3012, XYZList());
    if (type < ledra::LightType_Ambient || type > ledra::LightType_Directional)
        return;
    // Replaces the list set just above; the order matters, because the later call is the one that
    // lasts.
    if (type == ledra::LightType_Directional)
        rows.SetList(3011, DirectionalAlignmentList());
    // These flags drive the rows below. A type in range that is neither ambient, spot nor
    // directional has them all false: it shows position, shadows and falloff, and hides the
    // aiming, spotlight and rotation rows.
    const bool ambient = type == ledra::LightType_Ambient;
    const bool aimed = type == ledra::LightType_Spot || type == ledra::LightType_Directional;
    const bool spot = type == ledra::LightType_Spot;
    rows.ShowField(3004, !ambient);
    rows.ShowField(3011, aimed);
    rows.ShowField(3012, aimed && a == ledra::AutoOrient_AlongMotionPath);
    rows.ShowField(3013, aimed && a == ledra::AutoOrient_TowardsLayer);
    rows.ShowProperties({"castShadows", "falloff"}, !ambient);
    // A falloff of 1 hides the reach. A missing falloff reads as 1, so the row is hidden then too.
    rows.Show(rows.Property("reach"), !ambient && StaticOr(layer.Properties(), "falloff", 1) != 1);
    rows.ShowProperties({"spotlightAngle", "spotlightFeather"}, spot);
    rows.ShowProperties({"shadowOpacity", "shadowDiffusion", "shadowColor"}, !ambient);
    rows.ShowGroup("transform", !ambient);
    rows.Show(rows.Property("position"), !ambient);
    rows.Show(rows.Property("target"), aimed && a == ledra::AutoOrient_TowardsTargetPosition);
    // A directional light is aimed but does not get these rows; rotation is left to the spotlight.
    rows.ShowProperties({"orientation", "rotationX", "rotationY", "rotationZ"}, spot);
}

void UpdatePointLayer(const ledra::AbstractLayer& layer, const Rows& rows)
{
    const int d = layer.Dimension();
    const int a = layer.AutoOrientation();
    // Undoes what the 3D branch shows, including the Z parts of the editors and the longer
    // rotation label, so that switching between the two dimensions in either direction leaves no
    // row behind. Other dimensions change nothing.
    if (d == LayerDimensions_2D) {
        rows.ShowProperties({"orientation", "rotationX", "rotationY"}, false);
        rows.Label("rotationZ", Tr("Rotation"));
        rows.ShowField(3011, false);
        rows.ShowField(3012, false);
        rows.ShowField(3013, false);
        rows.Show(rows.Property("target"), false);
        rows.PointZ("anchorPoint", false);
        rows.PointZ("position", false);
        rows.Scale3D("scale", false);
    } else if (d == LayerDimensions_3DPlane) {
        rows.SetList(3011, PointAlignmentList());
        rows.ShowField(3012, false);
        rows.ShowField(3011, true);
        rows.ShowField(3013, a == ledra::AutoOrient_TowardsLayer);
        rows.Show(rows.Property("target"), a == ledra::AutoOrient_TowardsTargetPosition);
        // Opacity is left out of the update for point layers, so its row keeps its state.
        TransformRows(rows, d, false, false);
    }
}

void UpdateTextLayer(const ledra::AbstractLayer& layer, const Rows& rows)
{
    const int d = layer.Dimension();
    TransformRows(rows, d, false, false);
    rows.ShowField(3405, d == LayerDimensions_3DPlane);
    // In 2D the material matters only once the layer has at least one geometry dazezov; on a 3D
    // plane it is shown regardless.
    const bool material = d == LayerDimensions_3DPlane || (d == LayerDimensions_2D && !layer.GeometryDazezov().empty());
    rows.ShowGroupAndChildren("material", material);
    const bool occlusion = StaticOr(layer.Properties(), "receiveAmbientOcclusion", false);
    // The group needs both the material and occlusion, its children occlusion alone. For a 2D
    // layer without geometry dazezov but with occlusion on, the children are marked as shown under
    // a hidden group.
    rows.ShowGroupAndChildren("materialAmbientOcclusion", material && occlusion, occlusion);
    // The layer picker belongs to the value 1002; a missing type reads as 0 and hides it.
    rows.Show(rows.Property("environmentMapLayerID"), StaticOr(layer.Properties(), "environmentMapType", 0) == 1002);
}

void UpdateModel3DLayer(const ledra::AbstractLayer& layer, const Rows& rows)
{
    const int d = layer.Dimension();
    const bool unrolled = d == LayerDimensions_3DUnrolled;
    rows.ShowField(3009, !unrolled);
    rows.Show(rows.Property("environmentMapLayerID"), StaticOr(layer.Properties(), "environmentMapType", 0) == 1002);
    // For a dimension outside the three known ones the opacity row is left alone, whereas fields
    // 9900 and 9901 below are hidden.
    if (d == LayerDimensions_2D || d == LayerDimensions_3DPlane || unrolled)
        rows.Show(rows.Property("opacity"), !unrolled);
    rows.ShowField(9900, d == LayerDimensions_2D || d == LayerDimensions_3DPlane || unrolled);
    rows.ShowField(9901, d == LayerDimensions_2D || d == LayerDimensions_3DPlane);
    rows.ShowGroupAndChildren("materialAmbientOcclusion",
                              StaticOr(layer.Properties(), "receiveAmbientOcclusion", false));
    // The clip window is offered on a 3D plane only, as it is for 3D effect layers.
    rows.ShowGroupAndChildren("clipWindow", d == LayerDimensions_3DPlane);
    rows.ShowGroup("masks", !unrolled);
    rows.ShowGroup("dazezov", !unrolled);
}

} // namespace

void UpdateLayerItems(const std::shared_ptr<ledra::AbstractLayer>& layer,
                      const common::PluginHost::PropertyIndex& index, const ledra::AssetList& assets,
                      const std::shared_ptr<common::CommonModel>& model)
{
    if (!layer)
        return;
    const Rows rows(layer->ID(), index, model);
    const int d = layer->Dimension();
    const int a = layer->AutoOrientation();
    // The casts below rely on Type() naming the layer's real class, since static_cast does not
    // check it. A new layer class needs its own type value and its own case here.
    switch (layer->Type()) {
    case ledra::LayerType_Asset: UpdateAssetLayer(static_cast<const ledra::AssetLayer&>(*layer), rows, assets); break;
    case ledra::LayerType_Effect3D:
        rows.ShowGroup("masks", d != LayerDimensions_3DUnrolled);
        rows.ShowGroup("dazezov", d != LayerDimensions_3DUnrolled);
        rows.ShowGroupAndChildren("clipWindow", d == LayerDimensions_3DPlane);
        rows.ShowField(3009, d != LayerDimensions_3DUnrolled);
        rows.ShowField(9800,
                       d == LayerDimensions_2D || d == LayerDimensions_3DPlane || d == LayerDimensions_3DUnrolled);
        rows.ShowField(9801, d == LayerDimensions_2D || d == LayerDimensions_3DPlane);
        break;
    case ledra::LayerType_Camera: {
        rows.SetList(3011, CameraAlignmentList());
        rows.SetList(3012, XYZList());
        rows.ShowField(3012, a == ledra::AutoOrient_AlongMotionPath);
        rows.ShowField(3013, a == ledra::AutoOrient_TowardsLayer);
        const auto& camera = static_cast<const ledra::CameraLayer&>(*layer);
        // The distance is typed in by hand only while no layer is set to focus on; choosing one
        // hides this row.
        rows.Show(rows.Property("focusDistance"), camera.FocusDistanceLayerID().IsNull());
        rows.Show(rows.Property("target"), a == ledra::AutoOrient_TowardsTargetPosition);
        break;
    }
    case ledra::LayerType_Light: UpdateLightLayer(static_cast<const ledra::LightLayer&>(*layer), rows); break;
    // Neither opacity nor the unrolled dimension is covered for this type, so such a layer keeps
    // its rows unchanged when unrolled.
    case ledra::LayerType_Grade: TransformRows(rows, d, false, false); break;
    case ledra::LayerType_Point: UpdatePointLayer(*layer, rows); break;
    case ledra::LayerType_Text: UpdateTextLayer(*layer, rows); break;
    case ledra::LayerType_Model3D: UpdateModel3DLayer(*layer, rows); break;
    default: break;
    }
}

void UpdateAnimationInstanceItems(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& instance,
                                  const common::PluginHost::PropertyIndex& index,
                                  const std::shared_ptr<common::CommonModel>& model)
{
    if (!instance)
        return;
    const Rows rows(instance->ID(), index, model);
    // Exactly one of the two rows is shown: "playback" with custom playback, "loop" without it or
    // when the property is missing.
    const bool custom = StaticOr(instance->Properties(), "customPlayback", false);
    rows.Show(rows.Property("loop"), !custom);
    rows.Show(rows.Property("playback"), custom);
}

void UpdateMaterialOverrideItems(const std::shared_ptr<ledra::Model3DAsset>& modelAsset,
                                 const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride,
                                 const common::PluginHost::PropertyIndex& index,
                                 const std::shared_ptr<common::CommonModel>& model)
{
    // An override that names no material has nothing to be compared with, so its rows are left as
    // they are.
    if (!modelAsset || !materialOverride || materialOverride->Model3DMaterialID().IsNull())
        return;
    std::shared_ptr<ledra::Model3DMaterial> material;
    for (const auto& each : modelAsset->Materials())
        if (each && each->ID() == materialOverride->Model3DMaterialID()) {
            material = each;
            break;
        }
    // A model re-imported with other materials: the caller decides what the user is told.
    if (!material)
        throw std::invalid_argument("ID not found");
    const Rows rows(materialOverride->ID(), index, model);
    // The override's own row follows the material's switch. With the switch off the function stops
    // after hiding it, and the rows of its maps keep their last state.
    rows.Show(index.FindByID(materialOverride->ID()), material->OverrideMaterial());
    if (!material->OverrideMaterial())
        return;
    const int m = material->IlluminationModel();
    const auto& properties = materialOverride->Properties();
    // Tells whether a map is taken from a layer, which is when its layer picker is needed. A
    // source that is missing or not an int reads as 0.
    const auto fromLayer = [&properties](const char* key) {
        return StaticOr(properties, key, 0) == ledra::Model3DMaterialOverride::MapSourceLayer;
    };
    // At most one of these holds for a material. With metallic roughness, the metallic and
    // roughness sources are shown, each layer picker only if its source is a layer, while the
    // specular, bump and glossiness rows are hidden.
    const bool classic = m == ledra::IlluminationType_Phong || m == ledra::IlluminationType_CookTorrance;
    const bool metallic = m == ledra::IlluminationType_MetallicRoughness;
    const bool glossy = m == ledra::IlluminationType_SpecularGlossiness;
    // The diffuse, normal, emissive and occlusion pickers depend on their source alone, not on the
    // illumination model.
    rows.Show(rows.Property("diffuseMapLayerID"), fromLayer("diffuseMapSource"));
    rows.Show(rows.Property("specularMapSource"), classic);
    rows.Show(rows.Property("specularMapLayerID"), classic && fromLayer("specularMapSource"));
    rows.Show(rows.Property("normalMapLayerID"), fromLayer("normalMapSource"));
    rows.Show(rows.Property("bumpMapSource"), classic);
    // The scale goes with the picker, so a bump map from any other source shows neither.
    rows.ShowProperties({"bumpMapLayerID", "bumpMapScale"}, classic && fromLayer("bumpMapSource"));
    rows.Show(rows.Property("emissiveMapLayerID"), fromLayer("emissiveMapSource"));
    rows.Show(rows.Property("occlusionMapLayerID"), fromLayer("occlusionMapSource"));
    rows.Show(rows.Property("metallicMapSource"), metallic);
    rows.Show(rows.Property("metallicMapLayerID"), metallic && fromLayer("metallicMapSource"));
    rows.Show(rows.Property("roughnessMapSource"), metallic);
    rows.Show(rows.Property("roughnessMapLayerID"), metallic && fromLayer("roughnessMapSource"));
    rows.Show(rows.Property("sgSpecularMapSource"), glossy);
    rows.Show(rows.Property("sgSpecularMapLayerID"), glossy && fromLayer("sgSpecularMapSource"));
    rows.Show(rows.Property("sgGlossinessMapSource"), glossy);
    rows.Show(rows.Property("sgGlossinessMapLayerID"), glossy && fromLayer("sgGlossinessMapSource"));
}

void UpdateEmitterShapeItems(const std::shared_ptr<pyxa::EmitterShape>& shape,
                             const common::PluginHost::PropertyIndex& index,
                             const std::shared_ptr<common::CommonModel>& model)
{
    if (!shape)
        return;
    const int type = shape->Type();
    // Nothing is updated for a point shape, so the switch below has no case for it.
    if (type == pyxa::EmitterShapePoint)
        return;
    const Rows rows(shape->ID(), index, model);
    const bool grid = StaticOr(shape->Properties(), "grid", false);
    const bool boundary = StaticOr(shape->Properties(), "boundary", false);
    switch (type) {
    // Without a grid all four rows are hidden. A grid that fills the circle is given by gridX and
    // gridY, one along the boundary by "segments", so those never appear together.
    case pyxa::EmitterShapeCircle:
        rows.Show(rows.Property("avoidPrevious"), grid);
        rows.ShowProperties({"gridX", "gridY"}, grid && !boundary);
        rows.Show(rows.Property("segments"), grid && boundary);
        break;
    // The boundary setting plays no part for a quad, nor for the cube and layer shapes below.
    case pyxa::EmitterShapeQuad: rows.ShowProperties({"gridX", "gridY", "avoidPrevious"}, grid); break;
    case pyxa::EmitterShapeSphere:
        rows.Show(rows.Property("avoidPrevious"), grid);
        rows.ShowProperties({"gridX", "gridY", "gridZ"}, grid && !boundary);
        rows.ShowProperties({"segments", "slices"}, grid && boundary);
        break;
    case pyxa::EmitterShapeCube: rows.ShowProperties({"gridX", "gridY", "gridZ", "avoidPrevious"}, grid); break;
    case pyxa::EmitterShapeLayer: rows.ShowProperties({"gridX", "gridY"}, grid); break;
    default: break;
    }
}

void UpdateParticleTextureItems(const std::shared_ptr<pyxa::ParticleTexture>& texture,
                                const CompositionModel::Private& modelPrivate,
                                const common::PluginHost::PropertyIndex& index,
                                const std::shared_ptr<common::CommonModel>& model)
{
    if (!texture)
        return;
    const Rows rows(texture->ID(), index, model);
    const int source = StaticOr(texture->Properties(), "source", -1);
    // A source out of range returns before any row is changed; a missing one is read as -1.
    if (source < pyxa::TextureSourceNone || source > pyxa::TextureSourceBuiltIn)
        return;
    const auto& strategy = texture->FrameStrategy();
    // The frame strategy has a row of its own, found by its identifier. Without a strategy a null
    // row is passed, which Show ignores.
    rows.Show(strategy ? index.FindByID(strategy->ID()) : nullptr, source == pyxa::TextureSourceLayer);
    rows.Show(rows.Property("layerID"), source == pyxa::TextureSourceLayer);
    rows.Show(rows.Property("installerIndex"), source == pyxa::TextureSourceBuiltIn);
    // The blend row is updated for a layer source only; with other sources it keeps the state it
    // had.
    if (source != pyxa::TextureSourceLayer)
        return;

    const qvtl::QvID layerId = StaticOr(texture->Properties(), "layerID", qvtl::QvID::Null());
    const auto sourceLayer =
        layerId.IsNull() || !modelPrivate.composition ? nullptr : modelPrivate.composition->FindLayerByID(layerId);
    // Only a layer that is found and is a 3D model rules out blending. With no layer chosen, no
    // composition or an identifier that leads nowhere, the row stays available.
    const bool mayBlend = !sourceLayer || sourceLayer->Type() != ledra::LayerType_Model3D;

    std::shared_ptr<TreeItem> owner;
    const std::shared_ptr<TreeItem> own = index.FindByID(texture->ID());
    // Climbs from the texture's row to the nearest particle system. Any such ancestor wins over a
    // mobile emitter, even a closer one: for a texture in an emitter in a system, the system's
    // blend row is switched.
    for (auto row = own ? own->Parent() : nullptr; row && !owner; row = row->Parent())
        if (row->Kind() == common::TypeParticleSystem)
            owner = row;
    // Runs only when the first climb found nothing, because its condition also requires that no
    // owner is set yet.
    for (auto row = own ? own->Parent() : nullptr; row && !owner; row = row->Parent())
        if (row->Kind() == common::TypeMobileEmitter)
            owner = row;
    if (owner)
        rows.Show(index.FindByKey(TreeItem::MakePropertyKey(owner->ID(), "blend")), mayBlend);
}

std::shared_ptr<ledra::Model3DMaterialOverride> FindMaterialOverride(const qvtl::QvID& materialId,
                                                                     const ledra::CompositionAsset::LayerList& layers)
{
    // The first match in layer order is returned, so if several model instances override the same
    // material, the later ones are not reached. Null means that no instance overrides it.
    for (const auto& layer : layers) {
        if (!layer || layer->Type() != ledra::LayerType_Model3D)
            continue;
        for (const auto& instance : static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
            if (!instance)
                continue;
            for (const auto& materialOverride : instance->OverriddenModel3DMaterialList())
                if (materialOverride && materialOverride->Model3DMaterialID() == materialId)
                    return materialOverride;
        }
    }
    return nullptr;
}

bool IsMaterialModelOnTimeline(const std::shared_ptr<ledra::Model3DMaterial>& material,
                               const std::shared_ptr<ledra::CompositionAsset>& composition,
                               const ledra::AssetList& assets)
{
    const auto holder = ledra::ProjectHelper::MaterialOwner(material, assets);
    // A material without an owner among the assets gives false, and the timeline is then not
    // searched.
    return holder && ledra::ProjectHelper::HasInstanceOnTimeline(holder, composition, assets);
}

} // namespace kesp::ui::composition
