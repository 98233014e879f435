// Whether animations fit together and fit a model, decided from the files' structure as read
// through the model importer: small glTF files written into a temporary folder by the test.

#include "engines/ledra/model3d/Model3DAnimationAssetPair.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

// One mesh of a test file and the node that carries it. `material` is an index into the
// `materials` of the `FileSpec` the mesh belongs to; it is written out unchecked, so it has to lie
// within that list.
struct MeshSpec {
    std::string node;
    int triangles = 1;
    int material = 0;
    /// Names of joint nodes; the mesh is skinned to the first with full weight.
    std::vector<std::string> bones;
};

// The content of one test file. The single default material is what makes a mesh's default
// material index 0 valid.
struct FileSpec {
    std::vector<MeshSpec> meshes;
    std::vector<std::string> materials{"Metal"};
};

/// A glTF 2.0 file: a node "root" whose children hold one mesh each (and, for a skinned mesh,
/// its joint nodes), the mesh data in one embedded buffer.
QString WriteGltf(const zdtest::TempFolder& folder, const QString& name, const FileSpec& spec)
{
    // Holds the data of all meshes. The arrays below refer to one another by index, so an entry
    // must keep its place once something points to it.
    QByteArray buffer;
    QJsonArray nodes;
    QJsonArray meshes;
    QJsonArray accessors;
    QJsonArray views;
    QJsonArray skins;
    QJsonArray rootChildren;
    // The root goes in first so that it is node 0, the index the scene names further down. Its
    // children are not known yet and are added after the loop.
    nodes.append(QJsonObject{{"name", "root"}});
    // Adds the bytes to the shared buffer and returns the index of the view that describes them.
    // The padding starts each view at a multiple of 4, the alignment glTF asks of float data.
    const auto addView = [&](const QByteArray& bytes) {
        while (buffer.size() % 4 != 0)
            buffer.append('\0');
        // The offset is the buffer's size before the bytes go in, so the view has to be recorded
        // first. With `Robot`, the body's positions take 6 * 12 = 72 bytes from offset 0 and the
        // arm's positions start at 72.
        views.append(QJsonObject{{"buffer", 0}, {"byteOffset", buffer.size()}, {"byteLength", bytes.size()}});
        buffer.append(bytes);
        return views.size() - 1;
    };
    for (const MeshSpec& mesh : spec.meshes) {
        const int vertices = mesh.triangles * 3;
        QByteArray positions;
        for (int v = 0; v < vertices; ++v) {
            // Triangle t has the corners (0, 0, t), (1, 0, t) and (0, 1, t); v = 4 gives (1, 0,
            // 1). Each triangle has its own z, so no two vertices coincide and joining equal ones
            // could not lower the vertex count.
            const float xyz[3] = {float(v % 3 == 1), float(v % 3 == 2), float(v / 3)};
            positions.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
        }
        // glTF requires `min` and `max` for positions, and they must follow the corners made
        // above: z runs from 0 to triangles - 1.
        accessors.append(QJsonObject{{"bufferView", addView(positions)},
                                     {"componentType", 5126},
                                     {"count", vertices},
                                     {"type", "VEC3"},
                                     {"min", QJsonArray{0, 0, 0}},
                                     {"max", QJsonArray{1, 1, double(mesh.triangles - 1)}}});
        QJsonObject attributes{{"POSITION", accessors.size() - 1}};
        // The index of a mesh that is appended only at the end of this pass, so nothing may be
        // added to `meshes` in between.
        QJsonObject node{{"name", QString::fromStdString(mesh.node)}, {"mesh", meshes.size()}};
        if (!mesh.bones.empty()) {
            // All joint indices are 0, which is the first name in `bones`. Together with the
            // weights 1, 0, 0, 0 this ties each vertex wholly to that bone; further bones are
            // listed in the skin but move nothing.
            QByteArray joints(vertices * 4, '\0');
            QByteArray weights;
            for (int v = 0; v < vertices; ++v) {
                const float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                weights.append(reinterpret_cast<const char*>(w), sizeof w);
            }
            accessors.append(QJsonObject{
                {"bufferView", addView(joints)}, {"componentType", 5121}, {"count", vertices}, {"type", "VEC4"}});
            attributes.insert("JOINTS_0", accessors.size() - 1);
            accessors.append(QJsonObject{
                {"bufferView", addView(weights)}, {"componentType", 5126}, {"count", vertices}, {"type", "VEC4"}});
            attributes.insert("WEIGHTS_0", accessors.size() - 1);
            QJsonArray joints_;
            for (const std::string& bone : mesh.bones) {
                // Joint nodes are children of the root and siblings of the mesh node, so the arm's
                // bone has the path "root/shoulder". Two meshes naming the same bone would get a
                // node each.
                nodes.append(QJsonObject{{"name", QString::fromStdString(bone)}});
                rootChildren.append(nodes.size() - 1);
                joints_.append(nodes.size() - 1);
            }
            QByteArray inverseBind;
            for (std::size_t j = 0; j < mesh.bones.size(); ++j)
                for (int k = 0; k < 16; ++k) {
                    // Entries 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so each joint
                    // gets an identity matrix.
                    const float identity = k % 5 == 0 ? 1.0f : 0.0f;
                    inverseBind.append(reinterpret_cast<const char*>(&identity), sizeof identity);
                }
            accessors.append(QJsonObject{{"bufferView", addView(inverseBind)},
                                         {"componentType", 5126},
                                         {"count", int(mesh.bones.size())},
                                         {"type", "MAT4"}});
            skins.append(QJsonObject{{"joints", joints_}, {"inverseBindMatrices", accessors.size() - 1}});
            // The node must have its skin before it is appended below, because the array keeps a
            // copy of it.
            node.insert("skin", skins.size() - 1);
        }
        meshes.append(QJsonObject{
            {"name", QString::fromStdString(mesh.node + "Mesh")},
            {"primitives", QJsonArray{QJsonObject{{"attributes", attributes}, {"material", mesh.material}}}}});
        nodes.append(node);
        rootChildren.append(nodes.size() - 1);
    }
    // `toObject` gives a copy, so the root with its children has to be put back in place 0.
    QJsonObject root = nodes.at(0).toObject();
    root.insert("children", rootChildren);
    nodes.replace(0, root);
    QJsonArray materials;
    for (const std::string& material : spec.materials)
        materials.append(QJsonObject{{"name", QString::fromStdString(material)}});
    // The buffer travels inside the JSON as a base64 data URI, so a test needs just this one file.
    QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", nodes},
        {"meshes", meshes},
        {"materials", materials},
        {"accessors", accessors},
        {"bufferViews", views},
        {"buffers",
         QJsonArray{QJsonObject{{"byteLength", buffer.size()},
                                {"uri", QString("data:application/octet-stream;base64,") + buffer.toBase64()}}}}};
    // glTF does not allow an empty `skins` array, so the key is left out when no mesh has bones.
    if (!skins.isEmpty())
        gltf.insert("skins", skins);
    const QString path = folder.Path(name);
    QFile file(path);
    // `EXPECT_TRUE` and not `ASSERT_TRUE`, which can only be used in a function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(gltf).toJson());
    // The file is flushed and closed as `file` goes out of scope, so the caller can read it at
    // once.
    return path;
}

// The path need not exist: tests below pass one that was never written and expect the answer
// false.
std::shared_ptr<Model3DAnimationAsset> Animation(const QString& path)
{
    return Model3DAnimationAsset::Create(path.toStdWString());
}

// The baseline of the tests: an unskinned body of 6 vertices and an arm of 3 vertices skinned to
// "shoulder". The cases of the combining test each change one part of it.
const FileSpec Robot{{{"body", 2, 0, {}}, {"arm", 1, 0, {"shoulder"}}}, {"Metal"}};

} // namespace

TEST(Model3DAnimationAssetPair, TheFileStructureIsReadThroughTheImporter)
{
    zdtest::TempFolder folder;
    Model3DFileStructure structure;
    ASSERT_TRUE(structure.Read(WriteGltf(folder, "robot.gltf", Robot).toStdWString()));
    EXPECT_EQ(structure.nodes.front(), "root");
    // Nodes are listed by their path from the root, joined with slashes, not by their bare name.
    EXPECT_NE(std::find(structure.nodes.begin(), structure.nodes.end(), "root/arm"), structure.nodes.end());
    ASSERT_EQ(structure.meshes.size(), 2u);
    // Two triangles of three vertices each.
    EXPECT_EQ(structure.meshes[0].vertices, 6u);
    EXPECT_EQ(structure.meshes[1].bones, std::vector<std::string>{"shoulder"});
    // Looked up instead of comparing the whole list, so the test holds whatever else the importer
    // puts there.
    EXPECT_NE(std::find(structure.materials.begin(), structure.materials.end(), "Metal"), structure.materials.end());

    // The same object is read into again on purpose: a failed read must also clear what the
    // earlier one left.
    EXPECT_FALSE(structure.Read(folder.Path("missing.gltf").toStdWString()));
    EXPECT_TRUE(structure.nodes.empty());
    QFile broken(folder.Path("broken.gltf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not a model");
    // Closed before the read, so that the text is on disk and the failure comes from the content,
    // not from an empty file.
    broken.close();
    EXPECT_FALSE(structure.Read(folder.Path("broken.gltf").toStdWString()));
}

TEST(Model3DAnimationAssetPair, AnimationsCombineOnlyWithTheSameNodesMeshesAndBones)
{
    zdtest::TempFolder folder;
    const auto walk = Animation(WriteGltf(folder, "walk.gltf", Robot));
    struct Case {
        const char* name;
        FileSpec other;
        bool combines;
    };
    // The first case shows that materials play no part. In the second the body has 9 vertices
    // instead of 6. A changed node name changes the mesh name too, since `WriteGltf` derives one
    // from the other.
    const std::vector<Case> cases{
        {"the same structure, other materials", {Robot.meshes, {"Paint"}}, true},
        {"another vertex count", {{{"body", 3, 0, {}}, {"arm", 1, 0, {"shoulder"}}}, {"Metal"}}, false},
        {"another node name", {{{"torso", 2, 0, {}}, {"arm", 1, 0, {"shoulder"}}}, {"Metal"}}, false},
        {"another bone", {{{"body", 2, 0, {}}, {"arm", 1, 0, {"elbow"}}}, {"Metal"}}, false},
        {"a mesh fewer", {{{"body", 2, 0, {}}}, {"Metal"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own file, so no case can see another's content.
        const auto other = Animation(WriteGltf(folder, QString("other%1.gltf").arg(n++), c.other));
        EXPECT_EQ(Model3DAnimationAssetPair::CanCombineAnimations(walk, other), c.combines) << c.name;
        // Asked both ways round because the answer must not depend on the order. A check that only
        // looked for the first file's meshes in the second would miss "a mesh fewer" in one
        // direction.
        EXPECT_EQ(Model3DAnimationAssetPair::CanCombineAnimations(other, walk), c.combines) << c.name;
    }
    EXPECT_TRUE(Model3DAnimationAssetPair::CanCombineAnimations(walk, walk));
    EXPECT_FALSE(Model3DAnimationAssetPair::CanCombineAnimations(walk, nullptr));
    // A file that cannot be read combines with nothing, just like a null animation.
    EXPECT_FALSE(Model3DAnimationAssetPair::CanCombineAnimations(walk, Animation(folder.Path("gone.gltf"))));
}

TEST(Model3DAnimationAssetPair, MaterialsMigrateWhenTheAnimationHasEachOfTheModelsMaterials)
{
    zdtest::TempFolder folder;
    // No file of this name is written here; the model's materials are appended by hand, and their
    // names are what the cases compare.
    auto model = Model3DAsset::Create(folder.Path("robot.gltf").toStdWString());
    model->AppendMaterial(Model3DMaterial::Create(L"Metal"));
    model->AppendMaterial(Model3DMaterial::Create(L"Rubber"));
    AssetList assets;
    struct Case {
        const char* name;
        std::vector<std::string> materials;
        bool migrates;
    };
    // The first case also lists the names in another order than the model, so neither order nor
    // extra materials matter. The last one shows that names are compared with their case.
    const std::vector<Case> cases{
        {"each material and one more", {"Rubber", "Metal", "Extra"}, true},
        {"one missing", {"Metal"}, false},
        {"names differ in case", {"metal", "rubber"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The importer keeps the materials that meshes use: one mesh per material.
        FileSpec spec{{}, c.materials};
        // Part m uses material m, so each name in the list is used by exactly one mesh.
        for (std::size_t m = 0; m < c.materials.size(); ++m)
            spec.meshes.push_back({"part" + std::to_string(m), 1, int(m), {}});
        const auto animation = Animation(WriteGltf(folder, QString("anim%1.gltf").arg(n++), spec));
        EXPECT_EQ(Model3DAnimationAssetPair::Create(model, animation, assets)->CanMigrateAllMaterials(), c.migrates)
            << c.name;
    }
    // An unreadable animation offers no materials, so the model's two cannot be found in it.
    EXPECT_FALSE(Model3DAnimationAssetPair::Create(model, Animation(folder.Path("gone.gltf")), assets)
                     ->CanMigrateAllMaterials());
}

TEST(Model3DAnimationAssetPair, ADeepNodeChainIsWalkedInOrderAndCutAtItsDepthLimit)
{
    // n0 > n1 > ... > n299, and n0's second child "side" after the chain.
    zdtest::TempFolder folder;
    QJsonArray nodes;
    for (int i = 0; i < 300; ++i) {
        QJsonObject node{{"name", QStringLiteral("n%1").arg(i)}};
        // Index 300 is the "side" node, appended after the loop. It comes second among the
        // children, so a walk in depth-first order reaches it only after the chain.
        if (i == 0)
            node.insert("children", QJsonArray{1, 300});
        else if (i + 1 < 300)
            node.insert("children", QJsonArray{i + 1});
        nodes.append(node);
    }
    nodes.append(QJsonObject{{"name", "side"}});
    const QJsonObject gltf{{"asset", QJsonObject{{"version", "2.0"}}},
                           {"scene", 0},
                           {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
                           {"nodes", nodes}};
    const QString path = folder.Path("chain.gltf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(gltf).toJson());
    file.close();

    Model3DFileStructure structure;
    // The file has no meshes at all, and reading its structure still has to succeed.
    ASSERT_TRUE(structure.Read(path.toStdWString()));
    ASSERT_FALSE(structure.nodes.empty());
    const std::string& root = structure.nodes.front();
    // The chain down to depth 256 below the file's root, then the side node.
    EXPECT_EQ(root, "n0");
    // n0 to n256 make 257 nodes and "side" is the 258th; n257 to n299 are cut off.
    ASSERT_EQ(structure.nodes.size(), 258u);
    // Each path is the one before it plus one name: "n0/n1", then "n0/n1/n2". This checks the
    // order and the nesting together.
    for (std::size_t i = 1; i < 257; ++i)
        ASSERT_EQ(structure.nodes[i], structure.nodes[i - 1] + "/n" + std::to_string(i)) << i;
    // Reaching the limit ends only that branch; the walk goes on with the next sibling.
    EXPECT_EQ(structure.nodes.back(), root + "/side");
}
