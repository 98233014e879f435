#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Client to editor: the frame whose image now lies in the preview segment, counted from the task's start frame.
class PreviewMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1010;
    qint32 frameOffset = 0;

    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Preview"); }
    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
