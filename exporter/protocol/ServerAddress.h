#pragma once

#include <QString>
#include <QUuid>

namespace kesp::ui::exporter {

/// Where the editor's local server for a render client listens and the client connects: the
/// socket file named by the identifier's brace form (lower-case digits) in the user's private
/// runtime folder, "<runtime folder>/{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
QString ServerAddress(const QUuid& serverName);

} // namespace kesp::ui::exporter
