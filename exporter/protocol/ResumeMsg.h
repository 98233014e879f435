#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Editor to client: resume the suspended task (answer 2, or 4 when it had finished). It has no payload: its frame is
/// the six bytes of length 2 and the type.
class ResumeMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1006;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Resume"); }
};

} // namespace kesp::ui::exporter
