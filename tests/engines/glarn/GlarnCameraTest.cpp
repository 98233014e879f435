// The engine camera's float projection, near-plane test and segment clipping against projections
// worked out by hand for the default camera of a 200 x 100 shot.

#include "engines/glarn/view/GlarnCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kesp::glarn::GlarnCamera;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// The default camera sits at world z = +zoom looking along -z, near plane 1, far plane 100000.
struct Camera {
    std::shared_ptr<GlarnCamera> camera = GlarnCamera::CreateDefaultCamera(200, 100, 1.0);
    double zoom = GlarnCamera::DefaultZoom(100);
};

} // namespace

TEST(GlarnCamera, FloatProjectionIsTheDoubleOneNarrowed)
{
    Camera c;
    const auto f = c.camera->ClipEyeMatrix();
    const auto d = c.camera->ClipEyeMatrix_64f();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(f[i], static_cast<float>(d[i])) << i;
    // At eye depth -zoom a unit is a pixel: eye (100, 50, -zoom) lands on the top-right corner.
    const auto corner = f.TransformPoint(Point3{100, 50, static_cast<float>(-c.zoom)});
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
}

TEST(GlarnCamera, NearPlaneTestAndSegmentClipping)
{
    Camera c;
    const float eyeZ = static_cast<float>(c.zoom);
    struct Row {
        float z;
        bool inFront;
    };
    // The near plane is one unit in front of the eye, towards -z: world z = zoom - 1.
    for (const Row& row : {Row{0, true}, Row{eyeZ - 1.5f, true}, Row{eyeZ - 0.5f, false}, Row{eyeZ + 10, false}})
        EXPECT_EQ(c.camera->IsInFrontNearClipPlane(Point3{3, 4, row.z}), row.inFront) << row.z;

    Point3 a{0, 0, eyeZ + 9}, b{10, 20, eyeZ - 1 - 10};
    ASSERT_TRUE(c.camera->ClipLineSegmentNearPlane(a, b));
    // a lies 10 behind the near plane and b 10 in front: the cut is half way.
    EXPECT_NEAR(a.x, 5.0f, 1e-3f);
    EXPECT_NEAR(a.y, 10.0f, 1e-3f);
    EXPECT_NEAR(a.z, eyeZ - 1, 1e-3f);
    EXPECT_EQ(b.x, 10.0f);

    Point3 c0{0, 0, eyeZ + 5}, c1{1, 1, eyeZ + 2};
    const Point3 before0 = c0, before1 = c1;
    EXPECT_FALSE(c.camera->ClipLineSegmentNearPlane(c0, c1)) << "wholly behind the near plane";
    EXPECT_EQ(c0, before0);
    EXPECT_EQ(c1, before1);

    Point3 d0{0, 0, 0}, d1{5, 5, -50};
    EXPECT_TRUE(c.camera->ClipLineSegmentNearPlane(d0, d1));
    EXPECT_EQ(d0, (Point3{0, 0, 0})) << "wholly in front stays as it is";
}

TEST(GlarnCamera, FrustumLinesJoinTheNearAndFarRectangles)
{
    Camera c;
    std::vector<Point3> points{Point3{1, 2, 3}};
    std::vector<int> indices{7};
    c.camera->FrustumLineData(points, indices);
    ASSERT_EQ(points.size(), 8u);
    ASSERT_EQ(indices.size(), 24u);
    // At eye distance d a unit covers zoom / d pixels: the rectangle's half size is 100 x 50
    // pixels over zoom / d.
    const double eyeZ = c.zoom;
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int rectangle = 0; rectangle < 2; ++rectangle) {
        const double d = rectangle == 0 ? c.camera->NearClip() : c.camera->FarClip();
        for (int i = 0; i < 4; ++i) {
            const Point3& p = points[rectangle * 4 + i];
            const double tolerance = d * 1e-4;
            EXPECT_NEAR(p.x, signs[i][0] * 100.0 * d / c.zoom, tolerance) << rectangle << " " << i;
            EXPECT_NEAR(p.y, signs[i][1] * 50.0 * d / c.zoom, tolerance) << rectangle << " " << i;
            EXPECT_NEAR(p.z, eyeZ - d, tolerance * 10) << rectangle << " " << i;
        }
    }
    const std::vector<int> edges{0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    EXPECT_EQ(indices, edges);
}

// A placement made to look at a point turns its -z, the way cameras look, towards that point,
// with its +y as near the world's up as that allows.
TEST(GlarnCamera, AutoOrientLooksAlongMinusZTowardsThePoint)
{
    struct Row {
        Point3 from, towards;
    };
    for (const Row& row : {Row{{0, 0, 500}, {0, 0, 0}}, Row{{100, -40, 300}, {-20, 60, -200}},
                           Row{{0, 0, 0}, {0, 0, 900}}, Row{{5, 0, 5}, {5, 400, 5}}}) {
        const auto m = GlarnCamera::AutoOrientMatrix(row.from, row.towards);
        const Point3 at = m.TransformPoint(Point3{0, 0, 0});
        EXPECT_NEAR(at.x, row.from.x, 1e-4f);
        EXPECT_NEAR(at.y, row.from.y, 1e-4f);
        EXPECT_NEAR(at.z, row.from.z, 1e-4f);
        const Point3 d{row.towards.x - row.from.x, row.towards.y - row.from.y, row.towards.z - row.from.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Point3 ahead = m.TransformPoint(Point3{0, 0, -length});
        EXPECT_NEAR(ahead.x, row.towards.x, 1e-2f) << row.towards.z;
        EXPECT_NEAR(ahead.y, row.towards.y, 1e-2f) << row.towards.z;
        EXPECT_NEAR(ahead.z, row.towards.z, 1e-2f) << row.towards.z;
        // Right-handed: x cross y is z, and x stays level (no roll).
        const Point3 x{m(0, 0), m(1, 0), m(2, 0)}, y{m(0, 1), m(1, 1), m(2, 1)}, z{m(0, 2), m(1, 2), m(2, 2)};
        EXPECT_NEAR(x.y * y.z - x.z * y.y, z.x, 1e-5f);
        EXPECT_NEAR(x.z * y.x - x.x * y.z, z.y, 1e-5f);
        EXPECT_NEAR(x.x * y.y - x.y * y.x, z.z, 1e-5f);
        EXPECT_NEAR(x.y, 0.0f, 1e-5f);
    }
    // A placement on +z looking at the origin is no turn at all.
    const auto straight = GlarnCamera::AutoOrientMatrix({0, 0, 500}, {0, 0, 0});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(straight(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
}

// A free camera's eye is the inverse of its placement: unturned at +500, it sees the origin 500
// ahead along its -z, and its position and heading come back as placed.
TEST(GlarnCamera, TheFreeCameraLooksAlongItsMinusZ)
{
    const auto camera = GlarnCamera::Create(Point3{0, 0, 500}, Point3{0, 0, 0}, 0.1, 1000.0, 2.0, 1.0, 200, 100, 1.0);
    const Point3 eye = camera->EyeMatrixView().TransformPoint(Point3{0, 0, 0});
    EXPECT_NEAR(eye.z, -500.0f, 1e-3f);
    EXPECT_NEAR(camera->HeadingVector().z, -1.0f, 1e-6f);
    EXPECT_NEAR(camera->Position().z, 500.0f, 1e-3f);
    EXPECT_TRUE(camera->IsInFrontNearClipPlane(Point3{0, 0, 0}));
    EXPECT_FALSE(camera->IsInFrontNearClipPlane(Point3{0, 0, 600}));
}
