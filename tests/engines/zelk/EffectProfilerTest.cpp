#include "engines/zelk/EffectProfiler.h"

#include "engines/ledra/effects/EffectInstance.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kesp;

namespace {

std::shared_ptr<ledra::EffectInstance> Effect()
{
    return ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Glow");
}

TEST(EffectProfilerTest, KeepsTheFramesOfTheProfiledEffectOnly)
{
    zelk::EffectProfiler profiler;
    const auto effect = Effect();
    const auto other = Effect();
    profiler.SetEffect(effect);
    for (const auto& each : {effect, other}) {
        profiler.BeginFrame(*each);
        profiler.RecordPass(*each, 0.5, 2.0, 3.0);
        profiler.RecordKernel(*each, "k", 1.0);
        profiler.RecordPass(*each, 1.0, 1.0, 1.0);
        profiler.EndFrame(*each, 7.0);
    }
    const auto frames = profiler.GetPerformanceData();
    ASSERT_EQ(frames.size(), 1u) << "the other effect records nothing";
    EXPECT_EQ(frames[0].totalTime, 7.0);
    ASSERT_EQ(frames[0].passes.size(), 2u);
    EXPECT_EQ(frames[0].passes[0].fraction, 0.5);
    EXPECT_EQ(frames[0].passes[0].glTime, 3.0);
    ASSERT_EQ(frames[0].passes[0].kernels.size(), 1u);
    EXPECT_EQ(frames[0].passes[0].kernels[0].name, "k");
    EXPECT_TRUE(frames[0].passes[1].kernels.empty());

    profiler.ResetEffect();
    EXPECT_TRUE(profiler.GetPerformanceData().empty());
    EXPECT_FALSE(profiler.IsProfiled(*effect));
}

TEST(EffectProfilerTest, SwitchedOffMeasurementsCountZeroAndOldFramesGo)
{
    zelk::EffectProfiler profiler;
    const auto effect = Effect();
    profiler.SetEffect(effect);
    profiler.EnableSubFrame(false);
    profiler.EnableGL(false);
    profiler.EnableCL(false);
    for (std::size_t i = 0; i < zelk::EffectProfiler::MaxFrames + 5; ++i) {
        profiler.BeginFrame(*effect);
        profiler.RecordPass(*effect, 1.0, 2.0, 3.0);
        profiler.RecordKernel(*effect, "k", 1.0);
        profiler.EndFrame(*effect, static_cast<double>(i));
    }
    const auto frames = profiler.GetPerformanceData();
    ASSERT_EQ(frames.size(), zelk::EffectProfiler::MaxFrames);
    EXPECT_EQ(frames.front().totalTime, 5.0) << "the oldest went first";
    EXPECT_EQ(frames.back().passes[0].cpuTime, 0.0);
    EXPECT_EQ(frames.back().passes[0].glTime, 0.0);
    EXPECT_TRUE(frames.back().passes[0].kernels.empty());
}

TEST(EffectProfilerTest, TheRenderThreadRecordsWhileTheGuiReads)
{
    zelk::EffectProfiler profiler;
    const auto effect = Effect();
    profiler.SetEffect(effect);
    std::thread render([&] {
        for (int i = 0; i < 2000; ++i) {
            const zelk::EffectProfiler::CpuTimer timer;
            profiler.BeginFrame(*effect);
            profiler.RecordPass(*effect, 1.0, timer.Elapsed(), 0.0);
            profiler.EndFrame(*effect, timer.Elapsed());
        }
    });
    std::size_t largest = 0;
    for (int i = 0; i < 200; ++i) {
        for (const auto& frame : profiler.GetPerformanceData()) {
            EXPECT_EQ(frame.passes.size(), 1u) << "only whole frames are seen";
            EXPECT_GE(frame.totalTime, frame.passes[0].cpuTime);
        }
        largest = std::max(largest, profiler.GetPerformanceData().size());
    }
    render.join();
    EXPECT_EQ(profiler.GetPerformanceData().size(), zelk::EffectProfiler::MaxFrames);
}

} // namespace
