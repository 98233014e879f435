#pragma once

#include "exporter/presets/ExportPreset.h"
#include "exporter/writers/ImageSequenceExportDelegate.h"

namespace kesp::ui::exporter {

/// A timeline's picture as numbered PNG, JPEG, BMP or OpenEXR files in one folder; no sound.
/// An interrupted export can resume at the frame it reached.
class ImageSequenceExportPreset : public ExportPreset {
public:
    ImageSequenceExportPreset();
    /// Reads an "ImageSequence" element (version 2 or older, upgraded); throws the data model's
    /// XML exceptions.
    explicit ImageSequenceExportPreset(const ledra::XmlNode& element);

    ExportPresetPtr Clone() const override;
    const PresetFormat& FormatInfo() const override;
    bool ExportsVideo() const override { return true; }
    bool ExportsAudio() const override { return false; }
    std::shared_ptr<ledra::PropertyManager>& Properties() override { return m_properties; }
    using ExportPreset::Properties;
    /// `outputPath` is the output folder.
    ExportDelegatePtr CreateExportDelegate(const ledra::ProjectSettings& project,
                                           const ledra::AudioVideoSettings& timeline, const QString& outputPath,
                                           QStringList* messages) override;
    void WriteXml(ledra::XmlNode& root) const override;
    std::shared_ptr<common::TreeItem> CreatePropertyTree() override;
    void OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged) override;
    bool Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings* project,
                  const ledra::AudioVideoSettings* source) const override;
    bool CanResume() const override { return true; }

    /// The writer's settings for a project and timeline (the folder left empty).
    ImageSequenceExportDelegate::Settings WriterSettings(const ledra::ProjectSettings& project,
                                                         const ledra::AudioVideoSettings& timeline) const;

private:
    ImageSequenceExportPreset(const ImageSequenceExportPreset& source);
    void SetRanges();

    std::shared_ptr<ledra::PropertyManager> m_properties;
    std::weak_ptr<common::TreeItem> m_tree;
};

} // namespace kesp::ui::exporter
