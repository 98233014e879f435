#include "dazezov/UICallbacks.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using kesp::ui::common::PluginHost::UICallbacks;

// The runtime reports a changed plug-in list from any thread; the routine runs on the GUI thread.
TEST(UICallbacks, APluginListChangeRunsTheRoutineOnTheGuiThread)
{
    UICallbacks callbacks;
    std::vector<bool> told;
    std::atomic<bool> onGuiThread{true};
    callbacks.SetUpdateDazezovDisplaysCallback([&](bool finished) {
        told.push_back(finished);
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            onGuiThread = false;
    });

    callbacks.UpdateDazezovDisplays(false); // from the GUI thread: at once
    EXPECT_EQ(told, std::vector<bool>{false});

    QThread* runtime = QThread::create([&callbacks] { callbacks.UpdateDazezovDisplays(true); });
    runtime->start();
    ASSERT_TRUE(runtime->wait(10000));
    delete runtime;
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), size_t(2), 10000);
    EXPECT_TRUE(told.back());
    EXPECT_TRUE(onGuiThread);

    // Without a routine the report does nothing.
    callbacks.SetUpdateDazezovDisplaysCallback({});
    callbacks.UpdateDazezovDisplays(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 2u);
}
