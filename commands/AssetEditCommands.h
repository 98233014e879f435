#pragma once

#include "commands/FrameDirtying.h"
#include "common/AssetInfo.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
class ImageAsset;
class MediaAsset;
class Model3DAnimationAsset;
class Model3DAsset;
class Model3DMaterial;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The shape of the asset edit commands: one undo step whose children (one field change each,
/// built by the constructor for every setting that differs from the asset's) do all the work;
/// redo runs them in order, undo in reverse. A record equal to the asset makes no children.
/// After every redo and undo the frames that show the asset are dropped from the render caches.
class AssetEditCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
public:
    ~AssetEditCmd() override;

    void AfterRedo() override;
    void AfterUndo() override;

protected:
    AssetEditCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset, int kind);

    /// A child setting `field` of the asset to `value` (its undo restores the value now).
    void AddField(int field, const boost::any& value);

    std::shared_ptr<ledra::AbstractAsset> m_asset;
    int m_kind;
};

/// "Edit Media Asset": name and hardware decoding always; for an asset that is not offline the
/// frame rate, the picture overrides (with video) and the audio stream (with audio).
class EditMediaAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditMediaAssetCmd)

public:
    EditMediaAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::MediaAsset>& asset,
                      const MediaAssetInfo& info);
};

/// "Edit Image Asset": the name; the pixel aspect and alpha of an image that is not offline and
/// reports picture content.
class EditImageAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditImageAssetCmd)

public:
    EditImageAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::ImageAsset>& asset,
                      const ImageAssetInfo& info);
};

/// "Edit Plane Asset": name, colour, width, height and pixel aspect.
class EditSolidAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditSolidAssetCmd)

public:
    EditSolidAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::SolidAsset>& asset,
                      const SolidAssetInfo& info);
};

/// "Edit 3D Model Animation Asset": the name; the frame-rate override and rate of an animation
/// whose file gave it frames.
class EditAnimationAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditAnimationAssetCmd)

public:
    /// std::invalid_argument "A 3D model animation asset is needed." for anything else.
    EditAnimationAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                          const AnimationAssetInfo& info);
};

/// "Edit 3D Model Asset": the differences between a 3D model asset and the copy its settings
/// dialog edited: the name, then every material field by field (the Fresnel term as one field),
/// then the import options. A change of import options makes the asset post-process its
/// geometry and the renderer drop its copy of the model after every redo and every undo, under
/// the busy cursor; name and material changes need neither.
class EditModel3DAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditModel3DAssetCmd)

public:
    /// `asset` is the asset the project uses, `edited` the dialog's copy holding the new values.
    /// Material i of the copy holds the values of material i of the asset; materials beyond the
    /// shorter list are left alone. std::invalid_argument when either is missing.
    EditModel3DAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Model3DAsset>& asset,
                        const std::shared_ptr<ledra::Model3DAsset>& edited);

    bool ImportOptionsChanged() const { return m_importOptionsChanged; }

    void AfterRedo() override;
    void AfterUndo() override;

private:
    void AddMaterialFields(const std::shared_ptr<ledra::Model3DMaterial>& material,
                           const ledra::Model3DMaterial& edited);
    void AddImportOptionFields(const ledra::Model3DAsset& asset, const ledra::Model3DAsset& edited);
    void RefreshGeometry();

    bool m_importOptionsChanged = false;
};

/// "Edit Composite Shot": the composite shot's settings; when its length or frame rate changes,
/// the layers, current frame, in and out points are retimed to the new rate and length (layers
/// that would start at or after the new end are removed). Keyframes keep their frames.
class EditCompositionAssetCmd : public AssetEditCmd {
    Q_DECLARE_TR_FUNCTIONS(EditCompositionAssetCmd)

public:
    /// Throws std::invalid_argument "The frame rate must be a positive number." (nothing built)
    /// when the shot's rate or the record's is not a positive finite number and the timing
    /// changes, and std::out_of_range when a layer must go but the shot has no cached model.
    EditCompositionAssetCmd(const std::shared_ptr<CommonModel>& model,
                            const std::shared_ptr<ledra::CompositionAsset>& asset, const CompositionAssetInfo& info);

private:
    void AddRetiming(const std::shared_ptr<ledra::CompositionAsset>& asset, double newRate, int newLength);
};

} // namespace kesp::ui::common
