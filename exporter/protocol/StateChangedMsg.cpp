/*
 * Carries state as a four-byte qint32; the number is passed on as it is.
 */
#include "exporter/protocol/StateChangedMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void StateChangedMsg::Read(QDataStream& stream) { stream >> state; }

void StateChangedMsg::Write(QDataStream& stream) const { stream << state; }

} // namespace kesp::ui::exporter
