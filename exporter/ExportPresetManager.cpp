#include "exporter/ExportPresetManager.h"

#include "app/KespUserPref.h"

namespace kesp::ui::exporter {

ExportPresetManager::ExportPresetManager()
    : QObject(nullptr)
{
    const QString group = QStringLiteral("Options");
    const QString key = QStringLiteral("DefaultExportPreset");
    if (common::KespUserPref::Value(group, key).toString().isEmpty())
        common::KespUserPref::SetValue(group, key, QStringLiteral("YouTube 1080p HD"));
}

ExportPresetManager::~ExportPresetManager() = default;

} // namespace kesp::ui::exporter
