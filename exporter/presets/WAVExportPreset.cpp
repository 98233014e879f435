#include "exporter/presets/WAVExportPreset.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "exporter/writers/WAVExportDelegate.h"

#include <QCoreApplication>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("WAVExportPreset", text); }

} // namespace

WAVExportPreset::WAVExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    CreateProperty("pcm_sampleRate", 8, true);
    SetIntRange("pcm_sampleRate", 0, 11);
}

WAVExportPreset::WAVExportPreset(const WAVExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

WAVExportPreset::WAVExportPreset(const ledra::XmlNode& element)
{
    ReadFormatElement(element, QStringLiteral("WAV"), 0);
    // A code the presets do not offer loads as it is: the encoder reads it as 48000 Hz.
    RequireKeys({"pcm_sampleRate"});
    SetIntRange("pcm_sampleRate", 0, 11);
    BringIntoRanges();
}

ExportPresetPtr WAVExportPreset::Clone() const { return ExportPresetPtr(new WAVExportPreset(*this)); }

const PresetFormat& WAVExportPreset::FormatInfo() const
{
    static const PresetFormat format{QStringLiteral("WAV"), Tr(".wav"), Tr("Waveform Audio File Format (.WAV)")};
    return format;
}

QString WAVExportPreset::FileFilter() const { return Tr("WAV (*.wav)"); }

void WAVExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 0); }

std::shared_ptr<common::TreeItem> WAVExportPreset::CreatePropertyTree()
{
    using common::TreeItem;
    constexpr int kRowFlags = 3;
    auto root = TreeItem::CreateRoot();
    // A heading only: the preset always exports sound, so the row has no check box.
    auto audio =
        TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), Tr("Audio"), "exportAudio", boost::any(), kRowFlags);
    const auto add = [&audio](const char* label, const char* key, const boost::any& editor) {
        audio->AppendChild(TreeItem::CreatePropertyItem(audio->ID(), Tr(label), key, editor, kRowFlags));
    };
    add("Codec", "audioCodec", kivo::PlaceHolderEditor{Tr("PCM")});
    add("Channels", "audioChannels", kivo::PlaceHolderEditor{Tr("Stereo")});
    add("Sample Rate", "pcm_sampleRate", PcmSampleRateEditor("WAVExportPreset"));
    root->AppendChild(audio);
    m_tree = root;
    return root;
}

bool WAVExportPreset::Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings*,
                               const ledra::AudioVideoSettings*) const
{
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!ExportsAudio()) {
        out << Tr("Audio export must be enabled.");
        return false;
    }
    return !outputPath || CheckOutputPath(*outputPath, out);
}

ExportDelegatePtr WAVExportPreset::CreateExportDelegate(const ledra::ProjectSettings& project,
                                                        const ledra::AudioVideoSettings& timeline,
                                                        const QString& outputPath, QStringList* messages)
{
    if (!Validate(messages, &outputPath, &project, &timeline))
        return nullptr;
    return std::make_shared<WAVExportDelegate>(ExportDelegate::OutputFile{outputPath, 0}, PcmSampleRateCode(timeline));
}

} // namespace kesp::ui::exporter
