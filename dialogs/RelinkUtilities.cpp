/*
 * Finds the project's missing files, asks for their new place and relinks them, together with
 * files that moved along. ForEachOfflineFile decides what counts as offline for each asset type;
 * the query and the collecting functions are thin callers of it. AskRelinkFile turns an entry into
 * a new path through a file dialog, RelinkEntry applies it, and RelinkAsset compares old and new
 * path to carry the same move over to other entries. Prefixes are compared with forward slashes,
 * while newly built paths use native separators.
 */
#include "dialogs/RelinkUtilities.h"

#include "commands/RelinkAssetCmd.h"
#include "common/CommonModel.h"
#include "common/KespSignals.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaImageSequence.h"
#include "platform/KnownFolders.h"
#include "projectio/ImageSequenceHelper.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace kesp::ui::common::RelinkUtilities {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RelinkFile", text); }

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

std::wstring Native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

bool Exists(const std::wstring& path) { return !path.empty() && QFileInfo(Text(path)).exists(); }

// QFileInfo takes backslashes as separators on Windows alone; after this step suffix, file name
// and prefix are found the same way everywhere.
QString Slashes(const std::wstring& path)
{
    QString text = Text(path);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

constexpr int kMediaMissing = ledra::MediaAsset::MediaFileStatus_Missing;

/// True when the file of a hidden asset lies in the installed objects folder: such files belong
/// to the installation and are never offered for relinking.
bool IsBuiltInObjectFile(const ledra::AbstractAsset& asset, const std::wstring& path)
{
    if (!asset.IsHidden())
        return false;
    // An installation without the folder names nothing; every path would "start" with an empty one.
    const QString objects = KespApplication::RegistryPath(L"Objects");
    return !objects.isEmpty() && Text(path).startsWith(objects, Qt::CaseSensitive);
}

/// Whether an image sequence's path names its folder rather than its first frame: an existing
/// folder, or a missing path without a file suffix (every frame file has one).
bool IsFolderName(const std::wstring& path)
{
    const QFileInfo info(Slashes(path));
    return info.isDir() || (!info.exists() && info.suffix().isEmpty());
}

bool IsImageSequence(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    return asset && asset->Type() == ledra::AssetType_Media
        && std::static_pointer_cast<ledra::MediaAsset>(asset)->IsImageSequence();
}

/// Calls `found` for every offline file of the asset, in the collection's order; stops when it
/// returns false. `skipBuiltIn` leaves out hidden assets' files in the objects folder.
template <class Found>
void ForEachOfflineFile(const std::shared_ptr<ledra::AbstractAsset>& asset, bool skipBuiltIn, Found found)
{
    if (!asset)
        return;
    // Wraps `found` with the built-in filter. A skipped file returns true, which means go on, so
    // it does not end the walk.
    auto offer = [&](const std::wstring& path, const ledra::MediaPath& mediaPath, int fileIndex,
                     const std::shared_ptr<ledra::Model3DMaterial>& material, unsigned kind) {
        if (skipBuiltIn && IsBuiltInObjectFile(*asset, path))
            return true;
        // The last member is false, so RelinkEntry applies a gathered entry directly instead of
        // pushing a command.
        return found(RelinkFile{asset, mediaPath, fileIndex, material, kind, false});
    };
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        if (media->MediaFileStatus() == kMediaMissing) {
            const ledra::MediaPath path = media->IsImageSequence()
                ? (IsFolderName(media->Filename())
                       ? ledra::MediaPath::CreateFolderPath(media->Filename())
                       : ledra::MediaPath::CreateFileRangePath(media->Filename(), media->LastFilename()))
                : ledra::MediaPath::CreateFilePath(media->Filename());
            if (!offer(media->Filename(), path, 0, nullptr, 0))
                return;
        }
        // Merged audio is a second file of the same asset, told apart by file index 1. It is
        // looked up on disk, also when the main file is present.
        if (media->IsMerged() && !Exists(media->MergedAudioFilename()))
            offer(media->MergedAudioFilename(), ledra::MediaPath::CreateFilePath(media->MergedAudioFilename()), 1,
                  nullptr, 0);
        break;
    }
    case ledra::AssetType_Image: {
        const auto image = std::static_pointer_cast<ledra::ImageAsset>(asset);
        if (image->Status() == ledra::ImageAsset::Status_Missing)
            offer(image->Filename(), ledra::MediaPath::CreateFilePath(image->Filename()), 0, nullptr, 0);
        break;
    }
    case ledra::AssetType_Model3D:
        for (const auto& material : std::static_pointer_cast<ledra::Model3DAsset>(asset)->Materials()) {
            // A material can yield several entries, one per missing texture, and the kind tells
            // them apart. An empty name means no texture is set, so it is not offered.
            for (unsigned kind : TextureKindOrder()) {
                const std::wstring& name =
                    material->TextureMapFilename(static_cast<ledra::Model3DMaterial::TextureMap>(kind));
                if (!name.empty() && !Exists(name)
                    && !offer(name, ledra::MediaPath::CreateFilePath(name), 0, material, kind))
                    return;
            }
        }
        break;
    case ledra::AssetType_Model3DAnimation: {
        const auto animation = std::static_pointer_cast<ledra::Model3DAnimationAsset>(asset);
        if (animation->Status() == ledra::Model3DAnimationAsset::Status_Missing)
            offer(animation->Filename(), ledra::MediaPath::CreateFilePath(animation->Filename()), 0, nullptr, 0);
        break;
    }
    default: break;
    }
}

QString FileNameOf(const std::wstring& path) { return QFileInfo(Slashes(path)).fileName(); }

QString StartFolder(const ledra::MediaPath& path)
{
    // An existing folder opens as it is and an existing file opens its folder; a missing path
    // starts on the desktop.
    const QFileInfo old(Text(path.PathName()));
    if (old.exists())
        return old.isDir() ? old.absoluteFilePath() : old.absolutePath();
    return platform::KnownFolders::Path(platform::KnownFolder::Desktop);
}

/// Runs the widget file dialog; the chosen files, none when cancelled.
QStringList ChooseFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filters,
                        const QString& selectedFilter, bool several)
{
    QFileDialog dialog(parent, title, folder, filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

bool InSameFolderOf(const QString& chosen, const std::wstring& lastName, std::wstring& lastPath)
{
    // Joins the chosen file's folder with the old last frame's name, without looking at the disk.
    // `lastPath` is written only when true is returned.
    if (lastName.empty())
        return false;
    lastPath = Native(QFileInfo(chosen).absoluteDir().absoluteFilePath(FileNameOf(lastName)));
    return true;
}

/// The new path of a media, image or texture entry, or an empty one when cancelled.
ledra::MediaPath AskMediaPath(const RelinkFile& entry, QWidget* parent, bool singleFile)
{
    const ledra::MediaPath& old = entry.path;
    const QString suffix = QFileInfo(Slashes(old.PathName())).suffix();
    const QString all = KespFileFilter::AllSupportedMedia(kZavoraEdition);
    QString filters = all;
    QString selected;
    // The old suffix adds a narrower, preselected filter: for "clip.mov" it is "Media File
    // (*.mov)".
    if (!suffix.isEmpty()) {
        selected = Tr("Media File (*.%1)").arg(suffix);
        filters = QStringLiteral("%1;;%2").arg(all, selected);
    }
    const QString folder = StartFolder(old);
    QString title = Tr("Relink '%1'").arg(FileNameOf(old.PathName()));
    const bool sequence = IsImageSequence(entry.asset);
    if (sequence && !singleFile) {
        if (old.IsFileRange() && !old.LastPathName().empty())
            title += QStringLiteral(" - ") + FileNameOf(old.LastPathName());
        QStringList chosen = ChooseFiles(parent, title, folder, filters, selected, true);
        if (chosen.isEmpty())
            return {};
        // One chosen frame stands for its whole sequence, so the range starts at the sequence's
        // first file and leaves the end open.
        if (chosen.size() == 1)
            return ledra::MediaPath::CreateFileRangePath(Native(ImageSequenceHelper::FirstSequenceFile(chosen.first())),
                                                         std::wstring());
        // Sorts in descending natural order, so the lowest frame is last and the loop meets the
        // highest candidates first. Choosing shot2, shot10 and shot1 gives shot10, shot2, shot1,
        // and the range runs from shot1 to shot10 if both belong to one sequence.
        std::sort(chosen.begin(), chosen.end(),
                  [](const QString& a, const QString& b) { return ImageSequenceHelper::NaturalLess(b, a); });
        const QString lowest = chosen.last();
        for (const QString& file : chosen) {
            if (file != lowest
                && tso::media::QvMediaIsCorrespondingImageSequence(QFileInfo(lowest).fileName().toStdWString(),
                                                                   QFileInfo(file).fileName().toStdWString()))
                return ledra::MediaPath::CreateFileRangePath(Native(lowest), Native(file));
        }
        // No other chosen file belongs with the lowest one, so it is treated like a single choice.
        return ledra::MediaPath::CreateFileRangePath(Native(ImageSequenceHelper::FirstSequenceFile(lowest)),
                                                     std::wstring());
    }
    const QStringList chosen = ChooseFiles(parent, title, folder, filters, selected, false);
    if (chosen.isEmpty())
        return {};
    const QString file = chosen.first();
    if (!sequence)
        return ledra::MediaPath::CreateFilePath(Native(file));
    // An entry that named a folder has no frame range to keep, so the new one starts at the
    // sequence's first file whichever frame was chosen.
    if (old.IsFolder())
        return ledra::MediaPath::CreateFileRangePath(Native(ImageSequenceHelper::FirstSequenceFile(file)),
                                                     std::wstring());
    std::wstring last;
    // The chosen file becomes the first frame and the old last name is kept: for an old range
    // s001.png to s050.png, choosing E:/b/s001.png ends the new range at s050.png in E:/b.
    if (old.IsFileRange() && InSameFolderOf(file, old.LastPathName(), last))
        return ledra::MediaPath::CreateFileRangePath(Native(file), last);
    return ledra::MediaPath::CreateFileRangePath(Native(file), std::wstring());
}

} // namespace

const std::vector<unsigned>& TextureKindOrder()
{
    // Holds each value from 0 to 12 once, with 11 and 12 ahead of 8, and 9 at the end. Missing
    // textures of a material are listed in this order.
    static const std::vector<unsigned> order{0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 8, 10, 9};
    return order;
}

bool OfflineAssets(const ledra::AssetList& assets)
{
    // Stops at the first hit. Hidden assets' object files count here, as the filter is off, so
    // this can be true while CollectAllOfflineFiles gives an empty list.
    for (const auto& asset : assets.All()) {
        bool offline = false;
        ForEachOfflineFile(asset, false, [&](const RelinkFile&) {
            offline = true;
            return false;
        });
        if (offline)
            return true;
    }
    return false;
}

void CollectOfflineFiles(const std::shared_ptr<ledra::AbstractAsset>& asset, std::vector<RelinkFile>& out)
{
    // Appends without clearing, so CollectAllOfflineFiles can gather asset after asset into one
    // list.
    ForEachOfflineFile(asset, true, [&](const RelinkFile& entry) {
        out.push_back(entry);
        return true;
    });
}

void CollectAllOfflineFiles(const ledra::AssetList& assets, std::vector<RelinkFile>& out)
{
    out.clear();
    for (const auto& asset : assets.All())
        CollectOfflineFiles(asset, out);
}

void RelinkEntry(CommonModel& model, const RelinkFile& entry, const ledra::MediaPath& path)
{
    // Requires the model to be owned by a shared_ptr already, whichever branch follows.
    const std::shared_ptr<CommonModel> shared = model.shared_from_this();
    if (entry.undoable) {
        CommonModel::Push(shared, new RelinkAssetCmd(shared, entry, path));
        return;
    }
    const auto document = model.Document();
    // Without a document the relink still runs, with a null media handler.
    RelinkAssetCmd::Relink(document ? document->MediaHandler().get() : nullptr, entry.asset, entry.fileIndex,
                           entry.textureKind, entry.material, path);
}

void RelinkAsset(int scope, CommonModel& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 const ledra::MediaPath& oldPath, const ledra::MediaPath& newPath)
{
    // Scope 1 covers further files of the same asset, scope 2 those of the whole project; another
    // value relinks nothing more.
    if (scope != 1 && scope != 2)
        return;
    QString oldPrefix = Slashes(oldPath.PathName());
    QString newPrefix = Slashes(newPath.PathName());
    bool stripped = false;
    // Strips equal trailing parts until the paths differ, leaving the folder that moved.
    // D:/a/proj/clips/x.mov and E:/b/proj/clips/x.mov lose /x.mov, /clips and /proj, which leaves
    // D:/a and E:/b. The comparison is case-sensitive.
    for (;;) {
        const int oldSlash = oldPrefix.lastIndexOf(QLatin1Char('/'));
        const int newSlash = newPrefix.lastIndexOf(QLatin1Char('/'));
        if (oldSlash < 0 || newSlash < 0 || oldPrefix.mid(oldSlash) != newPrefix.mid(newSlash))
            break;
        oldPrefix.truncate(oldSlash);
        newPrefix.truncate(newSlash);
        stripped = true;
    }
    // With different file names there is no common tail, so no move can be derived for other
    // files.
    if (!stripped)
        return;
    // Collected in full before the first relink, so changing an asset does not interfere with the
    // walk over the assets.
    std::vector<RelinkFile> entries;
    if (scope == 1) {
        CollectOfflineFiles(asset, entries);
    } else {
        const auto& project = model.Project();
        if (!project)
            return;
        CollectAllOfflineFiles(project->Assets(), entries);
    }
    for (const RelinkFile& entry : entries) {
        const bool sequence = IsImageSequence(entry.asset);
        // A sequence known by its folder names no frame file to look for, so it is left alone.
        if (sequence && entry.path.IsFolder())
            continue;
        // Continuing the example, D:/a/proj/music/y.wav becomes E:/b/proj/music/y.wav. A path
        // without the old prefix stays as it is.
        QString moved = Slashes(entry.path.PathName());
        const int at = moved.indexOf(oldPrefix);
        if (at >= 0)
            moved.replace(at, oldPrefix.size(), newPrefix);
        // Relinks only to a file that is there, which also drops entries that did not move along.
        if (!QFileInfo::exists(moved))
            continue;
        ledra::MediaPath path;
        if (sequence) {
            std::wstring last;
            if (!(entry.path.IsFileRange() && InSameFolderOf(moved, entry.path.LastPathName(), last)))
                last.clear();
            path = ledra::MediaPath::CreateFileRangePath(Native(moved), last);
        } else {
            path = ledra::MediaPath::CreateFilePath(Native(moved));
        }
        RelinkEntry(model, entry, path);
    }
}

bool AskRelinkFile(const RelinkFile& entry, int scope, CommonModel& model, QWidget* parent, bool singleFile)
{
    if (entry.path.IsEmpty() || !entry.asset)
        return false;
    ledra::MediaPath path;
    switch (entry.asset->Type()) {
    case ledra::AssetType_Media:
    case ledra::AssetType_Image:
    case ledra::AssetType_Model3D: path = AskMediaPath(entry, parent, singleFile); break;
    case ledra::AssetType_Model3DAnimation: {
        const QStringList chosen =
            ChooseFiles(parent, Tr("Relink '%1'").arg(FileNameOf(entry.path.PathName())), StartFolder(entry.path),
                        KespFileFilter::AnimationFilter(), QString(), false);
        if (!chosen.isEmpty())
            path = ledra::MediaPath::CreateFilePath(Native(chosen.first()));
        break;
    }
    default: return false;
    }
    // Empty after a cancelled choice; nothing has been changed up to here.
    if (path.IsEmpty())
        return false;
    // The chosen file goes first; then the pair of old and new paths drives the files that moved
    // with it. One render request afterwards covers them all.
    RelinkEntry(model, entry, path);
    RelinkAsset(scope, model, entry.asset, entry.path, path);
    if (const auto document = model.Document())
        emit document->Signals()->RequestRender();
    return true;
}

} // namespace kesp::ui::common::RelinkUtilities
