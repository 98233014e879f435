#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A camera of a composite shot (layer type 2). Lens properties: "aperture", "zoom",
/// "focusDistance", "blurDoF" (percent).
///
///   <CameraLayer> common parts, <DepthOfField/> <NearClip/> <FarClip/> <FocusDistanceLayerID/>
///   [<HorizontalFilmSize/> <VerticalFilmSize/>: a gate other than 36 x 24 mm] </CameraLayer>
class CameraLayer : public AbstractLayer {
public:
    /// Lens presets by focal length on a 36 mm wide film gate.
    enum Lens { Lens_15mm = 0, Lens_20mm, Lens_35mm, Lens_50mm, Lens_80mm, Lens_135mm, Lens_200mm, Lens_Count };

    static std::shared_ptr<CameraLayer> Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame);
    /// A camera from frame 0 whose lens starts at these values: aperture, zoom and focus distance
    /// in pixels, depth-of-field blur in percent.
    static std::shared_ptr<CameraLayer> Create(const std::wstring& name, float aperture, float zoom,
                                               float focusDistance, float blurDoF);

    /// The horizontal field of view of a lens preset, in degrees; 0 for no preset.
    static float HorizontalFieldOfView(int lens);
    /// The zoom (distance from the camera to the picture plane, in pixels) at which a picture
    /// `width` pixels wide with pixel aspect `pixelAspect` just fills a horizontal field of view
    /// of `degrees`: (width x aspect / 2) / tan(degrees / 2). 0 for a field outside (0, 180).
    static float CalculateLensZoom(float degrees, int width, double pixelAspect);
    /// The zoom, in pixels, of a lens of focal length `focalLength` over a film gate `aperture`
    /// wide (both in millimetres) for a picture `width` pixels wide with pixel aspect
    /// `pixelAspect`: width x aspect x focal length / aperture. 0 when the focal length or the
    /// aperture is not positive.
    static float LensZoomInPixels(float focalLength, float aperture, int width, double pixelAspect);
    /// The vertical view angle in radians of the camera's "zoom" at layer time `ms` for a picture
    /// `height` pixels high: 2 atan(height / 2 / zoom); 0 for a zoom that is not positive.
    static double CalculateVerticalFOV(const CameraLayer& camera, RelativeTime ms, double height);

    /// Millimetres of a scene length measured in pixels: one pixel is one millimetre.
    static double GetPixelsPerMM() { return 1.0; }
    /// The horizontal view angle in radians of a zoom of `zoom` pixels for a picture `width`
    /// pixels wide with pixel aspect `pixelAspect`: 2 atan(width x aspect / 2 / zoom); 0 for a
    /// zoom or width that is not positive. The inverse of `CalculateLensZoom`.
    static double CalculateHorizontalFOV(double zoom, int width, double pixelAspect);
    /// The focal length in millimetres of the camera's "zoom" at layer time `ms` for a picture
    /// `width` pixels wide (square pixels: the width times the pixel aspect) over the camera's
    /// horizontal film size: zoom x film width / width. The inverse of `LensZoomInPixels`; 0 for
    /// a width or zoom that is not positive.
    static double CalculateFocalLength(const CameraLayer& camera, RelativeTime ms, int width);
    /// The f-number of the camera's "aperture" (the lens opening in pixels) at layer time `ms`
    /// for a lens of `focalLength` millimetres: focal length / (aperture / pixels per mm). 0 for
    /// an aperture or focal length that is not positive.
    static double CalculateFStop(const CameraLayer& camera, RelativeTime ms, double focalLength);
    /// The "aperture" in pixels of a lens of `focalLength` millimetres at f-number `fStop`:
    /// focal length / f-number x pixels per mm. 0 for a value that is not positive.
    static double CalculateAperture(double focalLength, double fStop);

    LayerType Type() const override { return LayerType_Camera; }
    QString ElementName() const override;

    bool HasDepthOfField() const { return m_depthOfField; }
    void SetDepthOfField(bool enabled) { m_depthOfField = enabled; }
    float NearClip() const { return m_nearClip; }
    void SetNearClip(float distance) { m_nearClip = distance; }
    float FarClip() const { return m_farClip; }
    void SetFarClip(float distance) { m_farClip = distance; }
    /// The film gate the lens values are given for, in millimetres (36 x 24 unless set).
    double HorizontalFilmSize() const { return m_horizontalFilmSize; }
    void SetHorizontalFilmSize(double millimetres);
    double VerticalFilmSize() const { return m_verticalFilmSize; }
    void SetVerticalFilmSize(double millimetres);
    /// The distance in pixels at which the camera focuses at layer time `ms`: the distance to the
    /// focus layer's world position when one is set and found in the camera's shot, else
    /// "focusDistance".
    double FocusDistance(RelativeTime ms, const std::shared_ptr<Project>& project) const;
    /// The layer whose distance sets the focus; null when "focusDistance" does.
    const qvtl::QvID& FocusDistanceLayerID() const { return m_focusLayerId; }
    void SetFocusDistanceLayer(const qvtl::QvID& id) { m_focusLayerId = id; }

protected:
    void DefineProperties(PropertyManager& properties) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    CameraLayer() = default;
    CameraLayer(const CameraLayer& source, unsigned options);

    bool m_depthOfField = false;
    float m_nearClip = 1.0f;
    float m_farClip = 10000.0f;
    double m_horizontalFilmSize = 36.0;
    double m_verticalFilmSize = 24.0;
    qvtl::QvID m_focusLayerId = qvtl::QvID::Null();
};

} // namespace kesp::ledra
