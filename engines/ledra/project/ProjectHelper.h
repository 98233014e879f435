#pragma once

#include <memory>

namespace kesp::ledra {

class AbstractAsset;
class AssetList;
class CompositionAsset;
class EditorSequence;
class Model3DMaterial;

/// Questions about how a project's assets use one another.
class ProjectHelper {
public:
    /// Whether the asset is used on the composite shot's timeline: by an asset layer, by a 3D model
    /// instance or one of its animation instances on a 3D model layer, directly or inside a composite
    /// shot that an asset layer shows (found in `assets`, at any depth). A composite shot that
    /// shows itself, directly or through others, is looked into once.
    static bool HasInstanceOnTimeline(const std::shared_ptr<AbstractAsset>& asset,
                                      const std::shared_ptr<CompositionAsset>& composition, const AssetList& assets);
    /// Whether the asset is shown by a clip of the editing sequence, directly or inside a
    /// composite shot that a clip shows (as above).
    static bool HasInstanceOnTimeline(const std::shared_ptr<AbstractAsset>& asset,
                                      const std::shared_ptr<EditorSequence>& sequence, const AssetList& assets);
    /// The 3D model asset whose materials hold the material: the last such asset in list order;
    /// null when none does.
    static std::shared_ptr<AbstractAsset> MaterialOwner(const std::shared_ptr<Model3DMaterial>& material,
                                                        const AssetList& assets);
};

} // namespace kesp::ledra
