/*
 * Builds the rows for the parts of a placed 3D model: the instance, its transform nodes, its
 * animations and its material overrides. Each item method first rejects a null pointer through
 * Checked, then creates the object's row and a context with its identifier. The instance gets two
 * groups, while the other parts get property rows from a constant table through AppendRows. The
 * tables are made once and shared by all objects of a kind, so nothing specific to one object may
 * go into them.
 */
#include "composition/groups/Model3DFactory.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/RowTable.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <stdexcept>
#include <string>

namespace kesp::ui::common {

namespace {

// Throws std::invalid_argument for a null pointer; with "transform node" the message reads "No
// transform node to build rows for". The result refers to the caller's object, which has to stay
// alive while the reference is used.
template <typename T>
const T& Checked(const std::shared_ptr<T>& object, const char* what)
{
    if (!object)
        throw std::invalid_argument(std::string("No ") + what + " to build rows for");
    return *object;
}

// 3D model parts.

boost::any NodeParentDescriptor(const RowContext&, const char*)
{
    // Offers far more than MapLayerDescriptor does: type codes 0 to 7 with dimension codes 0 to 2,
    // where a map takes only type 0 with dimensions 0 and 1.
    return LayerListEditor({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2});
}

const std::vector<RowEntry>& TransformNodeRows()
{
    using R = RowEntry;
    // The table serves root and child nodes alike; TransformNodeItem makes the difference between
    // them outside it. Entry order is the order handed to AppendRows.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("Model3DFactory", "Anchor Point"), R::Property, "anchorPoint", 0, Point3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Anchor Point Orientation"), R::Property, "anchorPointOrientation", 0,
         OrientationDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Position"), R::Property, "position", 0, Point3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Scale"), R::Property, "scale", 0, Scale3DDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Scale Linked"), R::Property, "scaleLinked", 0, BooleanDescriptor, 11},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Orientation"), R::Property, "orientation", 0, OrientationDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Rotation (X)"), R::Property, "rotationX", 0, AngleDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Rotation (Y)"), R::Property, "rotationY", 0, AngleDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Rotation (Z)"), R::Property, "rotationZ", 0, AngleDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Parent Layer"), R::Property, "parentLayerID", 0, NodeParentDescriptor,
         11},
    };
    return rows;
}

// Loop and Playback are listed whatever the value of Custom Playback, since the table is constant
// and looks at no property.
const std::vector<RowEntry>& AnimationInstanceRows()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("Model3DFactory", "Strength"), R::Property, "strength", 0, PercentDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Custom Playback"), R::Property, "customPlayback", 0, BooleanDescriptor,
         3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Loop"), R::Property, "loop", 0, BooleanDescriptor, 3},
        {QT_TRANSLATE_NOOP("Model3DFactory", "Playback"), R::Property, "playback", 0, PercentDescriptor, 3},
    };
    return rows;
}

// The codes come from the enumerators of Model3DMaterialOverride, not from list positions, so
// entries can be reordered here without changing what a choice means.
boost::any MapSourceDescriptor(const RowContext& context, const char*)
{
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate("None"), ledra::Model3DMaterialOverride::MapSourceNone});
    list.entries.push_back({context.Translate("From File"), ledra::Model3DMaterialOverride::MapSourceFromFile});
    list.entries.push_back({context.Translate("Use Layer"), ledra::Model3DMaterialOverride::MapSourceLayer});
    return list;
}

// Asset layers in 2D or 3D, not unrolled.
boost::any MapLayerDescriptor(const RowContext&, const char*) { return LayerListEditor({0}, {0, 1}); }

const std::vector<RowEntry>& MaterialOverrideRows()
{
    using R = RowEntry;
// Expands to two rows for one map by joining adjacent string literals, so both arguments must be
// literals. ZD_MAP_ROWS("Diffuse", "diffuse") gives "Diffuse Map Source" with the key
// "diffuseMapSource" and "Diffuse Map Layer" with the key "diffuseMapLayerID". The expansion also
// uses the alias R, which must be in scope.
#define ZD_MAP_ROWS(Label, map)                                                                                        \
    {                                                                                                                  \
        QT_TRANSLATE_NOOP("Model3DFactory", Label " Map Source"),                                                      \
        R::Property,                                                                                                   \
        map "MapSource",                                                                                               \
        0,                                                                                                             \
        MapSourceDescriptor,                                                                                           \
        3},                                                                                                            \
    {                                                                                                                  \
        QT_TRANSLATE_NOOP("Model3DFactory", Label " Map Layer"), R::Property, map "MapLayerID", 0, MapLayerDescriptor, \
            3                                                                                                          \
    }
    // Ten maps at two rows each make 20, and Bump Map Scale, placed straight after the bump map's
    // own rows, brings the table to 21. The joined keys have to match the override's property
    // names exactly.
    static const std::vector<RowEntry> rows = {
        ZD_MAP_ROWS("Diffuse", "diffuse"),
        ZD_MAP_ROWS("Specular", "specular"),
        ZD_MAP_ROWS("Normal", "normal"),
        ZD_MAP_ROWS("Bump", "bump"),
        {QT_TRANSLATE_NOOP("Model3DFactory", "Bump Map Scale"), R::Property, "bumpMapScale", 0, PercentDescriptor, 3},
        ZD_MAP_ROWS("Emissive", "emissive"),
        ZD_MAP_ROWS("Occlusion", "occlusion"),
        ZD_MAP_ROWS("Metallic", "metallic"),
        ZD_MAP_ROWS("Roughness", "roughness"),
        ZD_MAP_ROWS("SG Specular", "sgSpecular"),
        ZD_MAP_ROWS("SG Glossiness", "sgGlossiness"),
    };
#undef ZD_MAP_ROWS
    return rows;
}

} // namespace

// Translates in the same context that the tables' marks name; TransformNodeItem uses it for a name
// set outside any table.
QString Model3DFactory::tr(const char* text)
{
    return QCoreApplication::translate("Model3DFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> Model3DFactory::ModelInstanceItem(
    const std::shared_ptr<ledra::Model3DAssetInstance>& instance)
{
    const ledra::Model3DAssetInstance& i = Checked(instance, "model instance");
    auto row = TreeItem::CreateObjectItem(i.ID(), QString::fromStdWString(i.Name()), TypeModel3DInstance, 4099);
    // No property table is appended to an instance, so its context goes without a property
    // manager, unlike those of the other three parts.
    const RowContext context(i.ID(), nullptr, "Model3DFactory");
    row->AppendChild(
        MakeGroup(context, QT_TRANSLATE_NOOP("Model3DFactory", "Animations"), TypeAnimationsGroup, 4099, "animations"));
    row->AppendChild(MakeGroup(context, QT_TRANSLATE_NOOP("Model3DFactory", "Override Materials"),
                               TypeOverrideMaterialsGroup, 4099, "overriddenMaterials"));
    return row;
}

std::shared_ptr<TreeItem> Model3DFactory::TransformNodeItem(const std::shared_ptr<ledra::Model3DTransformNode>& node)
{
    const ledra::Model3DTransformNode& n = Checked(node, "transform node");
    auto row =
        TreeItem::CreateObjectItem(n.ID(), QString::fromStdWString(n.GroupName()), TypeModel3DTransformNode, 4099);
    // The context receives a raw pointer to the property manager, so the node has to keep its
    // manager alive while the rows are built.
    const RowContext context(n.ID(), n.Properties().get(), "Model3DFactory");
    // A node without a parent is the root: the group name given at creation is replaced by the
    // translated "Transform". Any other node keeps its name and gets the group instead.
    if (!n.ParentNode())
        row->SetName(tr("Transform"), nullptr);
    else
        row->AppendChild(
            MakeGroup(context, QT_TRANSLATE_NOOP("Model3DFactory", "Transform"), TypePropertyGroup, 8, "transform"));
    // Comes after the branch so that a child node's "Transform" group precedes the property rows.
    // The rows go to the node's row itself, not into that group.
    AppendRows(row, context, TransformNodeRows());
    return row;
}

std::shared_ptr<TreeItem> Model3DFactory::AnimationInstanceItem(
    const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation)
{
    // The check must come first, because the identifier, name and properties are all read through
    // this reference.
    const ledra::Model3DAnimationAssetInstance& a = Checked(animation, "animation instance");
    auto row =
        TreeItem::CreateObjectItem(a.ID(), QString::fromStdWString(a.Name()), TypeModel3DAnimationInstance, 4099);
    AppendRows(row, RowContext(a.ID(), a.Properties().get(), "Model3DFactory"), AnimationInstanceRows());
    return row;
}

std::shared_ptr<TreeItem> Model3DFactory::MaterialOverrideItem(
    const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride)
{
    const ledra::Model3DMaterialOverride& m = Checked(materialOverride, "material override");
    auto row = TreeItem::CreateObjectItem(m.ID(), QString::fromStdWString(m.Name()), TypeModel3DMaterialOverride, 4099);
    // The whole table is appended even when a map's source is None, so changing a source does not
    // call for a different set of rows.
    AppendRows(row, RowContext(m.ID(), m.Properties().get(), "Model3DFactory"), MaterialOverrideRows());
    return row;
}

} // namespace kesp::ui::common
