#include "engines/glarn/view/GlarnCamera.h"

#include "engines/ledra/layers/CameraLayer.h"

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

GlarnCamera::Matrix4d GlarnCamera::FlatClipEyeMatrix(int width, int height, double pixelAspectRatio)
{
    Matrix4d result;
    if (width != 0 && height != 0) {
        Matrix4d ortho;
        ortho(0, 0) = 2.0 / width;
        ortho(1, 1) = 2.0 / height;
        ortho(2, 2) = -2.0;
        ortho(0, 3) = -1.0;
        ortho(1, 3) = -1.0;
        ortho(2, 3) = -1.0;
        result *= ortho;
    }
    Matrix4d centre;
    centre(0, 3) = width * 0.5;
    centre(1, 3) = height * 0.5;
    result *= centre;
    Matrix4d squeeze;
    squeeze(0, 0) = pixelAspectRatio > 0.0 ? 1.0 / pixelAspectRatio : 1.0;
    result *= squeeze;
    return result;
}

double GlarnCamera::DefaultZoom(int height)
{
    constexpr double kHalfAngle = 20.0 * 3.14159265358979323846 / 180.0;
    return std::max(1, height) * 0.5 / std::tan(kHalfAngle);
}

std::shared_ptr<GlarnCamera> GlarnCamera::CreateDefaultCamera(int width, int height, double pixelAspectRatio)
{
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0 ? pixelAspectRatio : 1.0;
    camera->m_zoom = DefaultZoom(height);
    camera->m_near = 1.0;
    camera->m_far = 100000.0;
    // Eye at world z = -zoom; world +z (away) becomes the eye's -z.
    ledra::Matrix4 eye;
    eye(2, 2) = -1.0f;
    eye(2, 3) = -static_cast<float>(camera->m_zoom);
    camera->m_eye = eye;
    return camera;
}

std::shared_ptr<GlarnCamera> GlarnCamera::Create(int width, int height, float pixelAspectRatio,
                                                 const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                                 const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime ms)
{
    if (!cameraLayer)
        return CreateDefaultCamera(width, height, pixelAspectRatio);
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0f ? pixelAspectRatio : 1.0;
    const ledra::PropertyValue zoom = cameraLayer->Properties()->ValueAtTime("zoom", ms);
    camera->m_zoom = std::max(1.0f, boost::get<float>(zoom));
    camera->m_near = std::max(0.01f, cameraLayer->NearClip());
    camera->m_far = std::max<double>(camera->m_near * 2.0, cameraLayer->FarClip());
    ledra::Matrix4 world = cameraLayer->WorldTransformationAtTime(ms, project, true);
    if (world.IsInvertible())
        world.Invert();
    ledra::Matrix4 flip;
    flip(2, 2) = -1.0f;
    flip *= world;
    camera->m_eye = flip;
    return camera;
}

std::shared_ptr<GlarnCamera> GlarnCamera::Copy() const { return std::shared_ptr<GlarnCamera>(new GlarnCamera(*this)); }

GlarnCamera::Matrix4d GlarnCamera::ClipEyeMatrix_64f() const
{
    // At eye depth -zoom a world unit covers one pixel: x scale 2 zoom / (par w), y 2 zoom / h.
    Matrix4d m;
    const double w = std::max(1, m_width);
    const double h = std::max(1, m_height);
    m(0, 0) = 2.0 * m_zoom / (m_par * w);
    m(1, 1) = 2.0 * m_zoom / h;
    m(2, 2) = -(m_far + m_near) / (m_far - m_near);
    m(2, 3) = -2.0 * m_far * m_near / (m_far - m_near);
    m(3, 2) = -1.0;
    m(3, 3) = 0.0;
    return m;
}

ledra::Matrix4 GlarnCamera::ClipEyeMatrix() const
{
    const Matrix4d m = ClipEyeMatrix_64f();
    ledra::Matrix4 result;
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<float>(m[i]);
    return result;
}

namespace {
// The distance of a world point in front of the near plane along the eye's view direction.
float NearPlaneDistance(const ledra::Matrix4& eye, double nearClip, const qvtl::matl::QvPoint<3, float>& p)
{
    const float z = eye(2, 0) * p.x + eye(2, 1) * p.y + eye(2, 2) * p.z + eye(2, 3);
    return static_cast<float>(-z - nearClip);
}
} // namespace

bool GlarnCamera::IsInFrontNearClipPlane(const qvtl::matl::QvPoint<3, float>& world) const
{
    return NearPlaneDistance(m_eye, m_near, world) >= 0.0f;
}

bool GlarnCamera::ClipLineSegmentNearPlane(qvtl::matl::QvPoint<3, float>& p0, qvtl::matl::QvPoint<3, float>& p1) const
{
    const float d0 = NearPlaneDistance(m_eye, m_near, p0);
    const float d1 = NearPlaneDistance(m_eye, m_near, p1);
    if (d0 < 0.0f && d1 < 0.0f)
        return false;
    if (d0 >= 0.0f && d1 >= 0.0f)
        return true;
    const float t = d0 / (d0 - d1);
    const qvtl::matl::QvPoint<3, float> cut{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y),
                                            p0.z + t * (p1.z - p0.z)};
    if (d0 < 0.0f)
        p0 = cut;
    else
        p1 = cut;
    return true;
}

} // namespace kesp::glarn
