/*
 * Builds the rows for particle deflectors and forces and for their shape and type parts. The
 * objects themselves go through NamedObjectRow, which adds a "General" group, and the parts go
 * through TypedPartRow, which appends rows directly. A part's table holds the rows of all its
 * types; the part's type code, placed in the row context, decides which of them are built. The
 * tables are static, built on first use and shared. The public functions read their argument at
 * once, so it must not be null.
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"

#include <QCoreApplication>

#include <vector>

namespace kesp::ui::common {

namespace {

constexpr const char* Context = "Particle3DEffectGroupFactory";

// Expands to the text alone, so the context named here does not reach the program. The lookup at
// run time uses Context, which therefore has to spell the same name.
#define ZD_LABEL(text) QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", text)

// The rows' conditions test the part's type through the context's type code.
constexpr RowCondition Of(std::initializer_list<int> types) { return RowCondition{Types(types)}; }

using R = RowEntry;

// The cuboid of a deflector or of a force: the same keys, labels and descriptors, built when
// `when` holds.
std::vector<RowEntry> CuboidRows(RowCondition when)
{
    // Each row carries the same condition, so the cuboid's eleven rows appear together or not at
    // all. The vector is returned by value, which lets deflectors and forces each keep a copy with
    // their own type code in it.
    return {
        {ZD_LABEL("Mask"), R::Property, "mask", 0, BooleanDescriptor, 3, when},
        {ZD_LABEL("Position"), R::Property, "position", 0, Point3DDescriptor, 3, when},
        {ZD_LABEL("Orientation"), R::Property, "orientation", 0, OrientationDescriptor, 3, when},
        {ZD_LABEL("Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3, when},
        {ZD_LABEL("Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3, when},
        {ZD_LABEL("Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3, when},
        {ZD_LABEL("Scale"), R::Property, "scale", 0, Scale3DDescriptor, 3, when},
        {ZD_LABEL("Scale Linked"), R::Property, "scaleLinked", 0, BooleanDescriptor, 11, when},
        {ZD_LABEL("Width"), R::Property, "width", 0, PixelsDescriptor, 3, when},
        {ZD_LABEL("Height"), R::Property, "height", 0, PixelsDescriptor, 3, when},
        {ZD_LABEL("Depth"), R::Property, "depth", 0, PixelsDescriptor, 3, when},
    };
}

/// `first`'s rows, then `second`'s.
std::vector<RowEntry> Joined(std::vector<RowEntry> first, const std::vector<RowEntry>& second)
{
    // `first` is the function's own copy, so the insertion changes neither caller's table and
    // cannot overlap with `second`.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// These codes are compared with the shape's Type(). A further code also needs a higher count in
// DeflectorShapeGroup: with a count of 2, a type of 2 fails the range test and gets no rows.
constexpr int DeflectorCuboid = 0, DeflectorLayer = 1;

const std::vector<RowEntry>& DeflectorGeneralRows()
{
    // No conditions here: these rows are built for each deflector, whatever the type of its shape.
    static const std::vector<RowEntry> rows = {
        {ZD_LABEL("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Front Face"), R::Property, "frontFace", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Back Face"), R::Property, "backFace", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Kill Particles"), R::Property, "killParticles", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Kill Mobile Emitters"), R::Property, "killFreeEmitters", 0, BooleanDescriptor, 3},
    };
    return rows;
}

const std::vector<RowEntry>& DeflectorShapeRows()
{
    // Declared before the table because the table's initialiser copies it into three entries.
    static const RowCondition layer = Of({DeflectorLayer});
    // The key "mask" occurs twice in the joined table, but the conditions exclude each other, so a
    // part gets one such row. Type 1 gives "Mask", "Source Layer" and "Infinite Plane"; type 0
    // gives the eleven cuboid rows.
    static const std::vector<RowEntry> rows = Joined(
        {
            {ZD_LABEL("Mask"), R::Property, "mask", 0, BooleanDescriptor, 3, layer},
            {ZD_LABEL("Source Layer"), R::Property, "layerID", 0, PlaneLayerDescriptor, 3, layer},
            {ZD_LABEL("Infinite Plane"), R::Property, "infinite", 0, BooleanDescriptor, 3, layer},
        },
        CuboidRows(Of({DeflectorCuboid})));
    return rows;
}

// The cuboid is code 1 here but code 0 for deflectors, so the two sets of constants must not be
// mixed.
constexpr int ForceGlobal = 0, ForceCuboid = 1;

const std::vector<RowEntry>& ForceGeneralRows()
{
    static const std::vector<RowEntry> rows = {
        {ZD_LABEL("Active"), R::Property, "active", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Kill Particles"), R::Property, "killParticles", 0, BooleanDescriptor, 3},
        {ZD_LABEL("Kill Mobile Emitters"), R::Property, "killFreeEmitters", 0, BooleanDescriptor, 3},
    };
    return rows;
}

const std::vector<RowEntry>& ForceShapeRows()
{
    // Type 0 gives the single "Center" row and type 1 the eleven cuboid rows.
    static const std::vector<RowEntry> rows =
        Joined({{ZD_LABEL("Center"), R::Property, "center", 0, Point3DDescriptor, 3, Of({ForceGlobal})}},
               CuboidRows(Of({ForceCuboid})));
    return rows;
}

// The codes run from 0 without gaps, as the range test in TypedPartRow expects; ForceTypeGroup
// passes their count, 4.
constexpr int Direction = 0, Attraction = 1, Detraction = 2, Turbulence = 3;

const std::vector<RowEntry>& ForceTypeRows()
{
    static const RowCondition direction = Of({Direction});
    // "Strength" names all four codes and so closes the list for each of them. Direction gives
    // five rows, Turbulence gives "Smooth", "Seed" and "Strength", and Attraction and Detraction
    // give "Strength" alone. A new code has to be added to that last condition to get the row.
    static const std::vector<RowEntry> rows = {
        {ZD_LABEL("Orientation"), R::Property, "orientation", 0, OrientationDescriptor, 3, direction},
        {ZD_LABEL("Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3, direction},
        {ZD_LABEL("Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3, direction},
        {ZD_LABEL("Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3, direction},
        {ZD_LABEL("Smooth"), R::Property, "smooth", 0, PercentDescriptor, 3, Of({Turbulence})},
        {ZD_LABEL("Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3, Of({Turbulence})},
        {ZD_LABEL("Strength"), R::Property, "strength", 0, PercentDescriptor, 3,
         Of({Direction, Attraction, Detraction, Turbulence})},
    };
    return rows;
}

/// The object row of a deflector or a force, labelled with its name as stored, and its "General"
/// group with the rows of `table`.
std::shared_ptr<TreeItem> NamedObjectRow(const qvtl::QvID& id, const std::wstring& name,
                                         const ledra::PropertyManager* properties, int dataType,
                                         const std::vector<RowEntry>& table)
{
    // The type code is left at its default, which is enough because the "General" tables have no
    // conditions.
    const RowContext context(id, properties, Context);
    auto row = TreeItem::CreateObjectItem(id, QString::fromStdWString(name), dataType, 4099);
    // The group's label is translated through the context, unlike the object's name above, which
    // is the user's own text.
    row->AppendChild(TableGroup(context, ZD_LABEL("General"), TypePropertyGroup, 4099, "general", table));
    return row;
}

/// The object row of a part, with the rows of its type; a type outside [0, types) has none.
std::shared_ptr<TreeItem> TypedPartRow(const qvtl::QvID& id, const ledra::PropertyManager* properties, int type,
                                       int types, const char* label, int dataType, const std::vector<RowEntry>& table)
{
    RowContext context(id, properties, Context);
    // The field for a layer's type carries the part's type here. It has to be set before
    // AppendRows, since the conditions made by Of compare against it.
    context.layerType = type;
    // A part is labelled with a translated fixed text, not with a name. Its flags are those of the
    // named rows plus 16: 4115 is 4099 + 16.
    auto row = TreeItem::CreateObjectItem(id, context.Translate(label), dataType, 4115);
    // With `types` at 4, a type of 3 passes while 4 and -1 do not. The object row is returned in
    // either case, so the caller still gets a node for the part.
    if (type >= 0 && type < types)
        AppendRows(row, context, table);
    return row;
}

} // namespace

std::shared_ptr<TreeItem> PropertyGroupFactory::DeflectorGeneralGroup(const std::shared_ptr<pyxa::Deflector>& deflector)
{
    return NamedObjectRow(deflector->ID(), deflector->Name(), deflector->Properties().get(), TypeDeflector,
                          DeflectorGeneralRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::DeflectorShapeGroup(const std::shared_ptr<pyxa::DeflectorShape>& shape)
{
    // The 2 is the number of deflector shape codes, 0 and 1, and has to grow with them.
    return TypedPartRow(shape->ID(), shape->Properties().get(), shape->Type(), 2, ZD_LABEL("Shape"), TypeDeflectorShape,
                        DeflectorShapeRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::ForceGeneralGroup(const std::shared_ptr<pyxa::Force>& force)
{
    return NamedObjectRow(force->ID(), force->Name(), force->Properties().get(), TypeForce, ForceGeneralRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::ForceShapeGroup(const std::shared_ptr<pyxa::ForceShape>& shape)
{
    return TypedPartRow(shape->ID(), shape->Properties().get(), shape->Type(), 2, ZD_LABEL("Shape"), TypeForceShape,
                        ForceShapeRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::ForceTypeGroup(const std::shared_ptr<pyxa::ForceStrategy>& type)
{
    // Here the range covers the four force type codes, 0 to 3.
    return TypedPartRow(type->ID(), type->Properties().get(), type->Type(), 4, ZD_LABEL("Type"), TypeForceType,
                        ForceTypeRows());
}

#undef ZD_LABEL

} // namespace kesp::ui::common
