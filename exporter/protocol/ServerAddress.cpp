/*
 * Derives the socket path from the identifier, so both ends must pass the same one.
 */
#include "exporter/protocol/ServerAddress.h"

#include "platform/KnownFolders.h"

namespace kesp::ui::exporter {

QString ServerAddress(const QUuid& serverName)
{
    return platform::KnownFolders::Path(platform::KnownFolder::Runtime) + QLatin1Char('/') + serverName.toString();
}

} // namespace kesp::ui::exporter
