#pragma once

#include "qvtl/QvID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;
class QWidget;

namespace kesp::ledra {
class XmlDocument;
class XmlNode;
class AbstractAsset;
class BinFolder;
class CompositionAsset;
class ImageAsset;
class MediaAsset;
class Project;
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

/// Files every animation the files at `paths` hold, file by file, as 3D model animation assets
/// in `folder`, as one step "Insert Assets"; without `keepEmpty` an animation without frames is
/// left out. The identifiers filed, in filing order.
std::vector<qvtl::QvID> InsertModelAnimationAssets(const std::shared_ptr<MediaModel>& model,
                                                   const std::shared_ptr<ledra::BinFolder>& folder,
                                                   const QStringList& paths, bool keepEmpty);

/// Files a composite shot read from a composite-shot file, with the assets that file brought, as
/// one "Import Composite Shot" step. Editable: a folder "Imported from <file name>" holds the shot
/// and a sub-folder "Assets" its assets; otherwise the shot goes to the top level and its assets
/// are hidden. Returns the shot's identifier.
std::vector<qvtl::QvID> InsertImportedCompositeShot(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                                    const std::shared_ptr<ledra::CompositionAsset>& composite,
                                                    bool editable);
/// Files composite shots chosen from another project file with everything they use as one
/// "Import Composite Shot(s)" step: a new top-level folder "Imported from <file name>" takes the
/// shots and, when any asset is not hidden, a sub-folder "Assets" the other assets; hidden ones
/// go in no folder. The layers are connected to their assets once all are in. Returns the shots
/// that have rows, in input order.
std::vector<std::shared_ptr<ledra::CompositionAsset>> InsertImportedCompositeShots(
    const std::shared_ptr<MediaModel>& model, const QString& path,
    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets);
/// Imports a composite-shot file, or every composite-shot file of a zip package unpacked into
/// `contentFolder` (those not editable, a font among them reloads the font cache). A file that
/// cannot be read shows the reader's text in a critical box and files nothing; a warning of the
/// reader reaches `widget`'s "DisplayWarning" slot. An editable shot is opened. Returns the
/// identifiers of everything filed.
std::vector<qvtl::QvID> InsertCompositeShotFile(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                const QString& contentFolder, QWidget* widget, bool editable);
/// Makes every visual clip, audio clip and asset layer that uses the asset `replacedId` use the
/// asset `replacementId` instead, as one step "Replace Asset": a clip whose new asset lacks its
/// kind of content (pictures for a visual clip, sound for an audio clip) goes. A layer of a
/// composite shot that the replacement is, or holds at any depth, is left as it is, since the
/// shot would show itself. Nothing to replace leaves no step.
void ReplaceAsset(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& replacementId,
                  const qvtl::QvID& replacedId);

/// The MIME type of the bin's drags and clipboard data: "application/kesp-media-tree-" and the
/// application's version, so editors of other versions do not take each other's data.
QString MediaTreeFormat();
/// The clipboard form of bin items: under a root "MediaData", "MediaAssets" holds each asset's own
/// element (first `assets` that lie in no folder of `folders`, then each folder's subtree, its
/// sub-folders depth first before its own assets), then "MediaFolders" one "BinFolder" element
/// per folder of `folders`:
///   <MediaData><MediaAssets><SolidAsset .../>...</MediaAssets>
///              <MediaFolders><BinFolder .../>...</MediaFolders></MediaData>
/// Empty (no document at all) when both lists are empty.
QByteArray WriteCopyPayload(const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                            const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets);
/// True when the clipboard form carries at least one folder; a drag's reference form never does.
bool PayloadHasFolderCopies(const QByteArray& payload);
/// The drag form of bin items names them by identifier only (folders before assets at every
/// level, both lists always written):
///   <MediaData><Folders><BinFolder ID=".."><Folders>..</Folders><Assets>..</Assets></BinFolder>
///              </Folders><Assets><Asset Type="0" ID=".."/>..</Assets></MediaData>
/// "Type" is 0 media, 1 image, 2 plane, 3 composite shot, 4 3D model, 5 3D model animation.
void WriteAssetReference(ledra::XmlDocument& document, ledra::XmlNode& parent,
                         const std::shared_ptr<ledra::AbstractAsset>& asset);
/// A "BinFolder" element naming `folder`, its whole subtree and every asset filed in it. Walks
/// with a list of its own, not by recursion.
void WriteFolderReference(ledra::XmlDocument& document, ledra::XmlNode& parent,
                          const std::shared_ptr<ledra::BinFolder>& folder);
/// The drag form of `folders` and of those `assets` that lie in none of them.
QByteArray WriteReferencePayload(const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                                 const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets);
/// Appends the identifier of every "BinFolder" under `folders`, nested ones included. Throws
/// `XmlParseException` 6 "Expected:ID" for an entry without one and std::runtime_error for an
/// identifier that does not parse.
void CollectPayloadFolderIds(const ledra::XmlNode& folders, QList<qvtl::QvID>& ids);
/// Whether the drag names the folder `folderId` or a folder that holds it: such a drag must not
/// land on that folder's row. False for data that is no drag payload; never throws.
bool PayloadContainsFolder(const qvtl::QvID& folderId, const QMimeData* mime);
/// Whether the suffix of one of the drag's local files is in `formats` (case aside).
bool HasMediaFile(const QMimeData* mime, const QStringList& formats);
/// Whether the drag is one asset that may replace the asset `target` (whose row kind is
/// `targetKind`): media, images and planes replace each other; composite shots, 3D models and 3D
/// animations only their own kind; no folders, not the target itself. Sets `source` on success.
/// False for data that is no drag payload; never throws.
bool ReplacementAssetFromPayload(const qvtl::QvID& target, int targetKind, const QMimeData* mime, qvtl::QvID& source);
/// True when some entry of the drag payload does not lie in `target` (null: the bin's root).
bool PayloadMovesAnything(const std::shared_ptr<MediaModel>& model, const ledra::XmlDocument& document,
                          const std::shared_ptr<ledra::BinFolder>& target);
/// Moves (or with `copy` copies) the bin items of a drag into `target` (null: the bin's root),
/// first into a new folder "New Folder" with `intoNewFolder`, as one step "Drop Items". Every
/// entry is read and resolved before anything changes: an entry without "ID" or with one that
/// does not parse throws and changes nothing; entries the project does not hold are skipped, and
/// so is a folder that would land inside itself. A move that leaves everything where it is makes
/// no step. Moved assets go to the front of the target's assets. Appends the identifiers of the
/// copies to `ids` and returns the new folder's identifier (null without one).
qvtl::QvID DropTreeItems(const std::shared_ptr<MediaModel>& model, const QMimeData* mime,
                         const std::shared_ptr<ledra::BinFolder>& target, bool intoNewFolder, bool copy,
                         std::vector<qvtl::QvID>& ids);
/// Imports the files of a drag (their URLs) whose suffix is a supported media format into
/// `target`, first into a new folder "New Folder" with `intoNewFolder`, as one step "Drop Items";
/// image frames become sequences only by the remembered answer, nobody is asked. `parent` is the
/// bin's tree. Appends the new assets' identifiers; returns the new folder's (null without one).
qvtl::QvID DropFiles(const std::shared_ptr<MediaModel>& model, const QMimeData* mime,
                     const std::shared_ptr<ledra::BinFolder>& target, bool intoNewFolder, std::vector<qvtl::QvID>& ids,
                     QWidget* parent);
/// Files one file into `folder` by its suffix: composite-shot files with what they bring, image
/// frames of a group of `groups` as one sequence (from its first member; the others give
/// nothing), other images as images, the rest as media. Returns the new identifiers.
std::vector<qvtl::QvID> ImportFile(const std::shared_ptr<MediaModel>& model,
                                   const std::shared_ptr<ledra::BinFolder>& folder, const QString& path,
                                   const std::vector<QStringList>& groups, QWidget* parent);
/// Asks the document's proxy manager for proxies of the audio/video assets among `ids`, unless
/// the proxy quality preference is 0.
void RequestProxies(const std::shared_ptr<MediaModel>& model, const std::vector<qvtl::QvID>& ids);

/// The MIME type of the trimmer's asset drags: "application/kesp-media-trimmer-" and the
/// application's version.
QString TrimmerFormat();
/// The trimmer's drag payload: a root "Asset" with "ID", "UseVideo" and "UseAudio" ("1"/"0").
QByteArray TrimmerMimeData(const qvtl::QvID& assetId, bool useVideo, bool useAudio);
/// The assets a drag names: of a bin drag every "Asset" entry at any depth in document order (a
/// dragged folder stands for its subtree, sub-folders first), else the trimmer's one asset.
/// Throws std::runtime_error "Asset not found." for an identifier the project does not hold, and
/// the payload errors for an entry without "ID" or one that does not parse. Walks with a list of
/// its own, not by recursion.
std::vector<std::shared_ptr<ledra::AbstractAsset>> ReadDraggedAssets(const ledra::Project& project,
                                                                     const QMimeData* mime);
/// The same for a payload of either format.
std::vector<std::shared_ptr<ledra::AbstractAsset>> ReadDraggedAssets(const ledra::Project& project,
                                                                     const QByteArray& payload);

/// Rebuilds the assets and folders of a clipboard payload under `targetFolder` (null: the bin's
/// root) as one step "Paste Item(s)" and returns the identifiers of everything filed, in filing
/// order. Composite shots and folders always get identifiers of their own, and so does an asset
/// the project holds already; any other asset keeps its identifier. Text that is no XML, or names
/// nothing, files nothing. Every object is built before anything is filed: an error of the
/// data-model library passes to the caller and nothing is filed.
std::vector<qvtl::QvID> PasteMediaData(const std::shared_ptr<MediaModel>& model, const QByteArray& payload,
                                       const std::shared_ptr<ledra::BinFolder>& targetFolder);

/// The folder packages unpack into: the installation's "Objects" folder when it can be written,
/// else the "Objects" folder of the user's own program data.
QString PackageContentFolder();

/// Gives a composite shot the size, frame rate, pixel aspect, fog and motion blur of `info`, and
/// the sound rate of the project's editing sequence. Each side is bounded by the renderer's
/// largest frame and is at least 1. The shot's name and length stay as they are.
void ApplyCompositionAssetInfo(const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::CompositionAsset>& asset,
                               common::CompositionAssetInfo info);
/// A new composite shot of `info` filed at the end of `folder` (null: the bin's root); the
/// insert command is the whole step. Warns when the card cannot hold its frames.
qvtl::QvID InsertCompositionAsset(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                                  const std::shared_ptr<ledra::BinFolder>& folder);
/// A new composite shot of `info` holding `source` as its one layer, from the start, as one
/// step "Make Composite Shot". The layer lasts as long as the source at the shot's rate (the
/// shot's duration for stills, planes and 3D models).
/// With a trim range (the trimmer's in and out frames) the layer shows only that range of the
/// source and the shot lasts as long.
struct TrimRange {
    int in = -1;
    int out = -1;
    bool IsSet() const { return in >= 0 && out >= in; }
};
qvtl::QvID MakeCompositeShot(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                             const std::shared_ptr<ledra::BinFolder>& folder,
                             const std::shared_ptr<ledra::AbstractAsset>& source, TrimRange trim = {});

/// One composite shot per asset, made from the editing sequence's settings as
/// `AssetInsertUtilities::AudioVideoSettingsForAsset` makes it (a 3D model's with a camera
/// above its layer), all registered as one step "Make Composite Shots"; with `trimmer` a media
/// asset's shot spans the trimmer's in to out point. Returns the new shots in the order of
/// `assets`; an asset that gives no shot is passed over.
std::vector<std::shared_ptr<ledra::CompositionAsset>> MakeCompositeShots(
    const std::shared_ptr<MediaModel>& model, const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
    bool trimmer);

/// A new row for a bin folder or an asset, its columns filled: name, id, parent folder, file
/// name, kind, kind key and category (the row's parent id is the object's own parent folder).
TreeWidgetItem* CreateFolderItem(const std::shared_ptr<ledra::BinFolder>& folder);
TreeWidgetItem* CreateAssetItem(const std::shared_ptr<ledra::AbstractAsset>& asset);
/// Whether a row passes the search: folders always; media, images and 3D animations by name or
/// file name; planes, composite shots and 3D models by name; case ignored.
bool MatchesSearch(const QString& text, const TreeWidgetItem& row);

} // namespace MediaCommon

} // namespace kesp::ui::media
