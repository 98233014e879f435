// The particle effect's General group and a root emitter's row, compared with their tables.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Effect3DLayerGroupFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace kivo = kesp::ui::kivo;
namespace pyxa = kesp::pyxa;
using kesp::ledra::PropertyValue;
using Lines = std::vector<std::string>;
using grouptest::Describe;

namespace {

/// One line per row, depth first: indentation, label, DataType, key with the owner's identifier
/// text shown as "X", descriptor and flags.
void Dump(const std::shared_ptr<TreeItem>& row, const std::string& id, Lines& lines, int depth = 0)
{
    // The table cannot know an identifier made at run time, so the leading one is replaced: the
    // identifier followed by "_preview" becomes "X_preview", and a bare identifier becomes "X". A
    // key that starts with something else is left whole, so a row keyed to another owner shows up
    // as a mismatch.
    std::string key = row->Key();
    if (key.compare(0, id.size(), id) == 0)
        key = "X" + key.substr(id.size());
    // Two spaces per level make the nesting part of the compared text: a row at depth 2 starts
    // with four spaces, so one hung under the wrong parent fails.
    lines.push_back(std::string(2 * depth, ' ') + row->Label().toStdString() + " | " + std::to_string(row->Kind())
                    + " | " + key + " | " + Describe(row->Editor()) + " | " + std::to_string(row->ItemFlags()));
    for (const auto& child : row->Children())
        Dump(child, id, lines, depth + 1);
}

// The identifier passed must be that of the object the rows belong to, or no key is shortened to
// "X".
Lines Dumped(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& id)
{
    Lines lines;
    Dump(row, id.ToStdString(), lines);
    return lines;
}

// Gives a new effect on each call, so a test may replace its properties without touching
// another's.
std::shared_ptr<kesp::ledra::Abstract3DEffect> ParticleEffect()
{
    return pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles");
}

} // namespace

TEST(ParticleEffectGroups, TheGeneralGroupFollowsItsTable)
{
    const auto effect = ParticleEffect();
    const auto group = PropertyGroupFactory::Particle3DEffectGeneralGroup(effect);
    // The group's key joins the word directly to the identifier, "Xgeneral", while property rows
    // have an underscore between, "X_preview".
    EXPECT_EQ(Dumped(group, effect->ID()),
              (Lines{
                  "General | 2102 | Xgeneral | none | 4099",
                  "  Preview | 2111 | X_preview | Boolean | 3",
                  "  Time Shift | 2111 | X_timeShift | Float '' 's' 1 slider | 3",
                  "  Time Scale | 2111 | X_timeScale | Float '' '%' 1 slider | 3",
              }));
    // Dump prints Key but neither GroupKey nor OwnerID, so those two are checked on their own.
    EXPECT_EQ(group->GroupKey(), effect->ID().ToStdString() + "general");
    EXPECT_EQ(group->OwnerID(), effect->ID());
    for (const auto& row : group->Children()) {
        EXPECT_EQ(row->OwnerID(), effect->ID());
        ASSERT_TRUE(effect->Properties()->HasProperty(row->PropertyKey())) << row->PropertyKey();
        // Preview has a Boolean descriptor and is passed over; the two time rows must carry their
        // property's range unchanged, which the table text does not show.
        if (const auto* e = boost::any_cast<FloatEditor>(&row->Editor())) {
            const auto range = effect->Properties()->Range(row->PropertyKey());
            EXPECT_EQ(e->minimum, boost::get<float>(range.minimum));
            EXPECT_EQ(e->maximum, boost::get<float>(range.maximum));
        }
    }
}

// The 3D effect layer's builder uses it for the particle effect only.
TEST(ParticleEffectGroups, OnlyTheParticleEffectGetsThisGeneralGroup)
{
    const auto particles = Effect3DLayerGroupFactory::EffectGroups(ParticleEffect());
    // Asserted because front() on an empty list is undefined.
    ASSERT_FALSE(particles.empty());
    Lines labels;
    for (const auto& row : particles.front()->Children())
        labels.push_back(row->Label().toStdString());
    EXPECT_EQ(labels, (Lines{"Preview", "Time Shift", "Time Scale"}));

    const auto sparks =
        Effect3DLayerGroupFactory::EffectGroups(pyxa::EffectTypes::Create(pyxa::EffectGUID::Sparks3DEffect, L"Sparks"));
    ASSERT_FALSE(sparks.empty());
    // Only the absence of Time Shift is required, so the sparks effect's own rows may change
    // without failing this test.
    for (const auto& row : sparks.front()->Children())
        EXPECT_NE(row->Label().toStdString(), "Time Shift");
}

TEST(ParticleEffectGroups, ARangeOfAnotherKindFailsWithBadGet)
{
    // These are the two rows with a float descriptor. The property is recreated with the whole
    // number 3, so reading its range as float throws.
    for (const char* key : {"timeShift", "timeScale"}) {
        const auto effect = ParticleEffect();
        effect->Properties()->RemoveProperty(key);
        effect->Properties()->CreateProperty(key, PropertyValue(3), 0);
        std::shared_ptr<TreeItem> group;
        // The builder throws before the assignment happens, so the pointer is still null in the
        // next check.
        EXPECT_THROW(group = PropertyGroupFactory::Particle3DEffectGeneralGroup(effect), boost::bad_get) << key;
        EXPECT_FALSE(group);
    }
}

TEST(RootEmitterRows, GeneralThenTheTwoEmptyGroupsTheModelFills)
{
    const auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    const auto row = PropertyGroupFactory::RootEmitterItem(emitter);
    // The last two groups have no deeper lines after them, which is how the dump shows that they
    // are built without children.
    EXPECT_EQ(Dumped(row, emitter->ID()),
              (Lines{
                  "Root Emitter | 1700 | X | none | 4099",
                  "  General | 2102 | Xgeneral | none | 4099",
                  "    Active | 2111 | X_active | Boolean | 3",
                  "  Particle Systems | 2108 | XparticleSystems | none | 4099",
                  "  Mobile Emitters | 2109 | XfreeEmitters | none | 4099",
              }));
    EXPECT_EQ(row->ID(), emitter->ID());
    const std::string id = emitter->ID().ToStdString();
    // The key words are not the labels: the group labelled "Mobile Emitters" is keyed with
    // "freeEmitters". Code that looks for a group must use the word.
    const Lines words = {"general", "particleSystems", "freeEmitters"};
    // The loop indexes the children by the position of each word, so the counts must agree first.
    ASSERT_EQ(row->Children().size(), words.size());
    for (std::size_t n = 0; n < words.size(); ++n) {
        EXPECT_EQ(row->Children()[n]->GroupKey(), id + words[n]);
        EXPECT_EQ(row->Children()[n]->OwnerID(), emitter->ID());
    }
    // The Active row edits this property, so the emitter has to hold it.
    EXPECT_TRUE(emitter->Properties()->HasProperty("active"));
}

TEST(ParticleEffectGroups, SecondsAndLabelsAreTranslatedAndPercentIsNot)
{
    // "%" is listed so that a translated percent sign would be visible as "<%>".
    grouptest::MarkingTranslator translator({{"Particle3DEffectGroupFactory", "s"},
                                             {"Particle3DEffectGroupFactory", "%"},
                                             {"Particle3DEffectGroupFactory", "Root Emitter"},
                                             {"Particle3DEffectGroupFactory", "Mobile Emitters"}});
    QCoreApplication::installTranslator(&translator);
    const auto group = PropertyGroupFactory::Particle3DEffectGeneralGroup(ParticleEffect());
    // Taken by position: index 1 is Time Shift, in seconds, and index 2 is Time Scale, in percent.
    EXPECT_EQ(boost::any_cast<FloatEditor>(group->Children()[1]->Editor()).suffix, "<s>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(group->Children()[2]->Editor()).suffix, "%");
    // The emitter is given a name of its own, "Named", so a label taken from it would differ from
    // the marked text.
    const auto emitter = PropertyGroupFactory::RootEmitterItem(pyxa::RootEmitterSystem::Create(L"Named"));
    EXPECT_EQ(emitter->Label(), "<Root Emitter>") << "the fixed text, not the emitter's name";
    EXPECT_EQ(emitter->Children().back()->Label(), "<Mobile Emitters>");
    // Without this, tests that run later in the process could read marked labels.
    QCoreApplication::removeTranslator(&translator);
}
