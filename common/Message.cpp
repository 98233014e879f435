/*
 * Gives the message base its neutral answers and two text helpers that message classes such as
 * MoveMsg use to build their ToString.
 */
#include "common/Message.h"

#include "qvtl/QvID.h"

namespace kesp::ui::common {

Message::~Message() = default;

int Message::Type() const { return MsgBase; }

QString Message::ToString() const { return QString(); }

QString Message::IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

QString Message::HeldTypeName(const boost::any& object) { return QString::fromLatin1(object.type().name()); }

} // namespace kesp::ui::common
