#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/xml/XmlNode.h"

namespace kesp::ledra {

/// Rendering settings of a whole project.
///
///   <ProjectSettings> <ColorBitDepth/> <AntialiasingMode/> <UseLinearColor/>
///     <LimitVideoDecodingTo8bit/> [<ReflectionMapSize/>] [<ShadowMapSize/>]
///     [<ModelTextureMaxSize/>] </ProjectSettings>
///
/// The three map sizes are written only when they differ from their defaults.
class ProjectSettings {
public:
    BPC ColorBitDepth() const { return m_bitDepth; }
    void SetColorBitDepth(BPC depth) { m_bitDepth = depth; }
    /// 0 none; higher values take more samples per pixel.
    int AntialiasingMode() const { return m_antialiasing; }
    void SetAntialiasingMode(int mode) { m_antialiasing = mode; }
    bool UseLinearColor() const { return m_linearColor; }
    void SetUseLinearColor(bool linear) { m_linearColor = linear; }
    bool LimitVideoDecodingTo8bit() const { return m_limit8bit; }
    void SetLimitVideoDecodingTo8bit(bool limit) { m_limit8bit = limit; }
    /// Sizes in pixels of the reflection and shadow maps and the largest 3D model texture.
    int ReflectionMapSize() const { return m_reflectionMapSize; }
    void SetReflectionMapSize(int size) { m_reflectionMapSize = size; }
    int ShadowMapSize() const { return m_shadowMapSize; }
    void SetShadowMapSize(int size) { m_shadowMapSize = size; }
    int ModelTextureMaxSize() const { return m_modelTextureMaxSize; }
    void SetModelTextureMaxSize(int size) { m_modelTextureMaxSize = size; }

    static constexpr int DefaultReflectionMapSize = 512;
    static constexpr int DefaultShadowMapSize = 2048;
    static constexpr int DefaultModelTextureMaxSize = 4096;

    XmlNode Serialize(XmlNode& parent) const;
    static ProjectSettings CreateFromXml(const XmlNode& element);

    bool operator==(const ProjectSettings& other) const;

private:
    BPC m_bitDepth = BPC_8BitInteger;
    int m_antialiasing = 0;
    bool m_linearColor = false;
    bool m_limit8bit = false;
    int m_reflectionMapSize = DefaultReflectionMapSize;
    int m_shadowMapSize = DefaultShadowMapSize;
    int m_modelTextureMaxSize = DefaultModelTextureMaxSize;
};

} // namespace kesp::ledra
