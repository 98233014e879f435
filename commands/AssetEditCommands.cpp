/*
 * Builds the commands that edit an asset's properties. A constructor compares the asset with the
 * requested values and creates a child command for each field that differs, so an edit without
 * differences has no children. Arguments are checked while the base's arguments are evaluated, and
 * the base then keeps the asset and its data type for the children to use. After a redo or undo
 * the frames that depend on the asset are marked dirty, and for 3D models the geometry is
 * processed again first when import options changed. A composite shot whose length or rate changes
 * also gets children that move or remove its layers and adjust its current frame, in point and out
 * point.
 */
#include "commands/AssetEditCommands.h"

#include "commands/FrameDirtying.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ModelManager.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "render/RenderManager.h"

#include "common/NearlyEqual.h"
#include "qvtl/matl/AlmostEqual.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

// Lets a constructor reject a null asset inside the base's argument list, before its body reads
// from the asset.
template <class T>
std::shared_ptr<T> Required(const std::shared_ptr<T>& asset)
{
    if (!asset)
        throw std::invalid_argument("The asset to edit is needed.");
    return asset;
}

/// The asset, after `check` ran: in a base's argument, before the command joins a transaction.
template <class T, class Check>
std::shared_ptr<T> Checked(const std::shared_ptr<T>& asset, Check&& check)
{
    check();
    return asset;
}

// `isfinite` turns away NaN and infinity, the comparison zero and negative rates; the rate serves
// as a divisor when frames are rescaled.
bool PositiveRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

/// Whether the record changes the shot's length or rate.
bool TimingChanges(const ledra::CompositionAsset& asset, const CompositionAssetInfo& info)
{
    // Has to agree with the conditions that set `timing` in EditCompositionAssetCmd. If that
    // constructor retimed in a case this test misses, the rates would be used without having been
    // checked.
    return asset.Settings().FrameCount() != info.duration || !FuzzyEqual(asset.Settings().FrameRate(), info.frameRate);
}

/// What can make the composite-shot command fail, checked before anything is built.
void CheckComposition(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::CompositionAsset>& asset,
                      const CompositionAssetInfo& info)
{
    if (!asset)
        throw std::invalid_argument("The asset to edit is needed.");
    if (!TimingChanges(*asset, info))
        return;
    // Both rates matter even when only the length changes, because the ratio is computed from them
    // in either case.
    if (!PositiveRate(asset->Settings().FrameRate()) || !PositiveRate(info.frameRate))
        throw std::invalid_argument("The frame rate must be a positive number.");
    // Same ratio, truncation and limit as in AddRetiming, so this loop finds a layer exactly when
    // that method would remove one. From 24 to 30 the ratio is 1.25: with a new length of 100, a
    // layer starting at 80 lands on 100 and goes, while one at 79 lands on 98 and stays.
    const double ratio = info.frameRate / asset->Settings().FrameRate();
    for (const auto& layer : asset->Layers()) {
        if (static_cast<int>(layer->StartFrame() * ratio) < info.duration)
            continue;
        // A layer to remove: the removal needs the shot's model.
        const auto document = model ? model->Document() : nullptr;
        if (!document || !document->ModelManager() || !document->ModelManager()->Contains(asset->ID()))
            throw std::out_of_range("The composite shot has no model.");
        // The test above depends on the shot and not on the layer, so the first layer to remove
        // settles it for the rest.
        return;
    }
}

} // namespace

// `kind` is the data type handed to every child made by AddField, so it has to match the real type
// of the asset.
AssetEditCmd::AssetEditCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                           int kind)
    : CommonModelCmd(model, nullptr)
    , m_asset(std::move(asset))
    , m_kind(kind)
{
}

AssetEditCmd::~AssetEditCmd() = default;

// Redo and undo mark the same frames, since either one changes what they show. The asset is named
// by its ID.
void AssetEditCmd::AfterRedo() { FrameDirtying::AssetChanged(model, m_asset->ID()); }

void AssetEditCmd::AfterUndo() { FrameDirtying::AssetChanged(model, m_asset->ID()); }

// Adds a child that sets one field of the edited asset. boost::any keeps the exact type of what it
// is given, so an int and a double are different payloads even for equal numbers; keep a field's
// value type when changing a call.
void AssetEditCmd::AddField(int field, const boost::any& value)
{
    // The pointer isn't kept here: the new command is attached through the `this` passed as its
    // parent.
    new SetFieldCmd(model, m_kind, boost::any(m_asset), field, value, boost::any(), this);
}

// Compares in stages: name and hardware acceleration for any media, the frame rate only when
// online, and the picture and audio fields only when the media has such a stream.
EditMediaAssetCmd::EditMediaAssetCmd(const std::shared_ptr<CommonModel>& model,
                                     const std::shared_ptr<ledra::MediaAsset>& asset, const MediaAssetInfo& info)
    : AssetEditCmd(model, Required(asset), TypeMediaAsset)
{
    setText(tr("Edit Media Asset"));
    // A record of the present values in the same form as the requested ones, so the two can be
    // compared member by member.
    const MediaAssetInfo old(asset);
    if (old.name != info.name)
        AddField(FieldAssetName, info.name);
    if (old.hardwareAccelerationPermitted != info.hardwareAccelerationPermitted)
        AddField(FieldMediaHardwareAcceleration, info.hardwareAccelerationPermitted);
    // Requested changes to the fields below are ignored for offline media; the two children above
    // may still have been added.
    if (asset->IsOffline())
        return;
    // The override flag and its value travel as one pair, so a change in either sends both.
    // Switching the override on at an unchanged rate of 25 gives the pair (true, 25).
    if (old.frameRateOverridden != info.frameRateOverridden || !FuzzyEqual(old.frameRate, info.frameRate))
        AddField(FieldMediaFrameRate, std::make_pair(info.frameRateOverridden, info.frameRate));
    if (asset->HasVideo()) {
        if (old.pixelAspectOverridden != info.pixelAspectOverridden || old.pixelAspectRatio != info.pixelAspectRatio)
            AddField(FieldMediaPixelAspectRatio, std::make_pair(info.pixelAspectOverridden, info.pixelAspectRatio));
        if (old.alphaOverridden != info.alphaOverridden || old.alphaMode != info.alphaMode)
            AddField(FieldMediaAlpha, std::make_pair(info.alphaOverridden, info.alphaMode));
        if (old.colorLevelsOverridden != info.colorLevelsOverridden || old.colorLevels != info.colorLevels)
            AddField(FieldMediaColorLevels, std::make_pair(info.colorLevelsOverridden, info.colorLevels));
        if (old.colorSpaceOverridden != info.colorSpaceOverridden || old.colorSpace != info.colorSpace)
            AddField(FieldMediaColorSpace, std::make_pair(info.colorSpaceOverridden, info.colorSpace));
    }
    // Tested apart from the video block, so media with sound alone can still change its stream.
    if (asset->HasAudio() && old.audioStreamIndex != info.audioStreamIndex)
        AddField(FieldMediaAudioStream, info.audioStreamIndex);
}

// The name can be edited in any state; the pixel aspect ratio and alpha only while the image is
// online and has video.
EditImageAssetCmd::EditImageAssetCmd(const std::shared_ptr<CommonModel>& model,
                                     const std::shared_ptr<ledra::ImageAsset>& asset, const ImageAssetInfo& info)
    : AssetEditCmd(model, Required(asset), TypeImageAsset)
{
    setText(tr("Edit Image Asset"));
    const ImageAssetInfo old(asset);
    if (old.name != info.name)
        AddField(FieldAssetName, info.name);
    if (asset->IsOffline() || !asset->HasVideo())
        return;
    if (old.pixelAspectRatio != info.pixelAspectRatio)
        AddField(FieldImagePixelAspectRatio, info.pixelAspectRatio);
    // As with media, flag and mode go together in one pair, while the pixel aspect ratio above is
    // a plain value without a flag.
    if (old.alphaOverridden != info.alphaOverridden || old.alphaMode != info.alphaMode)
        AddField(FieldImageAlpha, std::make_pair(info.alphaOverridden, info.alphaMode));
}

// Reads the present values straight from the asset, without a record or an offline test. Changing
// a plane from 1920 x 1080 to 1280 x 1080 adds a single child, for the width.
EditSolidAssetCmd::EditSolidAssetCmd(const std::shared_ptr<CommonModel>& model,
                                     const std::shared_ptr<ledra::SolidAsset>& asset, const SolidAssetInfo& info)
    : AssetEditCmd(model, Required(asset), TypeSolidAsset)
{
    setText(tr("Edit Plane Asset"));
    if (asset->Name() != info.name)
        AddField(FieldAssetName, info.name);
    if (asset->Color() != info.color)
        AddField(FieldPlaneAssetColor, info.color);
    if (asset->Width() != info.width)
        AddField(FieldAssetWidth, info.width);
    if (asset->Height() != info.height)
        AddField(FieldAssetHeight, info.height);
    if (asset->PixelAspectRatio() != info.pixelAspectRatio)
        AddField(FieldPlanePixelAspectRatio, info.pixelAspectRatio);
}

// Takes the general asset type, so the check has to establish the real type as well as reject
// null.
EditAnimationAssetCmd::EditAnimationAssetCmd(const std::shared_ptr<CommonModel>& model,
                                             const std::shared_ptr<ledra::AbstractAsset>& asset,
                                             const AnimationAssetInfo& info)
    : AssetEditCmd(model,
                   Checked(asset,
                           [&] {
                               if (!asset || asset->Type() != ledra::AssetType_Model3DAnimation)
                                   throw std::invalid_argument("A 3D model animation asset is needed.");
                           }),
                   TypeModel3DAnimationAsset)
{
    setText(tr("Edit 3D Model Animation Asset"));
    // The cast relies on the type test made in the base's argument.
    const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(*asset);
    if (animation.Name() != info.name)
        AddField(FieldAssetName, info.name);
    // Without content to show only the name is compared.
    if (!animation.HasVideo())
        return;
    // Flag and rate are separate fields here, unlike the pair used for media, so changing both
    // adds two children.
    if (animation.IsFrameRateOverridden() != info.frameRateOverridden)
        AddField(FieldModel3DAnimationFrameRateOverridden, info.frameRateOverridden);
    if (!qvtl::matl::AlmostEqual(animation.FrameRate(), info.frameRate))
        AddField(FieldModel3DAnimationFrameRate, info.frameRate);
}

// The requested values come as a second asset object, `edited`, which is only read. Name,
// materials and import options are compared in turn, and the children act on `asset` and its
// materials.
EditModel3DAssetCmd::EditModel3DAssetCmd(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::Model3DAsset>& asset,
                                         const std::shared_ptr<ledra::Model3DAsset>& edited)
    : AssetEditCmd(model,
                   Checked(std::static_pointer_cast<ledra::AbstractAsset>(asset),
                           [&] {
                               if (!asset || !edited)
                                   throw std::invalid_argument("The asset to edit is needed.");
                           }),
                   TypeModel3DAsset)
{
    setText(tr("Edit 3D Model Asset"));
    if (asset->Name() != edited->Name())
        AddField(FieldAssetName, edited->Name());
    // Only the materials both have: a copy with fewer materials leaves the others alone.
    const auto& materials = asset->Materials();
    const auto& editedMaterials = edited->Materials();
    // Materials are paired by position, not by name. With 3 materials against 2 edited ones,
    // positions 0 and 1 are compared; swapping two materials in the copy would show up as changes
    // to both.
    const std::size_t count = std::min(materials.size(), editedMaterials.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A pair with a null on either side is passed over, and the later positions are still
        // compared.
        if (materials[i] && editedMaterials[i])
            AddMaterialFields(materials[i], *editedMaterials[i]);
    }
    AddImportOptionFields(*asset, *edited);
}

// Adds one child for each material field that differs, and none for an unchanged material. The
// helpers below share one pattern: compare, then add the edited value.
void EditModel3DAssetCmd::AddMaterialFields(const std::shared_ptr<ledra::Model3DMaterial>& material,
                                            const ledra::Model3DMaterial& edited)
{
    using ledra::Model3DMaterial;
    const Model3DMaterial& old = *material;
    // AddField can't be used here because it targets the asset; these children need the material
    // as their object and the material data type.
    const auto add = [&](int field, const boost::any& value) {
        new SetFieldCmd(model, TypeModel3DMaterial, boost::any(material), field, value, boost::any(), this);
    };
    // Compares file names only: a texture whose content changed under the same name adds no child.
    const auto map = [&](int field, Model3DMaterial::TextureMap slot) {
        if (old.TextureMapFilename(slot) != edited.TextureMapFilename(slot))
            add(field, edited.TextureMapFilename(slot));
    };
    // Both values are taken as float, so the child's value holds a float whatever the getter
    // returns. Differences within the tolerance of NearlyEqual add nothing.
    const auto nearly = [&](int field, float was, float now) {
        if (!NearlyEqual(was, now))
            add(field, now);
    };
    const auto color = [&](int field, const ledra::KespColor& was, const ledra::KespColor& now) {
        if (was != now)
            add(field, now);
    };
    const auto& ct = old.GetCookTorranceSettings();
    const auto& newCt = edited.GetCookTorranceSettings();
    const auto& mr = old.GetMetallicRoughnessSettings();
    const auto& newMr = edited.GetMetallicRoughnessSettings();

    // From here on each comparison stands alone; a new material property needs its own line, or
    // edits to it would be dropped without notice.
    if (old.Name() != edited.Name())
        add(FieldModel3DMaterialName, edited.Name());
    map(FieldModel3DMaterialDiffuseTextureFilename, Model3DMaterial::Diffuse);
    map(FieldModel3DMaterialSpecularTextureFilename, Model3DMaterial::Specular);
    map(FieldModel3DMaterialBumpTextureFilename, Model3DMaterial::Bump);
    // Compared exactly: a NaN on either side counts as a difference.
    if (!(old.MaxBumpDepth() == edited.MaxBumpDepth()))
        add(FieldModel3DMaterialMaximumBumpDepth, edited.MaxBumpDepth());
    map(FieldModel3DMaterialNormalTextureFilename, Model3DMaterial::Normal);
    map(FieldModel3DMaterialEmissiveTextureFilename, Model3DMaterial::Emissive);
    map(FieldModel3DMaterialOcclusionTextureFilename, Model3DMaterial::Occlusion);
    nearly(FieldModel3DMaterialOcclusionStrength, old.OcclusionStrength(), edited.OcclusionStrength());
    color(FieldModel3DMaterialDiffuseColor, old.DiffuseColor(), edited.DiffuseColor());
    color(FieldModel3DMaterialSpecularColor, old.SpecularColor(), edited.SpecularColor());
    color(FieldModel3DMaterialAmbientColor, old.AmbientColor(), edited.AmbientColor());
    color(FieldModel3DMaterialEmissiveColor, old.EmissiveColor(), edited.EmissiveColor());
    nearly(FieldModel3DMaterialShininess, old.Shininess(), edited.Shininess());
    nearly(FieldModel3DMaterialDiffuseReflectivity, old.DiffuseReflectivity(), edited.DiffuseReflectivity());
    nearly(FieldModel3DMaterialSpecularReflectivity, old.SpecularReflectivity(), edited.SpecularReflectivity());
    nearly(FieldModel3DMaterialOpacity, old.Opacity(), edited.Opacity());
    nearly(FieldModel3DMaterialRefractionIndex, old.RefractionIndex(), edited.RefractionIndex());
    nearly(FieldModel3DMaterialRefractionAmount, old.RefractionAmount(), edited.RefractionAmount());
    if (old.IlluminationModel() != edited.IlluminationModel())
        add(FieldModel3DMaterialIlluminationModel, edited.IlluminationModel());
    // One child for the whole term when any of its components differs.
    if (!NearlyEqual(ct.fresnel.x, newCt.fresnel.x) || !NearlyEqual(ct.fresnel.y, newCt.fresnel.y)
        || !NearlyEqual(ct.fresnel.z, newCt.fresnel.z))
        add(FieldModel3DMaterialFresnel, newCt.fresnel);
    nearly(FieldModel3DMaterialRoughness, ct.roughness, newCt.roughness);
    nearly(FieldModel3DMaterialSpecularReflectance, ct.specularReflectance, newCt.specularReflectance);
    map(FieldModel3DMaterialMetallicTextureFilename, Model3DMaterial::Metallic);
    map(FieldModel3DMaterialRoughnessTextureFilename, Model3DMaterial::Roughness);
    nearly(FieldModel3DMaterialMetallicRoughnessMetallicFactor, mr.metallicFactor, newMr.metallicFactor);
    nearly(FieldModel3DMaterialMetallicRoughnessRoughnessFactor, mr.roughnessFactor, newMr.roughnessFactor);
    nearly(FieldModel3DMaterialAlphaCutOff, old.GetAlphaCutOff(), edited.GetAlphaCutOff());
    if (old.GetAlphaMode() != edited.GetAlphaMode())
        add(FieldModel3DMaterialAlphaMode, edited.GetAlphaMode());
    nearly(FieldModel3DMaterialMetallicRoughnessClearCoatFactor, mr.clearCoatFactor, newMr.clearCoatFactor);
    map(FieldModel3DMaterialClearCoatIntensityTextureFilename, Model3DMaterial::ClearCoatIntensity);
    nearly(FieldModel3DMaterialMetallicRoughnessClearCoatRoughnessFactor, mr.clearCoatRoughnessFactor,
           newMr.clearCoatRoughnessFactor);
    map(FieldModel3DMaterialClearCoatRoughnessTextureFilename, Model3DMaterial::ClearCoatRoughness);
    map(FieldModel3DMaterialClearCoatNormalTextureFilename, Model3DMaterial::ClearCoatNormal);
    map(FieldModel3DMaterialSpecularGlossinessSpecularTextureFilename, Model3DMaterial::SG_Specular);
    map(FieldModel3DMaterialSpecularGlossinessGlossinessTextureFilename, Model3DMaterial::SG_Glossiness);
    // Passed through `nearly` like the other factors, though it is read from a settings group of
    // its own.
    nearly(FieldModel3DMaterialSpecularGlossinessGlossinessFactor, old.GetSpecularGlossinessSettings().glossinessFactor,
           edited.GetSpecularGlossinessSettings().glossinessFactor);
    if (old.ReflectionMode() != edited.ReflectionMode())
        add(FieldModel3DMaterialReflectionMode, edited.ReflectionMode());
    if (old.OverrideMaterial() != edited.OverrideMaterial())
        add(FieldModel3DMaterialOverride, edited.OverrideMaterial());
}

// Compares the import options of the two assets. These fields belong to the asset, so the children
// go through AddField.
void EditModel3DAssetCmd::AddImportOptionFields(const ledra::Model3DAsset& asset, const ledra::Model3DAsset& edited)
{
    const auto& old = asset.SessionOptions();
    const auto& now = edited.SessionOptions();
    // Adding the child and setting the flag are kept together, because RefreshGeometry looks only
    // at the flag. An option added with a bare AddField would change the value without the
    // geometry being processed again.
    const auto option = [&](bool differs, int field, const boost::any& value) {
        if (!differs)
            return;
        AddField(field, value);
        m_importOptionsChanged = true;
    };
    option(old.FlipZYAxis() != now.FlipZYAxis(), FieldModel3DAssetFlipZYAxis, now.FlipZYAxis());
    option(old.CenterAnchorPoint() != now.CenterAnchorPoint(), FieldModel3DAssetCenterAnchorPoint,
           now.CenterAnchorPoint());
    option(old.AutoNormalize() != now.AutoNormalize(), FieldModel3DAssetAutoNormalize, now.AutoNormalize());
    // The scale and the smoothing angle are compared with a tolerance; the other options have to
    // match exactly.
    option(!NearlyEqual(old.ModelScale(), now.ModelScale()), FieldModel3DAssetModelScale, now.ModelScale());
    option(old.ModelUnits() != now.ModelUnits(), FieldModel3DAssetModelUnits, now.ModelUnits());
    option(old.NormalGenerationMode() != now.NormalGenerationMode(), FieldModel3DAssetNormalGenerationMode,
           now.NormalGenerationMode());
    option(!NearlyEqual(old.AutoSmoothingAngle(), now.AutoSmoothingAngle()), FieldModel3DAssetAutoSmoothingAngle,
           now.AutoSmoothingAngle());
    option(old.FlipNormals() != now.FlipNormals(), FieldModel3DAssetFlipNormals, now.FlipNormals());
    option(old.UnifyNormals() != now.UnifyNormals(), FieldModel3DAssetUnifyNormals, now.UnifyNormals());
    option(old.FlipUVCoordinates() != now.FlipUVCoordinates(), FieldModel3DAssetFlipUVCoordinates,
           now.FlipUVCoordinates());
}

// The geometry comes first, so that whatever reacts to the dirty frames finds it already processed
// with the new options.
void EditModel3DAssetCmd::AfterRedo()
{
    RefreshGeometry();
    AssetEditCmd::AfterRedo();
}

// Keeps the order of AfterRedo: by now the options are back at their former values, and the
// geometry is processed from those.
void EditModel3DAssetCmd::AfterUndo()
{
    RefreshGeometry();
    AssetEditCmd::AfterUndo();
}

// Does nothing after a rename or a pure material edit, which leave the flag unset and so avoid the
// processing.
void EditModel3DAssetCmd::RefreshGeometry()
{
    if (!m_importOptionsChanged)
        return;
    // Lives until the function returns, so the wait cursor covers the processing and the render
    // manager call.
    const kivo::CursorUtilities::AutoRevertCursor busy(Qt::WaitCursor);
    // The downcast holds because this class's constructor accepts nothing but a Model3DAsset.
    auto& asset = static_cast<ledra::Model3DAsset&>(*m_asset);
    asset.PostProcessGeometryBatches();
    const auto document = model ? model->Document() : nullptr;
    // Without a model, document or render manager only this step is left out; the geometry above
    // has been processed all the same.
    if (const auto& manager = document ? document->RenderManager() : nullptr)
        manager->RemoveModel3DAsset(asset.ID(), asset.GeometryBatches());
}

// The check runs before the base exists, so it has to use the parameter `model_`; the inherited
// `model` isn't set at that point. In the body `model` means the member.
EditCompositionAssetCmd::EditCompositionAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                                 const std::shared_ptr<ledra::CompositionAsset>& asset,
                                                 const CompositionAssetInfo& info)
    : AssetEditCmd(model_, Checked(asset, [&] { CheckComposition(model_, asset, info); }), TypeCompositionAsset)
{
    setText(tr("Edit Composite Shot"));
    const CompositionAssetInfo old(asset);
    if (old.name != info.name)
        AddField(FieldAssetName, info.name);
    // Collects both reasons for retiming, so that a change of length and rate together moves the
    // layers once and not twice.
    bool timing = false;
    if (old.duration != info.duration) {
        AddField(FieldCompositeShotDuration, info.duration);
        timing = true;
    }
    if (old.width != info.width)
        AddField(FieldAssetWidth, info.width);
    if (old.height != info.height)
        AddField(FieldAssetHeight, info.height);
    if (!FuzzyEqual(old.frameRate, info.frameRate)) {
        AddField(FieldCompositeShotAssetFrameRate, info.frameRate);
        timing = true;
    }
    // Runs while the asset still holds its old rate and layer positions: the ratio and the scaled
    // frames are computed from them.
    if (timing)
        AddRetiming(asset, info.frameRate, info.duration);
    if (old.pixelAspectRatio != info.pixelAspectRatio)
        AddField(FieldCompositeShotAssetPixelAspectRatio, info.pixelAspectRatio);
    if (old.fogEnabled != info.fogEnabled)
        AddField(FieldCompositeShotAssetFogEnabled, info.fogEnabled);
    // The fog distances, density and shutter values use the tolerant comparison, the counts, flags
    // and colour an exact one.
    if (!FuzzyEqual(old.fogNearDistance, info.fogNearDistance))
        AddField(FieldCompositeShotAssetFogNearDistance, info.fogNearDistance);
    if (!FuzzyEqual(old.fogFarDistance, info.fogFarDistance))
        AddField(FieldCompositeShotAssetFogFarDistance, info.fogFarDistance);
    if (!FuzzyEqual(old.fogDensity, info.fogDensity))
        AddField(FieldCompositeShotAssetFogDensity, info.fogDensity);
    if (old.fogFalloff != info.fogFalloff)
        AddField(FieldCompositeShotAssetFogFallOff, info.fogFalloff);
    if (old.fogColor != info.fogColor)
        AddField(FieldCompositeShotAssetFogColor, info.fogColor);
    if (old.motionBlurEnabled != info.motionBlurEnabled)
        AddField(FieldCompositeShotAssetMotionBlurEnabled, info.motionBlurEnabled);
    if (!FuzzyEqual(old.shutterAngle, info.shutterAngle))
        AddField(FieldCompositeShotAssetShutterAngle, info.shutterAngle);
    if (!FuzzyEqual(old.shutterPhase, info.shutterPhase))
        AddField(FieldCompositeShotAssetShutterPhase, info.shutterPhase);
    if (old.maxNumOfSamples != info.maxNumOfSamples)
        AddField(FieldCompositeShotAssetMaximumNumberOfSamples, info.maxNumOfSamples);
    if (old.useAdaptiveSamples != info.useAdaptiveSamples)
        AddField(FieldCompositeShotAssetUseAdaptiveSamples, info.useAdaptiveSamples);
}

// Adds the children that carry a change of length or rate over to the layers and to the shot's own
// frame positions. Expects positive rates, which CheckComposition has made sure of.
void EditCompositionAssetCmd::AddRetiming(const std::shared_ptr<ledra::CompositionAsset>& asset, double newRate,
                                          int newLength)
{
    // Divides by the rate the asset holds now, so the new rate must not have been applied yet.
    // With equal rates the ratio is 1 and only the new length has an effect.
    const double ratio = newRate / asset->Settings().FrameRate();
    // The cast drops the fraction: at a ratio of 1.25, frame 7 becomes 8.75 and then 8.
    const auto scaled = [ratio](int frame) { return static_cast<int>(frame * ratio); };
    // Removals go last and from the highest index down: each removal takes the layer out by the
    // index it had when the command was built, which the removals before it would shift.
    std::vector<std::pair<std::size_t, std::shared_ptr<ledra::AbstractLayer>>> removals;
    const auto& layers = asset->Layers();
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const auto& layer = layers.At(i);
        const int start = scaled(layer->StartFrame());
        // A layer that would start at or past the new end is removed whole, so it gets no children
        // for its start and end.
        if (start >= newLength) {
            removals.emplace_back(i, layer);
            continue;
        }
        // Each layer type has its own data type, which the children need together with the layer
        // as their object.
        const int kind = DataUtilities::LayerDataType(layer->Type());
        const boost::any object(layer);
        // Start and end are cut to whole frames separately, so a length can come out differently
        // by one frame. At 1.25, a layer from 1 to 11 becomes 1 to 13, and one from 2 to 12
        // becomes 2 to 15.
        const int end = scaled(layer->EndFrame());
        if (start != layer->StartFrame())
            new SetFieldCmd(model, kind, object, FieldLayerStart, start, boost::any(), this);
        if (end != layer->EndFrame())
            new SetFieldCmd(model, kind, object, FieldLayerEnd, end, boost::any(), this);
        // Asset layers also hold a start for the asset instance, which is scaled by the same ratio
        // to keep in step with the layer.
        if (layer->Type() == ledra::LayerType_Asset) {
            const int assetStart = static_cast<const ledra::AssetLayer&>(*layer).InstanceStart();
            if (scaled(assetStart) != assetStart)
                new SetFieldCmd(model, kind, object, FieldAssetLayerStart, scaled(assetStart), boost::any(), this);
        }
    }
    // For removals at 1 and 3 this gives 3, then 1. The other way round, taking out 1 would move
    // the layer at 3 to 2.
    std::sort(removals.begin(), removals.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The references to all of them are found in one walk of the shot.
    std::vector<std::shared_ptr<ledra::AbstractLayer>> removed;
    removed.reserve(removals.size());
    // Filled in the sorted order, because plans[i] is used below for removals[i].
    for (const auto& removal : removals)
        removed.push_back(removal.second);
    const std::vector<ChildPlan> plans = RemoveLayerCmd::PlanRemovals(model, asset, removed, {});
    for (std::size_t i = 0; i < removals.size(); ++i)
        new RemoveLayerCmd(model, removals[i].second, asset, this, removals[i].first, plans[i]);

    // At a ratio of 1.25 and a new length of 100, current frame 90 becomes 112 and is held at 100.
    // Unlike the layer children, this one and the two below pass the present value too, cast to
    // int so that both values have the same type.
    const int current = std::min(newLength, scaled(asset->CurrentFrame()));
    if (current != asset->CurrentFrame())
        new SetFieldCmd(model, TypeCompositionAsset, boost::any(m_asset), FieldCompositeShotCTI, current,
                        static_cast<int>(asset->CurrentFrame()), this);
    // An in point past the new end goes back to 0 and isn't held at the end: 90 becomes 112 and,
    // with a length of 100, 0.
    int in = scaled(asset->InPoint());
    if (in > newLength)
        in = 0;
    if (in != asset->InPoint())
        new SetFieldCmd(model, TypeCompositionAsset, boost::any(m_asset), FieldCompositeShotInPoint, in,
                        static_cast<int>(asset->InPoint()), this);
    // The out point is held at the new length, as the current frame is: with the same numbers 60
    // becomes 75, while 90 ends at 100.
    const int out = std::min(newLength, scaled(asset->OutPoint()));
    if (out != asset->OutPoint())
        new SetFieldCmd(model, TypeCompositionAsset, boost::any(m_asset), FieldCompositeShotOutPoint, out,
                        static_cast<int>(asset->OutPoint()), this);
}

} // namespace kesp::ui::common
