#pragma once

#include "engines/kivo/IntegerComboBox.h"
#include "exporter/ExportFrameSettings.h"

#include <QAbstractListModel>

namespace kesp::ui::exporter {

/// The values of the export frame dialog, one row each, in model units; it works out the output
/// path from the folder, the project name, the time and the format.
class ExportFrameDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row : int {
        RowOutputFolder = 0,
        RowFileName = 1,
        RowOverwrite = 2,
        RowFormat = 3,
        RowChannels = 4,
        RowChannelsEnabled = 5,
        RowAlphaModeText = 6,
        RowAlphaModeVisible = 7,
        RowBitDepth = 8,
        RowBitDepthEnabled = 9,
        RowReimport = 10,
        RowCount = 11,
    };

    explicit ExportFrameDialogModel(QObject* parent = nullptr);
    ~ExportFrameDialogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Sets the model up for a timeline at `frame` of `frameRate`: the name (forbidden file-name
    /// characters become "-"), the time and its display format (1000 time code, 1001 frame
    /// numbers), the project's colour depth, then the stored choices and the remembered folder
    /// (else the user's pictures folder), then the path. One model reset.
    void SetUp(const QString& name, int frame, double frameRate, int timeDisplayFormat, int projectBitDepth,
               bool projectLinearColor);

    const ExportFrameSettings& Settings() const { return m_settings; }
    const QString& OutputFolder() const { return m_folder; }
    bool StoredSettingsLoaded() const { return m_loaded; }
    /// Remembers the folder and the choices (each write synced).
    void Store() const;

    /// The file name part "%name-%time.%ext" for a folder, without the free-name search.
    static QString PlainPath(const QString& folder, const QString& name, const QString& timeText,
                             const QString& extension);
    /// The first free candidate of `path`: `path` itself when no file is there, else
    /// "base[2].ext", "base[3].ext" ..., a bracketed counter of the base replaced.
    static QString FreePath(const QString& path);
    /// The name with "/:*?\"<>\\|" each replaced by "-".
    static QString SafeName(const QString& name);

private:
    void UpdatePath();
    void Announce(int row);

    ExportFrameSettings m_settings;
    QString m_name;
    QString m_timeCode;
    int m_frame = 0;
    int m_timeDisplayFormat = 1000;
    QString m_folder;
    bool m_loaded = false;
};

} // namespace kesp::ui::exporter
