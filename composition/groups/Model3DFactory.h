#pragma once

#include <QString>

#include <memory>

namespace kesp::ledra {
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Model3DMaterialOverride;
class Model3DTransformNode;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The rows of the parts of a 3D model placed in a layer (context "Model3DFactory").
class Model3DFactory {
public:
    static QString tr(const char* text);
    /// The instance's row with its empty "Animations" and "Override Materials" groups.
    static std::shared_ptr<TreeItem> ModelInstanceItem(const std::shared_ptr<ledra::Model3DAssetInstance>& instance);
    /// A node's row: "Transform" for the root, else its group name with an empty hidden
    /// "Transform" group first; then its ten property rows.
    static std::shared_ptr<TreeItem> TransformNodeItem(const std::shared_ptr<ledra::Model3DTransformNode>& node);
    static std::shared_ptr<TreeItem> AnimationInstanceItem(
        const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation);
    /// Always the 21 rows of the eleven maps, whatever their sources.
    static std::shared_ptr<TreeItem> MaterialOverrideItem(
        const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride);
};

} // namespace kesp::ui::common
