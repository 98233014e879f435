#pragma once

#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ui::viewer {

class AbstractObjectAnimation;
class TimelineProxy;

// The coordinate spaces of a viewer and the mappings between them.
//
//   view      device pixels of the view widget (widget point x device pixel ratio, truncated),
//             origin top left, y down; the mouse record's positions are in this space
//   viewport  the same pixels with y up: (x, viewHeight - y)
//   canvas    pixels of the engine canvas (the timeline's frame), origin bottom left, y up
//   clip      the canvas mapped to [-1, 1] on both axes, depth in [-1, 1]
//   eye       the space of the view's projection (the inverse of the clip-eye matrix)
//   object    an object's local space; its plane z = 0 holds the object's picture
//
// Matrices are column-major and multiplied on the right. A singular matrix raises
// std::runtime_error with a text naming the routine; nothing is changed before the error.

using ViewMatrix = qvtl::matl::QvMatrix4_64f;

/// What a view shows of the canvas: view and canvas sizes, the active view state's pan (viewport
/// pixels), zoom and zoom anchor (canvas offset from the canvas centre) and the timeline's pixel
/// aspect ratio.
struct ViewParameters {
    int viewWidth = 0;
    int viewHeight = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    float pan[2] = {0.0f, 0.0f};
    float zoom = 1.0f;
    double pixelAspect = 1.0;
    float zoomAnchor[2] = {0.0f, 0.0f};
};

/// Canvas to viewport: the canvas point canvasCentre + zoomAnchor lands on the viewport centre
/// moved by pan; zoom scales about it and the pixel aspect ratio stretches x only.
ViewMatrix CanvasToViewMatrix(int viewWidth, int viewHeight, int canvasWidth, int canvasHeight, const float pan[2],
                              float zoom, double pixelAspect, const float zoomAnchor[2]);
ViewMatrix CanvasToViewMatrix(const ViewParameters& view);

/// The canvas point under a view point. Raises "You are trying to invert a matrix in MapPoint
/// that is not invertible." for zoom 0 or a pixel aspect ratio of 0.
qvtl::matl::QvPoint<2, double> MapPoint(double x, double y, int viewWidth, int viewHeight, int canvasWidth,
                                        int canvasHeight, const float pan[2], float zoom, double pixelAspect,
                                        const float zoomAnchor[2]);
qvtl::matl::QvPoint<2, double> MapPoint(double x, double y, const ViewParameters& view);

/// The eye point under a view point at a depth (0 the near plane, 1 the far plane). Raises
/// MapPoint's error, then "Clip eye matrix could not be inverted.".
qvtl::matl::QvPoint<3, double> UnprojectPoint(double x, double y, double depth, int viewWidth, int viewHeight,
                                              int canvasWidth, int canvasHeight, const float pan[2], float zoom,
                                              double pixelAspect, const float zoomAnchor[2], const ViewMatrix& clipEye);
qvtl::matl::QvPoint<3, double> UnprojectPoint(double x, double y, double depth, const ViewParameters& view,
                                              const ViewMatrix& clipEye);

/// Segment A = segment[0..2], B = segment[3..5] against the plane through plane[0..2],
/// plane[3..5], plane[6..8]: 0 no hit; 1 hit, written to out[0..2]; 2 the segment lies in the
/// plane and is copied to out.
int IntersectSegmentPlane(const float segment[6], const float plane[9], float out[6]);

/// The eye-space point of the plane under a view point, found between the near and far planes.
/// A flat view (perspective false) runs the ray from z = 1 to z = -1. False for a degenerate
/// plane (out untouched) or no hit.
bool IntersectViewRay(float x, float y, const float plane[9], int viewWidth, int viewHeight, int canvasWidth,
                      int canvasHeight, const float pan[2], float zoom, double pixelAspect, const float zoomAnchor[2],
                      const ViewMatrix& clipEye, bool perspective, float out[3]);
bool IntersectViewRay(float x, float y, const float plane[9], const ViewParameters& view, const ViewMatrix& clipEye,
                      bool perspective, float out[3]);

/// The view parameters of a proxy: its widget size times the device pixel ratio (truncated), the
/// engine canvas's asset size, and its active view state's pan, zoom and zoom anchor.
ViewParameters ViewParametersOf(const TimelineProxy& proxy);

/// The camera 3D objects are seen through in the proxy's view, as the renderer chooses it: the
/// view's own camera, else (composite shots) the active camera layer at the model's frame or the
/// default camera; empty for timelines without cameras.
std::shared_ptr<glarn::GlarnCamera> ViewCameraOf(const TimelineProxy& proxy);

/// From world points to clip space through the proxy: the camera's projection times its eye
/// matrix, or (flat, or without a camera) the proxy's flat projection, whose eye space is the
/// world.
ViewMatrix ViewProjectionOf(const TimelineProxy& proxy, bool flat);

/// IntersectViewRay with the proxy's view parameters and its projection for the object (flat for
/// a 2D or missing object).
bool IntersectViewRayForObject(const std::shared_ptr<TimelineProxy>& proxy,
                               const std::shared_ptr<AbstractObjectAnimation>& object, int x, int y,
                               const float plane[9], float out[3]);

/// The object-local point under a view point on the object's z = 0 plane. False for no hit and
/// for a degenerate plane (an object scaled to 0); raises "You are trying to invert a matrix that
/// is not invertible, ViewToTimelineObject." only after a hit.
bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, std::shared_ptr<AbstractObjectAnimation> object,
                          int x, int y, float out[2]);
/// The same on the object's plane moved by zOffset along its local z, all three coordinates.
bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, std::shared_ptr<AbstractObjectAnimation> object,
                          int x, int y, float out[3], float zOffset);
/// The same for an explicit object matrix.
bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, const float objectMatrix[16], int x, int y,
                          bool is3D, float out[2]);

/// Tracker values are object points relative to the source's centre (half its size, truncated)
/// and the feature offset; the two functions are inverses.
void TrackerFeaturePosition(const std::shared_ptr<AbstractObjectAnimation>& object, const float objectPoint[2],
                            const float offset[2], float out[2]);
void TrackerFeatureCenter(const std::shared_ptr<AbstractObjectAnimation>& object, const float value[2],
                          const float offset[2], float out[2]);

} // namespace kesp::ui::viewer
