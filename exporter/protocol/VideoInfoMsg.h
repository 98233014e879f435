#pragma once

#include "exporter/protocol/TextMsg.h"

namespace kesp::ui::exporter {

/// Client to editor: a one-line description of the video stream of the current task.
class VideoInfoMsg : public TextMsg {
public:
    static constexpr quint16 TypeId = 1003;
    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("VideoInfo"); }
};

} // namespace kesp::ui::exporter
