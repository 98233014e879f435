#pragma once

#include "exporter/protocol/Msg.h"

namespace kesp::ui::exporter {

/// The payload of the messages that carry one text: a QString.
class TextMsg : public Msg {
public:
    QString text;

    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
