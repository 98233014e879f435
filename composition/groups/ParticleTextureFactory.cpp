/*
 * Builds the rows of a particle texture and of its frame choice. ParticleTextureGroup adds the
 * texture's object row and its property rows side by side to a parent supplied by the caller, and
 * passes the kind of owner to the texture list through the context. TextureFrameGroup makes a
 * separate row whose table depends on the frame strategy's type.
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <QCoreApplication>

#include <set>
#include <vector>

namespace kesp::ui::common {

namespace {

// Must match the context in this file's translation marks, which differs from the one used for
// particle systems.
constexpr const char* Context = "ParticleTextureFactory";

boost::any SourceDescriptor(const RowContext& context, const char*)
{
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("ParticleTextureFactory", "None")), 0});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("ParticleTextureFactory", "Layer")), 1});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("ParticleTextureFactory", "Built-In")), 2});
    return list;
}

// Asset layers and 3D model layers, flat or on a 3D plane.
boost::any SourceLayerDescriptor(const RowContext&, const char*)
{
    // The sets are constant and shared by all calls; the first holds layer type codes, the second
    // dimension codes.
    static const std::set<int32_t> types = {0, 7};
    static const std::set<int32_t> dimensions = {0, 1};
    return LayerListEditor(types, dimensions);
}

// The texture set is what the call knows of the owner: 1 the muzzle flash's, 0 the particles'.
boost::any TextureSetDescriptor(const RowContext& context, const char*)
{
    TextureListEditor editor;
    // The cast needs exactly an int32_t in the context's object and throws boost::bad_any_cast for
    // an empty or differently typed value. A context used with TextureRows must therefore have it
    // set, as ParticleTextureGroup does.
    editor.sourceMode = boost::any_cast<int32_t>(context.object);
    return editor;
}

const std::vector<RowEntry>& TextureRows()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Texture Source"), R::Property, "source", 0, SourceDescriptor, 3},
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Source Layer"), R::Property, "layerID", 0, SourceLayerDescriptor,
         3},
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Texture"), R::Property, "installerIndex", 0, TextureSetDescriptor,
         3},
    };
    return rows;
}

// The rows of each frame choice type; an unknown type has none.
const std::vector<RowEntry>& FrameRows(int type)
{
    using R = RowEntry;
    static const std::vector<RowEntry> single = {
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Frame Number"), R::Property, "frameNumber", 0, IntegerDescriptor,
         3},
    };
    static const std::vector<RowEntry> random = {
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Seed"), R::Property, "seed", 0, UnsignedDescriptor, 3},
    };
    static const std::vector<RowEntry> animated = {
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Start Frame"), R::Property, "startFrameNumber", 0,
         IntegerDescriptor, 3},
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Number of Frames"), R::Property, "numberOfFrames", 0,
         IntegerDescriptor, 3},
        {QT_TRANSLATE_NOOP("ParticleTextureFactory", "Loop"), R::Property, "loop", 0, BooleanDescriptor, 3},
    };
    // Gives the default case something to refer to, since the function returns a reference: an
    // unknown type yields an empty table, not an error.
    static const std::vector<RowEntry> none;
    switch (type) {
    case pyxa::FrameSingle: return single;
    case pyxa::FrameRandom: return random;
    case pyxa::FrameAnimated: return animated;
    default: return none;
    }
}

} // namespace

std::shared_ptr<TreeItem> PropertyGroupFactory::ParticleTextureGroup(
    const std::shared_ptr<TreeItem>& parent, const std::shared_ptr<pyxa::ParticleTexture>& texture,
    const qvtl::QvID& ownerKind)
{
    // Not const, unlike the other contexts here, because the object is filled in next. That has to
    // happen before AppendRows, whose table includes TextureSetDescriptor.
    RowContext context(texture->ID(), texture->Properties().get(), Context);
    // An owner of neither kind lists the particle textures.
    context.object = int32_t(ownerKind == pyxa::EffectGUID::MuzzleFlash3DEffect ? 1 : 0);
    auto row = TreeItem::CreateObjectItem(
        texture->ID(), context.Translate(QT_TRANSLATE_NOOP("ParticleTextureFactory", "Particle Texture")),
        TypeParticleTexture, 27);
    // The texture's row goes in ahead of its property rows, and both become children of the
    // parent. The row is returned so that the caller can still change it, for example its owner.
    parent->AppendChild(row);
    AppendRows(parent, context, TextureRows());
    return row;
}

std::shared_ptr<TreeItem> PropertyGroupFactory::TextureFrameGroup(const std::shared_ptr<pyxa::FrameStrategy>& frame)
{
    const RowContext context(frame->ID(), frame->Properties().get(), Context);
    auto row = TreeItem::CreateObjectItem(
        frame->ID(), context.Translate(QT_TRANSLATE_NOOP("ParticleTextureFactory", "Frame")), TypeTextureFrame, 4115);
    // The table is chosen from the type at this moment; a strategy of another type needs its row
    // built again.
    AppendRows(row, context, FrameRows(frame->Type()));
    return row;
}

} // namespace kesp::ui::common
