// Counts heap allocations made while reading animated values.
#include "engines/ledra/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The counter is atomic because the replaced operators serve the whole test program, on whatever
// thread allocates. The switch is per thread, so an allocation elsewhere during the measured loop
// is not counted.
std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;
} // namespace

void* operator new(std::size_t size)
{
    // This form also covers array new, whose default version calls it.
    if (t_counting)
        ++g_allocations;
    // malloc(0) may return null, which would end in bad_alloc here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The library's temporary buffers come from the nothrow form and go back through the sized
// delete below: both ends take the same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_counting)
        ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace kesp::ledra;

TEST(ValueAtTime, ReadsScalarsAndPointsWithoutAllocating)
{
    auto manager = PropertyManager::Create();
    manager->CreateProperty("opacity", 0.0f, PropertyManager::Flag_CanAnimate, nullptr);
    manager->CreateProperty("position", qvtl::matl::QvPoint<3, float>{}, PropertyManager::Flag_CanAnimate, nullptr);
    for (int i = 0; i < 100; ++i) {
        // The types cycle through 1 to 6: key 5 gets 6 and key 6 gets 1 again.
        const auto type = static_cast<KeyFrame::KeyFrameTemporalType>(1 + i % 6);
        manager->KeyFrames("opacity").Add(KeyFrame::Create(i * 40, static_cast<float>(i % 7), type));
        manager->KeyFrames("position")
            .Add(KeyFrame::Create(i * 40, qvtl::matl::QvPoint<3, float>{float(i), float(-i), 0.0f}, type));
    }
    // The key is built before counting starts, so its own construction is not measured.
    const std::string key = "opacity";
    float sum = 0.0f;
    g_allocations = 0;
    t_counting = true;
    // Keys lie at 0 to 3960, so times from -100 to 4097 also read before the first and after the
    // last.
    for (int t = -100; t < 4100; t += 3) {
        sum += boost::get<float>(manager->ValueAtTime(key, false, t));
        sum += boost::get<qvtl::matl::QvPoint<3, float>>(manager->ValueAtTime("position", true, t)).x;
    }
    // Counting stops before the checks, since the test macros may allocate themselves.
    t_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_NE(sum, 0.0f);
}
