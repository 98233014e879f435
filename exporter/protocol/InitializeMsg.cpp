#include "exporter/protocol/InitializeMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void InitializeMsg::Read(QDataStream& stream) { stream >> edition >> reserved; }

void InitializeMsg::Write(QDataStream& stream) const { stream << edition << reserved; }

} // namespace kesp::ui::exporter
