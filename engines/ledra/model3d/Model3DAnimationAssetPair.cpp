#include "engines/ledra/model3d/Model3DAnimationAssetPair.h"

#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"

#include <QFile>
#include <QString>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>

namespace kesp::ledra {

namespace {

/// Node trees deeper than this are cut there, as the geometry reader cuts them.
constexpr std::size_t kMaxNodeDepth = 256;

/// Every node's path from the root ("root/child/..."), parents before their children and
/// children in order, walked with a list of its own rather than on the stack.
void AddNodes(const aiNode* root, std::vector<std::string>& out)
{
    struct Pending {
        const aiNode* node;
        std::size_t parent; // index in `out`, or npos for the root
        std::size_t depth;
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<Pending> pending{{root, kNone, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (!next.node)
            continue;
        const char* name = next.node->mName.C_Str();
        out.push_back(next.parent == kNone ? std::string(name) : out[next.parent] + "/" + name);
        if (next.depth >= kMaxNodeDepth)
            continue;
        const std::size_t self = out.size() - 1;
        // Pushed last to first, so the first child comes out first.
        for (unsigned i = next.node->mNumChildren; i-- > 0;)
            pending.push_back({next.node->mChildren[i], self, next.depth + 1});
    }
}

} // namespace

bool Model3DFileStructure::Read(const std::wstring& path)
{
    *this = Model3DFileStructure();
    if (path.empty())
        return false;
    const QByteArray file = QFile::encodeName(QString::fromStdWString(path));
    Assimp::Importer importer;
    // Only the structure is compared: no post-processing that would merge or split meshes.
    const aiScene* scene = importer.ReadFile(file.constData(), 0);
    if (!scene || !scene->mRootNode)
        return false;
    AddNodes(scene->mRootNode, nodes);
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* source = scene->mMeshes[i];
        Mesh mesh;
        mesh.name = source->mName.C_Str();
        mesh.vertices = source->mNumVertices;
        for (unsigned b = 0; b < source->mNumBones; ++b)
            mesh.bones.emplace_back(source->mBones[b]->mName.C_Str());
        meshes.push_back(std::move(mesh));
    }
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        if (scene->mMaterials[i]->Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS)
            materials.emplace_back(name.C_Str());
    }
    return true;
}

std::shared_ptr<Model3DAnimationAssetPair> Model3DAnimationAssetPair::Create(
    const std::shared_ptr<Model3DAsset>& model, const std::shared_ptr<Model3DAnimationAsset>& animation,
    const AssetList&)
{
    std::shared_ptr<Model3DAnimationAssetPair> pair(new Model3DAnimationAssetPair());
    pair->m_model = model;
    pair->m_animation = animation;
    if (animation)
        pair->m_animationRead = pair->m_animationStructure.Read(animation->Filename());
    return pair;
}

bool Model3DAnimationAssetPair::CanCombineAnimations(const std::shared_ptr<Model3DAnimationAsset>& first,
                                                     const std::shared_ptr<Model3DAnimationAsset>& second)
{
    if (!first || !second)
        return false;
    if (first == second)
        return true;
    Model3DFileStructure a;
    Model3DFileStructure b;
    if (!a.Read(first->Filename()) || !b.Read(second->Filename()))
        return false;
    return a.nodes == b.nodes && a.meshes == b.meshes;
}

bool Model3DAnimationAssetPair::CanMigrateAllMaterials() const
{
    if (!m_animationRead)
        return false;
    if (!m_model)
        return true;
    const auto& names = m_animationStructure.materials;
    for (const auto& material : m_model->Materials()) {
        if (!material)
            continue;
        const std::string name = QString::fromStdWString(material->Name()).toStdString();
        if (std::find(names.begin(), names.end(), name) == names.end())
            return false;
    }
    return true;
}

} // namespace kesp::ledra
