// Effect plug-ins of the runtime: the parameters and controls their instances get, and the
// manager that offers them.

#include "engines/zelk/EffectPlugin.h"
#include "engines/zelk/PluginManager.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kesp;
using zelk::EffectPlugin;
using zelk::ParameterDefinition;

namespace {

const qvtl::QvID kGlowID("9b2f4d61-8c3e-4a7b-b5d0-6e1f2a3c4d59");

std::shared_ptr<ledra::AbstractPluginUITreeNode> GlowControls()
{
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    const auto group = root->AppendChildNode(std::make_shared<ledra::PluginUIGroup>(root, L"Glow", L"", 0));
    group->AppendChildNode(
        std::make_shared<ledra::PluginUISliderFloat>(group, L"Radius", L"px", L"radius", 0x100, 0, 100, 0, 50, 1));
    group->AppendChildNode(std::make_shared<ledra::PluginUICheckBox>(group, L"Debug", L"debug", 0x2));
    return root;
}

/// A parameter with the definition's default flags and no range.
ParameterDefinition Parameter(std::string key, ledra::PropertyValue value)
{
    ParameterDefinition parameter;
    parameter.key = std::move(key);
    parameter.defaultValue = std::move(value);
    return parameter;
}

std::vector<ParameterDefinition> GlowParameters()
{
    ParameterDefinition radius = Parameter("radius", 10.0f);
    radius.range = ledra::PropertyValueRange{0.0f, 100.0f};
    return {radius, {"debug", false, 0, {}}};
}

std::shared_ptr<EffectPlugin> Glow()
{
    return std::make_shared<EffectPlugin>(kGlowID, L"Glow", ledra::AbstractPlugin::VisualEffect, 3, GlowParameters(),
                                          GlowControls());
}

} // namespace

TEST(EffectPlugin, InstancesGetTheParametersAndTheControls)
{
    auto manager = zelk::PluginManager::Create();
    manager->AddPlugin(Glow());
    const auto effect = ledra::EffectInstance::Create(*manager, kGlowID);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->Name(), L"Glow");
    EXPECT_EQ(effect->PluginVersion(), 3u);
    const auto& properties = effect->Properties();
    EXPECT_EQ(properties->PropertyNames(), (std::vector<std::string>{"radius", "debug"}));
    EXPECT_FLOAT_EQ(boost::get<float>(properties->DefaultValue("radius")), 10.0f);
    EXPECT_TRUE(properties->HasRange("radius"));
    EXPECT_TRUE(properties->CanAnimate("radius"));
    EXPECT_FALSE(properties->CanAnimate("debug"));
    ASSERT_TRUE(effect->UI());
    EXPECT_EQ(effect->UI(), manager->FindPlugin(kGlowID)->UI());
    EXPECT_TRUE(effect->IsPropertyVisible("radius"));
    EXPECT_FALSE(effect->IsPropertyVisible("debug")) << "hidden by its control";

    // Read back with the runtime: the controls come back; the values are the saved ones.
    properties->SetStaticValue("radius", 42.0f);
    ledra::XmlDocument xml;
    ledra::XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    const auto read = ledra::EffectInstance::CreateFromXml(effect->Serialize(root), manager);
    EXPECT_EQ(read->UI(), effect->UI());
    EXPECT_FLOAT_EQ(boost::get<float>(read->Properties()->StaticValue("radius")), 42.0f);
    EXPECT_FALSE(manager->HasMissingPlugins());

    // Without the plug-in the effect is kept without controls, and its plug-in named as missing.
    auto bare = zelk::PluginManager::Create();
    const auto orphan = ledra::EffectInstance::CreateFromXml(effect->Serialize(root), bare);
    EXPECT_FALSE(orphan->UI());
    EXPECT_EQ(bare->MissingPlugins(), std::vector<std::wstring>{L"Glow"});
}

TEST(EffectPlugin, ParametersAndControlsMustAgree)
{
    auto duplicate = GlowParameters();
    duplicate.push_back(Parameter("radius", 1.0f));
    EXPECT_THROW(EffectPlugin(kGlowID, L"Glow", ledra::AbstractPlugin::VisualEffect, 1, duplicate, GlowControls()),
                 std::invalid_argument);
    EXPECT_THROW(EffectPlugin(kGlowID, L"Glow", ledra::AbstractPlugin::VisualEffect, 1, {Parameter("radius", 1.0f)},
                              GlowControls()),
                 std::invalid_argument)
        << "the debug control has no parameter";
    EXPECT_THROW(EffectPlugin(kGlowID, L"Glow", ledra::AbstractPlugin::VisualEffect, 1, {Parameter("", 1.0f)}, nullptr),
                 std::invalid_argument);
    // A plug-in without controls is fine.
    EffectPlugin plain(kGlowID, L"Plain", ledra::AbstractPlugin::AudioEffect, 1, {Parameter("gain", 1.0f)}, nullptr);
    EXPECT_FALSE(plain.UI());
}

TEST(EffectPlugin, TheManagerOffersWhatWasAddedAndReplacesBySameIdentifier)
{
    auto manager = zelk::PluginManager::Create();
    EXPECT_TRUE(manager->Plugins().empty());
    EXPECT_FALSE(manager->FindPlugin(kGlowID));
    manager->AddPlugin(nullptr);
    EXPECT_TRUE(manager->Plugins().empty());
    manager->AddPlugin(Glow());
    manager->AddPlugin(ledra::testkit::TestControlsPlugin::EveryKind());
    const auto newer = std::make_shared<EffectPlugin>(kGlowID, L"Glow 2", ledra::AbstractPlugin::VisualEffect, 4,
                                                      GlowParameters(), GlowControls());
    manager->AddPlugin(newer);
    ASSERT_EQ(manager->Plugins().size(), 2u);
    EXPECT_EQ(manager->Plugins().front(), newer);
    EXPECT_EQ(manager->FindPlugin(kGlowID), newer);

    // The test plug-in with every kind of control works through the runtime too.
    const auto every = ledra::EffectInstance::Create(*manager, ledra::testkit::TestControlsPlugin::EveryKindID);
    ASSERT_TRUE(every && every->UI());
    EXPECT_EQ(every->UI()->Descendants().size(), 25u);
}
