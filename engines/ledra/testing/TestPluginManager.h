#pragma once

#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/testing/TestPlugin.h"

#include <set>

namespace kesp::ledra::testkit {

/// A plug-in manager for tests of the data model and of the libraries above it. It holds
/// two plug-ins with fixed identifiers: "Test Blur" (a visual effect, version 1) and
/// "Test Dissolve" (a visual transition, version 2). Loading has always finished.
class TestPluginManager : public AbstractPluginManager {
public:
    static const qvtl::QvID BlurID;
    static const qvtl::QvID DissolveID;

    TestPluginManager();

    std::shared_ptr<AbstractPlugin> FindPlugin(const qvtl::QvID& id) const override;
    /// Offers one more plug-in (after the two above).
    void AddPlugin(const std::shared_ptr<AbstractPlugin>& plugin) { m_plugins.push_back(plugin); }
    std::vector<std::shared_ptr<AbstractPlugin>> Plugins() const override { return m_plugins; }
    bool HasFinishedLoading() const override { return true; }

    void ClearMissingPlugins() override { m_missing.clear(); }
    void AddMissingPlugin(const std::wstring& name) override { m_missing.insert(name); }
    std::vector<std::wstring> MissingPlugins() const override;

    std::shared_ptr<Project> CurrentProject() const override { return m_project.lock(); }
    void SetProject(const std::shared_ptr<Project>& project) override { m_project = project; }

private:
    std::vector<std::shared_ptr<AbstractPlugin>> m_plugins;
    std::set<std::wstring> m_missing;
    std::weak_ptr<Project> m_project;
};

} // namespace kesp::ledra::testkit
