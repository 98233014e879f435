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

#include <boost/any.hpp>

#include <set>

namespace kesp::ui::composition {

namespace {

using common::DropManager;
using common::MimeFormat::EffectsResource;

/// Item flag of rows no object may be dropped into (the root, a 3D effect's own row).
constexpr int kClosedRow = 0x8;

/// The row under the cursor; null stands for the root (the empty area below the rows).
struct Target {
    std::shared_ptr<common::TreeItem> row;
    QPoint pos;

    int Kind() const { return row ? row->Kind() : common::TypeNone; }
    bool Within(int kind) const { return row && common::TreeItem::FindAncestorByDataType(row, kind); }
    std::shared_ptr<common::TreeItem> Ancestor(int kind) const
    {
        return row ? common::TreeItem::FindAncestorByDataType(row, kind) : nullptr;
    }
};

Target TargetOf(common::TimelinePropertyTree* tree, const QPoint& globalPos)
{
    Target target;
    target.pos = tree->viewport()->mapFromGlobal(globalPos);
    const QModelIndex index = tree->indexAt(target.pos);
    if (index.isValid())
        target.row = tree->ItemFromIndex(index);
    if (target.row && target.row->Kind() == common::TypeNone)
        target.row.reset();
    return target;
}

std::shared_ptr<CompositionModel> ModelOf(common::TimelinePropertyTree* tree)
{
    return tree ? std::dynamic_pointer_cast<CompositionModel>(tree->Model()) : nullptr;
}

std::shared_ptr<ledra::AbstractLayer> LayerOf(const std::shared_ptr<CompositionModel>& model, const Target& target)
{
    if (!model || !target.row)
        return nullptr;
    try {
        return model->GetLayer(target.row->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

bool HasAny(const QStringList& formats, std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        if (formats.contains(name))
            return true;
    }
    return false;
}

std::shared_ptr<pyxa::Particle3DEffect> ParticlesOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto effectLayer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(layer);
    return effectLayer ? std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effectLayer->Effect()) : nullptr;
}

QString Kind(const char* name) { return DropManager::Format(QLatin1String(name)); }

/// The formats of the three effect categories.
QStringList EffectsCategory()
{
    return {EffectsResource("visualeffect"),
            EffectsResource("visualeffect-componly"),
            EffectsResource("visualpreset"),
            EffectsResource("visualpreset-componly"),
            Kind("composition-visual-effect-instance"),
            EffectsResource("audioeffect"),
            EffectsResource("audioeffect-componly"),
            EffectsResource("audiopreset"),
            EffectsResource("audiopreset-componly"),
            Kind("composition-audio-effect-instance")};
}
QStringList GeometryCategory()
{
    return {EffectsResource("geometry"), Kind("composition-geometry-instance"), EffectsResource("geometrypreset"),
            EffectsResource("geometrypreset-componly"), EffectsResource("geometry-componly")};
}
QStringList BehaviorsCategory()
{
    return {EffectsResource("behavior"),
            Kind("composition-behavior-instance"),
            EffectsResource("behavior-textonly"),
            EffectsResource("behaviorpreset"),
            EffectsResource("behaviorpreset-componly"),
            EffectsResource("behavior-componly")};
}
bool Touches(const QStringList& formats, const QStringList& category)
{
    for (const QString& format : category) {
        if (formats.contains(format))
            return true;
    }
    return false;
}

const std::set<int>& LayerKinds()
{
    static const std::set<int> kinds{1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507};
    return kinds;
}

} // namespace

bool Takes(const ledra::AbstractLayer& layer, LayerTakes what)
{
    const bool unrolled = layer.Dimension() == ledra::LayerDimensions_3DUnrolled;
    const int type = layer.Type();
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
        return effectLayer && effectLayer->Effect()
            && effectLayer->Effect()->TypeID() == pyxa::EffectGUID::Particle3DEffect;
    }
    case LayerTakes::Masks: return layer.SupportsMasks(true);
    }
    return false;
}

TreeDragDelegate::TreeDragDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
{
}

TreeDragDelegate::~TreeDragDelegate() = default;

QStringList TreeDragDelegate::AcceptedFormats() const
{
    static const char* const kinds[] = {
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
    // The controls panel's tree, by the numbers above (from 1).
    static const int controls[] = {3,  4,  7,  8,  9,  10, 11, 12, 13, 14, 15, 5,  6,  16, 17,
                                   18, 19, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
    QStringList formats;
    if (m_tree && (m_tree->Options() & 0x4)) {
        for (int number : controls)
            formats.append(DropManager::Format(QLatin1String(kinds[number - 1])));
    } else {
        for (const char* kind : kinds)
            formats.append(DropManager::Format(QLatin1String(kind)));
    }
    return formats;
}

Qt::DropActions TreeDragDelegate::SupportedActions() const { return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction; }

bool TreeDragDelegate::CanDrop(DropManager::DropData& data)
{
    if (!m_tree)
        return false;
    const QStringList& formats = data.formats;
    if (formats.contains(Kind("composition-layer")))
        return true;
    const Target target = TargetOf(m_tree, data.globalPos);
    if (target.row && !target.row->IsEnabled())
        return false;
    const QString mediaTree = common::MimeFormat::MediaTree();
    if (HasAny(
            formats,
            {mediaTree, common::MimeFormat::MediaTrimmer(), EffectsResource("effect3d"), EffectsResource("preset3d")})
        && !(formats.contains(mediaTree) && data.allModelAnimations3D))
        return true;
    if (!target.row || (target.row->ItemFlags() & kClosedRow) || !target.row->IsVisible())
        return false;
    if (formats.contains(mediaTree))
        return target.Within(common::TypeModel3DInstance);
    const auto model = ModelOf(m_tree);
    const auto layer = LayerOf(model, target);
    const auto takes = [&layer](LayerTakes what) { return layer && Takes(*layer, what); };
    const bool geometryPreset =
        HasAny(formats, {EffectsResource("geometrypreset"), EffectsResource("geometrypreset-componly")});
    const bool behaviorPreset =
        HasAny(formats, {EffectsResource("behaviorpreset"), EffectsResource("behaviorpreset-componly")});
    const bool visualPreset =
        HasAny(formats, {EffectsResource("visualpreset"), EffectsResource("visualpreset-componly")});
    if (geometryPreset || behaviorPreset || visualPreset) {
        return (!geometryPreset || takes(LayerTakes::Geometry)) && (!behaviorPreset || takes(LayerTakes::Behaviors))
            && (!visualPreset || takes(LayerTakes::PictureEffects));
    }
    const QString visualInstance = Kind("composition-visual-effect-instance");
    const QString audioInstance = Kind("composition-audio-effect-instance");
    if (HasAny(formats, {EffectsResource("geometry"), EffectsResource("geometry-componly")}))
        return takes(LayerTakes::Geometry);
    if (HasAny(formats, {EffectsResource("behavior"), EffectsResource("behavior-componly")}))
        return takes(LayerTakes::Behaviors);
    if (formats.contains(EffectsResource("behavior-textonly")))
        return takes(LayerTakes::TextOnly);
    if (HasAny(formats, {EffectsResource("visualeffect"), EffectsResource("visualeffect-componly")}))
        return takes(LayerTakes::PictureEffects);
    if (HasAny(formats,
               {EffectsResource("audioeffect"), EffectsResource("audioeffect-componly"), EffectsResource("audiopreset"),
                EffectsResource("audiopreset-componly")}))
        return takes(LayerTakes::SoundEffects);
    if (formats.contains(visualInstance) && formats.contains(audioInstance))
        return takes(LayerTakes::PictureEffects) || takes(LayerTakes::SoundEffects);
    if (formats.contains(visualInstance))
        return takes(LayerTakes::PictureEffects);
    if (formats.contains(audioInstance))
        return takes(LayerTakes::SoundEffects);
    if (formats.contains(Kind("composition-geometry-instance")))
        return takes(LayerTakes::Geometry);
    if (formats.contains(Kind("composition-behavior-instance")))
        return takes(LayerTakes::Behaviors);
    if (formats.contains(Kind("mask")))
        return takes(LayerTakes::Masks);
    if (HasAny(formats,
               {Kind("composition-force"), Kind("composition-deflector"), Kind("composition-root-emitter-system")}))
        return takes(LayerTakes::ParticleParts);
    if (formats.contains(Kind("composition-particle-system")))
        return target.Within(common::TypeEmitter) || target.Within(common::TypeMobileEmitter);
    if (formats.contains(Kind("composition-free-emitter-system")))
        return target.Within(common::TypeEmitter);
    if (formats.contains(Kind("composition-model-instance")))
        return layer && layer->Type() == ledra::LayerType_Model3D;
    if (formats.contains(Kind("composition-model-animation-instance")))
        return target.Within(common::TypeModel3DInstance);
    return false;
}

qint64 TreeDragDelegate::DropIndex(DropManager::DropData& data)
{
    if (!m_tree)
        return 0;
    const QStringList& formats = data.formats;
    const Target target = TargetOf(m_tree, data.globalPos);
    const auto model = ModelOf(m_tree);
    const auto position = [&](const std::set<int>& kinds) -> qint64 {
        int64_t row = 0;
        data.indicatorPos = common::PropertyTree::DropPositionAt(m_tree, target.pos, kinds, &row);
        return row;
    };
    const QString mediaTree = common::MimeFormat::MediaTree();
    if (HasAny(formats,
               {mediaTree, common::MimeFormat::MediaTrimmer(), EffectsResource("effect3d"), EffectsResource("preset3d"),
                Kind("composition-layer")})) {
        if (!formats.contains(mediaTree) || !target.row)
            return position(LayerKinds());
        if (data.allModels3D) {
            if (target.Within(common::TypeModel3DInstance))
                return position({common::TypeModel3DInstance});
            const auto layer = std::dynamic_pointer_cast<ledra::Model3DLayer>(LayerOf(model, target));
            if (layer)
                return static_cast<qint64>(layer->Model3DAssetInstances().size());
            return position(LayerKinds());
        }
        if (data.allModelAnimations3D) {
            if (target.Within(common::TypeModel3DAnimationInstance))
                return position({common::TypeModel3DAnimationInstance});
            if (const auto row = target.Ancestor(common::TypeModel3DInstance))
                return static_cast<qint64>(
                    model->GetModel3DAssetInstance(row->ID(), common::TypeNone)->AnimationInstances().size());
            return 0;
        }
        return position(LayerKinds());
    }
    const int categories = int(Touches(formats, EffectsCategory())) + int(Touches(formats, GeometryCategory()))
        + int(Touches(formats, BehaviorsCategory()));
    if (categories > 1) {
        data.hasDropIndex = false;
        return 0;
    }
    const auto layer = LayerOf(model, target);
    const auto count = [](std::size_t size) { return static_cast<qint64>(size); };
    if (categories == 1 && Touches(formats, EffectsCategory())) {
        if (target.Within(common::TypeVisualEffect) || target.Within(common::TypeAudioEffect))
            return position({common::TypeVisualEffect, common::TypeAudioEffect});
        return layer ? count(layer->Dazezov().size()) : 0;
    }
    if (categories == 1 && Touches(formats, GeometryCategory())) {
        if (target.Within(common::TypeGeometryEffect))
            return position({common::TypeGeometryEffect});
        return layer ? count(layer->GeometryDazezov().size()) : 0;
    }
    if (categories == 1) {
        if (target.Within(common::TypeBehaviorEffect))
            return position({common::TypeBehaviorEffect});
        return layer ? count(layer->BehaviorDazezov().size()) : 0;
    }
    if (formats.contains(Kind("mask"))) {
        if (target.Within(common::TypeMask))
            return position({common::TypeMask});
        return layer ? count(layer->Masks().size()) : 0;
    }
    const auto particles = ParticlesOf(layer);
    if (formats.contains(Kind("composition-force"))) {
        if (target.Within(common::TypeForce))
            return position({common::TypeForce});
        return particles ? count(particles->Forces().size()) : 0;
    }
    if (formats.contains(Kind("composition-deflector"))) {
        if (target.Within(common::TypeDeflector))
            return position({common::TypeDeflector});
        return particles ? count(particles->Deflectors().size()) : 0;
    }
    if (formats.contains(Kind("composition-root-emitter-system"))) {
        if (target.Within(common::TypeEmitter))
            return position({common::TypeEmitter});
        return particles ? count(particles->RootEmitterSystems().size()) : 0;
    }
    if (formats.contains(Kind("composition-free-emitter-system"))) {
        if (target.Within(common::TypeMobileEmitter))
            return position({common::TypeMobileEmitter});
        if (const auto row = target.Ancestor(common::TypeEmitter))
            return count(model->GetRootEmitterSystem(row->ID(), common::TypeNone)->FreeEmitterSystems().size());
        return 0;
    }
    if (formats.contains(Kind("composition-particle-system"))) {
        if (target.Within(common::TypeParticleSystem))
            return position({common::TypeParticleSystem});
        if (const auto row = target.Ancestor(common::TypeMobileEmitter))
            return count(model->GetFreeEmitterSystem(row->ID(), common::TypeNone)->ParticleSystems().size());
        if (const auto row = target.Ancestor(common::TypeEmitter))
            return count(model->GetRootEmitterSystem(row->ID(), common::TypeNone)->ParticleSystems().size());
        return 0;
    }
    if (formats.contains(Kind("composition-model-instance"))) {
        if (target.Within(common::TypeModel3DInstance))
            return position({common::TypeModel3DInstance});
        const auto model3d = std::dynamic_pointer_cast<ledra::Model3DLayer>(layer);
        return model3d ? count(model3d->Model3DAssetInstances().size()) : 0;
    }
    if (formats.contains(Kind("composition-model-animation-instance"))) {
        if (target.Within(common::TypeModel3DAnimationInstance))
            return position({common::TypeModel3DAnimationInstance});
        if (const auto row = target.Ancestor(common::TypeModel3DInstance))
            return count(model->GetModel3DAssetInstance(row->ID(), common::TypeNone)->AnimationInstances().size());
        return 0;
    }
    return 0;
}

} // namespace kesp::ui::composition
