#pragma once

#include "exporter/presets/ExportPreset.h"

namespace kesp::ui::exporter {

/// AVI files with DV (PAL or NTSC), uncompressed RGB or RGBA, or CineForm video and optional
/// 16-bit stereo PCM sound.
class AVIExportPreset : public ExportPreset {
public:
    AVIExportPreset();
    /// Reads an "AVI" element (version 2 or older, upgraded); throws the data model's XML exceptions.
    explicit AVIExportPreset(const ledra::XmlNode& element);
    static ExportPresetPtr Create();
    /// The preset of an element, null instead of any exception.
    static ExportPresetPtr Create(const ledra::XmlNode& element);

    ExportPresetPtr Clone() const override;
    const PresetFormat& FormatInfo() const override;
    bool ExportsVideo() const override { return BoolValue("exportVideo"); }
    bool ExportsAudio() const override { return BoolValue("exportAudio"); }
    std::shared_ptr<ledra::PropertyManager>& Properties() override { return m_properties; }
    using ExportPreset::Properties;
    QString FileExtension() const override;
    QString FileFilter() const override;
    ExportDelegatePtr CreateExportDelegate(const ledra::ProjectSettings& project,
                                           const ledra::AudioVideoSettings& timeline, const QString& outputPath,
                                           QStringList* messages) override;
    void WriteXml(ledra::XmlNode& root) const override;
    std::shared_ptr<common::TreeItem> CreatePropertyTree() override;
    void OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged) override;
    bool Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings* project,
                  const ledra::AudioVideoSettings* source) const override;

private:
    AVIExportPreset(const AVIExportPreset& source);
    void SetRanges();

    std::shared_ptr<ledra::PropertyManager> m_properties;
    std::weak_ptr<common::TreeItem> m_tree;
};

} // namespace kesp::ui::exporter
