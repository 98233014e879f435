#pragma once

#include "viewer/tools/ToolMode.h"

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

/// The control map of the mask tools by proxy kind (0 sequence, 1 composite shot, 2 layer).
std::map<int, int> MaskToolControlTypes(int proxyKind);

} // namespace kesp::ui::viewer
