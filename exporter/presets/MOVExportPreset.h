#pragma once

#include "exporter/presets/ExportPreset.h"

namespace kesp::ui::exporter {

/// QuickTime files with ProRes or CineForm video and optional 16-bit stereo PCM sound.
class MOVExportPreset : public ExportPreset {
public:
    MOVExportPreset();
    /// Reads a "MOV" element (version 4 or older, upgraded; a preset of the retired H.264 or
    /// Photo JPEG codec does not load); throws the data model's XML exceptions.
    explicit MOVExportPreset(const ledra::XmlNode& element);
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
    MOVExportPreset(const MOVExportPreset& source);
    void SetRanges();
    /// Channels and CineForm format rows by the codec and the channels.
    void ApplyCodecRules(TreeRows* visibilityChanged, TreeRows* rowsChanged);
    void ApplyFormatRule(TreeRows* visibilityChanged, TreeRows* rowsChanged);

    std::shared_ptr<ledra::PropertyManager> m_properties;
    std::weak_ptr<common::TreeItem> m_tree;
};

} // namespace kesp::ui::exporter
