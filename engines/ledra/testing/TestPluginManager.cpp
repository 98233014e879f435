/*
 * Keeps plug-ins in a plain list that starts with two fixed entries, and missing names in a set.
 */
#include "engines/ledra/testing/TestPluginManager.h"

namespace kesp::ledra::testkit {

const qvtl::QvID TestPluginManager::BlurID("6f1d8f6e-3b0a-4c55-9d1e-0a7b5c2e4f10");
const qvtl::QvID TestPluginManager::DissolveID("b2c4e6a8-0d1f-4e3a-8b5c-7d9e1f2a3b40");

TestPluginManager::TestPluginManager()
    : m_plugins{std::make_shared<TestPlugin>(BlurID, L"Test Blur", AbstractPlugin::VisualEffect, 1),
                std::make_shared<TestPlugin>(DissolveID, L"Test Dissolve", AbstractPlugin::VisualTransition, 2)}
{
}

std::shared_ptr<AbstractPlugin> TestPluginManager::FindPlugin(const qvtl::QvID& id) const
{
    // The first match wins, so a plug-in added later under a known identifier stays hidden.
    // Entries must not be null.
    for (const auto& plugin : m_plugins) {
        if (plugin->ID() == id)
            return plugin;
    }
    return nullptr;
}

std::vector<std::wstring> TestPluginManager::MissingPlugins() const
{
    // Coming from a set, the names are sorted and free of duplicates.
    return std::vector<std::wstring>(m_missing.begin(), m_missing.end());
}

} // namespace kesp::ledra::testkit
