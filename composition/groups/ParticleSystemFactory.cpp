/*
 * Builds the rows of particle systems and mobile emitters, which share the same five groups.
 * Particle3DGeneralGroup and FreeEmitterItem each create the object's row and pass it to
 * AppendSystemGroups, which walks the list from SystemGroups and fills one group at a time. A
 * mobile emitter swaps in its own "General" table and puts a "Particle Systems" group first. The
 * texture's rows come from ParticleTextureGroup and are placed inside "Appearance".
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"

#include <QCoreApplication>

#include <vector>

namespace kesp::ui::common {

namespace {

// The same context string as ZD_LABEL marks its texts with. The two must change together, or the
// labels are no longer found in the translations.
constexpr const char* Context = "Particle3DEffectGroupFactory";

// Marks a literal for extraction and yields it unchanged; the translation itself happens later,
// through a row context. Only usable up to the #undef below.
#define ZD_LABEL(text) QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", text)

// Takes the editor's range from the property named by the key, so "acceleration" and
// "accelerationVariation" can have different limits. The context must hold a property manager,
// which is dereferenced here.
boost::any VectorDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeVector3DEditor(context.properties->Range(key));
}

boost::any ColorChannelDescriptor(const RowContext&, const char*) { return kivo::ColorChannelEditor{}; }

// These codes start at 0, unlike the lists of a light layer, which start at 1: Birth Color carries
// 1 here.
boost::any ColorSourceDescriptor(const RowContext& context, const char*)
{
    return ChoiceOf(context,
                    {{ZD_LABEL("Texture Color"), 0}, {ZD_LABEL("Birth Color"), 1}, {ZD_LABEL("Current Color"), 2}});
}

// Uses the same numbering as ColorSourceDescriptor, texture 0, birth 1 and current 2, but belongs
// to the separate property "applyAlpha".
boost::any AlphaSourceDescriptor(const RowContext& context, const char*)
{
    return ChoiceOf(context,
                    {{ZD_LABEL("Texture Alpha"), 0}, {ZD_LABEL("Birth Alpha"), 1}, {ZD_LABEL("Current Alpha"), 2}});
}

using R = RowEntry;

// Besides its use for particle systems, this table is copied into the mobile emitter's, and its
// address is how AppendSystemGroups recognises the "General" group. Replacing it by a copy in
// SystemGroups would break that test.
const std::vector<RowEntry> GeneralRows = {
    {ZD_LABEL("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Affected by Deflectors"), R::Property, "isDeflected", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Affected by Forces"), R::Property, "isForced", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3},
    {ZD_LABEL("Particles Per Second"), R::Property, "particlesPerSecond", 0, PlainFloatDescriptor, 3},
    {ZD_LABEL("Emitter Attachment"), R::Property, "attachStrength", 0, PercentDescriptor, 3},
    {ZD_LABEL("Velocity From Emitter"), R::Property, "velocityFromMotion", 0, PercentDescriptor, 3},
};

const std::vector<RowEntry> AppearanceRows = {
    {ZD_LABEL("Billboard"), R::Property, "billboard", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Align to Motion"), R::Property, "alignToMotion", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Intersect Layers"), R::Property, "splittable", 0, BooleanDescriptor, 3},
    {ZD_LABEL("Soften Intersections"), R::Property, "intersectSoften", 0, PercentDescriptor, 3},
    {ZD_LABEL("Soften Glancing Angle"), R::Property, "glancingAngleSoften", 0, PercentDescriptor, 3},
    {ZD_LABEL("Texture Angle"), R::Property, "angle", 0, AngleDescriptor, 3},
    {ZD_LABEL("Texture Angle Per Second"), R::Property, "spin", 0, AngleDescriptor, 3},
    {ZD_LABEL("Blend"), R::Property, "blend", 0, BlendDescriptor, 3},
    {ZD_LABEL("Color Source"), R::Property, "applyColor", 0, ColorSourceDescriptor, 3},
    {ZD_LABEL("Alpha Source"), R::Property, "applyAlpha", 0, AlphaSourceDescriptor, 3},
    {ZD_LABEL("Alpha Boost"), R::Property, "alphaBoost", 0, PlainFloatDescriptor, 3},
    {ZD_LABEL("Color"), R::Property, "color", 0, ColorDescriptor, 3},
    {ZD_LABEL("Alpha"), R::Property, "alpha", 0, ColorChannelDescriptor, 3},
};

// The labels repeat those of AppearanceRows, and only the keys tell the rows apart: "angle" there,
// "angleVariation" here. Variations of color and alpha are edited as percentages, not with the
// color or channel editor.
const std::vector<RowEntry> AppearanceVariationRows = {
    {ZD_LABEL("Texture Angle"), R::Property, "angleVariation", 0, AngleDescriptor, 3},
    {ZD_LABEL("Texture Angle Per Second"), R::Property, "spinVariation", 0, AngleDescriptor, 3},
    {ZD_LABEL("Color"), R::Property, "colorVariation", 0, PercentDescriptor, 3},
    {ZD_LABEL("Alpha"), R::Property, "alphaVariation", 0, PercentDescriptor, 3},
};

// The movement rows with the keys of the movement group or of its variation.
std::vector<RowEntry> MovementRows(bool variation)
{
    // Picks one of two complete keys. With variation true, key("life", "lifeVariation") gives
    // "lifeVariation". Both are written out because the axis letter stays last, as in
    // "orientationX" and "orientationVariationX", so appending a suffix would produce a wrong key.
    const auto key = [variation](const char* plain, const char* varied) { return variation ? varied : plain; };
    return {
        {ZD_LABEL("Life"), R::Property, key("life", "lifeVariation"), 0, SecondsDescriptor, 3},
        {ZD_LABEL("Scale"), R::Property, key("scale", "scaleVariation"), 0, PercentDescriptor, 3},
        {ZD_LABEL("Speed"), R::Property, key("speed", "speedVariation"), 0, PlainFloatDescriptor, 3},
        {ZD_LABEL("Acceleration"), R::Property, key("acceleration", "accelerationVariation"), 0, VectorDescriptor, 3},
        {ZD_LABEL("Center of Mass"), R::Property, key("centerOfMass", "centerOfMassVariation"), 0, Point3DDescriptor,
         3},
        {ZD_LABEL("Rotation (X)"), R::Property, key("orientationX", "orientationVariationX"), 0, AngleDescriptor, 3},
        {ZD_LABEL("Rotation (Y)"), R::Property, key("orientationY", "orientationVariationY"), 0, AngleDescriptor, 3},
        {ZD_LABEL("Rotation (Z)"), R::Property, key("orientationZ", "orientationVariationZ"), 0, AngleDescriptor, 3},
        {ZD_LABEL("Rotation Per Second (X)"), R::Property, key("orientationSpeedX", "orientationSpeedVariationX"), 0,
         AngleDescriptor, 3},
        {ZD_LABEL("Rotation Per Second (Y)"), R::Property, key("orientationSpeedY", "orientationSpeedVariationY"), 0,
         AngleDescriptor, 3},
        {ZD_LABEL("Rotation Per Second (Z)"), R::Property, key("orientationSpeedZ", "orientationSpeedVariationZ"), 0,
         AngleDescriptor, 3},
        {ZD_LABEL("Mass"), R::Property, key("mass", "massVariation"), 0, PlainFloatDescriptor, 3},
        {ZD_LABEL("Bounce"), R::Property, key("bounce", "bounceVariation"), 0, PercentDescriptor, 3},
        {ZD_LABEL("Friction"), R::Property, key("friction", "frictionVariation"), 0, PercentDescriptor, 3},
    };
}

// Codes 0 to 3 for the event that the property "freeEmitterActivationEvent" selects; Deflector,
// the last, is 3.
boost::any ActivationDescriptor(const RowContext& context, const char*)
{
    return ChoiceOf(
        context, {{ZD_LABEL("Birth"), 0}, {ZD_LABEL("Death"), 1}, {ZD_LABEL("Force"), 2}, {ZD_LABEL("Deflector"), 3}});
}

// A mobile emitter's "General": its event rows around the particle system's.
const std::vector<RowEntry>& FreeEmitterGeneralRows()
{
    // The lambda runs once, on the first call, and copies the shared rows: 2 event rows, 7 from
    // GeneralRows and 1 for alignment make 10. A row added to GeneralRows therefore appears for
    // mobile emitters as well.
    static const std::vector<RowEntry> rows = [] {
        std::vector<RowEntry> all = {
            {ZD_LABEL("Activation Event"), R::Property, "freeEmitterActivationEvent", 0, ActivationDescriptor, 3},
            {ZD_LABEL("Deactivate After Event"), R::Property, "freeEmitterDeactivate", 0, BooleanDescriptor, 3},
        };
        all.insert(all.end(), GeneralRows.begin(), GeneralRows.end());
        all.push_back(
            {ZD_LABEL("Align Mobile Emitter to Motion"), R::Property, "alignToFreeEmitter", 0, BooleanDescriptor, 3});
        return all;
    }();
    return rows;
}

// Holds a reference to its table, not a copy. The table must outlive the entry, and its address
// remains usable as an identity.
struct SystemGroup {
    const char* label;
    const char* word;
    const std::vector<RowEntry>& rows;
    /// The texture's rows come first in this group.
    bool texture;
};

const std::vector<SystemGroup>& SystemGroups()
{
    // The movement tables are static because the list below keeps references to them; as plain
    // locals they would be gone after the first call. They must also be declared before the list
    // that refers to them.
    static const std::vector<RowEntry> movement = MovementRows(false);
    static const std::vector<RowEntry> movementVariation = MovementRows(true);
    // The order here is the order of the groups below the object's row. Only "Appearance" sets the
    // texture flag.
    static const std::vector<SystemGroup> groups = {
        {ZD_LABEL("General"), "general", GeneralRows, false},
        {ZD_LABEL("Appearance"), "appearance", AppearanceRows, true},
        {ZD_LABEL("Appearance Variation"), "appearanceVariation", AppearanceVariationRows, false},
        {ZD_LABEL("Movement"), "movement", movement, false},
        {ZD_LABEL("Movement Variation"), "movementVariation", movementVariation, false},
    };
    return groups;
}

#undef ZD_LABEL

} // namespace

namespace {

// The five groups of a particle system, or of a mobile emitter with its own "General" rows,
// appended to `row`; the texture's rows come first in "Appearance", owned by `row`'s object.
void AppendSystemGroups(const std::shared_ptr<TreeItem>& row, const RowContext& context,
                        const std::shared_ptr<pyxa::ParticleTexture>& texture,
                        const std::vector<RowEntry>* generalRows = nullptr)
{
    for (const SystemGroup& group : SystemGroups()) {
        // The group's word, such as "movement", goes in with the object's context, so the five
        // groups of one object differ by it.
        auto groupRow = MakeGroup(context, group.label, TypePropertyGroup, 4099, group.word);
        row->AppendChild(groupRow);
        // Without a texture the group simply starts with its own rows. With one,
        // ParticleTextureGroup appends to the group and returns the texture's row, whose owner is
        // then set to the system or emitter. This has to run before AppendRows for the texture to
        // come first.
        if (group.texture && texture)
            PropertyGroupFactory::ParticleTextureGroup(groupRow, texture, pyxa::EffectGUID::Particle3DEffect)
                ->SetOwnerID(context.id);
        // Compares addresses, not contents: only the entry that refers to GeneralRows is replaced,
        // and only if the caller passed a table. For a mobile emitter "General" thus gets 10
        // entries instead of 7, while the other four groups stay the same.
        AppendRows(groupRow, context, generalRows && &group.rows == &GeneralRows ? *generalRows : group.rows);
    }
}

} // namespace

std::shared_ptr<TreeItem> PropertyGroupFactory::Particle3DGeneralGroup(
    const std::shared_ptr<pyxa::ParticleSystem>& system)
{
    const RowContext context(system->ID(), system->Properties().get(), Context);
    // The system's own name, as stored.
    auto row =
        TreeItem::CreateObjectItem(system->ID(), QString::fromStdWString(system->Name()), TypeParticleSystem, 4099);
    // No table is passed for "General", so the default null pointer keeps GeneralRows.
    AppendSystemGroups(row, context, system->Texture());
    return row;
}

// The emitter must not be null. Its label is a translated fixed text, whereas a particle system
// shows its stored name.
std::shared_ptr<TreeItem> PropertyGroupFactory::FreeEmitterItem(const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter)
{
    const RowContext context(emitter->ID(), emitter->Properties().get(), Context);
    auto row = TreeItem::CreateObjectItem(
        emitter->ID(), context.Translate(QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Free Emitter")),
        TypeMobileEmitter, 4099);
    // Filled by the composition model.
    row->AppendChild(MakeGroup(context, QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Particle Systems"),
                               TypeParticleSystemsGroup, 4099, "particleSystems"));
    // Called after the "Particle Systems" group is appended, so that group stays first and the
    // five shared ones follow.
    AppendSystemGroups(row, context, emitter->Texture(), &FreeEmitterGeneralRows());
    return row;
}

} // namespace kesp::ui::common
