// The rows of a particle effect's deflectors and forces, compared with their tables for every
// shape and type.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace pyxa = kesp::pyxa;
using grouptest::Describe;
using kesp::ledra::PropertyManager;
using kesp::ledra::PropertyValue;
using Lines = std::vector<std::string>;

namespace {

Lines Rows(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& id)
{
    return grouptest::PropertyRowLines(row->Children(), id);
}

const std::string Px = "Float '' 'px' 1 slider";
const std::string Percent = "Float '' '%' 1 slider";

const Lines Cuboid = {
    "Mask | mask | Boolean | 3",
    "Position | position | Point3D z | 3",
    "Orientation | orientation | Orientation | 3",
    "Rotation (X) | rotationX | Angle turns | 3",
    "Rotation (Y) | rotationY | Angle turns | 3",
    "Rotation (Z) | rotationZ | Angle turns | 3",
    "Scale | scale | Linked scaleLinked 3D | 3",
    "Scale Linked | scaleLinked | Boolean | 11",
    "Width | width | " + Px + " | 3",
    "Height | height | " + Px + " | 3",
    "Depth | depth | " + Px + " | 3",
};

/// One part of a deflector or a force: how it is made, how its row is built, and what the row
/// holds.
struct PartCase {
    const char* name;
    std::function<std::shared_ptr<pyxa::ParticlePart>()> make;
    std::function<std::shared_ptr<TreeItem>(const std::shared_ptr<pyxa::ParticlePart>&)> build;
    std::string label;
    int dataType;
    Lines rows;
};
void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

template <typename Part>
PartCase Case(const char* name, int type, std::shared_ptr<TreeItem> (*factory)(const std::shared_ptr<Part>&),
              const char* label, int dataType, Lines rows)
{
    return {name,
            [type] { return Part::Create(type); },
            [factory](const std::shared_ptr<pyxa::ParticlePart>& part) {
                return factory(std::static_pointer_cast<Part>(part));
            },
            label,
            dataType,
            std::move(rows)};
}

std::vector<PartCase> PartCases()
{
    using F = PropertyGroupFactory;
    const std::string strength = "Strength | strength | " + Percent + " | 3";
    return {
        Case<pyxa::DeflectorShape>("DeflectorCuboid", 0, &F::DeflectorShapeGroup, "Shape", 1800, Cuboid),
        Case<pyxa::DeflectorShape>("DeflectorLayer", 1, &F::DeflectorShapeGroup, "Shape", 1800,
                                   {"Mask | mask | Boolean | 3", "Source Layer | layerID | Layers 046 01 000 | 3",
                                    "Infinite Plane | infinite | Boolean | 3"}),
        Case<pyxa::ForceShape>("ForceGlobal", 0, &F::ForceShapeGroup, "Shape", 1801,
                               {"Center | center | Point3D z | 3"}),
        Case<pyxa::ForceShape>("ForceCuboid", 1, &F::ForceShapeGroup, "Shape", 1801, Cuboid),
        Case<pyxa::ForceStrategy>(
            "Direction", 0, &F::ForceTypeGroup, "Type", 1802,
            {"Orientation | orientation | Orientation | 3", "Rotation (X) | rotationX | Angle turns | 3",
             "Rotation (Y) | rotationY | Angle turns | 3", "Rotation (Z) | rotationZ | Angle turns | 3", strength}),
        Case<pyxa::ForceStrategy>("Attraction", 1, &F::ForceTypeGroup, "Type", 1802, {strength}),
        Case<pyxa::ForceStrategy>("Detraction", 2, &F::ForceTypeGroup, "Type", 1802, {strength}),
        Case<pyxa::ForceStrategy>(
            "Turbulence", 3, &F::ForceTypeGroup, "Type", 1802,
            {"Smooth | smooth | " + Percent + " | 3", "Seed | seed | Unsigned '' '' slider | 3", strength}),
    };
}

class PartTable : public ::testing::TestWithParam<PartCase> { };

/// Whether the row's descriptor reads a range; its bounds are then compared with the range's.
bool CheckRange(const std::shared_ptr<TreeItem>& child, const PropertyManager& properties)
{
    const std::string& key = child->PropertyKey();
    const boost::any& editor = child->Editor();
    const auto range = properties.Range(key);
    if (const auto* e = boost::any_cast<FloatEditor>(&editor)) {
        EXPECT_EQ(e->minimum, boost::get<float>(range.minimum)) << key;
        EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
        EXPECT_EQ(e->displayMinimum, e->minimum) << key;
        EXPECT_EQ(e->displayMaximum, e->maximum) << key;
        return true;
    }
    if (const auto* e = boost::any_cast<AngleEditor>(&editor)) {
        EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
        EXPECT_EQ(e->showTurns, boost::get<float>(range.maximum) >= 360.0f) << key;
        return true;
    }
    if (const auto* e = boost::any_cast<UnsignedIntegerEditor>(&editor)) {
        EXPECT_EQ(e->minimum, boost::get<unsigned int>(range.minimum)) << key;
        EXPECT_EQ(e->maximum, boost::get<unsigned int>(range.maximum)) << key;
        EXPECT_EQ(e->displayMaximum, e->maximum) << key;
        return true;
    }
    return boost::any_cast<Point3DEditor>(&editor) != nullptr;
}

} // namespace

TEST_P(PartTable, BuildsTheRowsOfItsTypeWithTheRangesOfItsProperties)
{
    const PartCase& c = GetParam();
    const auto part = c.make();
    const auto row = c.build(part);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Label().toStdString(), c.label);
    EXPECT_EQ(row->Kind(), c.dataType);
    EXPECT_EQ(row->ItemFlags(), 4115);
    EXPECT_EQ(row->ID(), part->ID());
    EXPECT_EQ(Rows(row, part->ID()), c.rows);

    // Each range-reading row follows its key's range; a range of another kind fails the whole
    // call with boost::bad_get and nothing is returned.
    for (const auto& child : row->Children()) {
        EXPECT_TRUE(part->Properties()->HasProperty(child->PropertyKey())) << child->PropertyKey();
        if (!CheckRange(child, *part->Properties()))
            continue;
        const std::string& key = child->PropertyKey();
        const auto broken = c.make();
        broken->Properties()->RemoveProperty(key);
        broken->Properties()->CreateProperty(key, PropertyValue(false), 0);
        std::shared_ptr<TreeItem> built;
        EXPECT_THROW(built = c.build(broken), boost::bad_get) << key;
        EXPECT_FALSE(built);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PartTable, ::testing::ValuesIn(PartCases()),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.name; });

TEST(DeflectorAndForceRows, TheObjectRowIsNamedAsStoredAndHoldsItsGeneralGroup)
{
    const auto deflector = pyxa::Deflector::Create(L"Floor \u00e9");
    const auto force = pyxa::Force::Create(L"Wind");
    const struct {
        std::shared_ptr<TreeItem> row;
        qvtl::QvID id;
        std::shared_ptr<PropertyManager> properties;
        std::string label;
        int dataType;
        Lines rows;
    } cases[] = {
        {PropertyGroupFactory::DeflectorGeneralGroup(deflector),
         deflector->ID(),
         deflector->Properties(),
         "Floor \u00e9",
         1705,
         {"Active | active | Boolean | 3", "Front Face | frontFace | Boolean | 3", "Back Face | backFace | Boolean | 3",
          "Kill Particles | killParticles | Boolean | 3", "Kill Mobile Emitters | killFreeEmitters | Boolean | 3"}},
        {PropertyGroupFactory::ForceGeneralGroup(force),
         force->ID(),
         force->Properties(),
         "Wind",
         1706,
         {"Active | active | Boolean | 3", "Kill Particles | killParticles | Boolean | 3",
          "Kill Mobile Emitters | killFreeEmitters | Boolean | 3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.row->Label().toStdString(), c.label);
        EXPECT_EQ(c.row->Kind(), c.dataType);
        EXPECT_EQ(c.row->ItemFlags(), 4099);
        EXPECT_EQ(c.row->ID(), c.id);
        ASSERT_EQ(c.row->Children().size(), 1u);
        const auto general = c.row->Children().front();
        EXPECT_EQ(general->Label(), "General");
        EXPECT_EQ(general->Kind(), 2102);
        EXPECT_EQ(general->ItemFlags(), 4099);
        EXPECT_EQ(general->OwnerID(), c.id);
        EXPECT_EQ(general->GroupKey(), c.id.ToStdString() + "general");
        EXPECT_EQ(Rows(general, c.id), c.rows);
        for (const auto& row : general->Children())
            EXPECT_TRUE(c.properties->HasProperty(row->PropertyKey())) << row->PropertyKey();
    }

    // Two objects of a kind give groups of different keys.
    const auto other = PropertyGroupFactory::DeflectorGeneralGroup(pyxa::Deflector::Create(L"Floor \u00e9"));
    EXPECT_NE(other->Children().front()->GroupKey(), cases[0].row->Children().front()->GroupKey());
    const auto otherForce = PropertyGroupFactory::ForceGeneralGroup(pyxa::Force::Create(L"Wind"));
    EXPECT_NE(otherForce->Children().front()->GroupKey(), cases[1].row->Children().front()->GroupKey());
}

namespace {

/// Parts of a type this build does not know, as a newer project may hold.
class UnknownDeflectorShape : public pyxa::DeflectorShape {
public:
    UnknownDeflectorShape()
        : pyxa::DeflectorShape(0, nullptr)
    {
    }
    pyxa::DeflectorShapeType Type() const override { return static_cast<pyxa::DeflectorShapeType>(2); }
};

class UnknownForceShape : public pyxa::ForceShape {
public:
    UnknownForceShape()
        : pyxa::ForceShape(0, nullptr)
    {
    }
    pyxa::ForceShapeType Type() const override { return static_cast<pyxa::ForceShapeType>(-1); }
};

class UnknownForceType : public pyxa::ForceStrategy {
public:
    UnknownForceType()
        : pyxa::ForceStrategy(0, nullptr)
    {
    }
    pyxa::ForceStrategyType Type() const override { return static_cast<pyxa::ForceStrategyType>(4); }
};

} // namespace

TEST(DeflectorAndForceRows, AnUnknownTypeGivesTheObjectRowAlone)
{
    const std::shared_ptr<TreeItem> rows[] = {
        PropertyGroupFactory::DeflectorShapeGroup(std::make_shared<UnknownDeflectorShape>()),
        PropertyGroupFactory::ForceShapeGroup(std::make_shared<UnknownForceShape>()),
        PropertyGroupFactory::ForceTypeGroup(std::make_shared<UnknownForceType>()),
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->Children().empty()) << row->Label().toStdString();
    }
}

TEST(DeflectorAndForceRows, LabelsAndPixelsAreTranslatedButNamesAndPercentsAreNot)
{
    grouptest::MarkingTranslator translator({{"Particle3DEffectGroupFactory", "px"},
                                             {"Particle3DEffectGroupFactory", "%"},
                                             {"Particle3DEffectGroupFactory", "Front Face"},
                                             {"Particle3DEffectGroupFactory", "General"},
                                             {"Particle3DEffectGroupFactory", "Type"}});
    QCoreApplication::installTranslator(&translator);
    // A deflector named like one of its rows keeps its name; the row is translated.
    const auto deflector = PropertyGroupFactory::DeflectorGeneralGroup(pyxa::Deflector::Create(L"Front Face"));
    EXPECT_EQ(deflector->Label(), "Front Face");
    EXPECT_EQ(deflector->Children().front()->Label(), "<General>");
    EXPECT_EQ(deflector->Children().front()->Children()[1]->Label(), "<Front Face>");
    const auto cuboid = PropertyGroupFactory::ForceShapeGroup(pyxa::ForceShape::Create(1));
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(cuboid, "depth")->Editor()).suffix, "<px>");
    const auto turbulence = PropertyGroupFactory::ForceTypeGroup(pyxa::ForceStrategy::Create(3));
    EXPECT_EQ(turbulence->Label(), "<Type>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(turbulence, "strength")->Editor()).suffix, "%");
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(turbulence, "smooth")->Editor()).suffix, "%");
    QCoreApplication::removeTranslator(&translator);
}
