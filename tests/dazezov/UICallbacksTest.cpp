#include "dazezov/UICallbacks.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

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

// The editor's routine for a changed plug-in list: the document's effect menu is made anew, and
// the panels hear of the change through the hub only once the new menu is in place.
TEST(UICallbacks, TheEditorsRoutineMakesTheEffectMenuAnewBeforeThePanelsAreTold)
{
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetPluginManager(std::make_shared<kesp::ledra::testkit::TestPluginManager>());
    ASSERT_TRUE(document->Signals());
    std::vector<bool> told;
    std::vector<std::shared_ptr<kesp::ui::common::EffectTreeMenu>> menuWhenTold;
    QObject::connect(document->Signals().get(), &kesp::ui::common::KespSignals::PluginListChanged, [&](bool finished) {
        told.push_back(finished);
        menuWhenTold.push_back(document->EffectTreeMenu());
    });

    UICallbacks::RefreshDocumentEffectLists(document, false);
    ASSERT_EQ(told, std::vector<bool>{false});
    ASSERT_TRUE(menuWhenTold.front());
    UICallbacks::RefreshDocumentEffectLists(document, true);
    ASSERT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_TRUE(menuWhenTold.back());
    EXPECT_NE(menuWhenTold.back(), menuWhenTold.front()) << "a new menu each time";
    EXPECT_EQ(document->EffectTreeMenu(), menuWhenTold.back());

    // A document that has gone is left alone.
    const std::weak_ptr<kesp::ui::common::KespDocument> gone = std::exchange(document, nullptr);
    ASSERT_TRUE(gone.expired());
    UICallbacks::RefreshDocumentEffectLists(gone, true);
    EXPECT_EQ(told.size(), 2u);
}
