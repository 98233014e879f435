#pragma once

#include "engines/glarn/render/LightingShader.h"
#include "engines/ledra/model3d/Model3DGeometry.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::glarn {

/// Draws the meshes of 3D models with OpenGL: each mesh unlit in one colour, lit and shaded by
/// its material and maps, or the edges of its triangles as lines of a given width in pixels. The vertex and index
/// buffers of a model are uploaded once per asset (until `Remove`); the vertex array to draw with is the caller's, so
/// that one painter serves contexts that share objects but not vertex arrays. Needs a context of the share group it was
/// first used in current; GL 3.3 core.
class Model3DPainter {
public:
    Model3DPainter() = default;
    ~Model3DPainter();
    Model3DPainter(const Model3DPainter&) = delete;
    Model3DPainter& operator=(const Model3DPainter&) = delete;

    /// The buffers of one model: per mesh its vertices, its triangles and its triangles' edges.
    struct Buffers {
        struct Mesh {
            unsigned int vertices = 0;
            unsigned int normals = 0; ///< none when the file gave none and none could be made
            unsigned int uvs = 0; ///< none when the file gave no texture coordinates
            unsigned int triangles = 0;
            unsigned int edges = 0;
            int triangleIndices = 0;
            int edgeIndices = 0;
        };
        std::vector<Mesh> meshes;
        /// The geometry they were uploaded from (compared only).
        const ledra::Model3DGeometry* source = nullptr;
    };
    /// The buffers of the asset's geometry, uploaded on first use and again when the asset's
    /// geometry is another one (its file was read again).
    const Buffers& Upload(const qvtl::QvID& assetId, const ledra::Model3DGeometry& geometry);
    /// Forgets the asset's buffers; they are deleted at the next upload or draw (or with the
    /// painter), so this needs no context current.
    void Remove(const qvtl::QvID& assetId);
    /// How many models were uploaded so far.
    int Uploads() const { return m_uploads; }

    /// Fills the mesh's triangles through `clip` (mesh to clip space) in premultiplied `colour`,
    /// with the vertex array `vertexArray` bound meanwhile. Depth testing is the caller's.
    void DrawTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                       const std::array<float, 4>& colour, unsigned int vertexArray);
    /// How a mesh's material shades it, besides the lighting's specular and emissive colours
    /// and shininess. Factors are 0 to 1.
    struct Shading {
        std::array<float, 4> colour{1, 1, 1, 1}; ///< straight diffuse colour and opacity
        int model = 0; ///< 0 Phong, 1 Cook-Torrance, 2 metallic-roughness, 3 specular-glossiness
        float specularReflectance = 0.5f, roughness = 0.3f; ///< Cook-Torrance
        std::array<float, 3> fresnel{0.04f, 0.04f, 0.04f}; ///< Cook-Torrance
        float metallic = 1.0f, metallicRoughness = 1.0f, clearCoat = 0.0f, clearCoatRoughness = 0.0f;
        float glossiness = 1.0f; ///< specular-glossiness
        /// The glossiness map's value is its alpha (it shares the specular map's picture), else red.
        bool glossinessInAlpha = false;
        /// The share of the light reaching the surface that its diffuse colour gives back,
        /// in every illumination model.
        float diffuseReflectivity = 1.0f;
        /// With `ownAmbient` (the Phong and Cook-Torrance materials) ambient light comes back
        /// in `ambient`, the material's ambient colour (in the compositing colour space);
        /// otherwise in the diffuse colour, weighed by the diffuse reflectivity.
        bool ownAmbient = false;
        std::array<float, 3> ambient{0, 0, 0};
        float occlusionStrength = 1.0f;
        float bumpDepth = 1.0f;
        int alphaMode = 0; ///< 0 guess, 1 opaque, 2 blend, 3 mask
        float alphaCutOff = 0.5f;
        /// The texture of each map slot (0: none): diffuse, specular, bump, normal, emissive,
        /// occlusion, metallic, roughness, clear-coat intensity, roughness and normal,
        /// specular-glossiness specular and glossiness. Premultiplied RGBA, rows top first.
        std::array<unsigned int, 13> maps{};
        /// The environment the mesh reflects and refracts (0: none), a picture of directions:
        /// `sphericalEnvironment` a longitude-latitude picture, else a planar one.
        unsigned int environment = 0;
        bool sphericalEnvironment = true;
        /// The part of the environment's texture its picture fills (texture coordinates of the
        /// far corner), and whether the texture's first row is the picture's top.
        std::array<float, 2> environmentExtent{1.0f, 1.0f};
        bool environmentTopDown = true;
        float reflectivity = 0.0f; ///< the share of the environment mirrored in the surface
        float refraction = 0.0f; ///< the share of the colour seen through the surface
        float refractionIndex = 1.0f;
    };
    /// Fills the mesh's triangles through `clip` shaded by `shading`, lit and fogged by
    /// `lighting`, `world` placing the mesh in the world; in linear light with `linear` (the
    /// result on the sRGB curve), premultiplied. Without normals the mesh's take +z; without
    /// texture coordinates maps read their corner texel and normal and bump maps do nothing.
    void DrawLitTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                          const qvtl::matl::QvMatrix<4, 4, float>& world, const Shading& shading,
                          const SceneLighting& lighting, bool linear, unsigned int vertexArray);
    /// Draws the edges of the mesh's triangles through `clip`, each a band `width` pixels across
    /// (with square ends) in a viewport of `viewport` pixels, in straight `colour`. Edges are
    /// cut at the near plane.
    void DrawEdges(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                   const std::array<float, 4>& colour, float width, const std::array<float, 2>& viewport,
                   unsigned int vertexArray);

private:
    void EnsurePrograms();
    /// Draws with the program in use, then unbinds everything and uses program 0.
    void Draw(unsigned int vertices, unsigned int indices, int count, unsigned int mode, unsigned int vertexArray,
              unsigned int normals = 0, unsigned int uvs = 0);
    void Release(Buffers& buffers);
    void ReleaseRemoved();

    unsigned int m_fill = 0;
    unsigned int m_lines = 0;
    /// A lit program and the locations of its uniforms, looked up once when it is linked.
    struct LitProgram {
        unsigned int name = 0;
        LightingUniforms lighting;
        int matrix = -1, world = -1, normalMatrix = -1, colour = -1, oneSided = -1, cookTorrance = -1, fresnel = -1;
        int metallicRoughness = -1, glossiness = -1, glossinessInAlpha = -1, diffuseReflectivity = -1;
        int ownAmbient = -1, ambientColour = -1, occlusionStrength = -1, bumpDepth = -1, alphaMode = -1;
        int alphaCutOff = -1, hasUv = -1, sphericalEnvironment = -1, environmentShares = -1;
        int environmentExtent = -1, environmentTopDown = -1;
    };
    /// In display colour or linear light, by the lighting's defines.
    std::map<std::pair<bool, std::string>, LitProgram> m_lit;
    unsigned int m_mapSampler = 0; // linear, repeating
    unsigned int m_environmentSampler = 0; // linear, repeating across, clamped down
    int m_fillMatrix = -1, m_fillColour = -1;
    int m_lineMatrix = -1, m_lineColour = -1, m_lineWidth = -1, m_lineViewport = -1;
    std::unordered_map<qvtl::QvID, Buffers> m_models;
    std::vector<Buffers> m_removed;
    int m_uploads = 0;
};

} // namespace kesp::glarn
