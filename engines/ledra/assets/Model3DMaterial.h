#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <array>
#include <memory>
#include <string>

namespace kesp::ledra {

/// The shading model of a 3D model material.
enum IlluminationType : int {
    IlluminationType_Phong = 0,
    IlluminationType_CookTorrance = 1,
    IlluminationType_MetallicRoughness = 2,
    IlluminationType_SpecularGlossiness = 3,
};

/// How a material maps the reflected surroundings.
enum ReflectionType : int {
    ReflectionType_Planar = 0,
    ReflectionType_Spherical = 1,
};

/// One material of a 3D model: its illumination model, colours, factors and the files of its
/// texture maps. Every change counts as a change of the model (see `Model3DChangeCounter`).
/// Strengths, factors, reflectivities, opacity and the alpha cut-off are percentages (0 to 100).
///
///   <Material> <ID/> <Name/> <IlluminationModel/> and one element per texture map that
///   names a file: "DiffuseTextureFilename" ... "SG_GlossinessTextureFilename"; then, each only
///   when it differs from its default: <DiffuseColor/> <SpecularColor/> <AmbientColor/>
///   <EmissiveColor/> <Shininess/> <DiffuseReflectivity/> <SpecularReflectivity/> <Opacity/>
///   <MaxBumpDepth/> <RefractionIndex/> <RefractionAmount/> <CookTorranceSpecularReflectance/>
///   <CookTorranceRoughness/> <CookTorranceFresnel/> <ReflectionMode/> <OverrideMaterial/>
///   <OcclusionStrength/> <MRMetallicFactor/> <MRRoughnessFactor/> <MRClearCoatFactor/>
///   <MRClearCoatRoughnessFactor/> <AlphaCutOff/> <AlphaMode/> <SGGlossinessFactor/>
class Model3DMaterial {
public:
    enum AlphaMode : int {
        Guess = 0,
        Opaque = 1,
        Blend = 2,
        Mask = 3,
    };

    struct CookTorranceSettings {
        float specularReflectance = 50.0f;
        float roughness = 30.0f;
        qvtl::matl::QvPoint3_32f fresnel{0.04f, 0.04f, 0.04f};
    };

    struct MetallicRoughnessSettings {
        float metallicFactor = 100.0f;
        float roughnessFactor = 100.0f;
        float clearCoatFactor = 0.0f;
        float clearCoatRoughnessFactor = 0.0f;
    };

    struct SpecularGlossinessSettings {
        float glossinessFactor = 100.0f;
    };

    enum TextureMap {
        Diffuse,
        Specular,
        Bump,
        Normal,
        Emissive,
        Occlusion,
        Metallic,
        Roughness,
        ClearCoatIntensity,
        ClearCoatRoughness,
        ClearCoatNormal,
        SG_Specular,
        SG_Glossiness,
        TextureMapCount
    };

    static std::shared_ptr<Model3DMaterial> Create(const std::wstring& name);
    /// A copy with the same identifier (materials are named by it within their model).
    static std::shared_ptr<Model3DMaterial> Copy(const Model3DMaterial& source);
    static std::shared_ptr<Model3DMaterial> CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// Whether every value of the two materials is the same: name, illumination model, colours,
    /// factors, settings, texture files and the override flag (the identifier is not compared).
    bool HasSameValues(const Model3DMaterial& other) const;

    /// The element name of a texture map's file.
    static QString TextureElementName(TextureMap map);

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name);
    IlluminationType IlluminationModel() const { return m_illuminationModel; }
    void SetIlluminationModel(IlluminationType model);
    /// The model by its number; a number outside the types keeps the model there is.
    void SetIlluminationModel(int model);

    const KespColor& DiffuseColor() const { return m_diffuseColor; }
    void SetDiffuseColor(const KespColor& color);
    const KespColor& SpecularColor() const { return m_specularColor; }
    void SetSpecularColor(const KespColor& color);
    const KespColor& AmbientColor() const { return m_ambientColor; }
    void SetAmbientColor(const KespColor& color);
    const KespColor& EmissiveColor() const { return m_emissiveColor; }
    void SetEmissiveColor(const KespColor& color);

    float Shininess() const { return m_shininess; }
    void SetShininess(float shininess);
    float DiffuseReflectivity() const { return m_diffuseReflectivity; }
    void SetDiffuseReflectivity(float reflectivity);
    float SpecularReflectivity() const { return m_specularReflectivity; }
    void SetSpecularReflectivity(float reflectivity);
    float Opacity() const { return m_opacity; }
    void SetOpacity(float opacity);
    float MaxBumpDepth() const { return m_maxBumpDepth; }
    void SetMaxBumpDepth(float depth);
    float RefractionIndex() const { return m_refractionIndex; }
    void SetRefractionIndex(float index);
    float RefractionAmount() const { return m_refractionAmount; }
    void SetRefractionAmount(float amount);
    ReflectionType ReflectionMode() const { return m_reflectionMode; }
    void SetReflectionMode(ReflectionType mode);
    bool OverrideMaterial() const { return m_overrideMaterial; }
    void SetOverrideMaterial(bool enabled);
    float OcclusionStrength() const { return m_occlusionStrength; }
    void SetOcclusionStrength(float strength);

    const CookTorranceSettings& GetCookTorranceSettings() const { return m_cookTorrance; }
    void SetCookTorranceSpecularReflectance(float reflectance);
    void SetCookTorranceRoughness(float roughness);
    void SetCookTorranceFresnel(const qvtl::matl::QvPoint3_32f& fresnel);

    const MetallicRoughnessSettings& GetMetallicRoughnessSettings() const { return m_metallicRoughness; }
    void SetMRMetallicFactor(float factor);
    void SetMRRoughnessFactor(float factor);
    void SetMRClearCoatFactor(float factor);
    void SetMRClearCoatRoughnessFactor(float factor);

    const SpecularGlossinessSettings& GetSpecularGlossinessSettings() const { return m_specularGlossiness; }
    void SetSGGlossinessFactor(float factor);

    float GetAlphaCutOff() const { return m_alphaCutOff; }
    void SetAlphaCutOff(float cutOff);
    AlphaMode GetAlphaMode() const { return m_alphaMode; }
    void SetAlphaMode(AlphaMode mode);
    const std::wstring& TextureMapFilename(TextureMap map) const { return m_textures[map]; }
    void SetTextureMapFilename(TextureMap map, const std::wstring& path);

private:
    Model3DMaterial() = default;

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    IlluminationType m_illuminationModel = IlluminationType_Phong;
    KespColor m_diffuseColor{0.8f, 0.8f, 0.8f, 1.0f, false};
    KespColor m_specularColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    KespColor m_ambientColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    KespColor m_emissiveColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    float m_shininess = 32.0f;
    float m_diffuseReflectivity = 100.0f;
    float m_specularReflectivity = 0.0f;
    float m_opacity = 100.0f;
    float m_maxBumpDepth = 1.0f;
    float m_refractionIndex = 1.0f;
    float m_refractionAmount = 0.0f;
    ReflectionType m_reflectionMode = ReflectionType_Spherical;
    bool m_overrideMaterial = false;
    float m_occlusionStrength = 100.0f;
    CookTorranceSettings m_cookTorrance;
    MetallicRoughnessSettings m_metallicRoughness;
    SpecularGlossinessSettings m_specularGlossiness;
    float m_alphaCutOff = 50.0f;
    AlphaMode m_alphaMode = Guess;
    std::array<std::wstring, TextureMapCount> m_textures;
};

} // namespace kesp::ledra
