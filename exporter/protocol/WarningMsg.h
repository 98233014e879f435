#pragma once

#include "exporter/protocol/TextMsg.h"

namespace kesp::ui::exporter {

/// Client to editor: a problem that lets the task go on, shown to the user unchanged.
class WarningMsg : public TextMsg {
public:
    static constexpr quint16 TypeId = 1011;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("WarningMsg"); }
};

} // namespace kesp::ui::exporter
