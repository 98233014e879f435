#pragma once

#include "exporter/presets/ExportPreset.h"

namespace kesp::ui::exporter {

/// MPEG-4 files with H.264 video and AAC stereo audio. By default the size, frame rate and
/// sample rate follow the exported timeline.
class MP4ExportPreset : public ExportPreset {
public:
    MP4ExportPreset();
    /// Reads an "MP4" element (version 4 or older, migrated); throws the data model's XML
    /// exceptions, or `std::out_of_range` for an old list position outside its list.
    explicit MP4ExportPreset(const ledra::XmlNode& element);
    /// The same, null instead of any exception.
    static ExportPresetPtr Create(const ledra::XmlNode& element);

    ExportPresetPtr Clone() const override;
    const PresetFormat& FormatInfo() const override;
    bool ExportsVideo() const override { return BoolValue("exportVideo"); }
    bool ExportsAudio() const override { return BoolValue("exportAudio"); }
    std::shared_ptr<ledra::PropertyManager>& Properties() override { return m_properties; }
    using ExportPreset::Properties;
    QString FileExtension() const override { return QStringLiteral("mp4"); }
    QString FileFilter() const override;
    ExportDelegatePtr CreateExportDelegate(const ledra::ProjectSettings& project,
                                           const ledra::AudioVideoSettings& timeline, const QString& outputPath,
                                           QStringList* messages) override;
    void WriteXml(ledra::XmlNode& root) const override;
    std::shared_ptr<common::TreeItem> CreatePropertyTree() override;
    void OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged) override;
    bool Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings* project,
                  const ledra::AudioVideoSettings* source) const override;

    /// The AAC encoder's rates among 8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200 and
    /// 96000 Hz, ascending; 48000 alone when there is none.
    static std::vector<int> SupportedSampleRates();
    /// The rate itself when supported, else the next supported one above, else the highest.
    static int NearestSupportedSampleRate(int hertz);
    /// The H.264 encoder's bit rates (bit/s) for a profile and level; -1 for an unknown level.
    static ledra::PropertyValueRange BitRateRange(int profile, int level);
    /// The AAC encoder type of the media library's codec options.
    static int AACEncoderType();

private:
    MP4ExportPreset(const MP4ExportPreset& source);
    void SetRanges();
    bool CheckH264(QStringList* messages, const ledra::AudioVideoSettings* source) const;
    bool CheckAAC(QStringList* messages) const;
    /// The level and bit-rate limits of the H.264 encoder; `bitRate` is the constant or the target rate.
    static bool CheckLevelAndBitRates(QStringList* messages, int width, int height, double frameRate, int profile,
                                      int level, int mode, int bitRate, int maxBitRate);

    std::shared_ptr<ledra::PropertyManager> m_properties;
    std::weak_ptr<common::TreeItem> m_tree;
};

} // namespace kesp::ui::exporter
