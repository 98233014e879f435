#pragma once

#include <memory>

namespace kesp::ledra {
class AssetList;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Upkeep of a project's model objects after it was read or extended.
class ProjectUtilities {
public:
    /// Completes the material overrides of the 3D model instances in every composite shot of
    /// `assets`, then in `extra` (may be null): an instance without overrides whose model asset has
    /// materials gets one override per material. Instances that carry overrides are left alone.
    static void UpdateModel3DMaterialOverrides(const ledra::AssetList& assets,
                                               const std::shared_ptr<ledra::CompositionAsset>& extra);
};

/// The name the bin and the composite-shot importer use for the same upkeep.
inline void FillMaterialOverrides(const ledra::AssetList& assets,
                                  const std::shared_ptr<ledra::CompositionAsset>& compositeShot)
{
    ProjectUtilities::UpdateModel3DMaterialOverrides(assets, compositeShot);
}

} // namespace kesp::ui::common
