#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Editor to client: suspend the running task (the client answers state 3). It has no payload: its frame is the six
/// bytes of length 2 and the type.
class SuspendMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1005;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Suspend"); }
};

} // namespace kesp::ui::exporter
