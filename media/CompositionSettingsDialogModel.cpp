/*
 * Holds the settings of a composite shot as a flat list with one row per property, and converts
 * between those rows, the project's objects and the structs the dialog passes on. Initialize fills
 * the rows in layers: the sequence's settings first, then either the source asset or what the
 * project says about its active timeline. Edits arrive through setData, which announces changes,
 * while the load methods write silently through Set inside a model reset. ToAssetInfo turns the
 * rows into the result, and StoreRememberedSettings writes part of that result to the project
 * metadata, where a later Initialize can find it.
 */
#include "media/CompositionSettingsDialogModel.h"

#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "projectio/ProjectPaths.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kesp::ui::media {

namespace {

// The project's record of its active timeline, on the project's own identifier.
constexpr int kActiveTimelineKind = 11000;
// Identifier of the active timeline. A reader has to allow for both a missing entry and a null
// identifier.
constexpr int kActiveTimelineId = 11001;

// The settings remembered from the last committed dialog.
enum RememberedKey {
    // These numbers are the lookup keys in the project metadata, so a renumbered key no longer
    // finds what was stored under the old one. LoadRememberedSettings and StoreRememberedSettings
    // use the same value type for a key (width as integer, frame rate as float, fog switch as
    // boolean); change both sides together.
    KeyWidth = 5000,
    KeyHeight = 5001,
    KeyFrameRate = 5002,
    KeyPixelAspect = 5003,
    KeyFogEnabled = 5005,
    KeyFogNear = 5006,
    KeyFogFar = 5007,
    KeyFogDensity = 5008,
    KeyFogFalloff = 5009,
    KeyMotionBlur = 5010,
    KeyShutterAngle = 5011,
    KeyShutterPhase = 5012,
    KeyFogRed = 5014,
    KeyFogGreen = 5015,
    KeyFogBlue = 5016,
    KeyMaxSamples = 5017,
    KeyAdaptive = 5018,
};

// Also serves as the upper end of the preset range that LoadRememberedSettings accepts.
constexpr int kCustomPreset = ledra::PAR_Custom;
// Ten hours, the longest duration ClampedDuration lets through.
constexpr double kMaxSeconds = 36000.0;

// Fixes the stored type of each row. Rows without a case fall to Int, so a new row that holds
// text, a real number, a switch or a colour needs its own case, or Converted will force it to an
// integer.
QVariant::Type RowType(int row)
{
    using M = CompositionSettingsDialogModel;
    switch (row) {
    case M::RowName:
    case M::RowFrameRateText:
    case M::RowSampleRateText:
    case M::RowInitialDurationText: return QVariant::String;
    case M::RowPixelAspectValue:
    case M::RowFrameRate:
    case M::RowFogNear:
    case M::RowFogFar:
    case M::RowFogDensity:
    case M::RowShutterAngle:
    case M::RowShutterPhase: return QVariant::Double;
    case M::RowTemplateDeletable:
    case M::RowFogEnabled:
    case M::RowMotionBlurEnabled:
    case M::RowAdaptiveSamples:
    case M::RowFromAsset: return QVariant::Bool;
    case M::RowFogColor: return QVariant::Color;
    default: return QVariant::Int;
    }
}

QVariant Converted(int row, const QVariant& value)
{
    const QVariant::Type type = RowType(row);
    // Colours are handled apart from the convert call below; anything that holds no colour becomes
    // an invalid QColor.
    if (type == QVariant::Color)
        return value.canConvert<QColor>() ? QVariant(value.value<QColor>()) : QVariant(QColor());
    QVariant converted = value;
    if (!converted.convert(type))
        return QVariant(type);
    return converted;
}

// The rate with three decimals, then in its shortest form of up to six digits.
QString RateText(double rate)
{
    // Rounding first removes the tail of fractional rates: 30000/1001 is 29.97002997, becomes
    // "29.970", and the second step drops the trailing zero to give "29.97". A rate of 25 goes
    // through "25.000" to "25".
    const double rounded = QString::number(rate, 'f', 3).toDouble();
    return QString::number(rounded, 'g', 6);
}

// The number of a frame-rate text; the entries of the rate list carry a label after it
// ("25 (PAL)", "29.97 (NTSC)").
double RateFromText(const QString& text, bool& ok)
{
    // The whole text must match, so "25 fps", "-5" and an empty text are refused, while ".5" and
    // "25." pass. Only group 1, the number, is read; the label in parentheses is ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*(?:\\([^()]*\\))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    ok = match.hasMatch();
    return ok ? match.captured(1).toDouble(&ok) : 0.0;
}

// A remembered value, skipped when it is missing or not finite (a damaged project).
bool RememberedFloat(const ledra::ProjectMetadata& metadata, const qvtl::QvID& id, int key, double& out)
{
    if (!metadata.HasFloatValue(id, key))
        return false;
    // Stored as float and widened afterwards: 29.97 comes back as about 29.9699993, which RateText
    // shows as 29.97 again.
    const float value = metadata.FloatValue(id, key);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

// The identifier the remembered settings go under: the active timeline's, else the sequence's.
qvtl::QvID RememberedOwner(const ledra::Project& project)
{
    const ledra::ProjectMetadata& metadata = project.Metadata();
    if (metadata.HasQvIDValue(project.ID(), kActiveTimelineId)) {
        // A null identifier counts as no active timeline and leads on to the sequence.
        const qvtl::QvID id = metadata.QvIDValue(project.ID(), kActiveTimelineId);
        if (!id.IsNull())
            return id;
    }
    return project.Sequence() ? project.Sequence()->ID() : qvtl::QvID::Null();
}

} // namespace

CompositionSettingsDialogModel::CompositionSettingsDialogModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Converting an empty value gives every row its proper type from the start, before anything is
    // loaded.
    for (int row = 0; row < RowCount; ++row)
        m_rows[row] = Converted(row, QVariant());
}

CompositionSettingsDialogModel::~CompositionSettingsDialogModel() = default;

int CompositionSettingsDialogModel::rowCount(const QModelIndex&) const { return RowCount; }

// The role is ignored, so display and edit roles receive the same typed value.
QVariant CompositionSettingsDialogModel::data(const QModelIndex& index, int) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= RowCount)
        return {};
    return m_rows[index.row()];
}

// The path for edits from outside and for templates. It stores the converted value, refreshes the
// rows derived from it and emits dataChanged for each row touched. False means nothing was
// changed; a value that merely fails to convert is still stored, in its emptied form, and returns
// true.
bool CompositionSettingsDialogModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.isValid() ? index.row() : -1;
    // These three rows are filled only by the model itself: the sample rate text follows from
    // other rows, and the other two are set by Initialize.
    if (row < 0 || row >= RowCount || row == RowSampleRateText || row == RowFromAsset || row == RowInitialDurationText)
        return false;
    auto announce = [this](int r) { emit dataChanged(this->index(r), this->index(r)); };
    if (row == RowFrameRateText) {
        bool ok = false;
        const double rate = RateFromText(value.toString(), ok);
        // Unreadable text leaves both the rate and its text as they were.
        if (!ok)
            return false;
        // Both rows are written before the first signal, so a listener that reads either one sees
        // a matching pair. "29.97 (NTSC)" is stored as the rate 29.97 and the text "29.97",
        // without the label.
        m_rows[RowFrameRate] = rate;
        m_rows[RowFrameRateText] = RateText(rate);
        announce(RowFrameRateText);
        announce(RowFrameRate);
        return true;
    }
    m_rows[row] = Converted(row, value);
    // This signal goes out before the derived rows below are refreshed. A listener that needs the
    // rate text or the sample rate in Hz should react to the signal of that row.
    announce(row);
    if (row == RowFrameRate) {
        m_rows[RowFrameRateText] = RateText(m_rows[RowFrameRate].toDouble());
        announce(RowFrameRateText);
    } else if (row == RowSampleRate) {
        // The row holds an enum code, not a number of Hz; the rate in Hz and its text are looked
        // up from it.
        const auto code = static_cast<ledra::AudioSamplingRate>(m_rows[RowSampleRate].toInt());
        m_rows[RowSampleRateValue] = ledra::AudioVideoSettings::AudioSampleRateValue(code);
        m_rows[RowSampleRateText] = tr("%1 Hz").arg(m_rows[RowSampleRateValue].toInt());
        announce(RowSampleRateValue);
        announce(RowSampleRateText);
    } else if (row == RowSampleRateValue) {
        m_rows[RowSampleRateText] = tr("%1 Hz").arg(m_rows[RowSampleRateValue].toInt());
        announce(RowSampleRateText);
    }
    return true;
}

// Writes a row without emitting dataChanged and without the refusals of setData. Initialize and
// MatchTimeline call it between beginResetModel and endResetModel, which makes views read
// everything again. Unlike setData it does not derive the rate in Hz from RowSampleRate, so the
// load methods set both rows.
void CompositionSettingsDialogModel::Set(Row row, const QVariant& value)
{
    m_rows[row] = Converted(row, value);
    if (row == RowFrameRate)
        m_rows[RowFrameRateText] = RateText(m_rows[RowFrameRate].toDouble());
    if (row == RowSampleRateValue)
        m_rows[RowSampleRateText] = tr("%1 Hz").arg(m_rows[RowSampleRateValue].toInt());
}

void CompositionSettingsDialogModel::FitSize(int width, int height)
{
    common::ProjectIO::ClampToMaxTextureSize(width, height);
    Set(RowWidth, width);
    Set(RowHeight, height);
}

// NaN needs its own branch because std::clamp compares, and every comparison with NaN is false, so
// it would pass through unchanged. Examples: 0 gives 1, 240 gives 100, NaN and infinity give 1.
double CompositionSettingsDialogModel::ClampedRate(double rate) const
{
    return std::isfinite(rate) ? std::clamp(rate, 1.0, 100.0) : 1.0;
}

// Limits a frame count to between one frame and ten hours at the rate now in RowFrameRate. The
// rate row therefore has to be set before the duration, an order the load methods keep.
int CompositionSettingsDialogModel::ClampedDuration(long long frames) const
{
    // The clamped rate keeps the limit sensible: at 25 frames per second it is 900000 frames, and
    // at the highest rate of 100 it is 3600000, which still fits an int. With a rate of at least 1
    // the upper bound cannot fall below the lower bound, as std::clamp requires.
    ledra::KespTime limit(ClampedRate(m_rows[RowFrameRate].toDouble()), 48000);
    limit.SetSeconds(kMaxSeconds);
    return static_cast<int>(std::clamp<long long>(frames, 1, limit.Frame()));
}

void CompositionSettingsDialogModel::SetPixelAspect(int preset, double value)
{
    Set(RowPixelAspect, preset);
    Set(RowPixelAspectValue, value);
}

void CompositionSettingsDialogModel::LoadFromSequence(const std::shared_ptr<ledra::Project>& project,
                                                      bool withDefaultLength)
{
    // Without a project or a sequence the rows keep their present values.
    if (!project || !project->Sequence())
        return;
    const ledra::AudioVideoSettings& settings = project->Sequence()->Settings();
    FitSize(settings.Width(), settings.Height());
    Set(RowFrameRate, ClampedRate(settings.FrameRate()));
    // Read back after clamping, so the length below is counted at the rate the row really holds.
    const double rate = m_rows[RowFrameRate].toDouble();
    long long frames = settings.FrameCount();
    // Initialize asks for the user's preferred length for new shots, MatchTimeline for the
    // sequence's own. A preference that does not parse leaves the sequence's frame count in place.
    // Five seconds at 25 frames per second make 125 frames.
    if (withDefaultLength) {
        ledra::TimeCode length(rate);
        if (ledra::TimeCode::FromString(common::KespUserPref::CompositionLength().toStdWString(), rate, length))
            frames = length.ToFrame();
    }
    Set(RowDuration, ClampedDuration(frames));
    SetPixelAspect(settings.PixelAspectRatio(), settings.PixelAspectRatioValue());
    Set(RowSampleRate, settings.AudioSampleRate());
    Set(RowSampleRateValue, ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate()));
}

// Copies an existing composite shot, either as the source asset or as the active timeline. In
// contrast to LoadFromSequence it also replaces the fog and motion blur rows.
void CompositionSettingsDialogModel::LoadFromComposition(const ledra::CompositionAsset& composite)
{
    const ledra::AudioVideoSettings& settings = composite.Settings();
    FitSize(settings.Width(), settings.Height());
    SetPixelAspect(settings.PixelAspectRatio(), settings.PixelAspectRatioValue());
    Set(RowFrameRate, ClampedRate(settings.FrameRate()));
    Set(RowDuration, ClampedDuration(settings.FrameCount()));
    Set(RowSampleRate, settings.AudioSampleRate());
    Set(RowSampleRateValue, ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate()));
    LoadRenderSettings(composite.RenderSettings());
}

void CompositionSettingsDialogModel::LoadFromMedia(const ledra::MediaAsset& media)
{
    if (media.HasVideo()) {
        FitSize(media.Width(), media.Height());
        // The media's numeric aspect is mapped to a preset, and the preset's own value is stored
        // in place of the measured one, so the two rows agree.
        const ledra::PAR preset = ledra::AudioVideoSettings::PARFromValue(media.PixelAspectRatioValue());
        SetPixelAspect(preset, ledra::AudioVideoSettings::PARValue(preset));
        Set(RowFrameRate, ClampedRate(media.FrameRate()));
        Set(RowDuration, ClampedDuration(media.FrameCount()));
        // A ratio without a matching preset becomes square, the same choice Initialize makes for
        // images and solids.
        if (m_rows[RowPixelAspect].toInt() == kCustomPreset)
            SetPixelAspect(ledra::PAR_Square, ledra::AudioVideoSettings::PARValue(ledra::PAR_Square));
    } else if (media.HasAudio()) {
        // Sound without picture keeps the size and pixel aspect loaded earlier. The test for a
        // positive value matters, because ClampedRate would turn a rate of 0 into 1 and overwrite
        // the sequence's rate; the frame count below is guarded for the same reason.
        if (media.FrameRate() > 0.0)
            Set(RowFrameRate, ClampedRate(media.FrameRate()));
        if (media.FrameCount() > 0)
            Set(RowDuration, ClampedDuration(media.FrameCount()));
    }
}

void CompositionSettingsDialogModel::LoadRenderSettings(const ledra::CompositionRenderSettings& settings)
{
    Set(RowFogEnabled, settings.FogEnabled());
    Set(RowFogNear, double(settings.FogNearDistance()));
    Set(RowFogFar, double(settings.FogFarDistance()));
    Set(RowFogDensity, double(settings.FogDensity()));
    Set(RowFogFalloff, int(settings.FogFalloff()));
    const ledra::KespColor& color = settings.FogColor();
    // The channels are read with the same `false` that ToAssetInfo passes when it builds the
    // colour back, so change the two together.
    Set(RowFogColor, QColor::fromRgbF(color.R(false), color.G(false), color.B(false), color.A()));
    Set(RowMotionBlurEnabled, settings.MotionBlurEnabled());
    Set(RowShutterAngle, double(settings.ShutterAngle()));
    Set(RowShutterPhase, double(settings.ShutterPhase()));
    Set(RowMaxSamples, settings.MaxNumOfSamples());
    Set(RowAdaptiveSamples, settings.UseAdaptiveSamples());
}

void CompositionSettingsDialogModel::LoadRememberedSettings(const ledra::ProjectMetadata& metadata,
                                                            const qvtl::QvID& id)
{
    // The three helpers touch a row only when its key is present, so whatever was loaded before
    // acts as the default for each setting on its own.
    auto integer = [&](int key, Row row) {
        if (metadata.HasIntegerValue(id, key))
            Set(row, metadata.IntegerValue(id, key));
    };
    auto boolean = [&](int key, Row row) {
        if (metadata.HasBooleanValue(id, key))
            Set(row, metadata.BooleanValue(id, key));
    };
    auto real = [&](int key, Row row) {
        double value = 0.0;
        if (RememberedFloat(metadata, id, key, value))
            Set(row, value);
    };
    integer(KeyWidth, RowWidth);
    integer(KeyHeight, RowHeight);
    // Runs after both sides are in place, so a remembered size obeys the same texture limit as one
    // taken from the sequence, even if just one side was stored.
    FitSize(m_rows[RowWidth].toInt(), m_rows[RowHeight].toInt());
    real(KeyFrameRate, RowFrameRate);
    // A finite but unusable remembered rate, such as 0, is brought into range here.
    Set(RowFrameRate, ClampedRate(m_rows[RowFrameRate].toDouble()));
    if (metadata.HasIntegerValue(id, KeyPixelAspect)) {
        const int preset = metadata.IntegerValue(id, KeyPixelAspect);
        // Rejects numbers outside the enum, which leaves the present preset. The test relies on
        // PAR_Square being the lowest preset and PAR_Custom the highest.
        if (preset >= ledra::PAR_Square && preset <= kCustomPreset)
            Set(RowPixelAspect, preset);
    }
    boolean(KeyFogEnabled, RowFogEnabled);
    real(KeyFogNear, RowFogNear);
    real(KeyFogFar, RowFogFar);
    real(KeyFogDensity, RowFogDensity);
    integer(KeyFogFalloff, RowFogFalloff);
    boolean(KeyMotionBlur, RowMotionBlurEnabled);
    real(KeyShutterAngle, RowShutterAngle);
    real(KeyShutterPhase, RowShutterPhase);
    integer(KeyMaxSamples, RowMaxSamples);
    boolean(KeyAdaptive, RowAdaptiveSamples);
    // Starting from the present colour keeps the alpha, which is not remembered, and any channel
    // that is missing. The channels are limited to 0 to 1, the range of QColor's float setters for
    // ordinary colours.
    QColor color = m_rows[RowFogColor].value<QColor>();
    double channel = 0.0;
    if (RememberedFloat(metadata, id, KeyFogRed, channel))
        color.setRedF(std::clamp(channel, 0.0, 1.0));
    if (RememberedFloat(metadata, id, KeyFogGreen, channel))
        color.setGreenF(std::clamp(channel, 0.0, 1.0));
    if (RememberedFloat(metadata, id, KeyFogBlue, channel))
        color.setBlueF(std::clamp(channel, 0.0, 1.0));
    Set(RowFogColor, color);
}

// Fills all rows for a newly opened dialog. The order matters: each later step overwrites only
// what it knows, so a value the asset or the project lacks stays at the sequence's setting or the
// render default.
void CompositionSettingsDialogModel::Initialize(const std::shared_ptr<ledra::Project>& project,
                                                const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    beginResetModel();
    LoadFromSequence(project, true);
    LoadRenderSettings(ledra::CompositionRenderSettings());
    // ApplyTemplate reads this row later to decide where a missing template length comes from.
    Set(RowFromAsset, asset != nullptr);
    if (asset) {
        Set(RowName, QString::fromStdWString(asset->Name()));
        auto fromPicture = [this](int width, int height, ledra::PAR preset) {
            FitSize(width, height);
            if (preset == kCustomPreset)
                preset = ledra::PAR_Square;
            SetPixelAspect(preset, ledra::AudioVideoSettings::PARValue(preset));
        };
        // The type tag decides the static_cast, so a case must name the class that goes with its
        // tag. Types without a case keep the sequence's settings and take only the name.
        switch (asset->Type()) {
        case ledra::AssetType_Media: LoadFromMedia(static_cast<const ledra::MediaAsset&>(*asset)); break;
        case ledra::AssetType_Image: {
            const auto& image = static_cast<const ledra::ImageAsset&>(*asset);
            fromPicture(image.Width(), image.Height(), image.PixelAspectRatio());
            break;
        }
        case ledra::AssetType_Solid: {
            const auto& plane = static_cast<const ledra::SolidAsset&>(*asset);
            fromPicture(plane.Width(), plane.Height(), plane.PixelAspectRatio());
            break;
        }
        case ledra::AssetType_Composition:
            LoadFromComposition(static_cast<const ledra::CompositionAsset&>(*asset));
            break;
        // A model contributes only its size; rate, duration and pixel aspect remain those of the
        // sequence.
        case ledra::AssetType_Model3D: FitSize(asset->Width(), asset->Height()); break;
        default: break;
        }
        // The length is kept as timecode text rather than frames so that ApplyTemplate can count
        // it again at another rate: five seconds are 125 frames at 25, and 250 under a template
        // with 50.
        const double rate = m_rows[RowFrameRate].toDouble();
        Set(RowInitialDurationText,
            QString::fromStdString(ledra::TimeCode::FromFrame(m_rows[RowDuration].toInt(), rate).ToString()));
    } else if (project) {
        const std::size_t shots = project->Assets().GetByType(ledra::AssetType_Composition).size();
        // The number is the count of composite shots plus one, so a project with two of them
        // proposes "Composite Shot 3".
        Set(RowName, tr("Composite Shot %1").arg(shots + 1));
        const ledra::ProjectMetadata& metadata = project->Metadata();
        const bool hasKind = metadata.HasIntegerValue(project->ID(), kActiveTimelineKind);
        // A project without a record of its active timeline is treated as showing its main
        // sequence.
        const int kind = hasKind ? metadata.IntegerValue(project->ID(), kActiveTimelineKind) : common::TypeSequence;
        if (kind == common::TypeSequence && project->Sequence()) {
            LoadRememberedSettings(metadata, project->Sequence()->ID());
        } else if (kind == common::TypeCompositionAsset) {
            const qvtl::QvID id = metadata.HasQvIDValue(project->ID(), kActiveTimelineId)
                ? metadata.QvIDValue(project->ID(), kActiveTimelineId)
                : qvtl::QvID::Null();
            // The recorded identifier may be null or belong to no composite shot; then the
            // sequence's settings loaded above remain.
            const auto active = id.IsNull() ? nullptr : project->Assets().GetByID(id);
            if (active && active->Type() == ledra::AssetType_Composition)
                LoadFromComposition(static_cast<const ledra::CompositionAsset&>(*active));
        }
    }
    // No template has been applied yet, so there is none to delete; ApplyTemplate sets this row
    // anew.
    Set(RowTemplateDeletable, false);
    endResetModel();
}

// Takes over the settings of the active timeline and leaves the name and template rows alone. A
// sequence changes size, rate, duration, aspect and sample rate; a composite shot changes fog and
// motion blur as well. If the active shot cannot be found the rows stay, though the model reset is
// still signalled.
void CompositionSettingsDialogModel::MatchTimeline(const std::shared_ptr<ledra::Project>& project)
{
    beginResetModel();
    if (project) {
        const ledra::ProjectMetadata& metadata = project->Metadata();
        const bool hasKind = metadata.HasIntegerValue(project->ID(), kActiveTimelineKind);
        const int kind = hasKind ? metadata.IntegerValue(project->ID(), kActiveTimelineKind) : common::TypeSequence;
        if (kind == common::TypeSequence) {
            LoadFromSequence(project, false);
        } else if (kind == common::TypeCompositionAsset && metadata.HasQvIDValue(project->ID(), kActiveTimelineId)) {
            const qvtl::QvID id = metadata.QvIDValue(project->ID(), kActiveTimelineId);
            const auto active = id.IsNull() ? nullptr : project->Assets().GetByID(id);
            if (active && active->Type() == ledra::AssetType_Composition)
                LoadFromComposition(static_cast<const ledra::CompositionAsset&>(*active));
        }
    }
    endResetModel();
}

// Builds the result from the rows, narrowing the real-valued render settings to float. The sample
// rate is not part of what is filled in.
common::CompositionAssetInfo CompositionSettingsDialogModel::ToAssetInfo() const
{
    common::CompositionAssetInfo info;
    info.name = m_rows[RowName].toString().toStdWString();
    info.duration = m_rows[RowDuration].toInt();
    info.frameRate = m_rows[RowFrameRate].toDouble();
    info.width = m_rows[RowWidth].toInt();
    info.height = m_rows[RowHeight].toInt();
    info.pixelAspectRatio = static_cast<ledra::PAR>(m_rows[RowPixelAspect].toInt());
    info.pixelAspectRatioValue = m_rows[RowPixelAspectValue].toDouble();
    info.fogEnabled = m_rows[RowFogEnabled].toBool();
    info.fogNearDistance = static_cast<float>(m_rows[RowFogNear].toDouble());
    info.fogFarDistance = static_cast<float>(m_rows[RowFogFar].toDouble());
    info.fogDensity = static_cast<float>(m_rows[RowFogDensity].toDouble());
    info.fogFalloff = static_cast<ledra::CompositionRenderSettings::FalloffType>(m_rows[RowFogFalloff].toInt());
    const QColor color = m_rows[RowFogColor].value<QColor>();
    info.fogColor = ledra::KespColor(float(color.redF()), float(color.greenF()), float(color.blueF()),
                                     float(color.alphaF()), false);
    info.motionBlurEnabled = m_rows[RowMotionBlurEnabled].toBool();
    info.shutterAngle = static_cast<float>(m_rows[RowShutterAngle].toDouble());
    info.shutterPhase = static_cast<float>(m_rows[RowShutterPhase].toDouble());
    info.maxNumOfSamples = m_rows[RowMaxSamples].toInt();
    info.useAdaptiveSamples = m_rows[RowAdaptiveSamples].toBool();
    return info;
}

common::AVData CompositionSettingsDialogModel::CurrentAVData() const
{
    common::AVData data;
    data.width = m_rows[RowWidth].toInt();
    data.height = m_rows[RowHeight].toInt();
    data.pixelAspect = m_rows[RowPixelAspect].toInt();
    data.frameRate = m_rows[RowFrameRate].toDouble();
    // Derived from the enum code, which ApplyTemplate sets back through the reverse lookup.
    data.audioSampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(
        static_cast<ledra::AudioSamplingRate>(m_rows[RowSampleRate].toInt()));
    return data;
}

void CompositionSettingsDialogModel::ApplyTemplate(const common::AVData& avData, bool isCustom)
{
    // Going through setData rather than Set announces every change and refreshes the rate text and
    // the sample rate rows, since no model reset surrounds this method.
    auto set = [this](Row row, const QVariant& value) { setData(index(row), value, Qt::EditRole); };
    set(RowWidth, avData.width);
    set(RowHeight, avData.height);
    set(RowPixelAspect, avData.pixelAspect);
    set(RowFrameRate, avData.frameRate);
    set(RowSampleRate, int(ledra::AudioVideoSettings::AudioSampleRateFromValue(avData.audioSampleRate)));
    set(RowTemplateDeletable, isCustom);
    // A length text that does not parse leaves the duration as it is.
    auto frames = [](const QString& text, double rate, int& out) {
        ledra::TimeCode code(rate);
        // A rate of zero or less cannot turn a timecode into frames, so it counts as not parsed.
        if (rate <= 0.0 || !ledra::TimeCode::FromString(text.toStdWString(), rate, code))
            return false;
        out = static_cast<int>(code.ToFrame());
        return true;
    };
    int duration = 0;
    bool parsed = false;
    // The template's own length comes first, then the length of the source asset, then the user's
    // preferred length. The last is counted at RowFrameRate, which already holds the template's
    // rate because that row was set above.
    if (avData.duration)
        parsed = frames(*avData.duration, avData.frameRate, duration);
    else if (m_rows[RowFromAsset].toBool())
        parsed = frames(m_rows[RowInitialDurationText].toString(), avData.frameRate, duration);
    else
        parsed = frames(common::KespUserPref::CompositionLength(), m_rows[RowFrameRate].toDouble(), duration);
    if (parsed)
        set(RowDuration, duration);
}

void CompositionSettingsDialogModel::CaptureDuration()
{
    // A frame count is a length in time only together with its rate: 100 frames last four seconds
    // at 25 but two at 50. Both rows are read at this moment, so the call has to come before the
    // rate is changed.
    m_captured = ledra::TimeCode::FromFrame(m_rows[RowDuration].toInt(), m_rows[RowFrameRate].toDouble());
    m_durationCaptured = true;
}

// Writes the settings for later new shots to the project metadata, under the active timeline or
// else the sequence. Name, duration and fog alpha are left out. Without a project it does nothing.
void StoreRememberedSettings(const std::shared_ptr<ledra::Project>& project, const common::CompositionAssetInfo& info)
{
    if (!project)
        return;
    const qvtl::QvID id = RememberedOwner(*project);
    ledra::ProjectMetadata& metadata = project->Metadata();
    metadata.SetIntegerValue(id, KeyWidth, info.width);
    metadata.SetIntegerValue(id, KeyHeight, info.height);
    metadata.SetFloatValue(id, KeyFrameRate, static_cast<float>(info.frameRate));
    metadata.SetIntegerValue(id, KeyPixelAspect, info.pixelAspectRatio);
    metadata.SetBooleanValue(id, KeyFogEnabled, info.fogEnabled);
    metadata.SetFloatValue(id, KeyFogNear, info.fogNearDistance);
    metadata.SetFloatValue(id, KeyFogFar, info.fogFarDistance);
    metadata.SetFloatValue(id, KeyFogDensity, info.fogDensity);
    metadata.SetIntegerValue(id, KeyFogFalloff, info.fogFalloff);
    // The colour is stored as three separate floats, which LoadRememberedSettings reads and checks
    // one by one.
    metadata.SetFloatValue(id, KeyFogRed, info.fogColor.R(false));
    metadata.SetFloatValue(id, KeyFogGreen, info.fogColor.G(false));
    metadata.SetFloatValue(id, KeyFogBlue, info.fogColor.B(false));
    metadata.SetBooleanValue(id, KeyMotionBlur, info.motionBlurEnabled);
    metadata.SetFloatValue(id, KeyShutterAngle, info.shutterAngle);
    metadata.SetFloatValue(id, KeyShutterPhase, info.shutterPhase);
    metadata.SetIntegerValue(id, KeyMaxSamples, info.maxNumOfSamples);
    metadata.SetBooleanValue(id, KeyAdaptive, info.useAdaptiveSamples);
}

} // namespace kesp::ui::media
