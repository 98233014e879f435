/*
 * Loads a 3D model file through assimp into plain vertex, triangle, material and node data, then
 * answers where its meshes stand and how they are coloured for an instance in a layer. Reading
 * runs in a fixed order: materials first, so that meshes can check their material index, then
 * meshes, then the node tree, which checks its mesh indices, and last the root matrix and box,
 * which need both. Axis flip, centring and scale go into the root node's matrix, while the stored
 * positions stay as the importer delivers them. The later queries walk that tree beside the
 * instance's transform nodes, or go from a mesh's file material to the asset's material and on to
 * its override.
 */
#include "engines/ledra/model3d/Model3DGeometry.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"

#include <QCoreApplication>

#include <QFile>
#include <algorithm>
#include <cmath>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace kesp::ledra {

namespace {

/// Node trees deeper than this are cut there (a damaged file must not exhaust the stack).
constexpr int kMaxNodeDepth = 256;

// Puts the translation, which assimp keeps in a4, b4 and c4, into the fourth column of the result,
// so that `TransformPoint` and `*=` apply it as they do for the engine's own matrices.
Matrix4 ToMatrix(const aiMatrix4x4& m)
{
    // assimp stores rows; ours are columns.
    Matrix4 r;
    const float rows[4][4] = {
        {m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}, {m.d1, m.d2, m.d3, m.d4}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r(row, column) = rows[row][column];
    return r;
}

// Copies one node and then its children, with the root at depth 0. A node at depth 256 still gets
// its name, matrix and meshes but no children. Mesh indices outside `meshCount` are dropped here
// because `GrowBox` later indexes the mesh list without a check of its own.
void ReadNode(const aiNode& source, unsigned meshCount, int depth, Model3DGeometry::Node& node)
{
    node.name = source.mName.C_Str();
    node.local = ToMatrix(source.mTransformation);
    for (unsigned i = 0; i < source.mNumMeshes; ++i) {
        if (source.mMeshes[i] < meshCount)
            node.meshes.push_back(source.mMeshes[i]);
    }
    if (depth >= kMaxNodeDepth)
        return;
    // Sized once before the recursion, so the references handed to the children stay valid while
    // they are filled in place.
    node.children.resize(source.mNumChildren);
    for (unsigned i = 0; i < source.mNumChildren; ++i)
        ReadNode(*source.mChildren[i], meshCount, depth + 1, node.children[i]);
}

std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// Finds the first direct child with that group name; later children of the same name are not
// reached. A null parent gives null, so once a file node has no counterpart, its whole subtree
// goes without one too.
const Model3DTransformNode* ChildNamed(const Model3DTransformNode* parent, const std::string& name)
{
    if (!parent)
        return nullptr;
    for (const auto& child : parent->ChildNodes()) {
        if (child && Utf8(child->GroupName()) == name)
            return child.get();
    }
    return nullptr;
}

// Walks the file's nodes and the instance's nodes in step, depth first. `parent` is passed by
// value, so what one branch multiplies in does not reach its siblings. For a child A of the root
// the result is layer * root transform * root local * A transform * A local. A mesh that two nodes
// refer to is put out twice, with two matrices.
void Place(const Model3DGeometry::Node& node, const Model3DTransformNode* transform, Matrix4 parent, RelativeTime time,
           std::vector<PlacedModel3DMesh>& out)
{
    // The instance's node moves the group in its parent's space; the file's own matrix (with the
    // import scale on the root) follows.
    if (transform)
        parent *= transform->TransformationAtTime(time, true);
    parent *= node.local;
    for (unsigned mesh : node.meshes)
        out.push_back({mesh, parent});
    for (const auto& child : node.children)
        Place(child, ChildNamed(transform, child.name), parent, time, out);
}

/// Grows a box by the meshes of the tree placed under `parent`; the tree is at most
/// `kMaxNodeDepth` deep (cut so on reading).
void GrowBox(const Model3DGeometry::Node& node, const std::vector<Model3DGeometry::Mesh>& meshes, Matrix4 parent,
             std::array<float, 3>& low, std::array<float, 3>& high, bool& any)
{
    parent *= node.local;
    // Works on all vertices of a mesh, including those no triangle uses, and counts a mesh once
    // for each node that places it.
    for (unsigned index : node.meshes) {
        const auto& positions = meshes[index].positions;
        for (std::size_t v = 0; v + 2 < positions.size(); v += 3) {
            const auto q =
                parent.TransformPoint(qvtl::matl::QvPoint<3, float>{positions[v], positions[v + 1], positions[v + 2]});
            const float p[3] = {q.x, q.y, q.z};
            // One coordinate that is not finite drops the whole vertex, since it would otherwise
            // spoil the box and the scale and centre derived from it.
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                continue;
            // The first finite vertex sets both corners instead of being compared with their
            // starting zeros. A model from 10 to 12 thus gets the box 10 to 12 and not 0 to 12.
            // `any` is set after the loop so that all three axes of that vertex are seeded.
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = any ? std::min(low[axis], p[axis]) : p[axis];
                high[axis] = any ? std::max(high[axis], p[axis]) : p[axis];
            }
            any = true;
        }
    }
    for (const auto& child : node.children)
        GrowBox(child, meshes, parent, low, high, any);
}

/// Turns a mesh whose triangles enclose a negative volume (inside out) the other way round: its
/// winding and its normals. With `flipped` the mesh was already turned on purpose, so the other
/// sign is the wanted one.
void TurnOutward(Model3DGeometry::Mesh& mesh, bool flipped)
{
    double volume = 0.0;
    const auto& p = mesh.positions;
    // Sums the signed volumes of the tetrahedra between the origin and each triangle, as a · (b ×
    // c). That is six times the volume, but the sign is all that matters. The corners (1,0,0),
    // (0,1,0), (0,0,1) give +1, and with the last two swapped -1. The indices must be in range,
    // which `ReadWith` ensures before calling.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::size_t a = 3 * std::size_t(mesh.triangles[t]), b = 3 * std::size_t(mesh.triangles[t + 1]),
                          c = 3 * std::size_t(mesh.triangles[t + 2]);
        volume += double(p[a]) * (double(p[b + 1]) * p[c + 2] - double(p[b + 2]) * p[c + 1])
            - double(p[a + 1]) * (double(p[b]) * p[c + 2] - double(p[b + 2]) * p[c])
            + double(p[a + 2]) * (double(p[b]) * p[c + 1] - double(p[b + 1]) * p[c]);
    }
    // A flat or non-finite volume tells nothing about the direction, so the mesh stays as it is.
    // Otherwise a positive volume is kept when `flipped` is false and a negative one when it is
    // true.
    if (!std::isfinite(volume) || volume == 0.0 || (volume < 0.0) == flipped)
        return;
    // Swapping two corners reverses the winding, (0, 1, 2) becoming (0, 2, 1). The normals are
    // negated with it so that both keep pointing to the same side.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    for (float& n : mesh.normals)
        n = -n;
}

/// Centimetres per unit of the file.
float CentimetresPer(LinearType units)
{
    // One engine unit is one centimetre here, so a length of 2 in a file in metres becomes 200.
    // Pixels count as units one to one, as does a value outside the enumeration.
    switch (units) {
    case LinearType_Millimeter: return 0.1f;
    case LinearType_Centimeter: return 1.0f;
    case LinearType_Decimeter: return 10.0f;
    case LinearType_Meter: return 100.0f;
    case LinearType_Kilometer: return 100000.0f;
    case LinearType_Inch: return 2.54f;
    case LinearType_Foot: return 30.48f;
    case LinearType_Yard: return 91.44f;
    case LinearType_Mile: return 160934.4f;
    case LinearType_Pixel: return 1.0f;
    }
    return 1.0f;
}

} // namespace

std::shared_ptr<const Model3DGeometry> Model3DGeometry::Read(const std::wstring& path,
                                                             const Model3DImportOptions& options, QString* error)
{
    return ReadWith(path, options, false, error);
}

std::shared_ptr<const Model3DGeometry> Model3DGeometry::Import(const std::wstring& path,
                                                               const Model3DImportOptions& options, QString* error)
{
    return ReadWith(path, options, true, error);
}

std::shared_ptr<const Model3DGeometry> Model3DGeometry::ReadWith(const std::wstring& path,
                                                                 const Model3DImportOptions& options, bool import,
                                                                 QString* error)
{
    // Gives the failure paths one exit: it fills `error` if the caller passed one and returns
    // null.
    auto fail = [&](const QString& why) -> std::shared_ptr<const Model3DGeometry> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (path.empty())
        return fail(QCoreApplication::translate("Model3DGeometry", "The 3D model has no file."));
    const QString name = QString::fromStdWString(path);
    if (!QFile::exists(name))
        return fail(QCoreApplication::translate("Model3DGeometry", "The 3D model file \"%1\" is missing.").arg(name));
    // The importer owns the scene and frees it when this function returns, so everything kept has
    // to be copied into `geometry`.
    Assimp::Importer importer;
    // Normals are generated for meshes that lack them; those with normals keep theirs. Sorting by
    // primitive type puts points and lines into meshes of their own, apart from the triangles.
    unsigned steps =
        aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
    float smoothing = 80.0f;
    // A plain `Read` skips these options; of the import options it applies the Z/Y flip and the
    // model scale alone.
    if (import) {
        const auto mode = options.NormalGenerationMode();
        if (mode == Model3DImportOptions::GenerateFacetedAutoSmoothing
            || mode == Model3DImportOptions::FromFileAutoSmoothing)
            smoothing = options.AutoSmoothingAngle();
        if (mode == Model3DImportOptions::GenerateFacetedAutoSmoothing
            || mode == Model3DImportOptions::GenerateFaceted) {
            // The normal generators leave existing normals alone, so making them anew requires
            // removing the file's first. The flag names the component that the removal step drops.
            importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
            steps |= aiProcess_RemoveComponent;
        }
        if (mode == Model3DImportOptions::GenerateFaceted) {
            // Flat normals need each triangle's own corners.
            steps &= ~(aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices);
            // Assimp does not accept smooth and flat normal generation together, which is another
            // reason why the smooth step is cleared above.
            steps |= aiProcess_GenNormals;
        }
        if (options.FlipUVCoordinates())
            steps |= aiProcess_FlipUVs;
        if (options.FlipNormals())
            steps |= aiProcess_FlipWindingOrder;
    }
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, smoothing);
    const aiScene* scene = importer.ReadFile(QFile::encodeName(name).constData(), steps);
    // A scene can be returned yet be marked incomplete; that counts as a failure as well, just
    // like a missing root node.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        return fail(QCoreApplication::translate("Model3DGeometry", "The 3D model file \"%1\" cannot be read: %2")
                        .arg(name, QString::fromUtf8(importer.GetErrorString())));
    }
    auto geometry = std::make_shared<Model3DGeometry>();
    // Materials keep the file's order, because meshes refer to them by index. A property the file
    // lacks leaves the default of `Material` in place, since values are taken over after a
    // successful `Get` only.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        Material material;
        const aiMaterial* source = scene->mMaterials[i];
        aiString materialName;
        if (source->Get(AI_MATKEY_NAME, materialName) == aiReturn_SUCCESS)
            material.name = materialName.C_Str();
        aiColor4D colour;
        if (source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == aiReturn_SUCCESS)
            material.diffuse = {colour.r, colour.g, colour.b, colour.a};
        if (source->Get(AI_MATKEY_COLOR_SPECULAR, colour) == aiReturn_SUCCESS)
            material.specular = {colour.r, colour.g, colour.b, 1.0f};
        if (source->Get(AI_MATKEY_COLOR_AMBIENT, colour) == aiReturn_SUCCESS)
            material.ambient = {colour.r, colour.g, colour.b, 1.0f};
        if (source->Get(AI_MATKEY_COLOR_EMISSIVE, colour) == aiReturn_SUCCESS)
            material.emissive = {colour.r, colour.g, colour.b, 1.0f};
        float value = 0.0f;
        if (source->Get(AI_MATKEY_SHININESS, value) == aiReturn_SUCCESS && std::isfinite(value))
            material.shininess = value;
        if (source->Get(AI_MATKEY_OPACITY, value) == aiReturn_SUCCESS && std::isfinite(value))
            material.opacity = std::clamp(value, 0.0f, 1.0f);
        int shading = 0;
        // The assimp key macros expand to key, type and index, which fill the first three
        // parameters. The result tells whether the file has the property: a non-finite value still
        // returns true but leaves the default in `into`.
        const auto factor = [source](const char* key, unsigned type, unsigned index, float& into) {
            float read = 0.0f;
            if (source->Get(key, type, index, read) != aiReturn_SUCCESS)
                return false;
            if (std::isfinite(read))
                into = std::clamp(read, 0.0f, 1.0f);
            return true;
        };
        // Roughness is read in any case and does not affect the choice of illumination. Glossiness
        // is asked before metallic, so a file that gives both gets illumination 3 and its metallic
        // factor stays at the default 1.0. The shading model decides only if neither is present.
        factor(AI_MATKEY_ROUGHNESS_FACTOR, material.roughness);
        if (factor(AI_MATKEY_GLOSSINESS_FACTOR, material.glossiness))
            material.illumination = 3;
        else if (factor(AI_MATKEY_METALLIC_FACTOR, material.metallic))
            material.illumination = 2;
        else if (source->Get(AI_MATKEY_SHADING_MODEL, shading) == aiReturn_SUCCESS)
            material.illumination = shading == aiShadingMode_CookTorrance ? 1 : 0;
        // The file's texture type of each map slot, in the slots' order.
        static const aiTextureType kSlots[13] = {
            aiTextureType_DIFFUSE,   aiTextureType_SPECULAR,          aiTextureType_HEIGHT,
            aiTextureType_NORMALS,   aiTextureType_EMISSIVE,          aiTextureType_AMBIENT_OCCLUSION,
            aiTextureType_METALNESS, aiTextureType_DIFFUSE_ROUGHNESS, aiTextureType_CLEARCOAT,
            aiTextureType_CLEARCOAT, aiTextureType_CLEARCOAT,         aiTextureType_SPECULAR,
            aiTextureType_SHININESS};
        // Slots 8, 9 and 10 ask for clear-coat textures 0, 1 and 2, so a material with a single
        // one fills slot 8 and leaves the other two empty. Slots 1 and 11 both read the specular
        // type and receive the same file.
        for (int slot = 0; slot < 13; ++slot) {
            // The clear-coat maps share one texture type, in the order intensity, roughness, normal.
            const unsigned index = slot >= 8 && slot <= 10 ? unsigned(slot - 8) : 0u;
            aiString file;
            if (source->GetTextureCount(kSlots[slot]) > index
                && source->GetTexture(kSlots[slot], index, &file) == aiReturn_SUCCESS)
                material.maps[slot] = file.C_Str();
        }
        // Files with physically based materials may name their colour texture as base colour
        // instead of diffuse, so that type fills the first slot if it is still empty.
        if (material.maps[0].empty() && source->GetTextureCount(aiTextureType_BASE_COLOR) > 0) {
            aiString file;
            if (source->GetTexture(aiTextureType_BASE_COLOR, 0, &file) == aiReturn_SUCCESS)
                material.maps[0] = file.C_Str();
        }
        geometry->m_materials.push_back(std::move(material));
    }
    // Guarantees that index 0 exists, which the meshes below fall back to when their own material
    // index is out of range.
    if (geometry->m_materials.empty())
        geometry->m_materials.emplace_back();
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* source = scene->mMeshes[i];
        Mesh mesh;
        mesh.material = source->mMaterialIndex < geometry->m_materials.size() ? source->mMaterialIndex : 0;
        mesh.positions.reserve(std::size_t(source->mNumVertices) * 3);
        for (unsigned v = 0; v < source->mNumVertices; ++v) {
            const aiVector3D& p = source->mVertices[v];
            mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
        }
        if (source->mNormals) {
            // The winding was reversed by the importer step; the normals are negated here so that
            // they turn with it.
            const float sign = import && options.FlipNormals() ? -1.0f : 1.0f;
            mesh.normals.reserve(mesh.positions.size());
            for (unsigned v = 0; v < source->mNumVertices; ++v) {
                const aiVector3D& n = source->mNormals[v];
                mesh.normals.insert(mesh.normals.end(), {sign * n.x, sign * n.y, sign * n.z});
            }
        }
        // Takes the first texture coordinate set and drops its third component.
        if (source->mTextureCoords[0]) {
            mesh.uvs.reserve(std::size_t(source->mNumVertices) * 2);
            for (unsigned v = 0; v < source->mNumVertices; ++v) {
                const aiVector3D& t = source->mTextureCoords[0][v];
                mesh.uvs.insert(mesh.uvs.end(), {t.x, t.y});
            }
        }
        for (unsigned f = 0; f < source->mNumFaces; ++f) {
            const aiFace& face = source->mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines have no surface to draw
            // A triangle with even one index past the vertices is left out whole, so later code
            // can look up positions without checking.
            bool inside = true;
            for (unsigned k = 0; k < 3; ++k)
                inside = inside && face.mIndices[k] < source->mNumVertices;
            if (inside)
                mesh.triangles.insert(mesh.triangles.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
        // Has to follow the copying of normals and triangles, as it changes both. It is told about
        // Flip Normals so that it does not undo that turn.
        if (import && options.UnifyNormals())
            TurnOutward(mesh, options.FlipNormals());
        // A mesh is kept even if it ended up without triangles; skipping it would shift the
        // numbers by which the nodes refer to meshes.
        geometry->m_meshes.push_back(std::move(mesh));
    }
    ReadNode(*scene->mRootNode, static_cast<unsigned>(geometry->m_meshes.size()), 0, geometry->m_root);
    if (geometry->TriangleCount() == 0)
        return fail(
            QCoreApplication::translate("Model3DGeometry", "The 3D model file \"%1\" holds no triangles.").arg(name));
    Matrix4 flip;
    // Exchanges y and z, so that (1, 2, 3) becomes (1, 3, 2). Without the option the matrix stays
    // the identity and can be multiplied in regardless.
    if (options.FlipZYAxis()) {
        flip(1, 1) = 0.0f;
        flip(1, 2) = 1.0f;
        flip(2, 1) = 1.0f;
        flip(2, 2) = 0.0f;
    }
    // Saved because the root's matrix is set twice: first to flip and file matrix for measuring,
    // then to the final product. The box has to be known before scale and centring can be worked
    // out.
    const Matrix4 fileRoot = geometry->m_root.local;
    std::array<float, 3> low{0, 0, 0}, high{0, 0, 0};
    bool any = false;
    geometry->m_root.local = flip;
    geometry->m_root.local *= fileRoot;
    GrowBox(geometry->m_root, geometry->m_meshes, Matrix4(), low, high, any);
    // A scale of zero or less would collapse or mirror the model, so it is replaced by 1.
    float scale = options.ModelScale() > 0.0f ? options.ModelScale() : 1.0f;
    Matrix4 centre;
    std::array<float, 3> middle{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis)
        middle[axis] = (low[axis] + high[axis]) * 0.5f;
    if (import) {
        if (options.AutoNormalize()) {
            // Auto Normalize replaces both the model scale and the unit: a largest side of 250
            // gives the scale 2. A box without extent, such as a single point, gives 1 and avoids
            // the division by zero.
            const float largest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
            scale = largest > 0.0f && std::isfinite(largest) ? 500.0f / largest : 1.0f;
        } else {
            scale *= CentimetresPer(options.ModelUnits());
        }
        if (options.CenterAnchorPoint())
            centre = TransformMath::Translation(-middle[0], -middle[1], -middle[2]);
    }
    // The rightmost matrix acts first: file matrix, flip, centring, then scale. Centring must come
    // before the scale because `middle` was measured unscaled. With a middle of 10 and a scale of
    // 2, x = 12 moves to 2 and ends at 4.
    Matrix4 root = TransformMath::Scaling(scale, scale, scale);
    root *= centre;
    root *= flip;
    root *= fileRoot;
    geometry->m_root.local = root;
    const bool centred = import && options.CenterAnchorPoint();
    // The final box follows from the measured one without visiting the vertices again, since the
    // scale is uniform and positive. From 10 to 14 at scale 2 the centre is 24 and the size 8;
    // with centring the centre is 0 and the size the same.
    for (int axis = 0; axis < 3; ++axis) {
        geometry->m_box[axis] = centred ? 0.0f : middle[axis] * scale;
        geometry->m_box[3 + axis] = (high[axis] - low[axis]) * scale;
    }
    return geometry;
}

std::size_t Model3DGeometry::TriangleCount() const
{
    std::size_t count = 0;
    for (const auto& mesh : m_meshes)
        count += mesh.triangles.size() / 3;
    return count;
}

std::shared_ptr<Model3DMaterial> AssetMaterialFor(const Model3DAsset& asset, const Model3DGeometry& geometry,
                                                  unsigned fileMaterial)
{
    // Names go first, so the asset's list may be in another order than the file's. For file
    // material 1 named "Glass" and an asset list of "Glass", "Wood" the result is entry 0; if no
    // entry had that name, it would be entry 1. An unnamed file material goes straight to its
    // position, and an index past the asset's list gives null.
    const auto& materials = asset.Materials();
    if (fileMaterial < geometry.Materials().size()) {
        const std::string& name = geometry.Materials()[fileMaterial].name;
        for (const auto& material : materials) {
            if (material && !name.empty() && Utf8(material->Name()) == name)
                return material;
        }
    }
    return fileMaterial < materials.size() ? materials[fileMaterial] : nullptr;
}

std::array<float, 4> MeshDiffuseColour(const Model3DAsset& asset, const Model3DGeometry& geometry,
                                       const Model3DGeometry::Mesh& mesh)
{
    // The asset's material is what is drawn, overriding or not: "Override Material" only offers
    // it for overriding on the layers that show the model.
    const auto material = AssetMaterialFor(asset, geometry, mesh.material);
    if (material) {
        const KespColor& c = material->DiffuseColor();
        // The material's opacity is a percentage and scales the colour's alpha: 0.8 at 50 percent
        // gives 0.4.
        return {c.R(false), c.G(false), c.B(false), c.A() * material->Opacity() / 100.0f};
    }
    // Here the file's diffuse alpha is passed on as it is, without its separate opacity. A
    // material index out of range gives the default grey.
    return mesh.material < geometry.Materials().size() ? geometry.Materials()[mesh.material].diffuse
                                                       : Model3DGeometry::Material().diffuse;
}

std::shared_ptr<Model3DMaterialOverride> MeshMaterialOverride(const Model3DAssetInstance& instance,
                                                              const Model3DAsset& asset,
                                                              const Model3DGeometry& geometry,
                                                              const Model3DGeometry::Mesh& mesh)
{
    // Goes through the same lookup as `MeshDiffuseColour`, so colour and override refer to the
    // same asset material. Overrides are matched by identifier, not by name or position, and the
    // first match wins.
    const auto material = AssetMaterialFor(asset, geometry, mesh.material);
    if (!material)
        return nullptr;
    for (const auto& override : instance.OverriddenModel3DMaterialList()) {
        if (override && override->Model3DMaterialID() == material->ID())
            return override;
    }
    return nullptr;
}

std::vector<PlacedModel3DMesh> PlaceModel3DMeshes(const Model3DGeometry& geometry, const Model3DAssetInstance& instance,
                                                  const Matrix4& layerWorld, RelativeTime time)
{
    // The list is in depth-first order of the file's nodes, and each entry's `mesh` is an index
    // into `geometry.Meshes()`.
    std::vector<PlacedModel3DMesh> placed;
    Place(geometry.Root(), instance.TransformNode().get(), layerWorld, time, placed);
    return placed;
}

} // namespace kesp::ledra
