#include "engines/ledra/model3d/Model3DGeometry.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"

#include <QCoreApplication>
#include <QFile>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace kesp::ledra {

namespace {

/// Node trees deeper than this are cut there (a damaged file must not exhaust the stack).
constexpr int kMaxNodeDepth = 256;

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
    node.children.resize(source.mNumChildren);
    for (unsigned i = 0; i < source.mNumChildren; ++i)
        ReadNode(*source.mChildren[i], meshCount, depth + 1, node.children[i]);
}

std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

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

} // namespace

std::shared_ptr<const Model3DGeometry> Model3DGeometry::Read(const std::wstring& path,
                                                             const Model3DImportOptions& options, QString* error)
{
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
    Assimp::Importer importer;
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
    const unsigned steps =
        aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
    const aiScene* scene = importer.ReadFile(QFile::encodeName(name).constData(), steps);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        return fail(QCoreApplication::translate("Model3DGeometry", "The 3D model file \"%1\" cannot be read: %2")
                        .arg(name, QString::fromUtf8(importer.GetErrorString())));
    }
    auto geometry = std::make_shared<Model3DGeometry>();
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        Material material;
        const aiMaterial* source = scene->mMaterials[i];
        aiString materialName;
        if (source->Get(AI_MATKEY_NAME, materialName) == aiReturn_SUCCESS)
            material.name = materialName.C_Str();
        aiColor4D colour;
        if (source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == aiReturn_SUCCESS)
            material.diffuse = {colour.r, colour.g, colour.b, colour.a};
        geometry->m_materials.push_back(std::move(material));
    }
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
            mesh.normals.reserve(mesh.positions.size());
            for (unsigned v = 0; v < source->mNumVertices; ++v) {
                const aiVector3D& n = source->mNormals[v];
                mesh.normals.insert(mesh.normals.end(), {n.x, n.y, n.z});
            }
        }
        for (unsigned f = 0; f < source->mNumFaces; ++f) {
            const aiFace& face = source->mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines have no surface to draw
            bool inside = true;
            for (unsigned k = 0; k < 3; ++k)
                inside = inside && face.mIndices[k] < source->mNumVertices;
            if (inside)
                mesh.triangles.insert(mesh.triangles.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
        geometry->m_meshes.push_back(std::move(mesh));
    }
    ReadNode(*scene->mRootNode, static_cast<unsigned>(geometry->m_meshes.size()), 0, geometry->m_root);
    if (geometry->TriangleCount() == 0)
        return fail(
            QCoreApplication::translate("Model3DGeometry", "The 3D model file \"%1\" holds no triangles.").arg(name));
    Matrix4 import;
    const float scale = options.ModelScale() > 0.0f ? options.ModelScale() : 1.0f;
    for (int axis = 0; axis < 3; ++axis)
        import(axis, axis) = scale;
    if (options.FlipZYAxis()) {
        Matrix4 flip;
        flip(1, 1) = 0.0f;
        flip(1, 2) = 1.0f;
        flip(2, 1) = 1.0f;
        flip(2, 2) = 0.0f;
        import *= flip;
    }
    import *= geometry->m_root.local;
    geometry->m_root.local = import;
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
    const auto material = AssetMaterialFor(asset, geometry, mesh.material);
    if (material && material->OverrideMaterial()) {
        const KespColor& c = material->DiffuseColor();
        return {c.R(false), c.G(false), c.B(false), c.A() * material->Opacity() / 100.0f};
    }
    return mesh.material < geometry.Materials().size() ? geometry.Materials()[mesh.material].diffuse
                                                       : Model3DGeometry::Material().diffuse;
}

std::shared_ptr<Model3DMaterialOverride> MeshMaterialOverride(const Model3DAssetInstance& instance,
                                                              const Model3DAsset& asset,
                                                              const Model3DGeometry& geometry,
                                                              const Model3DGeometry::Mesh& mesh)
{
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
    std::vector<PlacedModel3DMesh> placed;
    Place(geometry.Root(), instance.TransformNode().get(), layerWorld, time, placed);
    return placed;
}

} // namespace kesp::ledra
