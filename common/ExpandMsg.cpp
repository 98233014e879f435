/*
 * Implements the expand message, which reports MsgExpand as its type.
 */
#include "common/ExpandMsg.h"

namespace kesp::ui::common {

ExpandMsg::ExpandMsg() = default;

ExpandMsg::~ExpandMsg() = default;

int ExpandMsg::Type() const { return MsgExpand; }

} // namespace kesp::ui::common
