#include "media/ImageSettingsDialogModel.h"

#include "engines/ledra/assets/ImageAsset.h"

namespace kesp::ui::media {

int ImageSettingsDialogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant ImageSettingsDialogModel::data(const QModelIndex& index, int) const
{
    switch (index.row()) {
    case RowName: return m_name;
    case RowPath: return m_path;
    case RowPixelAspect: return m_pixelAspectFromFile ? m_filePixelAspect : m_pixelAspect;
    case RowPixelAspectFromFile: return m_pixelAspectFromFile;
    case RowAlpha: return m_alphaFromFile ? m_fileAlpha : m_alpha;
    case RowAlphaFromFile: return m_alphaFromFile;
    case RowResolution: return m_resolution;
    case RowBitDepth: return m_bitDepth;
    case RowHasImage: return m_hasImage;
    case RowFileMissing: return m_fileMissing;
    case RowInvalid: return m_invalid;
    default: return QVariant();
    }
}

bool ImageSettingsDialogModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    switch (index.row()) {
    case RowName:
        m_name = value.toString();
        Notify(RowName);
        return true;
    case RowPixelAspect:
        m_pixelAspect = value.toInt();
        Notify(RowPixelAspect);
        return true;
    case RowPixelAspectFromFile:
        m_pixelAspectFromFile = value.toBool();
        // The file's own pixel aspect becomes the one in use, so that OK commits it.
        if (m_pixelAspectFromFile)
            m_pixelAspect = m_filePixelAspect;
        Notify(RowPixelAspectFromFile);
        Notify(RowPixelAspect);
        return true;
    case RowAlpha:
        m_alpha = value.toInt();
        Notify(RowAlpha);
        return true;
    case RowAlphaFromFile:
        m_alphaFromFile = value.toBool();
        if (m_alphaFromFile)
            m_alpha = m_fileAlpha;
        Notify(RowAlphaFromFile);
        Notify(RowAlpha);
        return true;
    default: return false;
    }
}

void ImageSettingsDialogModel::Notify(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

void ImageSettingsDialogModel::SetAsset(const std::shared_ptr<ledra::ImageAsset>& asset)
{
    beginResetModel();
    if (asset) {
        m_name = QString::fromStdWString(asset->Name());
        m_path = QString::fromStdWString(asset->Filename());
        m_hasImage = asset->HasVideo();
        if (m_hasImage) {
            m_pixelAspect = asset->PixelAspectRatio();
            m_filePixelAspect = 0;
            m_pixelAspectFromFile = m_pixelAspect == 0;
            m_alpha = asset->Alpha();
            m_fileAlpha = asset->OriginalAlpha();
            m_alphaFromFile = !asset->OverriddenAlpha().first;
            m_resolution = QStringLiteral("%1 x %2").arg(asset->Width()).arg(asset->Height());
            m_bitDepth = QStringLiteral("%1-bit").arg(asset->PixelBitCount());
        }
        const auto status = unsigned(asset->Status());
        m_fileMissing = status == ledra::ImageAsset::Status_Missing;
        m_invalid = status > ledra::ImageAsset::Status_Missing;
    }
    endResetModel();
}

} // namespace kesp::ui::media
