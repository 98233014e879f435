// 3D model layers: drawn unlit from their file's meshes, picked by their triangles, and the
// selected override's triangles outlined.
#include "GlarnRenderFixture.h"
#include "Model3DCubeFile.h"

#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QFile>

using namespace zdtest::glarn;
using kesp::glarn::GlarnCamera;
using kesp::glarn::GlarnSelect;
using kesp::glarn::GlarnView;
namespace ledra = kesp::ledra;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kHalf = 40.0f;
// One step of an 8-bit channel and its rounding.
constexpr float kTolerance8 = 1.5f / 255.0f;
const std::array<float, 4> kRed{1, 0, 0, 1};
const std::array<float, 4> kBlue{0, 0, 1, 1};
const std::array<float, 4> kBlack{0, 0, 0, 1};

using Matrix4d = GlarnCamera::Matrix4d;

/// The canvas pixel (x right, y down from the top) where the default camera shows a point of
/// the layer's model space, found on the CPU.
struct Projector {
    Matrix4d clip;

    Projector(const ledra::Model3DLayer& layer, const std::shared_ptr<ledra::Project>& project)
        : clip(zdtest::glarn::DefaultCameraViewOf(layer, project, kWidth, kHeight).layerToClip)
    {
    }
    /// x, y from the top-left corner, in canvas pixels (not rounded).
    std::array<double, 2> At(double x, double y, double z) const
    {
        double r[4];
        for (int row = 0; row < 4; ++row)
            r[row] = clip(row, 0) * x + clip(row, 1) * y + clip(row, 2) * z + clip(row, 3);
        return {(r[0] / r[3] + 1.0) * 0.5 * kWidth, (1.0 - (r[1] / r[3] + 1.0) * 0.5) * kHeight};
    }
};

struct CubeScene {
    zdtest::TempFolder folder;
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<ledra::Model3DAsset> asset;
    std::shared_ptr<ledra::Model3DLayer> layer;

    /// Without `assetMaterials` the asset has no materials of its own: the file's are drawn.
    explicit CubeScene(const std::array<float, 4>& front = kRed, const std::array<float, 4>& rest = kBlue,
                       bool assetMaterials = true)
    {
        const QString path = folder.Path("cube.gltf");
        EXPECT_TRUE(zdtest::WriteCubeFile(path, kHalf, front, rest));
        asset =
            assetMaterials ? zdtest::CubeAsset(path, front, rest) : ledra::Model3DAsset::Create(path.toStdWString());
        f.project->Assets().All().PushBack(asset);
        layer = zdtest::CubeLayer(asset);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
    }
    const std::shared_ptr<ledra::Model3DAssetInstance>& Instance() const
    {
        return layer->Model3DAssetInstances().At(0);
    }
    std::shared_ptr<ledra::Model3DMaterialOverride> Override(int material) const
    {
        return Instance()->OverriddenModel3DMaterialList().At(material);
    }
};

std::array<int, 2> Pixel(const std::array<double, 2>& p)
{
    return {static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1]))};
}

} // namespace

// The cube drawn where the CPU projection puts it: its front face (nearer the camera, drawn
// first) hides the back face at the centre, its corners just inside are red, just outside black.
TEST(GlarnModel3D, CubeDrawnWhereProjected)
{
    struct Row {
        Point3 position;
        float rotationY;
        std::array<float, 4> centre;
    };
    const Row rows[] = {
        {{0, 0, 0}, 0, kRed},
        {{50, -30, 0}, 0, kRed},
        {{-60, 20, -150}, 0, kRed}, // farther from the camera, which looks along -z
        {{0, 0, 0}, 180, kBlue}, // turned round: the back face is in front
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "position (" << row.position.x << ", " << row.position.y << ", "
                                        << row.position.z << ") rotation " << row.rotationY);
        CubeScene scene;
        scene.layer->Properties()->SetStaticValue("position", ledra::PropertyValue(row.position));
        scene.layer->Properties()->SetStaticValue("rotationY", ledra::PropertyValue(row.rotationY));
        const Picture picture = scene.f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        const Projector at(*scene.layer, scene.f.project);
        const float z = row.rotationY == 0 ? kHalf : -kHalf;
        const auto centre = Pixel(at.At(0, 0, z));
        EXPECT_TRUE(PixelNear(picture, centre[0], centre[1], row.centre, kTolerance8));
        if (row.rotationY != 0)
            continue;
        // Two pixels inside and outside each front corner (a corner pixel may be cut by the edge).
        for (const auto& corner : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const auto p = at.At(corner[0] * kHalf, corner[1] * kHalf, kHalf);
            const int inX = static_cast<int>(std::floor(p[0] - corner[0] * 2.5));
            const int inY = static_cast<int>(std::floor(p[1] + corner[1] * 2.5));
            const int outX = static_cast<int>(std::floor(p[0] + corner[0] * 2.5));
            const int outY = static_cast<int>(std::floor(p[1] - corner[1] * 2.5));
            EXPECT_TRUE(PixelNear(picture, inX, inY, kRed, kTolerance8));
            EXPECT_TRUE(PixelNear(picture, outX, outY, kBlack, kTolerance8));
        }
    }
}

// Each mesh draws its asset material's diffuse colour whether or not the material is marked to
// override, times the material's and the layer's opacity; with no asset material of its name or
// place, the file's colour.
TEST(GlarnModel3D, AssetMaterialColourAndOpacity)
{
    struct Row {
        const char* what;
        bool override;
        bool assetMaterials;
        float materialOpacity;
        std::array<float, 4> centre; // over opaque black, the layer at 50 %
    };
    const Row rows[] = {
        {"overriding", true, true, 100, {0, 0.5f, 0, 1}},
        {"not overriding", false, true, 100, {0, 0.5f, 0, 1}},
        {"half opaque material", false, true, 50, {0, 0.25f, 0, 1}},
        {"no asset materials", false, false, 100, {0.5f, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CubeScene scene(kRed, kBlue, row.assetMaterials);
        if (row.assetMaterials) {
            const auto front = scene.asset->Materials()[0];
            front->SetOverrideMaterial(row.override);
            front->SetDiffuseColor(ledra::KespColor(0, 1, 0, 1, false));
            front->SetOpacity(row.materialOpacity);
        }
        scene.layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f));
        const Picture picture = scene.f.Render(0, {0, 0, 0, 1});
        const auto centre = Pixel(Projector(*scene.layer, scene.f.project).At(0, 0, kHalf));
        EXPECT_TRUE(PixelNear(picture, centre[0], centre[1], row.centre, kTolerance8));
    }
}

// The file is read once per asset; dropping the asset reads the changed file again. The file's
// own colour shows where no asset material stands for its material.
TEST(GlarnModel3D, GeometryCachedUntilAssetRemoved)
{
    CubeScene scene(kRed, kBlue, false);
    const auto centre = Pixel(Projector(*scene.layer, scene.f.project).At(0, 0, kHalf));
    EXPECT_TRUE(PixelNear(scene.f.Render(), centre[0], centre[1], kRed, kTolerance8));
    ASSERT_TRUE(zdtest::WriteCubeFile(QString::fromStdWString(scene.asset->Filename()), kHalf, {1, 1, 0, 1}, kBlue));
    EXPECT_TRUE(PixelNear(scene.f.Render(), centre[0], centre[1], kRed, kTolerance8));
    EXPECT_EQ(scene.f.engine->Model3DGeometries().Reads(), 1);
    scene.f.engine->RemoveModel3DAsset(scene.asset->ID(), scene.asset->GeometryBatches());
    EXPECT_TRUE(PixelNear(scene.f.Render(), centre[0], centre[1], {1, 1, 0, 1}, kTolerance8));
    EXPECT_EQ(scene.f.engine->Model3DGeometries().Reads(), 2);
}

// A file assimp cannot read (damaged, missing) draws nothing, with a warning, and the render
// goes on; the layer under it still shows.
TEST(GlarnModel3D, UnreadableFileDrawsNothing)
{
    for (const char* content : std::initializer_list<const char*>{"{ this is not a model", nullptr}) {
        SCOPED_TRACE(content ? "damaged" : "missing");
        CubeScene scene;
        const auto plane = scene.f.AddPlane({0, 0, 1, 1}, kWidth, kHeight);
        auto& layers = scene.f.composition->Layers();
        layers.RemoveAt(0);
        layers.Insert(layers.Count(), plane); // under the cube
        const QString path = QString::fromStdWString(scene.asset->Filename());
        QFile::remove(path);
        if (content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        zdtest::ExpectQtMessage warning(content ? "cannot be read" : "is missing");
        const Picture picture = scene.f.Render();
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, kBlue, kTolerance8));
        EXPECT_EQ(warning.Count(), 1);
    }
}

// A click on the cube's picture picks its layer; beside it picks nothing; a cube behind the
// camera is never picked.
TEST(GlarnModel3D, SelectPicksByTriangles)
{
    CubeScene scene;
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    auto view = GlarnView::Create(kWidth, kHeight, 1, 1000);
    const Projector at(*scene.layer, scene.f.project);
    const auto square = [](double x, double y) {
        // canvas pixels with y up
        const double cy = kHeight - y;
        return std::vector<qvtl::matl::QvPoint<2, double>>{
            {x - 2, cy - 2}, {x + 2, cy - 2}, {x + 2, cy + 2}, {x - 2, cy + 2}};
    };
    std::vector<qvtl::QvID> ids;
    const auto corner = at.At(kHalf - 4, kHalf - 4, kHalf);
    select->Select(view, square(corner[0], corner[1]), ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], scene.layer->ID());
    ids.clear();
    const auto beside = at.At(kHalf * 1.5, 0, kHalf);
    select->Select(view, square(beside[0] + 10, beside[1]), ids);
    EXPECT_TRUE(ids.empty());
    // Behind the camera (it stands at +zoom looking along -z): nothing to pick.
    scene.layer->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 5000}));
    select->Select(view, square(kWidth / 2.0, kHeight / 2.0), ids);
    EXPECT_TRUE(ids.empty());
}

namespace {

/// A canvas-sized RGBA target bound as the frame buffer, read back after a wire-frame pass.
struct WireTarget {
    std::shared_ptr<qvtl::gl::QvTexture> texture =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray = qvtl::gl::QvVertexArrayObject::Create();

    Texels Draw(GlarnSelect& select, const CubeScene& scene, float width)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        frameBuffer->AttachColorTexture(texture);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto camera = GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0);
        const auto projection = camera->ClipEyeMatrix();
        select.RenderSelectedWireFrameTriangles(projection, nullptr, vertexArray, scene.layer, width);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ReadTexels(*texture);
    }
};

bool Lit(const Texels& texels, const std::array<double, 2>& canvasPoint)
{
    // Texture rows count from the bottom.
    const int x = static_cast<int>(std::floor(canvasPoint[0]));
    const int y = kHeight - 1 - static_cast<int>(std::floor(canvasPoint[1]));
    const auto t = texels.At(x, y);
    const auto c = GlarnSelect::WireFrameColour();
    return std::abs(t[0] - int(c[0] * 255)) <= 1 && std::abs(t[1] - int(c[1] * 255)) <= 1 && t[3] == 255;
}

} // namespace

// Only the triangles of the override flagged selected are outlined: the front face's edges and
// diagonal for "Front"; the back face's edges and the shared front edges for "Rest"; nothing
// with no override selected. The geometry is uploaded once.
TEST(GlarnModel3D, WireFrameOutlinesSelectedOverrideOnly)
{
    CubeScene scene;
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    WireTarget target;
    const Projector at(*scene.layer, scene.f.project);
    const auto frontEdge = at.At(0, -kHalf, kHalf);
    const auto frontDiagonal = at.At(-kHalf / 2, -kHalf / 2, kHalf);
    const auto backEdge = at.At(0, -kHalf, -kHalf);
    const auto faceInside = at.At(kHalf / 2, -kHalf * 0.75, kHalf);
    struct Row {
        bool front, rest;
        bool frontEdgeLit, diagonalLit, backEdgeLit;
    };
    const Row rows[] = {
        {false, false, false, false, false},
        {true, false, true, true, false},
        {false, true, true, false, true},
        {true, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "front " << row.front << " rest " << row.rest);
        scene.Override(0)->SetIsSelected(row.front);
        scene.Override(1)->SetIsSelected(row.rest);
        const Texels texels = target.Draw(*select, scene, 2.0f);
        EXPECT_EQ(Lit(texels, frontEdge), row.frontEdgeLit);
        EXPECT_EQ(Lit(texels, frontDiagonal), row.diagonalLit);
        EXPECT_EQ(Lit(texels, backEdge), row.backEdgeLit);
        EXPECT_FALSE(Lit(texels, faceInside));
    }
    EXPECT_EQ(select->Model3DUploads(), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The band is `width` pixels across: 2 covers a pixel beside the edge, 8 reaches three pixels
// out but not six, 20000 covers the whole target. Afterwards nothing is bound and blending is off.
TEST(GlarnModel3D, WireFrameWidth)
{
    CubeScene scene;
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    scene.Override(0)->SetIsSelected(true);
    WireTarget target;
    const Projector at(*scene.layer, scene.f.project);
    const auto edge = at.At(0, -kHalf, kHalf); // the bottom edge of the front face
    const auto below = [&](double pixels) { return std::array<double, 2>{edge[0], edge[1] + pixels}; };
    glEnable(GL_BLEND);
    Texels texels = target.Draw(*select, scene, 2.0f);
    EXPECT_TRUE(Lit(texels, below(0.4)));
    EXPECT_FALSE(Lit(texels, below(3.0)));
    texels = target.Draw(*select, scene, 8.0f);
    EXPECT_TRUE(Lit(texels, below(3.0)));
    EXPECT_FALSE(Lit(texels, below(6.0)));
    texels = target.Draw(*select, scene, 20000.0f);
    for (const auto& corner :
         {std::array<double, 2>{0.5, 0.5}, {kWidth - 0.5, 0.5}, {0.5, kHeight - 0.5}, {kWidth - 0.5, kHeight - 0.5}})
        EXPECT_TRUE(Lit(texels, corner));
    GLint program = -1, vertexArray = -1, arrayBuffer = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Picking and the wire frame of a file that cannot be read: nothing, and no GL error.
TEST(GlarnModel3D, UnreadableFileSelectsAndOutlinesNothing)
{
    CubeScene scene;
    QFile::remove(QString::fromStdWString(scene.asset->Filename()));
    zdtest::ExpectQtMessage warning("is missing");
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    scene.Override(0)->SetIsSelected(true);
    std::vector<qvtl::QvID> ids;
    select->Select(GlarnView::Create(kWidth, kHeight, 1, 1000),
                   {{0, 0}, {double(kWidth), 0}, {double(kWidth), double(kHeight)}, {0, double(kHeight)}}, ids);
    EXPECT_TRUE(ids.empty());
    WireTarget target;
    const Texels texels = target.Draw(*select, scene, 20000.0f);
    EXPECT_FALSE(Lit(texels, {kWidth / 2.0, kHeight / 2.0}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The wire frame keeps the geometry it uploaded until the asset is dropped from the picking
// caches; then the changed file is read and uploaded again.
TEST(GlarnModel3D, WireFrameGeometryDroppedWithAsset)
{
    CubeScene scene;
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    scene.Override(0)->SetIsSelected(true);
    WireTarget target;
    const Projector at(*scene.layer, scene.f.project);
    const auto oldEdge = at.At(0, -kHalf, kHalf);
    const auto newEdge = at.At(0, -kHalf / 2, kHalf / 2);
    EXPECT_TRUE(Lit(target.Draw(*select, scene, 2.0f), oldEdge));
    ASSERT_TRUE(zdtest::WriteCubeFile(QString::fromStdWString(scene.asset->Filename()), kHalf / 2, kRed, kBlue));
    Texels texels = target.Draw(*select, scene, 2.0f);
    EXPECT_TRUE(Lit(texels, oldEdge));
    EXPECT_FALSE(Lit(texels, newEdge));
    select->RemoveFromCache(scene.asset->ID(), scene.asset->GeometryBatches());
    texels = target.Draw(*select, scene, 2.0f);
    EXPECT_FALSE(Lit(texels, oldEdge));
    EXPECT_TRUE(Lit(texels, newEdge));
    EXPECT_EQ(select->Model3DUploads(), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The instance's root transform node places the file's meshes inside the layer, and the import
// options in force scale them: the front face's corner lands where the CPU puts it.
TEST(GlarnModel3D, InstanceNodesAndImportOptionsPlaceTheMeshes)
{
    struct Row {
        const char* name;
        Point3 nodePosition;
        float modelScale;
    };
    const Row rows[] = {
        {"node moved", {30, -20, 0}, 1.0f},
        {"half scale", {0, 0, 0}, 0.5f},
        {"both", {-25, 15, 40}, 1.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CubeScene scene;
        scene.Instance()->TransformNode()->Properties()->SetStaticValue("position",
                                                                        ledra::PropertyValue(row.nodePosition));
        scene.asset->SessionOptions().SetModelScale(row.modelScale);
        scene.asset->PostProcessGeometryBatches();
        const Picture picture = scene.f.Render(0, {0, 0, 0, 1});
        const Projector at(*scene.layer, scene.f.project);
        const float h = kHalf * row.modelScale;
        const auto& n = row.nodePosition;
        const auto corner = at.At(n.x + h, n.y + h, n.z + h); // top right of the front face
        EXPECT_TRUE(
            PixelNear(picture, int(std::floor(corner[0] - 2.5)), int(std::floor(corner[1] + 2.5)), kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, int(std::floor(corner[0] + 2.5)), int(std::floor(corner[1] - 2.5)), kBlack,
                              kTolerance8));
    }
}

// A change of the import options in force reads the file again for both the render and the
// wire frame, without the asset being dropped, and the new geometry is uploaded.
TEST(GlarnModel3D, ImportOptionChangeReadsTheFileAgain)
{
    CubeScene scene;
    auto select = GlarnSelect::Create(scene.f.project);
    select->SetComposition(scene.f.composition, 0, nullptr, 0);
    scene.Override(0)->SetIsSelected(true);
    WireTarget target;
    const Projector at(*scene.layer, scene.f.project);
    const auto largeCorner = at.At(kHalf * 0.75, kHalf * 0.75, kHalf); // inside the front face
    const auto smallEdge = at.At(0, -kHalf / 2, kHalf / 2);
    EXPECT_TRUE(PixelNear(scene.f.Render(), int(largeCorner[0]), int(largeCorner[1]), kRed, kTolerance8));
    target.Draw(*select, scene, 2.0f);
    scene.asset->SessionOptions().SetModelScale(0.5f);
    scene.asset->PostProcessGeometryBatches();
    EXPECT_TRUE(PixelNear(scene.f.Render(), int(largeCorner[0]), int(largeCorner[1]), kBlack, kTolerance8));
    EXPECT_TRUE(Lit(target.Draw(*select, scene, 2.0f), smallEdge));
    EXPECT_EQ(select->Model3DUploads(), 2);
}

// The file's node tree is followed: the instance's node of the group "Front" moves only the mesh
// of the file's node of that name; a node of another name moves nothing.
TEST(GlarnModel3D, ChildNodeMatchedByName)
{
    for (const wchar_t* group : {L"Front", L"Lid"}) {
        SCOPED_TRACE(QString::fromWCharArray(group).toStdString());
        zdtest::TempFolder folder;
        RenderFixture f{kWidth, kHeight};
        const QString path = folder.Path("cube.gltf");
        ASSERT_TRUE(zdtest::WriteCubeFile(path, kHalf, kRed, kBlue, true));
        auto asset = zdtest::CubeAsset(path);
        asset->RootGroup()->AppendChildGroup(ledra::Model3DGroup::Create(group));
        f.project->Assets().All().PushBack(asset);
        auto layer = zdtest::CubeLayer(asset);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        const auto& root = layer->Model3DAssetInstances().At(0)->TransformNode();
        ASSERT_EQ(root->ChildNodes().Count(), 1u);
        root->ChildNodes().At(0)->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{100, 0, 0}));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        const Projector at(*layer, f.project);
        const bool moved = std::wstring(group) == L"Front";
        const auto centre = Pixel(at.At(0, 0, kHalf));
        const auto movedCentre = Pixel(at.At(100, 0, kHalf));
        // The back face shows where the front face was.
        EXPECT_TRUE(PixelNear(picture, centre[0], centre[1], moved ? kBlue : kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, movedCentre[0], movedCentre[1], moved ? kRed : kBlack, kTolerance8));
    }
}
