#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Client to editor: the client's state, 1 ready, 2 exporting, 3 suspended, 4 finished (the output is complete,
/// cancelled or abandoned after an error).
class StateChangedMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1008;
    qint32 state = 0;

    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("StateChanged"); }
    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
