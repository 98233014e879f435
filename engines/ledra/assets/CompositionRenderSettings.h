#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

namespace kesp::ledra {

/// The fog and motion-blur settings of a composite shot.
///
///   <RenderSettings> [<FogEnabled/>] [<FogNearDistance/>] [<FogFarDistance/>] [<FogDensity/>]
///     [<FogFalloff/>] [<FogColor/>] [<MotionBlurEnabled/>] [<ShutterAngle/>] [<ShutterPhase/>]
///     [<MaxNumOfSamples/>] [<UseAdaptiveSamples/>] </RenderSettings>
///
/// Only the settings that differ from the defaults are written, and nothing at all when none does.
class CompositionRenderSettings {
public:
    enum FalloffType : int {
        Linear = 0,
        Exponential = 1,
        ExponentialSquared = 2,
    };

    bool FogEnabled() const { return m_fogEnabled; }
    void SetFogEnabled(bool enabled) { m_fogEnabled = enabled; }
    float FogNearDistance() const { return m_fogNear; }
    void SetFogNearDistance(float distance) { m_fogNear = distance; }
    float FogFarDistance() const { return m_fogFar; }
    void SetFogFarDistance(float distance) { m_fogFar = distance; }
    float FogDensity() const { return m_fogDensity; }
    void SetFogDensity(float density) { m_fogDensity = density; }
    FalloffType FogFalloff() const { return m_fogFalloff; }
    void SetFogFalloff(FalloffType falloff) { m_fogFalloff = falloff; }
    const KespColor& FogColor() const { return m_fogColor; }
    void SetFogColor(const KespColor& color) { m_fogColor = color; }

    bool MotionBlurEnabled() const { return m_motionBlur; }
    void SetMotionBlurEnabled(bool enabled) { m_motionBlur = enabled; }
    /// Degrees.
    float ShutterAngle() const { return m_shutterAngle; }
    void SetShutterAngle(float degrees) { m_shutterAngle = degrees; }
    /// Degrees.
    float ShutterPhase() const { return m_shutterPhase; }
    void SetShutterPhase(float degrees) { m_shutterPhase = degrees; }
    int MaxNumOfSamples() const { return m_maxSamples; }
    void SetMaxNumOfSamples(int samples) { m_maxSamples = samples; }
    bool UseAdaptiveSamples() const { return m_adaptiveSamples; }
    void SetUseAdaptiveSamples(bool adaptive) { m_adaptiveSamples = adaptive; }

    /// Appends the "RenderSettings" element unless every setting has its default.
    void Serialize(XmlNode& parent) const;
    /// The settings of the "RenderSettings" child of `parent`; the defaults when there is none.
    static CompositionRenderSettings CreateFromXml(const XmlNode& parent);

    bool operator==(const CompositionRenderSettings& other) const;
    bool operator!=(const CompositionRenderSettings& other) const { return !(*this == other); }

private:
    bool m_fogEnabled = false;
    float m_fogNear = 0.0f;
    float m_fogFar = 1.0f;
    float m_fogDensity = 1.0f;
    FalloffType m_fogFalloff = Linear;
    KespColor m_fogColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    bool m_motionBlur = false;
    float m_shutterAngle = 180.0f;
    float m_shutterPhase = -90.0f;
    int m_maxSamples = 20;
    bool m_adaptiveSamples = true;
};

} // namespace kesp::ledra
