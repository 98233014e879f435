#include "media/MediaCommon.h"
#include "commands/InsertLayerCmd.h"
#include "common/AssetEditing.h"
#include "common/AssetInfo.h"
#include "common/CommonModel.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"

#include "app/ContentInstaller.h"
#include "app/KespApplication.h"
#include "app/KespDocument.h"
#include "commands/AssetUtilities.h"
#include "commands/InsertFolderCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/KespSignals.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "platform/KnownFolders.h"
#include "projectio/CompositeShotImport.h"
#include "projectio/KespFileFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kesp::ui::media::MediaCommon {

namespace {

void Register(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& folder,
              const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode)
{
    common::AssetUtilities::RegisterAsset(model, folder, asset, mediaMode, 0);
}

} // namespace

std::shared_ptr<ledra::MediaAsset> CreateMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path, int mode)
{
    auto asset = ledra::MediaAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString());
    if (const auto project = model->CurrentProject()) {
        asset->SetMediaManager(project->MediaManager());
        // A file that was just written is opened at once, so its facts are there on return.
        if (mode == 1)
            asset->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    }
    Register(model, folder, asset, mode);
    return asset;
}

std::shared_ptr<ledra::MediaAsset> CreateMergedMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                          const std::shared_ptr<ledra::BinFolder>& folder,
                                                          const QString& videoPath, const QString& audioPath,
                                                          double audioOffset)
{
    auto asset = ledra::MediaAsset::Create(QFileInfo(videoPath).absoluteFilePath().toStdWString());
    asset->RelinkMergedAudio(QFileInfo(audioPath).absoluteFilePath().toStdWString());
    asset->SetMergedAudioOffset(audioOffset);
    asset->SetName(asset->Name() + QCoreApplication::translate("MediaCommon", " (Merged)").toStdWString());
    if (const auto project = model->CurrentProject())
        asset->SetMediaManager(project->MediaManager());
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    return asset;
}

std::shared_ptr<ledra::ImageAsset> CreateImageAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path)
{
    auto asset = ledra::ImageAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString());
    Register(model, folder, asset, -1);
    return asset;
}

std::shared_ptr<ledra::MediaAsset> CreateImageSequenceAsset(const std::shared_ptr<MediaModel>& model,
                                                            const std::shared_ptr<ledra::BinFolder>& folder,
                                                            const QString& first, const QString& last)
{
    const QString firstPath = QFileInfo(first).absoluteFilePath();
    const QString lastPath = last.isEmpty() ? QString() : QFileInfo(last).absoluteFilePath();
    auto asset = ledra::MediaAsset::Create(firstPath.toStdWString(), lastPath.toStdWString());
    if (const auto project = model->CurrentProject())
        asset->SetMediaManager(project->MediaManager());
    Register(model, folder, asset, 0);
    return asset;
}

bool CanImport(const QString& path, const QStringList& imageFormats)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    if (imageFormats.contains(info.suffix(), Qt::CaseInsensitive)) {
        QImageReader reader(path);
        return reader.canRead();
    }
    const auto probe = tso::media::QvMediaProbe::Probe(path);
    return probe.opened && (probe.HasVideo() || probe.HasAudio());
}

void InsertFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& parent,
                  const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto project = model->CurrentProject();
    const auto& into = parent ? parent : project->Bin();
    common::CommonModel::Push(model, new common::InsertFolderCmd(model, folder, parent, into->Folders().size()));
}

std::shared_ptr<ledra::BinFolder> CreateFolder(const std::shared_ptr<MediaModel>& model,
                                               const std::shared_ptr<ledra::BinFolder>& parent, const QString& name)
{
    auto folder = ledra::BinFolder::Create(name.toStdWString());
    InsertFolder(model, parent, folder);
    return folder;
}

void MoveFolder(const std::shared_ptr<MediaModel>& model, const std::shared_ptr<ledra::BinFolder>& sourceParent,
                const std::shared_ptr<ledra::BinFolder>& destinationParent,
                const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto& from = sourceParent ? sourceParent : model->CurrentProject()->Bin();
    const auto& folders = from->Folders();
    const auto it = std::find(folders.begin(), folders.end(), folder);
    if (it == folders.end())
        throw std::logic_error("folder not found");
    common::CommonModel::Push(model,
                              new common::MoveFolderCmd(model, folder, sourceParent,
                                                        static_cast<std::size_t>(it - folders.begin()),
                                                        destinationParent));
}

std::shared_ptr<ledra::AbstractAsset> CloneAsset(const std::shared_ptr<MediaModel>& model,
                                                 const std::shared_ptr<ledra::BinFolder>& folder,
                                                 const std::shared_ptr<ledra::AbstractAsset>& source, int connect)
{
    auto clone = source->Copy(model->CurrentProject()->MediaBackend(), 0);
    common::AssetUtilities::RegisterAsset(model, folder, clone, 0, connect);
    return clone;
}

std::shared_ptr<ledra::BinFolder> DuplicateFolder(const std::shared_ptr<MediaModel>& model,
                                                  const std::shared_ptr<ledra::BinFolder>& parent,
                                                  const std::shared_ptr<ledra::BinFolder>& source)
{
    // Folder by folder from a list rather than by recursion, so a deep bin costs no stack; the
    // list is worked from its end, sub-folders pushed in reverse, which keeps the source's order.
    const auto copyOf = [](const std::shared_ptr<ledra::BinFolder>& folder) {
        auto copy = ledra::BinFolder::Copy(folder, 0, [](const std::shared_ptr<ledra::AbstractAsset>&) {
            return std::shared_ptr<ledra::AbstractAsset>();
        });
        copy->ClearFolders();
        return copy;
    };
    std::shared_ptr<ledra::BinFolder> result;
    std::vector<std::pair<std::shared_ptr<ledra::BinFolder>, std::shared_ptr<ledra::BinFolder>>> pending{
        {parent, source}};
    while (!pending.empty()) {
        const auto [into, original] = pending.back();
        pending.pop_back();
        auto copy = copyOf(original);
        InsertFolder(model, into, copy);
        if (!result)
            result = copy;
        for (const auto& asset : original->Assets())
            CloneAsset(model, copy, asset, 1);
        const auto& folders = original->Folders();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pending.emplace_back(copy, *it);
    }
    return result;
}

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MediaCommon", text); }

/// Sets the bin tree's auto-expansion back however the filing of an asset ends.
class AutoExpandOff {
public:
    explicit AutoExpandOff(MediaModel& model)
        : m_model(model)
    {
        m_model.SetAutoExpand(false);
    }
    ~AutoExpandOff() { m_model.SetAutoExpand(true); }
    AutoExpandOff(const AutoExpandOff&) = delete;
    AutoExpandOff& operator=(const AutoExpandOff&) = delete;

private:
    MediaModel& m_model;
};

bool IsZipFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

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
            if (!editable)
                asset->SetHidden(true);
            const AutoExpandOff quiet(*model);
            common::AssetUtilities::RegisterAsset(model, assetFolder, asset, 1, 1);
        }
    }
    composite->Template().SetEditable(editable);
    common::AssetUtilities::RegisterAsset(model, shotFolder, composite, 0, 1);
    return {composite->ID()};
}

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
        if (!common::ContentInstaller::Extract(path, contentFolder, widget, &font, &unpacked, &errorText)) {
            QMessageBox::critical(widget ? widget->window() : nullptr, QString(), errorText, QMessageBox::Ok);
            return result;
        }
        if (font) {
            if (!document->FontCache())
                document->CreateFontCache();
            document->FontCache()->Reload();
            if (const auto& hub = document->Signals())
                emit hub->FontCacheReloaded();
        }
        const QStringList formats = KespFileFilter::CompositeShotFormats(edition);
        for (const QString& file : unpacked) {
            if (!formats.contains(QFileInfo(file).suffix(), Qt::CaseInsensitive))
                continue;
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
    if (!warningText.isNull() && widget)
        QMetaObject::invokeMethod(widget, "DisplayWarning", Qt::QueuedConnection, Q_ARG(QString, warningText));
    if (!read || !composite) {
        QMessageBox::critical(widget ? widget->window() : nullptr, QString(), errorText, QMessageBox::Ok);
        return result;
    }
    if (!editable || (composite->ThumbnailPath().empty() && composite->Template().HasPublishedProperties())) {
        const QFileInfo info(path);
        const QString picture = info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
        if (QFileInfo(picture).isFile())
            composite->SetThumbnailPath(QDir::toNativeSeparators(picture).toStdWString());
    }
    result = InsertImportedCompositeShot(model, path, assets, composite, editable);
    if (editable)
        if (const auto& controller = document->SignalSlotController())
            emit controller->SignalOpenComposition(composite->ID(), -100.0);
    return result;
}

std::vector<std::shared_ptr<ledra::AbstractAsset>> CollectFolderAssets(const std::shared_ptr<ledra::BinFolder>& folder)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    std::vector<std::shared_ptr<ledra::BinFolder>> pending;
    if (folder)
        pending.push_back(folder);
    for (std::size_t next = 0; next < pending.size(); ++next) {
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

void ApplyCompositionAssetInfo(ledra::CompositionAsset& asset, const common::CompositionAssetInfo& info)
{
    ledra::AudioVideoSettings& settings = asset.Settings();
    settings.SetWidth(info.width);
    settings.SetHeight(info.height);
    settings.SetFrameRate(info.frameRate);
    settings.SetFrameCount(info.duration);
    settings.SetPixelAspectRatio(info.pixelAspectRatio);
    if (info.pixelAspectRatio == ledra::PAR_Custom)
        settings.SetCustomPixelAspectRatio(info.pixelAspectRatioValue);
    ledra::CompositionRenderSettings& render = asset.RenderSettings();
    render.SetFogEnabled(info.fogEnabled);
    render.SetFogNearDistance(info.fogNearDistance);
    render.SetFogFarDistance(info.fogFarDistance);
    render.SetFogDensity(info.fogDensity);
    render.SetFogFalloff(info.fogFalloff);
    render.SetFogColor(info.fogColor);
    render.SetMotionBlurEnabled(info.motionBlurEnabled);
    render.SetShutterAngle(info.shutterAngle);
    render.SetShutterPhase(info.shutterPhase);
    render.SetMaxNumOfSamples(info.maxNumOfSamples);
    render.SetUseAdaptiveSamples(info.useAdaptiveSamples);
}

namespace {

std::shared_ptr<ledra::CompositionAsset> NewComposition(const common::CompositionAssetInfo& info)
{
    ledra::AudioVideoSettings settings;
    settings.SetFrameCount(info.duration);
    auto asset = ledra::CompositionAsset::Create(info.name, settings);
    ApplyCompositionAssetInfo(*asset, info);
    return asset;
}

} // namespace

qvtl::QvID InsertCompositionAsset(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                                  const std::shared_ptr<ledra::BinFolder>& folder)
{
    const auto asset = NewComposition(info);
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    common::AssetEditing::WarnWhenBufferDoesNotFit(model, info.width, info.height);
    return asset->ID();
}

qvtl::QvID MakeCompositeShot(const std::shared_ptr<MediaModel>& model, const common::CompositionAssetInfo& info,
                             const std::shared_ptr<ledra::BinFolder>& folder,
                             const std::shared_ptr<ledra::AbstractAsset>& source)
{
    const auto asset = NewComposition(info);
    const double rate = asset->Settings().FrameRate();
    int length = info.duration;
    // Moving pictures and sound last as long as they are; stills and planes fill the shot.
    const int own = source->Type() == ledra::AssetType_Media || source->Type() == ledra::AssetType_Composition
        ? common::AssetUtilities::AssetFrameCount(source, rate)
        : 0;
    if (own > 0)
        length = own;
    const auto layer = ledra::AssetLayer::Create(source->ID(), source->Name(), 0, std::max(length, 1),
                                                 source->HasVideo(), source->HasAudio());
    layer->SetInstanceStart(0);
    common::CommandTransaction transaction(model, QCoreApplication::translate("MediaCommon", "Make Composite Shot"));
    common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, asset, 0));
    common::AssetEditing::WarnWhenBufferDoesNotFit(model, info.width, info.height);
    return asset->ID();
}

QString PackageContentFolder()
{
    const QString installed = common::KespApplication::RegistryPath(L"Objects");
    if (!installed.isEmpty() && QFileInfo(installed).isDir() && QFileInfo(installed).isWritable())
        return installed;
    const QString own =
        QDir(platform::KnownFolders::Path(platform::KnownFolder::AppLocalData)).filePath(QStringLiteral("Objects"));
    QDir().mkpath(own);
    return own;
}

namespace {

QString Suffix(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace

TreeWidgetItem* CreateFolderItem(const std::shared_ptr<ledra::BinFolder>& folder)
{
    auto* item = new TreeWidgetItem(QString::fromStdWString(folder->Name()), common::TypeBinFolder);
    item->SetID(folder->ID());
    item->SetParentID(folder->ParentFolderID());
    item->setData(TreeWidgetItem::ColumnFileName, Qt::UserRole, QString());
    item->setData(TreeWidgetItem::ColumnKindKey, Qt::UserRole, QStringLiteral("folder"));
    item->setData(TreeWidgetItem::ColumnCategory, Qt::UserRole, QStringLiteral("folders"));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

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
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        path = QString::fromStdWString(media.Filename());
        category = QStringLiteral("media");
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
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (kindKey.isEmpty())
        kindKey = Suffix(fileName);
    item->setData(TreeWidgetItem::ColumnFileName, Qt::UserRole, fileName);
    item->setData(TreeWidgetItem::ColumnKindKey, Qt::UserRole, kindKey);
    item->setData(TreeWidgetItem::ColumnCategory, Qt::UserRole, category);
    return item;
}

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

} // namespace kesp::ui::media::MediaCommon
