#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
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
/// Whether `from` is the shot `target` or shows it through its asset layers, at any depth (each
/// shot visited once, without recursion).
bool ContainsComposition(const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& from,
                         const qvtl::QvID& target);
/// Appends one item per asset that can be inserted into `target` (null: no composite shot) at
/// `frameRate`: media at their stream's length (a trimmer drag at the trimmed range: start
/// ceil(in / stream rate x rate), length (out - in + 1) x rate / stream rate, at least 1);
/// composite shots at their frame count, but not the target nor one that shows it; 3D model
/// animations at their frame count, only with a target; other assets at the target's frame count
/// (the default image length without one). Offline assets and items of length 0 are left out.
/// True when it appended any.
bool BuildMediaDropItems(bool fromTrimmer, const std::shared_ptr<ledra::CompositionAsset>& target, double frameRate,
                         const ledra::Project& project, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                         QList<std::shared_ptr<MediaDropItem>>& items);

} // namespace AssetInsertUtilities

} // namespace kesp::ui::common
