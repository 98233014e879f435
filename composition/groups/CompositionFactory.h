#pragma once

#include <functional>
#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AssetLayer;
class AssetList;
class CameraLayer;
class Effect3DLayer;
class EffectInstance;
class GradeLayer;
class LightLayer;
class Mask;
class Model3DLayer;
class PointLayer;
class TextLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The rows of a layer (its object row and its groups, one builder per layer type), of an effect
/// instance and of a mask. Labels are translated in the context "CompositionFactory"; object
/// rows show the object's own name. The asset list, where given, tells an asset layer's builder
/// the type of its asset (rows that depend on it are left out without).
class CompositionFactory {
public:
    static std::shared_ptr<TreeItem> AssetLayerItem(const std::shared_ptr<ledra::AssetLayer>& layer,
                                                    const ledra::AssetList* assets = nullptr);
    static std::shared_ptr<TreeItem> Effect3DLayerItem(const std::shared_ptr<ledra::Effect3DLayer>& layer);
    static std::shared_ptr<TreeItem> CameraLayerItem(const std::shared_ptr<ledra::CameraLayer>& layer);
    static std::shared_ptr<TreeItem> LightLayerItem(const std::shared_ptr<ledra::LightLayer>& layer);
    static std::shared_ptr<TreeItem> GradeLayerItem(const std::shared_ptr<ledra::GradeLayer>& layer);
    static std::shared_ptr<TreeItem> PointLayerItem(const std::shared_ptr<ledra::PointLayer>& layer);
    static std::shared_ptr<TreeItem> TextLayerItem(const std::shared_ptr<ledra::TextLayer>& layer);
    static std::shared_ptr<TreeItem> Model3DLayerItem(const std::shared_ptr<ledra::Model3DLayer>& layer);
    /// The builder of the layer's type.
    static std::shared_ptr<TreeItem> LayerItem(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                               const ledra::AssetList* assets = nullptr);

    /// The effect instance's row (DataType from its plug-in type; std::invalid_argument "Unknown
    /// plugin type" for another) with its parameter rows.
    static std::shared_ptr<TreeItem> EffectItem(const std::shared_ptr<ledra::EffectInstance>& effect);
    /// What appends an effect instance's parameter rows to its row: (row, effect, options word;
    /// bit 0x1 hides parameter rows). The default appends one property row per property of the
    /// effect's property manager.
    using ParameterRowBuilder =
        std::function<void(const std::shared_ptr<TreeItem>&, const std::shared_ptr<ledra::EffectInstance>&, int)>;
    static void SetParameterRowBuilder(ParameterRowBuilder builder);

    /// The mask's row: three hidden rows edited on the mask row, "Shape" and "Transform".
    static std::shared_ptr<TreeItem> MaskItem(const std::shared_ptr<ledra::Mask>& mask);
};

} // namespace kesp::ui::common
