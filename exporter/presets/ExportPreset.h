#pragma once

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "exporter/writers/ExportDelegate.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <boost/any.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::exporter {

class ExportPreset;
class ExportTask;
using ExportPresetPtr = std::shared_ptr<ExportPreset>;
using ExportPresetWeakPtr = std::weak_ptr<ExportPreset>;

/// A preset format: its tag (also its element name in preset files), its short label and the
/// text of its entry in menus (both translated).
struct PresetFormat {
    QString type;
    QString label;
    QString description;
};

/// One output format and its settings. Settings are named properties; a property K may have a
/// companion bool "K_useSource" which, while true, takes the value from the exported timeline.
///
/// A preset file:
///
///   <?xml ...?>
///   <Preset>
///     <MP4 Version="4">                   (the format element: MP4, ImageSequence, AVI, MOV, WAV)
///       <ExportPreset Version="0" IsUserCreated="1"><Comment>text</Comment></ExportPreset>
///       <PropertyManager> ... </PropertyManager>
///     </MP4>
///   </Preset>
///
/// The preset's name is the file's base name; it is not stored inside the file.
class ExportPreset {
public:
    virtual ~ExportPreset();

    virtual ExportPresetPtr Clone() const = 0;
    virtual const PresetFormat& FormatInfo() const = 0;
    virtual bool ExportsVideo() const = 0;
    virtual bool ExportsAudio() const = 0;
    virtual std::shared_ptr<ledra::PropertyManager>& Properties() = 0;
    const std::shared_ptr<ledra::PropertyManager>& Properties() const
    {
        return const_cast<ExportPreset*>(this)->Properties();
    }
    /// The width, height and frame rate the export imposes: the preset's "width", "height" and
    /// "frameRate"; a width or height that follows the source (or that the preset lacks) is 0,
    /// a frame rate that follows the source (or that the preset lacks) keeps the record's own.
    virtual ledra::AudioVideoSettings OutputSettings() const;
    /// The output's file extension without the dot; empty for a folder of files.
    virtual QString FileExtension() const { return {}; }
    virtual QString FileFilter() const { return {}; }
    /// Validates against the project and the exported timeline, then makes the writer of
    /// `outputPath`; null when the preset cannot be used, with the reasons appended to
    /// `messages` (messages appended while succeeding are warnings). A writer's construction
    /// failure passes as `std::runtime_error`.
    virtual ExportDelegatePtr CreateExportDelegate(const ledra::ProjectSettings& project,
                                                   const ledra::AudioVideoSettings& timeline, const QString& outputPath,
                                                   QStringList* messages) = 0;
    /// Appends the format element to the document's root element "Preset".
    virtual void WriteXml(ledra::XmlNode& root) const = 0;
    using TreeRows = std::set<std::shared_ptr<common::TreeItem>>;
    /// The rows of the preset properties view, brought into the state of the current values;
    /// null for a format without rows.
    virtual std::shared_ptr<common::TreeItem> CreatePropertyTree() { return nullptr; }
    /// After `key` was edited: updates the rows of the last tree built (nothing once it is gone)
    /// and collects the rows whose visibility, or whose enabled state or editor, changed. Either
    /// set may be null.
    virtual void OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged)
    {
        (void)key;
        (void)visibilityChanged;
        (void)rowsChanged;
    }
    /// Every pointer may be null: no output path skips the path check, no source settings
    /// skip the checks that need the timeline.
    virtual bool Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings* project,
                          const ledra::AudioVideoSettings* source) const;
    /// Whether an interrupted export can go on where it stopped.
    virtual bool CanResume() const { return false; }

    /// The typed preset a preset document's root element "Preset" describes, chosen by the exact
    /// name of its first child element; null for another root or an unknown format. The MP4, AVI
    /// and MOV readers give null when they throw; the image-sequence and WAV readers' exceptions
    /// pass to the caller.
    static ExportPresetPtr CreateFromXml(const ledra::XmlNode& root);
    /// The preset folder: the "ExportPresets" installation path; empty when it is not set.
    static QString PresetsDirectory();
    /// "<preset folder>/<name>.cvxp", with / : * ? " < > \ | in the name replaced by "-".
    static QString PresetFilePath(const QString& name);
    /// The five checks of an output file, stopping at the first failure with its text appended.
    static bool CheckOutputPath(const QString& path, QStringList& messages);
    /// A list editor of (text, value) entries, the texts translated in `context`.
    static boost::any ListEditor(const char* context, std::initializer_list<std::pair<const char*, int>> entries);
    /// The list of the nine offered PCM rates ("8000 Hz" ... "96000 Hz") with their codes.
    static boost::any PcmSampleRateEditor(const char* context);
    /// Test hook: whether a temporary file of the template path opens; empty restores the real
    /// check.
    static void SetTemporaryFileHook(std::function<bool(const QString& templatePath)> hook);

    QUuid Id() const { return m_id; }
    /// The stored name (untranslated).
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    /// The name as shown: translated for a shipped preset.
    QString DisplayName() const;
    QString Comment() const;
    void SetComment(const QString& comment) { m_comment = comment; }
    bool IsUserCreated() const { return m_isUserCreated; }

    bool HasUseSourceFlag(const std::string& key) const;
    /// True only while the key's "_useSource" flag exists and is set.
    bool UsesSource(const std::string& key) const;

    void AddTask(const std::weak_ptr<ExportTask>& task);
    void RemoveTask(const std::shared_ptr<ExportTask>& task);
    /// The tasks still alive.
    std::set<std::shared_ptr<ExportTask>> Tasks() const;

    /// Writes the "ExportPreset" element into the format element.
    void WriteEnvelope(ledra::XmlNode& formatElement) const;
    /// Reads the "ExportPreset" element; throws the data model's XML exceptions.
    void ReadEnvelope(const ledra::XmlNode& envelope);

protected:
    ExportPreset();
    /// A user preset carrying the source's shown name and comment, with a fresh id and no tasks.
    ExportPreset(const ExportPreset& source);
    ExportPreset& operator=(const ExportPreset&) = delete;

    /// Creates `key` and its "_useSource" flag.
    void CreateProperty(const std::string& key, const ledra::PropertyValue& value, bool useSourceDefault);
    /// Reads the common part of a format element: its name (any case), its version (at most
    /// `maxVersion`), the envelope and the property set, which replaces Properties(). Returns
    /// the file's version.
    unsigned ReadFormatElement(const ledra::XmlNode& element, const QString& type, unsigned maxVersion);
    /// Throws `XmlParseException` code 7 naming the first key the property set lacks.
    void RequireKeys(const std::vector<const char*>& keys) const;
    /// The format element, "Version", envelope and property set.
    void WriteFormatElement(ledra::XmlNode& root, unsigned version) const;

    /// The preset a format element describes, or null instead of any exception its reader throws.
    template <class Preset>
    static ExportPresetPtr ReadOrNull(const ledra::XmlNode& element)
    {
        try {
            return std::make_shared<Preset>(element);
        } catch (...) {
            return nullptr;
        }
    }
    /// Hand-edited files: every int or double value outside its range becomes the nearer end,
    /// except the values of `kept` (which the checks report as they are).
    void BringIntoRanges(const std::vector<const char*>& kept = {});
    /// The editor of a "Dimensions" row over the current "width" and "height" ranges.
    boost::any SizeEditor() const;
    /// Adds `row` to `rows` unless either is null.
    static void AddRow(TreeRows* rows, const std::shared_ptr<common::TreeItem>& row);
    /// Old files: "width" and "height" within 1 and the largest exportable size.
    void LimitSizeToTheCard();
    /// Old files: a "pcm_sampleRate" code the presets do not offer becomes the next offered one.
    void UpgradePcmSampleRate();
    /// "Video and/or Audio export must be enabled." (translated in `context`) when neither
    /// stream is exported, then the output path's checks when a path is given.
    bool CheckStreamsAndPath(const char* context, QStringList& messages, const QString* outputPath) const;
    /// The CineForm rules over "imageChannels", "cfhd_format" and the size (multiples of 16 and
    /// 8), the texts translated in `context`.
    bool CheckCineForm(const char* context, QStringList& messages, const ledra::AudioVideoSettings* source) const;
    /// The PCM code of "pcm_sampleRate", or of the timeline's rate while it follows the source.
    int PcmSampleRateCode(const ledra::AudioVideoSettings& timeline) const;
    /// Width and height: the timeline's while "width" follows the source, else the properties.
    std::pair<int, int> ExportSize(const ledra::AudioVideoSettings& timeline) const;
    /// "frameRate", or the timeline's while it follows the source.
    double ExportFrameRate(const ledra::AudioVideoSettings& timeline) const;

    int IntValue(const std::string& key) const;
    double DoubleValue(const std::string& key) const;
    bool BoolValue(const std::string& key) const;
    void SetIntRange(std::string_view key, int minimum, int maximum);
    /// The ranges of "width" and "height": 1 to the largest texture the card accepts, at most 8192.
    void SetSizeRanges();

private:
    QUuid m_id;
    QString m_name;
    QString m_comment;
    bool m_isUserCreated = true;
    std::set<std::weak_ptr<ExportTask>, std::owner_less<std::weak_ptr<ExportTask>>> m_tasks;
};

/// The largest exportable width and height: the card's largest texture, at most 8192 (8192 while
/// the card is not known).
int MaxExportWidth();
int MaxExportHeight();
/// The PCM encoder's code of a rate in Hz: 8000 0, 12000 2, 16000 3, 24000 5, 32000 6, 44100 7,
/// 88200 10, 96000 11, any other rate 8 (48000).
int PcmSampleRateIndex(int hertz);
/// Whether a code is one of the nine rates the presets offer.
bool IsOfferedPcmSampleRateIndex(int code);
/// The smallest offered code above `code`, or 11.
int NextOfferedPcmSampleRateIndex(int code);

} // namespace kesp::ui::exporter

Q_DECLARE_METATYPE(kesp::ui::exporter::PresetFormat)
