// The 3D model layer control: its children, and the highlight of the selected material
// override laid over the view through multisampled buffers of the canvas's size.
#include "ControlPaintFixture.h"

#include "common/SelectionChangedMsg.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/Model3DCubeFile.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "render/CanvasTarget.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/Model3DLayerControl.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"

#include <QFile>

#include <cmath>

namespace {

using kesp::ui::viewer::Model3DLayerControl;
namespace ledra = kesp::ledra;
namespace viewer = kesp::ui::viewer;

// Half the cube's edge: its faces lie at plus and minus 120 on each axis, which is what the probe
// points below build on.
constexpr float kHalf = 120.0f;

// Puts a cube with two materials at the top of a one-layer shot. Tests then get a control in one
// of two ways: Build goes through the selection and looks at children, PreparePass sets up frame
// buffers for painting the highlight.
class Model3DLayerControlTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        ControlPaintFixture::SetUp();
        BuildLayers(1);
        const QString path = folder.Path("cube.gltf");
        ASSERT_TRUE(zdtest::WriteCubeFile(path, kHalf, {1, 0, 0, 1}, {0, 0, 1, 1}));
        asset = zdtest::CubeAsset(path);
        project->Assets().All().PushBack(asset);
        cube = zdtest::CubeLayer(asset);
        cube->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, cube);
        // The layer went straight into the shot and not through the model, so the model has to be
        // reset before ObjectOf can find it.
        model->Reset();
    }

    std::shared_ptr<ledra::Model3DMaterialOverride> Override(int material) const
    {
        // Index 0 or 1 picks one of the cube's two materials on its first instance. The object is
        // shared with the layer, so setting its selected flag changes what the control paints
        // next.
        return cube->Model3DAssetInstances().At(0)->OverriddenModel3DMaterialList().At(material);
    }

    /// Selects the layer and then the given rows, and builds the layer's control.
    std::shared_ptr<Model3DLayerControl> Build(const std::vector<std::pair<int, qvtl::QvID>>& rows = {})
    {
        // Starts from an empty selection, so nothing carries over from the previous row of a
        // table. The layer is then added with false and the rows with true, so that the rows join
        // the layer.
        model->Reset();
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        viewer::AddToSelection(proxy, 1507, cube->ID(), false);
        for (const auto& row : rows)
            viewer::AddToSelection(proxy, row.first, row.second, true);
        // Gives null if the factory returns a different control type, so callers assert the result
        // before using it.
        return std::dynamic_pointer_cast<Model3DLayerControl>(
            viewer::ControlFactory::Create(1003, ObjectOf(cube), manager));
    }
    static std::vector<int> Types(const std::shared_ptr<viewer::Control>& control)
    {
        // Keeps the children's order, so comparing two lists checks the order as well as the
        // types.
        std::vector<int> types;
        for (const auto& child : control->Children())
            types.push_back(child->ControlType());
        return types;
    }

    /// The overlay pass's frame buffers: the overlay (a view-sized texture) bound, two spares.
    void PreparePass()
    {
        PaintInto(800, 600);
        spareA = qvtl::gl::QvFrameBuffer::Create();
        spareB = qvtl::gl::QvFrameBuffer::Create();
        // Works on a copy of the resources and hands it back, so everything but the three frame
        // buffers stays as the manager had it.
        viewer::ControlDrawResources resources = manager->DrawResources();
        resources.multisampleFrameBuffer = frameBuffer;
        resources.controlFrameBuffer = spareA;
        resources.spareFrameBuffer = spareB;
        manager->SetDrawResources(resources);
        document->Select().SetProject(project);
        control = std::dynamic_pointer_cast<Model3DLayerControl>(
            viewer::ControlFactory::Create(1003, ObjectOf(cube), manager));
        ASSERT_TRUE(control);
    }

    /// The view point (y down) where the default camera shows a point of the cube's space.
    QPointF ViewPointOf(double x, double y, double z) const
    {
        // Projects on the CPU, with none of the GL state under test: cube space to world, eye and
        // clip space, then to canvas pixels, then to the view. The camera has the canvas's size of
        // 1920 x 1080.
        const auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 1080, 1.0);
        auto clip = camera->ClipEyeMatrix_64f();
        kesp::glarn::GlarnCamera::Matrix4d eye, world;
        const auto w = cube->WorldTransformationAtTime(0, project, true);
        // Copied element by element into the double matrix type, so that they can be multiplied
        // onto the clip matrix.
        for (int i = 0; i < 16; ++i) {
            eye[i] = camera->EyeMatrixView()[i];
            world[i] = w[i];
        }
        // Each factor is multiplied on the right, so a point passes through the world matrix
        // first, then the eye, then the projection. Swapping the two lines would give a different
        // place.
        clip *= eye;
        clip *= world;
        double r[4];
        for (int row = 0; row < 4; ++row)
            r[row] = clip(row, 0) * x + clip(row, 1) * y + clip(row, 2) * z + clip(row, 3);
        // The division by w gives -1 to 1, which is mapped to pixels: 0 becomes (0 + 1) x 0.5 x
        // 1920 = 960, the middle column.
        const double cx = (r[0] / r[3] + 1.0) * 0.5 * 1920;
        const double cy = (r[1] / r[3] + 1.0) * 0.5 * 1080; // canvas pixels, y up
        const auto toView = viewer::CanvasToViewMatrix(viewer::ViewParametersOf(*proxy));
        // A canvas point has z 0, so column 2 of the matrix adds nothing and is left out. Column 3
        // is the translation.
        const double vx = toView(0, 0) * cx + toView(0, 1) * cy + toView(0, 3);
        const double vy = toView(1, 0) * cx + toView(1, 1) * cy + toView(1, 3);
        // The matrix gives y upwards; subtracting from the view height of 600 turns it downwards,
        // as Pixel and the mouse positions expect.
        return {vx, 600 - vy};
    }

    bool Lit(const QPointF& p) const
    {
        // Floor finds the pixel that contains the point. The ranges describe an opaque orange and
        // leave room for the blending that resolving multisampled edges brings.
        const Rgba pixel = Pixel(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        return pixel[0] > 200 && pixel[1] > 100 && pixel[1] < 200 && pixel[2] < 50 && pixel[3] > 200;
    }

    zdtest::TempFolder folder;
    std::shared_ptr<ledra::Model3DAsset> asset;
    std::shared_ptr<ledra::Model3DLayer> cube;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> spareA;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> spareB;
    std::shared_ptr<Model3DLayerControl> control;
};

TEST_F(Model3DLayerControlTest, LineWidthFollowsZoom)
{
    // The width is 2 / zoom but at least 2: zoom 4 would give 0.5 and gets 2, zoom 0.25 gives 8.
    // The last row shows that zoom has a floor too: 2 / 0.00001 would be 200000, while 20000 is 2
    // / 0.0001.
    const std::pair<double, float> rows[] = {{4.0, 2.0f}, {1.0, 2.0f}, {0.5, 4.0f}, {0.25, 8.0f}, {0.00001, 20000.0f}};
    for (const auto& [zoom, width] : rows)
        EXPECT_FLOAT_EQ(Model3DLayerControl::HighlightLineWidth(zoom), width) << "zoom " << zoom;
}

// Only the selected override's triangles are outlined, where the CPU projection puts them; the
// pass leaves blending off, nothing bound but the overlay frame buffer, and the view's viewport.
TEST_F(Model3DLayerControlTest, HighlightOutlinesSelectedOverrideAndRestoresState)
{
    PreparePass();
    // Four probes: the middle of the front face's edge at negative y, a point on that face's x = y
    // diagonal, the same edge on the back face, and a point inside the front face off its edges
    // and diagonal.
    const QPointF frontEdge = ViewPointOf(0, -kHalf, kHalf);
    const QPointF diagonal = ViewPointOf(-kHalf / 2, -kHalf / 2, kHalf);
    const QPointF backEdge = ViewPointOf(0, -kHalf, -kHalf);
    const QPointF inside = ViewPointOf(kHalf / 2, -kHalf * 0.75, kHalf);
    struct Row {
        int selected;
        bool frontEdgeLit, diagonalLit, backEdgeLit;
    };
    // The front edge is lit in both rows because triangles of both overrides meet there. The
    // diagonal belongs to override 0 alone and the back edge to override 1 alone, so these two
    // tell the overrides apart.
    for (const Row& row : {Row{0, true, true, false}, Row{1, true, false, true}}) {
        SCOPED_TRACE(row.selected);
        Override(0)->SetIsSelected(row.selected == 0);
        Override(1)->SetIsSelected(row.selected == 1);
        // Wiped for each row, or the diagonal drawn for override 0 would still be lit when row 1
        // expects it dark.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        Clear();
        control->paintSelected();
        EXPECT_EQ(Lit(frontEdge), row.frontEdgeLit);
        EXPECT_EQ(Lit(diagonal), row.diagonalLit);
        EXPECT_EQ(Lit(backEdge), row.backEdgeLit);
        // Stays dark in both rows: the triangles are outlined and not filled.
        EXPECT_FALSE(Lit(inside));
    }
    // Start at -1, a value no check expects, so a query that fails to write its result cannot pass
    // as a zero binding.
    GLint drawBuffer = -1, readBuffer = -1, program = -1, vertexArrayBinding = -1, arrayBuffer = -1, texture = -1;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArrayBinding);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Draw and read bindings are checked apart, since resolving a multisampled buffer uses a
    // different frame buffer for each.
    EXPECT_EQ(drawBuffer, GLint(frameBuffer->Name()));
    EXPECT_EQ(readBuffer, GLint(frameBuffer->Name()));
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertexArrayBinding, 0);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(texture, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Two paints with different overrides, yet one upload: the geometry is kept and reused when
    // just the selection flags change.
    EXPECT_EQ(document->Select().Model3DUploads(), 1);
}

// The three objects are made at the canvas size once; pan and zoom keep them; a new canvas
// size (either side alone) makes all three again.
TEST_F(Model3DLayerControlTest, HighlightObjectsFollowCanvasSize)
{
    PreparePass();
    Override(0)->SetIsSelected(true);
    // A reference, so the checks below see the objects that a later paint puts in place of these.
    auto& target = *proxy->Target();
    control->paintSelected();
    ASSERT_TRUE(target.extraColour && target.depth && target.extraTexture);
    EXPECT_EQ(target.extraTexture->Width(), 1920);
    EXPECT_EQ(target.extraTexture->Height(), 1080);
    // Holding these copies keeps the first objects alive, so a new object cannot land at the same
    // address and be taken for the old one.
    const auto colour = target.extraColour;
    const auto depth = target.depth;
    const auto texture = target.extraTexture;
    proxy->ActiveViewState().panX = 40;
    proxy->ActiveViewState().zoom = 0.25;
    control->paintSelected();
    EXPECT_EQ(target.extraColour, colour);
    EXPECT_EQ(target.depth, depth);
    EXPECT_EQ(target.extraTexture, texture);
    struct Size {
        int width, height;
    };
    // From 1920 x 1080 the first step changes just the width and the second just the height, so
    // comparing a single side would miss one of them.
    for (const Size size : {Size{1280, 1080}, Size{1280, 720}}) {
        const auto before = target.extraTexture;
        proxy->View()->Canvas()->Update(size.width, size.height, 1);
        control->paintSelected();
        EXPECT_NE(target.extraTexture, before);
        for (const auto* buffer : {target.extraColour.get(), target.depth.get()}) {
            EXPECT_EQ(buffer->Width(), size.width);
            EXPECT_EQ(buffer->Height(), size.height);
        }
        EXPECT_EQ(target.extraTexture->Width(), size.width);
        EXPECT_EQ(target.extraTexture->Height(), size.height);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A model whose file cannot be read shows no highlight, but the layer keeps its handles.
TEST_F(Model3DLayerControlTest, UnreadableFileKeepsControls)
{
    // Removed before anything is painted, so the control has no geometry from an earlier paint to
    // fall back on.
    QFile::remove(QString::fromStdWString(asset->Filename()));
    zdtest::ExpectQtMessage warning("is missing");
    PreparePass();
    Override(0)->SetIsSelected(true);
    control->paintSelected();
    EXPECT_FALSE(Lit(QPointF(400, 300)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const auto built = Build();
    ASSERT_TRUE(built);
    EXPECT_EQ(Types(built), (std::vector<int>{1021, 1023}));
}

// The children by what is selected: the layer's own handles (with the clip window's quad for a
// 3D plane), an instance's handles instead of the layer's, only the highlight for an override
// (flagging that override alone), and nothing outside the layer's frames.
TEST_F(Model3DLayerControlTest, ChildrenBySelection)
{
    const auto instance = cube->Model3DAssetInstances().At(0);
    struct Row {
        const char* name;
        // The dimension decides whether child 1005 is present: the two 3D plane rows list it, the
        // unrolled ones do not.
        ledra::LayerDimensions dimension;
        std::vector<std::pair<int, qvtl::QvID>> rows;
        int playhead;
        std::vector<int> types;
        qvtl::QvID childObject;
        // Index of the override that must be flagged after the build, or -1 when neither may be.
        int flaggedOverride;
    };
    const Row rows[] = {
        {"layer", ledra::LayerDimensions_3DUnrolled, {}, 0, {1021, 1023}, cube->ID(), -1},
        {"3D plane layer", ledra::LayerDimensions_3DPlane, {}, 0, {1021, 1023, 1005}, cube->ID(), -1},
        {"instance", ledra::LayerDimensions_3DUnrolled, {{2700, instance->ID()}}, 0, {1021, 1023}, instance->ID(), -1},
        {"instance of a plane",
         ledra::LayerDimensions_3DPlane,
         {{2700, instance->ID()}},
         0,
         {1021, 1023, 1005},
         instance->ID(),
         -1},
        {"override", ledra::LayerDimensions_3DUnrolled, {{3150, Override(1)->ID()}}, 0, {}, {}, 1},
        {"outside its frames", ledra::LayerDimensions_3DUnrolled, {}, 80, {}, {}, -1},
    };
    // The layer ends at frame 60, so the last row's playhead at 80 lies outside it while the
    // others, at 0, lie inside.
    cube->SetEndFrame(60);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cube->SetDimension(row.dimension);
        Override(0)->SetIsSelected(true); // stale: every build clears it first
        model->SetPlayheadFrame(row.playhead, false);
        const auto built = Build(row.rows);
        ASSERT_TRUE(built);
        EXPECT_EQ(Types(built), row.types);
        // With no children there is no first element to look at.
        if (!row.types.empty()) {
            EXPECT_EQ(built->Children()[0]->ObjectId(), row.childObject);
        }
        // The flags are checked just for the rows inside the layer's frames.
        if (row.playhead == 0) {
            EXPECT_EQ(Override(0)->IsSelected(), row.flaggedOverride == 0);
            EXPECT_EQ(Override(1)->IsSelected(), row.flaggedOverride == 1);
        }
    }
}

// A click on the rendered model selects its layer; a click beside it selects nothing. The
// control is the one a pick of the layer's identifier prefers.
TEST_F(Model3DLayerControlTest, ClickOnModelSelectsItsLayer)
{
    PreparePass();
    EXPECT_EQ(control->ControlType(), 1003);
    EXPECT_EQ(control->Priority(), 621);
    EXPECT_TRUE(control->PickPreferred());
    // ClickSelect is given the manager and not the control, so the control has to be registered
    // there to be found.
    manager->Register(control);
    document->Select().SetComposition(shot, 0, nullptr, 0);
    kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(clear);
    // 10 units inside the front face's corner, so rounding to whole pixels still hits the cube.
    // The miss goes 30 pixels right and 30 up, which is minus in y, and is tried first, while the
    // selection is still empty.
    const QPointF corner = ViewPointOf(kHalf - 10, kHalf - 10, kHalf);
    EXPECT_FALSE(viewer::ClickSelect(proxy, manager, At(int(corner.x()) + 30, int(corner.y()) - 30)));
    EXPECT_TRUE(model->Selection().value(1507).isEmpty());
    EXPECT_TRUE(viewer::ClickSelect(proxy, manager, At(int(corner.x()), int(corner.y()))));
    EXPECT_EQ(model->Selection().value(1507), QList<qvtl::QvID>{cube->ID()});
}

} // namespace
