#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Client to editor: the share of the task's frames done, 0 to 100.
class ProgressMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1009;
    quint8 percent = 0;

    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Progress"); }
    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
