// An export preset file, as the editor and the render client read it.

#include "FuzzTarget.h"

#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/presets/ExportPreset.h"

#include <QByteArray>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kesp::ledra::XmlDocument document;
    if (!document.Read(QByteArray(reinterpret_cast<const char*>(data), int(size))))
        return 0;
    try {
        kesp::ui::exporter::ExportPreset::CreateFromXml(document.RootElementNode());
    } catch (const std::exception&) {
        // refused with its reason, as the readers of a preset expect
    }
    return 0;
}
