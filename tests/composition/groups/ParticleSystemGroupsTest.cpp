// A particle system's row and its five groups, compared with their tables; every key is a
// property of the system with the range kind its descriptor reads.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <map>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace pyxa = kesp::pyxa;
using grouptest::Describe;
using kesp::ledra::PropertyValue;
using Lines = std::vector<std::string>;

namespace {

// F, P and S are the expected texts of the float rows and differ only in the second quoted field,
// the suffix: empty, a percent sign or "s" for seconds. The rest of the text has to match what
// Describe returns character for character, since these strings go into the comparison whole.
const std::string F = "Float '' '' 1 slider";
const std::string P = "Float '' '%' 1 slider";
const std::string S = "Float '' 's' 1 slider";

/// Label, key, descriptor of each row.
using Table = std::vector<std::vector<std::string>>;

// Both movement groups share fourteen labels and descriptors, so one table serves them and
// `variation` only picks the property key. A row added to one group and not the other can no
// longer be expressed here.
Table Movement(bool variation)
{
    // Both spellings are passed because the varied key can't be derived by one rule: "life"
    // becomes "lifeVariation", but "orientationX" becomes "orientationVariationX", with the axis
    // kept last.
    const auto k = [variation](const std::string& plain, const std::string& varied) {
        return variation ? varied : plain;
    };
    // "Angle*" and "other" are the shortened forms that Kind returns, not texts of Describe. The
    // remaining descriptors pass through Kind unchanged and are compared in full.
    return {
        {"Life", k("life", "lifeVariation"), S},
        {"Scale", k("scale", "scaleVariation"), P},
        {"Speed", k("speed", "speedVariation"), F},
        {"Acceleration", k("acceleration", "accelerationVariation"), "other"},
        {"Center of Mass", k("centerOfMass", "centerOfMassVariation"), "Point3D z"},
        {"Rotation (X)", k("orientationX", "orientationVariationX"), "Angle*"},
        {"Rotation (Y)", k("orientationY", "orientationVariationY"), "Angle*"},
        {"Rotation (Z)", k("orientationZ", "orientationVariationZ"), "Angle*"},
        {"Rotation Per Second (X)", k("orientationSpeedX", "orientationSpeedVariationX"), "Angle*"},
        {"Rotation Per Second (Y)", k("orientationSpeedY", "orientationSpeedVariationY"), "Angle*"},
        {"Rotation Per Second (Z)", k("orientationSpeedZ", "orientationSpeedVariationZ"), "Angle*"},
        {"Mass", k("mass", "massVariation"), F},
        {"Bounce", k("bounce", "bounceVariation"), P},
        {"Friction", k("friction", "frictionVariation"), P},
    };
}

// The order is part of the expectation: the first test walks these entries and the row's children
// with the same index. Each word is also the tail of the group's key, behind the system's
// identifier.
const std::vector<std::pair<std::string, Table>>& Groups()
{
    // The list is built on the first call, which comes from a running test, so F, P and S already
    // hold their texts when they are copied into it.
    static const std::vector<std::pair<std::string, Table>> groups = {
        {"general",
         {{"Active", "active", "Boolean"},
          {"Affected by Deflectors", "isDeflected", "Boolean"},
          {"Affected by Forces", "isForced", "Boolean"},
          {"Seed", "seed", "Unsigned*"},
          {"Particles Per Second", "particlesPerSecond", F},
          {"Emitter Attachment", "attachStrength", P},
          {"Velocity From Emitter", "velocityFromMotion", P}}},
        {"appearance",
         {{"Billboard", "billboard", "Boolean"},
          {"Align to Motion", "alignToMotion", "Boolean"},
          {"Intersect Layers", "splittable", "Boolean"},
          {"Soften Intersections", "intersectSoften", P},
          {"Soften Glancing Angle", "glancingAngleSoften", P},
          {"Texture Angle", "angle", "Angle*"},
          {"Texture Angle Per Second", "spin", "Angle*"},
          {"Blend", "blend", "Choice Normal=0 Add=2 Multiply=9"},
          {"Color Source", "applyColor", "Choice Texture Color=0 Birth Color=1 Current Color=2"},
          {"Alpha Source", "applyAlpha", "Choice Texture Alpha=0 Birth Alpha=1 Current Alpha=2"},
          {"Alpha Boost", "alphaBoost", F},
          {"Color", "color", "Color 000"},
          {"Alpha", "alpha", "other"}}},
        {"appearanceVariation",
         {{"Texture Angle", "angleVariation", "Angle*"},
          {"Texture Angle Per Second", "spinVariation", "Angle*"},
          {"Color", "colorVariation", P},
          {"Alpha", "alphaVariation", P}}},
        {"movement", Movement(false)},
        {"movementVariation", Movement(true)},
    };
    return groups;
}

// Angles and unsigned rows are compared by kind; their bounds are checked against the ranges.
std::string Kind(const std::string& described)
{
    // A text that starts with one of the prefixes loses everything behind it, so an angle row
    // yields "Angle*" whatever its bounds are, and "other" stays the bare word. No prefix is the
    // start of another, so their order here doesn't matter.
    for (const char* prefix : {"Angle", "Unsigned", "other"})
        if (described.compare(0, std::string(prefix).size(), prefix) == 0)
            return std::string(prefix) + (std::string(prefix) == "other" ? "" : "*");
    // Float, Boolean, Choice, Point3D and Color texts arrive here and keep every detail, so a
    // changed suffix or option number shows up as a mismatch.
    return described;
}

} // namespace

TEST(ParticleSystemRows, FiveGroupsInOrderWithTheirTables)
{
    // The accented letter makes the label check cover a name outside ASCII on its way from the
    // wide string to the row's QString.
    const auto system = pyxa::ParticleSystem::Create(L"Sparks \u00c9mis");
    const auto row = PropertyGroupFactory::Particle3DGeneralGroup(system);
    EXPECT_EQ(row->Label(), QString::fromStdWString(L"Sparks \u00c9mis")) << "the name as stored";
    EXPECT_EQ(row->Kind(), 1703);
    EXPECT_EQ(row->ItemFlags(), 4099);
    EXPECT_EQ(row->ID(), system->ID());
    const std::string id = system->ID().ToStdString();
    const Lines labels = {"General", "Appearance", "Appearance Variation", "Movement", "Movement Variation"};
    // This has to stop the test on a mismatch, because the loop below indexes the children with
    // the positions of `labels`.
    ASSERT_EQ(row->Children().size(), labels.size());
    const auto& properties = *system->Properties();
    for (std::size_t g = 0; g < labels.size(); ++g) {
        const auto& group = row->Children()[g];
        const auto& [word, table] = Groups()[g];
        EXPECT_EQ(group->Label().toStdString(), labels[g]);
        EXPECT_EQ(group->Kind(), 2102);
        EXPECT_EQ(group->ItemFlags(), 4099);
        // A group's key joins identifier and word directly, while the key of a property row,
        // checked further down, puts an underscore between identifier and property key.
        EXPECT_EQ(group->GroupKey(), id + word);
        EXPECT_EQ(group->OwnerID(), system->ID());
        // Index of the first row that belongs to the table. It stays 0 except in the appearance
        // group, where the texture's rows come before the system's own.
        std::size_t first = 0;
        if (word == "appearance") {
            // The texture's rows first: its hidden object row, owned by the system, and its three.
            ASSERT_GE(group->Children().size(), 4u);
            EXPECT_EQ(group->Children()[0]->ID(), system->Texture()->ID());
            EXPECT_EQ(group->Children()[0]->OwnerID(), system->ID());
            EXPECT_EQ(group->Children()[0]->ItemFlags(), 27);
            EXPECT_EQ(group->Children()[3]->PropertyKey(), "installerIndex");
            // Index 0 is the object row and 1 to 3 are its property rows, the last being
            // "installerIndex", so the table's first entry, "Billboard", is compared with index 4.
            first = 4;
        }
        Lines built, expected;
        for (std::size_t n = first; n < group->Children().size(); ++n) {
            const auto& property = group->Children()[n];
            // One line holds all that is compared for a row. The seed row, for example, gives
            // "Seed | seed | Unsigned* | 3 | 2111", with the item flags and the row kind at the
            // end.
            built.push_back(property->Label().toStdString() + " | " + property->PropertyKey() + " | "
                            + Kind(Describe(property->Editor())) + " | " + std::to_string(property->ItemFlags()) + " | "
                            + std::to_string(property->Kind()));
            EXPECT_EQ(property->Key(), id + "_" + property->PropertyKey());
            // The table can't catch a key that is misspelt in the same way here and in the
            // factory; asking the system itself for the property does.
            EXPECT_TRUE(properties.HasProperty(property->PropertyKey())) << property->PropertyKey();
        }
        for (const auto& entry : table)
            expected.push_back(entry[0] + " | " + entry[1] + " | " + entry[2] + " | 3 | 2111");
        // Comparing the complete lists catches a missing, an extra and a misplaced row alike, and
        // `word` tells which group differs.
        EXPECT_EQ(built, expected) << word;
    }
    EXPECT_EQ(row->Children()[1]->Children()[4]->Label(), "Billboard") << "after the texture's rows";
}

// Every range-reading row carries its range unchanged, and a range of another kind fails the
// factory with boost::bad_get.
TEST(ParticleSystemRows, DescriptorsCarryTheirRangesAndAWrongKindFails)
{
    // The test works in two passes: the first collects the key of each row whose editor takes a
    // range, the second spoils those properties one at a time and expects the factory to throw.
    const auto system = pyxa::ParticleSystem::Create(L"System");
    const auto row = PropertyGroupFactory::Particle3DGeneralGroup(system);
    const auto& properties = *system->Properties();
    std::vector<std::string> ranged;
    for (const auto& group : row->Children())
        for (const auto& property : group->Children()) {
            // Both conditions are needed to leave out the texture. Its object row is owned by the
            // system but has another kind, and its three property rows have kind 2111 but are
            // owned by the texture.
            if (property->Kind() != 2111 || property->OwnerID() != system->ID())
                continue;
            const boost::any& editor = property->Editor();
            const std::string& key = property->PropertyKey();
            // Given a pointer, any_cast returns null for another type instead of throwing, so the
            // chain can try one editor type after the other.
            if (const auto* e = boost::any_cast<FloatEditor>(&editor)) {
                EXPECT_EQ(e->maximum, boost::get<float>(properties.Range(key).maximum)) << key;
                ranged.push_back(key);
            } else if (const auto* e = boost::any_cast<AngleEditor>(&editor)) {
                EXPECT_EQ(e->maximum, boost::get<float>(properties.Range(key).maximum)) << key;
                // An angle row shows turns once its range reaches a full circle: a maximum of 360
                // expects true, a maximum of 359 expects false.
                EXPECT_EQ(e->showTurns, e->maximum >= 360.0f) << key;
                ranged.push_back(key);
            } else if (const auto* e = boost::any_cast<UnsignedIntegerEditor>(&editor)) {
                EXPECT_EQ(e->maximum, boost::get<unsigned int>(properties.Range(key).maximum)) << key;
                ranged.push_back(key);
            } else if (boost::any_cast<Vector3DEditor>(&editor) || boost::any_cast<Point3DEditor>(&editor)) {
                // Vector and point rows are only collected here. Their bounds are not compared,
                // but the second pass still covers their keys.
                ranged.push_back(key);
            }
        }
    // The tables account for the number: four rows in General, five in Appearance, four in its
    // variation and fourteen in each movement group, 4 + 5 + 4 + 28 = 41. Without this check a
    // changed editor type would quietly shorten the list and the loop below would test less.
    EXPECT_EQ(ranged.size(), 41u);
    for (const std::string& key : ranged) {
        // A new system for each key keeps one property wrong at a time, so the exception can be
        // traced to the key in the message.
        const auto broken = pyxa::ParticleSystem::Create(L"Broken");
        broken->Properties()->RemoveProperty(key);
        // The property comes back under the same key with a boolean value. The factory therefore
        // finds the key, and what fails is reading its range as a number, a vector or a point.
        broken->Properties()->CreateProperty(key, PropertyValue(false), 0);
        std::shared_ptr<TreeItem> built;
        EXPECT_THROW(built = PropertyGroupFactory::Particle3DGeneralGroup(broken), boost::bad_get) << key;
        // `built` is declared outside the statement so that it can be read after the throw: the
        // assignment never took place, and no partly built row reaches the caller.
        EXPECT_FALSE(built);
    }
}

TEST(ParticleSystemRows, TwoSystemsGiveDifferentGroupKeys)
{
    // Group keys begin with the system's identifier, so groups with the same word still differ
    // between two systems.
    const auto a = PropertyGroupFactory::Particle3DGeneralGroup(pyxa::ParticleSystem::Create(L"A"));
    const auto b = PropertyGroupFactory::Particle3DGeneralGroup(pyxa::ParticleSystem::Create(L"B"));
    for (std::size_t g = 0; g < a->Children().size(); ++g)
        EXPECT_NE(a->Children()[g]->GroupKey(), b->Children()[g]->GroupKey());
    // The key is the 36 characters of the identifier's text followed by the word. For the last
    // group that makes 36 + 17 = 53, with no separator between them.
    EXPECT_EQ(a->Children().back()->GroupKey().size(), 36u + std::string("movementVariation").size());
}

TEST(ParticleSystemRows, LifeShowsTheTranslatedSecondsAndPercentStaysPlain)
{
    // The translator answers for the listed pairs of context and text and puts angle brackets
    // around the text. "%" is listed on purpose: it would come back as "<%>" if the factory had it
    // translated.
    grouptest::MarkingTranslator translator({{"Particle3DEffectGroupFactory", "s"},
                                             {"Particle3DEffectGroupFactory", "%"},
                                             {"Particle3DEffectGroupFactory", "Multiply"}});
    // The suffixes and option names are stored in the editors while the row is built, so the
    // translator has to be installed before the factory call.
    QCoreApplication::installTranslator(&translator);
    const auto row = PropertyGroupFactory::Particle3DGeneralGroup(pyxa::ParticleSystem::Create(L"System"));
    const auto find = [&](const char* key) { return TreeItem::FindByKey(row, key); };
    EXPECT_EQ(boost::any_cast<FloatEditor>(find("life")->Editor()).suffix, "<s>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(find("lifeVariation")->Editor()).suffix, "<s>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(find("bounce")->Editor()).suffix, "%");
    // Only "Multiply" is listed for the translator, so "Normal" and "Add" keep their source text
    // although they belong to the same choice.
    EXPECT_EQ(Describe(find("blend")->Editor()), "Choice Normal=0 Add=2 <Multiply>=9");
    // An installed translator applies to the whole application; removing it keeps the brackets out
    // of the labels that later tests compare.
    QCoreApplication::removeTranslator(&translator);
}

// A mobile emitter shows a particle system's groups after its own empty "Particle Systems"
// group, with its activation rows around the system's "General" rows.
TEST(FreeEmitterRows, ParticleSystemsFirstThenTheSystemsGroupsWithItsOwnGeneralRows)
{
    const auto emitter = pyxa::FreeEmitterSystem::Create(L"Mobile");
    const auto row = PropertyGroupFactory::FreeEmitterItem(emitter);
    EXPECT_EQ(row->Label(), "Free Emitter");
    EXPECT_EQ(row->Kind(), 1712);
    EXPECT_EQ(row->ItemFlags(), 4099);
    const std::string id = emitter->ID().ToStdString();
    Lines groups;
    // Cutting off the identifier leaves the fixed word of the key, so the expected lines can be
    // written without the emitter's generated identifier.
    for (const auto& group : row->Children())
        groups.push_back(group->Label().toStdString() + " " + std::to_string(group->Kind()) + " "
                         + group->GroupKey().substr(id.size()));
    EXPECT_EQ(groups,
              (Lines{"Particle Systems 2108 particleSystems", "General 2102 general", "Appearance 2102 appearance",
                     "Appearance Variation 2102 appearanceVariation", "Movement 2102 movement",
                     "Movement Variation 2102 movementVariation"}));
    EXPECT_TRUE(row->Children()[0]->Children().empty());

    Lines general;
    for (const auto& property : row->Children()[1]->Children())
        general.push_back(property->PropertyKey());
    // The seven keys from "active" to "velocityFromMotion" are those of the "general" table in the
    // same order. The emitter puts its two activation rows before them and "alignToFreeEmitter"
    // after them.
    EXPECT_EQ(general,
              (Lines{"freeEmitterActivationEvent", "freeEmitterDeactivate", "active", "isDeflected", "isForced", "seed",
                     "particlesPerSecond", "attachStrength", "velocityFromMotion", "alignToFreeEmitter"}));
    EXPECT_EQ(Describe(row->Children()[1]->Children()[0]->Editor()), "Choice Birth=0 Death=1 Force=2 Deflector=3");

    // The texture's rows first in Appearance, its object row owned by the emitter; then the
    // system's thirteen rows, and the other groups as a system's.
    const auto& appearance = row->Children()[2];
    // Four rows for the texture and thirteen for the system. The test stops here on a mismatch
    // because fixed indexes are read next.
    ASSERT_EQ(appearance->Children().size(), 4u + 13u);
    EXPECT_EQ(appearance->Children()[0]->ID(), emitter->Texture()->ID());
    EXPECT_EQ(appearance->Children()[0]->OwnerID(), emitter->ID());
    EXPECT_EQ(appearance->Children()[4]->Label(), "Billboard");
    EXPECT_EQ(Describe(TreeItem::FindByKey(appearance, "blend")->Editor()), "Choice Normal=0 Add=2 Multiply=9");
    // Four and twice fourteen are the lengths of the "appearanceVariation", "movement" and
    // "movementVariation" tables.
    EXPECT_EQ(row->Children()[3]->Children().size(), 4u);
    EXPECT_EQ(row->Children()[4]->Children().size(), 14u);
    EXPECT_EQ(row->Children()[5]->Children().size(), 14u);
    // Each property row that names the emitter as owner must lead to a property the emitter has.
    // The texture's rows carry the texture's identifier and are passed over.
    for (const auto& group : row->Children())
        for (const auto& property : group->Children())
            if (property->Kind() == 2111 && property->OwnerID() == emitter->ID()) {
                EXPECT_TRUE(emitter->Properties()->HasProperty(property->PropertyKey())) << property->PropertyKey();
            }
}
