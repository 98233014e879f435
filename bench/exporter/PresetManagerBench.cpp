// Loading the preset folder: ExportPresetManager::Reload of N MP4 preset files (about 2 KB each
// written as the program writes them) against a bare read of the same files, a QDirIterator
// with QFile::readAll and a pugixml parse that walks every node; goal: at most 3 times the bare
// time, at 20, 200 and 2000 files.
#include "GrowthTable.h"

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

#include <pugixml.hpp>

#include <cstdio>
#include <stdexcept>

using namespace kesp::ui::exporter;

namespace {

/// Counts the nodes of a parsed document without recursion.
std::size_t WalkNodes(const pugi::xml_document& document)
{
    std::size_t count = 0;
    std::vector<pugi::xml_node> pending{document.document_element()};
    while (!pending.empty()) {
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

std::size_t BareRead(const QString& folder)
{
    std::size_t nodes = 0;
    QDirIterator files(folder, {QStringLiteral("*.cvxp")}, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable preset");
        const QByteArray bytes = file.readAll();
        pugi::xml_document document;
        if (!document.load_buffer(bytes.constData(), std::size_t(bytes.size())))
            throw std::runtime_error("unparsable preset");
        nodes += WalkNodes(document);
    }
    return nodes;
}

void WritePresets(const QString& folder, int count)
{
    MP4ExportPreset preset;
    kesp::ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset.WriteXml(root);
    for (int i = 0; i < count; ++i) {
        if (document.WriteFile(QStringLiteral("%1/Preset %2.cvxp").arg(folder).arg(i), 1) != 0)
            throw std::runtime_error("preset not written");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZavoraBench"));
    QCoreApplication::setApplicationName(QStringLiteral("PresetManager"));
    QTemporaryDir scratch;
    qputenv("ZD_MACHINE_REGISTRY_DIR", QDir(scratch.path()).filePath("registry").toUtf8());
    kesp::platform::RegistryHives::SetElevatedOverride(1);

    const auto rows = zdbench::MeasureSizes({20, 200, 2000}, [&](zdbench::GrowthRow& row) {
        const QString folder = QDir(scratch.path()).filePath(QStringLiteral("presets%1").arg(row.size));
        QDir().mkpath(folder);
        WritePresets(folder, row.size);
        kesp::platform::RegistryKey key;
        key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\ZavoraBench\\PresetManager\\Paths");
        key.WriteString("ExportPresets", folder);
        ExportPresetManager manager;
        const int runs = row.size >= 2000 ? 5 : 11;
        row.bare = zdbench::MedianMs(runs, [&] { BareRead(folder); });
        row.measured = zdbench::MedianMs(runs, [&] {
            if (!manager.Reload() || int(manager.Presets().size()) != row.size)
                throw std::runtime_error("presets not loaded");
        });
    });
    QFile probe(QDir(scratch.path()).filePath("presets200/Preset 0.cvxp"));
    std::printf("one preset file: %lld bytes\n", probe.size());
    const bool met = zdbench::PrintGrowth("ExportPresetManager::Reload against a bare read and parse", rows, 3.0);
    return met ? 0 : 1;
}
