/*
 * Drives the effect profiler dialog through a real window and compares what it shows with frames
 * recorded by hand. The fixture feeds made-up timings into the profiler owned by the plug-in
 * manager, then emits RenderCompleted on the hub, which is the dialog's cue to refresh its labels
 * and bars. Label text, tool tips and grabbed pixels are read back by polling, since they may
 * change only after events have run. One test skips the window and checks the segment geometry
 * from FrameSegments directly. There is one dialog at a time, so each test has to leave none
 * behind.
 */
#include "dialogs/EffectProfilerDialog.h"

#include "common/KespSignals.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
namespace zelk = kesp::zelk;
using Frame = zelk::EffectProfiler::FramePerformance;

namespace {

class EffectProfilerDialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may have closed the dialog itself, so there may be none left here.
        if (EffectProfilerDialog* dialog = EffectProfilerDialog::Current())
            dialog->close();
        // Closing only posts the deletion, and no event loop runs between tests. Without this call
        // Current() would still return the old dialog to the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(EffectProfilerDialog::Current(), nullptr);
    }
    // Each call generates a new ID, so two effects stay distinct even under equal names.
    std::shared_ptr<ledra::EffectInstance> Effect(const wchar_t* name)
    {
        return ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
    }
    /// Records a frame of `total` ms with the given passes, as a renderer would.
    void Record(const ledra::EffectInstance& effect, double total,
                const std::vector<zelk::EffectProfiler::PassPerformance>& passes = {})
    {
        zelk::EffectProfiler& profiler = manager->GetEffectProfiler();
        // The calls keep a fixed nesting: BeginFrame, then each pass followed by its own kernels,
        // then EndFrame with the total.
        profiler.BeginFrame(effect);
        for (const auto& pass : passes) {
            profiler.RecordPass(effect, pass.fraction, pass.cpuTime, pass.glTime);
            for (const auto& kernel : pass.kernels)
                profiler.RecordKernel(effect, kernel.name, kernel.time);
        }
        profiler.EndFrame(effect, total);
    }
    EffectProfilerDialog* Open(const std::shared_ptr<ledra::EffectInstance>& effect)
    {
        // The dialog gets a plain pointer to the hub, a fixture member. TearDown() runs before the
        // members are destroyed, so the dialog is gone before the hub.
        EffectProfilerDialog::Show(&hub, manager, effect);
        EffectProfilerDialog* dialog = EffectProfilerDialog::Current();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }
    static QWidget* Graph(EffectProfilerDialog* dialog)
    {
        // The drawing widget is the first descendant of the one named "graph"; value(0) gives null
        // if there is none.
        return dialog->findChild<QWidget*>(QStringLiteral("graph"))->findChildren<QWidget*>().value(0);
    }
    static QString Label(EffectProfilerDialog* dialog, const char* name)
    {
        return dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    KespSignals hub;
    std::shared_ptr<zelk::PluginManager> manager = zelk::PluginManager::Create();
};

TEST_F(EffectProfilerDialogTest, TheSlowestFrameSetsTheScaleAndReachesTheTop)
{
    const auto effect = Effect(L"Glow");
    EffectProfilerDialog* dialog = Open(effect);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Glow Profiler"));
    Record(*effect, 4.0);
    Record(*effect, 8.0);
    emit hub.RenderCompleted(qvtl::QvID::Generate(), false);
    QTRY_COMPARE(Label(dialog, "labelGraph100"), QStringLiteral("8ms"));
    // The middle label is half the slowest frame: 8 / 2 = 4 ms.
    EXPECT_EQ(Label(dialog, "labelGraph50"), QStringLiteral("4ms"));
    EXPECT_EQ(Label(dialog, "labelGraph0"), QStringLiteral("0ms"));

    QWidget* graph = Graph(dialog);
    const QImage picture = graph->grab().toImage();
    const int w = picture.width();
    const int h = picture.height();
    // The newest frame (8 ms, the right bar) is the hovered one: light grey up to the top; the
    // 4 ms bar is grey from half the height down, the background above it.
    EXPECT_EQ(QColor(picture.pixel(w * 3 / 4, 2)), QColor(Qt::lightGray));
    EXPECT_EQ(QColor(picture.pixel(w / 4, h - 3)), QColor(Qt::gray));
    EXPECT_EQ(QColor(picture.pixel(w / 4, h * 3 / 4)), QColor(Qt::gray));
    EXPECT_NE(QColor(picture.pixel(w / 4, h / 4)), QColor(Qt::gray));

    // The left half picks the older frame, the pointer at the right edge the newest again.
    QTest::mouseMove(graph, QPoint(2, h / 2));
    // The hovered frame's own total becomes the tool tip. Two frames share the width, so x = 2
    // falls on the older one.
    QTRY_COMPARE(graph->toolTip(), QStringLiteral("4ms"));
    QTRY_COMPARE(QColor(graph->grab().toImage().pixel(2, h - 3)), QColor(Qt::lightGray));
    QTest::mouseMove(graph, QPoint(w - 1, h / 2));
    QTRY_COMPARE(graph->toolTip(), QStringLiteral("8ms"));
    QTRY_COMPARE(QColor(graph->grab().toImage().pixel(w - 2, 2)), QColor(Qt::lightGray));
}

TEST_F(EffectProfilerDialogTest, APassesLanesFollowTheirTimesAndKernelsRiseInGreen)
{
    Frame frame;
    // A width of 100 over a total of 10 ms gives 10 units per ms, which all the edges below
    // follow.
    frame.totalTime = 10.0;
    frame.passes.push_back({0.5, 2.0, 3.0, {{"a", 1.0}, {"b", 1.0}, {"c", 2.0}}});
    frame.passes.push_back({1.0, 4.0, 1.0, {}});
    const auto segments = EffectProfilerDialog::FrameSegments(frame, 100.0, 30.0);
    // Each pass gives a CPU and a GL segment, and the first adds its three kernels between its own
    // pair and the second pass's.
    ASSERT_EQ(segments.size(), 2u + 3u + 2u);
    const auto& cpu = segments[0];
    EXPECT_EQ(cpu.lane, 1);
    EXPECT_DOUBLE_EQ(cpu.rect.left(), 0.0);
    EXPECT_DOUBLE_EQ(cpu.rect.right(), 20.0);
    // A pass's fraction is where it ends, and it starts where the one before ended: 0.5 then 1.0
    // read as 0% - 50% and 50% - 100%.
    EXPECT_EQ(cpu.toolTip, QStringLiteral("2ms [0% - 50%]"));
    EXPECT_EQ(cpu.color, QColor::fromRgbF(0.5, 0, 0));
    EXPECT_EQ(segments[1].lane, 2);
    EXPECT_DOUBLE_EQ(segments[1].rect.right(), 30.0);
    std::vector<int> greens;
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(segments[i].lane, 3);
        greens.push_back(segments[i].color.green());
    }
    // Sorting alone would accept three equal shades, so the ends are compared too.
    EXPECT_TRUE(std::is_sorted(greens.begin(), greens.end()) && greens.front() < greens.back()) << "rising shades";
    EXPECT_EQ(segments[4].toolTip, QStringLiteral("2ms [0%- 50%] c"));
    // The kernels lie end to end: (1 + 1 + 2) ms * 10 = 40.
    EXPECT_DOUBLE_EQ(segments[4].rect.right(), 40.0);
    // The second pass: CPU after the first CPU end; GL from the later of the first pass's CPU
    // end (20) and its GL end (30).
    EXPECT_DOUBLE_EQ(segments[5].rect.left(), 20.0);
    EXPECT_DOUBLE_EQ(segments[5].rect.right(), 60.0);
    EXPECT_EQ(segments[5].toolTip, QStringLiteral("4ms [50% - 100%]"));
    // GL starts at max(20, 30) = 30 and lasts 1 ms, so it ends at 40.
    EXPECT_DOUBLE_EQ(segments[6].rect.left(), 30.0);
    EXPECT_DOUBLE_EQ(segments[6].rect.right(), 40.0);

    Frame empty;
    EXPECT_TRUE(EffectProfilerDialog::FrameSegments(empty, 100.0, 30.0).empty()) << "a total of 0 draws nothing";
}

TEST_F(EffectProfilerDialogTest, TheBoxesSwitchTheMeasurementsAndOnlyNewRendersRefresh)
{
    const auto effect = Effect(L"Glow");
    EffectProfilerDialog* dialog = Open(effect);
    zelk::EffectProfiler& profiler = manager->GetEffectProfiler();
    auto* gl = dialog->findChild<QCheckBox*>(QStringLiteral("glCheckBox"));
    EXPECT_TRUE(profiler.GLEnabled());
    // Two clicks bring GL back on, which shows that the box works in both directions.
    gl->click();
    EXPECT_FALSE(profiler.GLEnabled());
    gl->click();
    EXPECT_TRUE(profiler.GLEnabled());
    dialog->findChild<QCheckBox*>(QStringLiteral("cpuCheckBox"))->click();
    EXPECT_FALSE(profiler.SubFrameEnabled());
    dialog->findChild<QCheckBox*>(QStringLiteral("clCheckBox"))->click();
    EXPECT_FALSE(profiler.CLEnabled());

    // The CPU and CL boxes are off by now, yet the frame's total still reaches the graph.
    Record(*effect, 8.0);
    emit hub.RenderCompleted(qvtl::QvID::Generate(), false);
    QTRY_COMPARE(Label(dialog, "labelGraph100"), QStringLiteral("8ms"));
    // The slower frame is recorded before the cached signal, so a wrong refresh would show up as
    // 16ms.
    Record(*effect, 16.0);
    emit hub.RenderCompleted(qvtl::QvID::Generate(), true);
    // There is no change to poll for, so a fixed wait gives a wrong refresh time to appear.
    QTest::qWait(100);
    EXPECT_EQ(Label(dialog, "labelGraph100"), QStringLiteral("8ms")) << "a cached frame changes nothing";
    emit hub.RenderCompleted(qvtl::QvID::Generate(), false);
    QTRY_COMPARE(Label(dialog, "labelGraph100"), QStringLiteral("16ms"));
}

TEST_F(EffectProfilerDialogTest, ASecondShowRetitlesAndClosingStopsTheProfiling)
{
    const auto glow = Effect(L"Glow");
    const auto blur = Effect(L"Blur");
    EffectProfilerDialog* dialog = Open(glow);
    EXPECT_EQ(Open(blur), dialog) << "one dialog at a time";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Blur Profiler"));
    zelk::EffectProfiler& profiler = manager->GetEffectProfiler();
    EXPECT_TRUE(profiler.IsProfiled(*blur));
    EXPECT_FALSE(profiler.IsProfiled(*glow));
    // Gives the profiler data, so that finding it empty after the close means something.
    Record(*blur, 5.0);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(EffectProfilerDialog::Current(), nullptr);
    EXPECT_FALSE(profiler.IsProfiled(*blur));
    EXPECT_TRUE(profiler.GetPerformanceData().empty());
}

} // namespace
