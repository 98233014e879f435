/*
 * Builds the row trees for layers, effect instances and masks. The layer functions all end in
 * BuildLayer, which creates the object row and then runs the group steps that GroupsOf lists for
 * the layer's type; each step appends to the row carried in a LayerBuild. An effect gets its
 * parameter rows from a replaceable builder held in one static, so a change there affects each
 * effect built afterwards. A mask gets its rows from a static table. A null layer, effect or mask
 * throws std::invalid_argument before a row is made.
 */
#include "composition/groups/CompositionFactory.h"
#include "inspector/PluginUITreeBuilder.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/AssetLayerGroupFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Effect3DLayerGroupFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"

#include <stdexcept>
#include <utility>

namespace kesp::ui::common {

namespace {

// Translation context for the labels marked "CompositionFactory". Group labels marked
// "AssetLayerGroupFactory" need that name instead, which is why some steps work on a changed copy
// of the context.
constexpr const char* Context = "CompositionFactory";

/// One layer being built: the layer, what its row conditions test, and its object row.
struct LayerBuild {
    // A reference, not a shared owner: the pointer given to BuildLayer has to outlive the build.
    // It does, since a LayerBuild exists only as a local of that function.
    const std::shared_ptr<ledra::AbstractLayer>& layer;
    RowContext context;
    // Null until BuildLayer has created the object row, so no step may run before that.
    std::shared_ptr<TreeItem> row;
};

/// Appends one group (or a few rows) to the layer's object row.
using GroupStep = void (*)(LayerBuild& build);

// One step and its condition. An entry written with a single name, such as {Transform}, leaves
// `when` null and is therefore unconditional.
struct GroupEntry {
    GroupStep append;
    /// Left out when this says no; always appended without.
    bool (*when)(const RowContext&) = nullptr;
};

void Append(LayerBuild& build, const std::shared_ptr<TreeItem>& group) { build.row->AppendChild(group); }

// Rows of this class appended to a layer's "Layer Properties" group.
const std::vector<RowEntry>& LayerPropertiesExtraRows()
{
    using R = RowEntry;
    // Field rows have no property key; the fourth value, such as 3100 for "Promote Lights", tells
    // them apart instead. In a condition the first set is matched against the layer's type code
    // and the last against the type of its asset. "Use Proxy" thus needs type code 0 and a media
    // asset together, and is left out when the asset's type is not known.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("CompositionFactory", "Promote Lights"), R::Field, "", 3100, BooleanDescriptor, 2,
         RowCondition{Types({0}), -1, -1, Types({ledra::AssetType_Composition})}},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Use Proxy"), R::Field, "", 3050, BooleanDescriptor, 2,
         RowCondition{Types({0}), -1, -1, Types({ledra::AssetType_Media})}},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Depth of Field"), R::Field, "", 3201, BooleanDescriptor, 2,
         RowCondition{Types({2})}},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Focus Distance Layer"), R::Field, "", 3204, EveryLayerDescriptor, 2,
         RowCondition{Types({2})}},
    };
    return rows;
}

void LayerProperties(LayerBuild& build)
{
    auto group = AssetLayerGroupFactory::LayerPropertiesGroup(build.context);
    // The group itself is built with the layer's context, but the extra rows are marked under
    // another translation context. Switching it on a copy leaves build.context unchanged for the
    // `when` tests and steps that follow.
    RowContext own = build.context;
    own.context = Context;
    AppendRows(group, own, LayerPropertiesExtraRows());
    Append(build, group);
}

void Transform(LayerBuild& build) { Append(build, AssetLayerGroupFactory::TransformGroup(build.layer)); }
void WorldTransform(LayerBuild& build) { Append(build, AssetLayerGroupFactory::WorldTransformGroup(build.layer)); }
void Material(LayerBuild& build) { Append(build, AssetLayerGroupFactory::MaterialGroup(build.layer)); }
void Behaviors(LayerBuild& build) { Append(build, AssetLayerGroupFactory::BehaviorsGroup(build.layer)); }
void Masks(LayerBuild& build) { Append(build, AssetLayerGroupFactory::MasksGroup(build.layer)); }
void Dazezov(LayerBuild& build) { Append(build, AssetLayerGroupFactory::DazezovGroup(build.layer)); }
// Each of these is appended only to a layer of its type.
template <typename Layer>
std::shared_ptr<Layer> As(const LayerBuild& build)
{
    // The cast is unchecked, so a step that uses it must be listed only for the matching layer
    // type. GroupsOf keeps this rule: Audio stands only in the asset list, Lens in the camera
    // list, Light in the light list and EffectClipWindow in the 3D effect list.
    return std::static_pointer_cast<Layer>(build.layer);
}
void Audio(LayerBuild& build)
{
    Append(build, PropertyGroupFactory::AssetLayerAudioGroup(As<ledra::AssetLayer>(build)));
}
void Lens(LayerBuild& build)
{
    Append(build, PropertyGroupFactory::CameraLayerLensGroup(As<ledra::CameraLayer>(build)));
}
void Light(LayerBuild& build)
{
    Append(build, PropertyGroupFactory::LightLayerLightGroup(As<ledra::LightLayer>(build)));
}
void ModelClipWindow(LayerBuild& build)
{
    Append(build, PropertyGroupFactory::Model3DLayerClipWindowGroup(build.layer));
}
void EffectClipWindow(LayerBuild& build)
{
    Append(build, PropertyGroupFactory::Effect3DLayerClipWindowGroup(As<ledra::Effect3DLayer>(build)));
}

// Appends a group without giving it any rows. The labels passed in are marked under
// "AssetLayerGroupFactory", so the context is renamed on a copy before the label is used.
void EmptyGroup(LayerBuild& build, const char* label, int dataType, const char* suffix)
{
    RowContext context = build.context;
    context.context = "AssetLayerGroupFactory";
    Append(build, MakeGroup(context, label, dataType, 4099, suffix));
}

void Tracks(LayerBuild& build)
{
    EmptyGroup(build, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Tracks"), TypeTracksGroup, "tracks");
}
void Geometry(LayerBuild& build)
{
    EmptyGroup(build, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Geometry"), TypeGeometryGroup, "geometry");
}
void Models(LayerBuild& build)
{
    EmptyGroup(build, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Models"), TypeModelsGroup, "models");
}

// The "Effect3D" row of a 3D effect layer, followed by the groups of its effect's kind.
void Effect3D(LayerBuild& build)
{
    // This cast is unchecked too and relies on the step being listed only for LayerType_Effect3D.
    const auto& effect = static_cast<const ledra::Effect3DLayer&>(*build.layer).Effect();
    // Without an effect neither the row nor its groups are added, and the steps after this one
    // still run.
    if (!effect)
        return;
    auto row = TreeItem::CreateObjectItem(effect->ID(), QStringLiteral("Effect3D"), TypeEffect3D, 27);
    // The row carries the effect's ID rather than the layer's, so the owner ID is what ties it
    // back to the layer.
    row->SetOwnerID(build.layer->ID());
    Append(build, row);
    // These groups go onto the layer's row, as siblings after the "Effect3D" row and not as its
    // children.
    for (const auto& group : Effect3DLayerGroupFactory::EffectGroups(effect))
        Append(build, group);
}

bool HasVideo(const RowContext& context) { return context.video; }
bool HasAudio(const RowContext& context) { return context.audio; }
bool HasVideoOrAudio(const RowContext& context) { return context.video || context.audio; }
// A layer whose asset is not known (not in the list, or no list given) keeps its tracks group,
// so that the trackers it holds have a place.
bool ShowsMediaVideo(const RowContext& context)
{
    // A negative asset type is the "not known" case. With video, a media asset passes, and so does
    // an asset type of -1; a composition asset does not. Without video the answer is no, whatever
    // the asset.
    return context.video && (context.assetType == ledra::AssetType_Media || context.assetType < 0);
}

// The groups of each layer type, in the order they are shown.
const std::vector<GroupEntry>& GroupsOf(int layerType)
{
    // The only list with conditions. A layer with audio but no video passes HasVideoOrAudio and
    // HasAudio alone, so it gets LayerProperties, Dazezov and Audio, in that order.
    static const std::vector<GroupEntry> asset = {
        {LayerProperties},     {Tracks, ShowsMediaVideo}, {Masks, HasVideo},     {Dazezov, HasVideoOrAudio},
        {Transform, HasVideo}, {Material, HasVideo},      {Behaviors, HasVideo}, {Audio, HasAudio}};
    // The Effect3D step can append several children, so the groups of the effect land between the
    // clip window and the masks.
    static const std::vector<GroupEntry> effect3D = {{LayerProperties},  {Transform}, {Behaviors}, {Material},
                                                     {EffectClipWindow}, {Effect3D},  {Masks},     {Dazezov}};
    static const std::vector<GroupEntry> camera = {{LayerProperties}, {Lens}, {Transform}, {Behaviors}};
    static const std::vector<GroupEntry> light = {{LayerProperties}, {Light}, {Transform}, {Behaviors}};
    static const std::vector<GroupEntry> grade = {{LayerProperties}, {Transform}, {Behaviors}, {Masks}, {Dazezov}};
    static const std::vector<GroupEntry> point = {{LayerProperties}, {Transform}, {Behaviors}};
    static const std::vector<GroupEntry> text = {{LayerProperties}, {Transform}, {Behaviors}, {Material},
                                                 {Geometry},        {Masks},     {Dazezov}};
    // The one list that uses WorldTransform where the others use Transform.
    static const std::vector<GroupEntry> model3D = {{LayerProperties}, {WorldTransform},  {Behaviors}, {Material},
                                                    {Models},          {ModelClipWindow}, {Masks},     {Dazezov}};
    // For a type without a case below: the loop in BuildLayer then appends nothing and the object
    // row stays without groups.
    static const std::vector<GroupEntry> none;
    switch (layerType) {
    case ledra::LayerType_Asset: return asset;
    case ledra::LayerType_Effect3D: return effect3D;
    case ledra::LayerType_Camera: return camera;
    case ledra::LayerType_Light: return light;
    case ledra::LayerType_Grade: return grade;
    case ledra::LayerType_Point: return point;
    case ledra::LayerType_Text: return text;
    case ledra::LayerType_Model3D: return model3D;
    default: return none;
    }
}

std::shared_ptr<TreeItem> BuildLayer(const std::shared_ptr<ledra::AbstractLayer>& layer, const ledra::AssetList* assets)
{
    // Has to come first, as the lines below read the layer.
    if (!layer)
        throw std::invalid_argument("No layer to build rows for");
    // The row starts as null and is filled in below. The context has to be complete here, because
    // the conditions and several steps read it.
    LayerBuild build{layer, AssetLayerGroupFactory::LayerContext(layer, assets), nullptr};
    // The text layer's row can be published.
    const int flags = layer->Type() == ledra::LayerType_Text ? 6147 : 4099;
    build.row = TreeItem::CreateObjectItem(layer->ID(), QString::fromStdWString(layer->Name()),
                                           DataUtilities::LayerDataType(layer->Type()), flags);
    // A null `when` counts as yes. The conditions see the same context for each entry, since the
    // steps change only copies of it.
    for (const GroupEntry& group : GroupsOf(layer->Type()))
        if (!group.when || group.when(build.context))
            group.append(build);
    return build.row;
}

void DefaultParameterRows(const std::shared_ptr<TreeItem>& row, const std::shared_ptr<ledra::EffectInstance>& effect,
                          int options)
{
    // Bit 0x1 in the options leaves the row without parameter rows, as does an effect with no
    // property manager. EffectItem passes 0, so from there only the second test can apply.
    if ((options & 0x1) != 0 || !effect->Properties())
        return;
    // An effect whose plug-in describes its controls gets the rows of that control tree.
    if (effect->UI()) {
        PluginUITreeBuilder::BuildItems(row, effect, effect->ID(), effect->UI(), 0);
        // Stops here so that the plain list below does not add the parameters a second time.
        return;
    }
    // The fallback has no description to draw on, so the property's key serves as the label as
    // well and is shown untranslated, with an empty editor.
    for (const std::string& key : effect->Properties()->PropertyNames())
        row->AppendChild(TreeItem::CreatePropertyItem(effect->ID(), QString::fromStdString(key), key, boost::any(), 3));
}

// Returns a reference so that SetParameterRowBuilder can assign through it. The static is set to
// the default on first use; later reads and writes are not synchronised, so replacing the builder
// must not overlap with building an effect on another thread.
CompositionFactory::ParameterRowBuilder& ParameterRows()
{
    static CompositionFactory::ParameterRowBuilder builder = DefaultParameterRows;
    return builder;
}

// The mask's rows.
boost::any FeatherDescriptor(const RowContext& context, const char*)
{
    // Each label is paired with its own number, and the numbers run against the display order:
    // Both is 2, Out is 1, In is 0. Entries can be moved freely, but changing a number changes
    // what the choice means.
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate("Both"), 2});
    list.entries.push_back({context.Translate("Out"), 1});
    list.entries.push_back({context.Translate("In"), 0});
    return list;
}

boost::any MotionPathDescriptor(const RowContext& context, const char*)
{
    MotionPathEditor editor;
    // any_cast matches the exact type, so context.object has to hold a
    // std::shared_ptr<ledra::Mask>; anything else, or an empty object, throws boost::bad_any_cast.
    editor.path = boost::any_cast<std::shared_ptr<ledra::Mask>>(context.object)->Path();
    return editor;
}

const std::vector<RowEntry>& MaskRows()
{
    using R = RowEntry;
    // The number after the condition is a row's level. A 1 puts it under the nearest group entry
    // above, so "Expansion" to "Roundness" belong to "Shape", and "Path" to "Extra Transform"
    // belong to "Transform"; moving a row past a group entry changes its parent. The first three
    // rows have no editor of their own and are linked to their container. "Scale Linked" uses
    // LinkPrevious and has to stay right after "Scale". These four linked rows share bit 8 in
    // their flags: 40 is 32 + 8, and 11 is 8 + 3.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("CompositionFactory", "Color"),
         R::Property,
         "color",
         0,
         NoEditor,
         40,
         {},
         0,
         R::LinkContainer},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Inverted"),
         R::Property,
         "inverted",
         0,
         NoEditor,
         8,
         {},
         0,
         R::LinkContainer},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Blend"),
         R::Property,
         "blendMode",
         0,
         NoEditor,
         8,
         {},
         0,
         R::LinkContainer},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Shape"), R::Group, "shape", TypePropertyGroup, nullptr, 4099},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Expansion"), R::Property, "expansion", 0, PixelsDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Feather"),
         R::Property,
         "featherMode",
         0,
         FeatherDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Feather Strength"),
         R::Property,
         "feather",
         0,
         PixelsDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Roundness"), R::Property, "roundness", 0, PixelsDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Transform"), R::Group, "transform", TypePropertyGroup, nullptr, 4099},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Path"), R::Property, "motionPath", 0, MotionPathDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Opacity"), R::Property, "opacity", 0, PercentDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Anchor Point"),
         R::Property,
         "anchorPoint",
         0,
         Point2DDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Position"), R::Property, "position", 0, Point2DDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Scale"), R::Property, "scale", 0, Scale2DDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Scale Linked"),
         R::Property,
         "scaleLinked",
         0,
         BooleanDescriptor,
         11,
         {},
         1,
         R::LinkPrevious},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Rotation (Z)"),
         R::Property,
         "rotationZ",
         0,
         AngleDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("CompositionFactory", "Extra Transform"),
         R::Property,
         "extraTransform",
         0,
         Matrix4x4Descriptor,
         3,
         {},
         1},
    };
    return rows;
}

} // namespace

std::shared_ptr<TreeItem> CompositionFactory::AssetLayerItem(const std::shared_ptr<ledra::AssetLayer>& layer,
                                                             const ledra::AssetList* assets)
{
    // The conversion to the base pointer makes a temporary that lives until BuildLayer returns,
    // which is long enough for the reference kept in LayerBuild.
    return BuildLayer(layer, assets);
}

std::shared_ptr<TreeItem> CompositionFactory::Effect3DLayerItem(const std::shared_ptr<ledra::Effect3DLayer>& layer)
{
    // No asset list is needed to choose the groups: the conditions stand only in the asset layer's
    // list, and this layer's steps all run without one. The same holds for the other typed
    // functions that pass null.
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::CameraLayerItem(const std::shared_ptr<ledra::CameraLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::LightLayerItem(const std::shared_ptr<ledra::LightLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::GradeLayerItem(const std::shared_ptr<ledra::GradeLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::PointLayerItem(const std::shared_ptr<ledra::PointLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::TextLayerItem(const std::shared_ptr<ledra::TextLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::Model3DLayerItem(const std::shared_ptr<ledra::Model3DLayer>& layer)
{
    return BuildLayer(layer, nullptr);
}

std::shared_ptr<TreeItem> CompositionFactory::LayerItem(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                        const ledra::AssetList* assets)
{
    // The groups are chosen by layer->Type() at run time and not by the pointer's static type, so
    // a layer gets the same groups here as from its typed function, given the same asset list.
    return BuildLayer(layer, assets);
}

std::shared_ptr<TreeItem> CompositionFactory::EffectItem(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    if (!effect)
        throw std::invalid_argument("No effect instance to build rows for");
    // Done before the row is created, so a plug-in type that is refused leaves nothing half built.
    const int dataType = DataUtilities::PluginDataType(effect->PluginType());
    auto row = TreeItem::CreateObjectItem(effect->ID(), QString::fromStdWString(effect->Name()), dataType, 4099);
    // The builder is looked up for each effect, so a replacement takes effect at the next call
    // while rows already made stay as they are. The 0 means that parameter rows are not hidden.
    if (const auto& build = ParameterRows())
        build(row, effect, 0);
    return row;
}

void CompositionFactory::SetParameterRowBuilder(ParameterRowBuilder builder)
{
    // An empty function brings the default back, so the stored builder is not left empty by
    // passing one.
    ParameterRows() = builder ? std::move(builder) : ParameterRowBuilder(DefaultParameterRows);
}

std::shared_ptr<TreeItem> CompositionFactory::MaskItem(const std::shared_ptr<ledra::Mask>& mask)
{
    if (!mask)
        throw std::invalid_argument("No mask to build rows for");
    // The context gets a raw pointer to the property manager, which the mask keeps alive; both are
    // needed only during this call.
    RowContext context(mask->ID(), mask->Properties().get(), Context);
    // Has to be set before AppendRows, because MotionPathDescriptor takes the mask from here to
    // read its path.
    context.object = mask;
    auto row = TreeItem::CreateObjectItem(mask->ID(), QString::fromStdWString(mask->Name()), TypeMask, 4099);
    // The mask row edits these rows itself: a search for them finds the mask row.
    row->SetSearchTerms({context.Translate("Inverted"), context.Translate("Blend")});
    // Adds the linked rows as well as the two groups, so all of the mask's properties in the table
    // are present in the tree.
    AppendRows(row, context, MaskRows());
    return row;
}

} // namespace kesp::ui::common
