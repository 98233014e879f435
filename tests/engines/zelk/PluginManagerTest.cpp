/*
 * Drives the plug-in manager through its public calls and checks what can be seen from outside:
 * the recorded calls, the list of missing names, the loading thread and the cache folder left at
 * teardown. A manager made without arguments is enough for most of it. The loading test passes in
 * a recording host, which the loading thread writes to and the test thread reads once loading has
 * been waited for. The cache test works on the folder the manager itself reports, so it creates
 * and removes real directories there.
 */
#include "engines/zelk/PluginManager.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using kesp::zelk::PluginManager;
using Call = PluginManager::Call;

// The manager keeps what it is given (project and renderer weakly) and records each call in order.
TEST(ZelkPluginManager, RecordsWhatItIsToldInOrder)
{
    const auto manager = PluginManager::Create();
    auto project = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
    auto renderer = std::make_shared<kesp::ledra::AbstractPluginRenderer>();
    manager->SetRenderer(renderer);
    manager->SetProject(project);
    manager->BeginBlockingRender();
    manager->SetProject(project, true);
    manager->SetProject(nullptr, false);
    manager->EndBlockingRender();
    // The first flag tells whether an object was given, the second repeats the bool passed to
    // SetProject. The null project is thus {Project, false, false}, and it is recorded like any
    // other call.
    EXPECT_EQ(manager->Calls(),
              (std::vector<Call>{{Call::Renderer, true, false},
                                 {Call::Project, true, false},
                                 {Call::BeginBlockingRender},
                                 {Call::Project, true, true},
                                 {Call::Project, false, false},
                                 {Call::EndBlockingRender}}));
    // The test still owns the project here, so it is the earlier SetProject(nullptr) that emptied
    // the manager, not an expired pointer.
    EXPECT_FALSE(manager->CurrentProject());
    manager->SetProject(project);
    EXPECT_EQ(manager->CurrentProject(), project);
    project.reset();
    EXPECT_FALSE(manager->CurrentProject()) << "held weakly";
    EXPECT_EQ(manager->Renderer(), renderer);
    renderer.reset();
    EXPECT_FALSE(manager->Renderer()) << "held weakly";
    manager->ClearCalls();
    EXPECT_TRUE(manager->Calls().empty());
}

TEST(ZelkPluginManager, MissingPluginsAreKeptOnceAndSorted)
{
    const auto manager = PluginManager::Create();
    manager->AddMissingPlugin(L"Glow");
    manager->AddMissingPlugin(L"Blur");
    manager->AddMissingPlugin(L"Glow");
    EXPECT_EQ(manager->MissingPlugins(), (std::vector<std::wstring>{L"Blur", L"Glow"}));
    EXPECT_TRUE(manager->HasMissingPlugins());
    EXPECT_FALSE(manager->FindPlugin(qvtl::QvID::Generate())) << "no plug-ins are loaded yet";
    manager->ClearMissingPlugins();
    EXPECT_FALSE(manager->HasMissingPlugins());
}

namespace {

/// The host side, recording what the manager asks of it and from which thread.
class RecordingCallbacks : public kesp::ledra::AbstractPluginManager::Callbacks {
public:
    // Gives every instance a fresh Services object, so a non-null HostServices() later proves that
    // the manager called this.
    void AttachServices(kesp::ledra::AbstractPluginInstance& instance) override
    {
        instance.SetHostServices(std::make_shared<kesp::ledra::AbstractPluginInstance::Services>());
    }
    // The call is recorded before the throw, so "init 2" is in the list although that plug-in
    // fails. Unwinding releases the lock, without which the next callback would block.
    void InitializePlugin(std::shared_ptr<kesp::ledra::AbstractPlugin> plugin) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("init " + std::to_string(plugin->Version()));
        // Sticky: one call on the constructing thread turns it false for good.
        offThread = offThread && std::this_thread::get_id() != caller;
        if (plugin->Version() == 2)
            throw std::runtime_error("cannot initialise");
    }
    void UpdateDazezovDisplays(bool finished) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(finished ? "finished" : "changed");
    }
    // Guards calls and offThread while the loading thread runs.
    std::mutex mutex;
    std::vector<std::string> calls;
    // Taken at construction, so the object has to be made on the thread that the callbacks are
    // compared with.
    std::thread::id caller = std::this_thread::get_id();
    bool offThread = true;
};

} // namespace

// Plug-ins load on the manager's loading thread: each is initialised and announced through the
// host, the end is announced last, and a failing host callback is logged, not passed on.
TEST(ZelkPluginManager, LoadsPluginsOnItsThreadThroughTheHostCallbacks)
{
    // Declared before the manager, which is given its bare address, so that it is destroyed after
    // it.
    RecordingCallbacks host;
    const auto manager = PluginManager::Create({}, {}, {}, {}, {}, 2500, &host);
    EXPECT_EQ(manager->HostCallbacks(), &host);
    using kesp::ledra::testkit::TestPlugin;
    const auto first = std::make_shared<TestPlugin>(qvtl::QvID::Generate(), L"One", TestPlugin::VisualEffect, 1);
    const auto second = std::make_shared<TestPlugin>(qvtl::QvID::Generate(), L"Two", TestPlugin::AudioEffect, 2);
    manager->LoadPlugins({first, second});
    // The checks below read the host without its mutex, which is only sound once loading has
    // ended.
    manager->WaitForLoading();
    EXPECT_TRUE(manager->HasFinishedLoading());
    // "changed" follows "init 2" too: a plug-in whose initialisation threw is still announced, and
    // it still counts among the two plug-ins kept.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"init 1", "changed", "init 2", "changed", "finished"}));
    EXPECT_TRUE(host.offThread);
    EXPECT_EQ(manager->Plugins().size(), 2u);
    EXPECT_EQ(manager->Log(), std::vector<std::string>{"InitializePlugin: cannot initialise"});

    // Every instance made of the manager's plug-ins is attached to the host.
    const auto effect = kesp::ledra::EffectInstance::Create(*manager, first->ID());
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->HostServices());
    EXPECT_EQ(effect->Plugin(), first);
}

namespace {

// The plug-in cache goes with the runtime only when asked, and only its own folder.
TEST(PluginManagerCache, TheCacheFolderGoesAtTeardownWhenAsked)
{
    const QString cache = kesp::zelk::PluginManager::PluginCacheFolder();
    ASSERT_TRUE(cache.endsWith("/OpenFX"));
    const QString beside = QFileInfo(cache).absolutePath() + "/Media";
    // The case that keeps the folder runs first; the second then finds it in place and mkpath
    // accepts that.
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        // The inner folder makes the cache non-empty, so its removal has to be recursive.
        ASSERT_TRUE(QDir().mkpath(cache + "/inner"));
        ASSERT_TRUE(QDir().mkpath(beside));
        auto manager = kesp::zelk::PluginManager::Create();
        manager->SetDeleteCacheOnExit(asked);
        // Drops the test's pointer, so the teardown has run before the folders are looked at.
        manager.reset();
        EXPECT_EQ(QFileInfo::exists(cache), !asked);
        EXPECT_TRUE(QFileInfo::exists(beside));
    }
}

} // namespace
