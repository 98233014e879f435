#pragma once

#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractAssetInstance;
class AssetList;
class BinFolder;
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

class CommonModel;

/// Keeps the instance lists of the project's assets in step with the layers and clips that use
/// them.
class AssetUtilities {
public:
    /// One asset to place into a composite shot or the editing sequence.
    struct AssetPlacement {
        std::shared_ptr<ledra::AbstractAsset> asset;
        /// Frames at the target's rate.
        int length = 0;
        /// The first frame of the asset to use, at the target's rate.
        int sourceInPoint = 0;
        bool useVideo = false;
        bool useAudio = false;
    };

    /// The asset's own frame rate: a composite shot's, an animation's, media's; 0 for the other
    /// kinds and for media with neither video nor audio.
    static double AssetFrameRate(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// The asset's length in frames at `rate` (the whole duration, a partial frame counting as
    /// one); 0 where `AssetFrameRate` is 0.
    static int AssetFrameCount(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate);
    /// The length at `rate` of a new clip made from the asset: the trimmer range of media, the
    /// default image length for still images and planes, 0 for the rest.
    static int DefaultClipLength(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate);
    /// The first source frame at `rate` of a new clip made from media (the trimmer's in point); 0
    /// for the rest.
    static int DefaultClipInPoint(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate);
    /// Whether placing the asset `assetID` into the composite shot `targetID` would nest that
    /// composite shot in itself, at any depth.
    static bool CompositionContains(const ledra::AssetList* assets, const qvtl::QvID& targetID,
                                    const qvtl::QvID& assetID);
    /// The frames of the sequence that hold clips, clamped to its length. Without clips: 0 and
    /// the length, and false.
    static bool SequenceContentRange(const std::shared_ptr<ledra::EditorSequence>& sequence, int& first, int& last);
    /// The frames of the composite shot that hold layers, clamped to its length and never empty;
    /// false when it has no layers.
    static bool CompositionContentRange(const std::shared_ptr<ledra::CompositionAsset>& composition, int& first,
                                        int& last);
    /// The placements of `toPlace` into `target` (null: the editing sequence) at `rate`; offline
    /// assets and those that cannot go there are left out. True when `out` holds any entry.
    static bool PlaceAssets(bool useTrimmerRange, const std::shared_ptr<ledra::CompositionAsset>& target, double rate,
                            const ledra::AssetList* assets, const QList<std::shared_ptr<ledra::AbstractAsset>>& toPlace,
                            QList<AssetPlacement>& out);

    /// Appends the instance to the instance list of the asset it uses. An asset that is not in
    /// `assets` (an asset not yet in the project) is left alone. Throws std::logic_error "The
    /// asset instance to insert is already in the asset's instance list." when it is there.
    static void AddAssetInstance(const ledra::AssetList& assets,
                                 const std::shared_ptr<ledra::AbstractAssetInstance>& instance);
    /// Takes the instance out of that list; an asset not in `assets` is left alone. Throws std::logic_error "The asset
    /// instance to remove is not in the asset's instance list." when the asset does not list it.
    static void RemoveAssetInstance(const ledra::AssetList& assets,
                                    const std::shared_ptr<ledra::AbstractAssetInstance>& instance);

    /// Brings a new asset into the project: a media asset is first prepared by the document's
    /// media handler (`mediaMode` 0 loads it, 1 attaches its caches to an open asset, any other
    /// value prepares nothing), then one "Insert Asset" command appends it to `folder` (null: the
    /// project's root bin folder). Inside an open transaction the insertion joins it. Undo takes
    /// the asset out again but leaves its media prepared.
    static void RegisterAsset(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::BinFolder>& folder,
                              const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode, int nestedAssets);
};

} // namespace kesp::ui::common
