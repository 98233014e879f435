/*
 * Carries frameOffset as a single four-byte qint32, written and read with matching operators.
 */
#include "exporter/protocol/PreviewMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void PreviewMsg::Read(QDataStream& stream) { stream >> frameOffset; }

void PreviewMsg::Write(QDataStream& stream) const { stream << frameOffset; }

} // namespace kesp::ui::exporter
