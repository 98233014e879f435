#pragma once

#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class TimelineProxy;

using MaskMatrix = qvtl::matl::QvMatrix<4, 4, float>;
using MaskPoint2 = qvtl::matl::QvPoint<2, float>;
using MaskPoint3 = qvtl::matl::QvPoint<3, float>;

// Viewport pixels onto a mask's plane ------------------------------------------------------------

/// The transpose of the inverse of the matrix's upper-left 3 x 3 block (the matrix that carries
/// plane normals), with zero translation.
MaskMatrix NormalMatrix(const MaskMatrix& m);
/// The ray from p0 through p1 against the plane through `planePoint` with unit normal `normal`:
/// 0 no intersection, 1 one hit point (in `hit`), 4 the ray lies in the plane (`hit` = p0).
int IntersectRayPlane(const MaskPoint3& p0, const MaskPoint3& p1, const MaskPoint3& planePoint,
                      const MaskPoint3& normal, MaskPoint3& hit);
/// A viewport pixel (y down) in the mask space of a target whose plane `objectMatrix` takes into
/// world space, seen through `viewProjection` (world to device pixels, y up). Without a camera the
/// pixel is taken back through both matrices; with one a ray is cast by view type (1 and 2 from the
/// camera, 3 to 8 along the view axis) and met with the target's front face. False when the pixel
/// has no place on the plane: an unknown view type, a plane seen from behind or edge on, or a
/// matrix that cannot be inverted.
bool ViewportToObjectPoint(int viewType, const MaskPoint2& point, const int viewportSize[2], double pixelRatio,
                           const std::shared_ptr<glarn::GlarnCamera>& camera, const MaskMatrix& objectMatrix,
                           const MaskMatrix& viewProjection, MaskPoint2& result);

// Shape generators --------------------------------------------------------------------------------

/// The drag of a shape tool. Points are viewport pixels unless `inObjectSpace` is 1 (mask space).
/// Corners: c0 smallest x and y, c1 largest x smallest y, c2 largest x and y, c3 smallest x
/// largest y.
struct MaskShapeDrag {
    std::int32_t inObjectSpace = 0;
    MaskPoint2 pressPoint{0.0f, 0.0f};
    MaskPoint2 currentPoint{0.0f, 0.0f};
    MaskPoint2 corners[4] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    std::int32_t modifiers = 0;
};

/// The last-used shape parameters of this run, shared by every generator and option panel.
struct MaskShapeDefaults {
    int polygonPoints = 5;
    int polygonRoundness = 0;
    int roundedRectRadius = 25;
    int starPoints = 5;
    int starRatio = 50;
    int starInnerRoundness = 0;
    int starOuterRoundness = 0;
    static MaskShapeDefaults& Shared();
};

/// Turns a shape tool's drag into the closed path of a new mask: its points and tangents in
/// viewport pixels, then mapped into the mask's space, with change messages posted on the
/// proxy's model while the mask belongs to an object. Kept by the tool after the drag so that an
/// option panel can regenerate the same mask with other parameters.
class MaskShapeGenerator {
public:
    /// One path point as a shape lays it out, in the drag's space.
    struct PathRow {
        MaskPoint2 position{0.0f, 0.0f};
        qvtl::matl::QvVector2_32f left{0.0f, 0.0f};
        qvtl::matl::QvVector2_32f right{0.0f, 0.0f};
        /// False: the point keeps its own tangents (mapped with it).
        bool handles = false;
        /// -1 leaves the point's linear flag, 0 or 1 sets it.
        int linear = -1;
    };

    explicit MaskShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy);
    virtual ~MaskShapeGenerator();
    MaskShapeGenerator(const MaskShapeGenerator&) = delete;
    MaskShapeGenerator& operator=(const MaskShapeGenerator&) = delete;

    /// Rebuilds the whole path from the drag and the parameters; false when the proxy or the
    /// mask is gone (nothing changed).
    virtual bool Generate() = 0;
    /// Moves the mask's origin to the shape's centre; false when that cannot be mapped.
    virtual bool CenterOrigin() = 0;

    /// Takes the view's matrices (and, for a 3D target, its camera) once per gesture. False when
    /// the view's matrix cannot be inverted. `targetTransform` takes the target's plane (origin
    /// at its top-left corner, in its pixels) into world space.
    bool Initialize(bool is3D, const MaskMatrix& targetTransform, int width, int height);
    /// Makes the path hold exactly `n` points: all existing ones are removed (last first) and n
    /// new ones made, the path closed.
    void SetPointCount(int n);
    /// Maps every path point (and its tangents) from viewport pixels into mask space.
    bool UnprojectPoints();
    bool UnprojectPoint(MaskPoint2& point) const;
    /// Sets the mask's "anchorPoint", then its "position", to the point, a message each.
    void SetMaskOrigin(const MaskPoint2& point);

    void SetMask(const std::shared_ptr<ledra::Mask>& mask);
    std::shared_ptr<ledra::Mask> Mask() const;
    MaskShapeDrag& Drag();
    const MaskShapeDrag& Drag() const;
    const MaskMatrix& ObjectMatrix() const;
    const MaskMatrix& ViewProjection() const;
    const std::shared_ptr<glarn::GlarnCamera>& Camera() const;

protected:
    std::shared_ptr<TimelineProxy> Proxy() const;
    /// Whether the mask belongs to an object, so that path changes are announced.
    bool Announces() const;

    /// Stores the rows in the path's points, in order, each value written once: mapped into mask
    /// space as `UnprojectPoints` maps them (with its messages) unless the drag is already there.
    void StorePath(const std::vector<PathRow>& rows);
    /// The rows of the shape being built, reused from one drag step to the next.
    std::vector<PathRow>& Rows();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

class MaskRectangleShapeGenerator : public MaskShapeGenerator {
public:
    using MaskShapeGenerator::MaskShapeGenerator;
    bool Generate() override;
    bool CenterOrigin() override;
};

class MaskEllipseShapeGenerator : public MaskShapeGenerator {
public:
    using MaskShapeGenerator::MaskShapeGenerator;
    bool Generate() override;
    bool CenterOrigin() override;
};

class MaskPolygonShapeGenerator : public MaskShapeGenerator {
public:
    struct Parameters {
        int points;
        int roundness;
    };
    explicit MaskPolygonShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy);
    bool Generate() override;
    bool CenterOrigin() override;
    Parameters& Params() { return m_params; }

private:
    Parameters m_params;
};

class MaskRoundedRectShapeGenerator : public MaskShapeGenerator {
public:
    struct Parameters {
        int radius;
    };
    explicit MaskRoundedRectShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy);
    bool Generate() override;
    bool CenterOrigin() override;
    Parameters& Params() { return m_params; }

private:
    Parameters m_params;
};

class MaskStarShapeGenerator : public MaskShapeGenerator {
public:
    struct Parameters {
        int points;
        int ratio;
        int innerRoundness;
        int outerRoundness;
    };
    explicit MaskStarShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy);
    bool Generate() override;
    bool CenterOrigin() override;
    Parameters& Params() { return m_params; }

private:
    Parameters m_params;
};

} // namespace kesp::ui::viewer
