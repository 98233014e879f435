#pragma once

#include <QObject>

#include <memory>

namespace kesp::ui::exporter {

class ExportPreset;

/// The built-in and user export presets. So far it only sees to the default-preset setting;
/// loading presets is not available yet.
class ExportPresetManager : public QObject {
    Q_OBJECT

public:
    /// Stores "YouTube 1080p HD" as "Options"/"DefaultExportPreset" when that setting is empty.
    ExportPresetManager();
    ~ExportPresetManager() override;

signals:
    void PresetWasEdited(std::shared_ptr<kesp::ui::exporter::ExportPreset> preset);
};

} // namespace kesp::ui::exporter
