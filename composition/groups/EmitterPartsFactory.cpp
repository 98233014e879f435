/*
 * Builds the "Shape" and "Trajectory" rows of a particle emitter, each with the property rows that
 * fit the part's type. Two static tables list the candidate rows with a condition on the type
 * code. PartRow stores that code in the row context and then appends from the table it is given,
 * so conditions and descriptors see the same type. The shape builder afterwards adjusts the first
 * row for mobile emitters.
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <QCoreApplication>

#include <set>
#include <vector>

namespace kesp::ui::common {

namespace {

// Must stay the same text as the literal inside ZD_LABEL: the macro marks labels for extraction
// under that name, and this constant is used to look them up at run time.
constexpr const char* Context = "Particle3DEffectGroupFactory";

#define ZD_LABEL(text) QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", text)

// The rows' conditions test the part's type through the context's type code.
constexpr RowCondition Of(std::initializer_list<int> types) { return RowCondition{Types(types)}; }
// Shape type codes. Trajectories reuse the same numbers with other meanings: 0 is Point here and
// Cone there, 3 is Sphere here and Disc there. A type code therefore only makes sense together
// with its own table.
constexpr int Point = 0, Circle = 1, Quad = 2, Sphere = 3, Cube = 4, Layer = 5;

// Spheres and cubes scale in three components.
boost::any ShapeScaleDescriptor(const RowContext& context, const char*)
{
    // Circles and quads pass false here; points and layer shapes never get a "Scale" row. The name
    // given is that of the property behind the "Scale Linked" row.
    return kivo::Scale3DLinkedEditor("scaleLinked", context.layerType == Sphere || context.layerType == Cube);
}

boost::any SourceLayerDescriptor(const RowContext&, const char*)
{
    // Both sets are built once and do not depend on the context, so each layer shape is offered a
    // list with the same criteria.
    static const std::set<int32_t> types = {0};
    static const std::set<int32_t> dimensions = {0, 1};
    return LayerListEditor(types, dimensions);
}

// One table serves all six shape types, and its order is the order of the rows. A point matches
// only the six placed rows, from "Attach to Layer" to "Rotation (Z)". A circle matches 15: those
// six, two for scale, the radius, four for boundary and grid, the segments and "Avoid Previous
// Positions". The property "layerID" is listed twice, but the two conditions exclude each other,
// so a shape gets it once, either as the layer it is attached to or as its source layer.
const std::vector<RowEntry>& ShapeRows()
{
    using R = RowEntry;
    static const RowCondition placed = Of({Point, Circle, Quad, Sphere, Cube});
    static const RowCondition scaled = Of({Circle, Quad, Sphere, Cube});
    static const RowCondition gridded = Of({Circle, Quad, Sphere, Cube, Layer});
    static const std::vector<RowEntry> rows = {
        {ZD_LABEL("Attach to Layer"), R::Property, "layerID", 0, EveryLayerDescriptor, 3, placed},
        {ZD_LABEL("Position"), R::Property, "position", 0, Point3DDescriptor, 3, placed},
        {ZD_LABEL("Orientation"), R::Property, "orientation", 0, OrientationDescriptor, 3, placed},
        {ZD_LABEL("Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3, placed},
        {ZD_LABEL("Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3, placed},
        {ZD_LABEL("Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3, placed},
        {ZD_LABEL("Scale"), R::Property, "scale", 0, ShapeScaleDescriptor, 3, scaled},
        {ZD_LABEL("Scale Linked"), R::Property, "scaleLinked", 0, BooleanDescriptor, 11, scaled},
        {ZD_LABEL("Radius"), R::Property, "radius", 0, PixelsDescriptor, 3, Of({Circle, Sphere})},
        {ZD_LABEL("Width"), R::Property, "width", 0, PixelsDescriptor, 3, Of({Quad, Cube})},
        {ZD_LABEL("Height"), R::Property, "height", 0, PixelsDescriptor, 3, Of({Quad, Cube})},
        {ZD_LABEL("Depth"), R::Property, "depth", 0, PixelsDescriptor, 3, Of({Cube})},
        {ZD_LABEL("Source Layer"), R::Property, "layerID", 0, SourceLayerDescriptor, 3, Of({Layer})},
        {ZD_LABEL("Use Layer Color"), R::Property, "useColor", 0, BooleanDescriptor, 3, Of({Layer})},
        {ZD_LABEL("Use Layer Alpha"), R::Property, "useAlpha", 0, BooleanDescriptor, 3, Of({Layer})},
        {ZD_LABEL("Alpha Threshold"), R::Property, "alphaThreshold", 0, PlainFloatDescriptor, 3, Of({Layer})},
        {ZD_LABEL("Boundary"), R::Property, "boundary", 0, BooleanDescriptor, 3, gridded},
        {ZD_LABEL("Grid"), R::Property, "grid", 0, BooleanDescriptor, 3, gridded},
        {ZD_LABEL("Grid (X)"), R::Property, "gridX", 0, UnsignedDescriptor, 3, gridded},
        {ZD_LABEL("Grid (Y)"), R::Property, "gridY", 0, UnsignedDescriptor, 3, gridded},
        {ZD_LABEL("Grid (Z)"), R::Property, "gridZ", 0, UnsignedDescriptor, 3, Of({Sphere, Cube})},
        {ZD_LABEL("Segments"), R::Property, "segments", 0, UnsignedDescriptor, 3, Of({Circle, Sphere})},
        {ZD_LABEL("Slices"), R::Property, "slices", 0, UnsignedDescriptor, 3, Of({Sphere})},
        {ZD_LABEL("Avoid Previous Positions"), R::Property, "avoidPrevious", 0, BooleanDescriptor, 3, scaled},
    };
    return rows;
}

constexpr int Cone = 0, Disc = 3, Random = 4, Target = 5;

// Cones and discs get the five aimed rows, a random trajectory its seed, and a target trajectory
// its position. Codes 1 and 2 match no condition, so such a trajectory shows its "Trajectory" row
// without children.
const std::vector<RowEntry>& TrajectoryRows()
{
    using R = RowEntry;
    static const RowCondition aimed = Of({Cone, Disc});
    static const std::vector<RowEntry> rows = {
        {ZD_LABEL("Orientation"), R::Property, "orientation", 0, OrientationDescriptor, 3, aimed},
        {ZD_LABEL("Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3, aimed},
        {ZD_LABEL("Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3, aimed},
        {ZD_LABEL("Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3, aimed},
        // An angle, unlike the shape's radius in pixels.
        {ZD_LABEL("Radius"), R::Property, "radius", 0, AngleDescriptor, 3, aimed},
        {ZD_LABEL("Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3, Of({Random})},
        {ZD_LABEL("Position"), R::Property, "target", 0, Point3DDescriptor, 3, Of({Target})},
    };
    return rows;
}

/// The object row of a part, with the rows of its type; a type outside 0 to 5 has none.
std::shared_ptr<TreeItem> PartRow(const qvtl::QvID& id, const ledra::PropertyManager* properties, int type,
                                  const char* label, int dataType, const std::vector<RowEntry>& table)
{
    RowContext context(id, properties, Context);
    // Has to be set before AppendRows: the row conditions and ShapeScaleDescriptor both read the
    // type from the context.
    context.layerType = type;
    auto row = TreeItem::CreateObjectItem(id, context.Translate(label), dataType, 4115);
    if (type >= 0 && type <= 5)
        AppendRows(row, context, table);
    return row;
}

} // namespace

// Hiding the layer row relies on "Attach to Layer" staying first in ShapeRows; a row put before it
// would be hidden in its place. The type check leaves out layer shapes, whose first row is "Source
// Layer", and codes outside the range, which have no children for front() to return.
std::shared_ptr<TreeItem> PropertyGroupFactory::Particle3DShapeGroup(const std::shared_ptr<pyxa::EmitterShape>& shape,
                                                                     bool mobileEmitter)
{
    auto row = PartRow(shape->ID(), shape->Properties().get(), shape->Type(), ZD_LABEL("Shape"), TypeEmitterShape,
                       ShapeRows());
    // A mobile emitter is not attached to a layer: its "Attach to Layer" row, the first of a
    // placed shape, stays out of every view.
    if (mobileEmitter && shape->Type() >= Point && shape->Type() <= Cube)
        row->Children().front()->SetItemFlags(8);
    return row;
}

// The trajectory is dereferenced at once, so it must not be null. No row is changed afterwards, as
// trajectories have no case for mobile emitters.
std::shared_ptr<TreeItem> PropertyGroupFactory::Particle3DTrajectoryGroup(
    const std::shared_ptr<pyxa::DirectionStrategy>& trajectory)
{
    return PartRow(trajectory->ID(), trajectory->Properties().get(), trajectory->Type(), ZD_LABEL("Trajectory"),
                   TypeEmitterTrajectory, TrajectoryRows());
}

#undef ZD_LABEL

} // namespace kesp::ui::common
