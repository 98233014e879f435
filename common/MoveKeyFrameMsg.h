#pragma once

#include "common/KeyFrameMsg.h"

#include <cstdint>

namespace kesp::ui::common {

/// A key frame moved to another frame.
class MoveKeyFrameMsg : public KeyFrameMsg {
public:
    MoveKeyFrameMsg();
    MoveKeyFrameMsg(const MoveKeyFrameMsg& other) = default;
    MoveKeyFrameMsg& operator=(const MoveKeyFrameMsg& other) = default;
    ~MoveKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t marker = 1;
};

} // namespace kesp::ui::common
