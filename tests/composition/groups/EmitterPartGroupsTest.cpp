// The Shape and Trajectory rows of an emitter, compared with their tables for every shape and
// trajectory type.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <ostream>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace pyxa = kesp::pyxa;
using grouptest::Describe;
using kesp::ledra::PropertyValue;
using Lines = std::vector<std::string>;

namespace {

// Angles, unsigned and pixel rows are compared by kind and suffix; bounds come from the ranges.
std::string Short(const std::string& described)
{
    if (described.compare(0, 5, "Angle") == 0)
        return "Angle";
    if (described.compare(0, 8, "Unsigned") == 0)
        return "Unsigned";
    return described;
}

Lines Rows(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& id)
{
    Lines lines;
    for (const auto& child : row->Children()) {
        EXPECT_EQ(child->Key(), TreeItem::MakePropertyKey(id, child->PropertyKey()));
        EXPECT_EQ(child->OwnerID(), id);
        lines.push_back(child->Label().toStdString() + " | " + child->PropertyKey() + " | "
                        + Short(Describe(child->Editor())) + " | " + std::to_string(child->ItemFlags()));
    }
    return lines;
}

const std::string Px = "Float '' 'px' 1 slider";
const Lines Placed = {
    "Attach to Layer | layerID | Layers 01234567 012 000 | 3",
    "Position | position | Point3D z | 3",
    "Orientation | orientation | Orientation | 3",
    "Rotation (X) | rotationX | Angle | 3",
    "Rotation (Y) | rotationY | Angle | 3",
    "Rotation (Z) | rotationZ | Angle | 3",
};

Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ShapeCase {
    const char* name;
    int type;
    Lines rows;
};
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

const Lines Grid = {"Boundary | boundary | Boolean | 3", "Grid | grid | Boolean | 3", "Grid (X) | gridX | Unsigned | 3",
                    "Grid (Y) | gridY | Unsigned | 3"};

std::vector<ShapeCase> ShapeCases()
{
    const auto scale = [](bool linked3D) {
        return Lines{std::string("Scale | scale | Linked scaleLinked") + (linked3D ? " 3D" : "") + " | 3",
                     "Scale Linked | scaleLinked | Boolean | 11"};
    };
    const Lines avoid = {"Avoid Previous Positions | avoidPrevious | Boolean | 3"};
    return {
        {"Point", 0, Placed},
        {"Circle", 1,
         Join({Placed,
               scale(false),
               {"Radius | radius | " + Px + " | 3"},
               Grid,
               {"Segments | segments | Unsigned | 3"},
               avoid})},
        {"Quad", 2,
         Join({Placed,
               scale(false),
               {"Width | width | " + Px + " | 3", "Height | height | " + Px + " | 3"},
               Grid,
               avoid})},
        {"Sphere", 3,
         Join({Placed,
               scale(true),
               {"Radius | radius | " + Px + " | 3"},
               Grid,
               {"Grid (Z) | gridZ | Unsigned | 3", "Segments | segments | Unsigned | 3",
                "Slices | slices | Unsigned | 3"},
               avoid})},
        {"Cube", 4,
         Join({Placed,
               scale(true),
               {"Width | width | " + Px + " | 3", "Height | height | " + Px + " | 3", "Depth | depth | " + Px + " | 3"},
               Grid,
               {"Grid (Z) | gridZ | Unsigned | 3"},
               avoid})},
        {"Layer", 5,
         Join({{"Source Layer | layerID | Layers 0 01 000 | 3", "Use Layer Color | useColor | Boolean | 3",
                "Use Layer Alpha | useAlpha | Boolean | 3",
                "Alpha Threshold | alphaThreshold | Float '' '' 1 slider | 3"},
               Grid})},
    };
}

class ShapeTable : public ::testing::TestWithParam<ShapeCase> { };

} // namespace

TEST_P(ShapeTable, BuildsTheRowsOfItsTypeForARootAndAMobileEmitter)
{
    const ShapeCase& c = GetParam();
    const auto shape = pyxa::EmitterShape::Create(c.type);
    const auto root = PropertyGroupFactory::Particle3DShapeGroup(shape, false);
    EXPECT_EQ(root->Label(), "Shape");
    EXPECT_EQ(root->Kind(), 1701);
    EXPECT_EQ(root->ItemFlags(), 4115);
    EXPECT_EQ(root->ID(), shape->ID());
    EXPECT_EQ(Rows(root, shape->ID()), c.rows);
    const std::size_t counts[] = {6, 15, 15, 17, 17, 8};
    EXPECT_EQ(root->Children().size(), counts[c.type]);

    // Under a mobile emitter only "Attach to Layer" differs: kept out of every view.
    Lines mobile = c.rows;
    if (c.type <= 4)
        mobile.front() = "Attach to Layer | layerID | Layers 01234567 012 000 | 8";
    EXPECT_EQ(Rows(PropertyGroupFactory::Particle3DShapeGroup(shape, true), shape->ID()), mobile);

    // Each range-reading row carries its key's range; another kind fails with boost::bad_get.
    for (const auto& child : root->Children()) {
        const std::string& key = child->PropertyKey();
        const boost::any& editor = child->Editor();
        const auto range = shape->Properties()->Range(key);
        bool ranged = true;
        if (const auto* e = boost::any_cast<FloatEditor>(&editor))
            EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
        else if (const auto* e = boost::any_cast<AngleEditor>(&editor))
            EXPECT_EQ(e->showTurns, boost::get<float>(range.maximum) >= 360.0f) << key;
        else if (const auto* e = boost::any_cast<UnsignedIntegerEditor>(&editor))
            EXPECT_EQ(e->minimum, boost::get<unsigned int>(range.minimum)) << key;
        else
            ranged = boost::any_cast<Point3DEditor>(&editor) != nullptr;
        if (!ranged)
            continue;
        const auto broken = pyxa::EmitterShape::Create(c.type);
        broken->Properties()->RemoveProperty(key);
        broken->Properties()->CreateProperty(key, PropertyValue(false), 0);
        std::shared_ptr<TreeItem> built;
        EXPECT_THROW(built = PropertyGroupFactory::Particle3DShapeGroup(broken, false), boost::bad_get) << key;
        EXPECT_FALSE(built);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ShapeTable, ::testing::ValuesIn(ShapeCases()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

namespace {

struct TrajectoryCase {
    const char* name;
    int type;
    Lines rows;
};
void PrintTo(const TrajectoryCase& c, std::ostream* out) { *out << c.name; }
class TrajectoryTable : public ::testing::TestWithParam<TrajectoryCase> { };

const Lines Aimed = {
    "Orientation | orientation | Orientation | 3",
    "Rotation (X) | rotationX | Angle | 3",
    "Rotation (Y) | rotationY | Angle | 3",
    "Rotation (Z) | rotationZ | Angle | 3",
    "Radius | radius | Angle | 3",
};

} // namespace

TEST_P(TrajectoryTable, BuildsTheRowsOfItsType)
{
    const TrajectoryCase& c = GetParam();
    const auto trajectory = pyxa::DirectionStrategy::Create(c.type);
    const auto row = PropertyGroupFactory::Particle3DTrajectoryGroup(trajectory);
    EXPECT_EQ(row->Label(), "Trajectory");
    EXPECT_EQ(row->Kind(), 1702);
    EXPECT_EQ(row->ItemFlags(), 4115);
    EXPECT_EQ(Rows(row, trajectory->ID()), c.rows);
    for (const auto& child : row->Children()) {
        if (const auto* e = boost::any_cast<AngleEditor>(&child->Editor())) {
            EXPECT_EQ(e->maximum, boost::get<float>(trajectory->Properties()->Range(child->PropertyKey()).maximum));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TrajectoryTable,
                         ::testing::Values(TrajectoryCase{"Cone", 0, Aimed}, TrajectoryCase{"Explode", 1, {}},
                                           TrajectoryCase{"Implode", 2, {}}, TrajectoryCase{"Disc", 3, Aimed},
                                           TrajectoryCase{"Random", 4, {"Seed | seed | Unsigned | 3"}},
                                           TrajectoryCase{"Target", 5, {"Position | target | Point3D z | 3"}}),
                         [](const ::testing::TestParamInfo<TrajectoryCase>& info) { return info.param.name; });

namespace {

/// Parts of a type this build does not know, as a newer project may hold.
class UnknownShape : public pyxa::EmitterShape {
public:
    UnknownShape()
        : pyxa::EmitterShape(0, nullptr)
    {
    }
    pyxa::EmitterShapeType Type() const override { return static_cast<pyxa::EmitterShapeType>(9); }
};

class UnknownTrajectory : public pyxa::DirectionStrategy {
public:
    UnknownTrajectory()
        : pyxa::DirectionStrategy(0, nullptr)
    {
    }
    pyxa::DirectionStrategyType Type() const override { return static_cast<pyxa::DirectionStrategyType>(-1); }
};

} // namespace

TEST(EmitterParts, AnUnknownTypeGivesTheObjectRowAlone)
{
    const auto shape = PropertyGroupFactory::Particle3DShapeGroup(std::make_shared<UnknownShape>(), true);
    EXPECT_EQ(shape->Label(), "Shape");
    EXPECT_TRUE(shape->Children().empty());
    const auto trajectory = PropertyGroupFactory::Particle3DTrajectoryGroup(std::make_shared<UnknownTrajectory>());
    EXPECT_EQ(trajectory->Label(), "Trajectory");
    EXPECT_TRUE(trajectory->Children().empty());
}

TEST(EmitterParts, PixelsAreTranslatedAndTheTrajectoryRadiusIsAnAngle)
{
    grouptest::MarkingTranslator translator(
        {{"Particle3DEffectGroupFactory", "px"}, {"Particle3DEffectGroupFactory", "Shape"}});
    QCoreApplication::installTranslator(&translator);
    const auto shape = PropertyGroupFactory::Particle3DShapeGroup(pyxa::EmitterShape::Create(3), false);
    EXPECT_EQ(shape->Label(), "<Shape>");
    EXPECT_EQ(boost::any_cast<FloatEditor>(TreeItem::FindByKey(shape, "radius")->Editor()).suffix, "<px>");
    const auto cone = PropertyGroupFactory::Particle3DTrajectoryGroup(pyxa::DirectionStrategy::Create(0));
    EXPECT_NO_THROW(boost::any_cast<AngleEditor>(TreeItem::FindByKey(cone, "radius")->Editor()));
    QCoreApplication::removeTranslator(&translator);
}
