#pragma once

#include "exporter/protocol/TextMsg.h"

namespace kesp::ui::exporter {

/// Client to editor: a failure that ends the task, shown to the user unchanged.
class ErrorMsg : public TextMsg {
public:
    static constexpr quint16 TypeId = 1012;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("ErrorMsg"); }
};

} // namespace kesp::ui::exporter
