/*
 * Keeps one atomic count for the program; relaxed ordering loses no increment but puts no other
 * memory in order.
 */
#include "engines/ledra/assets/Model3DChangeCounter.h"

#include <atomic>

namespace kesp::ledra {

namespace {
std::atomic<std::uint64_t> g_changes{0};
} // namespace

void Model3DChangeCounter::Bump() { g_changes.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t Model3DChangeCounter::Value() { return g_changes.load(std::memory_order_relaxed); }

} // namespace kesp::ledra
