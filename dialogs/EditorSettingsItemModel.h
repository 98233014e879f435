#pragma once

#include "engines/ledra/core/Enumerations.h"

#include <QAbstractListModel>

#include <memory>

namespace kesp::ledra {
class AudioVideoSettings;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The editing-sequence settings the project settings dialog edits, one row per setting:
///
///   0 width   1 height   2 aspect link   3 duration (frames)   4 frame rate   5 frame rate text
///   6 pixel aspect code  7 pixel aspect ratio   8 sample rate code   9 user template selected
///
/// With the aspect link on, a new width or height moves the other by the ratio taken when the
/// link was set. Only the edit role is written; every row reads the same in display and edit role.
class EditorSettingsItemModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowWidth,
        RowHeight,
        RowAspectLink,
        RowDuration,
        RowFrameRate,
        RowFrameRateText,
        RowPixelAspect,
        RowPixelAspectValue,
        RowSampleRate,
        RowUserTemplate,
        RowCount
    };

    explicit EditorSettingsItemModel(QObject* parent = nullptr);
    ~EditorSettingsItemModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Loads a sequence's settings in one model reset; the link and template flag stay.
    void Load(const ledra::AudioVideoSettings& settings);
    /// Loads the new-project defaults in one model reset; the link, its ratio and the template
    /// flag stay.
    void RestoreDefaults();
    /// Writes the values into the sequence: as field commands on `model` when it is the model's
    /// current project's sequence, otherwise straight into it.
    void Apply(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::EditorSequence>& sequence);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool AspectLink() const { return m_aspectLink; }
    double LinkedRatio() const { return m_linkedRatio; }
    int Duration() const { return m_duration; }
    double FrameRate() const { return m_frameRate; }
    ledra::PAR PixelAspect() const { return m_pixelAspect; }
    ledra::AudioSamplingRate SampleRate() const { return m_sampleRate; }
    bool UserTemplate() const { return m_userTemplate; }

    /// "29.97" for 29.97002997: three decimals, then the shortest form.
    static QString FrameRateText(double rate);

private:
    void Report(int row, int role = Qt::DisplayRole);

    int m_width = 0;
    int m_height = 0;
    bool m_aspectLink = true;
    double m_linkedRatio = 1.0;
    int m_duration = 0;
    double m_frameRate = 0.0;
    ledra::PAR m_pixelAspect = ledra::PAR_Custom;
    double m_pixelAspectValue = 0.0;
    ledra::AudioSamplingRate m_sampleRate = ledra::AudioSamplingRate_8000;
    bool m_userTemplate = false;
};

} // namespace kesp::ui::common
