/*
 * Builds the tree groups that show a layer's own settings, such as its properties, transform,
 * material, clip window and audio. Static tables describe the rows: label, key or number, the
 * function that makes the editor, and a condition on the layer. A group method makes a RowContext
 * from the layer and hands it with a table to TableGroup; behaviors, masks and dazezov go through
 * MakeGroup without a table. Layer Properties needs the fuller context of LayerContext, because
 * its rows also depend on the video, sound and kind of the asset. The tables are built once and
 * shared, so whatever varies by layer has to come from the context.
 */
#include "composition/groups/AssetLayerGroupFactory.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <iterator>

namespace kesp::ui::common {

namespace {

// Translation context for the labels in the tables. QT_TRANSLATE_NOOP only marks a text and yields
// it unchanged; the lookup happens later under this name. The macro needs a literal, so the name
// is repeated in each entry, and a changed name here would leave those labels untranslated until
// the entries match again.
constexpr const char* Context = "AssetLayerGroupFactory";

// Layer type codes.
constexpr int Asset = 0, Effect3D = 1, Camera = 2, Light = 3, Grade = 4, Point = 5, Text = 6, Model3D = 7;

// Condition for a row: a mask of layer types, then what it asks of video and audio. -1 states no
// demand and 1 asks for the stream, so When(Types({Asset}), -1, 1) picks asset layers with sound
// whether or not they have a picture.
constexpr RowCondition When(uint32_t types, int video = -1, int audio = -1)
{
    // The casts are required: inside braces, narrowing a non-constant int to int8_t is an error.
    return RowCondition{types, static_cast<int8_t>(video), static_cast<int8_t>(audio), 0xFFFFFFFFu};
}
// Default condition, named so that a row can state it explicitly. Row arguments are positional, so
// an entry that ends in the trailing 1, like the ambient occlusion rows, must fill the condition's
// place first.
constexpr RowCondition All = RowCondition{};

// "Layer Properties".

boost::any DimensionDescriptor(const RowContext& context, const char*)
{
    // The 2D and 3D plane choices are offered for whatever layer type reaches this function; the
    // table's condition has already kept cameras and lights out.
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate("2D"), ledra::LayerDimensions_2D});
    list.entries.push_back({context.Translate("3D"), ledra::LayerDimensions_3DPlane});
    // The third choice depends on more than the layer type: effect and 3D model layers have it, an
    // asset layer only if its asset is a composite shot. A text layer (6) therefore gets two
    // entries, while an asset layer (0) showing a composite shot gets three. The asset kind must
    // already be in the context, which is the work of LayerContext.
    const bool unrolled = context.layerType == Effect3D || context.layerType == Model3D
        || (context.layerType == Asset && context.assetType == ledra::AssetType_Composition);
    if (unrolled)
        list.entries.push_back({context.Translate("3D Unrolled"), ledra::LayerDimensions_3DUnrolled});
    return list;
}

// Filled by the composition model as the layer's state changes.
boost::any EmptyListDescriptor(const RowContext&, const char*) { return kivo::IntegerListEditor{}; }

// Makes the layer picker for "Alignment Layer". The first list names all eight layer type codes,
// so no type is ruled out as a target; a new layer type would have to be added here as well as to
// the constants above.
boost::any AlignmentLayerDescriptor(const RowContext& context, const char*)
{
    LayerListEditor editor({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2});
    // Depends on the layer that owns the row, not on the candidates: the flag is set when a camera
    // is being aligned and cleared for asset, light and point layers, the other types that have
    // this row.
    editor.exclude2DChildren = context.layerType == Camera;
    return editor;
}

// Shared by the two "Depth Source Layer" rows, 9801 for effect layers and 9901 for 3D model
// layers, so a change here affects both. Candidates are limited to asset, effect and 3D model
// layers, and the flag narrows them further.
boost::any DepthSourceDescriptor(const RowContext&, const char*)
{
    LayerListEditor editor({Asset, Effect3D, Model3D}, {0, 1});
    editor.excludeCompositeShotsAndDepthUsers = true;
    return editor;
}

// Turns a fixed table into the blend list. The order is that of the English labels; it is not
// sorted again after translation, so in another language the list can look unordered.
boost::any BlendDescriptor(const RowContext& context, const char*)
{
    // "Normal" first, the others in the alphabetical order of their labels.
    static const struct {
        // Source text, not yet translated. The array is initialized once, whereas the translation
        // is looked up on each call, so a list built after a language change gets the new texts.
        const char* label;
        // Paired with its label explicitly, so the order of the list is independent of the numeric
        // order of the enumeration and entries can be moved without changing what a choice means.
        ledra::Blend value;
    } entries[] = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Normal"), ledra::Blend_Normal},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Add"), ledra::Blend_Add},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Color"), ledra::Blend_Color},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Color Burn"), ledra::Blend_ColorBurn},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Color Dodge"), ledra::Blend_ColorDodge},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Darken"), ledra::Blend_Darken},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Difference"), ledra::Blend_Difference},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Dissolve"), ledra::Blend_Dissolve},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Divide"), ledra::Blend_Divide},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Exclusion"), ledra::Blend_Exclusion},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Hard Light"), ledra::Blend_HardLight},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Hue"), ledra::Blend_Hue},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Lighten"), ledra::Blend_Lighten},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Luminosity"), ledra::Blend_Luminosity},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Multiply"), ledra::Blend_Multiply},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Overlay"), ledra::Blend_Overlay},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Saturation"), ledra::Blend_Saturation},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Screen"), ledra::Blend_Screen},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Soft Light"), ledra::Blend_SoftLight},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Subtract"), ledra::Blend_Subtract},
    };
    kivo::IntegerListEditor list;
    list.entries.reserve(std::size(entries));
    for (const auto& entry : entries)
        list.entries.push_back({context.Translate(entry.label), entry.value});
    return list;
}

// Rows of "Layer Properties". They are R::Field entries, identified by number with an empty key,
// unlike the R::Property entries of the other tables, which go by property name. "Include in Depth
// Map" appears four times with a different number for asset, effect, 3D model and text layers; the
// type masks don't overlap, so a layer matches at most one of them. Keep them disjoint when adding
// a type, or the row would show twice.
const std::vector<RowEntry>& LayerPropertiesRows()
{
    using R = RowEntry;
    // Layer types that have the three alignment rows. The mask is shared so that the rows appear
    // and disappear together.
    static const uint32_t aligned = Types({Asset, Camera, Light, Point});
    // Layer types that have "Blend" and "Motion Blur"; cameras, lights and points are left out.
    static const uint32_t blended = Types({Asset, Effect3D, Grade, Text, Model3D});
    // An asset layer with sound but no picture shows how the conditions combine: "Mute" and "Show
    // Waveform" match, "Visible", "Dimension", "Blend" and "Parent" do not as they ask for video,
    // and "Include in Depth Map" (3103) still matches because it states no demand on either
    // stream.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Visible"), R::Field, "", 3001, BooleanDescriptor, 2050,
         When(~0u, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Mute"), R::Field, "", 3002, BooleanDescriptor, 2,
         When(Types({Asset}), -1, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Show Waveform"), R::Field, "", 3105, BooleanDescriptor, 2,
         When(Types({Asset}), -1, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Dimension"), R::Field, "", 3007, DimensionDescriptor, 2,
         When(Types({Asset, Effect3D, Grade, Point, Text, Model3D}), 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Alignment"), R::Field, "", 3011, EmptyListDescriptor, 2,
         When(aligned, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Alignment Axis"), R::Field, "", 3012, EmptyListDescriptor, 2,
         When(aligned, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Alignment Layer"), R::Field, "", 3013, AlignmentLayerDescriptor,
         2, When(aligned, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Blend"), R::Field, "", 3009, BlendDescriptor, 2050,
         When(blended, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Motion Blur"), R::Field, "", 3008, BooleanDescriptor, 2,
         When(blended, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Parent"), R::Field, "", 3004, EveryLayerDescriptor, 2,
         When(~0u, 1)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Include in Depth Map"), R::Field, "", 3103, BooleanDescriptor, 2,
         When(Types({Asset}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Include in Depth Map"), R::Field, "", 9800, BooleanDescriptor, 2,
         When(Types({Effect3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Depth Source Layer"), R::Field, "", 9801, DepthSourceDescriptor,
         2, When(Types({Effect3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Include in Depth Map"), R::Field, "", 9900, BooleanDescriptor, 2,
         When(Types({Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Depth Source Layer"), R::Field, "", 9901, DepthSourceDescriptor,
         2, When(Types({Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Include in Depth Map"), R::Field, "", 3405, BooleanDescriptor, 2,
         When(Types({Text}))},
    };
    return rows;
}

// "Transform" and "World Transform".

const std::vector<RowEntry>& TransformRows()
{
    using R = RowEntry;
    // Types with an anchor point and a scale. Points belong here and also have "Target", so they
    // match both sets of rows.
    static const uint32_t sized = AllTypesBut({Camera, Light});
    // Rows without a condition apply to all layer types. A camera thus gets six of the ten:
    // position, target, orientation and the three rotations. A 3D model layer gets nine, all but
    // "Target". WorldTransformGroup relies on that second set, so a changed mask here changes both
    // groups.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Opacity"), R::Property, "opacity", 0, PercentDescriptor, 3,
         When(Types({Asset, Effect3D, Grade, Text, Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Anchor Point"), R::Property, "anchorPoint", 0, Point3DDescriptor,
         3, When(sized)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Position"), R::Property, "position", 0, Point3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Target"), R::Property, "target", 0, Point3DDescriptor, 3,
         When(Types({Camera, Light, Point}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Scale"), R::Property, "scale", 0, Scale3DDescriptor, 3,
         When(sized)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Scale Linked"), R::Property, "scaleLinked", 0, BooleanDescriptor,
         11, When(sized)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Orientation"), R::Property, "orientation", 0,
         OrientationDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3},
    };
    return rows;
}

// "Material".

boost::any EnvironmentMapDescriptor(const RowContext& context, const char*)
{
    // These numbers are the values behind the choices, written as literals rather than enumerators
    // as in the blend list. The choice is made for "environmentMapType"; the layer that "Use
    // Layer" refers to is held separately in "environmentMapLayerID", edited by the next row of
    // the table.
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate("None"), 1000});
    list.entries.push_back({context.Translate("Use Composite Shot"), 1001});
    list.entries.push_back({context.Translate("Use Layer"), 1002});
    return list;
}

// Picker for the environment map's layer. It offers asset and text layers, although the row itself
// belongs to text and 3D model layers: the list limits the candidates, not the owner.
boost::any EnvironmentLayerDescriptor(const RowContext&, const char*) { return LayerListEditor({Asset, Text}, {0, 1}); }

// Rows of "Material". The "Ambient Occlusion" entry is a nested group: it has a data type in place
// of the number and no editor function. The entries after it that end in 1 are its children, so
// they must stay directly behind it; an entry without the 1 returns to the outer level, as
// "Billboarded Lights" does.
const std::vector<RowEntry>& MaterialRows()
{
    using R = RowEntry;
    // Types that cast reflections and ambient occlusion. It differs from the next mask by effect
    // layers alone: they cast both but have no rows for receiving them.
    static const uint32_t reflecting = Types({Asset, Effect3D, Text, Model3D});
    // Types that receive reflections and ambient occlusion; also decides whether the nested
    // "Ambient Occlusion" group applies.
    static const uint32_t occluded = Types({Asset, Text, Model3D});
    // Types with the ambient, diffuse, specular, shininess and emissive rows. A 3D model layer has
    // none of these five, but it alone has "Self Shadow Bias".
    static const uint32_t shaded = AllTypesBut({Model3D});
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Illuminated"), R::Property, "illuminated", 0, BooleanDescriptor,
         3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Receives Shadows"), R::Property, "receiveShadows", 0,
         BooleanDescriptor, 3, When(AllTypesBut({Effect3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Casts Shadows"), R::Property, "castShadows", 0, BooleanDescriptor,
         3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Cast Shadows If Visibility Is Off"), R::Property,
         "castShadowsIfLayerDisabled", 0, BooleanDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Self Shadow Bias"), R::Property, "selfShadowBias", 0,
         PercentDescriptor, 3, When(Types({Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Receives Reflections"), R::Property, "receiveReflections", 0,
         BooleanDescriptor, 3, When(occluded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Casts Reflections"), R::Property, "castReflections", 0,
         BooleanDescriptor, 3, When(reflecting)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Cast Reflections If Visibility Is Off"), R::Property,
         "castReflectionsIfLayerDisabled", 0, BooleanDescriptor, 3, When(reflecting)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Environment Map"), R::Property, "environmentMapType", 0,
         EnvironmentMapDescriptor, 3, When(Types({Text, Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Layer"), R::Property, "environmentMapLayerID", 0,
         EnvironmentLayerDescriptor, 3, When(Types({Text, Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Receives Ambient Occlusion"), R::Property,
         "receiveAmbientOcclusion", 0, BooleanDescriptor, 3, When(occluded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Casts Ambient Occlusion"), R::Property, "castAmbientOcclusion", 0,
         BooleanDescriptor, 3, When(reflecting)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Ambient Occlusion"), R::Group, "materialAmbientOcclusion",
         TypePropertyGroup, nullptr, 4099, When(occluded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Samples"), R::Property, "aoSamples", 0, IntegerDescriptor, 3, All,
         1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Sample Radius"), R::Property, "aoSampleRadius", 0,
         IntegerDescriptor, 3, All, 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Intensity"), R::Property, "aoIntensity", 0, PercentDescriptor, 3,
         All, 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Depth Scale"), R::Property, "aoDepthScale", 0, PercentDescriptor,
         3, All, 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Bias"), R::Property, "aoBias", 0, PlainFloatDescriptor, 3, All,
         1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Blur Radius"), R::Property, "aoBlurRadius", 0, IntegerDescriptor,
         3, All, 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Depth Falloff"), R::Property, "aoDepthFallOff", 0,
         PercentDescriptor, 3, All, 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Include Semi Transparent Triangles"), R::Property,
         "includeSemiTransparentTriangles", 0, BooleanDescriptor, 3, When(Types({Model3D})), 1},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Billboarded Lights"), R::Property, "billboardedLights", 0,
         BooleanDescriptor, 3, When(AllTypesBut({Text, Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Billboarded Shadows"), R::Property, "billboardedShadows", 0,
         BooleanDescriptor, 3, When(AllTypesBut({Text, Model3D}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Ambient"), R::Property, "matAmbient", 0, PercentDescriptor, 3,
         When(shaded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Diffuse"), R::Property, "matDiffuse", 0, PercentDescriptor, 3,
         When(shaded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Specular"), R::Property, "matSpecular", 0, PercentDescriptor, 3,
         When(shaded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Shininess"), R::Property, "matShininess", 0, PercentDescriptor, 3,
         When(shaded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Emissive"), R::Property, "matEmissiveColor", 0, ColorDescriptor,
         3, When(shaded)},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Specular Reflectivity"), R::Property, "specularReflectivity", 0,
         PercentDescriptor, 3, When(Types({Asset, Text}))},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Diffuse Reflectivity"), R::Property, "diffuseReflectivity", 0,
         PercentDescriptor, 3, When(Types({Text}))},
    };
    return rows;
}

// "Clip Window" and "Audio".

boost::any ClipScaleDescriptor(const RowContext&, const char*)
{
    // The scale editor is tied to its link switch by property name. That name must stay equal to
    // the key of the "Scale Linked" row in ClipWindowTable; the layer's own "scaleLinked" is a
    // different property.
    return kivo::Scale3DLinkedEditor("clipScaleLinked", true);
}

// Takes the limits from the layer's property under the given key instead of fixing them here, so
// the context must carry a property manager; it is dereferenced without a test.
boost::any DecibelsDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(context.properties->Range(key), QString(), context.Translate("dB"));
}

// Counterpart of TransformRows for the clip window, with its own "clip..." properties, so moving
// the window leaves the layer's transform alone. No row has a condition: the table gives the same
// nine rows for any layer type, and has neither opacity nor target.
const std::vector<RowEntry>& ClipWindowTable()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Anchor Point"), R::Property, "clipAnchorPoint", 0,
         Point3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Position"), R::Property, "clipPosition", 0, Point3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Scale"), R::Property, "clipScale", 0, ClipScaleDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Scale Linked"), R::Property, "clipScaleLinked", 0,
         BooleanDescriptor, 11},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Orientation"), R::Property, "clipOrientation", 0,
         OrientationDescriptor, 3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (X)"), R::Property, "clipRotationX", 0, AngleDescriptor,
         3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (Y)"), R::Property, "clipRotationY", 0, AngleDescriptor,
         3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Rotation (Z)"), R::Property, "clipRotationZ", 0, AngleDescriptor,
         3},
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Clip Window Parent Layer"), R::Property,
         "clipWindowParentLayerID", 0, EveryLayerDescriptor, 11},
    };
    return rows;
}

// A single row without a condition. Whether a layer has sound is not tested here, so the caller
// decides if the group belongs on the layer.
const std::vector<RowEntry>& AudioRows()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Level"), R::Property, "audioLevel", 0, DecibelsDescriptor, 3},
    };
    return rows;
}

// Reads only what every layer has: its identifier and its properties.
std::shared_ptr<TreeItem> AudioGroupOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // The plain row context is enough, as AudioRows asks nothing about type, video or audio. Both
    // public audio methods end here, which keeps their groups identical.
    return TableGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Audio"),
                      TypePropertyGroup, 4099, "audio", AudioRows());
}

} // namespace

// Looks the text up under the same context as the table labels. The -1 means no plural form is
// chosen, and Qt returns the source text if it finds no translation.
QString AssetLayerGroupFactory::tr(const char* text) { return QCoreApplication::translate(Context, text, nullptr, -1); }

// Extends the plain row context with what the "Layer Properties" conditions need. The layer must
// not be null; the asset list may be, at the price of an unknown asset kind. For layers other than
// asset layers the plain context is returned unchanged.
RowContext AssetLayerGroupFactory::LayerContext(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                const ledra::AssetList* assets)
{
    RowContext context = LayerRowContext(layer, Context);
    if (layer->Type() == ledra::LayerType_Asset) {
        // The type test above is what makes this unchecked cast valid; keep the two together.
        const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
        // Both flags come from the layer rather than from its asset, so the video and audio
        // conditions still work when the asset can't be found in the list.
        context.video = assetLayer.AssetHadVideo();
        context.audio = assetLayer.AssetHadAudio();
        // Without a list, or with an identifier the list doesn't know, the asset kind stays as
        // LayerRowContext set it. DimensionDescriptor reads it to decide on "3D Unrolled".
        if (assets)
            if (const auto asset = assets->GetByID(assetLayer.AssetID()))
                context.assetType = asset->Type();
    }
    return context;
}

// Convenience form for callers that hold a layer: it completes the context first, then uses the
// overload below.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::LayerPropertiesGroup(
    const std::shared_ptr<ledra::AbstractLayer>& layer, const ledra::AssetList* assets)
{
    return LayerPropertiesGroup(LayerContext(layer, assets));
}

// Uses the context as given. A caller that builds its own must fill in type, video, audio and
// asset kind, preferably through LayerContext, since the rows and the "Dimension" choices depend
// on them.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::LayerPropertiesGroup(const RowContext& context)
{
    return TableGroup(context, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Layer Properties"),
                      TypeObjectPropertiesGroup, 4098, "properties", LayerPropertiesRows());
}

// The transform conditions test the layer type alone, so no asset list is needed here.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::TransformGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return TableGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Transform"),
                      TypePropertyGroup, 4099, "transform", TransformRows());
}

std::shared_ptr<TreeItem> AssetLayerGroupFactory::WorldTransformGroup(
    const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // The rows the transform rules give a 3D model layer, whatever the layer's type.
    RowContext context = LayerRowContext(layer, Context);
    // Changes only the local context; the layer keeps its type, and the rest of the context still
    // describes the real layer. For a camera the code goes from 2 to 7, which drops "Target" and
    // adds opacity, anchor point, scale and "Scale Linked".
    context.layerType = Model3D;
    // Same table and property keys as TransformGroup, so the group key "worldTransform" is what
    // tells the two apart.
    return TableGroup(context, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "World Transform"), TypePropertyGroup, 4099,
                      "worldTransform", TransformRows());
}

// Doesn't check that the layer type suits a material. Some rows, such as "Illuminated", have no
// condition, so even a camera would get a partly filled group; callers choose the layers.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::MaterialGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return TableGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Material"),
                      TypePropertyGroup, 4099, "material", MaterialRows());
}

// No row table is passed, here or for masks and dazezov: this call sets up the group itself, and
// the entries for the layer's behaviors have to be added by other code.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::BehaviorsGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return MakeGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Behaviors"),
                     TypeBehaviorsGroup, 4099, "behaviors");
}

// Differs from the behaviors group in label, data type and key; the data type is what lets other
// code recognize the kind of group.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::MasksGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return MakeGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Masks"),
                     TypeMasksGroup, 4099, "masks");
}

std::shared_ptr<TreeItem> AssetLayerGroupFactory::DazezovGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return MakeGroup(LayerRowContext(layer, Context), QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Dazezov"),
                     TypeEffectGroup, 4099, "dazezov");
}

// The data type is a parameter so that one table can serve clip window groups of different kinds.
// It sits outside the unnamed namespace and so can be called from other source files, while the
// table itself can't be reached from there.
std::shared_ptr<TreeItem> ClipWindowRows(const RowContext& context, int dataType)
{
    return TableGroup(context, QT_TRANSLATE_NOOP("AssetLayerGroupFactory", "Clip Window"), dataType, 4099, "clipWindow",
                      ClipWindowTable());
}

// Tags the group as a 3D model clip window, but doesn't test that the layer is a 3D model.
std::shared_ptr<TreeItem> PropertyGroupFactory::Model3DLayerClipWindowGroup(std::shared_ptr<ledra::AbstractLayer> layer)
{
    return ClipWindowRows(LayerRowContext(layer, Context), TypeModel3DClipWindowGroup);
}

// Defined beside the audio table because AudioGroupOf has internal linkage and can't be called
// from another source file. The asset layer pointer converts to its base class on the way.
std::shared_ptr<TreeItem> PropertyGroupFactory::AssetLayerAudioGroup(const std::shared_ptr<ledra::AssetLayer>& layer)
{
    return AudioGroupOf(layer);
}

// Forwards to the 3D model version, so the group carries TypeModel3DClipWindowGroup whatever the
// layer's type. Code that tests for this data type must not conclude that the layer is a 3D model.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return PropertyGroupFactory::Model3DLayerClipWindowGroup(layer);
}

// Same result as AssetLayerAudioGroup, for callers that hold only the base class; neither checks
// that the layer has sound.
std::shared_ptr<TreeItem> AssetLayerGroupFactory::AudioGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return AudioGroupOf(layer);
}

} // namespace kesp::ui::common
