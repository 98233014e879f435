#include "common/ExpandMsg.h"

namespace kesp::ui::common {

ExpandMsg::ExpandMsg() = default;

ExpandMsg::~ExpandMsg() = default;

int ExpandMsg::Type() const { return 11; }

} // namespace kesp::ui::common
