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
        /// u, v per vertex; empty when the file gives none.
        std::vector<float> uvs;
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
        std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
        std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
        std::array<float, 4> emissive{0.0f, 0.0f, 0.0f, 1.0f};
        float shininess = 32.0f;
        /// 0 to 1.
        float opacity = 1.0f;
        /// 0 Phong or Blinn, 1 Cook-Torrance, 2 metallic-roughness, 3 specular-glossiness.
        int illumination = 0;
        /// The file's metallic, roughness and glossiness factors (0 to 1) where it gives them.
        float metallic = 1.0f;
        float roughness = 1.0f;
        float glossiness = 1.0f;
        /// The files of the 13 map slots (in the order of `Model3DMaterial::TextureMap`) as the
        /// file names them; empty for none.
        std::array<std::string, 13> maps;
    };

    /// Reads the file at `path` under `options` (the Z/Y flip and the model scale are applied to
    /// the root node). Null, with `error` set when given, for a file that cannot be read or that
    /// holds no triangles.
    static std::shared_ptr<const Model3DGeometry> Read(const std::wstring& path, const Model3DImportOptions& options,
                                                       QString* error = nullptr);
    /// Reads the file as a model is imported, every option applied: the Z/Y flip; the box's
    /// centre moved to the origin with Center Anchor Point; the largest side made 500 units with
    /// Auto Normalize, else 1 cm = 1 unit through the unit, times the scale; normals kept from
    /// the file (0, missing ones smoothed at 80°), made anew and smoothed below the angle (1),
    /// made flat (2) or kept with missing ones smoothed below the angle (3); Flip Normals turns
    /// normals and winding round; Unify Normals turns inside-out meshes out; Flip UV flips v.
    /// Null with `error` as `Read`.
    static std::shared_ptr<const Model3DGeometry> Import(const std::wstring& path, const Model3DImportOptions& options,
                                                         QString* error = nullptr);

    /// The box of the placed vertices after the options: centre x, y, z, then size x, y, z.
    /// Vertices that are not finite are left out.
    const std::array<float, 6>& BoundingBox() const { return m_box; }

    const std::vector<Mesh>& Meshes() const { return m_meshes; }
    const std::vector<Material>& Materials() const { return m_materials; }
    const Node& Root() const { return m_root; }
    std::size_t TriangleCount() const;

private:
    static std::shared_ptr<const Model3DGeometry> ReadWith(const std::wstring& path,
                                                           const Model3DImportOptions& options, bool import,
                                                           QString* error);

    std::vector<Mesh> m_meshes;
    std::vector<Material> m_materials;
    Node m_root;
    std::array<float, 6> m_box{0, 0, 0, 0, 0, 0};
};

/// The asset's material that stands for material `fileMaterial` of the geometry: the one of the
/// same name, else the one at the same place in the asset's list; null when there is none.
std::shared_ptr<Model3DMaterial> AssetMaterialFor(const Model3DAsset& asset, const Model3DGeometry& geometry,
                                                  unsigned fileMaterial);

/// The straight diffuse colour a mesh is drawn in: its asset material's whatever that material's
/// "OverrideMaterial" says, else (no asset material stands for it) the file material's.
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
