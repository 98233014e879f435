#include "engines/ledra/layers/CameraLayer.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <cmath>

namespace kesp::ledra {

std::shared_ptr<CameraLayer> CameraLayer::Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<CameraLayer> layer(new CameraLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->SetDimension(LayerDimensions_3DUnrolled);
    layer->InitializeProperties();
    return layer;
}

std::shared_ptr<CameraLayer> CameraLayer::Create(const std::wstring& name, float aperture, float zoom,
                                                 float focusDistance, float blurDoF)
{
    auto layer = Create(name, 0, 0);
    PropertyManager& properties = *layer->Properties();
    properties.SetStaticValue("aperture", PropertyValue(aperture));
    properties.SetStaticValue("zoom", PropertyValue(zoom));
    properties.SetStaticValue("focusDistance", PropertyValue(focusDistance));
    properties.SetStaticValue("blurDoF", PropertyValue(blurDoF));
    return layer;
}

double CameraLayer::CalculateVerticalFOV(const CameraLayer& camera, RelativeTime ms, double height)
{
    const PropertyValue value = camera.Properties()->ValueAtTime("zoom", ms);
    const float* zoom = boost::get<float>(&value);
    if (!zoom || !(*zoom > 0.0f) || !std::isfinite(*zoom))
        return 0.0;
    return 2.0 * std::atan(height / 2.0 / double(*zoom));
}

namespace {

float FloatAt(const CameraLayer& camera, const char* name, RelativeTime ms)
{
    const PropertyValue value = camera.Properties()->ValueAtTime(name, ms);
    const float* number = boost::get<float>(&value);
    return number && std::isfinite(*number) ? *number : 0.0f;
}

} // namespace

double CameraLayer::CalculateHorizontalFOV(double zoom, int width, double pixelAspect)
{
    const double frameWidth = double(width) * pixelAspect;
    if (!(zoom > 0.0) || !(frameWidth > 0.0) || !std::isfinite(zoom) || !std::isfinite(frameWidth))
        return 0.0;
    return 2.0 * std::atan(frameWidth / 2.0 / zoom);
}

double CameraLayer::CalculateFocalLength(const CameraLayer& camera, RelativeTime ms, int width)
{
    const double zoom = FloatAt(camera, "zoom", ms);
    if (!(zoom > 0.0) || width <= 0)
        return 0.0;
    return zoom * camera.HorizontalFilmSize() / double(width);
}

double CameraLayer::CalculateFStop(const CameraLayer& camera, RelativeTime ms, double focalLength)
{
    const double aperture = FloatAt(camera, "aperture", ms);
    if (!(aperture > 0.0) || !(focalLength > 0.0) || !std::isfinite(focalLength))
        return 0.0;
    return focalLength / (aperture / GetPixelsPerMM());
}

double CameraLayer::CalculateAperture(double focalLength, double fStop)
{
    if (!(focalLength > 0.0) || !(fStop > 0.0) || !std::isfinite(focalLength) || !std::isfinite(fStop))
        return 0.0;
    return focalLength / fStop * GetPixelsPerMM();
}

void CameraLayer::SetHorizontalFilmSize(double millimetres)
{
    if (millimetres > 0.0 && std::isfinite(millimetres))
        m_horizontalFilmSize = millimetres;
}

void CameraLayer::SetVerticalFilmSize(double millimetres)
{
    if (millimetres > 0.0 && std::isfinite(millimetres))
        m_verticalFilmSize = millimetres;
}

double CameraLayer::FocusDistance(RelativeTime ms, const std::shared_ptr<Project>& project) const
{
    if (m_focusLayerId != qvtl::QvID::Null()) {
        if (const auto container = ParentContainer()) {
            if (const auto target = container->FindLayerByID(m_focusLayerId)) {
                const Matrix4 own = WorldTransformationAtTime(ms, project, true);
                const Matrix4 other = target->WorldTransformationAtTime(ms, project, true);
                const double x = double(other[12]) - own[12], y = double(other[13]) - own[13],
                             z = double(other[14]) - own[14];
                return std::sqrt(x * x + y * y + z * z);
            }
        }
    }
    return FloatAt(*this, "focusDistance", ms);
}

float CameraLayer::HorizontalFieldOfView(int lens)
{
    static const double focalLengths[Lens_Count] = {15.0, 20.0, 35.0, 50.0, 80.0, 135.0, 200.0};
    if (lens < 0 || lens >= Lens_Count)
        return 0.0f;
    constexpr double gate = 36.0;
    return static_cast<float>(2.0 * std::atan(gate / (2.0 * focalLengths[lens])) * 180.0 / M_PI);
}

float CameraLayer::CalculateLensZoom(float degrees, int width, double pixelAspect)
{
    if (!(degrees > 0.0f && degrees < 180.0f))
        return 0.0f;
    const double half = double(degrees) * M_PI / 360.0;
    return static_cast<float>(double(width) * pixelAspect / 2.0 / std::tan(half));
}

float CameraLayer::LensZoomInPixels(float focalLength, float aperture, int width, double pixelAspect)
{
    if (!(focalLength > 0.0f) || !(aperture > 0.0f) || !std::isfinite(focalLength) || !std::isfinite(aperture))
        return 0.0f;
    return static_cast<float>(double(width) * pixelAspect * double(focalLength) / double(aperture));
}

CameraLayer::CameraLayer(const CameraLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_depthOfField(source.m_depthOfField)
    , m_nearClip(source.m_nearClip)
    , m_farClip(source.m_farClip)
    , m_horizontalFilmSize(source.m_horizontalFilmSize)
    , m_verticalFilmSize(source.m_verticalFilmSize)
    , m_focusLayerId(source.m_focusLayerId)
{
}

QString CameraLayer::ElementName() const { return QStringLiteral("CameraLayer"); }

LayerPtr CameraLayer::Clone(unsigned options) const { return LayerPtr(new CameraLayer(*this, options)); }

void CameraLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    const int animated =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange distance(PropertyValue(0.0f), PropertyValue(1.0e6f));
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    p.CreateProperty("aperture", PropertyValue(25.0f), animated, &distance);
    p.CreateProperty("zoom", PropertyValue(1000.0f), animated, &distance);
    p.CreateProperty("focusDistance", PropertyValue(1000.0f), animated, &distance);
    p.CreateProperty("blurDoF", PropertyValue(100.0f), animated, &percent);
}

void CameraLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("DepthOfField"), m_depthOfField);
    XmlHelper::Append(element, QStringLiteral("NearClip"), static_cast<double>(m_nearClip));
    XmlHelper::Append(element, QStringLiteral("FarClip"), static_cast<double>(m_farClip));
    XmlHelper::Append(element, QStringLiteral("FocusDistanceLayerID"), m_focusLayerId);
    // Only a gate other than 36 x 24 mm is written, so files of cameras that keep it stay as they were.
    if (m_horizontalFilmSize != 36.0 || m_verticalFilmSize != 24.0) {
        XmlHelper::Append(element, QStringLiteral("HorizontalFilmSize"), m_horizontalFilmSize);
        XmlHelper::Append(element, QStringLiteral("VerticalFilmSize"), m_verticalFilmSize);
    }
}

void CameraLayer::ReadContent(const XmlNode& element)
{
    m_depthOfField = XmlHelper::ReadBool(element, QStringLiteral("DepthOfField"));
    m_nearClip = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("NearClip")));
    m_farClip = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("FarClip")));
    m_focusLayerId = XmlHelper::ReadQvID(element, QStringLiteral("FocusDistanceLayerID"));
    // Projects saved before the film gate was kept read as the 36 x 24 mm gate.
    m_horizontalFilmSize = 36.0;
    m_verticalFilmSize = 24.0;
    const XmlNode horizontal = element.ChildNode("HorizontalFilmSize");
    if (!horizontal.IsNull())
        SetHorizontalFilmSize(XmlHelper::ToDouble(horizontal));
    const XmlNode vertical = element.ChildNode("VerticalFilmSize");
    if (!vertical.IsNull())
        SetVerticalFilmSize(XmlHelper::ToDouble(vertical));
}

void CameraLayer::RemapOwnLayerReferences(const LayerIdMap& map) { RemapID(m_focusLayerId, map); }

} // namespace kesp::ledra
