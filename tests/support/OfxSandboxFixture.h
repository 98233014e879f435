#pragma once

#include "engines/zelk/PluginManager.h"
#include "support/OfxTestBundles.h"
#include "support/TempFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace zdtest {

/// A test whose plug-in manager offers what the real sandbox described of the named test
/// bundles: the environment of `OfxTestEnvironment` and a manager that runs the sandbox first,
/// made before each test and gone after it.
class OfxSandboxFixture : public ::testing::Test {
protected:
    explicit OfxSandboxFixture(QStringList bundles)
        : m_bundles(std::move(bundles))
    {
    }

    void SetUp() override
    {
        using kesp::zelk::PluginManager;
        m_environment = std::make_unique<OfxTestEnvironment>(m_folder.Path(), m_bundles);
        m_manager = PluginManager::Create({}, {}, {}, {}, L"Zavora Dazezov", 2500, nullptr,
                                          PluginManager::kOfferCachedPlugins | PluginManager::kRunSandbox,
                                          PluginManager::LogMode::Quiet, true, false);
    }
    void TearDown() override
    {
        m_manager.reset();
        m_environment.reset();
    }

    TempFolder m_folder;
    std::unique_ptr<OfxTestEnvironment> m_environment;
    std::shared_ptr<kesp::zelk::PluginManager> m_manager;

private:
    QStringList m_bundles;
};

} // namespace zdtest
