#pragma once

#include "common/AssetInfo.h"
#include "engines/ledra/core/TimeCode.h"
#include "widgets/AVTemplate.h"

#include <QAbstractListModel>
#include <QColor>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AudioVideoSettings;
class CompositionAsset;
class MediaAsset;
class Project;
class ProjectMetadata;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The settings the "Composite Shot Properties" dialog edits, one row per setting:
///
///    0 name            1 duration (frames)   2 pixel-aspect preset   3 pixel-aspect value
///    4 width           5 height              6 frame rate            7 frame-rate text
///    8 template may be deleted               9 sample-rate code     10 sample rate (Hz)
///   11 sample-rate text                     12-17 fog: on, near, far, density, fall-off, colour
///   18-22 motion blur: on, shutter angle, shutter phase, maximum samples, adaptive samples
///   23 filled from an existing asset        24 the asset's length as a time code at filling
///
/// Rows 11, 23 and 24 are read-only. A fill (`Initialize`, `MatchTimeline`) is one model reset;
/// every later change is announced row by row, with the rows it derives. Whatever the source,
/// frame rates are kept within 1..100, durations within 1 frame..10 hours and sizes within the
/// renderer's texture limit. GUI thread only.
class CompositionSettingsDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowName,
        RowDuration,
        RowPixelAspect,
        RowPixelAspectValue,
        RowWidth,
        RowHeight,
        RowFrameRate,
        RowFrameRateText,
        RowTemplateDeletable,
        RowSampleRate,
        RowSampleRateValue,
        RowSampleRateText,
        RowFogEnabled,
        RowFogNear,
        RowFogFar,
        RowFogDensity,
        RowFogFalloff,
        RowFogColor,
        RowMotionBlurEnabled,
        RowShutterAngle,
        RowShutterPhase,
        RowMaxSamples,
        RowAdaptiveSamples,
        RowFromAsset,
        RowInitialDurationText,
        RowCount
    };

    explicit CompositionSettingsDialogModel(QObject* parent = nullptr);
    ~CompositionSettingsDialogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The row's value for every role; an invalid value outside the rows.
    QVariant data(const QModelIndex& index, int role) const override;
    /// Any role. A value that does not convert is stored as the row's zero; only the frame-rate
    /// text refuses text that is no number.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Fills the rows from the editing sequence, then from `asset` when one is given, else from
    /// the remembered settings or the active composite shot, and names a new shot.
    void Initialize(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Takes size, rate, aspect, length (and for a composite shot its fog and motion blur) of
    /// the active timeline; the name stays.
    void MatchTimeline(const std::shared_ptr<ledra::Project>& project);

    common::CompositionAssetInfo ToAssetInfo() const;
    common::AVData CurrentAVData() const;
    /// Writes a template's values row by row; the duration keeps an existing shot's length in
    /// time, or takes the template's own or the default length.
    void ApplyTemplate(const common::AVData& avData, bool isCustom);

    /// The duration as a time code at the current rate, taken when the user starts editing the
    /// rate; `HasCapturedDuration` tells whether it was taken.
    void CaptureDuration();
    const ledra::TimeCode& CapturedDuration() const { return m_captured; }
    bool HasCapturedDuration() const { return m_durationCaptured; }

    /// The row's value, typed.
    QVariant Value(Row row) const { return data(index(row), Qt::EditRole); }

private:
    void Set(Row row, const QVariant& value);
    void FitSize(int width, int height);
    double ClampedRate(double rate) const;
    int ClampedDuration(long long frames) const;
    void LoadFromSequence(const std::shared_ptr<ledra::Project>& project, bool withDefaultLength);
    void LoadFromComposition(const ledra::CompositionAsset& composite);
    void LoadFromMedia(const ledra::MediaAsset& media);
    void LoadRenderSettings(const ledra::CompositionRenderSettings& settings);
    void LoadRememberedSettings(const ledra::ProjectMetadata& metadata, const qvtl::QvID& id);
    void SetPixelAspect(int preset, double value);

    QVariant m_rows[RowCount];
    ledra::TimeCode m_captured{30.0};
    bool m_durationCaptured = false;
};

/// Writes the remembered settings of `info` into the project's metadata: under the active
/// timeline's identifier, or the editing sequence's when none is recorded.
void StoreRememberedSettings(const std::shared_ptr<ledra::Project>& project, const common::CompositionAssetInfo& info);

} // namespace kesp::ui::media
