#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AudioVideoSettings;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

/// One dropped asset as a drop target would insert it.
struct MediaDropItem {
    std::shared_ptr<ledra::AbstractAsset> asset;
    /// Length in frames at the target's frame rate.
    int length = 0;
    /// Trimmer drags: the first frame of the trimmed range in target frames; otherwise 0.
    int startOffset = 0;
    bool useVideo = false;
    bool useAudio = false;
};

/// Reading bin and trimmer drags and turning their assets into what a drop inserts.
namespace AssetInsertUtilities {

/// Appends the project asset of every "Asset" element of a media-tree or trimmer payload, at any
/// depth, in document order. std::runtime_error "Asset not found." for an identifier the project
/// does not hold (and the payload's own errors for an entry without a readable "ID"); bytes that
/// are no XML append nothing.
void ReadMediaTreeAssets(const std::shared_ptr<ledra::Project>& project, const QByteArray& payload,
                         QList<std::shared_ptr<ledra::AbstractAsset>>& assets);
/// The video and audio switches of a trimmer payload whose root names `first`; the outs are left
/// as they are otherwise, and for each attribute that is absent.
void ReadTrimmerFlags(const QByteArray& payload, const std::shared_ptr<ledra::AbstractAsset>& first, bool& useVideo,
                      bool& useAudio);
/// Appends one item per asset that can be inserted into `target` (null: no composite shot) at
/// `frameRate`, as `AssetUtilities::PlaceAssets` places them (a trimmer drag: the trimmed range,
/// its first frame the item's start offset); offline assets, a shot that would hold itself and
/// items of length 0 are left out. True when it appended any.
bool BuildMediaDropItems(bool fromTrimmer, const std::shared_ptr<ledra::CompositionAsset>& target, double frameRate,
                         const ledra::Project& project, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                         QList<std::shared_ptr<MediaDropItem>>& items);

/// A new composite shot made around `asset`, holding it as its one layer from the start (a 3D
/// model layer with the model's first instance for a 3D model), not yet in the project; null
/// for a 3D model animation, an unknown kind or a size the renderer cannot hold. It starts from
/// `defaults`, takes the asset's size (the defaults' when it has none) fitted to the largest
/// texture, the preferred length, and by kind: a clip's pixel aspect, its rate kept within
/// 1..100 and its length at that rate (1 frame up to ten hours); an image's or plane's pixel
/// aspect; a composite shot's aspect, rate, length, sample rate, fog and motion blur. With
/// `useTrimmerRange` a clip's shot spans the trimmer's in to out point, its layer starting at
/// the in point of the source.
std::shared_ptr<ledra::CompositionAsset> AudioVideoSettingsForAsset(const ledra::AudioVideoSettings& defaults,
                                                                    const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                                    bool useTrimmerRange);

} // namespace AssetInsertUtilities

} // namespace kesp::ui::common

/// A drop preview holds a copy of each dragged entry.
Q_DECLARE_METATYPE(kesp::ui::common::MediaDropItem)
