// The frames of the editor's link to its render client, as either side reads them: any bytes,
// in runs of any size, give whole messages or a broken stream, never more than they hold.

#include "FuzzTarget.h"

#include "exporter/protocol/MsgReader.h"

#include <QBuffer>
#include <QByteArray>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kesp::ui::exporter::MsgPtr;
    using kesp::ui::exporter::MsgReader;
    // The first byte chooses how many bytes arrive at a time, the rest is the stream.
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadWrite);
    MsgReader reader;
    std::vector<MsgPtr> messages;
    for (int at = 0; at < stream.size(); at += chunk) {
        const qint64 readAt = device.pos();
        device.seek(arrived.size());
        device.write(stream.mid(at, chunk));
        device.seek(readAt);
        reader.HasWholeFrame(device);
        if (!reader.ReadAvailable(device, messages))
            break;
    }
    for (const MsgPtr& message : messages)
        MsgReader::BuildFrame(*message);
    return 0;
}
