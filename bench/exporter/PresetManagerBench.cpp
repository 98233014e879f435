// Loading the preset folder: ExportPresetManager::Reload of N MP4 preset files (about 4.5 KB each
// written as the program writes them, ranges included) against a bare read of the same files, a QDirIterator
// with QFile::readAll and a pugixml parse that walks every node; goal: at most 3 times the bare
// time, at 20, 200 and 2000 files. Then the rows of an MP4 preset, CreatePropertyTree (with its
// pass that brings the rows into the state of the values) against building the same 17 rows
// with their editors bare; goal: at most 2 times, at 10, 100 and 1000 trees.
#include "GrowthTable.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "engines/qvmedia/QvAudioStreamEncoder.h"

#include <pugixml.hpp>

#include <cstdio>
#include <stdexcept>

using namespace kesp::ui::exporter;

namespace {

/// Counts the nodes of a parsed document without recursion.
std::size_t WalkNodes(const pugi::xml_document& document)
{
    // The walk keeps its own stack of node handles, so deep nesting uses heap and not call stack.
    // The total is the nodes plus the attributes whose value is not empty: an element with one
    // filled and one empty attribute adds 2. Reading the first character of each value makes the
    // walk touch the attribute data too.
    std::size_t count = 0;
    std::vector<pugi::xml_node> pending{document.document_element()};
    while (!pending.empty()) {
        // The handle is copied before pop_back destroys its slot; the pushes below may also move
        // the vector's storage.
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        ++count;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            count += a.value()[0] != 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            pending.push_back(child);
    }
    return count;
}

// The baseline for Reload: it opens, reads, parses and walks the folder's presets but builds no
// preset from them. The timed call in main drops the returned total.
std::size_t BareRead(const QString& folder)
{
    std::size_t nodes = 0;
    // No Subdirectories flag is given, so the iterator stays in this one folder.
    QDirIterator files(folder, {QStringLiteral("*.cvxp")}, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable preset");
        const QByteArray bytes = file.readAll();
        pugi::xml_document document;
        // load_buffer parses a copy of the bytes, so the QByteArray stays as it was read. A failed
        // parse throws, so that a broken file ends the run and does not pass as a quick one.
        if (!document.load_buffer(bytes.constData(), std::size_t(bytes.size())))
            throw std::runtime_error("unparsable preset");
        nodes += WalkNodes(document);
    }
    return nodes;
}

// Serialises one default preset once and writes that same document count times, so the files
// differ in name alone and the time depends on how many there are. The folder must exist already;
// main makes it just before the call.
void WritePresets(const QString& folder, int count)
{
    MP4ExportPreset preset;
    kesp::ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset.WriteXml(root);
    for (int i = 0; i < count; ++i) {
        // WriteFile reports success as 0. Numbering starts at 0, and main later opens "Preset
        // 0.cvxp" by that name to print its size.
        if (document.WriteFile(QStringLiteral("%1/Preset %2.cvxp").arg(folder).arg(i), 1) != 0)
            throw std::runtime_error("preset not written");
    }
}

using kesp::ui::common::TreeItem;

/// The rows CreatePropertyTree makes, with the same editors, and nothing else.
std::shared_ptr<TreeItem> BareRows(const std::vector<int>& sampleRates, const std::vector<int>& bitRates)
{
    namespace kivo = kesp::ui::kivo;
    // Eleven video rows and four audio rows under two section rows make the 17 rows compared. A
    // row added to CreatePropertyTree needs its twin here, or the two sides no longer build the
    // same amount.
    auto root = TreeItem::CreateRoot();
    const auto list = [](std::initializer_list<std::pair<const char*, int>> entries) {
        kivo::IntegerListEditor editor;
        for (const auto& [text, value] : entries)
            editor.entries.push_back({QString::fromLatin1(text), value});
        return editor;
    };
    // The section item and the rows below it share this id; the audio section gets its own.
    const qvtl::QvID videoId = qvtl::QvID::Generate();
    auto video = TreeItem::CreatePropertyItem(videoId, "Video", "exportVideo", boost::any(), 1027);
    kivo::DimensionsEditor dimensions{1, 8192, 1, 8192, "width", "height", "widthAndHeightAreLinked"};
    kivo::BitRateEditor bitRate{1000, 50000000};
    video->AppendChild(
        TreeItem::CreatePropertyItem(videoId, "Codec", "videoCodec", kivo::PlaceHolderEditor{"H.264"}, 3));
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Dimensions", "width", dimensions, 3));
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Scale Mode", "scaleMode",
                                                    list({{"Center", 0},
                                                          {"Ignore Aspect Ratio", 1},
                                                          {"Keep Aspect Ratio", 2},
                                                          {"Keep Aspect Ratio By Expanding", 3}}),
                                                    3));
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Frame Rate", "frameRate", kivo::FramerateEditor{}, 3));
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Aspect Ratio", "h264_aspectRatio",
                                                    list({{"Square Pixels (1.0)", 0},
                                                          {"DV NTSC (0.91)", 1},
                                                          {"DV NTSC Wide (1.21)", 2},
                                                          {"DV PAL (1.09)", 3},
                                                          {"DV PAL Wide (1.46)", 4}}),
                                                    3));
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Profile", "h264_profile",
                                                    list({{"Baseline", 0}, {"Main", 1}, {"High", 2}}), 3));
    // The texts are just the numbers 0 to 15, since the cost measured lies in building sixteen
    // entries, not in their wording.
    kivo::IntegerListEditor levels;
    for (int i = 0; i < 16; ++i)
        levels.entries.push_back({QString::number(i), i});
    video->AppendChild(TreeItem::CreatePropertyItem(videoId, "Level", "h264_level", levels, 3));
    video->AppendChild(TreeItem::CreatePropertyItem(
        videoId, "Encoding", "h264_bitRateMode", list({{"Constant Bitrate", 0}, {"Variable Bitrate, 1 pass", 1}}), 3));
    // Three rows with the same editor; the key doubles as the label.
    for (const char* key : {"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"})
        video->AppendChild(TreeItem::CreatePropertyItem(videoId, key, key, bitRate, 3));
    const qvtl::QvID audioId = qvtl::QvID::Generate();
    auto audio = TreeItem::CreatePropertyItem(audioId, "Audio", "exportAudio", boost::any(), 1027);
    audio->AppendChild(TreeItem::CreatePropertyItem(audioId, "Codec", "audioCodec", kivo::PlaceHolderEditor{"AAC"}, 3));
    audio->AppendChild(
        TreeItem::CreatePropertyItem(audioId, "Channels", "audioChannels", kivo::PlaceHolderEditor{"Stereo"}, 3));
    kivo::IntegerListEditor rates;
    for (int rate : sampleRates)
        rates.entries.push_back({QStringLiteral("%1 Hz").arg(rate), rate});
    audio->AppendChild(TreeItem::CreatePropertyItem(audioId, "Sample Rate", "aac_sampleRate", rates, 3));
    kivo::IntegerListEditor audioRates;
    // The label is in thousands while the entry keeps the full rate: 128000 is shown as "128 Kbps"
    // and stored as 128000.
    for (int rate : bitRates)
        audioRates.entries.push_back({QStringLiteral("%1 Kbps").arg(rate / 1000), rate});
    audio->AppendChild(TreeItem::CreatePropertyItem(audioId, "Bitrate", "aac_bitRate", audioRates, 3));
    root->AppendChild(video);
    root->AppendChild(audio);
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZavoraBench"));
    QCoreApplication::setApplicationName(QStringLiteral("PresetManager"));
    QTemporaryDir scratch;
    // Points the machine registry into the scratch folder, before the first key is created below,
    // so the bench's settings go when the temporary folder is removed.
    qputenv("ZD_MACHINE_REGISTRY_DIR", QDir(scratch.path()).filePath("registry").toUtf8());
    kesp::platform::RegistryHives::SetElevatedOverride(1);

    const auto rows = zdbench::MeasureSizes({20, 200, 2000}, [&](zdbench::GrowthRow& row) {
        const QString folder = QDir(scratch.path()).filePath(QStringLiteral("presets%1").arg(row.size));
        QDir().mkpath(folder);
        WritePresets(folder, row.size);
        // The path is rewritten for each size before that size's manager is constructed, so each
        // manager finds the folder just filled. The key's path carries the organization and
        // application names set above.
        kesp::platform::RegistryKey key;
        key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\ZavoraBench\\PresetManager\\Paths");
        key.WriteString("ExportPresets", folder);
        ExportPresetManager manager;
        // Both counts are odd, so the median is a run that was really timed; the largest folder
        // gets fewer runs to keep the bench short.
        const int runs = row.size >= 2000 ? 5 : 11;
        row.bare = zdbench::MedianMs(runs, [&] { BareRead(folder); });
        row.measured = zdbench::MedianMs(runs, [&] {
            // The check sits inside the timed call: a load that fails or finds, say, 1999 of 2000
            // presets throws and is not recorded as a fast run.
            if (!manager.Reload() || int(manager.Presets().size()) != row.size)
                throw std::runtime_error("presets not loaded");
        });
    });
    // This file exists because 200 is one of the sizes above; changing that list means changing
    // this name.
    QFile probe(QDir(scratch.path()).filePath("presets200/Preset 0.cvxp"));
    std::printf("one preset file: %lld bytes\n", probe.size());
    const bool met = zdbench::PrintGrowth("ExportPresetManager::Reload against a bare read and parse", rows, 3.0);

    MP4ExportPreset preset;
    // Both rate lists are fetched once, outside the timing, so the bare side pays for building
    // rows and not for asking the encoder.
    const std::vector<int> sampleRates = MP4ExportPreset::SupportedSampleRates();
    const std::vector<int> bitRates = tso::media::QvEncoderAAC::SupportedBitrates(MP4ExportPreset::AACEncoderType());
    const auto trees = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
        // The trees are kept in slots, so a run's trees stay alive together. From the second run
        // on, each assignment also frees the tree of the run before, and the first measured run
        // frees the last bare trees, so teardown is part of both times.
        std::vector<std::shared_ptr<TreeItem>> kept(std::size_t(row.size));
        row.bare = zdbench::MedianMs(7, [&] {
            for (auto& tree : kept)
                tree = BareRows(sampleRates, bitRates);
        });
        row.measured = zdbench::MedianMs(7, [&] {
            for (auto& tree : kept)
                tree = preset.CreatePropertyTree();
        });
    });
    const bool treesMet = zdbench::PrintGrowth("MP4ExportPreset::CreatePropertyTree against bare rows", trees, 2.0);
    // The exit code is 0 when both goals are met, so a script can tell a miss without reading the
    // tables.
    return met && treesMet ? 0 : 1;
}
