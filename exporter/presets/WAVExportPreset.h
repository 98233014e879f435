#pragma once

#include "exporter/presets/ExportPreset.h"

namespace kesp::ui::exporter {

/// Audio-only WAV files: stereo 16-bit PCM at a chosen rate or at the timeline's.
class WAVExportPreset : public ExportPreset {
public:
    WAVExportPreset();
    /// Reads a "WAV" element (version 0); throws the data model's XML exceptions.
    explicit WAVExportPreset(const ledra::XmlNode& element);

    ExportPresetPtr Clone() const override;
    const PresetFormat& FormatInfo() const override;
    bool ExportsVideo() const override { return false; }
    bool ExportsAudio() const override { return true; }
    std::shared_ptr<ledra::PropertyManager>& Properties() override { return m_properties; }
    using ExportPreset::Properties;
    QString FileExtension() const override { return QStringLiteral("wav"); }
    QString FileFilter() const override;
    ExportDelegatePtr CreateExportDelegate(const ledra::ProjectSettings& project,
                                           const ledra::AudioVideoSettings& timeline, const QString& outputPath,
                                           QStringList* messages) override;
    void WriteXml(ledra::XmlNode& root) const override;
    std::shared_ptr<common::TreeItem> CreatePropertyTree() override;
    bool Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings* project,
                  const ledra::AudioVideoSettings* source) const override;

private:
    WAVExportPreset(const WAVExportPreset& source);

    std::shared_ptr<ledra::PropertyManager> m_properties;
    std::weak_ptr<common::TreeItem> m_tree;
};

} // namespace kesp::ui::exporter
