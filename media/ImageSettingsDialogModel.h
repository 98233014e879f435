#pragma once

#include <QAbstractListModel>
#include <QString>

#include <memory>

namespace kesp::ledra {
class ImageAsset;
}

namespace kesp::ui::media {

/// The settings of "Image Properties", one row each (the role and column are ignored):
///
///   0 name (settable)          4 alpha mode shown (settable: the current mode)
///   1 path                     5 alpha from file (settable; notifies 5 and 4)
///   2 pixel aspect shown       6 resolution text   7 bit depth text
///     (settable: the current   8 has image   9 file missing   10 invalid
///     code)
///   3 pixel aspect from file (settable; notifies 3 and 2)
/// Checking a "from file" row makes the file's value the current one, so that OK commits what
/// the form shows.
///
/// A shown value is the file's while its "from file" row is true, else the current one. An
/// image's own pixel aspect is always square (code 0).
class ImageSettingsDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowName,
        RowPath,
        RowPixelAspect,
        RowPixelAspectFromFile,
        RowAlpha,
        RowAlphaFromFile,
        RowResolution,
        RowBitDepth,
        RowHasImage,
        RowFileMissing,
        RowInvalid,
        RowCount
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Refills the rows from `asset` as one reset; without image content the image rows keep
    /// the values of the last load that had it.
    void SetAsset(const std::shared_ptr<ledra::ImageAsset>& asset);

    int CurrentPixelAspect() const { return m_pixelAspect; }
    int FilePixelAspect() const { return m_filePixelAspect; }
    int CurrentAlpha() const { return m_alpha; }
    bool AlphaFromFile() const { return m_alphaFromFile; }

private:
    void Notify(int row);

    QString m_name;
    QString m_path;
    int m_pixelAspect = 0;
    int m_filePixelAspect = 0;
    bool m_pixelAspectFromFile = false;
    int m_alpha = 0;
    int m_fileAlpha = 0;
    bool m_alphaFromFile = false;
    QString m_resolution;
    QString m_bitDepth;
    bool m_hasImage = false;
    bool m_fileMissing = false;
    bool m_invalid = false;
};

} // namespace kesp::ui::media
