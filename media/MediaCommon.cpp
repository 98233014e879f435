#include "media/MediaCommon.h"

#include "commands/AssetUtilities.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "media/MediaModel.h"

#include <QFileInfo>
#include <QImageReader>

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
    if (const auto project = model->CurrentProject())
        asset->SetMediaManager(project->MediaManager());
    Register(model, folder, asset, mode);
    return asset;
}

std::shared_ptr<ledra::ImageAsset> CreateImageAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path)
{
    auto asset = ledra::ImageAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString());
    QImageReader reader(path);
    QSize size = reader.size();
    if (!size.isValid()) // some readers (TGA, EXR) only know the size once they read the image
        size = reader.read().size();
    if (size.isValid())
        asset->SetSize(size.width(), size.height());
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

} // namespace kesp::ui::media::MediaCommon
