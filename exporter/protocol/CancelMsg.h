#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Editor to client: let the frames in progress be written and drop the task (answer 4). It has no payload: its frame
/// is the six bytes of length 2 and the type.
class CancelMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1007;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Cancel"); }
};

} // namespace kesp::ui::exporter
