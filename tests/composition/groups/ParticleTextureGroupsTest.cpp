// The rows of a particle texture and of its frame choice, compared with their tables for every
// owner kind and every frame type.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace kivo = kesp::ui::kivo;
namespace pyxa = kesp::pyxa;
using Lines = std::vector<std::string>;
using grouptest::Describe;

namespace {

/// Label, DataType, property key, descriptor, item flags; with the owner's identifier.
std::string Line(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& owner)
{
    // For a property row the expected key is composed from the owner and the property key. A row
    // of another kind has no such rule, so its own key is taken and the comparison below holds
    // trivially.
    const std::string key = row->Kind() == 2111 ? TreeItem::MakePropertyKey(owner, row->PropertyKey()) : row->Key();
    // These expectations report a mismatch and go on, so the text is returned in any case and the
    // caller's list comparison still runs.
    EXPECT_EQ(row->Key(), key) << row->Label().toStdString();
    EXPECT_EQ(row->OwnerID(), owner) << row->Label().toStdString();
    return row->Label().toStdString() + " | " + std::to_string(row->Kind()) + " | " + row->PropertyKey() + " | "
        + Describe(row->Editor()) + " | " + std::to_string(row->ItemFlags());
}

// One owner kind and what it must lead to. `name` becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct OwnerCase {
    const char* name;
    qvtl::QvID kind;
    // The number expected behind "Textures" in the descriptor of the texture row; nothing else in
    // the expected rows depends on the owner kind.
    int textureSet;
};

class TextureGroupTable : public ::testing::TestWithParam<OwnerCase> { };
// GoogleTest finds this overload through the argument's namespace and prints the name in its
// messages instead of the bytes of the structure.
void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

} // namespace

TEST_P(TextureGroupTable, AppendsTheObjectRowThenItsThreeRows)
{
    const OwnerCase& c = GetParam();
    const auto parent = TreeItem::CreateGroupItem(QStringLiteral("Appearance"), 2102, 4099);
    // A row that is already there shows that the factory appends: it must still be at index 0
    // afterwards, with the new rows behind it.
    parent->AppendChild(
        TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QStringLiteral("Before"), "before", boost::any(), 3));
    const auto texture = pyxa::ParticleTexture::Create();
    const auto row = PropertyGroupFactory::ParticleTextureGroup(parent, texture, c.kind);
    ASSERT_EQ(parent->Children().size(), 5u) << "four rows appended after what the parent held";
    EXPECT_EQ(row, parent->Children()[1]) << "the object row is returned";
    EXPECT_EQ(row->ID(), texture->ID());
    EXPECT_EQ(row->Label(), "Particle Texture");
    EXPECT_EQ(row->Kind(), 1710);
    EXPECT_EQ(row->ItemFlags(), 27);
    EXPECT_TRUE(row->Children().empty()) << "its rows are its siblings";
    const Lines expected = {
        "Texture Source | 2111 | source | Choice None=0 Layer=1 Built-In=2 | 3",
        "Source Layer | 2111 | layerID | Layers 07 01 000 | 3",
        "Texture | 2111 | installerIndex | Textures " + std::to_string(c.textureSet) + " | 3",
    };
    Lines built;
    // Index 0 is the row from before the call and 1 is the object row, so the three property rows
    // start at 2. Their owner is the texture, not the parent's object.
    for (std::size_t n = 2; n < parent->Children().size(); ++n)
        built.push_back(Line(parent->Children()[n], texture->ID()));
    EXPECT_EQ(built, expected);
    // The object row is in no view; the three rows are shown in both.
    EXPECT_NE(row->ItemFlags() & TreeItem::ItemHidden, 0);
    for (std::size_t n = 2; n < parent->Children().size(); ++n)
        EXPECT_EQ(parent->Children()[n]->ItemFlags() & TreeItem::ItemHidden, 0);
}

// Of the four kinds only the muzzle flash expects set 1. The generated identifier matches no known
// kind and must fall back to set 0 without failing.
INSTANTIATE_TEST_SUITE_P(Owners, TextureGroupTable,
                         ::testing::Values(OwnerCase{"ParticleSystem", pyxa::EffectGUID::Particle3DEffect, 0},
                                           OwnerCase{"MuzzleFlash", pyxa::EffectGUID::MuzzleFlash3DEffect, 1},
                                           OwnerCase{"Unknown", qvtl::QvID::Generate(), 0},
                                           OwnerCase{"Sparks", pyxa::EffectGUID::Sparks3DEffect, 0}),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

// Every source shows the same three rows with the same choices.
TEST(TextureGroup, TheRowsDoNotDependOnTheSource)
{
    for (int source : {0, 1, 2}) {
        const auto texture = pyxa::ParticleTexture::Create();
        // The source is set before the rows are built, so a factory that left out rows by source
        // would show it in the labels.
        texture->Properties()->SetStaticValue("source", kesp::ledra::PropertyValue(source));
        const auto parent = TreeItem::CreateGroupItem(QStringLiteral("Appearance"), 2102, 4099);
        PropertyGroupFactory::ParticleTextureGroup(parent, texture, pyxa::EffectGUID::Particle3DEffect);
        Lines labels;
        for (const auto& child : parent->Children())
            labels.push_back(child->Label().toStdString());
        EXPECT_EQ(labels, (Lines{"Particle Texture", "Texture Source", "Source Layer", "Texture"})) << source;
        EXPECT_EQ(Describe(parent->Children()[1]->Editor()), "Choice None=0 Layer=1 Built-In=2");
    }
}

namespace {

// A frame type as passed to FrameStrategy::Create, and the complete lines that Line must give for
// its child rows, in order.
struct FrameCase {
    const char* name;
    int type;
    Lines rows;
};

class FrameGroupTable : public ::testing::TestWithParam<FrameCase> { };
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

} // namespace

TEST_P(FrameGroupTable, BuildsTheRowsOfItsType)
{
    const FrameCase& c = GetParam();
    const auto frame = pyxa::FrameStrategy::Create(c.type);
    const auto row = PropertyGroupFactory::TextureFrameGroup(frame);
    ASSERT_TRUE(row);
    // Unlike the texture's rows, which go into a given parent, the frame row is returned on its
    // own and the caller has to place it.
    EXPECT_FALSE(row->Parent());
    EXPECT_EQ(row->ID(), frame->ID());
    EXPECT_EQ(row->Label(), "Frame");
    EXPECT_EQ(row->Kind(), 1711);
    EXPECT_EQ(row->ItemFlags(), 4115);
    Lines built;
    for (const auto& child : row->Children())
        built.push_back(Line(child, frame->ID()));
    EXPECT_EQ(built, c.rows);
    // Each bound comes from the key's range at the time of building.
    for (const auto& child : row->Children())
        if (const auto* e = boost::any_cast<IntegerEditor>(&child->Editor())) {
            const auto range = frame->Properties()->Range(child->PropertyKey());
            EXPECT_EQ(e->minimum, boost::get<int>(range.minimum));
            EXPECT_EQ(e->maximum, boost::get<int>(range.maximum));
            // The display bounds equal the real ones, so the slider covers the whole range and not
            // a narrower part of it.
            EXPECT_EQ(e->displayMinimum, e->minimum);
            EXPECT_EQ(e->displayMaximum, e->maximum);
        }
}

// The smallest values differ within the animated type: a start frame may be 0, but the number of
// frames begins at 1.
INSTANTIATE_TEST_SUITE_P(
    Types, FrameGroupTable,
    ::testing::Values(
        FrameCase{"Single", 0, {"Frame Number | 2111 | frameNumber | Integer 0..100000 '' '' slider | 3"}},
        FrameCase{"Random", 1, {"Seed | 2111 | seed | Unsigned 0..4294967295 '' '' slider | 3"}},
        FrameCase{"Animated",
                  2,
                  {"Start Frame | 2111 | startFrameNumber | Integer 0..100000 '' '' slider | 3",
                   "Number of Frames | 2111 | numberOfFrames | Integer 1..100000 '' '' slider | 3",
                   "Loop | 2111 | loop | Boolean | 3"}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

namespace {

/// A frame choice of a type this build does not know.
class UnknownFrame : public pyxa::FrameStrategy {
public:
    // The base is constructed as type 0 with a null second argument; what the factory has to go by
    // is the overridden Type below.
    UnknownFrame()
        : pyxa::FrameStrategy(0, nullptr)
    {
    }
    // 9 lies outside the types 0, 1 and 2 used above, and the cast passes it on unchecked. The
    // factory must then return the frame row without children rather than fail or return null.
    pyxa::FrameStrategyType Type() const override { return static_cast<pyxa::FrameStrategyType>(9); }
};

} // namespace

TEST(FrameGroup, AnUnknownTypeGivesTheFrameRowAlone)
{
    const auto row = PropertyGroupFactory::TextureFrameGroup(std::make_shared<UnknownFrame>());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Label(), "Frame");
    EXPECT_TRUE(row->Children().empty());
}

TEST(FrameGroup, ARangeOfAnotherKindFailsWithBadGet)
{
    // Type 0 has "frameNumber" as its only row. Replacing that property by a float keeps the key
    // but changes the kind of its range, so reading the bound as an int throws.
    const auto frame = pyxa::FrameStrategy::Create(0);
    frame->Properties()->RemoveProperty("frameNumber");
    frame->Properties()->CreateProperty("frameNumber", kesp::ledra::PropertyValue(0.5f), 0);
    std::shared_ptr<TreeItem> row;
    EXPECT_THROW(row = PropertyGroupFactory::TextureFrameGroup(frame), boost::bad_get);
    EXPECT_FALSE(row);
}

TEST(TextureGroup, LabelsAndOptionsAreTranslatedInTheTextureContext)
{
    // The listed texts cover the object row's label, an option, the frame row's label and a
    // child's label. Texts that are not listed, such as "None" and "Layer", stay as they are.
    grouptest::MarkingTranslator translator({{"ParticleTextureFactory", "Particle Texture"},
                                             {"ParticleTextureFactory", "Built-In"},
                                             {"ParticleTextureFactory", "Frame"},
                                             {"ParticleTextureFactory", "Loop"}});
    QCoreApplication::installTranslator(&translator);
    const auto parent = TreeItem::CreateGroupItem(QStringLiteral("Appearance"), 2102, 4099);
    const auto row =
        PropertyGroupFactory::ParticleTextureGroup(parent, pyxa::ParticleTexture::Create(), qvtl::QvID::Generate());
    EXPECT_EQ(row->Label(), "<Particle Texture>");
    EXPECT_EQ(Describe(parent->Children()[1]->Editor()), "Choice None=0 Layer=1 <Built-In>=2");
    // Type 2 is the one with a loop row, and that row comes last, which is why back() finds it.
    const auto frame = PropertyGroupFactory::TextureFrameGroup(pyxa::FrameStrategy::Create(2));
    EXPECT_EQ(frame->Label(), "<Frame>");
    EXPECT_EQ(frame->Children().back()->Label(), "<Loop>");
    QCoreApplication::removeTranslator(&translator);
}
