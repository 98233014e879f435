/*
 * Carries percent as a single byte, a quint8, so 100 travels as 0x64.
 */
#include "exporter/protocol/ProgressMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void ProgressMsg::Read(QDataStream& stream) { stream >> percent; }

void ProgressMsg::Write(QDataStream& stream) const { stream << percent; }

} // namespace kesp::ui::exporter
