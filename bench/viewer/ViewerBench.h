#pragma once

#include <memory>

namespace kesp::ui::common {
class KespRenderContext;
}

/// The shared render context made by the benchmark program's main.
std::shared_ptr<kesp::ui::common::KespRenderContext> BenchRenderContext();
