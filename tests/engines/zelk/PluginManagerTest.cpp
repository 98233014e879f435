#include "engines/zelk/PluginManager.h"
#include "engines/ledra/project/Project.h"

#include <gtest/gtest.h>

#include <memory>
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
    EXPECT_EQ(manager->Calls(),
              (std::vector<Call>{{Call::Renderer, true, false},
                                 {Call::Project, true, false},
                                 {Call::BeginBlockingRender},
                                 {Call::Project, true, true},
                                 {Call::Project, false, false},
                                 {Call::EndBlockingRender}}));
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
