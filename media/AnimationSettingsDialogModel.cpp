/*
 * Serves the values of an animation asset as rows of a list and keeps the duration text in step
 * with the rate. Load copies the asset's values inside a model reset; setData then changes only
 * these copies. Edits of the from-file flag or the rate text end in Recalculate, which settles the
 * rate in effect before it formats the duration.
 */
#include "media/AnimationSettingsDialogModel.h"

#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/core/TimeCode.h"

namespace kesp::ui::media {

namespace {

QString DurationText(int frames, double rate)
{
    return QString::fromStdString(ledra::TimeCode::FromFrame(frames, rate).ToString());
}

} // namespace

AnimationSettingsDialogModel::AnimationSettingsDialogModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

AnimationSettingsDialogModel::~AnimationSettingsDialogModel() = default;

QString AnimationSettingsDialogModel::RateText(double rate)
{
    // Rounding to three decimals first and printing with 'g' second drops trailing zeros:
    // 23.976024 becomes "23.976" and 30.0 becomes "30", not "30.000". Six significant digits are
    // the limit, so 1234.568 shows as "1234.57".
    return QString::number(QString::number(rate, 'f', 3).toDouble(), 'g', 6);
}

int AnimationSettingsDialogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant AnimationSettingsDialogModel::data(const QModelIndex& index, int /*role*/) const
{
    if (!index.isValid())
        return {};
    switch (index.row()) {
    case RowName: return m_name;
    case RowPath: return m_path;
    case RowFromFile: return m_fromFile;
    case RowRateText: return RateText(m_fromFile ? m_fileFrameRate : m_frameRate);
    case RowDurationText: return m_duration;
    case RowLoaded: return m_loaded;
    case RowFileMissing: return m_fileMissing;
    case RowNotImportable: return m_notImportable;
    default: return {};
    }
}

bool AnimationSettingsDialogModel::setData(const QModelIndex& index, const QVariant& value, int /*role*/)
{
    if (!index.isValid())
        return false;
    switch (index.row()) {
    case RowName:
        m_name = value.toString();
        emit dataChanged(index, index);
        return true;
    case RowFromFile:
        m_fromFile = value.toBool();
        // The shown rate depends on the flag, so the signal spans both rows, which must stay
        // adjacent in the enum.
        emit dataChanged(index, this->index(RowRateText));
        Recalculate();
        return true;
    case RowRateText:
        // Text that is no number gives 0.
        m_frameRate = value.toString().toDouble();
        emit dataChanged(index, index);
        // While the flag is set, Recalculate puts the file's rate back over the typed one.
        Recalculate();
        return true;
    default: return false;
    }
}

void AnimationSettingsDialogModel::Recalculate()
{
    // Overwrites the chosen rate: with a file at 24 and a chosen 30, setting the flag gives 24,
    // and clearing it again leaves 24.
    if (m_fromFile)
        m_frameRate = m_fileFrameRate;
    m_duration = DurationText(m_frameCount, m_frameRate);
    emit dataChanged(index(RowDurationText), index(RowDurationText));
}

void AnimationSettingsDialogModel::Load(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset)
{
    beginResetModel();
    if (asset) {
        m_name = QString::fromStdWString(asset->Name());
        m_path = QString::fromStdWString(asset->Filename());
        const int status = asset->Status();
        m_loaded = asset->IsLoaded();
        if (m_loaded) {
            m_frameRate = asset->FrameRate();
            m_fileFrameRate = asset->OriginalFrameRate();
            m_fromFile = !asset->IsFrameRateOverridden();
            m_frameCount = asset->FrameCount();
            m_duration = DurationText(m_frameCount, m_frameRate);
        }
        m_fileMissing = status == ledra::Model3DAnimationAsset::Status_Missing;
        // Every status above Status_Missing counts as not importable, so this switch and the
        // missing one are never on together.
        m_notImportable = status > ledra::Model3DAnimationAsset::Status_Missing;
    }
    endResetModel();
}

} // namespace kesp::ui::media
