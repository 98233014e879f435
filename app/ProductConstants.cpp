/*
 * Supplies fixed values of the product: colours, the workspace file pattern, the built-in export
 * presets and two well-formed identifiers. Each function builds its result anew on every call, so
 * callers own what they get. The presets start as a static table of untranslated text and are
 * translated only when asked for.
 */
#include "app/ProductConstants.h"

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
    // QT_TRANSLATE_NOOP only marks text for the translation tools and leaves it unchanged. The
    // context in the last column must equal the one in the macros, or the lookup misses and the
    // English text comes back.
    static const Row rows[] = {
        { "MP4", QT_TRANSLATE_NOOP("MP4ExportPreset", ".mp4"), QT_TRANSLATE_NOOP("MP4ExportPreset", "MPEG-4 (.mp4)"),
            "MP4ExportPreset" },
        { "AVI", QT_TRANSLATE_NOOP("AVIExportPreset", ".avi"),
            QT_TRANSLATE_NOOP("AVIExportPreset", "Audio Video Interleave (.avi)"), "AVIExportPreset" },
        { "MOV", QT_TRANSLATE_NOOP("MOVExportPreset", ".mov"), QT_TRANSLATE_NOOP("MOVExportPreset", "QuickTime (.mov)"),
            "MOVExportPreset" },
        { "WAV", QT_TRANSLATE_NOOP("WAVExportPreset", ".wav"),
            QT_TRANSLATE_NOOP("WAVExportPreset", "Waveform Audio File Format (.WAV)"), "WAVExportPreset" },
    };
    std::vector<BuiltInExportPreset> presets;
    presets.reserve(std::size(rows));
    for (const Row& row : rows) {
        // The identifier is left untranslated, so it is the same in each language and can serve as
        // a key. The other two follow the translators installed at the time of the call.
        presets.push_back({ QString::fromLatin1(row.identifier), QCoreApplication::translate(row.context, row.extension),
            QCoreApplication::translate(row.context, row.displayName) });
    }
    return presets;
}

qvtl::QvID AllOnesId() { return qvtl::QvID("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"); }

qvtl::QvID CustomTemplateId() { return qvtl::QvID("C1CBE8CD-E756-4E44-B7ED-05A6521911AF"); }

} // namespace kesp::ui::common
