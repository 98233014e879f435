#include "dialogs/EffectTreeMenu.h"

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/testing/TestPlugin.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using kesp::ui::common::EffectTreeMenu;

namespace {

/// A plug-in manager holding the plug-ins it is given.
class ListedPlugins : public kesp::ledra::AbstractPluginManager {
public:
    explicit ListedPlugins(std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> plugins)
        : m_plugins(std::move(plugins))
    {
    }
    std::shared_ptr<kesp::ledra::AbstractPlugin> FindPlugin(const qvtl::QvID&) const override { return nullptr; }
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> Plugins() const override { return m_plugins; }
    bool HasFinishedLoading() const override { return true; }
    void ClearMissingPlugins() override { }
    void AddMissingPlugin(const std::wstring&) override { }
    std::vector<std::wstring> MissingPlugins() const override { return {}; }
    std::shared_ptr<kesp::ledra::Project> CurrentProject() const override { return nullptr; }
    void SetProject(const std::shared_ptr<kesp::ledra::Project>&) override { }

private:
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> m_plugins;
};

std::shared_ptr<kesp::ledra::AbstractPlugin> Plugin(const wchar_t* name)
{
    return std::make_shared<kesp::ledra::testkit::TestPlugin>(qvtl::QvID::Generate(), name,
                                                              kesp::ledra::AbstractPlugin::VisualEffect, 1);
}

} // namespace

TEST(EffectTreeMenu, ListsThePluginsByNameAndFiltersAsTheUserTypes)
{
    EffectTreeMenu menu;
    auto plugins = std::make_shared<ListedPlugins>(std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>>{
        Plugin(L"Glow"), Plugin(L"Blur 10"), nullptr, Plugin(L"blur 2")});
    menu.Rebuild(nullptr, plugins, nullptr, nullptr, nullptr);
    EXPECT_EQ(menu.ShownEffects(), QStringList({"blur 2", "Blur 10", "Glow"}));

    QTest::keyClicks(menu.SearchField(), "BLUR");
    EXPECT_EQ(menu.ShownEffects(), QStringList({"blur 2", "Blur 10"}));

    // Preparing for a target starts a new search.
    const qvtl::QvID shot = qvtl::QvID::Generate();
    menu.Prepare({2, 11, 10}, shot, false, true);
    EXPECT_EQ(menu.TargetID(), shot);
    EXPECT_EQ(menu.Categories(), (std::vector<int>{2, 11, 10}));
    EXPECT_TRUE(menu.SearchField()->text().isEmpty());
    EXPECT_EQ(menu.ShownEffects().size(), 3);

    // A rebuild without a manager empties it.
    menu.Rebuild(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(menu.ShownEffects().isEmpty());
}
