#pragma once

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
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The shape of the asset edit commands: one undo step whose children (one field change each,
/// built by the constructor for every setting that differs from the asset's) do all the work;
/// redo runs them in order, undo in reverse. A record equal to the asset makes no children.
class AssetEditCmd : public CommonModelCmd {
public:
    ~AssetEditCmd() override;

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
