#include "common/settings/ProductConstants.h"

#include "engines/ledra/core/AudioVideoSettings.h"

#include <QCoreApplication>

namespace kesp::ui::common {

QColor DefaultBackgroundColor() { return QColor(Qt::black); }

QColor MarkedShortcutTextColor() { return QColor(Qt::red); }

QString WorkspaceFileFilter() { return QLatin1Char('*') + QLatin1String(kWorkspaceFileExtension); }

std::vector<BuiltInExportPreset> BuiltInExportPresets()
{
    struct Row {
        const char* identifier;
        const char* extension;
        const char* displayName;
        const char* context;
    };
    static const Row rows[] = {
        {"MP4", QT_TRANSLATE_NOOP("MP4ExportPreset", ".mp4"), QT_TRANSLATE_NOOP("MP4ExportPreset", "MPEG-4 (.mp4)"),
         "MP4ExportPreset"},
        {"AVI", QT_TRANSLATE_NOOP("AVIExportPreset", ".avi"),
         QT_TRANSLATE_NOOP("AVIExportPreset", "Audio Video Interleave (.avi)"), "AVIExportPreset"},
        {"MOV", QT_TRANSLATE_NOOP("MOVExportPreset", ".mov"), QT_TRANSLATE_NOOP("MOVExportPreset", "QuickTime (.mov)"),
         "MOVExportPreset"},
        {"WAV", QT_TRANSLATE_NOOP("WAVExportPreset", ".wav"),
         QT_TRANSLATE_NOOP("WAVExportPreset", "Waveform Audio File Format (.WAV)"), "WAVExportPreset"},
    };
    std::vector<BuiltInExportPreset> presets;
    presets.reserve(std::size(rows));
    for (const Row& row : rows) {
        presets.push_back({QString::fromLatin1(row.identifier), QCoreApplication::translate(row.context, row.extension),
                           QCoreApplication::translate(row.context, row.displayName)});
    }
    return presets;
}

double DefaultDurationFrameRate() { return kesp::ledra::AudioVideoSettings::FrameRateFromEnum(5); }

std::int32_t LongestDefaultDurationFrames() { return std::int32_t(DefaultDurationFrameRate() * 36000.0); }

namespace ProductColors {
using kesp::ledra::KespColor;
const KespColor White(1.0f, 1.0f, 1.0f, 1.0f, false);
const KespColor Red(1.0f, 0.0f, 0.0f, 1.0f, false);
const KespColor Green(0.0f, 1.0f, 0.0f, 1.0f, false);
const KespColor Blue(0.0f, 0.0f, 1.0f, 1.0f, false);
const KespColor HighlightBlue(0.25f, 0.5f, 1.0f, 1.0f, false);
const KespColor TranslucentWhite(1.0f, 1.0f, 1.0f, 0.75f, false);
const KespColor LightRed(1.0f, 0.5f, 0.5f, 1.0f, false);
const KespColor LightGreen(0.5f, 1.0f, 0.5f, 1.0f, false);
const KespColor TimeCodeBarGrey(0.8f, 0.8f, 0.8f, 1.0f, false);
const KespColor TimeCodeBarBlue(0.26f, 0.52f, 1.0f, 1.0f, false);
const std::array<KespColor, 4> RenderDebugSquare{
    KespColor(255.0f, 0.0f, 0.0f, 1.0f, false), KespColor(128.0f, 0.0f, 0.0f, 1.0f, false),
    KespColor(0.0f, 0.0f, 255.0f, 1.0f, false), KespColor(0.0f, 0.0f, 128.0f, 1.0f, false)};
} // namespace ProductColors

qvtl::QvID AllOnesId() { return qvtl::QvID("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"); }

qvtl::QvID CustomTemplateId() { return qvtl::QvID("C1CBE8CD-E756-4E44-B7ED-05A6521911AF"); }

} // namespace kesp::ui::common
