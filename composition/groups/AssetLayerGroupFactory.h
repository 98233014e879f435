#pragma once

#include "composition/groups/RowTable.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class Abstract3DEffect;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The groups of a layer's rows. Labels are translated in the context "AssetLayerGroupFactory".
class AssetLayerGroupFactory {
public:
    static QString tr(const char* text);

    /// What the row conditions of a layer test: its type, for an asset layer whether its media
    /// had video and audio, and the type of its asset when `assets` holds it.
    static RowContext LayerContext(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                   const ledra::AssetList* assets = nullptr);

    /// "Layer Properties" (2101, flags 4098): the layer's field rows.
    static std::shared_ptr<TreeItem> LayerPropertiesGroup(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                          const ledra::AssetList* assets = nullptr);
    static std::shared_ptr<TreeItem> LayerPropertiesGroup(const RowContext& context);
    /// "Transform" (2102), its rows by layer type.
    static std::shared_ptr<TreeItem> TransformGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// "World Transform" of a 3D model layer: the transform rows without a target.
    static std::shared_ptr<TreeItem> WorldTransformGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// "Material" with the nested "Ambient Occlusion" group, its rows by layer type.
    static std::shared_ptr<TreeItem> MaterialGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// The empty groups that later hold the layer's behaviour effects, masks and effects.
    static std::shared_ptr<TreeItem> BehaviorsGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    static std::shared_ptr<TreeItem> MasksGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    static std::shared_ptr<TreeItem> DazezovGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// The clip window of a 3D model layer (2703, "clipWindow").
    static std::shared_ptr<TreeItem> ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// "Audio" (2102, "audio"): the audio level.
    static std::shared_ptr<TreeItem> AudioGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
};

class Effect3DLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// The clip window of a 3D effect layer (1713, "clipWindow").
    static std::shared_ptr<TreeItem> ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// The groups of the layer's built-in 3D effect, keyed by the effect's identifier, in order;
    /// none for an effect of another kind.
    static std::vector<std::shared_ptr<TreeItem>> EffectGroups(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
};

class CameraLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// "Lens" (2102, "lens").
    static std::shared_ptr<TreeItem> LensGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
};

class LightLayerGroupFactory {
public:
    static QString tr(const char* text);
    /// "Light" (2102, "light").
    static std::shared_ptr<TreeItem> LightGroup(const std::shared_ptr<ledra::AbstractLayer>& layer);
};

} // namespace kesp::ui::common
