/*
 * Moves text in QString's own stream form, which derived kinds inherit unless they override it.
 */
#include "exporter/protocol/TextMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void TextMsg::Read(QDataStream& stream) { stream >> text; }

void TextMsg::Write(QDataStream& stream) const { stream << text; }

} // namespace kesp::ui::exporter
