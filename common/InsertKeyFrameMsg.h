#pragma once

#include "common/KeyFrameMsg.h"

namespace kesp::ui::common {

/// A key frame was added to a property.
class InsertKeyFrameMsg : public KeyFrameMsg {
public:
    InsertKeyFrameMsg();
    InsertKeyFrameMsg(const InsertKeyFrameMsg& other) = default;
    InsertKeyFrameMsg& operator=(const InsertKeyFrameMsg& other) = default;
    ~InsertKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;
};

} // namespace kesp::ui::common
