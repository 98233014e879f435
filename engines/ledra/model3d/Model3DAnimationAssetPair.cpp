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

void AddNodes(const aiNode* node, const std::string& parentPath, std::vector<std::string>& out)
{
    if (!node)
        return;
    const std::string path = parentPath.empty() ? node->mName.C_Str() : parentPath + "/" + node->mName.C_Str();
    out.push_back(path);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        AddNodes(node->mChildren[i], path, out);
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
    AddNodes(scene->mRootNode, std::string(), nodes);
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
