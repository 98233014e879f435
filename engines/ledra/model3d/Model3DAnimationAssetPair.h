#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class AssetList;
class Model3DAnimationAsset;
class Model3DAsset;

/// The structure of a 3D model or animation file that decides whether animations fit a model:
/// its node tree, its meshes with their vertex counts and bones, and the names of the materials
/// its meshes use (the importer drops the others).
struct Model3DFileStructure {
    struct Mesh {
        std::string name;
        unsigned vertices = 0;
        /// The bones' names in the file's order.
        std::vector<std::string> bones;
        bool operator==(const Mesh& other) const
        {
            return name == other.name && vertices == other.vertices && bones == other.bones;
        }
    };

    /// Each node as its path of names from the root ("root/body/arm"), depth first.
    std::vector<std::string> nodes;
    std::vector<Mesh> meshes;
    std::vector<std::string> materials;

    /// Reads the file; false (and an empty structure) when it cannot be read.
    bool Read(const std::wstring& path);
};

/// A 3D model asset and an animation asset meant to drive it.
class Model3DAnimationAssetPair {
public:
    /// The pair; the animation's file is read once here. `assets` are the project's assets the
    /// two belong to.
    static std::shared_ptr<Model3DAnimationAssetPair> Create(const std::shared_ptr<Model3DAsset>& model,
                                                             const std::shared_ptr<Model3DAnimationAsset>& animation,
                                                             const AssetList& assets);

    /// Whether two animations can play on one model together: their files have the same node
    /// tree and the same meshes (names, vertex counts and bones). False when either is missing
    /// or cannot be read.
    static bool CanCombineAnimations(const std::shared_ptr<Model3DAnimationAsset>& first,
                                     const std::shared_ptr<Model3DAnimationAsset>& second);

    /// Whether every material of the model asset has a material of the same name among those
    /// the animation file's meshes use, so that the model's settings can follow the animated
    /// meshes. False when the animation's file cannot be read.
    bool CanMigrateAllMaterials() const;

private:
    Model3DAnimationAssetPair() = default;

    std::shared_ptr<Model3DAsset> m_model;
    std::shared_ptr<Model3DAnimationAsset> m_animation;
    bool m_animationRead = false;
    Model3DFileStructure m_animationStructure;
};

} // namespace kesp::ledra
