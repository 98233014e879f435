// The tasks of a saved export queue, as the queue restores them one element at a time.

#include "FuzzTarget.h"

#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "exporter/ExportTask.h"

#include <QByteArray>
#include <QLatin1String>
#include <QThreadPool>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kesp::ledra::XmlDocument document;
    if (!document.Read(QByteArray(reinterpret_cast<const char*>(data), int(size))))
        return 0;
    const kesp::ledra::XmlNode root = document.RootElementNode();
    for (kesp::ledra::XmlNode element = root.FirstChildNode(); !element.IsNull(); element = element.NextSiblingNode()) {
        if (element.Name() != QLatin1String("ExportTask"))
            continue;
        try {
            kesp::ui::exporter::ExportTask::ReadXml(element);
        } catch (const std::exception&) {
            // a task that cannot be restored is left out, as the queue does
        }
    }
    // A restored task may read its snapshot on a worker: each input ends with its work done.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
