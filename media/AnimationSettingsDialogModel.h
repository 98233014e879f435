#pragma once

#include <QAbstractListModel>

#include <memory>

namespace kesp::ledra {
class Model3DAnimationAsset;
}

namespace kesp::ui::media {

/// The values of the animation dialog. Rows: name, file path, the from-file flag, the rate
/// text, the duration text and the three group switches (loaded, file missing, not importable).
/// Only name, flag and rate text take edits; each of the last two recomputes the duration.
class AnimationSettingsDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowName,
        RowPath,
        RowFromFile,
        RowRateText,
        RowDurationText,
        RowLoaded,
        RowFileMissing,
        RowNotImportable,
        RowCount
    };

    explicit AnimationSettingsDialogModel(QObject* parent = nullptr);
    ~AnimationSettingsDialogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Reads the asset inside one reset; rate and duration stay as they were for an asset whose
    /// file is not loaded.
    void Load(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset);

    QString Name() const { return m_name; }
    double FrameRate() const { return m_frameRate; }
    double FileFrameRate() const { return m_fileFrameRate; }
    bool FromFile() const { return m_fromFile; }
    int FrameCount() const { return m_frameCount; }

    /// A rate as the combo box shows it: three decimals at most, no trailing zeros.
    static QString RateText(double rate);

private:
    void Recalculate();

    QString m_name;
    QString m_path;
    double m_frameRate = 0.0;
    double m_fileFrameRate = 0.0;
    bool m_fromFile = true;
    int m_frameCount = 0;
    QString m_duration;
    bool m_loaded = false;
    bool m_fileMissing = false;
    bool m_notImportable = false;
};

} // namespace kesp::ui::media
