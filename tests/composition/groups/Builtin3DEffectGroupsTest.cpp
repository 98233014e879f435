// The groups of the built-in 3D effects, compared with their tables kind by kind: labels, keys,
// descriptors and flags, the ranges the descriptors read from the particle library's own
// property sets, and what each kind translates.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Effect3DLayerGroupFactory.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace pyxa = kesp::pyxa;
using grouptest::Describe;
using kesp::ledra::Abstract3DEffect;
using kesp::ledra::PropertyManager;
using kesp::ledra::PropertyValue;
using Lines = std::vector<std::string>;
using G = pyxa::EffectGUID;
using F = PropertyGroupFactory;

namespace {

using Factory = std::shared_ptr<TreeItem> (*)(const std::shared_ptr<Abstract3DEffect>&);

using grouptest::PropertyRowLines;

// Descriptor texts that recur in the tables, in the form Describe gives them. The second quoted
// part is the suffix shown after the value, so Percent, Seconds and Px differ from Plain only
// there.
const std::string Plain = "Float '' '' 1 slider";
const std::string Percent = "Float '' '%' 1 slider";
const std::string Seconds = "Float '' 's' 1 slider";
const std::string Px = "Float '' 'px' 1 slider";
const std::string Color = "Color 000";
const std::string Whole = "Integer '' '' slider";
const std::string Count = "Unsigned '' '' slider";

// Joins the parts in the form PropertyRowLines produces, for example "Density | density | Float ''
// '' 1 slider | 3". A change of format there has to be made here too, or every table fails.
std::string Row(const char* label, const char* key, const std::string& descriptor, int flags = 3)
{
    return std::string(label) + " | " + key + " | " + descriptor + " | " + std::to_string(flags);
}

struct GroupCase {
    // Builds this one group from an effect, without going through the layer's builder.
    Factory factory;
    // The label as shown when no translator is installed.
    const char* label;
    // Added to the text of the effect's identifier, it forms the group key, so it has to be unique
    // within a kind.
    const char* word;
    // The rows in display order. The comparison covers their order and number, so an added row
    // fails the test until it is listed.
    Lines rows;
};

struct KindCase {
    // Becomes part of the test name, so it must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    // Points to the particle library's own identifier, from which the effect is created.
    const qvtl::QvID* kind;
    // In the order in which the layer's builder appends them.
    std::vector<GroupCase> groups;
};
// GoogleTest finds this by name and prints the kind's name for a failed case. Without it the
// parameter would be printed as raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// Shared by the fluffy and the storm cloud, whose groups have the same rows and differ only in
// their translation context.
const Lines Cloud = {Row("Preview", "preview", "Boolean"), Row("Density", "density", Plain),
                     Row("Color", "color", Color)};

// The expected groups of each kind. A label may repeat within a kind while the key may not: the
// muzzle flash has three rows labelled Active, with the keys active, coreActive and sideActive.
// The first muzzle-flash group also begins with four texture rows that are not listed here and are
// checked in the test itself.
std::vector<KindCase> KindCases()
{
    // Rows have the flags 3 unless stated otherwise. The one exception is the row of
    // emitterScaleLinked in the falling debris, the property that the descriptor of emitterScale
    // names as its link.
    return {
        {"MuzzleFlash",
         &G::MuzzleFlash3DEffect,
         {{&F::MuzzleFlash3DAppearanceGroup,
           "Appearance",
           "appearance",
           {Row("Preview", "preview", "Boolean"), Row("Blend", "blend", "Choice Normal=0 Add=2 Multiply=9"),
            Row("Colorize", "colorize", "Boolean"), Row("Alpha Boost", "alphaBoost", Plain),
            Row("Color", "color", Color), Row("Color Variation", "colorVariation", Percent),
            Row("Active", "active", "Boolean"), Row("Rate of Fire", "rateOfFire", "Unsigned '' '%' slider"),
            Row("Seed", "seed", Count), Row("Blur Strength", "blurStrength", Percent)}},
          {&F::MuzzleFlash3DCoreFlareGroup,
           "Core Flare",
           "coreFlare",
           {Row("Active", "coreActive", "Boolean"), Row("Scale", "coreScale", Percent),
            Row("Barrel Gap", "coreBarrelGap", Px), Row("Length", "coreLength", Plain),
            Row("Length Taper", "coreLengthTaper", Percent), Row("Radius", "coreHeight", Plain),
            Row("Radius Taper", "coreHeightTaper", Percent), Row("Jitter", "coreJitter", Percent),
            Row("Intensity", "coreIntensity", Percent), Row("Primary Number", "corePrimaryNumber", Count),
            Row("Secondary Number", "coreSecondaryNumber", Count)}},
          {&F::MuzzleFlash3DSideFlaresGroup,
           "Side Flares",
           "sideFlares",
           {Row("Active", "sideActive", "Boolean"), Row("Scale", "sideScale", Percent),
            Row("Number of Flares", "sideNumberOfFlares", Count), Row("Barrel Gap", "sideBarrelGap", Px),
            Row("Barrel Angle", "sideBarrelAngle", "Angle turns"),
            Row("Barrel Rotation", "sideBarrelRotation", "Angle turns"), Row("Length", "sideLength", Plain),
            Row("Length Taper", "sideLengthTaper", Percent), Row("Radius", "sideHeight", Plain),
            Row("Radius Taper", "sideHeightTaper", Percent), Row("Jitter", "sideJitter", Percent),
            Row("Intensity", "sideIntensity", Percent), Row("Primary Number", "sidePrimaryNumber", Count),
            Row("Secondary Number", "sideSecondaryNumber", Count)}}}},
        {"Smoke",
         &G::Smoke3DEffect,
         {{&F::Smoke3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Active", "active", "Boolean"),
            Row("Position", "position", "Point3D z")}},
          {&F::Smoke3DSmokeGroup,
           "Smoke",
           "smoke",
           {Row("Thickness", "thickness", Whole), Row("Density", "density", Plain),
            Row("Gravity Strength", "gravityStrength", Plain), Row("Linger", "linger", Plain),
            Row("Linger Variation", "lingerVariation", Plain), Row("Size", "size", Plain), Row("Speed", "speed", Plain),
            Row("Speed Variation", "speedVariation", Plain), Row("Turbulence", "turbulence", Plain),
            Row("Color", "color", Color)}}}},
        {"Bonfire",
         &G::Bonfire3DEffect,
         {{&F::Bonfire3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Target", "target", "Point3D z"),
            Row("Height", "height", Plain)}},
          {&F::Bonfire3DFireGroup,
           "Fire",
           "fire",
           {Row("Active", "fireActive", "Boolean"), Row("Spread", "fireSpread", Plain),
            Row("Ferocity", "fireFerocity", Whole), Row("Intensity", "fireIntensity", Plain),
            Row("Size", "fireSize", Plain), Row("Color", "fireColor", Color)}},
          {&F::Bonfire3DSmokeGroup,
           "Smoke",
           "smoke",
           {Row("Active", "smokeActive", "Boolean"), Row("Spread", "smokeSpread", Plain),
            Row("Thickness", "smokeThickness", Whole), Row("Density", "smokeDensity", Plain),
            Row("Size", "smokeSize", Plain), Row("Color from Fire", "smokeColorFromFire", Percent),
            Row("Color", "smokeColor", Color)}},
          {&F::Bonfire3DEmbersGroup,
           "Embers",
           "embers",
           {Row("Active", "emberActive", "Boolean"), Row("Spread", "emberSpread", Plain),
            Row("Variation", "emberVariation", Whole), Row("Amount", "emberAmount", Plain),
            Row("Turbulence", "emberTurbulence", Plain), Row("Size", "emberSize", Plain),
            Row("Color", "emberColor", Color)}}}},
        {"FlameExplosion",
         &G::FlameExplosion3DEffect,
         {{&F::FlameExplosion3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Duration", "duration", Seconds)}},
          {&F::FlameExplosion3DFireExplosionGroup,
           "Fire Explosion",
           "fireExplosion",
           {Row("Seed", "seed", Count), Row("Ferocity", "ferocity", Plain), Row("Growth", "growth", Plain),
            Row("Dirtyness", "dirtyness", Plain), Row("Color", "color", Color)}}}},
        {"Shockwave",
         &G::SciFiShockwave3DEffect,
         {{&F::SciFiShockwave3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Duration", "duration", Seconds),
            Row("Type", "type", "Choice Flame=0 Plasma=1 Ripple=2"), Row("Width", "width", Percent),
            Row("Height", "height", Percent), Row("Speed", "speed", Plain), Row("Size", "size", Plain)}},
          {&F::SciFiShockwave3DBandGroup,
           "Band",
           "band",
           {Row("Color", "bandColor", Color), Row("Color Variation", "bandColorVariation", Percent)}},
          {&F::SciFiShockwave3DTrailGroup,
           "Trail",
           "trail",
           {Row("Amount", "trailAmount", Plain), Row("Color", "trailColor", Color),
            Row("Color Variation", "trailColorVariation", Percent)}}}},
        {"FallingDebris",
         &G::FallingDebris3DEffect,
         {{&F::FallingDebris3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Fall Duration", "fallDuration", Seconds),
            Row("Scale Fall Area", "emitterScale", "Linked emitterScaleLinked 3D"),
            Row("Emitter Scale Linked", "emitterScaleLinked", "Boolean", 11),
            Row("Floor Plane Layer", "floorPlaneID", "Layers 046 01 000"),
            Row("Infinite Floor Plane", "infiniteFloorPlane", "Boolean"),
            Row("Gravity Strength", "gravityStrength", Plain), Row("Color", "color", Color)}},
          {&F::FallingDebris3DDebrisGroup,
           "Debris",
           "debris",
           {Row("Active", "debrisActive", "Boolean"), Row("Life Duration", "debrisLife", Seconds),
            Row("Type", "debrisType", "Choice Concrete=0 Brick=1 Rock=2"), Row("Amount", "debrisAmount", Plain),
            Row("Minimum Size", "debrisMinSize", Plain), Row("Maximum Size", "debrisMaxSize", Plain)}},
          {&F::FallingDebris3DDustGroup,
           "Dust",
           "dust",
           {Row("Active", "dustActive", "Boolean"), Row("Life Duration", "dustLife", Seconds),
            Row("Density", "dustDensity", Plain)}}}},
        {"Sparks",
         &G::Sparks3DEffect,
         {{&F::Sparks3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Duration", "duration", Seconds)}},
          {&F::Sparks3DSparksGroup,
           "Sparks",
           "sparks",
           {Row("Spread", "spread", "Float '' '\u00b0' 1 slider"), Row("Amount", "amount", Plain),
            Row("Star Ratio", "starRatio", Percent), Row("Color", "color", Color)}}}},
        {"FluffyCloud", &G::FluffyCloud3DEffect, {{&F::FluffyCloud3DCloudGroup, "Cloud", "cloud", Cloud}}},
        {"StormCloud", &G::StormCloud3DEffect, {{&F::StormCloud3DCloudGroup, "Cloud", "cloud", Cloud}}},
        {"Rain",
         &G::Rain3DEffect,
         {{&F::Rain3DRainGroup,
           "Rain",
           "rain",
           {Row("Preview", "preview", "Boolean"), Row("Billboard", "billboard", "Boolean"),
            Row("Direction", "direction", "Angle turns"), Row("Spread", "spread", "Angle turns"),
            Row("Amount", "amount", Plain), Row("Color", "color", Color)}}}},
        {"MissileSmoke",
         &G::MissileSmoke3DEffect,
         {{&F::MissileSmoke3DGeneralGroup,
           "General",
           "general",
           {Row("Preview", "preview", "Boolean"), Row("Active", "active", "Boolean"),
            Row("Attach to Layer", "layerID", "Layers 01234567 012 000"), Row("Position", "position", "Point3D z")}},
          {&F::MissileSmoke3DSmokeGroup,
           "Smoke",
           "smoke",
           {Row("Density", "density", Plain), Row("Linger", "linger", Plain),
            Row("Linger Variation", "lingerVariation", Plain), Row("Size", "size", Plain),
            Row("Size Variation", "sizeVariation", Plain), Row("Speed", "speed", Plain),
            Row("Speed Variation", "speedVariation", Plain), Row("Color", "color", Color)}}}},
    };
}

class KindTable : public ::testing::TestWithParam<KindCase> {
protected:
    // The effect types must be registered before one can be created by identifier. This runs once
    // for the whole table; the tests outside this class register the types themselves.
    static void SetUpTestSuite() { pyxa::EffectTypes::Register(); }
};

/// The effect on a layer of its own, as a project holds it.
std::shared_ptr<Abstract3DEffect> EffectOnLayer(const qvtl::QvID& kind,
                                                std::shared_ptr<kesp::ledra::Effect3DLayer>* layer = nullptr)
{
    // Created through the type registry, so the caller must have registered the types first.
    auto effect = pyxa::EffectTypes::Create(kind, L"FX");
    auto held = kesp::ledra::Effect3DLayer::Create(L"Layer", effect, 640, 360, 0, 100);
    // Only a caller that passes a pointer gets the layer and keeps it alive. For the others the
    // returned effect is all that matters.
    if (layer)
        *layer = held;
    return effect;
}

/// Whether the row's descriptor reads a range of the effect; its bounds then follow the range.
bool ReadsRange(const std::shared_ptr<TreeItem>& child, const PropertyManager& properties)
{
    // The row's property key is also the key of its range in the effect's property set.
    const std::string& key = child->PropertyKey();
    const boost::any& editor = child->Editor();
    // The pointer form of any_cast gives null for another type instead of throwing, so the
    // descriptor types can be tried one after the other.
    if (const auto* e = boost::any_cast<FloatEditor>(&editor)) {
        const auto range = properties.Range(key);
        // The bounds are variants. Reading one as float throws if it holds another type, so this
        // line checks the type along with the value.
        EXPECT_EQ(e->minimum, boost::get<float>(range.minimum)) << key;
        EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
        // The display maximum has to equal the real one, so the range shown is not cut short.
        EXPECT_EQ(e->displayMaximum, e->maximum) << key;
        return true;
    }
    if (const auto* e = boost::any_cast<AngleEditor>(&editor)) {
        const auto range = properties.Range(key);
        // Only the maximum of an angle is compared. It also decides whether turns are shown: a
        // range that reaches 360 degrees holds at least one full turn.
        EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
        EXPECT_EQ(e->showTurns, boost::get<float>(range.maximum) >= 360.0f) << key;
        return true;
    }
    if (const auto* e = boost::any_cast<IntegerEditor>(&editor)) {
        const auto range = properties.Range(key);
        // Whole numbers have signed 32-bit bounds. Unsigned ones are a variant type of their own
        // and are handled separately below.
        EXPECT_EQ(e->minimum, boost::get<int32_t>(range.minimum)) << key;
        EXPECT_EQ(e->maximum, boost::get<int32_t>(range.maximum)) << key;
        EXPECT_EQ(e->displayMaximum, e->maximum) << key;
        return true;
    }
    if (const auto* e = boost::any_cast<UnsignedIntegerEditor>(&editor)) {
        const auto range = properties.Range(key);
        // The minimum is not compared for unsigned values, only the maximum and the display
        // maximum.
        EXPECT_EQ(e->maximum, boost::get<uint32_t>(range.maximum)) << key;
        EXPECT_EQ(e->displayMaximum, e->maximum) << key;
        return true;
    }
    if (boost::any_cast<Point3DEditor>(&editor)) {
        using Point = qvtl::matl::QvPoint<3, float>;
        // For points only the type of the range is checked; no bound is compared with the
        // descriptor.
        EXPECT_NO_THROW(boost::get<Point>(properties.Range(key).maximum)) << key;
        return true;
    }
    // Booleans, colours, choices, layer lists and linked scales come here. The caller then leaves
    // out the check with a broken range.
    return false;
}

} // namespace

TEST_P(KindTable, EachGroupHoldsTheRowsOfItsTableWithTheRangesOfItsKind)
{
    const KindCase& c = GetParam();
    std::shared_ptr<kesp::ledra::Effect3DLayer> layer;
    // The layer is kept because the hidden texture row of the muzzle flash names it as its owner.
    const auto effect = EffectOnLayer(*c.kind, &layer);
    const std::string idText = effect->ID().ToStdString();

    // The layer's builder appends the kind's groups in the table's order.
    const auto built = Effect3DLayerGroupFactory::EffectGroups(effect);
    // An ASSERT, since the loop below reads both lists with the same index.
    ASSERT_EQ(built.size(), c.groups.size());
    std::set<std::string> keys;
    for (std::size_t n = 0; n < c.groups.size(); ++n) {
        const GroupCase& g = c.groups[n];
        // Builds the group a second time through its own factory. The builder's result is compared
        // by label, which fixes the order; the details are checked on this one.
        const auto group = g.factory(effect);
        ASSERT_TRUE(group);
        EXPECT_EQ(built[n]->Label(), group->Label());
        EXPECT_EQ(group->Label().toStdString(), g.label);
        EXPECT_EQ(group->Kind(), 2102);
        EXPECT_EQ(group->ItemFlags(), 4099);
        EXPECT_EQ(group->OwnerID(), effect->ID());
        // The key is the text of the effect's identifier followed directly by the word, so it
        // differs both between the groups of an effect and between effects.
        EXPECT_EQ(group->GroupKey(), idText + g.word);
        // The second member is false if the key was already in the set.
        EXPECT_TRUE(keys.insert(group->GroupKey()).second) << "two groups of one effect share a key";

        // A copy, because the texture rows are taken out of it below.
        std::vector<std::shared_ptr<TreeItem>> rows = group->Children();
        // Only the first group of the muzzle flash, Appearance, shows the texture.
        if (*c.kind == G::MuzzleFlash3DEffect && n == 0) {
            // The texture's hidden object row and its three rows come first, of the muzzle-flash set.
            ASSERT_EQ(rows.size(), 14u);
            // The kind was compared just above, so the unchecked cast is to the effect's real
            // type.
            const auto& texture = std::static_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect)->Texture();
            EXPECT_EQ(rows[0]->ID(), texture->ID());
            EXPECT_EQ(rows[0]->Kind(), 1710);
            EXPECT_EQ(rows[0]->ItemFlags(), 27);
            // Unlike the group, which is owned by the effect, this row is owned by the layer that
            // holds the effect.
            EXPECT_EQ(rows[0]->OwnerID(), layer->ID());
            EXPECT_EQ(Describe(rows[3]->Editor()), "Textures 1");
            // Drops the object row and its three property rows, so that the remaining ten can be
            // compared with the table like those of any other group.
            rows.erase(rows.begin(), rows.begin() + 4);
        }
        EXPECT_EQ(PropertyRowLines(rows, effect->ID()), g.rows) << g.label;

        // Every range a row reads is in the kind's property set with the kind of value its
        // descriptor needs; a range of another kind fails the group as a whole.
        for (const auto& row : rows) {
            // Asked for each row of the table, including those without a range, so a mistyped key
            // shows up even on a boolean or a colour.
            EXPECT_TRUE(effect->Properties()->HasProperty(row->PropertyKey())) << row->PropertyKey();
            if (!ReadsRange(row, *effect->Properties()))
                continue;
            const std::string& key = row->PropertyKey();
            // A new effect for each key, so that exactly one property is wrong and the exception
            // can be put down to it.
            const auto broken = EffectOnLayer(*c.kind);
            broken->Properties()->RemoveProperty(key);
            // Puts a boolean in place of the number or point. The key still exists, so the factory
            // fails on the type of the value and not on a missing property.
            broken->Properties()->CreateProperty(key, PropertyValue(false), 0);
            std::shared_ptr<TreeItem> failed;
            // The assignment stands inside the macro: if the factory throws, the pointer stays
            // null, which the next line confirms. No partly filled group may come out.
            EXPECT_THROW(failed = g.factory(broken), boost::bad_get) << key;
            EXPECT_FALSE(failed);
        }
    }

    // Another effect of the kind gets groups of other keys.
    const auto other = EffectOnLayer(*c.kind);
    // Both groups come from the same factory with the same word, so only the effect's identifier
    // can make their keys differ.
    EXPECT_NE(c.groups.front().factory(other)->GroupKey(), built.front()->GroupKey());
}

// Builds the cases from the tables and names each after its kind, so a single kind can be run with
// a filter.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTable, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST(Builtin3DEffectGroups, EachKindTranslatesInItsOwnContextAndLeavesPercentsAndDegreesAlone)
{
    pyxa::EffectTypes::Register();
    // Puts angle brackets around a text only if its context and source text are both in the list.
    // The percent and degree signs are listed although they must come out unchanged: if a factory
    // did translate them, the brackets would show it.
    grouptest::MarkingTranslator translator({{"StormCloud3DEffectGroupFactory", "Cloud"},
                                             {"StormCloud3DEffectGroupFactory", "Density"},
                                             {"FlameExplosion3DEffectGroupFactory", "s"},
                                             {"MuzzleFlash3DEffectGroupFactory", "px"},
                                             {"MuzzleFlash3DEffectGroupFactory", "Add"},
                                             {"MuzzleFlash3DEffectGroupFactory", "%"},
                                             {"Sparks3DEffectGroupFactory", "\u00b0"},
                                             {"Sparks3DEffectGroupFactory", "%"}});
    // Installed before any group is built, so the labels, suffixes and choices read below are made
    // with it in place.
    QCoreApplication::installTranslator(&translator);

    // The clouds differ only in their contexts.
    const auto storm = F::StormCloud3DCloudGroup(EffectOnLayer(G::StormCloud3DEffect));
    const auto fluffy = F::FluffyCloud3DCloudGroup(EffectOnLayer(G::FluffyCloud3DEffect));
    EXPECT_EQ(storm->Label(), "<Cloud>");
    // Index 1 is the Density row, after Preview.
    EXPECT_EQ(storm->Children()[1]->Label(), "<Density>");
    EXPECT_EQ(fluffy->Label(), "Cloud");
    EXPECT_EQ(fluffy->Children()[1]->Label(), "Density");

    const auto flame = F::FlameExplosion3DGeneralGroup(EffectOnLayer(G::FlameExplosion3DEffect));
    // Taking the editor by value throws if the descriptor is of another type, so the line also
    // confirms that the duration is a float row.
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(flame, "duration")->Editor()).suffix, "<s>");

    const auto flash = EffectOnLayer(G::MuzzleFlash3DEffect);
    const auto core = F::MuzzleFlash3DCoreFlareGroup(flash);
    // In this one group the pixel suffix is translated and the percent sign is not, although both
    // are listed for its context.
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(core, "coreBarrelGap")->Editor()).suffix, "<px>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(core, "coreScale")->Editor()).suffix, "%");
    const auto appearance = F::MuzzleFlash3DAppearanceGroup(flash);
    // The rate of fire is unsigned, so this covers the percent sign in a second descriptor type.
    EXPECT_EQ(boost::any_cast<UnsignedIntegerEditor>(TreeItem::FindByKey(appearance, "rateOfFire")->Editor()).suffix,
              "%");
    // Only Add is listed, so Normal and Multiply stay plain, and the numbers of the choices do not
    // change with the language.
    EXPECT_EQ(Describe(TreeItem::FindByKey(appearance, "blend")->Editor()), "Choice Normal=0 <Add>=2 Multiply=9");

    const auto sparks = F::Sparks3DSparksGroup(EffectOnLayer(G::Sparks3DEffect));
    // The degree sign is given by its code point, so the expected value does not depend on the
    // encoding of the source file.
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(sparks, "spread")->Editor()).suffix,
              QString(QChar(0x00B0)));
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(sparks, "starRatio")->Editor()).suffix, "%");
    // A translator acts on the whole application, so it is taken out again and later tests get the
    // plain texts.
    QCoreApplication::removeTranslator(&translator);
}

TEST(Builtin3DEffectGroups, TheRainAnglesShowTurnsOnlyFromAMaximumOf360)
{
    pyxa::EffectTypes::Register();
    // One value exactly at the limit and one just below it: 360 must show turns, 359.9 must not.
    for (const float maximum : {360.0f, 359.9f}) {
        const auto rain = EffectOnLayer(G::Rain3DEffect);
        // The kind's own property is replaced so that the range set below is the one in force. The
        // new value is again a float, which the angle descriptor needs in order to read its
        // bounds.
        rain->Properties()->RemoveProperty("direction");
        rain->Properties()->CreateProperty("direction", PropertyValue(0.0f), 0);
        // The range is symmetrical about 0, yet only the maximum decides. The full span of 719.8
        // in the second round still shows no turns.
        rain->Properties()->SetRange("direction", PropertyValue(-maximum), PropertyValue(maximum));
        const auto group = F::Rain3DRainGroup(rain);
        EXPECT_EQ(boost::any_cast<AngleEditor>(TreeItem::FindByKey(group, "direction")->Editor()).showTurns,
                  maximum >= 360.0f)
            << maximum;
    }
}
