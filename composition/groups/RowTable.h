#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// What one call of a factory knows about the object it builds rows for: the identifier (and
/// its text, made once), the property manager, the translation context, and for layers the
/// facts the row conditions test.
struct RowContext {
    qvtl::QvID id;
    std::string idText;
    const ledra::PropertyManager* properties = nullptr;
    /// The class whose name is the translation context of the labels.
    const char* context = "";
    /// The layer type code (0 asset … 7 3D model), -1 for other objects.
    int layerType = -1;
    /// The type of an asset layer's asset (0 media … 5 3D model animation), -1 when unknown.
    int assetType = -1;
    bool video = true;
    bool audio = false;
    /// The object itself, for descriptors that hold a part of it (a mask's path).
    boost::any object;

    RowContext(const qvtl::QvID& owner, const ledra::PropertyManager* manager, const char* translationContext);
    QString Translate(const char* text) const;
};

/// When a row of a table is built: the layer types (bit n for type n), what video and audio the
/// layer must have (-1 either, 0 without, 1 with) and the asset types (bit n for type n; only
/// tested when the asset type is known).
struct RowCondition {
    uint32_t layerTypes = 0xFFFFFFFFu;
    int8_t video = -1;
    int8_t audio = -1;
    uint32_t assetTypes = 0xFFFFFFFFu;

    bool Holds(const RowContext& context) const;
};

/// Layer-type bits of a condition.
constexpr uint32_t Types(std::initializer_list<int> types)
{
    uint32_t bits = 0;
    for (int type : types)
        bits |= 1u << type;
    return bits;
}
constexpr uint32_t AllTypesBut(std::initializer_list<int> types) { return ~Types(types); }

/// Builds a row's editor descriptor from what the call knows and the row's key.
using DescriptorBuilder = boost::any (*)(const RowContext& context, const char* key);

/// One row of a factory's table.
struct RowEntry {
    enum Kind : int {
        Property,
        Field,
        /// A group row: `key` is its key suffix, `code` its DataType. Rows of the next level go
        /// into it.
        Group,
    };
    enum Link : int {
        LinkNone,
        /// Linked both ways with the row it is appended to.
        LinkContainer,
        /// Linked both ways with the row built before it at the same level.
        LinkPrevious,
    };

    const char* label;
    Kind kind;
    /// The property key, or a group's key suffix.
    const char* key;
    /// The field id of a field row, or a group's DataType.
    int code;
    DescriptorBuilder editor;
    int flags;
    RowCondition when = {};
    /// 0 for rows appended to the container the table is built into, n + 1 for rows appended to
    /// the last group built at level n.
    int level = 0;
    Link link = LinkNone;
};

/// A group row of `dataType` owned by the context's object and keyed by its identifier text
/// followed by `suffix`.
std::shared_ptr<TreeItem> MakeGroup(const RowContext& context, const char* label, int dataType, int flags,
                                    const char* suffix);

/// What the rows of a layer's group test: its identifier, properties and type.
RowContext LayerRowContext(const std::shared_ptr<ledra::AbstractLayer>& layer, const char* translationContext);

/// Builds the rows of `table` whose conditions hold, in order, into `container`.
void AppendRows(const std::shared_ptr<TreeItem>& container, const RowContext& context,
                const std::vector<RowEntry>& table);

/// MakeGroup, then the rows of `table` into it.
std::shared_ptr<TreeItem> TableGroup(const RowContext& context, const char* label, int dataType, int flags,
                                     const char* suffix, const std::vector<RowEntry>& table);

// Descriptor builders shared by the tables.
boost::any NoEditor(const RowContext&, const char*);
boost::any BooleanDescriptor(const RowContext&, const char*);
boost::any OrientationDescriptor(const RowContext&, const char*);
boost::any Matrix4x4Descriptor(const RowContext&, const char*);
/// A float editor from the key's range, suffix "%".
boost::any PercentDescriptor(const RowContext& context, const char* key);
/// A float editor from the key's range, no suffix.
boost::any PlainFloatDescriptor(const RowContext& context, const char* key);
/// A float editor from the key's range, suffix "px" translated in the context.
boost::any PixelsDescriptor(const RowContext& context, const char* key);
/// A float editor from the key's range, suffix "s" translated in the context.
boost::any SecondsDescriptor(const RowContext& context, const char* key);
/// A float editor from the key's range, suffix the degree sign (not translated).
boost::any DegreesDescriptor(const RowContext& context, const char* key);
/// An integer editor from the key's range, no prefix or suffix.
boost::any IntegerDescriptor(const RowContext& context, const char* key);
/// An unsigned integer editor from the key's range, no prefix or suffix.
boost::any UnsignedDescriptor(const RowContext& context, const char* key);
/// The same with the suffix "%".
boost::any UnsignedPercentDescriptor(const RowContext& context, const char* key);
boost::any AngleDescriptor(const RowContext& context, const char* key);
boost::any Point2DDescriptor(const RowContext& context, const char* key);
boost::any Point3DDescriptor(const RowContext& context, const char* key);
/// A linked 3D scale ("scaleLinked" holds the link), shown with Z.
boost::any Scale3DDescriptor(const RowContext& context, const char* key);
/// The same without Z (2D objects).
boost::any Scale2DDescriptor(const RowContext& context, const char* key);
/// A colour editor with its three options off.
boost::any ColorDescriptor(const RowContext&, const char*);
/// A layer list that offers every layer type and every dimension, its options off.
boost::any EveryLayerDescriptor(const RowContext&, const char*);
/// A layer list of the layers that show an image on a plane: asset, grade and text layers, 2D or
/// 3D plane, its options off.
boost::any PlaneLayerDescriptor(const RowContext&, const char*);
/// A choice of the entries (texts translated in the context, with their values).
boost::any ChoiceOf(const RowContext& context, std::initializer_list<std::pair<const char*, int>> entries);
/// The particles' blend: "Normal" 0, "Add" 2, "Multiply" 9.
boost::any BlendDescriptor(const RowContext& context, const char*);

} // namespace kesp::ui::common
