#pragma once

#include "common/FieldChangeMsg.h"
#include "common/TovelPlaybackData.h"

#include <memory>

namespace zdtest {

/// The message the playback engine posts when its state changes (field 5560), carrying `data`.
inline kesp::ui::common::FieldChangeMsg PlaybackStateMessage(
    const std::shared_ptr<kesp::ui::timeline::TovelPlaybackData>& data)
{
    kesp::ui::common::FieldChangeMsg message;
    message.type = 2900;
    message.field = 5560;
    message.object = data;
    return message;
}

} // namespace zdtest
