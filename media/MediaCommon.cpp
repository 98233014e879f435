/*
 * Carries out the media bin's operations on a project: it turns files into assets, files, copies,
 * moves and replaces them, builds composite shots, and writes and reads the XML that drags and the
 * clipboard carry. Changes reach the bin through commands pushed on the model or through
 * AssetUtilities::RegisterAsset, and operations of several steps open a CommandTransaction around
 * them. Drag payloads name items by identifier and are looked up in the open project, while copy
 * payloads hold the serialized assets and folders themselves. Dropping and pasting bin items
 * resolve or build every object before the transaction opens, so a damaged payload leaves the bin
 * as it was. In the filing calls a null folder stands for the bin's root. Folder trees and nested
 * shots are walked with explicit lists instead of recursion, so depth costs no stack.
 */
#include "media/MediaCommon.h"

#include "commands/InsertLayerCmd.h"
#include "commands/NewLayers.h"
#include "common/AssetInfo.h"
#include "common/CommonModel.h"
#include "common/MimeFormat.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LayerAssetInstance.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "media/AssetEditing.h"
#include "media/AssetInsertUtilities.h"

#include "commands/ClipCommands.h"
#include "commands/ConnectAssetInstancesCmd.h"
#include "commands/InsertFolderCmd.h"
#include "commands/MoveAssetCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/ReplaceLayerAssetCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/KespSignals.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "common/application/ContentInstaller.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlWalk.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "platform/KnownFolders.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/CompositeShotImport.h"
#include "projectio/ImageSequenceHelper.h"
#include "projectio/KespFileFilter.h"
#include "projectio/ProjectPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::media::MediaCommon {

namespace {

// Fixes the last argument of RegisterAsset to 0. Code that needs 1 there, such as
// CreateMergedMediaAsset or InsertCompositionAsset, calls RegisterAsset directly.
void Register(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& folder,
              const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode)
{
    common::AssetUtilities::RegisterAsset(model, folder, asset, mediaMode, 0);
}

} // namespace

// `mode` does two jobs: it is handed on to RegisterAsset as the media mode, and the value 1 also
// makes the asset reopen its file at once. ImportFile passes 0, so an imported file is not
// reopened here.
std::shared_ptr<ledra::MediaAsset> CreateMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path, int mode)
{
    // The path is made absolute first, so the asset does not depend on what the working directory
    // is later.
    auto asset = ledra::MediaAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString());
    if (const auto project = model->CurrentProject()) {
        // The manager is attached before the reload and before the asset is filed, so both already
        // work on an asset that knows its media manager. Without an open project neither happens
        // and the bare asset is filed.
        asset->SetMediaManager(project->MediaManager());
        // A file that was just written is opened at once, so its facts are there on return.
        if (mode == 1)
            asset->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    }
    Register(model, folder, asset, mode);
    return asset;
}

// Builds one asset from two files: it is created from the video, then the sound file is linked in
// with its offset. All of this is set before the asset is registered, so whatever follows the bin
// sees the finished asset and its final name.
std::shared_ptr<ledra::MediaAsset> CreateMergedMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                          const std::shared_ptr<ledra::BinFolder>& folder,
                                                          const QString& videoPath, const QString& audioPath,
                                                          double audioOffset)
{
    auto asset = ledra::MediaAsset::Create(QFileInfo(videoPath).absoluteFilePath().toStdWString());
    asset->RelinkMergedAudio(QFileInfo(audioPath).absoluteFilePath().toStdWString());
    asset->SetMergedAudioOffset(audioOffset);
    // Extends the name that Create gave, so it has to come after Create. The suffix is translated
    // at this moment and becomes part of the stored name, which therefore stays in the language
    // that was active.
    asset->SetName(asset->Name() + QCoreApplication::translate("MediaCommon", " (Merged)").toStdWString());
    if (const auto project = model->CurrentProject())
        asset->SetMediaManager(project->MediaManager());
    // Unlike the plain file imports, this passes 1 as the last argument, the position CloneAsset
    // calls `connect`.
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    return asset;
}

// An image gets no media manager and goes in with media mode -1, where video and sound use 0 or 1.
std::shared_ptr<ledra::ImageAsset> CreateImageAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path)
{
    auto asset = ledra::ImageAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString());
    Register(model, folder, asset, -1);
    return asset;
}

// An empty `last` means that only the first frame is known. ImportFile calls it that way for a
// group of one file, and with both ends for a longer group.
std::shared_ptr<ledra::MediaAsset> CreateImageSequenceAsset(const std::shared_ptr<MediaModel>& model,
                                                            const std::shared_ptr<ledra::BinFolder>& folder,
                                                            const QString& first, const QString& last)
{
    const QString firstPath = QFileInfo(first).absoluteFilePath();
    // An empty `last` is passed on as empty: QFileInfo defines no absolute path for an empty one,
    // and the creating calls would otherwise get a path that looks real.
    const QString lastPath = last.isEmpty() ? QString() : QFileInfo(last).absoluteFilePath();
    const auto project = model->CurrentProject();
    std::shared_ptr<ledra::MediaAsset> asset;
    if (project && project->MediaManager()) {
        // The frames play at the editing sequence's rate.
        const double rate = project->Sequence() ? project->Sequence()->Settings().FrameRate() : 0.0;
        // With a project but no editing sequence, the rate handed over here is 0.0.
        asset = project->MediaManager()->CreateImageSequence(firstPath.toStdWString(), lastPath.toStdWString(), rate);
    } else {
        // Without a project or its media manager the sequence is built straight from its two
        // paths, and no frame rate is given to it.
        asset = ledra::MediaAsset::Create(firstPath.toStdWString(), lastPath.toStdWString());
    }
    Register(model, folder, asset, 0);
    return asset;
}

// Decides in two steps: the suffix says which reader to ask, and the reader then looks at the file
// itself. A file with an image suffix is judged as an image alone and never falls through to the
// media probe.
bool CanImport(const QString& path, const QStringList& imageFormats)
{
    const QFileInfo info(path);
    // Folders and missing or unreadable files end here, before a reader opens anything.
    if (!info.isFile() || !info.isReadable())
        return false;
    if (imageFormats.contains(info.suffix(), Qt::CaseInsensitive)) {
        // The reader examines the file's content, so a text file renamed to .png is refused
        // although its suffix is in the list.
        QImageReader reader(path);
        return reader.canRead();
    }
    const auto probe = tso::media::QvMediaProbe::Probe(path);
    // A container that opens but has neither a video nor an audio stream counts as not importable.
    return probe.opened && (probe.HasVideo() || probe.HasAudio());
}

// Appends `folder` behind the sub-folders already there: with three of them it gets index 3. A
// null `parent` means the root, and in that case a project has to be open, because the root is
// taken from it.
void InsertFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& parent,
                  const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto project = model->CurrentProject();
    const auto& into = parent ? parent : project->Bin();
    // The command receives `parent` as it came, null for the root included; `into` serves to count
    // the existing sub-folders.
    common::CommonModel::Push(model, new common::InsertFolderCmd(model, folder, parent, into->Folders().size()));
}

// Returns the very folder object given to the command, so callers can file into it straight away,
// as InsertImportedCompositeShot does with its "Assets" folder.
std::shared_ptr<ledra::BinFolder> CreateFolder(const std::shared_ptr<MediaModel>& model,
                                               const std::shared_ptr<ledra::BinFolder>& parent, const QString& name)
{
    auto folder = ledra::BinFolder::Create(name.toStdWString());
    InsertFolder(model, parent, folder);
    return folder;
}

// Finds the position `folder` has now in its source folder, since the move command is given that
// index; for the third sub-folder it is 2. Null stands for the root on both sides. It does not
// check whether the destination lies inside `folder`: DropFolderEntries asks HoldsFolder before it
// calls.
void MoveFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& sourceParent,
                const std::shared_ptr<ledra::BinFolder>& destinationParent,
                const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto& from = sourceParent ? sourceParent : model->CurrentProject()->Bin();
    const auto& folders = from->Folders();
    const auto it = std::find(folders.begin(), folders.end(), folder);
    // Thrown before anything is pushed, so a wrong source folder changes nothing.
    if (it == folders.end())
        throw std::logic_error("folder not found");
    common::CommonModel::Push(model,
                              new common::MoveFolderCmd(model, folder, sourceParent,
                                                        static_cast<std::size_t>(it - folders.begin()),
                                                        destinationParent));
}

// Makes a copy through the project's media backend and files it, so a project has to be open.
// `connect` goes unchanged to RegisterAsset; the callers here pass 1. It opens no transaction,
// which lets DuplicateFolder run it many times inside its caller's.
std::shared_ptr<ledra::AbstractAsset> CloneAsset(const std::shared_ptr<MediaModel>& model,
                                                 const std::shared_ptr<ledra::BinFolder>& folder,
                                                 const std::shared_ptr<ledra::AbstractAsset>& source, int connect)
{
    auto clone = source->Copy(model->CurrentProject()->MediaBackend(), 0);
    common::AssetUtilities::RegisterAsset(model, folder, clone, 0, connect);
    return clone;
}

// Opens no transaction of its own: DuplicateItems and DropTreeItems hold one around it, so the
// many folder and asset steps belong together. Returns the copy of `source` itself, the top of the
// new tree.
std::shared_ptr<ledra::BinFolder> DuplicateFolder(const std::shared_ptr<MediaModel>& model,
                                                  const std::shared_ptr<ledra::BinFolder>& parent,
                                                  const std::shared_ptr<ledra::BinFolder>& source)
{
    // Folder by folder from a list rather than by recursion, so a deep bin costs no stack; the
    // list is worked from its end, sub-folders pushed in reverse, which keeps the source's order.
    const auto copyOf = [](const std::shared_ptr<ledra::BinFolder>& folder) {
        // The callback supplies no asset and ClearFolders drops the sub-folders, so the copy
        // starts empty. Assets and sub-folders are then added one by one through the model, as for
        // any other insertion.
        auto copy = ledra::BinFolder::Copy(folder, 0, [](const std::shared_ptr<ledra::AbstractAsset>&) {
            return std::shared_ptr<ledra::AbstractAsset>();
        });
        copy->ClearFolders();
        return copy;
    };
    std::shared_ptr<ledra::BinFolder> result;
    // Each entry pairs the folder to file into, null for the root, with the original still to be
    // copied.
    std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, std::shared_ptr<ledra::BinFolder>>> pending{
        {parent, source}};
    while (!pending.empty()) {
        // Taken by value, because pop_back destroys the entry on the next line.
        const auto [into, original] = pending.back();
        pending.pop_back();
        auto copy = copyOf(original);
        // The folder goes into the bin before its assets are cloned, so each clone is registered
        // in a folder that is already part of the tree.
        InsertFolder(model, into, copy);
        // The first folder worked is `source`, so the first copy made is the one to return; later
        // rounds leave it alone.
        if (!result)
            result = copy;
        for (const auto& asset : original->Assets())
            CloneAsset(model, copy, asset, 1);
        const auto& folders = original->Folders();
        // For a source holding B then C, C is pushed first and B is popped first. As InsertFolder
        // appends, B lands at index 0 and C at index 1, as in the source.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pending.emplace_back(copy, *it);
    }
    return result;
}

namespace {

// Fixes the translation context to "MediaCommon". Text kept under another context, such as the
// clip transaction in ReplaceAsset, has to call translate itself.
QString Tr(const char* text) { return QCoreApplication::translate("MediaCommon", text); }

/// Sets the bin tree's auto-expansion back however the filing of an asset ends.
class AutoExpandOff {
public:
    // Works by scope: expansion is off from here until the guard leaves its block, by an exception
    // as well. The guard keeps a reference, so the model has to outlive it.
    explicit AutoExpandOff(MediaModel& model)
        : m_model(model)
    {
        m_model.SetAutoExpand(false);
    }
    // Switches expansion on outright instead of restoring an earlier value. Guards must therefore
    // not be nested: the end of the inner one would turn expansion on while the outer one is still
    // alive.
    ~AutoExpandOff() { m_model.SetAutoExpand(true); }
    // A copy's destructor would turn expansion back on too early, so copying is ruled out.
    AutoExpandOff(const AutoExpandOff&) = delete;
    AutoExpandOff& operator=(const AutoExpandOff&) = delete;

private:
    MediaModel& m_model;
};

// Goes by the content and not by the suffix, so a package is recognised whatever its name.
bool IsZipFile(const QString& path)
{
    QFile file(path);
    // Compares the first four bytes with the signature that opens a ZIP entry. A file that cannot
    // be opened or is shorter than four bytes gives false, and InsertCompositeShotFile then reads
    // it as a plain shot document.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

// The returned identifiers follow the order of `paths` and, within a file, the order in which
// CreateAll lists its animations. Animations that are skipped leave no entry, so the result may be
// shorter or longer than `paths`.
std::vector<qvtl::QvID> InsertModelAnimationAssets(const std::shared_ptr<MediaModel>& model,
                                                   const std::shared_ptr<ledra::BinFolder>& folder,
                                                   const QStringList& paths, bool keepEmpty)
{
    std::vector<qvtl::QvID> ids;
    if (!model)
        return ids;
    common::CommandTransaction transaction(model, QCoreApplication::translate("MediaCommon", "Insert Assets"));
    for (const QString& path : paths) {
        // Read once for all its animations: a file of many takes is not parsed once a take.
        for (const auto& animation :
             ledra::Model3DAnimationAsset::CreateAll(QDir::toNativeSeparators(path).toStdWString())) {
            // An animation without frames is filed only when the caller asks for it with
            // `keepEmpty`.
            if (keepEmpty || animation->FrameCount() > 0) {
                common::AssetUtilities::RegisterAsset(model, folder, animation, 0, 1);
                ids.push_back(animation->ID());
            }
        }
    }
    return ids;
}

std::vector<qvtl::QvID> InsertImportedCompositeShot(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                                    const std::shared_ptr<ledra::CompositionAsset>& composite,
                                                    bool editable)
{
    common::CommandTransaction transaction(model, Tr("Import Composite Shot"));
    std::shared_ptr<ledra::BinFolder> shotFolder;
    if (editable)
        shotFolder = CreateFolder(model, nullptr, Tr("Imported from %1").arg(QFileInfo(path).fileName()));
    if (!assets.empty()) {
        const auto assetFolder = editable ? CreateFolder(model, shotFolder, Tr("Assets")) : nullptr;
        for (const auto& asset : assets) {
            // Hidden before it is registered, so the asset does not first turn up in the bin as a
            // visible row.
            if (!editable)
                asset->SetHidden(true);
            // Lives for one round of the loop, so expansion is on again before the shot itself is
            // registered below.
            const AutoExpandOff quiet(*model);
            common::AssetUtilities::RegisterAsset(model, assetFolder, asset, 1, 1);
        }
    }
    // Set before the shot is filed, so it enters the bin with its final state. The assets are in
    // by then, and the shot's registration with 1 can find them.
    composite->Template().SetEditable(editable);
    common::AssetUtilities::RegisterAsset(model, shotFolder, composite, 0, 1);
    // Names the shot alone. Callers that select or process the result do not get the assets that
    // came with it.
    return {composite->ID()};
}

std::vector<std::shared_ptr<ledra::CompositionAsset>> InsertImportedCompositeShots(
    const std::shared_ptr<MediaModel>& model, const QString& path,
    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    common::CommandTransaction transaction(model, Tr("Import Composite Shot(s)"));
    const auto from = CreateFolder(model, nullptr, Tr("Imported from %1").arg(QFileInfo(path).fileName()));
    std::shared_ptr<ledra::BinFolder> assetFolder;
    std::vector<std::shared_ptr<ledra::CompositionAsset>> result;
    // Collects hidden shots as well as visible ones, since both need their layers connected,
    // whereas `result` takes the visible ones.
    std::vector<qvtl::QvID> shots;
    for (const auto& asset : assets) {
        if (asset->Type() == ledra::AssetType_Composition) {
            // The layers find their assets once every asset is in (below).
            common::AssetUtilities::RegisterAsset(model, asset->IsHidden() ? nullptr : from, asset, 0, 0);
            shots.push_back(asset->ID());
            if (!asset->IsHidden())
                result.push_back(std::static_pointer_cast<ledra::CompositionAsset>(asset));
            continue;
        }
        // The "Assets" folder is created when the first visible asset needs it, so a list of shots
        // or hidden assets alone leaves no empty folder.
        if (!asset->IsHidden() && !assetFolder)
            assetFolder = CreateFolder(model, from, Tr("Assets"));
        const AutoExpandOff quiet(*model);
        common::AssetUtilities::RegisterAsset(model, asset->IsHidden() ? nullptr : assetFolder, asset, 1, 1);
    }
    // Has to stay after the loop: before it, layers could refer to assets that are not filed yet.
    common::CommonModel::Push(model, new common::ConnectAssetInstancesCmd(model, shots));
    return result;
}

// Handles two kinds of input. A package is unpacked and each shot found in it goes through this
// function again; anything else is read as one shot. The model and its document must exist, as
// both are used without a check. Failures are shown in a message box and return no identifiers.
std::vector<qvtl::QvID> InsertCompositeShotFile(const std::shared_ptr<MediaModel>& model, const QString& path,
                                                const QString& contentFolder, QWidget* widget, bool editable)
{
    const auto document = model->Document();
    const int edition = document->ProductEdition();
    std::vector<qvtl::QvID> result;
    if (IsZipFile(path)) {
        bool font = false;
        std::vector<QString> unpacked;
        QString errorText;
        // When unpacking fails the function ends here, before the font reload and before any shot
        // from the package is filed.
        if (!common::ContentInstaller::Extract(path, contentFolder, widget, &font, &unpacked, &errorText)) {
            QMessageBox::critical(widget ? widget->window() : nullptr, QString(), errorText, QMessageBox::Ok);
            return result;
        }
        // Done before the shots are read, so text in them can already use the fonts the package
        // brought. The signal lets other parts of the program follow the reloaded cache.
        if (font) {
            if (!document->FontCache())
                document->CreateFontCache();
            document->FontCache()->Reload();
            if (const auto& hub = document->Signals())
                emit hub->FontCacheReloaded();
        }
        const QStringList formats = KespFileFilter::CompositeShotFormats(edition);
        for (const QString& file : unpacked) {
            // A package may also hold pictures, models or fonts; they are unpacked but not filed
            // here. From two shots and a picture, the two shots are read.
            if (!formats.contains(QFileInfo(file).suffix(), Qt::CaseInsensitive))
                continue;
            // Shots from a package are inserted as not editable, whatever the caller passed. Their
            // assets are therefore hidden and no shot is opened. The list is joined because an
            // entry can itself be a package holding several shots.
            const auto ids = InsertCompositeShotFile(model, file, contentFolder, widget, false);
            result.insert(result.end(), ids.begin(), ids.end());
        }
        return result;
    }

    std::shared_ptr<ledra::CompositionAsset> composite;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    QString errorText;
    QString warningText;
    const bool read = common::ProjectIO::ImportCompositeShot(path, document, composite, assets, errorText, warningText);
    // Sent by name through the event queue, so it appears after this function has returned, and
    // the widget needs an invokable DisplayWarning that takes a QString. The test is for a null
    // string, so text that is empty but not null is sent as well.
    if (!warningText.isNull() && widget)
        QMetaObject::invokeMethod(widget, "DisplayWarning", Qt::QueuedConnection, Q_ARG(QString, warningText));
    // A file that reads without an error but yields no shot is treated as a failure too.
    if (!read || !composite) {
        QMessageBox::critical(widget ? widget->window() : nullptr, QString(), errorText, QMessageBox::Ok);
        return result;
    }
    // A shot that is not editable always looks for a picture beside its file. An editable one does
    // so only when it has no thumbnail yet and its template publishes properties.
    if (!editable || (composite->ThumbnailPath().empty() && composite->Template().HasPublishedProperties())) {
        const QFileInfo info(path);
        // completeBaseName cuts the last suffix only, so "title.v2.abc" looks for "title.v2.png"
        // in the same folder.
        const QString picture = info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
        if (QFileInfo(picture).isFile())
            composite->SetThumbnailPath(QDir::toNativeSeparators(picture).toStdWString());
    }
    result = InsertImportedCompositeShot(model, path, assets, composite, editable);
    // Emitted after the insertion, so a receiver that looks the shot up by its identifier finds it
    // in the project.
    if (editable)
        if (const auto& controller = document->SignalSlotController())
            emit controller->SignalOpenComposition(composite->ID(), -100.0);
    // The shot stays whatever the card says; without a current context nothing is asked.
    if (widget && !common::AssetEditing::BufferFits(model, composite->Width(), composite->Height()))
        QMessageBox::warning(widget->window(), QString(), common::AssetEditing::VideoMemoryWarning(), QMessageBox::Ok);
    return result;
}

// Goes level by level: a folder's own assets come first, then those of its sub-folders. For a
// folder with asset a and sub-folders B (b) and C (c), where B holds D (d), the result is a, b, c,
// d. A null folder gives an empty list. SubtreeAssetsDepthFirst walks the same tree in another
// order.
std::vector<std::shared_ptr<ledra::AbstractAsset>> CollectFolderAssets(const std::shared_ptr<ledra::BinFolder>& folder)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    std::vector<std::shared_ptr<ledra::BinFolder>> pending;
    if (folder)
        pending.push_back(folder);
    // An index is used rather than an iterator because the list grows during the loop and may move
    // its storage.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        // Held by value for the same reason: push_back below could leave a reference into the list
        // dangling.
        const auto current = pending[next];
        for (const auto& asset : current->Assets())
            if (asset)
                assets.push_back(asset);
        for (const auto& child : current->Folders())
            if (child)
                pending.push_back(child);
    }
    return assets;
}

// Each copy is filed beside its original, in the same parent folder. The result holds, for each
// folder, what FindIDsIntoFolder reports for its copy, and then the copied assets. An asset that
// is listed and also lies in a listed folder is copied twice, once with the folder and once alone.
std::vector<qvtl::QvID> DuplicateItems(const std::shared_ptr<MediaModel>& model,
                                       const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                                       const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    std::vector<qvtl::QvID> ids;
    const auto project = model->CurrentProject();
    if (!project)
        return ids;
    const auto& root = project->Bin();
    // Null stands for the root, whether the search says so by a null or by the root's own id.
    auto resolve = [&root](const qvtl::QvID& id) {
        // An identifier the bin does not know gives FindFolderByID's answer.
        return id.IsNull() || id == root->ID() ? std::shared_ptr<ledra::BinFolder>() : root->FindFolderByID(id);
    };
    common::CommandTransaction transaction(model, QCoreApplication::translate("MediaCommon", "Duplicate Items"));
    for (const auto& folder : folders) {
        const auto copy = DuplicateFolder(model, resolve(root->FindParentFolderID(folder->ID())), folder);
        const auto inside = copy->FindIDsIntoFolder();
        ids.insert(ids.end(), inside.begin(), inside.end());
    }
    for (const auto& asset : assets)
        ids.push_back(CloneAsset(model, resolve(root->FindFolderIDContainingAsset(asset->ID())), asset, 1)->ID());
    return ids;
}

// Writes the dialog values into an existing shot without touching its length, because
// info.duration is not read here; NewComposition and MakeCompositeShot set the frame count
// themselves. It pushes no command, so the change is made directly on the asset.
void ApplyCompositionAssetInfo(const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::CompositionAsset>& asset, common::CompositionAssetInfo info)
{
    if (!asset)
        return;
    ledra::AudioVideoSettings& settings = asset->Settings();
    // Keeps both sides between 1 and the project limits: a width of 0 becomes 1 and one above the
    // maximum becomes the maximum. The outer max comes last, so the result is at least 1 in every
    // case.
    settings.SetWidth(std::max(std::min(common::ProjectIO::MaxFrameWidth(), info.width), 1));
    settings.SetHeight(std::max(std::min(common::ProjectIO::MaxFrameHeight(), info.height), 1));
    settings.SetFrameRate(info.frameRate);
    settings.SetPixelAspectRatio(info.pixelAspectRatio);
    // The free ratio value counts for PAR_Custom alone; with any other choice
    // pixelAspectRatioValue is ignored.
    if (info.pixelAspectRatio == ledra::PAR_Custom)
        settings.SetCustomPixelAspectRatio(info.pixelAspectRatioValue);
    // The sample rate follows the editing sequence and not `info`. Without a sequence the shot
    // keeps the rate it has.
    if (project && project->Sequence())
        settings.SetAudioSampleRate(project->Sequence()->Settings().AudioSampleRate());
    ledra::CompositionRenderSettings& render = asset->RenderSettings();
    render.SetFogEnabled(info.fogEnabled);
    render.SetFogNearDistance(info.fogNearDistance);
    render.SetFogFarDistance(info.fogFarDistance);
    render.SetFogDensity(info.fogDensity);
    render.SetFogFalloff(info.fogFalloff);
    render.SetFogColor(info.fogColor);
    render.SetMotionBlurEnabled(info.motionBlurEnabled);
    render.SetShutterAngle(info.shutterAngle);
    render.SetShutterPhase(info.shutterPhase);
    render.SetUseAdaptiveSamples(info.useAdaptiveSamples);
    render.SetMaxNumOfSamples(info.maxNumOfSamples);
}

namespace {

// Returns a shot that is not yet part of the project; the callers register it.
std::shared_ptr<ledra::CompositionAsset> NewComposition(const std::shared_ptr<ledra::Project>& project,
                                                        const common::CompositionAssetInfo& info)
{
    ledra::AudioVideoSettings settings;
    // The frame count goes in before Create, because ApplyCompositionAssetInfo leaves the length
    // alone.
    settings.SetFrameCount(info.duration);
    auto asset = ledra::CompositionAsset::Create(info.name, settings);
    ApplyCompositionAssetInfo(project, asset, info);
    return asset;
}

} // namespace

// Files the new shot in `folder`, or at the root when that is null.
qvtl::QvID InsertCompositionAsset(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                                  const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto asset = NewComposition(model->CurrentProject(), info);
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    // Reads the sizes back from the asset, since ApplyCompositionAssetInfo may have limited those
    // in `info`. The check follows the filing and does not undo it.
    common::AssetEditing::WarnWhenBufferDoesNotFit(model, asset->Settings().Width(), asset->Settings().Height());
    return asset->ID();
}

namespace {

// A model layer that needs a camera to be seen gets one above it, unless the shot already is 3D.
void AddCameraWhenTheModelNeedsOne(const std::shared_ptr<MediaModel>& model,
                                   const std::shared_ptr<ledra::CompositionAsset>& shot,
                                   const ledra::Model3DLayer& layer)
{
    // Index 0 is the top of the layers. MakeCompositeShot puts the model there first, so inserting
    // the camera at 0 moves the model down to 1. The call therefore has to come after the model
    // layer is in place.
    if (layer.RequiresCamera() && !shot->Is3D())
        common::CommonModel::Push(
            model,
            new common::InsertLayerCmd(model, common::NewLayers::NewCamera(shot->Settings(), 17.72f, 100.0f), shot, 0));
}

} // namespace

// Wraps `source` in a new shot. A 3D model takes the first branch, with a model layer and perhaps
// a camera, and `trim` plays no part there. Everything else becomes one asset layer, whose length
// comes from the trim range, else from the source's own length, else from info.duration.
qvtl::QvID MakeCompositeShot(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                             const std::shared_ptr<ledra::BinFolder>& folder,
                             const std::shared_ptr<ledra::AbstractAsset>& source, TrimRange trim)
{
    const auto asset = NewComposition(model->CurrentProject(), info);
    const double rate = asset->Settings().FrameRate();
    int length = info.duration;
    if (source->Type() == ledra::AssetType_Model3D) {
        // The model in a layer of its own, and a camera above it when the layer needs one to be seen.
        common::CommandTransaction transaction(model,
                                               QCoreApplication::translate("MediaCommon", "Make Composite Shot"));
        common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
        const auto layer = std::static_pointer_cast<ledra::Model3DLayer>(common::NewLayers::NewModel3DLayer(
            std::static_pointer_cast<ledra::Model3DAsset>(source), asset->Settings(), nullptr));
        // The end frame is kept at 1 or more, so a duration of 0 still gives a layer of one frame.
        layer->SetEndFrame(std::max(length, 1));
        // The layer was built on its own, so its asset instances do not yet know which shot they
        // belong to. They are told before the layer is inserted.
        for (const auto& instance : layer->Model3DAssetInstances())
            instance->SetParentCompositionID(asset->ID());
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, asset, 0));
        AddCameraWhenTheModelNeedsOne(model, asset, *layer);
        common::AssetEditing::WarnWhenBufferDoesNotFit(model, asset->Settings().Width(), asset->Settings().Height());
        return asset->ID();
    }
    // Moving pictures and sound last as long as they are; stills and planes fill the shot.
    const int own = source->Type() == ledra::AssetType_Media || source->Type() == ledra::AssetType_Composition
        ? common::AssetUtilities::AssetFrameCount(source, rate)
        : 0;
    if (own > 0)
        length = own;
    if (trim.IsSet()) {
        // Both ends belong to the range: in 10 and out 59 give 59 - 10 + 1 = 50 frames. The shot
        // itself is cut to that length as well, whereas without a trim it keeps info.duration even
        // if the layer is longer or shorter.
        length = trim.out - trim.in + 1;
        asset->Settings().SetFrameCount(length);
    }
    // The layer runs from frame 0, and max keeps its end at 1 or more. The flags for picture and
    // sound are taken from what the source really has.
    const auto layer = ledra::AssetLayer::Create(source->ID(), source->Name(), 0, std::max(length, 1),
                                                 source->HasVideo(), source->HasAudio());
    // With a trim the layer still begins at frame 0 of the shot but starts `trim.in` frames into
    // the source.
    layer->SetInstanceStart(trim.IsSet() ? trim.in : 0);
    common::CommandTransaction transaction(model, QCoreApplication::translate("MediaCommon", "Make Composite Shot"));
    // The shot is registered first, so the layer command works on a shot the project already
    // holds.
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, asset, 0));
    common::AssetEditing::WarnWhenBufferDoesNotFit(model, asset->Settings().Width(), asset->Settings().Height());
    return asset->ID();
}

// Makes one shot for each asset, all filed at the root in one transaction. Null assets and those
// for which no settings can be made are passed over, so the result can be shorter than `assets`
// and must not be matched to it by index.
std::vector<std::shared_ptr<ledra::CompositionAsset>> MakeCompositeShots(
    const std::shared_ptr<MediaModel>& model, const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
    bool trimmer)
{
    std::vector<std::shared_ptr<ledra::CompositionAsset>> made;
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || assets.empty())
        return made;
    // The editing sequence's settings serve as the defaults; without a sequence,
    // default-constructed ones do.
    const ledra::AudioVideoSettings defaults =
        project->Sequence() ? project->Sequence()->Settings() : ledra::AudioVideoSettings();
    common::CommandTransaction transaction(model, QCoreApplication::translate("MediaCommon", "Make Composite Shots"));
    for (const auto& asset : assets) {
        if (!asset)
            continue;
        const auto shot = common::AssetInsertUtilities::AudioVideoSettingsForAsset(defaults, asset, trimmer);
        if (!shot)
            continue;
        common::AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);
        // A model is seen through a camera above it.
        const auto modelLayer =
            shot->Layers().Count() ? std::dynamic_pointer_cast<ledra::Model3DLayer>(shot->Layers()[0]) : nullptr;
        // Looks at the top layer alone, and after the shot is registered, since the camera is
        // inserted by a command on it.
        if (modelLayer)
            AddCameraWhenTheModelNeedsOne(model, shot, *modelLayer);
        common::AssetEditing::WarnWhenBufferDoesNotFit(model, shot->Settings().Width(), shot->Settings().Height());
        made.push_back(shot);
    }
    return made;
}

// Prefers the registered "Objects" folder, provided it is an existing directory that can be
// written to. Otherwise it falls back to one under the local application data. ImportFile passes
// the result on as the place where packages are unpacked.
QString PackageContentFolder()
{
    const QString installed = common::KespApplication::RegistryPath(L"Objects");
    if (!installed.isEmpty() && QFileInfo(installed).isDir() && QFileInfo(installed).isWritable())
        return installed;
    const QString own =
        QDir(platform::KnownFolders::Path(platform::KnownFolder::AppLocalData)).filePath(QStringLiteral("Objects"));
    // mkpath creates missing parents too, and an existing folder is no problem, so this can run on
    // every call.
    QDir().mkpath(own);
    return own;
}

namespace {

// Gives the text after the last dot in its original case: "take.tar.gz" gives "gz", while "take"
// and "take." give an empty string.
QString Suffix(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace

// Returns a row that belongs to no tree yet; the caller has to insert or delete it. The three data
// columns carry the same kinds of values as in CreateAssetItem, so folders and assets can be
// compared by them.
TreeWidgetItem* CreateFolderItem(const std::shared_ptr<ledra::BinFolder>& folder)
{
    auto* item = new TreeWidgetItem(QString::fromStdWString(folder->Name()), common::TypeBinFolder);
    item->SetID(folder->ID());
    item->SetParentID(folder->ParentFolderID());
    item->setData(TreeWidgetItem::ColumnFileName, Qt::UserRole, QString());
    item->setData(TreeWidgetItem::ColumnKindKey, Qt::UserRole, QStringLiteral("folder"));
    item->setData(TreeWidgetItem::ColumnCategory, Qt::UserRole, QStringLiteral("folders"));
    // Shows the expander whether or not child rows exist, so a folder stays recognisable and can
    // be opened while its row has no children.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Builds a row not yet owned by any tree. The kind key is a fixed word for assets without a file
// and the file's suffix for the others: a media file "take.MOV" gets the file name "take.MOV", the
// key "MOV" and the category "media".
TreeWidgetItem* CreateAssetItem(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    const int kind = common::DataUtilities::AssetDataType(asset->Type());
    auto* item = new TreeWidgetItem(QString::fromStdWString(asset->Name()), kind);
    item->SetID(asset->ID());
    item->SetParentID(asset->ParentFolderID());
    QString path;
    QString kindKey;
    QString category;
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        // The casts in this switch rely on Type() alone, so a type and its class must stay paired.
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        path = QString::fromStdWString(media.Filename());
        category = QStringLiteral("media");
        // A sequence named by its directory has no useful suffix and so gets a word of its own. A
        // sequence whose path is a file falls through to the suffix rule below.
        if (media.IsImageSequence() && QFileInfo(path).isDir())
            kindKey = QStringLiteral("sequence");
        break;
    }
    case ledra::AssetType_Image:
        path = QString::fromStdWString(static_cast<const ledra::ImageAsset&>(*asset).Filename());
        category = QStringLiteral("images");
        break;
    case ledra::AssetType_Solid:
        kindKey = QStringLiteral("solid");
        category = QStringLiteral("solids");
        break;
    case ledra::AssetType_Composition:
        kindKey = QStringLiteral("composition");
        category = QStringLiteral("compositions");
        break;
    case ledra::AssetType_Model3D:
        kindKey = QStringLiteral("model");
        category = QStringLiteral("3d");
        break;
    case ledra::AssetType_Model3DAnimation:
        path = QString::fromStdWString(static_cast<const ledra::Model3DAnimationAsset&>(*asset).Filename());
        category = QStringLiteral("3d");
        break;
    }
    // The path is checked first, so assets without a file get an empty name and keep the key set
    // in the switch.
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (kindKey.isEmpty())
        kindKey = Suffix(fileName);
    item->setData(TreeWidgetItem::ColumnFileName, Qt::UserRole, fileName);
    item->setData(TreeWidgetItem::ColumnKindKey, Qt::UserRole, kindKey);
    item->setData(TreeWidgetItem::ColumnCategory, Qt::UserRole, category);
    return item;
}

// Folders match any text, so a search never removes them by name. Rows backed by a file are
// matched by name or file name, so a renamed asset is still found under its file; the others are
// matched by name alone. An empty text matches every kind listed here.
bool MatchesSearch(const QString& text, const TreeWidgetItem& row)
{
    const auto contains = [&text](const QString& value) { return value.contains(text, Qt::CaseInsensitive); };
    switch (row.Kind()) {
    case common::TypeBinFolder: return true;
    case common::TypeMediaAsset:
    case common::TypeImageAsset:
    case common::TypeModel3DAnimationAsset:
        return contains(row.Name()) || contains(row.data(TreeWidgetItem::ColumnFileName, Qt::UserRole).toString());
    case common::TypeSolidAsset:
    case common::TypeCompositionAsset:
    case common::TypeModel3DAsset: return contains(row.Name());
    default: return false;
    }
}

namespace {

/// Whether `shot` is `inner` or shows it through asset layers at any depth. Walks with a list of
/// its own and visits each composite shot once, so neither deep nor cyclic nesting can run away.
bool HoldsComposition(const ledra::AssetList& assets, const std::shared_ptr<ledra::CompositionAsset>& shot,
                      const qvtl::QvID& inner)
{
    // Starts with `shot` itself, so asking whether a shot holds itself gives true. If A shows B
    // and B shows C, the question "does A hold C" pops A, then B, then C, and ends with true.
    std::vector<std::shared_ptr<ledra::CompositionAsset>> pending{shot};
    std::unordered_set<qvtl::QvID> seen;
    while (!pending.empty()) {
        const auto current = pending.back();
        pending.pop_back();
        // Marks the shot as seen in the same step as the test, so a shot used by many layers or in
        // a circle is expanded once.
        if (!current || !seen.insert(current->ID()).second)
            continue;
        if (current->ID() == inner)
            return true;
        for (const auto& layer : current->Layers()) {
            if (layer->Type() != ledra::LayerType_Asset)
                continue;
            // Assets that are missing from the project are skipped; anything but a composite shot
            // is a leaf and cannot lead further.
            const auto used = assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
            if (used && used->Type() == ledra::AssetType_Composition)
                pending.push_back(std::static_pointer_cast<ledra::CompositionAsset>(used));
        }
    }
    return false;
}

} // namespace

// Puts `replacementId` wherever `replacedId` is used, in sequence clips and in composite shot
// layers, all in one transaction. Both assets stay in the project; only their uses change. An
// unknown identifier, the same asset twice or an asset without uses ends it before a transaction
// opens.
void ReplaceAsset(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& replacementId,
                  const qvtl::QvID& replacedId)
{
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    const auto replacement = project->Assets().GetByID(replacementId);
    const auto replaced = project->Assets().GetByID(replacedId);
    if (!replacement || !replaced || replacement == replaced || replaced->Instances().Size() == 0)
        return;
    std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> instances;
    // The uses are collected into a list of their own first, because the commands below change
    // which asset a clip or layer uses while the loop is running.
    replaced->Instances().ForEach([&instances](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
        // As handled below, kind 0 is a picture clip and kind 1 a sound clip of the sequence, and
        // kind 2 is a layer in a composite shot. Other kinds are left alone.
        if (instance && instance->InstanceKind() >= 0 && instance->InstanceKind() <= 2)
            instances.push_back(instance);
    });
    const auto replacementShot = replacement->Type() == ledra::AssetType_Composition
        ? std::static_pointer_cast<ledra::CompositionAsset>(replacement)
        : nullptr;
    const auto sequence = project->Sequence();
    common::CommandTransaction transaction(model, Tr("Replace Asset"));
    for (const auto& instance : instances) {
        // The kind decides the cast: 2 is read as a LayerAssetInstance, 0 and 1 as a
        // SequenceAssetInstance.
        if (instance->InstanceKind() == 2) {
            const auto& owner = static_cast<const ledra::LayerAssetInstance&>(*instance).Layer();
            const auto parent = project->Assets().GetByID(owner.ParentCompositionID());
            if (!parent || parent->Type() != ledra::AssetType_Composition)
                continue;
            const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(parent);
            // A shot cannot show itself: such layers stay as they are.
            if (replacementShot && HoldsComposition(project->Assets(), replacementShot, shot->ID()))
                continue;
            // Looked up in the shot again by identifier. A layer that is gone or is not an asset
            // layer is passed over.
            const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(shot->FindLayerByID(owner.ID()));
            if (!layer)
                continue;
            // An inner transaction for one layer, nested in "Replace Asset", with its text from
            // another translation context.
            common::CommandTransaction clip(model,
                                            QCoreApplication::translate("CompositionTools", "Replace Clip Asset"));
            common::CommonModel::Push(model,
                                      new common::ReplaceLayerAssetCmd(model, shot, layer, replacement, nullptr));
            continue;
        }
        const auto& owner = static_cast<const ledra::SequenceAssetInstance&>(*instance).Clip();
        // Clips that the editing sequence does not hold are passed over, and so are all of them
        // when there is no sequence.
        const auto object = sequence ? sequence->FindSequenceObjectByID(owner.ID()) : nullptr;
        if (!object)
            continue;
        const bool visual = instance->InstanceKind() == 0;
        if (visual ? !replacement->HasVideo() : !replacement->HasAudio()) {
            // The new asset has nothing for this clip to show or play.
            if (const auto track = sequence->FindSequenceTrackByID(object->ParentTrackID()))
                common::CommonModel::Push(model, new common::RemoveObjectCmd(model, object, track));
            continue;
        }
        // Picture and sound clips are different classes, so each gets a cast of its own. An object
        // of another class is left as it is.
        if (visual) {
            if (const auto clip = std::dynamic_pointer_cast<ledra::VisualObject>(object))
                common::CommonModel::Push(model, new common::ReplaceObjectAssetCmd(model, clip, replacement));
        } else if (const auto clip = std::dynamic_pointer_cast<ledra::AssetAudioObject>(object)) {
            common::CommonModel::Push(model, new common::ReplaceObjectAssetCmd(model, clip, replacement));
        }
    }
}

// ReadDragPayload and ReadDraggedAssets look for bin drags under this format.
QString MediaTreeFormat() { return common::MimeFormat::MediaTree(); }

namespace {

/// The assets of `folder`'s subtree, each folder's sub-folders (depth first) before its own
/// assets. Walks with a list of its own, not by recursion.
std::vector<std::shared_ptr<ledra::AbstractAsset>> SubtreeAssetsDepthFirst(
    const std::shared_ptr<ledra::BinFolder>& folder)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    // Each entry: a folder and whether its sub-folders were already put on the list.
    std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, bool>> pending{{folder, false}};
    while (!pending.empty()) {
        // These are references into the list, so they hold only until the list changes.
        auto& [current, expanded] = pending.back();
        if (!current) {
            pending.pop_back();
            continue;
        }
        // The second visit: the sub-folders pushed above this entry are done by now, so its own
        // assets follow. For a folder with asset a and sub-folders B (b) and C (c), the result is
        // b, c, a.
        if (expanded) {
            for (const auto& asset : current->Assets())
                if (asset)
                    assets.push_back(asset);
            pending.pop_back();
            continue;
        }
        // Must be set before the pushes below: emplace_back may move the list's storage, and
        // `expanded` and `current` would then refer to freed memory. The sub-folder list is copied
        // for the same reason.
        expanded = true;
        const auto folders = current->Folders();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pending.emplace_back(*it, false);
    }
    return assets;
}

/// Whether `asset` is a media asset that an asset layer of one of `shots` shows.
bool IsAssetUsedByCompositions(const ledra::AbstractAsset& asset,
                               const std::vector<std::shared_ptr<ledra::CompositionAsset>>& shots)
{
    // Assets other than media files give false even when a layer shows them, so PasteState files
    // them with mode 0.
    if (asset.Type() != ledra::AssetType_Media)
        return false;
    for (const auto& shot : shots)
        for (const auto& layer : shot->Layers())
            if (layer->Type() == ledra::LayerType_Asset
                && static_cast<const ledra::AssetLayer&>(*layer).AssetID() == asset.ID())
                return true;
    return false;
}

// What one paste carries from step to step: `pending` holds the assets not yet filed, `shots` the
// pasted composite shots, and `result` the identifiers of filed folders and assets in filing
// order. PasteMediaData fills `pending` and `shots` first and then lets the methods file
// everything.
struct PasteState {
    std::shared_ptr<MediaModel> model;
    std::shared_ptr<ledra::Project> project;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> pending;
    std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
    std::vector<qvtl::QvID> result;

    /// Files `asset` into `folder`: a copy when the project holds its identifier already.
    void File(const std::shared_ptr<ledra::AbstractAsset>& asset, const std::shared_ptr<ledra::BinFolder>& folder)
    {
        // Asked anew for every asset, so the answer also reflects what this paste has filed so
        // far. Pasting the same payload twice files the originals the first time, if the project
        // lacks them, and copies the second time.
        if (project->Assets().GetByID(asset->ID())) {
            const auto copy = asset->Copy(project->MediaBackend(), 0);
            common::AssetUtilities::RegisterAsset(model, folder, copy, 0, 0);
            result.push_back(copy->ID());
            return;
        }
        // Media shown by a pasted shot is filed with mode 1, other assets with 0. The last
        // argument is 0 because PasteMediaData connects everything in one command at the end.
        common::AssetUtilities::RegisterAsset(model, folder, asset, IsAssetUsedByCompositions(*asset, shots) ? 1 : 0,
                                              0);
        result.push_back(asset->ID());
    }

    /// Files a copy of `source` and of every folder below it under `parent`, each folder's assets
    /// before its sub-folders, and takes those assets off the pending list.
    void PasteFolderTree(const std::shared_ptr<ledra::BinFolder>& source,
                         const std::shared_ptr<ledra::BinFolder>& parent)
    {
        std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, std::shared_ptr<ledra::BinFolder>>> work{
            {parent, source}};
        while (!work.empty()) {
            const auto [into, original] = work.back();
            work.pop_back();
            // Starts each copy empty, as in DuplicateFolder, so that assets and sub-folders go in
            // one by one.
            auto copy = ledra::BinFolder::Copy(original, 0, [](const std::shared_ptr<ledra::AbstractAsset>&) {
                return std::shared_ptr<ledra::AbstractAsset>();
            });
            copy->ClearFolders();
            InsertFolder(model, into, copy);
            // The folder's identifier goes into the result too, unlike in DropTreeItems, where a
            // new folder is reported by the return value.
            result.push_back(copy->ID());
            for (const auto& asset : original->Assets()) {
                if (!asset)
                    continue;
                File(asset, copy);
                // Compares by pointer and removes every match. Otherwise the last loop in
                // PasteMediaData would file the asset again in the target folder.
                pending.erase(std::remove(pending.begin(), pending.end(), asset), pending.end());
            }
            const auto& folders = original->Folders();
            for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                work.emplace_back(copy, *it);
        }
    }
};

} // namespace

void WriteAssetReference(ledra::XmlDocument&, ledra::XmlNode& parent,
                         const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    // Straight into the parsed tree: a drag of a whole bin writes one entry per asset, and the
    // text conversions of the node's own setters were most of that cost.
    // The attributes in name order, as the writer puts them: it need not sort them.
    pugi::xml_node element = parent.PugiNode().append_child("Asset");
    // The identifier's text is a temporary, which is enough because pugixml copies the value into
    // its tree.
    element.append_attribute("ID").set_value(asset->ID().ToStdString().c_str());
    // Written as a plain number, which ReplacementAssetFromPayload reads back to check the kind
    // without looking up the asset.
    element.append_attribute("Type").set_value(static_cast<int>(asset->Type()));
}

// Writes one "BinFolder" element with its identifier, a "Folders" and an "Assets" child, and
// repeats this for each sub-folder inside that "Folders" element. CollectPayloadFolderIds follows
// the same nesting when it reads.
void WriteFolderReference(ledra::XmlDocument& document, ledra::XmlNode& parent,
                          const std::shared_ptr<ledra::BinFolder>& folder)
{
    // Each entry: a folder and the "Folders" element its reference goes into.
    std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, ledra::XmlNode>> pending{{folder, parent}};
    while (!pending.empty()) {
        // Copied out of the list, because the entry is removed on the next line and more are added
        // below.
        auto [current, into] = pending.back();
        pending.pop_back();
        ledra::XmlNode element = into.AppendElementNode(QStringLiteral("BinFolder"));
        element.SetAttribute(QStringLiteral("ID"), QString::fromStdString(current->ID().ToStdString()));
        ledra::XmlNode folders = element.AppendElementNode(QStringLiteral("Folders"));
        ledra::XmlNode assets = element.AppendElementNode(QStringLiteral("Assets"));
        for (const auto& asset : current->Assets())
            if (asset)
                WriteAssetReference(document, assets, asset);
        // Sub-folders are appended in the folder's order: taken from the end, pushed reversed.
        const auto& subFolders = current->Folders();
        for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it)
            if (*it)
                pending.emplace_back(*it, folders);
    }
}

// Builds the payload of a drag, which holds identifiers and types but no asset data, so it makes
// sense only together with the project it was taken from.
QByteArray WriteReferencePayload(const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                                 const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    // Gathers everything below the dragged folders first. An asset selected together with its
    // folder is then written once, inside the folder, and is not treated as an item of its own on
    // the drop.
    std::unordered_set<qvtl::QvID> inFolders;
    for (const auto& folder : folders)
        if (folder)
            for (const auto& asset : SubtreeAssetsDepthFirst(folder))
                inFolders.insert(asset->ID());
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("MediaData"));
    ledra::XmlNode folderList = root.AppendElementNode(QStringLiteral("Folders"));
    for (const auto& folder : folders)
        if (folder)
            WriteFolderReference(document, folderList, folder);
    // Both lists are written even when they are empty; ReplacementAssetFromPayload therefore asks
    // whether "Folders" has a child, not whether it is there.
    ledra::XmlNode assetList = root.AppendElementNode(QStringLiteral("Assets"));
    for (const auto& asset : assets)
        if (asset && inFolders.count(asset->ID()) == 0)
            WriteAssetReference(document, assetList, asset);
    return document.ToByteArray(ledra::XmlDocument::ScratchFile);
}

namespace {

/// The attribute `name` of an entry; throws code 6 "Expected:<name>" when it is missing.
QString RequiredAttribute(const ledra::XmlNode& element, const QString& name)
{
    if (!element.HasAttribute(name))
        throw ledra::XmlParseException(ledra::XmlParseException::MissingAttribute, ("Expected:" + name).toStdString());
    return element.Attribute(name);
}

/// The "ID" of an entry, read from the parsed tree; throws code 6 "Expected:ID" when it is
/// missing and for text that is no identifier.
qvtl::QvID RequiredId(const pugi::xml_node& entry)
{
    const pugi::xml_attribute id = entry.attribute("ID");
    if (!id)
        throw ledra::XmlParseException(ledra::XmlParseException::MissingAttribute, "Expected:ID");
    return qvtl::QvID(id.value());
}

qvtl::QvID RequiredId(const ledra::XmlNode& element) { return RequiredId(element.PugiNode()); }

/// The drag payload of `mime` read into `document`; false when there is none or it is no XML.
bool ReadDragPayload(const QMimeData* mime, ledra::XmlDocument& document)
{
    const QString format = MediaTreeFormat();
    if (!mime || !mime->hasFormat(format))
        return false;
    const QByteArray payload = mime->data(format);
    // Decides only whether the bytes are XML. Which elements are inside, and whether they are
    // complete, is for the callers to find out.
    return !payload.isEmpty() && document.Read(payload);
}

} // namespace

// Appends to `ids` without clearing it, so a caller can gather several lists. An entry without a
// usable identifier throws, and the ids found before it stay in the list.
void CollectPayloadFolderIds(const ledra::XmlNode& folders, QList<qvtl::QvID>& ids)
{
    // The entries still to visit, the next one last: each folder before the folders inside it.
    std::vector<ledra::XmlNode> pending;
    // Takes the "BinFolder" children of all given lists in document order and pushes them
    // reversed, so the first one is popped next. For A with a child B, followed by C, the
    // identifiers come out as A, B, C.
    const auto pushEntries = [&pending](const std::vector<ledra::XmlNode>& lists) {
        std::vector<ledra::XmlNode> entries;
        for (const auto& list : lists)
            for (auto entry = list.FirstChildNode(); !entry.IsNull(); entry = entry.NextSiblingNode())
                if (entry.Name() == QLatin1String("BinFolder"))
                    entries.push_back(entry);
        pending.insert(pending.end(), entries.rbegin(), entries.rend());
    };
    pushEntries({folders});
    while (!pending.empty()) {
        const ledra::XmlNode entry = pending.back();
        pending.pop_back();
        ids.append(RequiredId(entry));
        std::vector<ledra::XmlNode> lists;
        // Looks for any number of "Folders" children and hands them over together, so their
        // entries keep the document's order.
        for (auto child = entry.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
            if (child.Name() == QLatin1String("Folders"))
                lists.push_back(child);
        pushEntries(lists);
    }
}

// One file with a known suffix is enough for true, so a mixed drag is accepted; DropFiles filters
// out the rest. An address that is not a local file yields an empty path and therefore an empty
// suffix.
bool HasMediaFile(const QMimeData* mime, const QStringList& formats)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (formats.contains(QFileInfo(url.toLocalFile()).suffix(), Qt::CaseInsensitive))
            return true;
    return false;
}

// Looks at dragged folders at every depth, so a drop onto a sub-folder of a dragged folder is
// recognised as well. No payload, or one that is not XML, gives false; XML with a broken folder
// entry gives true.
bool PayloadContainsFolder(const qvtl::QvID& folderId, const QMimeData* mime)
{
    ledra::XmlDocument document;
    if (!ReadDragPayload(mime, document))
        return false;
    try {
        QList<qvtl::QvID> ids;
        const ledra::XmlNode root = document.RootElementNode();
        for (auto child = root.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
            if (child.Name() == QLatin1String("Folders"))
                CollectPayloadFolderIds(child, ids);
        return ids.contains(folderId);
    } catch (const std::exception&) {
        // A damaged payload is refused as a whole: treated as holding the folder, so that it
        // cannot land on it.
        return true;
    }
}

// Accepts a drag as a replacement when it holds exactly one asset, no folder, a kind that suits
// the target row, and an asset other than the target. `source` is written on success alone.
bool ReplacementAssetFromPayload(const qvtl::QvID& target, int targetKind, const QMimeData* mime, qvtl::QvID& source)
{
    ledra::XmlDocument document;
    if (!ReadDragPayload(mime, document))
        return false;
    try {
        bool found = false;
        qvtl::QvID candidate = qvtl::QvID::Null();
        const ledra::XmlNode root = document.RootElementNode();
        for (auto child = root.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
            if (child.Name() == QLatin1String("Folders")) {
                // Any child here means that a folder is being dragged. An empty "Folders" element
                // is normal, since WriteReferencePayload writes one in every case.
                if (!child.FirstChildNode().IsNull())
                    return false;
                continue;
            }
            if (child.Name() != QLatin1String("Assets"))
                continue;
            for (auto entry = child.FirstChildNode(); !entry.IsNull(); entry = entry.NextSiblingNode()) {
                if (entry.Name() != QLatin1String("Asset"))
                    continue;
                // Text that is no number counts as 0.
                const int type = RequiredAttribute(entry, QStringLiteral("Type")).toInt();
                // Numbers outside the range are refused here; otherwise they would reach the
                // default case below and pass as media.
                if (type < 0 || type > 5)
                    return false;
                bool matches = false;
                // Shots, models and model animations must meet their own kind. The remaining types
                // share the default case, so media, images and solids can replace one another.
                switch (type) {
                case ledra::AssetType_Composition: matches = targetKind == common::TypeCompositionAsset; break;
                case ledra::AssetType_Model3D: matches = targetKind == common::TypeModel3DAsset; break;
                case ledra::AssetType_Model3DAnimation:
                    matches = targetKind == common::TypeModel3DAnimationAsset;
                    break;
                default:
                    matches = targetKind == common::TypeMediaAsset || targetKind == common::TypeImageAsset
                        || targetKind == common::TypeSolidAsset;
                }
                // A second asset refuses the whole drag, even if it has the right kind.
                if (!matches || found)
                    return false;
                candidate = RequiredId(entry);
                found = true;
            }
        }
        // Dropping an asset on itself would change nothing and is refused.
        if (!found || candidate == target)
            return false;
        source = candidate;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The application version is part of the format, so a trimmer drag from another version of the
// program is not recognised.
QString TrimmerFormat()
{
    return QStringLiteral("application/kesp-media-trimmer-") + QCoreApplication::applicationVersion();
}

// The root is named "Asset" like the entries of a bin drag, so ReadDraggedAssets can find the
// identifier in either payload by the same name. The flags are written as "1" or "0".
QByteArray TrimmerMimeData(const qvtl::QvID& assetId, bool useVideo, bool useAudio)
{
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Asset"));
    root.SetAttribute(QStringLiteral("ID"), QString::fromStdString(assetId.ToStdString()));
    root.SetAttribute(QStringLiteral("UseVideo"), QString::number(useVideo));
    root.SetAttribute(QStringLiteral("UseAudio"), QString::number(useAudio));
    return document.ToByteArray(ledra::XmlDocument::ScratchFile);
}

// A bin drag wins when both formats are present. With neither, the payload stays empty and so does
// the result.
std::vector<std::shared_ptr<ledra::AbstractAsset>> ReadDraggedAssets(const ledra::Project& project,
                                                                     const QMimeData* mime)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    if (!mime)
        return assets;
    QByteArray payload;
    if (mime->hasFormat(MediaTreeFormat()))
        payload = mime->data(MediaTreeFormat());
    else if (mime->hasFormat(TrimmerFormat()))
        payload = mime->data(TrimmerFormat());
    return ReadDraggedAssets(project, payload);
}

// Lists the assets in document order, those inside dragged folders included. It is strict: an
// asset the project lacks throws, where ReadDropEntries passes over such an entry.
std::vector<std::shared_ptr<ledra::AbstractAsset>> ReadDraggedAssets(const ledra::Project& project,
                                                                     const QByteArray& payload)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    ledra::XmlDocument document;
    if (payload.isEmpty() || !document.Read(payload))
        return assets;
    ledra::WalkInDocumentOrder(document.RootElementNode(), [&](const ledra::XmlNode& node) {
        // Other elements are entered, which is how the walk gets from the root through nested
        // folders to the assets.
        if (node.Name() != QLatin1String("Asset"))
            return ledra::XmlWalkStep::IntoChildren;
        const auto asset = project.Assets().GetByID(RequiredId(node));
        if (!asset)
            throw std::runtime_error("Asset not found.");
        assets.push_back(asset);
        return ledra::XmlWalkStep::PastChildren;
    });
    return assets;
}

namespace {

/// The bin items a drag names, resolved in the open project before anything changes.
struct DropEntries {
    /// Each dragged folder with the folder it lies in now (the root folder for the top level).
    std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, std::shared_ptr<ledra::BinFolder>>> folders;
    /// Each dragged asset with the folder it lies in now.
    std::vector<std::pair<std::shared_ptr<ledra::AbstractAsset>, std::shared_ptr<ledra::BinFolder>>> assets;
};

/// The folder `id` names in the model's cache; `root` (the project's root folder) for the null
/// id or a folder the project does not hold. The root is the caller's, taken once: a drag may
/// name every asset of the bin.
const std::shared_ptr<ledra::BinFolder>& ResolveFolder(const MediaModel& model,
                                                       const std::shared_ptr<ledra::BinFolder>& root,
                                                       const qvtl::QvID& id)
{
    // The result is a reference, either to `root` or into the model's cache, so callers copy it
    // before the cache can change.
    if (id.IsNull())
        return root;
    const auto it = model.Folders().find(id);
    return it == model.Folders().end() || !it->second ? root : it->second;
}

/// The folder or asset `id` names: from the model's caches, else from the project.
std::shared_ptr<ledra::BinFolder> FindFolder(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& id)
{
    const auto it = model->Folders().find(id);
    // A cache entry that exists but is null also falls back to the project; the answer can still
    // be null.
    return it != model->Folders().end() && it->second ? it->second : model->CurrentProject()->Bin()->FindFolderByID(id);
}

std::shared_ptr<ledra::AbstractAsset> FindAsset(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& id)
{
    const auto it = model->Assets().find(id);
    return it != model->Assets().end() && it->second ? it->second : model->CurrentProject()->Assets().GetByID(id);
}

/// Reads every top-level entry of a drag payload. Throws for an entry without "ID" or with one
/// that does not parse; skips entries that name nothing of the open project.
DropEntries ReadDropEntries(const std::shared_ptr<MediaModel>& model, const ledra::XmlDocument& document)
{
    // Reads the direct entries of both lists alone: what lies inside a dragged folder travels with
    // it and must not be moved separately.
    DropEntries entries;
    const auto root = model->CurrentProject()->Bin();
    const ledra::XmlNode top = document.RootElementNode();
    for (auto child = top.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        const bool folders = child.Name() == QLatin1String("Folders");
        if (!folders && child.Name() != QLatin1String("Assets"))
            continue;
        // Entries are walked in the parsed tree itself: a drag may name every asset of the bin.
        const char* entryName = folders ? "BinFolder" : "Asset";
        for (pugi::xml_node entry = child.PugiNode().first_child(); entry; entry = entry.next_sibling()) {
            // pugixml lists text and comments among the children too, so the node type is checked
            // along with the name.
            if (entry.type() != pugi::node_element || std::strcmp(entry.name(), entryName) != 0)
                continue;
            const qvtl::QvID id = RequiredId(entry);
            if (folders) {
                if (const auto folder = FindFolder(model, id))
                    entries.folders.emplace_back(folder, ResolveFolder(*model, root, folder->ParentFolderID()));
            } else if (const auto asset = FindAsset(model, id)) {
                // An asset hidden from the bin counts as lying at the top level.
                entries.assets.emplace_back(
                    asset, asset->IsHidden() ? root : ResolveFolder(*model, root, asset->ParentFolderID()));
            }
        }
    }
    return entries;
}

/// Whether `folder` is `target` or holds it at any depth.
bool HoldsFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& folder,
                 std::shared_ptr<ledra::BinFolder> target)
{
    const auto root = model->CurrentProject()->Bin();
    // Up the target's parents; a bin's depth bounds the walk, and a visited set stops any cycle.
    std::unordered_set<const ledra::BinFolder*> seen;
    // Climbs from `target` to the root. For a bin with A / B / C, asking whether A holds C tests
    // C, then B, then A, and gives true. The root ends the walk, so nothing counts as holding it.
    while (target && target != root && seen.insert(target.get()).second) {
        if (target == folder)
            return true;
        target = ResolveFolder(*model, root, target->ParentFolderID());
    }
    return false;
}

// Compares with the folder each entry lies in now. Those are never null here, as ReadDropEntries
// names the root by its object, so `into` must be the root object as well and not null.
bool MovesAnything(const DropEntries& entries, const std::shared_ptr<ledra::BinFolder>& into)
{
    for (const auto& [folder, parent] : entries.folders)
        if (parent != into)
            return true;
    for (const auto& [asset, folder] : entries.assets)
        if (folder != into)
            return true;
    return false;
}

/// The root folder stands for itself as a null folder in the filing operations.
std::shared_ptr<ledra::BinFolder> AsTarget(const std::shared_ptr<MediaModel>& model,
                                           const std::shared_ptr<ledra::BinFolder>& folder)
{
    return folder == model->CurrentProject()->Bin() ? nullptr : folder;
}

// Returns identifiers for copies alone; a move creates nothing new and leaves the list empty.
std::vector<qvtl::QvID> DropFolderEntries(const std::shared_ptr<MediaModel>& model, const DropEntries& entries,
                                          const std::shared_ptr<ledra::BinFolder>& into, bool copy)
{
    std::vector<qvtl::QvID> ids;
    for (const auto& [folder, parent] : entries.folders) {
        if (copy) {
            const auto duplicate = DuplicateFolder(model, AsTarget(model, into), folder);
            for (const auto& id : duplicate->FindIDsIntoFolder())
                ids.push_back(id);
        } else if (parent != into && !HoldsFolder(model, folder, into)) {
            // Skips a folder that is already in place, and one that is the destination or holds
            // it, since the move would cut that branch off the tree. The other entries still go
            // through.
            MoveFolder(model, AsTarget(model, parent), AsTarget(model, into), folder);
        }
    }
    return ids;
}

// Like the folder version, it reports copies and not moves. Moves within the same folder are left
// out.
std::vector<qvtl::QvID> DropAssetEntries(const std::shared_ptr<MediaModel>& model, const DropEntries& entries,
                                         const std::shared_ptr<ledra::BinFolder>& into, bool copy)
{
    std::vector<qvtl::QvID> ids;
    for (const auto& [asset, folder] : entries.assets) {
        if (copy) {
            ids.push_back(CloneAsset(model, AsTarget(model, into), asset, 1)->ID());
            continue;
        }
        if (folder == into)
            continue;
        const auto& list = folder->Assets();
        // The index is looked up for each asset at its turn, because earlier moves shorten the
        // list: in a, b, c, once a is gone, b is at 0 and no longer at 1.
        const auto it = std::find(list.begin(), list.end(), asset);
        // Happens for an asset that was credited to the root but is not in its list, as can be the
        // case for a hidden one. It stays where it is.
        if (it == list.end())
            continue;
        common::CommonModel::Push(model,
                                  new common::MoveAssetCmd(model, asset, AsTarget(model, folder),
                                                           static_cast<std::size_t>(it - list.begin()),
                                                           AsTarget(model, into)));
    }
    return ids;
}

/// "New Folder" at the end of `target`'s sub-folders.
std::shared_ptr<ledra::BinFolder> NewDropFolder(const std::shared_ptr<MediaModel>& model,
                                                const std::shared_ptr<ledra::BinFolder>& target)
{
    return CreateFolder(model, target, QCoreApplication::translate("MediaCommon", "New Folder"));
}

} // namespace

// Answers for a payload already read whether a move to `target` would change anything, null
// meaning the root. A damaged entry throws, as ReadDropEntries does.
bool PayloadMovesAnything(const std::shared_ptr<MediaModel>& model, const ledra::XmlDocument& document,
                          const std::shared_ptr<ledra::BinFolder>& target)
{
    return MovesAnything(ReadDropEntries(model, document), target ? target : model->CurrentProject()->Bin());
}

// Moves or copies the dragged bin items into `target`, or into a new folder below it. The return
// value is the new folder's identifier, or null when none was made; `ids` gains the identifiers of
// copies. A null return is therefore no sign of failure.
qvtl::QvID DropTreeItems(const std::shared_ptr<MediaModel>& model, const QMimeData* mime,
                         const std::shared_ptr<ledra::BinFolder>& target, bool intoNewFolder, bool copy,
                         std::vector<qvtl::QvID>& ids)
{
    const auto project = model ? model->CurrentProject() : nullptr;
    ledra::XmlDocument document;
    if (!project || !ReadDragPayload(mime, document))
        return qvtl::QvID::Null();
    // Everything is read before the first command, so a damaged entry changes nothing.
    const DropEntries entries = ReadDropEntries(model, document);
    auto into = target ? target : project->Bin();
    // A move that would leave everything in place ends before the transaction opens. A copy or a
    // new folder is a change in any case.
    if (!intoNewFolder && !copy && !MovesAnything(entries, into))
        return qvtl::QvID::Null();
    common::CommandTransaction transaction(model, Tr("Drop Items"));
    qvtl::QvID result = qvtl::QvID::Null();
    if (intoNewFolder) {
        // Takes `target` and not `into`, so the root is passed as null, the form in which the
        // folder command expects it.
        into = NewDropFolder(model, target);
        result = into->ID();
    }
    // Folders go before loose assets, in a copy as in a move, so the collected identifiers keep
    // that order.
    for (const auto& id : DropFolderEntries(model, entries, into, copy))
        ids.push_back(id);
    for (const auto& id : DropAssetEntries(model, entries, into, copy))
        ids.push_back(id);
    return result;
}

// Chooses the importer by suffix: first composite shots, then images, then everything else as
// media. A still image may belong to a group in `groups` and then stands for a whole sequence. For
// a group f1, f2, f3, the call for f1 creates the sequence and the calls for f2 and f3 return
// nothing.
std::vector<qvtl::QvID> ImportFile(const std::shared_ptr<MediaModel>& model,
                                   const std::shared_ptr<ledra::BinFolder>& folder, const QString& path,
                                   const std::vector<QStringList>& groups, QWidget* parent)
{
    const auto document = model->Document();
    const int edition = document ? document->ProductEdition() : 0;
    const QString suffix = QFileInfo(path).suffix();
    if (KespFileFilter::CompositeShotFormats(edition).contains(suffix, Qt::CaseInsensitive))
        // The shots and their assets file themselves; an unreadable file says why.
        return InsertCompositeShotFile(model, path, PackageContentFolder(), parent, true);
    if (KespFileFilter::ImageFormats().contains(suffix, Qt::CaseInsensitive)) {
        const QStringList* group = nullptr;
        // The first group that names the path wins, compared without regard to case. The pointer
        // refers into `groups`, which lives as long as this call.
        for (const auto& candidate : groups)
            for (const auto& member : candidate)
                if (!group && member.compare(path, Qt::CaseInsensitive) == 0)
                    group = &candidate;
        // The other frames of a sequence come with its first.
        if (group && group->first().compare(path, Qt::CaseInsensitive) != 0)
            return {};
        // A group of one means that a single frame stands for its sequence. The helper finds where
        // the sequence starts, and the end is left open by an empty last path.
        if (group && group->size() == 1)
            return {
                CreateImageSequenceAsset(model, folder, common::ImageSequenceHelper::FirstSequenceFile(path), QString())
                    ->ID()};
        if (group)
            return {CreateImageSequenceAsset(model, folder, group->first(), group->last())->ID()};
        return {CreateImageAsset(model, folder, path)->ID()};
    }
    // Any suffix not claimed above lands here. There is no probing, so callers have to filter
    // beforehand, as DropFiles does by suffix.
    return {CreateMediaAsset(model, folder, path, 0)->ID()};
}

// Imports the files of a drag in one transaction. As in DropTreeItems, the return value names the
// new folder or is null, and the identifiers of what was imported are appended to `ids`.
qvtl::QvID DropFiles(const std::shared_ptr<MediaModel>& model, const QMimeData* mime,
                     const std::shared_ptr<ledra::BinFolder>& target, bool intoNewFolder, std::vector<qvtl::QvID>& ids,
                     QWidget* parent)
{
    const auto document = model ? model->Document() : nullptr;
    if (!document || !model->CurrentProject() || !mime)
        return qvtl::QvID::Null();
    const QStringList formats = KespFileFilter::MediaFormats(document->ProductEdition());
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        // Addresses that are no local files have an empty path and are dropped together with
        // unknown suffixes.
        if (!path.isEmpty() && formats.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
            paths << path;
    }
    common::CommandTransaction transaction(model, Tr("Drop Items"));
    qvtl::QvID result = qvtl::QvID::Null();
    auto into = target;
    if (intoNewFolder) {
        into = NewDropFolder(model, target);
        result = into->ID();
    }
    // Settled for all paths at once before the first import, because whether an image belongs to a
    // sequence depends on the other files dragged.
    const auto groups =
        common::ImageSequenceHelper::ResolveImportFiles(paths, parent ? parent->window() : nullptr, false);
    // Every path is offered, the later frames of a sequence too; ImportFile answers those with an
    // empty list.
    for (const QString& path : paths)
        for (const auto& id : ImportFile(model, into, path, groups, parent))
            ids.push_back(id);
    return result;
}

// Takes any mix of identifiers, for instance those an import returned, and picks out the media
// assets. Unknown identifiers, shots and images are passed over.
void RequestProxies(const std::shared_ptr<MediaModel>& model, const std::vector<qvtl::QvID>& ids)
{
    const auto document = model ? model->Document() : nullptr;
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!document || !project || !document->ProxyMediaManager())
        return;
    std::vector<std::shared_ptr<ledra::MediaAsset>> media;
    for (const auto& id : ids) {
        const auto asset = project->Assets().GetByID(id);
        if (asset && asset->Type() == ledra::AssetType_Media)
            media.push_back(std::static_pointer_cast<ledra::MediaAsset>(asset));
    }
    // A quality of 0 in the preferences means that no proxies are made.
    const int quality = common::KespUserPref::ProxyMediaQuality();
    if (!media.empty() && quality != 0)
        document->ProxyMediaManager()->CreateProxies(media, quality);
}

// Unlike WriteReferencePayload, this writes the full data of every asset and folder, so it can be
// pasted into another project. An empty selection gives an empty array instead of an empty
// document.
QByteArray WriteCopyPayload(const std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                            const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    if (folders.empty() && assets.empty())
        return QByteArray();
    // An asset selected along with its folder is left out of the loose ones and written with the
    // folder's subtree.
    std::unordered_set<qvtl::QvID> inFolders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> subtrees;
    for (const auto& folder : folders)
        for (const auto& asset : SubtreeAssetsDepthFirst(folder)) {
            inFolders.insert(asset->ID());
            subtrees.push_back(asset);
        }
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("MediaData"));
    ledra::XmlNode copies = root.AppendElementNode(QStringLiteral("MediaAssets"));
    for (const auto& asset : assets)
        if (asset && inFolders.count(asset->ID()) == 0)
            asset->Serialize(document, copies);
    // All assets stand before the folders in the document. The order matters: PasteMediaData reads
    // from top to bottom and builds each folder from the assets it has read by then.
    for (const auto& asset : subtrees)
        asset->Serialize(document, copies);
    ledra::XmlNode folderCopies = root.AppendElementNode(QStringLiteral("MediaFolders"));
    for (const auto& folder : folders)
        if (folder)
            folder->Serialize(document, folderCopies);
    return document.ToByteArray(ledra::XmlDocument::ScratchFile);
}

// Tells a copy with folders from other payloads. A drag payload names its list "Folders" and gives
// false, and so does an empty "MediaFolders".
bool PayloadHasFolderCopies(const QByteArray& payload)
{
    ledra::XmlDocument document;
    if (payload.isEmpty() || !document.Read(payload))
        return false;
    const ledra::XmlNode root = document.RootElementNode();
    for (auto child = root.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        if (child.Name() == QLatin1String("MediaFolders") && !child.ChildNode("BinFolder").IsNull())
            return true;
    return false;
}

// Works in two phases: first it builds all assets and folders from the XML, then it files them in
// one transaction. The result names the pasted folders with their assets first, then the loose
// assets. Without a project, or with bytes that are not XML, it returns an empty list.
std::vector<qvtl::QvID> PasteMediaData(const std::shared_ptr<MediaModel>& model, const QByteArray& payload,
                                       const std::shared_ptr<ledra::BinFolder>& targetFolder)
{
    PasteState state{model, model ? model->CurrentProject() : nullptr, {}, {}, {}};
    ledra::XmlDocument document;
    if (!state.project || payload.isEmpty() || !document.Read(payload))
        return {};
    const auto kespDocument = model->Document();
    const auto plugins = kespDocument ? kespDocument->PluginManager() : nullptr;
    const auto& media = state.project->MediaBackend();
    // Every object is built before the first command: data the library cannot build files nothing.
    std::vector<std::shared_ptr<ledra::BinFolder>> folders;
    const ledra::XmlNode root = document.RootElementNode();
    for (auto child = root.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        if (child.Name() == QLatin1String("MediaAssets")) {
            for (auto element = child.FirstChildNode(); !element.IsNull(); element = element.NextSiblingNode()) {
                // Elements that are no known asset are passed over, not treated as damage.
                if (!ledra::AbstractAsset::IsAssetElementName(element.Name()))
                    continue;
                // A media asset belongs to this project's media side, whichever project it came from.
                std::shared_ptr<ledra::AbstractAsset> asset =
                    element.Name() == QLatin1String("MediaAsset") && state.project->MediaManager()
                    ? state.project->MediaManager()->CreateMediaAssetFromXml(element, 0)
                    : ledra::AbstractAsset::CreateFromXml(element, media, plugins, nullptr, 0);
                // The copy replaces the parsed shot in `pending` and in `shots` alike, so File and
                // IsAssetUsedByCompositions see the same object.
                if (asset->Type() == ledra::AssetType_Composition) {
                    // A pasted shot is always a shot of its own.
                    asset = asset->Copy(media, 0);
                    state.shots.push_back(std::static_pointer_cast<ledra::CompositionAsset>(asset));
                }
                state.pending.push_back(asset);
            }
        } else if (child.Name() == QLatin1String("MediaFolders")) {
            for (auto element = child.FirstChildNode(); !element.IsNull(); element = element.NextSiblingNode()) {
                if (element.Name() != QLatin1String("BinFolder"))
                    continue;
                // Receives the assets read so far, so the "MediaFolders" element has to follow
                // "MediaAssets", as WriteCopyPayload writes them.
                folders.push_back(ledra::BinFolder::CreateFromXml(element, state.pending));
            }
        }
    }
    common::CommandTransaction transaction(model, Tr("Paste Item(s)"));
    // Folders are filed first, because PasteFolderTree strikes their assets off `pending`; what
    // remains are the loose assets for the target folder.
    for (const auto& folder : folders)
        state.PasteFolderTree(folder, targetFolder);
    const auto rest = state.pending;
    for (const auto& asset : rest)
        state.File(asset, targetFolder);
    // Comes last, when every pasted asset is in the project, because File registers each one
    // unconnected.
    common::CommonModel::Push(model, new common::ConnectAssetInstancesCmd(model, state.result));
    return state.result;
}

} // namespace kesp::ui::media::MediaCommon
