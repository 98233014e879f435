/*
 * Keeps a working copy of a sequence's settings as list rows, so widgets can edit them without
 * touching the sequence. `Load` or `RestoreDefaults` fills the copy, `setData` changes it and
 * keeps paired rows in step (size under the aspect link, rate and its text, pixel aspect code and
 * ratio), and `Apply` writes it out, either setting the fields directly or pushing commands for
 * the values that differ. Values are taken without range checks while editing; `Apply` leaves out
 * a frame rate that is unusable.
 */
#include "dialogs/EditorSettingsItemModel.h"

#include "commands/SequenceTiming.h"
#include "commands/SetFieldCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/EditorSettings.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "widgets/SettingMetaTypes.h"

#include <QRegularExpression>

#include <cmath>

namespace kesp::ui::common {

namespace {

// The value as the row's type: taken as it is, else converted, else 0.
template <class T>
T Read(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    // `convert` changes the variant in place, so it works on a copy. A failed conversion, such as
    // "abc" to int, gives `T()`, which is 0 or false.
    QVariant copy = value;
    if (copy.convert(qMetaTypeId<T>()))
        return copy.value<T>();
    return T();
}

// A row may be given the enum itself or its plain number; the number is cast without a check that
// such an enumerator exists.
template <class T>
T ReadEnum(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    return static_cast<T>(Read<int>(value));
}

// Relative comparison: 25 and 25.00000000001 count as equal (about 10 is not above 25), 29.97 and
// 30 do not. When one rate is 0, any difference counts.
bool RatesDiffer(double a, double b) { return std::abs(b - a) * 1e12 > std::min(std::abs(a), std::abs(b)); }

} // namespace

EditorSettingsItemModel::EditorSettingsItemModel(QObject* parent)
    : QAbstractListModel(parent)
{
    RegisterSettingMetaTypes();
}

EditorSettingsItemModel::~EditorSettingsItemModel() = default;

int EditorSettingsItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QString EditorSettingsItemModel::FrameRateText(double rate)
{
    return QString::number(QString::number(rate, 'f', 3).toDouble(), 'g', 6);
}

QVariant EditorSettingsItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    switch (index.row()) {
    case RowWidth: return m_width;
    case RowHeight: return m_height;
    case RowAspectLink: return m_aspectLink;
    case RowDuration: return m_duration;
    case RowFrameRate: return m_frameRate;
    case RowFrameRateText: return FrameRateText(m_frameRate);
    case RowPixelAspect: return QVariant::fromValue(m_pixelAspect);
    case RowPixelAspectValue: return m_pixelAspectValue;
    case RowSampleRate: return QVariant::fromValue(m_sampleRate);
    case RowUserTemplate: return m_userTemplate;
    default: return QVariant();
    }
}

void EditorSettingsItemModel::Report(int row, int role) { emit dataChanged(index(row), index(row), {role}); }

bool EditorSettingsItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    switch (index.row()) {
    case RowWidth: {
        const int width = Read<int>(value);
        // An unchanged width ends here with false, so a widget that writes back the value it was
        // just told about starts no second round.
        if (width == m_width)
            return false;
        // With 1920 x 1080 linked the ratio is 1.7778, and a width of 1281 gives a height of 721
        // (720.56 rounded). The ratio is not recomputed from the rounded size, so going back to
        // 1280 gives 720 again.
        if (m_aspectLink && m_linkedRatio > 0.0) {
            m_height = static_cast<int>(std::llround(width / m_linkedRatio));
            Report(RowHeight);
        }
        m_width = width;
        Report(RowWidth);
        return true;
    }
    case RowHeight: {
        const int height = Read<int>(value);
        if (height == m_height)
            return false;
        if (m_aspectLink && m_linkedRatio > 0.0) {
            m_width = static_cast<int>(std::llround(height * m_linkedRatio));
            Report(RowWidth);
        }
        m_height = height;
        Report(RowHeight);
        return true;
    }
    case RowAspectLink:
        // Turning the link on takes the ratio from the present size, so sizes changed while it was
        // off set the new proportion.
        m_aspectLink = Read<bool>(value);
        // A zero height has no ratio; the old one stays.
        if (m_aspectLink && m_height != 0)
            m_linkedRatio = static_cast<double>(m_width) / m_height;
        Report(RowAspectLink, Qt::EditRole);
        return true;
    case RowDuration:
        m_duration = Read<int>(value);
        Report(RowDuration);
        return true;
    case RowFrameRate:
        m_frameRate = Read<double>(value);
        Report(RowFrameRate);
        Report(RowFrameRateText);
        return true;
    case RowFrameRateText: {
        QVariant text = value;
        QString rate = text.convert(QMetaType::QString) ? text.toString() : QString();
        // The frame-rate list names some rates ("25 (PAL)"): only the number counts.
        static const QRegularExpression notRateCharacter(QStringLiteral("[^0-9.]"));
        rate.remove(notRateCharacter);
        // An empty text or one with two points does not parse and leaves the rate at 0, which
        // `Apply` then treats as unusable.
        m_frameRate = rate.toDouble();
        Report(RowFrameRateText);
        Report(RowFrameRate);
        return true;
    }
    case RowPixelAspect:
        m_pixelAspect = ReadEnum<ledra::PAR>(value);
        // Code and ratio describe one setting, so either row updates both members and reports both
        // rows. `Apply` hands over only the code.
        m_pixelAspectValue = ledra::AudioVideoSettings::PARValue(m_pixelAspect);
        Report(RowPixelAspect);
        Report(RowPixelAspectValue);
        return true;
    case RowPixelAspectValue:
        m_pixelAspectValue = Read<double>(value);
        m_pixelAspect = ledra::AudioVideoSettings::PARFromValue(m_pixelAspectValue);
        Report(RowPixelAspectValue);
        Report(RowPixelAspect);
        return true;
    case RowSampleRate:
        m_sampleRate = ReadEnum<ledra::AudioSamplingRate>(value);
        Report(RowSampleRate);
        return true;
    case RowUserTemplate:
        m_userTemplate = Read<bool>(value);
        Report(RowUserTemplate);
        return true;
    default: return false;
    }
}

void EditorSettingsItemModel::Load(const ledra::AudioVideoSettings& settings)
{
    beginResetModel();
    m_width = settings.Width();
    m_height = settings.Height();
    m_duration = settings.FrameCount();
    m_frameRate = settings.FrameRate();
    m_pixelAspect = settings.PixelAspectRatio();
    m_pixelAspectValue = settings.PixelAspectRatioValue();
    m_sampleRate = settings.AudioSampleRate();
    if (m_height != 0)
        m_linkedRatio = static_cast<double>(m_width) / m_height;
    endResetModel();
}

void EditorSettingsItemModel::RestoreDefaults()
{
    beginResetModel();
    m_width = EditorSettings::Width();
    m_height = EditorSettings::Height();
    // The rate must be set before the length is read: the preference is time code text, and ten
    // seconds make 250 frames at 25 but 300 at 30.
    m_frameRate = EditorSettings::FrameRate();
    ledra::TimeCode code(30.0);
    ledra::TimeCode::FromString(KespUserPref::EditorSequenceLength().toStdString(), m_frameRate, code);
    m_duration = code.ToFrame();
    m_pixelAspect = EditorSettings::PixelAspectRatio();
    m_pixelAspectValue = ledra::AudioVideoSettings::PARValue(m_pixelAspect);
    m_sampleRate = EditorSettings::AudioSampleRate();
    endResetModel();
}

void EditorSettingsItemModel::Apply(const std::shared_ptr<CommonModel>& model,
                                    const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    if (!sequence)
        return;
    ledra::AudioVideoSettings& settings = sequence->Settings();
    // A rate the field could not read (empty or no number) leaves the sequence's rate alone.
    const bool rateUsable = std::isfinite(m_frameRate) && m_frameRate > 0.0;
    const std::shared_ptr<ledra::Project> project = model ? model->Project() : nullptr;
    // The early return in this branch also skips the composite shots at the end, so writing to
    // another sequence leaves the project's shots alone.
    if (!project || project->Sequence() != sequence) {
        settings.SetWidth(m_width);
        settings.SetHeight(m_height);
        settings.SetPixelAspectRatio(m_pixelAspect);
        settings.SetAudioSampleRate(m_sampleRate);
        settings.SetFrameCount(m_duration);
        if (rateUsable)
            settings.SetFrameRate(ledra::AudioVideoSettings::NormalizeFrameRate(m_frameRate));
        return;
    }

    const boost::any object = sequence;
    // `boost::any` keeps the exact type it is given, so a value goes in as the member's own type
    // (int, `ledra::PAR`, `ledra::AudioSamplingRate`). Changing a member's type changes what the
    // command finds in it.
    auto push = [&](int kind, const boost::any& target, int field, const boost::any& value, const boost::any& old) {
        CommonModel::Push(model, new SetFieldCmd(model, kind, target, field, value, old, nullptr));
    };
    if (m_width != settings.Width())
        push(TypeSequence, object, FieldSequenceWidth, m_width, boost::any());
    if (m_height != settings.Height())
        push(TypeSequence, object, FieldSequenceHeight, m_height, boost::any());
    if (m_pixelAspect != settings.PixelAspectRatio())
        push(TypeSequence, object, FieldSequencePixelAspectRatio, m_pixelAspect, boost::any());
    if (m_sampleRate != settings.AudioSampleRate())
        push(TypeSequence, object, FieldSequenceAudioSampleRate, m_sampleRate, boost::any());
    // The duration field counts frames at the rate the dialog shows. A new rate re-times the
    // sequence first (in and out points, playhead and length); the length the user sees in the
    // field then applies at the new rate, so a rate change alone keeps the duration's time.
    if (rateUsable) {
        const double current = ledra::AudioVideoSettings::NormalizeFrameRate(settings.FrameRate());
        const double wanted = ledra::AudioVideoSettings::NormalizeFrameRate(m_frameRate);
        if (RatesDiffer(current, wanted))
            sequence::SequenceTiming::ConformToFrameRate(model, sequence, m_frameRate);
    }
    // `settings` refers to the live sequence, so this reads the length after any re-timing above;
    // moving the test up would compare with the old count.
    if (m_duration != settings.FrameCount()) {
        push(TypeSequence, object, FieldSequenceLength, m_duration, boost::any());
        // Points beyond the new end are pulled in: with in point 300, out point 400 and a new
        // length of 250, they become 0 and 250. A point exactly at 250 stays.
        if (sequence->InPoint() > m_duration)
            push(TypeSequence, object, FieldSequenceInPoint, 0, sequence->InPoint());
        if (sequence->OutPoint() > m_duration)
            push(TypeSequence, object, FieldSequenceOutPoint, m_duration, sequence->OutPoint());
    }
    for (const std::shared_ptr<ledra::AbstractAsset>& asset :
         project->Assets().GetByType(ledra::AssetType_Composition)) {
        // The static cast relies on `GetByType` returning composite shots only. The command gets
        // `asset`, so its `boost::any` holds a pointer to `AbstractAsset`, not to
        // `CompositionAsset`.
        const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(asset);
        if (shot->Settings().AudioSampleRate() != m_sampleRate)
            push(TypeCompositionAsset, boost::any(asset), FieldCompositeShotAudioSampleRate, m_sampleRate,
                 boost::any());
    }
}

} // namespace kesp::ui::common
