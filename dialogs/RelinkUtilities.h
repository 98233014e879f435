#pragma once

#include "common/RelinkFile.h"

#include <memory>
#include <vector>

class QWidget;

namespace kesp::ledra {
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// Finds the files of a project that went offline, asks for the new place of one, relinks it and
/// then every other offline file that moved the same way. GUI thread.
namespace RelinkUtilities {

/// True as soon as one asset has an offline file (hidden assets included).
bool OfflineAssets(const ledra::AssetList& assets);
/// Appends the offline files of one asset: a media file and its merged audio, an image, an
/// animation, every missing texture of a 3D model. Files of hidden assets under the installed
/// objects folder are skipped.
void CollectOfflineFiles(const std::shared_ptr<ledra::AbstractAsset>& asset, std::vector<RelinkFile>& out);
/// Empties `out`, then collects every asset of the list in order.
void CollectAllOfflineFiles(const ledra::AssetList& assets, std::vector<RelinkFile>& out);
/// Points the entry's file at `path`: through an undoable command for an undoable entry, else at
/// once without an undo step.
void RelinkEntry(CommonModel& model, const RelinkFile& entry, const ledra::MediaPath& path);
/// After one file moved from `oldPath` to `newPath`, relinks the offline files whose paths move
/// the same way (the same folder change) and whose new file exists. Scope 0 does nothing, 1
/// looks at `asset` alone, 2 at every asset of the current project.
void RelinkAsset(int scope, CommonModel& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 const ledra::MediaPath& oldPath, const ledra::MediaPath& newPath);
/// Asks for the entry's new file with a file dialog, relinks it and then the others with
/// `RelinkAsset(scope, ...)`. False when the entry has no path, no file dialog applies to its
/// kind, or the dialog was cancelled (nothing changes then).
bool AskRelinkFile(const RelinkFile& entry, int scope, CommonModel& model, QWidget* parent, bool singleFile);

/// The texture maps in the order they are tested.
const std::vector<unsigned>& TextureKindOrder();

} // namespace RelinkUtilities
} // namespace kesp::ui::common
