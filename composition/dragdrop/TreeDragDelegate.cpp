/*
 * Decides whether a drag may be dropped on a row of the timeline's property tree and at which
 * index it would land. The drag's format names are first turned into a set of bits, which is kept
 * between calls, and both decisions test these bits in a fixed order. CanDrop finds the row under
 * the cursor, weighs it and its layer against the formats and leaves the row in m_hit. DropIndex
 * takes that row over if it is asked about the same event and point, and otherwise looks it up
 * again. What a kind of layer accepts is answered in one place, by Takes.
 */
#include "composition/dragdrop/TreeDragDelegate.h"

#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TimelinePropertyTree.h"

#include <QCoreApplication>
#include <QDropEvent>

#include <boost/any.hpp>

#include <cstdint>
#include <set>

namespace kesp::ui::composition {

namespace {

using common::DropManager;

/// Item flag of rows no object may be dropped into (the root, a 3D effect's own row).
constexpr int kClosedRow = 0x8;

/// The row under the cursor; null stands for the root (the empty area below the rows).
struct Target {
    std::shared_ptr<common::TreeItem> row;
    QPoint pos;
    /// The view's index under `pos`.
    QModelIndex index;

    int Kind() const { return row ? row->Kind() : common::TypeNone; }
    bool Within(int kind) const { return row && common::TreeItem::FindAncestorByDataType(row, kind); }
    std::shared_ptr<common::TreeItem> Ancestor(int kind) const
    {
        return row ? common::TreeItem::FindAncestorByDataType(row, kind) : nullptr;
    }
};

} // namespace

/// The row CanDrop found under the point of the event being handled (kept for the drag, so that
/// no move allocates it anew).
struct TreeDragDelegate::Hit {
    // Set when CanDrop stores a row, and cleared at the start of the next lookup and by DropIndex,
    // so a stored row is used at most once.
    bool known = false;
    // Kept for comparing addresses and not for reading: the event may be gone by the time of the
    // next call.
    const QDropEvent* event = nullptr;
    QPoint globalPos;
    Target target;
};

namespace {

Target TargetOf(common::TimelinePropertyTree* tree, const DropManager::DropData& data)
{
    Target target;
    // The event's own point when it was delivered to the tree's viewport, as the manager's are.
    QWidget* viewport = tree->viewport();
    target.pos = data.event && data.widget == viewport ? data.event->pos() : viewport->mapFromGlobal(data.globalPos);
    target.index = tree->indexAt(target.pos);
    // Over empty space the index is invalid and the row stays null, which the callers read as the
    // root.
    if (target.index.isValid())
        target.row = tree->ItemFromIndex(target.index);
    // A row without a kind is treated as the root too, so the callers need a single test for null.
    if (target.row && target.row->Kind() == common::TypeNone)
        target.row.reset();
    return target;
}

// Gives null without a tree or if the tree shows another kind of model. LayerOf accepts that null
// and then reports no layer.
std::shared_ptr<CompositionModel> ModelOf(common::TimelinePropertyTree* tree)
{
    return tree ? std::dynamic_pointer_cast<CompositionModel>(tree->Model()) : nullptr;
}

std::shared_ptr<ledra::AbstractLayer> LayerOf(const std::shared_ptr<CompositionModel>& model, const Target& target)
{
    if (!model || !target.row)
        return nullptr;
    try {
        // A failed cast in this lookup is taken to mean that the row gives no layer, so it is
        // answered with null and does not end the drag.
        return model->GetLayer(target.row->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

std::shared_ptr<pyxa::Particle3DEffect> ParticlesOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // Casting a null pointer gives null again, so a missing layer or one of another type passes
    // through both steps without a check.
    const auto effectLayer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(layer);
    return effectLayer ? std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effectLayer->Effect()) : nullptr;
}

/// The formats the tree takes, in its order; a drag's formats are kept as a set of these bits.
const char* const kFormatKinds[] = {
    "media-tree",
    "media-trimmer",
    "effects-resource-visualeffect",
    "effects-resource-visualeffect-componly",
    "effects-resource-visualpreset",
    "effects-resource-visualpreset-componly",
    "effects-resource-geometry",
    "effects-resource-geometry-componly",
    "effects-resource-geometrypreset",
    "effects-resource-geometrypreset-componly",
    "effects-resource-behavior",
    "effects-resource-behavior-componly",
    "effects-resource-behavior-textonly",
    "effects-resource-behaviorpreset",
    "effects-resource-behaviorpreset-componly",
    "effects-resource-audioeffect",
    "effects-resource-audioeffect-componly",
    "effects-resource-audiopreset",
    "effects-resource-audiopreset-componly",
    "effects-resource-effect3d",
    "effects-resource-preset3d",
    "composition-layer",
    "mask",
    "composition-visual-effect-instance",
    "composition-audio-effect-instance",
    "composition-geometry-instance",
    "composition-behavior-instance",
    "composition-force",
    "composition-deflector",
    "composition-root-emitter-system",
    "composition-free-emitter-system",
    "composition-particle-system",
    "composition-model-instance",
    "composition-model-animation-instance",
};

/// One bit per entry of kFormatKinds, in its order.
enum FormatBit : std::uint64_t {
    // FormatBits derives a bit from the position in the table, so a kind inserted in the middle
    // shifts the bits behind it, and with them the numbers listed in AcceptedFormats. Example: bit
    // 19 belongs to the twentieth entry, "effects-resource-effect3d".
    kMediaTree = 1ULL << 0,
    kMediaTrimmer = 1ULL << 1,
    kVisualEffect = 1ULL << 2,
    kVisualEffectCompOnly = 1ULL << 3,
    kVisualPreset = 1ULL << 4,
    kVisualPresetCompOnly = 1ULL << 5,
    kGeometry = 1ULL << 6,
    kGeometryCompOnly = 1ULL << 7,
    kGeometryPreset = 1ULL << 8,
    kGeometryPresetCompOnly = 1ULL << 9,
    kBehavior = 1ULL << 10,
    kBehaviorCompOnly = 1ULL << 11,
    kBehaviorTextOnly = 1ULL << 12,
    kBehaviorPreset = 1ULL << 13,
    kBehaviorPresetCompOnly = 1ULL << 14,
    kAudioEffect = 1ULL << 15,
    kAudioEffectCompOnly = 1ULL << 16,
    kAudioPreset = 1ULL << 17,
    kAudioPresetCompOnly = 1ULL << 18,
    kEffect3D = 1ULL << 19,
    kPreset3D = 1ULL << 20,
    kLayer = 1ULL << 21,
    kMask = 1ULL << 22,
    kVisualInstance = 1ULL << 23,
    kAudioInstance = 1ULL << 24,
    kGeometryInstance = 1ULL << 25,
    kBehaviorInstance = 1ULL << 26,
    kForce = 1ULL << 27,
    kDeflector = 1ULL << 28,
    kRootEmitter = 1ULL << 29,
    kFreeEmitter = 1ULL << 30,
    kParticleSystem = 1ULL << 31,
    // From here on the bits no longer fit into 32, which is why the set is a 64-bit integer and
    // the literals are ULL.
    kModelInstance = 1ULL << 32,
    kModelAnimationInstance = 1ULL << 33,
};

// The three effect categories.
constexpr std::uint64_t kEffectsCategory = kVisualEffect | kVisualEffectCompOnly | kVisualPreset | kVisualPresetCompOnly
    | kVisualInstance | kAudioEffect | kAudioEffectCompOnly | kAudioPreset | kAudioPresetCompOnly | kAudioInstance;
// Plain items, presets and instances count as the same category, so a drag that holds several of
// these forms is still placed in a single list by DropIndex.
constexpr std::uint64_t kGeometryCategory =
    kGeometry | kGeometryInstance | kGeometryPreset | kGeometryPresetCompOnly | kGeometryCompOnly;
constexpr std::uint64_t kBehaviorsCategory =
    kBehavior | kBehaviorInstance | kBehaviorTextOnly | kBehaviorPreset | kBehaviorPresetCompOnly | kBehaviorCompOnly;

const std::set<int>& LayerKinds()
{
    // Built at the first call and then shared, so that asking for the index again during a drag
    // allocates no new set.
    static const std::set<int> kinds{1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507};
    return kinds;
}

} // namespace

bool Takes(const ledra::AbstractLayer& layer, LayerTakes what)
{
    // An unrolled layer refuses picture effects, sound effects and geometry. The remaining answers
    // do not look at this flag.
    const bool unrolled = layer.Dimension() == ledra::LayerDimensions_3DUnrolled;
    const int type = layer.Type();
    // The static cast rests on Type() alone: a layer that reports the asset type has to be an
    // AssetLayer. The cast to Effect3DLayer below relies on the same rule.
    const auto* asset = type == ledra::LayerType_Asset ? static_cast<const ledra::AssetLayer*>(&layer) : nullptr;
    switch (what) {
    case LayerTakes::PictureEffects:
        return !unrolled
            && ((asset && asset->AssetHadVideo()) || type == ledra::LayerType_Effect3D || type == ledra::LayerType_Grade
                || type == ledra::LayerType_Text || type == ledra::LayerType_Model3D);
    case LayerTakes::SoundEffects: return !unrolled && asset && asset->AssetHadAudio();
    case LayerTakes::Behaviors: return (asset && asset->AssetHadVideo()) || (type >= 1 && type <= 7);
    case LayerTakes::Geometry: return !unrolled && type == ledra::LayerType_Text;
    case LayerTakes::TextOnly: return type == ledra::LayerType_Text;
    case LayerTakes::ParticleParts: {
        const auto* effectLayer =
            type == ledra::LayerType_Effect3D ? static_cast<const ledra::Effect3DLayer*>(&layer) : nullptr;
        // The effect pointer is checked first, as a layer of the right type may hold no effect.
        // The kind of effect is then told by its type ID, without a cast.
        return effectLayer && effectLayer->Effect()
            && effectLayer->Effect()->TypeID() == pyxa::EffectGUID::Particle3DEffect;
    }
    case LayerTakes::Masks: return layer.SupportsMasks(true);
    }
    return false;
}

TreeDragDelegate::TreeDragDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
    , m_hit(std::make_unique<Hit>())
{
}

// Defined here and not in the header because Hit is complete only in this file, and destroying the
// owned Hit needs the full type.
TreeDragDelegate::~TreeDragDelegate() = default;

QStringList TreeDragDelegate::AcceptedFormats() const
{
    // The controls panel's tree, by the numbers of kFormatKinds (from 1).
    static const int controls[] = {3,  4,  7,  8,  9,  10, 11, 12, 13, 14, 15, 5,  6,  16, 17,
                                   18, 19, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
    QStringList formats;
    if (m_tree && (m_tree->Options() & 0x4)) {
        // The numbers count from 1, hence the subtraction: 3 stands for kFormatKinds[2]. The five
        // kinds left out are the media tree, the media trimmer, 3D effects, 3D presets and layers.
        for (int number : controls)
            formats.append(DropManager::Format(QLatin1String(kFormatKinds[number - 1])));
    } else {
        for (const char* kind : kFormatKinds)
            formats.append(DropManager::Format(QLatin1String(kind)));
    }
    return formats;
}

Qt::DropActions TreeDragDelegate::SupportedActions() const { return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction; }

std::uint64_t TreeDragDelegate::FormatBits(const DropManager::DropData& data)
{
    // A drag keeps its format list from enter to drop: the names are built and matched once.
    // The moves of a drag after its enter share the very list; the version is only asked again
    // at an enter or without an event.
    const QStringList& formats = data.formats;
    const bool moving = data.event && data.event->type() != QEvent::DragEnter;
    // Comparing the start address and the size is enough here, since Qt's lists share their data.
    // The kept list holds on to that data, so the same address cannot belong to another list that
    // reused the memory.
    if (m_bitsKnown && moving && formats.constBegin() == m_bitsFormats.constBegin()
        && formats.size() == m_bitsFormats.size())
        return m_bits;
    const QString version = QCoreApplication::applicationVersion();
    // The slower check by content catches an equal list at another address. The application
    // version is part of the key, so a change of it rebuilds the bits.
    if (m_bitsKnown && formats == m_bitsFormats && version == m_bitsVersion)
        return m_bits;
    std::uint64_t bits = 0;
    int bit = 0;
    for (const char* kind : kFormatKinds) {
        // Formats missing from the table set no bit. A drag made up of such formats alone gives 0,
        // and CanDrop then refuses it.
        if (formats.contains(DropManager::Format(QLatin1String(kind))))
            bits |= 1ULL << bit;
        ++bit;
    }
    m_bitsFormats = formats;
    m_bitsVersion = version;
    m_bits = bits;
    m_bitsKnown = true;
    return bits;
}

bool TreeDragDelegate::CanDrop(DropManager::DropData& data)
{
    if (!m_tree)
        return false;
    const std::uint64_t formats = FormatBits(data);
    const auto has = [formats](std::uint64_t bits) { return (formats & bits) != 0; };
    // Cleared before the first return below that accepts a drop, so that DropIndex cannot pick up
    // the row of an earlier event.
    m_hit->known = false;
    // Layers are accepted anywhere, even over a disabled row, and no row is looked up. DropIndex
    // finds it on its own in this case.
    if (has(kLayer))
        return true;
    Target found;
    // The row is kept only if there is an event by which DropIndex can recognize it. Without one
    // it lives in the local variable.
    if (data.event) {
        m_hit->target = TargetOf(m_tree, data);
        m_hit->event = data.event;
        m_hit->globalPos = data.globalPos;
        m_hit->known = true;
    } else {
        found = TargetOf(m_tree, data);
    }
    const Target& target = data.event ? m_hit->target : found;
    if (target.row && !target.row->IsEnabled())
        return false;
    // Media and 3D effects may land on an enabled row or on the root. The exception is a media
    // drag made up of model animations alone, which needs a model row and is judged below.
    if (has(kMediaTree | kMediaTrimmer | kEffect3D | kPreset3D) && !(has(kMediaTree) && data.allModelAnimations3D))
        return true;
    if (!target.row || (target.row->ItemFlags() & kClosedRow) || !target.row->IsVisible())
        return false;
    // Only the drag of model animations gets this far with the media tree format, as the other
    // media drags have returned above.
    if (has(kMediaTree))
        return target.Within(common::TypeModel3DInstance);
    const auto model = ModelOf(m_tree);
    const auto layer = LayerOf(model, target);
    // Without a layer the answer is no for every question, so the tests below need no null check.
    const auto takes = [&layer](LayerTakes what) { return layer && Takes(*layer, what); };
    const bool geometryPreset = has(kGeometryPreset | kGeometryPresetCompOnly);
    const bool behaviorPreset = has(kBehaviorPreset | kBehaviorPresetCompOnly);
    const bool visualPreset = has(kVisualPreset | kVisualPresetCompOnly);
    if (geometryPreset || behaviorPreset || visualPreset) {
        // The layer has to take every kind of preset in the drag. A geometry preset together with
        // a visual one fits a text layer that is not unrolled, but not an asset layer, which
        // refuses geometry.
        return (!geometryPreset || takes(LayerTakes::Geometry)) && (!behaviorPreset || takes(LayerTakes::Behaviors))
            && (!visualPreset || takes(LayerTakes::PictureEffects));
    }
    if (has(kGeometry | kGeometryCompOnly))
        return takes(LayerTakes::Geometry);
    if (has(kBehavior | kBehaviorCompOnly))
        return takes(LayerTakes::Behaviors);
    if (has(kBehaviorTextOnly))
        return takes(LayerTakes::TextOnly);
    if (has(kVisualEffect | kVisualEffectCompOnly))
        return takes(LayerTakes::PictureEffects);
    if (has(kAudioEffect | kAudioEffectCompOnly | kAudioPreset | kAudioPresetCompOnly))
        return takes(LayerTakes::SoundEffects);
    // Must precede the two single tests below. For a mix of picture and sound effects it is enough
    // that the layer takes one of them, unlike the rule for presets.
    if (has(kVisualInstance) && has(kAudioInstance))
        return takes(LayerTakes::PictureEffects) || takes(LayerTakes::SoundEffects);
    if (has(kVisualInstance))
        return takes(LayerTakes::PictureEffects);
    if (has(kAudioInstance))
        return takes(LayerTakes::SoundEffects);
    if (has(kGeometryInstance))
        return takes(LayerTakes::Geometry);
    if (has(kBehaviorInstance))
        return takes(LayerTakes::Behaviors);
    if (has(kMask))
        return takes(LayerTakes::Masks);
    if (has(kForce | kDeflector | kRootEmitter))
        return takes(LayerTakes::ParticleParts);
    if (has(kParticleSystem))
        return target.Within(common::TypeEmitter) || target.Within(common::TypeMobileEmitter);
    if (has(kFreeEmitter))
        return target.Within(common::TypeEmitter);
    if (has(kModelInstance))
        return layer && layer->Type() == ledra::LayerType_Model3D;
    if (has(kModelAnimationInstance))
        return target.Within(common::TypeModel3DInstance);
    return false;
}

qint64 TreeDragDelegate::DropIndex(DropManager::DropData& data)
{
    if (!m_tree)
        return 0;
    const std::uint64_t formats = FormatBits(data);
    const auto has = [formats](std::uint64_t bits) { return (formats & bits) != 0; };
    // The manager asks right after CanDrop accepted the event: the row it found is still the one.
    const bool kept = m_hit->known && data.event && m_hit->event == data.event && m_hit->globalPos == data.globalPos;
    // Cleared whether or not the row is reused, as the next line may move it out. A second call
    // for the same event looks the row up again.
    m_hit->known = false;
    const Target target = kept ? std::move(m_hit->target) : TargetOf(m_tree, data);
    // The tree's offset to the screen: an event of its viewport came with its point on the screen
    // too; another point is mapped (once per drag: the tree does not move while a drag lasts).
    QWidget* viewport = m_tree->viewport();
    const bool onViewport = data.event && data.widget == viewport;
    // At the start of a drag, or without an event, the kept offset and row rectangles are dropped,
    // since the tree may have moved or been laid out differently since the last drag.
    if (!data.event || data.event->type() == QEvent::DragEnter) {
        m_treeOffset.Forget();
        // A drag starts from the rows as they are laid out now.
        m_tree->ForgetKeptSubtreeRects();
    }
    const auto treeOffset = [&] {
        // With the cursor at (500,300) on the screen, at (40,60) in the viewport, and the viewport
        // at (0,20) in the tree, the tree's corner is at (460,220).
        return onViewport ? data.globalPos - data.event->pos() - viewport->pos() : m_treeOffset.Of(m_tree);
    };
    // Finds the index among rows of the given kinds and, as a side effect, places the drop
    // indicator in screen coordinates. The branches that return a count do not set the indicator.
    const auto position = [&](const std::set<int>& kinds) -> qint64 {
        int64_t row = 0;
        data.indicatorPos =
            common::PropertyTree::DropPositionInView(m_tree.data(), target.pos, target.index, target.row, kinds, &row)
            + treeOffset();
        return row;
    };
    // Asked only where an answer needs the shot's objects.
    const auto model = [this] { return ModelOf(m_tree); };
    if (has(kMediaTree | kMediaTrimmer | kEffect3D | kPreset3D | kLayer)) {
        // Formats other than the media tree, and drops on the root, are placed among the layers.
        if (!has(kMediaTree) || !target.row)
            return position(LayerKinds());
        if (data.allModels3D) {
            if (target.Within(common::TypeModel3DInstance))
                return position({common::TypeModel3DInstance});
            const auto layer = std::dynamic_pointer_cast<ledra::Model3DLayer>(LayerOf(model(), target));
            // On a model layer but outside its models, the new ones go behind the last: with 3
            // models present the index is 3. The later branches that return a size append in the
            // same way.
            if (layer)
                return static_cast<qint64>(layer->Model3DAssetInstances().size());
            return position(LayerKinds());
        }
        if (data.allModelAnimations3D) {
            if (target.Within(common::TypeModel3DAnimationInstance))
                return position({common::TypeModel3DAnimationInstance});
            if (const auto row = target.Ancestor(common::TypeModel3DInstance))
                return static_cast<qint64>(
                    model()->GetModel3DAssetInstance(row->ID(), common::TypeNone)->AnimationInstances().size());
            return 0;
        }
        return position(LayerKinds());
    }
    const int categories = int(has(kEffectsCategory)) + int(has(kGeometryCategory)) + int(has(kBehaviorsCategory));
    // Items of several categories go into different lists, so no single index fits. The flag tells
    // the caller so, and the 0 returned with it is not a position.
    if (categories > 1) {
        data.hasDropIndex = false;
        return 0;
    }
    const auto layer = LayerOf(model(), target);
    const auto count = [](std::size_t size) { return static_cast<qint64>(size); };
    if (categories == 1 && has(kEffectsCategory)) {
        // Picture and sound effects are positioned together, so the index counts rows of both
        // kinds.
        if (target.Within(common::TypeVisualEffect) || target.Within(common::TypeAudioEffect))
            return position({common::TypeVisualEffect, common::TypeAudioEffect});
        return layer ? count(layer->Dazezov().size()) : 0;
    }
    if (categories == 1 && has(kGeometryCategory)) {
        if (target.Within(common::TypeGeometryEffect))
            return position({common::TypeGeometryEffect});
        return layer ? count(layer->GeometryDazezov().size()) : 0;
    }
    // The other two categories have returned above, so this one can only be behaviors.
    if (categories == 1) {
        if (target.Within(common::TypeBehaviorEffect))
            return position({common::TypeBehaviorEffect});
        return layer ? count(layer->BehaviorDazezov().size()) : 0;
    }
    if (has(kMask)) {
        if (target.Within(common::TypeMask))
            return position({common::TypeMask});
        return layer ? count(layer->Masks().size()) : 0;
    }
    // Null unless the layer holds a particle effect. The three branches below then answer 0.
    const auto particles = ParticlesOf(layer);
    if (has(kForce)) {
        if (target.Within(common::TypeForce))
            return position({common::TypeForce});
        return particles ? count(particles->Forces().size()) : 0;
    }
    if (has(kDeflector)) {
        if (target.Within(common::TypeDeflector))
            return position({common::TypeDeflector});
        return particles ? count(particles->Deflectors().size()) : 0;
    }
    if (has(kRootEmitter)) {
        if (target.Within(common::TypeEmitter))
            return position({common::TypeEmitter});
        return particles ? count(particles->RootEmitterSystems().size()) : 0;
    }
    if (has(kFreeEmitter)) {
        if (target.Within(common::TypeMobileEmitter))
            return position({common::TypeMobileEmitter});
        // Over the emitter but outside its free emitters, the new one goes behind those the
        // emitter already has.
        if (const auto row = target.Ancestor(common::TypeEmitter))
            return count(model()->GetRootEmitterSystem(row->ID(), common::TypeNone)->FreeEmitterSystems().size());
        return 0;
    }
    if (has(kParticleSystem)) {
        if (target.Within(common::TypeParticleSystem))
            return position({common::TypeParticleSystem});
        // The mobile emitter has to be tried before the emitter: a row inside the inner one can
        // also have the outer one among its ancestors, and the drop belongs to the nearer.
        if (const auto row = target.Ancestor(common::TypeMobileEmitter))
            return count(model()->GetFreeEmitterSystem(row->ID(), common::TypeNone)->ParticleSystems().size());
        if (const auto row = target.Ancestor(common::TypeEmitter))
            return count(model()->GetRootEmitterSystem(row->ID(), common::TypeNone)->ParticleSystems().size());
        return 0;
    }
    if (has(kModelInstance)) {
        if (target.Within(common::TypeModel3DInstance))
            return position({common::TypeModel3DInstance});
        const auto model3d = std::dynamic_pointer_cast<ledra::Model3DLayer>(layer);
        return model3d ? count(model3d->Model3DAssetInstances().size()) : 0;
    }
    if (has(kModelAnimationInstance)) {
        if (target.Within(common::TypeModel3DAnimationInstance))
            return position({common::TypeModel3DAnimationInstance});
        if (const auto row = target.Ancestor(common::TypeModel3DInstance))
            return count(model()->GetModel3DAssetInstance(row->ID(), common::TypeNone)->AnimationInstances().size());
        return 0;
    }
    // Reached if the drag holds none of the formats tested above.
    return 0;
}

} // namespace kesp::ui::composition
