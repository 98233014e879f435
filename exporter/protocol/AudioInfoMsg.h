#pragma once

#include "exporter/protocol/TextMsg.h"

namespace kesp::ui::exporter {

/// Client to editor: a one-line description of the audio stream of the current task.
class AudioInfoMsg : public TextMsg {
public:
    static constexpr quint16 TypeId = 1004;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("AudioInfo"); }
};

} // namespace kesp::ui::exporter
