/*
 * Builds the tree groups through which the properties of the built-in 3D effects are edited, from
 * muzzle flash and smoke to rain and missile smoke. Each group pairs a constant table of rows,
 * made on first use, with a PropertyGroupFactory method that applies it to one effect. BuildGroup
 * joins the two: the effect gives its ID and properties, the method gives the translation context,
 * and the table gives label, key word and rows. The muzzle flash's appearance group takes a path
 * of its own, as it places a texture's rows ahead of its table's. The tables are shared by all
 * calls and never change once built.
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"

#include <QCoreApplication>

#include <stdexcept>
#include <vector>

namespace kesp::ui::common {

namespace {

using R = RowEntry;

// Labels are marked for the translation tools in their kind's context and translated in it.
#define ZD_MUZZLE(text) QT_TRANSLATE_NOOP("MuzzleFlash3DEffectGroupFactory", text)
// Like its siblings, this expands to the bare text: QT_TRANSLATE_NOOP drops the context, which is
// there for the extraction tool alone. A table therefore doesn't know its context, and the method
// that uses it has to pass the same name again. For example, ZD_SMOKE("Linger") leaves just
// "Linger" in the table, and Smoke3DSmokeGroup supplies "Smoke3DEffectGroupFactory".
#define ZD_SMOKE(text) QT_TRANSLATE_NOOP("Smoke3DEffectGroupFactory", text)
#define ZD_BONFIRE(text) QT_TRANSLATE_NOOP("Bonfire3DEffectGroupFactory", text)
#define ZD_FLAME(text) QT_TRANSLATE_NOOP("FlameExplosion3DEffectGroupFactory", text)
#define ZD_SHOCK(text) QT_TRANSLATE_NOOP("SciFiShockwave3DEffectGroupFactory", text)
#define ZD_DEBRIS(text) QT_TRANSLATE_NOOP("FallingDebris3DEffectGroupFactory", text)
#define ZD_SPARKS(text) QT_TRANSLATE_NOOP("Sparks3DEffectGroupFactory", text)
#define ZD_FLUFFY(text) QT_TRANSLATE_NOOP("FluffyCloud3DEffectGroupFactory", text)
#define ZD_RAIN(text) QT_TRANSLATE_NOOP("Rain3DEffectGroupFactory", text)
#define ZD_MISSILE(text) QT_TRANSLATE_NOOP("MissileSmoke3DEffectGroupFactory", text)

// Offers the three shockwave types as a choice. The labels are marked in the shockwave's context,
// so this descriptor belongs in rows built with that context. The unnamed parameter is unused and
// stays so that the function fits the descriptor column of the tables.
boost::any ShockwaveTypeDescriptor(const RowContext& context, const char*)
{
    // Each label carries its value explicitly: "Plasma" is 1 because of the number beside it, not
    // because it comes second. When reordering or adding entries, keep the existing pairs
    // together, or a stored type would show under another name.
    return ChoiceOf(context, {{ZD_SHOCK("Flame"), 0}, {ZD_SHOCK("Plasma"), 1}, {ZD_SHOCK("Ripple"), 2}});
}

// Works like ShockwaveTypeDescriptor, but with labels marked in the debris context. It serves the
// "debrisType" row of DebrisDebris.
boost::any DebrisTypeDescriptor(const RowContext& context, const char*)
{
    return ChoiceOf(context, {{ZD_DEBRIS("Concrete"), 0}, {ZD_DEBRIS("Brick"), 1}, {ZD_DEBRIS("Rock"), 2}});
}

// Gives the "emitterScale" row an editor that also knows the property for its link state. Both
// parameters go unused, since the editor is the same for any effect and has no text to translate.
boost::any FallAreaScaleDescriptor(const RowContext&, const char*)
{
    // The string has to equal the property name of the "Emitter Scale Linked" row in
    // DebrisGeneral; renaming one without the other would make the editor refer to a different
    // property than the row. boost::any keeps the exact type, so a reader has to cast back to
    // kivo::Scale3DLinkedEditor and not to a related type.
    return kivo::Scale3DLinkedEditor("emitterScaleLinked", true);
}

/// A group of a built-in effect: its label and key word, and its rows.
struct BuiltinGroup {
    // Source text, still untranslated. It is translated when a group is built, so one table can
    // serve more than one context, as Cloud does.
    const char* label;
    // Distinct among the groups of one effect kind, but not across kinds: seven tables use
    // "general" and three use "smoke". A new group needs a word its own effect doesn't use yet.
    const char* word;
    // Every entry here is a property row: label, R::Property, the property's name, 0, the
    // descriptor that yields its editor, and a last number that is 3 in all rows but one in
    // DebrisGeneral. The property name is the link to the effect's data, so a label can be
    // reworded freely, while a name has to stay as the effect knows it.
    std::vector<RowEntry> rows;
};

// The muzzle flash's overall rows. MuzzleFlash3DAppearanceGroup doesn't hand this table to
// BuildGroup but takes it apart, because the texture's rows have to go between the group's
// creation and these rows.
const BuiltinGroup& MuzzleAppearance()
{
    // A function-local static is built on the first call, once even if several threads arrive
    // together, and lives until the program ends. Callers can thus hold the returned reference
    // without owning anything. The other tables follow the same pattern; being const and shared,
    // they must not hold anything that depends on a single effect.
    static const BuiltinGroup group = {
        ZD_MUZZLE("Appearance"),
        "appearance",
        {
            {ZD_MUZZLE("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
            {ZD_MUZZLE("Blend"), R::Property, "blend", 0, BlendDescriptor, 3},
            {ZD_MUZZLE("Colorize"), R::Property, "colorize", 0, BooleanDescriptor, 3},
            {ZD_MUZZLE("Alpha Boost"), R::Property, "alphaBoost", 0, PlainFloatDescriptor, 3},
            {ZD_MUZZLE("Color"), R::Property, "color", 0, ColorDescriptor, 3},
            {ZD_MUZZLE("Color Variation"), R::Property, "colorVariation", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
            {ZD_MUZZLE("Rate of Fire"), R::Property, "rateOfFire", 0, UnsignedPercentDescriptor, 3},
            {ZD_MUZZLE("Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3},
            {ZD_MUZZLE("Blur Strength"), R::Property, "blurStrength", 0, PercentDescriptor, 3},
        }};
    return group;
}

// All groups of an effect read the same property set, so names need a prefix where labels repeat:
// "Active" is "active" in the appearance group, "coreActive" here and "sideActive" for the side
// flares. The rows labelled "Radius" and "Radius Taper" edit "coreHeight" and "coreHeightTaper";
// the difference between label and name is to be kept.
const BuiltinGroup& MuzzleCoreFlare()
{
    static const BuiltinGroup group = {
        ZD_MUZZLE("Core Flare"),
        "coreFlare",
        {
            {ZD_MUZZLE("Active"), R::Property, "coreActive", 0, BooleanDescriptor, 3},
            {ZD_MUZZLE("Scale"), R::Property, "coreScale", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Barrel Gap"), R::Property, "coreBarrelGap", 0, PixelsDescriptor, 3},
            {ZD_MUZZLE("Length"), R::Property, "coreLength", 0, PlainFloatDescriptor, 3},
            {ZD_MUZZLE("Length Taper"), R::Property, "coreLengthTaper", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Radius"), R::Property, "coreHeight", 0, PlainFloatDescriptor, 3},
            {ZD_MUZZLE("Radius Taper"), R::Property, "coreHeightTaper", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Jitter"), R::Property, "coreJitter", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Intensity"), R::Property, "coreIntensity", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Primary Number"), R::Property, "corePrimaryNumber", 0, UnsignedDescriptor, 3},
            {ZD_MUZZLE("Secondary Number"), R::Property, "coreSecondaryNumber", 0, UnsignedDescriptor, 3},
        }};
    return group;
}

// Repeats the eleven core rows under the prefix "side" and adds three: the number of flares, the
// barrel angle and the barrel rotation. The two tables are separate, so a row meant for both kinds
// of flare has to be entered in each. As in the core, "Radius" stands for a property named
// "Height", here "sideHeight".
const BuiltinGroup& MuzzleSideFlares()
{
    static const BuiltinGroup group = {
        ZD_MUZZLE("Side Flares"),
        "sideFlares",
        {
            {ZD_MUZZLE("Active"), R::Property, "sideActive", 0, BooleanDescriptor, 3},
            {ZD_MUZZLE("Scale"), R::Property, "sideScale", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Number of Flares"), R::Property, "sideNumberOfFlares", 0, UnsignedDescriptor, 3},
            {ZD_MUZZLE("Barrel Gap"), R::Property, "sideBarrelGap", 0, PixelsDescriptor, 3},
            {ZD_MUZZLE("Barrel Angle"), R::Property, "sideBarrelAngle", 0, AngleDescriptor, 3},
            {ZD_MUZZLE("Barrel Rotation"), R::Property, "sideBarrelRotation", 0, AngleDescriptor, 3},
            {ZD_MUZZLE("Length"), R::Property, "sideLength", 0, PlainFloatDescriptor, 3},
            {ZD_MUZZLE("Length Taper"), R::Property, "sideLengthTaper", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Radius"), R::Property, "sideHeight", 0, PlainFloatDescriptor, 3},
            {ZD_MUZZLE("Radius Taper"), R::Property, "sideHeightTaper", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Jitter"), R::Property, "sideJitter", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Intensity"), R::Property, "sideIntensity", 0, PercentDescriptor, 3},
            {ZD_MUZZLE("Primary Number"), R::Property, "sidePrimaryNumber", 0, UnsignedDescriptor, 3},
            {ZD_MUZZLE("Secondary Number"), R::Property, "sideSecondaryNumber", 0, UnsignedDescriptor, 3},
        }};
    return group;
}

// Smoke3DGeneralGroup uses this table. Its names are unprefixed, as are those of SmokeSmoke; that
// works because the two tables have no property name in common, and a new row has to keep it so.
const BuiltinGroup& SmokeGeneral()
{
    static const BuiltinGroup group = {ZD_SMOKE("General"),
                                       "general",
                                       {
                                           {ZD_SMOKE("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_SMOKE("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
                                           {ZD_SMOKE("Position"), R::Property, "position", 0, Point3DDescriptor, 3},
                                       }};
    return group;
}

// The look and motion of the smoke. "thickness" takes the integer descriptor while its neighbours
// take the plain float one, so the rows can't be treated as one numeric type.
const BuiltinGroup& SmokeSmoke()
{
    static const BuiltinGroup group = {
        ZD_SMOKE("Smoke"),
        "smoke",
        {
            {ZD_SMOKE("Thickness"), R::Property, "thickness", 0, IntegerDescriptor, 3},
            {ZD_SMOKE("Density"), R::Property, "density", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Gravity Strength"), R::Property, "gravityStrength", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Linger"), R::Property, "linger", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Linger Variation"), R::Property, "lingerVariation", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Size"), R::Property, "size", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Speed"), R::Property, "speed", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Speed Variation"), R::Property, "speedVariation", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Turbulence"), R::Property, "turbulence", 0, PlainFloatDescriptor, 3},
            {ZD_SMOKE("Color"), R::Property, "color", 0, ColorDescriptor, 3},
        }};
    return group;
}

// Rows that concern the bonfire as a whole. They go without a prefix, whereas the fire, smoke and
// ember tables each put their own in front of their names.
const BuiltinGroup& BonfireGeneral()
{
    static const BuiltinGroup group = {ZD_BONFIRE("General"),
                                       "general",
                                       {
                                           {ZD_BONFIRE("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_BONFIRE("Target"), R::Property, "target", 0, Point3DDescriptor, 3},
                                           {ZD_BONFIRE("Height"), R::Property, "height", 0, PlainFloatDescriptor, 3},
                                       }};
    return group;
}

// The prefix "fire" keeps "Active", "Spread", "Size" and "Color" apart from the same labels in the
// smoke and ember tables. "fireFerocity" uses an integer descriptor, unlike the flame explosion's
// "ferocity", which uses a plain float.
const BuiltinGroup& BonfireFire()
{
    static const BuiltinGroup group = {
        ZD_BONFIRE("Fire"),
        "fire",
        {
            {ZD_BONFIRE("Active"), R::Property, "fireActive", 0, BooleanDescriptor, 3},
            {ZD_BONFIRE("Spread"), R::Property, "fireSpread", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Ferocity"), R::Property, "fireFerocity", 0, IntegerDescriptor, 3},
            {ZD_BONFIRE("Intensity"), R::Property, "fireIntensity", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Size"), R::Property, "fireSize", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Color"), R::Property, "fireColor", 0, ColorDescriptor, 3},
        }};
    return group;
}

// Besides its own "smokeColor", this table has the percentage "smokeColorFromFire". They are two
// independent properties with a row each, and neither row is conditional on the other here.
const BuiltinGroup& BonfireSmoke()
{
    static const BuiltinGroup group = {
        ZD_BONFIRE("Smoke"),
        "smoke",
        {
            {ZD_BONFIRE("Active"), R::Property, "smokeActive", 0, BooleanDescriptor, 3},
            {ZD_BONFIRE("Spread"), R::Property, "smokeSpread", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Thickness"), R::Property, "smokeThickness", 0, IntegerDescriptor, 3},
            {ZD_BONFIRE("Density"), R::Property, "smokeDensity", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Size"), R::Property, "smokeSize", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Color from Fire"), R::Property, "smokeColorFromFire", 0, PercentDescriptor, 3},
            {ZD_BONFIRE("Color"), R::Property, "smokeColor", 0, ColorDescriptor, 3},
        }};
    return group;
}

// The label is the plural "Embers" and the key word "embers", but the property names start with
// the singular "ember", as in "emberAmount". A new row has to follow the singular form to match
// its neighbours.
const BuiltinGroup& BonfireEmbers()
{
    static const BuiltinGroup group = {
        ZD_BONFIRE("Embers"),
        "embers",
        {
            {ZD_BONFIRE("Active"), R::Property, "emberActive", 0, BooleanDescriptor, 3},
            {ZD_BONFIRE("Spread"), R::Property, "emberSpread", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Variation"), R::Property, "emberVariation", 0, IntegerDescriptor, 3},
            {ZD_BONFIRE("Amount"), R::Property, "emberAmount", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Turbulence"), R::Property, "emberTurbulence", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Size"), R::Property, "emberSize", 0, PlainFloatDescriptor, 3},
            {ZD_BONFIRE("Color"), R::Property, "emberColor", 0, ColorDescriptor, 3},
        }};
    return group;
}

// The explosion's preview and length. "duration" goes through the seconds descriptor, the same one
// the shockwave and sparks use for their property of that name.
const BuiltinGroup& FlameGeneral()
{
    static const BuiltinGroup group = {ZD_FLAME("General"),
                                       "general",
                                       {
                                           {ZD_FLAME("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_FLAME("Duration"), R::Property, "duration", 0, SecondsDescriptor, 3},
                                       }};
    return group;
}

// "seed" takes the unsigned descriptor, so this row offers no negative seeds. The other numeric
// rows are plain floats, among them "dirtyness", whose spelling is part of the property name and
// has to stay as it is.
const BuiltinGroup& FlameFireExplosion()
{
    static const BuiltinGroup group = {
        ZD_FLAME("Fire Explosion"),
        "fireExplosion",
        {
            {ZD_FLAME("Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3},
            {ZD_FLAME("Ferocity"), R::Property, "ferocity", 0, PlainFloatDescriptor, 3},
            {ZD_FLAME("Growth"), R::Property, "growth", 0, PlainFloatDescriptor, 3},
            {ZD_FLAME("Dirtyness"), R::Property, "dirtyness", 0, PlainFloatDescriptor, 3},
            {ZD_FLAME("Color"), R::Property, "color", 0, ColorDescriptor, 3},
        }};
    return group;
}

// "type" is the one row here with a descriptor from this file; it offers the values 0, 1 and 2.
// "width" and "height" are percentages, while the bonfire's "height" is a plain float: the same
// name doesn't imply the same descriptor in another effect.
const BuiltinGroup& ShockwaveGeneral()
{
    static const BuiltinGroup group = {ZD_SHOCK("General"),
                                       "general",
                                       {
                                           {ZD_SHOCK("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_SHOCK("Duration"), R::Property, "duration", 0, SecondsDescriptor, 3},
                                           {ZD_SHOCK("Type"), R::Property, "type", 0, ShockwaveTypeDescriptor, 3},
                                           {ZD_SHOCK("Width"), R::Property, "width", 0, PercentDescriptor, 3},
                                           {ZD_SHOCK("Height"), R::Property, "height", 0, PercentDescriptor, 3},
                                           {ZD_SHOCK("Speed"), R::Property, "speed", 0, PlainFloatDescriptor, 3},
                                           {ZD_SHOCK("Size"), R::Property, "size", 0, PlainFloatDescriptor, 3},
                                       }};
    return group;
}

// The band's two color rows. Their prefix "band" separates them from "trailColor" and
// "trailColorVariation", which carry the same labels in the trail table.
const BuiltinGroup& ShockwaveBand()
{
    static const BuiltinGroup group = {
        ZD_SHOCK("Band"),
        "band",
        {
            {ZD_SHOCK("Color"), R::Property, "bandColor", 0, ColorDescriptor, 3},
            {ZD_SHOCK("Color Variation"), R::Property, "bandColorVariation", 0, PercentDescriptor, 3},
        }};
    return group;
}

// Mirrors the band's color rows under the prefix "trail" and puts the amount before them.
const BuiltinGroup& ShockwaveTrail()
{
    static const BuiltinGroup group = {
        ZD_SHOCK("Trail"),
        "trail",
        {
            {ZD_SHOCK("Amount"), R::Property, "trailAmount", 0, PlainFloatDescriptor, 3},
            {ZD_SHOCK("Color"), R::Property, "trailColor", 0, ColorDescriptor, 3},
            {ZD_SHOCK("Color Variation"), R::Property, "trailColorVariation", 0, PercentDescriptor, 3},
        }};
    return group;
}

// "emitterScale" and "emitterScaleLinked" belong together: the first row's editor names the second
// as its link property. The link has a row of its own with 11 where all other rows have 3, so that
// number must not be evened out when the table is tidied. "floorPlaneID" picks a layer through the
// plane layer descriptor rather than taking a typed number.
const BuiltinGroup& DebrisGeneral()
{
    static const BuiltinGroup group = {
        ZD_DEBRIS("General"),
        "general",
        {
            {ZD_DEBRIS("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
            {ZD_DEBRIS("Fall Duration"), R::Property, "fallDuration", 0, SecondsDescriptor, 3},
            {ZD_DEBRIS("Scale Fall Area"), R::Property, "emitterScale", 0, FallAreaScaleDescriptor, 3},
            {ZD_DEBRIS("Emitter Scale Linked"), R::Property, "emitterScaleLinked", 0, BooleanDescriptor, 11},
            {ZD_DEBRIS("Floor Plane Layer"), R::Property, "floorPlaneID", 0, PlaneLayerDescriptor, 3},
            {ZD_DEBRIS("Infinite Floor Plane"), R::Property, "infiniteFloorPlane", 0, BooleanDescriptor, 3},
            {ZD_DEBRIS("Gravity Strength"), R::Property, "gravityStrength", 0, PlainFloatDescriptor, 3},
            {ZD_DEBRIS("Color"), R::Property, "color", 0, ColorDescriptor, 3},
        }};
    return group;
}

// The falling pieces themselves. "debrisType" stores the number from DebrisTypeDescriptor, so
// choosing "Rock" stands for 2. Minimum and maximum size are two separate properties, each edited
// by its own row.
const BuiltinGroup& DebrisDebris()
{
    static const BuiltinGroup group = {
        ZD_DEBRIS("Debris"),
        "debris",
        {
            {ZD_DEBRIS("Active"), R::Property, "debrisActive", 0, BooleanDescriptor, 3},
            {ZD_DEBRIS("Life Duration"), R::Property, "debrisLife", 0, SecondsDescriptor, 3},
            {ZD_DEBRIS("Type"), R::Property, "debrisType", 0, DebrisTypeDescriptor, 3},
            {ZD_DEBRIS("Amount"), R::Property, "debrisAmount", 0, PlainFloatDescriptor, 3},
            {ZD_DEBRIS("Minimum Size"), R::Property, "debrisMinSize", 0, PlainFloatDescriptor, 3},
            {ZD_DEBRIS("Maximum Size"), R::Property, "debrisMaxSize", 0, PlainFloatDescriptor, 3},
        }};
    return group;
}

// The dust has its own switch and life duration, so "dustActive" and "dustLife" can differ from
// "debrisActive" and "debrisLife".
const BuiltinGroup& DebrisDust()
{
    static const BuiltinGroup group = {
        ZD_DEBRIS("Dust"),
        "dust",
        {
            {ZD_DEBRIS("Active"), R::Property, "dustActive", 0, BooleanDescriptor, 3},
            {ZD_DEBRIS("Life Duration"), R::Property, "dustLife", 0, SecondsDescriptor, 3},
            {ZD_DEBRIS("Density"), R::Property, "dustDensity", 0, PlainFloatDescriptor, 3},
        }};
    return group;
}

// Holds just what applies to the whole effect; the look of the sparks is in SparksSparks.
const BuiltinGroup& SparksGeneral()
{
    static const BuiltinGroup group = {ZD_SPARKS("General"),
                                       "general",
                                       {
                                           {ZD_SPARKS("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_SPARKS("Duration"), R::Property, "duration", 0, SecondsDescriptor, 3},
                                       }};
    return group;
}

// "spread" uses the degrees descriptor here, while Rain's "spread" uses the angle descriptor and
// the bonfire's spreads use plain floats. Copying a row between effects by its label would
// therefore bring the wrong editor along.
const BuiltinGroup& SparksSparks()
{
    static const BuiltinGroup group = {ZD_SPARKS("Sparks"),
                                       "sparks",
                                       {
                                           {ZD_SPARKS("Spread"), R::Property, "spread", 0, DegreesDescriptor, 3},
                                           {ZD_SPARKS("Amount"), R::Property, "amount", 0, PlainFloatDescriptor, 3},
                                           {ZD_SPARKS("Star Ratio"), R::Property, "starRatio", 0, PercentDescriptor, 3},
                                           {ZD_SPARKS("Color"), R::Property, "color", 0, ColorDescriptor, 3},
                                       }};
    return group;
}

// The two clouds build the same rows, translated in their own contexts.
const BuiltinGroup& Cloud()
{
    // The context isn't part of the table, so FluffyCloud3DCloudGroup and StormCloud3DCloudGroup
    // can share this one instance. A row added here appears in both clouds, so its property has to
    // exist in both effects.
    static const BuiltinGroup group = {ZD_FLUFFY("Cloud"),
                                       "cloud",
                                       {
                                           {ZD_FLUFFY("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_FLUFFY("Density"), R::Property, "density", 0, PlainFloatDescriptor, 3},
                                           {ZD_FLUFFY("Color"), R::Property, "color", 0, ColorDescriptor, 3},
                                       }};
    return group;
}

// Rain has this one group, so "preview" sits next to the rows for its look instead of in a general
// group.
const BuiltinGroup& RainRain()
{
    static const BuiltinGroup group = {ZD_RAIN("Rain"),
                                       "rain",
                                       {
                                           {ZD_RAIN("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
                                           {ZD_RAIN("Billboard"), R::Property, "billboard", 0, BooleanDescriptor, 3},
                                           {ZD_RAIN("Direction"), R::Property, "direction", 0, AngleDescriptor, 3},
                                           {ZD_RAIN("Spread"), R::Property, "spread", 0, AngleDescriptor, 3},
                                           {ZD_RAIN("Amount"), R::Property, "amount", 0, PlainFloatDescriptor, 3},
                                           {ZD_RAIN("Color"), R::Property, "color", 0, ColorDescriptor, 3},
                                       }};
    return group;
}

// The row "Attach to Layer" edits "layerID" with a descriptor that lists layers, whereas
// "position" is a 3D point. The table shows both at all times, whether a layer is chosen or not.
const BuiltinGroup& MissileGeneral()
{
    static const BuiltinGroup group = {
        ZD_MISSILE("General"),
        "general",
        {
            {ZD_MISSILE("Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
            {ZD_MISSILE("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
            {ZD_MISSILE("Attach to Layer"), R::Property, "layerID", 0, EveryLayerDescriptor, 3},
            {ZD_MISSILE("Position"), R::Property, "position", 0, Point3DDescriptor, 3},
        }};
    return group;
}

// Close to SmokeSmoke but not the same: it adds "sizeVariation" and has no thickness, gravity or
// turbulence rows. That is why the two effects don't share a table the way the clouds do.
const BuiltinGroup& MissileSmoke()
{
    static const BuiltinGroup group = {
        ZD_MISSILE("Smoke"),
        "smoke",
        {
            {ZD_MISSILE("Density"), R::Property, "density", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Linger"), R::Property, "linger", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Linger Variation"), R::Property, "lingerVariation", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Size"), R::Property, "size", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Size Variation"), R::Property, "sizeVariation", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Speed"), R::Property, "speed", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Speed Variation"), R::Property, "speedVariation", 0, PlainFloatDescriptor, 3},
            {ZD_MISSILE("Color"), R::Property, "color", 0, ColorDescriptor, 3},
        }};
    return group;
}

/// The group of the effect built from `group`, its texts translated in `context`.
std::shared_ptr<TreeItem> BuildGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect, const char* context,
                                     const BuiltinGroup& group)
{
    // The effect is dereferenced straight away, so it must not be null. Its kind isn't tested
    // either: each caller has to pass an effect whose properties carry the names in `group`. The
    // context receives a bare pointer to the properties, which conveys no ownership.
    const RowContext rows(effect->ID(), effect->Properties().get(), context);
    // TypePropertyGroup and 4099 are repeated in MuzzleFlash3DAppearanceGroup, which makes its
    // group by hand. Change both places together, or that group will differ in kind from all the
    // others.
    return TableGroup(rows, group.label, TypePropertyGroup, 4099, group.word, group.rows);
}

// Has to match the literal inside ZD_MUZZLE letter for letter, because Qt finds a translation by
// context and text together and falls back to the source text when there is none. The macro can't
// use this constant, as the extraction tool reads the literal from the source.
constexpr const char* Muzzle = "MuzzleFlash3DEffectGroupFactory";

} // namespace

// Builds the group in three steps instead of through BuildGroup: an empty group, then the
// texture's rows, then the rows of the table. It is the one group here that needs the concrete
// effect class, because the texture isn't reached through the property set.
std::shared_ptr<TreeItem> PropertyGroupFactory::MuzzleFlash3DAppearanceGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    // The cast gives null for a different effect class and also for a null `effect`. The test
    // below thus covers both cases, and `effect` can be dereferenced after it.
    const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect);
    if (!flash)
        throw std::invalid_argument("The effect is not a muzzle flash");
    const BuiltinGroup& table = MuzzleAppearance();
    // Built from the same three parts as in BuildGroup, so the table's rows refer to the effect
    // itself. The texture's rows get a different owner below.
    const RowContext rows(effect->ID(), effect->Properties().get(), Muzzle);
    // Takes only the label and key word from the table. Passing the rows here as well, as
    // TableGroup does, would leave no place to put the texture before them.
    auto group = MakeGroup(rows, table.label, TypePropertyGroup, 4099, table.word);
    // The texture's rows come first, owned where the rest of the editor looks for the texture's
    // owner.
    ParticleTextureGroup(group, flash->Texture(), pyxa::EffectGUID::MuzzleFlash3DEffect)
        ->SetOwnerID(flash->TextureOwnerID());
    // Has to come after the texture call: the order of these two steps is what puts the texture
    // above "Preview" and the rest.
    AppendRows(group, rows, table.rows);
    return group;
}

// No cast is needed here or for the side flares, since their rows reach the effect through its
// property names alone.
std::shared_ptr<TreeItem> PropertyGroupFactory::MuzzleFlash3DCoreFlareGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, Muzzle, MuzzleCoreFlare());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::MuzzleFlash3DSideFlaresGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, Muzzle, MuzzleSideFlares());
}

// From here on, each method is one pairing of context and table. The context has to be the one
// whose macro marked the table's labels; a mix-up would still compile and run, but the texts would
// be looked up under the wrong name.
std::shared_ptr<TreeItem> PropertyGroupFactory::Smoke3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Smoke3DEffectGroupFactory", SmokeGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Smoke3DSmokeGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Smoke3DEffectGroupFactory", SmokeSmoke());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Bonfire3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Bonfire3DEffectGroupFactory", BonfireGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Bonfire3DFireGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Bonfire3DEffectGroupFactory", BonfireFire());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Bonfire3DSmokeGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Bonfire3DEffectGroupFactory", BonfireSmoke());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Bonfire3DEmbersGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Bonfire3DEffectGroupFactory", BonfireEmbers());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::FlameExplosion3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FlameExplosion3DEffectGroupFactory", FlameGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::FlameExplosion3DFireExplosionGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FlameExplosion3DEffectGroupFactory", FlameFireExplosion());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::SciFiShockwave3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "SciFiShockwave3DEffectGroupFactory", ShockwaveGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::SciFiShockwave3DBandGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "SciFiShockwave3DEffectGroupFactory", ShockwaveBand());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::SciFiShockwave3DTrailGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "SciFiShockwave3DEffectGroupFactory", ShockwaveTrail());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::FallingDebris3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FallingDebris3DEffectGroupFactory", DebrisGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::FallingDebris3DDebrisGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FallingDebris3DEffectGroupFactory", DebrisDebris());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::FallingDebris3DDustGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FallingDebris3DEffectGroupFactory", DebrisDust());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Sparks3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Sparks3DEffectGroupFactory", SparksGeneral());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Sparks3DSparksGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Sparks3DEffectGroupFactory", SparksSparks());
}

// Uses the context in which the labels of Cloud are marked.
std::shared_ptr<TreeItem> PropertyGroupFactory::FluffyCloud3DCloudGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "FluffyCloud3DEffectGroupFactory", Cloud());
}

// Passes the same table as the fluffy cloud and differs in the context alone: "Density" is looked
// up under "StormCloud3DEffectGroupFactory" here.
std::shared_ptr<TreeItem> PropertyGroupFactory::StormCloud3DCloudGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "StormCloud3DEffectGroupFactory", Cloud());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Rain3DRainGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "Rain3DEffectGroupFactory", RainRain());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::MissileSmoke3DGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "MissileSmoke3DEffectGroupFactory", MissileGeneral());
}

// Must use MissileSmoke and not SmokeSmoke: both have the label "Smoke" and the key word "smoke",
// but their rows name different properties.
std::shared_ptr<TreeItem> PropertyGroupFactory::MissileSmoke3DSmokeGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    return BuildGroup(effect, "MissileSmoke3DEffectGroupFactory", MissileSmoke());
}

#undef ZD_MUZZLE
#undef ZD_SMOKE
#undef ZD_BONFIRE
#undef ZD_FLAME
#undef ZD_SHOCK
#undef ZD_DEBRIS
#undef ZD_SPARKS
#undef ZD_FLUFFY
#undef ZD_RAIN
#undef ZD_MISSILE

} // namespace kesp::ui::common
