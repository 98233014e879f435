#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// Editor to client, first on every connection: the product edition the client is to work
/// under (5000 this product, 6000 the sibling edition) and a string the editor sends null and
/// the client does not use; its place on the wire, after `edition`, is fixed.
class InitializeMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1001;
    qint32 edition = 6000;
    QString reserved;

    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Initialize"); }
    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
