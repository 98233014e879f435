#pragma once

#include "qvtl/QvID.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
class CompositionAsset;
class ImageAsset;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
struct CompositionAssetInfo;
}

namespace kesp::ui::media {

class MediaModel;
class TreeWidgetItem;

/// The bin's shared filing operations. Each creates an asset, files it at the end of `folder`
/// (null: the bin's root) through one "Insert Asset" command and returns it; inside an open
/// transaction the insertion joins it.
namespace MediaCommon {

/// A video or audio file. `mode` 0 loads it in the background afterwards; 1 prepares a file
/// that was just written at once.
std::shared_ptr<ledra::MediaAsset> CreateMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path, int mode);
/// A still image; its size, bits per pixel and alpha come from the file (`ImageAsset::Create`).
std::shared_ptr<ledra::ImageAsset> CreateImageAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path);
/// An image sequence from `first` to `last`; an empty `last` lets the sequence run over the files
/// of `first`'s range that are on disk.
std::shared_ptr<ledra::MediaAsset> CreateImageSequenceAsset(const std::shared_ptr<MediaModel>& model,
                                                            const std::shared_ptr<ledra::BinFolder>& folder,
                                                            const QString& first, const QString& last);

/// A media asset of the video at `videoPath` whose sound comes from the audio file at
/// `audioPath`, `audioOffset` seconds into it (`MediaAsset::MergedAudioOffset`); named after the
/// video with " (Merged)" appended.
std::shared_ptr<ledra::MediaAsset> CreateMergedMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                          const std::shared_ptr<ledra::BinFolder>& folder,
                                                          const QString& videoPath, const QString& audioPath,
                                                          double audioOffset);

/// Whether a file can become an asset: an image whose header an image reader accepts, or media
/// in which the media library finds a video or audio stream. Reads headers only.
bool CanImport(const QString& path, const QStringList& imageFormats);

/// Files `folder` as the last sub-folder of `parent` (null: the bin's root): one "Insert Folder".
void InsertFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& parent,
                  const std::shared_ptr<ledra::BinFolder>& folder);
std::shared_ptr<ledra::BinFolder> CreateFolder(const std::shared_ptr<MediaModel>& model,
                                               const std::shared_ptr<ledra::BinFolder>& parent, const QString& name);
/// Moves `folder` from `sourceParent` into `destinationParent`; throws std::logic_error
/// "folder not found" when the source does not list it.
void MoveFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& sourceParent,
                const std::shared_ptr<ledra::BinFolder>& destinationParent,
                const std::shared_ptr<ledra::BinFolder>& folder);
/// Every asset of `folder` and of its sub-folders, all levels down, folder by folder. Walks
/// with a list of its own, not by recursion.
std::vector<std::shared_ptr<ledra::AbstractAsset>> CollectFolderAssets(const std::shared_ptr<ledra::BinFolder>& folder);
/// Copies of `folders` (each into its own parent) and of `assets` (each into its own folder) as
/// one step "Duplicate Items"; returns the identifiers of everything new.
std::vector<qvtl::QvID> DuplicateItems(const std::shared_ptr<MediaModel>& model,
                                       const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                                       const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets);
/// A copy of `source` with an identifier of its own, filed at the end of `folder`.
std::shared_ptr<ledra::AbstractAsset> CloneAsset(const std::shared_ptr<MediaModel>& model,
                                                 const std::shared_ptr<ledra::BinFolder>& folder,
                                                 const std::shared_ptr<ledra::AbstractAsset>& source, int connect);
/// A copy of `source` and of everything below it, filed at the end of `parent`: each folder's
/// insertion, then copies of its assets, then its sub-folders, in the source's order.
std::shared_ptr<ledra::BinFolder> DuplicateFolder(const std::shared_ptr<MediaModel>& model,
                                                  const std::shared_ptr<ledra::BinFolder>& parent,
                                                  const std::shared_ptr<ledra::BinFolder>& source);

/// Files a composite shot read from a composite-shot file, with the assets that file brought, as
/// one "Import Composite Shot" step. Editable: a folder "Imported from <file name>" holds the shot
/// and a sub-folder "Assets" its assets; otherwise the shot goes to the top level and its assets
/// are hidden. Returns the shot's identifier.
std::vector<qvtl::QvID> InsertImportedCompositeShot(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                                    const std::shared_ptr<ledra::CompositionAsset>& composite,
                                                    bool editable);
/// Imports a composite-shot file, or every composite-shot file of a zip package unpacked into
/// `contentFolder` (those not editable, a font among them reloads the font cache). A file that
/// cannot be read shows the reader's text in a critical box and files nothing; a warning of the
/// reader reaches `widget`'s "DisplayWarning" slot. An editable shot is opened. Returns the
/// identifiers of everything filed.
std::vector<qvtl::QvID> InsertCompositeShotFile(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                const QString& contentFolder, QWidget* widget, bool editable);
/// The folder packages unpack into: the installation's "Objects" folder when it can be written,
/// else the "Objects" folder of the user's own program data.
QString PackageContentFolder();

/// Gives a composite shot that is not filed yet the size, timing, pixel aspect, fog and motion
/// blur of `info` (not its name).
void ApplyCompositionAssetInfo(ledra::CompositionAsset& asset, const common::CompositionAssetInfo& info);
/// A new composite shot of `info` filed at the end of `folder` (null: the bin's root); the
/// insert command is the whole step. Warns when the card cannot hold its frames.
qvtl::QvID InsertCompositionAsset(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                                  const std::shared_ptr<ledra::BinFolder>& folder);
/// A new composite shot of `info` holding `source` as its one layer, from the start, as one
/// step "Make Composite Shot". The layer lasts as long as the source at the shot's rate (the
/// shot's duration for stills, planes and 3D models).
qvtl::QvID MakeCompositeShot(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                             const std::shared_ptr<ledra::BinFolder>& folder,
                             const std::shared_ptr<ledra::AbstractAsset>& source);

/// A new row for a bin folder or an asset, its columns filled: name, id, parent folder, file
/// name, kind, kind key and category (the row's parent id is the object's own parent folder).
TreeWidgetItem* CreateFolderItem(const std::shared_ptr<ledra::BinFolder>& folder);
TreeWidgetItem* CreateAssetItem(const std::shared_ptr<ledra::AbstractAsset>& asset);
/// Whether a row passes the search: folders always; media, images and 3D animations by name or
/// file name; planes, composite shots and 3D models by name; case ignored.
bool MatchesSearch(const QString& text, const TreeWidgetItem& row);

} // namespace MediaCommon

} // namespace kesp::ui::media
