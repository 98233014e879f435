#pragma once

#include "common/KeyFrameMsg.h"

namespace kesp::ui::common {

/// A key frame was removed from a property.
class RemoveKeyFrameMsg : public KeyFrameMsg {
public:
    RemoveKeyFrameMsg();
    RemoveKeyFrameMsg(const RemoveKeyFrameMsg& other) = default;
    RemoveKeyFrameMsg& operator=(const RemoveKeyFrameMsg& other) = default;
    ~RemoveKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;
};

} // namespace kesp::ui::common
