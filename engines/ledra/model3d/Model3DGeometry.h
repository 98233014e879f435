#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class Model3DAsset;
class Model3DAssetInstance;
class Model3DMaterial;
class Model3DMaterialOverride;
class Model3DImportOptions;

/// The triangles of a 3D model file as the renderer and the picking draw them: the file's
/// meshes (one material each), its node tree with the nodes' local matrices, and the name and
/// diffuse colour of each of its materials. Read once per asset and shared read-only between
/// threads; positions are in the file's own units.
class Model3DGeometry {
public:
    struct Mesh {
        /// Index into `Materials()`.
        unsigned material = 0;
        /// x, y, z per vertex.
        std::vector<float> positions;
        /// x, y, z per vertex: the file's normals, else smoothed across edges of less than 80°.
        std::vector<float> normals;
        /// Three vertex indices per triangle.
        std::vector<std::uint32_t> triangles;
    };
    struct Node {
        std::string name;
        /// The node's placement in its parent node's space.
        Matrix4 local;
        std::vector<unsigned> meshes;
        std::vector<Node> children;
    };
    struct Material {
        std::string name;
        /// Straight RGBA, 0 to 1, as the file gives it.
        std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    };

    /// Reads the file at `path` under `options` (the Z/Y flip and the model scale are applied to
    /// the root node). Null, with `error` set when given, for a file that cannot be read or that
    /// holds no triangles.
    static std::shared_ptr<const Model3DGeometry> Read(const std::wstring& path, const Model3DImportOptions& options,
                                                       QString* error = nullptr);

    const std::vector<Mesh>& Meshes() const { return m_meshes; }
    const std::vector<Material>& Materials() const { return m_materials; }
    const Node& Root() const { return m_root; }
    std::size_t TriangleCount() const;

private:
    std::vector<Mesh> m_meshes;
    std::vector<Material> m_materials;
    Node m_root;
};

/// The asset's material that stands for material `fileMaterial` of the geometry: the one of the
/// same name, else the one at the same place in the asset's list; null when there is none.
std::shared_ptr<Model3DMaterial> AssetMaterialFor(const Model3DAsset& asset, const Model3DGeometry& geometry,
                                                  unsigned fileMaterial);

/// The straight diffuse colour a mesh is drawn in: its asset material's when that material
/// overrides the file's ("OverrideMaterial"), else the file material's.
std::array<float, 4> MeshDiffuseColour(const Model3DAsset& asset, const Model3DGeometry& geometry,
                                       const Model3DGeometry::Mesh& mesh);

/// The instance's override of the asset material that stands for the mesh's material; null for none.
std::shared_ptr<Model3DMaterialOverride> MeshMaterialOverride(const Model3DAssetInstance& instance,
                                                              const Model3DAsset& asset,
                                                              const Model3DGeometry& geometry,
                                                              const Model3DGeometry::Mesh& mesh);

/// One mesh of the geometry placed in the world.
struct PlacedModel3DMesh {
    unsigned mesh = 0;
    Matrix4 world;
};

/// Every mesh of the geometry placed for `instance`: `layerWorld` times, down the file's node
/// tree, for each node the placement at `time` of the instance's transform node of the same name
/// and then the file node's local matrix (the instance's root node places the file's root; other
/// nodes are matched by name among the matched parent's children; an unmatched node adds only
/// its local matrix).
std::vector<PlacedModel3DMesh> PlaceModel3DMeshes(const Model3DGeometry& geometry, const Model3DAssetInstance& instance,
                                                  const Matrix4& layerWorld, RelativeTime time);

} // namespace kesp::ledra
