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

/// The "Clip Window" group of a 3D model or 3D effect layer (`dataType` 2703 or 1713, key suffix
/// "clipWindow"): the clip window's placement and its parent layer, labelled in the context's class.
std::shared_ptr<TreeItem> ClipWindowRows(const RowContext& context, int dataType);

} // namespace kesp::ui::common
