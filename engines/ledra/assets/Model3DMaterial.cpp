/*
 * Holds the surface values and texture paths of one model material, and copies, compares, saves
 * and loads them. Changes go through setters that store the value and raise the global change
 * count, which tells the holder of a model copy that it may be out of date. Create, Copy and
 * CreateFromXml fill a new object without touching that count. Serialize and CreateFromXml mirror
 * each other: both use the same texture name table, and both take a default-constructed material
 * as the baseline for values left out. A new field therefore needs a place in HasSameValues,
 * Serialize and CreateFromXml alike.
 */
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

namespace {

// Indexed by TextureMap, so the order here must follow that enumeration: index 3 gives
// NormalTextureFilename. Swapping two entries would make saved paths load into the wrong slots.
// The array length is fixed by TextureMapCount, so a map added there without a name here would
// leave a null pointer at the end, which Serialize and CreateFromXml would then use as a name.
const char* const kTextureElements[Model3DMaterial::TextureMapCount] = {
    "DiffuseTextureFilename",
    "SpecularTextureFilename",
    "BumpTextureFilename",
    "NormalTextureFilename",
    "EmissiveTextureFilename",
    "OcclusionTextureFilename",
    "MetallicTextureFilename",
    "RoughnessTextureFilename",
    "ClearCoatIntensityTextureFilename",
    "ClearCoatRoughnessTextureFilename",
    "ClearCoatNormalTextureFilename",
    "SG_SpecularTextureFilename",
    "SG_GlossinessTextureFilename",
};

// The value is stored and the count raised without comparing old and new, so writing an unchanged
// value also makes earlier copies of a model count as changed. Taking the member by reference lets
// the same helper serve fields inside the nested parameter groups.
template <typename T>
void Store(T& member, const T& value)
{
    member = value;
    Model3DChangeCounter::Bump();
}

} // namespace

std::shared_ptr<Model3DMaterial> Model3DMaterial::Create(const std::wstring& name)
{
    std::shared_ptr<Model3DMaterial> material(new Model3DMaterial());
    // Each created material gets its own identifier, so two made with the same name remain
    // distinct.
    material->m_id = qvtl::QvID::Generate();
    material->m_name = name;
    return material;
}

// Goes through the copy constructor, not Create, so no fresh identifier is generated here. The
// result is a separate object: later setter calls on either one leave the other's members as they
// were.
std::shared_ptr<Model3DMaterial> Model3DMaterial::Copy(const Model3DMaterial& source)
{
    return std::shared_ptr<Model3DMaterial>(new Model3DMaterial(source));
}

bool Model3DMaterial::HasSameValues(const Model3DMaterial& other) const
{
    const auto& ct = m_cookTorrance;
    const auto& oct = other.m_cookTorrance;
    const auto& mr = m_metallicRoughness;
    const auto& omr = other.m_metallicRoughness;
    return m_name == other.m_name && m_illuminationModel == other.m_illuminationModel
        && m_diffuseColor == other.m_diffuseColor && m_specularColor == other.m_specularColor
        && m_ambientColor == other.m_ambientColor && m_emissiveColor == other.m_emissiveColor
        && m_shininess == other.m_shininess && m_diffuseReflectivity == other.m_diffuseReflectivity
        && m_specularReflectivity == other.m_specularReflectivity && m_opacity == other.m_opacity
        && m_maxBumpDepth == other.m_maxBumpDepth && m_refractionIndex == other.m_refractionIndex
        && m_refractionAmount == other.m_refractionAmount && m_reflectionMode == other.m_reflectionMode
        && m_overrideMaterial == other.m_overrideMaterial && m_occlusionStrength == other.m_occlusionStrength
        && ct.specularReflectance == oct.specularReflectance && ct.roughness == oct.roughness
        && ct.fresnel == oct.fresnel && mr.metallicFactor == omr.metallicFactor
        && mr.roughnessFactor == omr.roughnessFactor && mr.clearCoatFactor == omr.clearCoatFactor
        && mr.clearCoatRoughnessFactor == omr.clearCoatRoughnessFactor
        && m_specularGlossiness.glossinessFactor == other.m_specularGlossiness.glossinessFactor
        && m_alphaCutOff == other.m_alphaCutOff && m_alphaMode == other.m_alphaMode && m_textures == other.m_textures;
}

void Model3DMaterial::SetName(const std::wstring& name)
{
    m_name = name;
    Model3DChangeCounter::Bump();
}

void Model3DMaterial::SetIlluminationModel(IlluminationType model) { Store(m_illuminationModel, model); }

// Takes a plain number and ignores one outside the known models: the old model stays and the
// change count is not raised. CreateFromXml treats the same case differently and refuses the
// material. A model added beyond either end of the range needs both checks moved.
void Model3DMaterial::SetIlluminationModel(int model)
{
    if (model >= IlluminationType_Phong && model <= IlluminationType_SpecularGlossiness)
        SetIlluminationModel(static_cast<IlluminationType>(model));
}

void Model3DMaterial::SetDiffuseColor(const KespColor& color) { Store(m_diffuseColor, color); }
void Model3DMaterial::SetSpecularColor(const KespColor& color) { Store(m_specularColor, color); }
void Model3DMaterial::SetAmbientColor(const KespColor& color) { Store(m_ambientColor, color); }
void Model3DMaterial::SetEmissiveColor(const KespColor& color) { Store(m_emissiveColor, color); }
void Model3DMaterial::SetShininess(float shininess) { Store(m_shininess, shininess); }
void Model3DMaterial::SetDiffuseReflectivity(float reflectivity) { Store(m_diffuseReflectivity, reflectivity); }
void Model3DMaterial::SetSpecularReflectivity(float reflectivity) { Store(m_specularReflectivity, reflectivity); }
void Model3DMaterial::SetOpacity(float opacity) { Store(m_opacity, opacity); }
void Model3DMaterial::SetMaxBumpDepth(float depth) { Store(m_maxBumpDepth, depth); }
void Model3DMaterial::SetRefractionIndex(float index) { Store(m_refractionIndex, index); }
void Model3DMaterial::SetRefractionAmount(float amount) { Store(m_refractionAmount, amount); }
void Model3DMaterial::SetReflectionMode(ReflectionType mode) { Store(m_reflectionMode, mode); }
void Model3DMaterial::SetOverrideMaterial(bool enabled) { Store(m_overrideMaterial, enabled); }
void Model3DMaterial::SetOcclusionStrength(float strength) { Store(m_occlusionStrength, strength); }

// The Cook-Torrance values live in a nested structure, but changing one of them counts as a change
// of the model just like a direct member.
void Model3DMaterial::SetCookTorranceSpecularReflectance(float reflectance)
{
    Store(m_cookTorrance.specularReflectance, reflectance);
}

void Model3DMaterial::SetCookTorranceRoughness(float roughness) { Store(m_cookTorrance.roughness, roughness); }

// The three components are replaced together and raise the count once.
void Model3DMaterial::SetCookTorranceFresnel(const qvtl::matl::QvPoint3_32f& fresnel)
{
    Store(m_cookTorrance.fresnel, fresnel);
}

void Model3DMaterial::SetMRMetallicFactor(float factor) { Store(m_metallicRoughness.metallicFactor, factor); }
void Model3DMaterial::SetMRRoughnessFactor(float factor) { Store(m_metallicRoughness.roughnessFactor, factor); }
void Model3DMaterial::SetMRClearCoatFactor(float factor) { Store(m_metallicRoughness.clearCoatFactor, factor); }

void Model3DMaterial::SetMRClearCoatRoughnessFactor(float factor)
{
    Store(m_metallicRoughness.clearCoatRoughnessFactor, factor);
}

void Model3DMaterial::SetSGGlossinessFactor(float factor) { Store(m_specularGlossiness.glossinessFactor, factor); }
void Model3DMaterial::SetAlphaCutOff(float cutOff) { Store(m_alphaCutOff, cutOff); }
void Model3DMaterial::SetAlphaMode(AlphaMode mode) { Store(m_alphaMode, mode); }

// The map is used directly as an index, so it must be below TextureMapCount. An empty path clears
// the slot, and Serialize then writes no element for it.
void Model3DMaterial::SetTextureMapFilename(TextureMap map, const std::wstring& path)
{
    m_textures[map] = path;
    Model3DChangeCounter::Bump();
}

// Gives the element name under which Serialize saves a map's path; the reader takes its names from
// the same table, so the two cannot drift apart. The map must be below TextureMapCount.
QString Model3DMaterial::TextureElementName(TextureMap map) { return QString::fromLatin1(kTextureElements[map]); }

XmlNode Model3DMaterial::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Material"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    // Written even when it has the default value, because CreateFromXml asks for this element as
    // required; leaving it out would make the saved material unreadable.
    XmlHelper::Append(element, QStringLiteral("IlluminationModel"), static_cast<int>(m_illuminationModel));
    for (int map = 0; map < TextureMapCount; ++map) {
        if (!m_textures[map].empty())
            XmlHelper::Append(element, TextureElementName(static_cast<TextureMap>(map)), m_textures[map]);
    }
    // Supplies the defaults that each value below is compared with. A material without textures
    // whose opacity alone was changed is saved as ID, Name, IlluminationModel and Opacity. Since
    // omitted values are restored from the constructor on loading, a changed default also changes
    // how older files look.
    const Model3DMaterial d;
    OptionalValueXml::Append(element, QStringLiteral("DiffuseColor"), m_diffuseColor, d.m_diffuseColor);
    OptionalValueXml::Append(element, QStringLiteral("SpecularColor"), m_specularColor, d.m_specularColor);
    OptionalValueXml::Append(element, QStringLiteral("AmbientColor"), m_ambientColor, d.m_ambientColor);
    OptionalValueXml::Append(element, QStringLiteral("EmissiveColor"), m_emissiveColor, d.m_emissiveColor);
    OptionalValueXml::Append(element, QStringLiteral("Shininess"), m_shininess, d.m_shininess);
    OptionalValueXml::Append(element, QStringLiteral("DiffuseReflectivity"), m_diffuseReflectivity,
                             d.m_diffuseReflectivity);
    OptionalValueXml::Append(element, QStringLiteral("SpecularReflectivity"), m_specularReflectivity,
                             d.m_specularReflectivity);
    OptionalValueXml::Append(element, QStringLiteral("Opacity"), m_opacity, d.m_opacity);
    OptionalValueXml::Append(element, QStringLiteral("MaxBumpDepth"), m_maxBumpDepth, d.m_maxBumpDepth);
    OptionalValueXml::Append(element, QStringLiteral("RefractionIndex"), m_refractionIndex, d.m_refractionIndex);
    OptionalValueXml::Append(element, QStringLiteral("RefractionAmount"), m_refractionAmount, d.m_refractionAmount);
    OptionalValueXml::Append(element, QStringLiteral("CookTorranceSpecularReflectance"),
                             m_cookTorrance.specularReflectance, d.m_cookTorrance.specularReflectance);
    OptionalValueXml::Append(element, QStringLiteral("CookTorranceRoughness"), m_cookTorrance.roughness,
                             d.m_cookTorrance.roughness);
    OptionalValueXml::Append(element, QStringLiteral("CookTorranceFresnel"), m_cookTorrance.fresnel,
                             d.m_cookTorrance.fresnel);
    // Saved as a number, which is how the reader takes it back, so the enumerators must keep their
    // values for existing files to load with the same meaning.
    OptionalValueXml::Append(element, QStringLiteral("ReflectionMode"), static_cast<int>(m_reflectionMode),
                             static_cast<int>(d.m_reflectionMode));
    OptionalValueXml::Append(element, QStringLiteral("OverrideMaterial"), m_overrideMaterial, d.m_overrideMaterial);
    OptionalValueXml::Append(element, QStringLiteral("OcclusionStrength"), m_occlusionStrength, d.m_occlusionStrength);
    OptionalValueXml::Append(element, QStringLiteral("MRMetallicFactor"), m_metallicRoughness.metallicFactor,
                             d.m_metallicRoughness.metallicFactor);
    OptionalValueXml::Append(element, QStringLiteral("MRRoughnessFactor"), m_metallicRoughness.roughnessFactor,
                             d.m_metallicRoughness.roughnessFactor);
    OptionalValueXml::Append(element, QStringLiteral("MRClearCoatFactor"), m_metallicRoughness.clearCoatFactor,
                             d.m_metallicRoughness.clearCoatFactor);
    OptionalValueXml::Append(element, QStringLiteral("MRClearCoatRoughnessFactor"),
                             m_metallicRoughness.clearCoatRoughnessFactor,
                             d.m_metallicRoughness.clearCoatRoughnessFactor);
    OptionalValueXml::Append(element, QStringLiteral("AlphaCutOff"), m_alphaCutOff, d.m_alphaCutOff);
    // The number is again what gets stored, so the order of the alpha modes is part of the file
    // format.
    OptionalValueXml::Append(element, QStringLiteral("AlphaMode"), static_cast<int>(m_alphaMode),
                             static_cast<int>(d.m_alphaMode));
    OptionalValueXml::Append(element, QStringLiteral("SGGlossinessFactor"), m_specularGlossiness.glossinessFactor,
                             d.m_specularGlossiness.glossinessFactor);
    return element;
}

// Starts from a default-constructed material and overwrites what the element provides. Members are
// assigned directly, so loading raises no change count, and the identifier comes from the file
// instead of being generated, which keeps references to it valid after a reload.
std::shared_ptr<Model3DMaterial> Model3DMaterial::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("Material"));
    std::shared_ptr<Model3DMaterial> material(new Model3DMaterial());
    const XmlFields fields(element);
    material->m_id = fields.ReadQvID("ID");
    material->m_name = fields.ReadWString("Name");
    const XmlNode illumination = fields.Required("IlluminationModel");
    const int model = XmlHelper::ToInt(illumination);
    // The check runs on the plain int before the cast, so no number outside the known models
    // reaches the member. A bad value is reported with its node instead of being replaced by a
    // default.
    if (model < IlluminationType_Phong || model > IlluminationType_SpecularGlossiness)
        XmlHelper::ThrowInvalidValue(illumination);
    material->m_illuminationModel = static_cast<IlluminationType>(model);
    for (int map = 0; map < TextureMapCount; ++map) {
        // Serialize skips empty paths, so a missing element is normal and leaves the slot as the
        // constructor made it.
        const XmlNode texture = fields.ChildNamed(kTextureElements[map]);
        if (!texture.IsNull())
            material->m_textures[map] = XmlHelper::ToWString(texture);
    }
    // From here on each fallback is the member's present value, which nothing has changed since
    // construction. A missing element therefore yields the same default that made Serialize leave
    // it out, and the element names must match those used there letter for letter.
    Model3DMaterial& m = *material;
    m.m_diffuseColor = fields.ColorOr("DiffuseColor", m.m_diffuseColor);
    m.m_specularColor = fields.ColorOr("SpecularColor", m.m_specularColor);
    m.m_ambientColor = fields.ColorOr("AmbientColor", m.m_ambientColor);
    m.m_emissiveColor = fields.ColorOr("EmissiveColor", m.m_emissiveColor);
    m.m_shininess = fields.FloatOr("Shininess", m.m_shininess);
    m.m_diffuseReflectivity = fields.FloatOr("DiffuseReflectivity", m.m_diffuseReflectivity);
    m.m_specularReflectivity = fields.FloatOr("SpecularReflectivity", m.m_specularReflectivity);
    m.m_opacity = fields.FloatOr("Opacity", m.m_opacity);
    m.m_maxBumpDepth = fields.FloatOr("MaxBumpDepth", m.m_maxBumpDepth);
    m.m_refractionIndex = fields.FloatOr("RefractionIndex", m.m_refractionIndex);
    m.m_refractionAmount = fields.FloatOr("RefractionAmount", m.m_refractionAmount);
    m.m_cookTorrance.specularReflectance =
        fields.FloatOr("CookTorranceSpecularReflectance", m.m_cookTorrance.specularReflectance);
    m.m_cookTorrance.roughness = fields.FloatOr("CookTorranceRoughness", m.m_cookTorrance.roughness);
    m.m_cookTorrance.fresnel = fields.Point3Or("CookTorranceFresnel", m.m_cookTorrance.fresnel);
    // Planar and Spherical are passed as the ends of the accepted range; a reflection mode added
    // outside them has to move the bounds.
    m.m_reflectionMode = static_cast<ReflectionType>(
        fields.IntOr("ReflectionMode", m.m_reflectionMode, ReflectionType_Planar, ReflectionType_Spherical));
    m.m_overrideMaterial = fields.BoolOr("OverrideMaterial", m.m_overrideMaterial);
    m.m_occlusionStrength = fields.FloatOr("OcclusionStrength", m.m_occlusionStrength);
    m.m_metallicRoughness.metallicFactor = fields.FloatOr("MRMetallicFactor", m.m_metallicRoughness.metallicFactor);
    m.m_metallicRoughness.roughnessFactor = fields.FloatOr("MRRoughnessFactor", m.m_metallicRoughness.roughnessFactor);
    m.m_metallicRoughness.clearCoatFactor = fields.FloatOr("MRClearCoatFactor", m.m_metallicRoughness.clearCoatFactor);
    m.m_metallicRoughness.clearCoatRoughnessFactor =
        fields.FloatOr("MRClearCoatRoughnessFactor", m.m_metallicRoughness.clearCoatRoughnessFactor);
    m.m_alphaCutOff = fields.FloatOr("AlphaCutOff", m.m_alphaCutOff);
    // The same pattern with Guess and Mask as the ends, so a new alpha mode belongs between them
    // or needs a new bound.
    m.m_alphaMode = static_cast<AlphaMode>(fields.IntOr("AlphaMode", m.m_alphaMode, Guess, Mask));
    m.m_specularGlossiness.glossinessFactor =
        fields.FloatOr("SGGlossinessFactor", m.m_specularGlossiness.glossinessFactor);
    return material;
}

} // namespace kesp::ledra
