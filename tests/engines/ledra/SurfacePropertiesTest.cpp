// The lighting, shadow, reflection and ambient-occlusion settings of the layer types that show a
// Material group: which layer types have each, their defaults and ranges, and how they are saved
// and read back, also from files written before a setting existed or with another number type.
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

// Checks layer settings against a table and through a round trip in XML. NewLayer builds a fresh
// layer for a type number, Settings lists what each type is expected to have, and WriteAndRead
// sends a layer through bytes and back. The tests use these to compare fresh layers with the
// table, to follow changed values through a file, and to imitate older files by replacing a
// property before writing. The last two tests need no file: one pins the numbers of the map
// sources, the other asks various objects for the ranges of their properties.
LayerPtr NewLayer(int type)
{
    switch (type) {
    case LayerType_Asset: return AssetLayer::Create(qvtl::QvID::Generate(), L"Clip", 0, 100, true, true);
    case LayerType_Effect3D:
        return Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640, 360,
                                     0, 50);
    case LayerType_Camera: return CameraLayer::Create(L"Camera", 0, 100);
    case LayerType_Light: return LightLayer::Create(L"Spot", LightType_Spot, 0, 100);
    case LayerType_Grade: return GradeLayer::Create(L"Grade", 640, 360, 0, 100);
    case LayerType_Point: return PointLayer::Create(L"Point", 0, 100);
    case LayerType_Text: return TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 100);
    // Every number without a case of its own ends up here, type 7 included, so a new layer type
    // needs its own case or it is tested as a 3D model.
    default: return Model3DLayer::Create(L"Model", 640, 360, 0, 100);
    }
}

// Reads from the bytes into a second document, so nothing reaches the result except what was
// written. An exception from writing or reading passes through to the caller, which the test of
// refused settings relies on.
LayerPtr WriteAndRead(const AbstractLayer& layer)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    layer.Serialize(root);
    XmlDocument reread;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so can't be
    // used in a function that returns one.
    EXPECT_TRUE(reread.Read(document.ToByteArray()));
    return AbstractLayer::CreateFromXml(reread.RootElementNode().FirstChildNode());
}

/// One setting: its key, default, range (an empty range for settings without one) and the
/// layer types that have it (bit n for type n).
struct Setting {
    const char* key;
    // The type counts as well as the number: two variants are equal only if they hold the same
    // alternative, so a default of 10 does not match 10.0f. Whole-number settings must be written
    // here without a decimal point.
    PropertyValue defaultValue;
    // When false, minimum and maximum are mere fillers (0 in the table) and are not compared.
    bool ranged;
    PropertyValue minimum;
    PropertyValue maximum;
    unsigned types;
};

// Sets one bit for each listed type: {0, 6, 7} gives 1 + 64 + 128 = 193. Type numbers must stay
// below the number of bits in an unsigned, 32 on the usual platforms.
constexpr unsigned Bits(std::initializer_list<int> types)
{
    unsigned bits = 0;
    for (int type : types)
        bits |= 1u << type;
    return bits;
}

// Asset 0, 3D effect 1, text 6 and 3D model 7 layers take light; cameras, lights, grade and
// point layers have none of these settings.
const std::vector<Setting>& Settings()
{
    // The three common groups differ in two types: a 3D effect layer (1) does not receive shadows,
    // reflections or occlusion, and a 3D model layer (7) lacks the billboard and mat settings.
    const unsigned lit = Bits({0, 1, 6, 7});
    const unsigned receiving = Bits({0, 6, 7});
    const unsigned flat = Bits({0, 1, 6});
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const std::vector<Setting> settings = {
        {"illuminated", true, false, 0, 0, lit},
        {"receiveShadows", true, false, 0, 0, receiving},
        {"castShadows", true, false, 0, 0, lit},
        {"castShadowsIfLayerDisabled", false, false, 0, 0, lit},
        {"selfShadowBias", 0.0f, true, 0.0f, 100.0f, Bits({7})},
        {"receiveReflections", false, false, 0, 0, receiving},
        {"castReflections", true, false, 0, 0, lit},
        {"castReflectionsIfLayerDisabled", false, false, 0, 0, lit},
        {"environmentMapType", 1000, false, 0, 0, Bits({6, 7})},
        {"environmentMapLayerID", qvtl::QvID::Null(), false, 0, 0, Bits({6, 7})},
        {"receiveAmbientOcclusion", false, false, 0, 0, receiving},
        {"castAmbientOcclusion", true, false, 0, 0, lit},
        {"aoSamples", 16, true, 1, 256, receiving},
        {"aoSampleRadius", 10, true, 0, 1000, receiving},
        {"aoIntensity", 100.0f, true, 0.0f, 100.0f, receiving},
        {"aoDepthScale", 1.0f, true, 0.0f, 1000.0f, receiving},
        {"aoBias", 0.0f, true, 0.0f, 100.0f, receiving},
        {"aoBlurRadius", 2, true, 0, 100, receiving},
        {"aoDepthFallOff", 10.0f, true, 0.0f, 1000.0f, receiving},
        {"includeSemiTransparentTriangles", false, false, 0, 0, Bits({7})},
        {"billboardedLights", false, false, 0, 0, flat},
        {"billboardedShadows", false, false, 0, 0, flat},
        {"matAmbient", 100.0f, true, 0.0f, 100.0f, flat},
        {"matDiffuse", 100.0f, true, 0.0f, 100.0f, flat},
        {"matSpecular", 0.0f, true, 0.0f, 100.0f, flat},
        {"matShininess", 5.0f, true, 0.0f, 1000.0f, flat},
        {"matEmissiveColor", KespColor(0.0f, 0.0f, 0.0f, 1.0f, false), false, 0, 0, flat},
        {"specularReflectivity", 0.0f, true, 0.0f, 100.0f, Bits({0, 6})},
        {"diffuseReflectivity", 0.0f, true, 0.0f, 100.0f, Bits({6})},
    };
    return settings;
}

} // namespace

// Tests absence as well as presence, so a setting that turns up on a layer type outside its mask
// fails here too. A new setting or a change of default has to be entered in the table.
TEST(SurfaceProperties, EachLayerTypeHasItsSettingsWithTheirDefaultsAndRanges)
{
    // Covers types 0 to 7, the same numbers that the masks in the table use as bit positions.
    for (int type = 0; type < 8; ++type) {
        const LayerPtr layer = NewLayer(type);
        const PropertyManager& p = *layer->Properties();
        for (const Setting& s : Settings()) {
            SCOPED_TRACE(std::string(s.key) + " on type " + std::to_string(type));
            // A light has a shadow switch of its own under the same key.
            if (type == LayerType_Light && std::string(s.key) == "castShadows")
                continue;
            // For example, billboardedLights has the mask 1 + 2 + 64 = 67. Type 7 tests bit 128,
            // which is not in it, so a 3D model layer must not have the setting.
            const bool has = (s.types & (1u << type)) != 0;
            // Ends the test on a mismatch, so the checks below don't ask for the default or range
            // of a property that isn't there.
            ASSERT_EQ(p.HasProperty(s.key), has);
            if (!has)
                continue;
            EXPECT_TRUE(p.DefaultValue(s.key) == s.defaultValue);
            // On a fresh layer the static value must start out equal to the default.
            EXPECT_TRUE(p.StaticValue(s.key) == s.defaultValue);
            EXPECT_EQ(p.HasRange(s.key), s.ranged);
            if (s.ranged) {
                EXPECT_TRUE(p.Range(s.key).minimum == s.minimum);
                EXPECT_TRUE(p.Range(s.key).maximum == s.maximum);
            }
        }
    }
}

// Each change gets a layer of its own, so no result depends on an earlier change.
TEST(SurfaceProperties, ChangedSettingsAreSavedAndReadBack)
{
    struct Change {
        int type;
        const char* key;
        PropertyValue value;
    };
    // Every value differs from its default in the table (aoBlurRadius 7 against 2, illuminated
    // false against true). A setting that was not saved would read back as its default and fail.
    // The ranged ones also lie within their ranges.
    const std::vector<Change> changes = {
        {LayerType_Text, "diffuseReflectivity", 42.5f},  {LayerType_Text, "aoBlurRadius", 7},
        {LayerType_Model3D, "selfShadowBias", 12.0f},    {LayerType_Model3D, "includeSemiTransparentTriangles", true},
        {LayerType_Model3D, "environmentMapType", 1002}, {LayerType_Effect3D, "illuminated", false},
        {LayerType_Effect3D, "matShininess", 250.0f},    {LayerType_Asset, "aoSampleRadius", 33},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.key);
        const LayerPtr layer = NewLayer(c.type);
        layer->Properties()->SetStaticValue(c.key, c.value);
        const LayerPtr read = WriteAndRead(*layer);
        // Needs the same type as well as the same number, so a whole number that came back as a
        // float would fail.
        EXPECT_TRUE(read->Properties()->StaticValue(c.key) == c.value);
    }
}

// A file written before a layer type had a setting reads it with its default; radii written
// as fractions read as whole numbers, keyframes included, and the range of today.
TEST(SurfaceProperties, OlderFilesReadMissingSettingsAsDefaultsAndFractionalRadiiAsWholeNumbers)
{
    const auto text = NewLayer(LayerType_Text);
    PropertyManager& p = *text->Properties();
    // Taken away before writing, so the file has no entry for it and the read layer must supply
    // the setting itself.
    p.RemoveProperty("diffuseReflectivity");
    p.RemoveProperty("aoSampleRadius");
    const PropertyValueRange fractions(PropertyValue(0.0f), PropertyValue(1000.0f));
    // Replaces the whole-number property by a float one under the same key, with default, range,
    // static value and key frames all as floats. Each of these must be converted on reading.
    p.CreateProperty("aoSampleRadius", PropertyValue(10.0f), PropertyManager::Flag_CanAnimate, &fractions);
    p.SetStaticValue("aoSampleRadius", PropertyValue(12.6f));
    p.KeyFrames("aoSampleRadius").Set(0, PropertyValue(3.2f));
    // Lies exactly halfway between 8 and 9, to pin down the direction of rounding.
    p.KeyFrames("aoSampleRadius").Set(40, PropertyValue(8.5f));

    const LayerPtr read = WriteAndRead(*text);
    const PropertyManager& r = *read->Properties();
    EXPECT_TRUE(r.StaticValue("diffuseReflectivity") == PropertyValue(0.0f));
    // 12.6 is rounded to the nearest whole number; cutting off the fraction would give 12.
    EXPECT_TRUE(r.StaticValue("aoSampleRadius") == PropertyValue(13));
    EXPECT_TRUE(r.DefaultValue("aoSampleRadius") == PropertyValue(10));
    // The file holds 1000.0f as the maximum, but the comparison is with the int 1000, so a range
    // left as floats would fail.
    EXPECT_TRUE(r.Range("aoSampleRadius").maximum == PropertyValue(1000));
    // Stops here if the count is wrong, before the key frames are fetched by index.
    ASSERT_EQ(r.KeyFrames("aoSampleRadius").Count(), 2);
    EXPECT_TRUE(r.KeyFrames("aoSampleRadius").AtIndex(0)->Value() == PropertyValue(3));
    // 8.5 becomes 9: a half goes up. Rounding halves to the even number would give 8, and cutting
    // off would too, while the 3.2 of the first key frame gives 3 either way.
    EXPECT_TRUE(r.KeyFrames("aoSampleRadius").AtIndex(1)->Value() == PropertyValue(9));
    // The conversion touches the values and leaves the times alone.
    EXPECT_EQ(r.KeyFrames("aoSampleRadius").AtIndex(1)->Time(), 40);
}

// Marks the limit of the conversion in the test before: a property with a known key but an
// unsuitable type makes the read throw, and is not quietly replaced by the default.
TEST(SurfaceProperties, ASettingOfAnotherKindThanANumberStillFailsTheRead)
{
    const auto text = NewLayer(LayerType_Text);
    PropertyManager& p = *text->Properties();
    p.RemoveProperty("aoBlurRadius");
    // Uses a radius on purpose, since a radius does accept a float. It shows that the tolerance
    // extends to numbers and not to text.
    p.CreateProperty("aoBlurRadius", PropertyValue(std::wstring(L"wide")), 0);
    EXPECT_ANY_THROW(WriteAndRead(*text));

    // Only the radii changed their number type: another number of another kind is refused.
    const auto model = NewLayer(LayerType_Model3D);
    model->Properties()->RemoveProperty("aoSamples");
    // 16.0f equals the default of 16 in value, so the refusal can come from its type alone.
    model->Properties()->CreateProperty("aoSamples", PropertyValue(16.0f), 0);
    EXPECT_ANY_THROW(WriteAndRead(*model));
}

// Fixes the numbers behind the names. Giving a name another number would change what an already
// saved number means.
TEST(SurfaceProperties, MapSourcesAreNamedByTheirStoredNumbers)
{
    EXPECT_EQ(Model3DMaterialOverride::MapSourceNone, 0);
    EXPECT_EQ(Model3DMaterialOverride::MapSourceFromFile, 1);
    EXPECT_EQ(Model3DMaterialOverride::MapSourceLayer, 2);
    const auto material = Model3DMaterialOverride::Create(qvtl::QvID::Generate(), qvtl::QvID::Generate(), L"Steel");
    // The default is held as a plain int, and 0 is the number of MapSourceNone checked above.
    EXPECT_TRUE(material->Properties()->DefaultValue("diffuseMapSource") == PropertyValue(0));
}

// Every property whose editor limits come from its range has a range of its own on each object
// that shows it.
TEST(SurfaceProperties, EveryPropertyARowReadsTheLimitsOfHasARange)
{
    const struct {
        const char* object;
        // A function and not a finished object, so each object is created when the loop reaches
        // its row. It hands back just the property manager, which is all the checks need.
        std::function<PropertyManagerPtr()> properties;
        std::vector<const char*> keys;
    } cases[] = {
        {"asset layer",
         [] { return NewLayer(LayerType_Asset)->Properties(); },
         {"opacity", "anchorPoint", "position", "rotationX", "rotationY", "rotationZ", "aoSamples", "aoSampleRadius",
          "aoIntensity", "aoDepthScale", "aoBias", "aoBlurRadius", "aoDepthFallOff", "matAmbient", "matDiffuse",
          "matSpecular", "matShininess", "specularReflectivity"}},
        {"3D effect layer",
         [] { return NewLayer(LayerType_Effect3D)->Properties(); },
         {"opacity", "anchorPoint", "position", "matAmbient", "matDiffuse", "matSpecular", "matShininess"}},
        {"camera layer", [] { return NewLayer(LayerType_Camera)->Properties(); }, {"position", "target", "rotationZ"}},
        {"point layer", [] { return NewLayer(LayerType_Point)->Properties(); }, {"anchorPoint", "position", "target"}},
        {"text layer",
         [] { return NewLayer(LayerType_Text)->Properties(); },
         {"opacity", "aoSamples", "aoBlurRadius", "specularReflectivity", "diffuseReflectivity"}},
        {"3D model layer",
         [] { return NewLayer(LayerType_Model3D)->Properties(); },
         {"opacity", "anchorPoint", "position", "rotationX", "selfShadowBias", "aoSamples", "aoSampleRadius",
          "aoIntensity", "aoDepthScale", "aoBias", "aoBlurRadius", "aoDepthFallOff"}},
        {"mask",
         [] { return Mask::Create(qvtl::QvID::Generate(), L"M")->Properties(); },
         {"expansion", "feather", "roundness", "opacity", "anchorPoint", "position", "rotationZ"}},
        {"tracking point",
         [] {
             // A tracker has its primary tracking point straight after creation; no point is added
             // here.
             return Tracker::Create(qvtl::QvID::Generate(), L"T", 10.0f, 20.0f)->PrimaryTrackingPoint()->Properties();
         },
         {"featureOffset", "featurePosition", "featureDimensions", "searchPosition", "searchDimensions"}},
        {"transform node",
         [] { return Model3DTransformNode::Create(qvtl::QvID::Generate(), L"arm")->Properties(); },
         {"anchorPoint", "position", "rotationX", "rotationY", "rotationZ"}},
        {"animation instance",
         [] { return Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk")->Properties(); },
         {"strength", "playback"}},
        {"material override",
         [] {
             return Model3DMaterialOverride::Create(qvtl::QvID::Generate(), qvtl::QvID::Generate(), L"S")->Properties();
         },
         {"bumpMapScale"}},
    };
    for (const auto& c : cases) {
        const PropertyManagerPtr properties = c.properties();
        // EXPECT lets the loop go on after a failure, so one run reports every key that lacks a
        // range. HasProperty comes first, so HasRange is not asked about a key the object doesn't
        // have.
        for (const char* key : c.keys)
            EXPECT_TRUE(properties->HasProperty(key) && properties->HasRange(key)) << c.object << " " << key;
    }
}
