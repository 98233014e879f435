/*
 * Finds menu data by probing managers and plug-ins with dynamic_cast for the optional menu
 * interfaces, and falls back to the plug-in list, a fixed edition or the plug-in's own type where
 * they offer none.
 */
#include "common/EffectMenuTree.h"

#include "common/settings/EditionConstants.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"

namespace kesp::ui::common {

std::shared_ptr<EffectMenuNode> EffectMenuRootOf(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    if (!manager)
        return nullptr;
    if (const auto* source = dynamic_cast<const EffectMenuSource*>(manager.get()))
        return source->EffectMenuRoot();
    // The fallback tree is one level deep and built anew on each call, so its nodes must not be
    // compared across calls.
    auto root = std::make_shared<EffectMenuNode>();
    root->kind = EffectMenuNode::Group;
    for (const auto& plugin : manager->Plugins()) {
        if (!plugin)
            continue;
        auto node = std::make_shared<EffectMenuNode>();
        node->kind = EffectMenuNode::Effect;
        node->name = plugin->Name();
        node->plugin = plugin;
        root->children.push_back(node);
    }
    return root;
}

int HostEditionOf(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    // A null manager casts to null and so also gets the fallback edition.
    if (const auto* source = dynamic_cast<const EffectMenuSource*>(manager.get()))
        return source->HostEdition();
    return EditionConstants::HostEdition(kZavoraEdition);
}

int PluginTypeCode(const ledra::AbstractPlugin& plugin)
{
    const EffectMenuPlugin* traits = MenuTraitsOf(plugin);
    // A negative code defers to the data model: traits giving 4 yield 4, traits giving -1 yield
    // Type().
    if (traits && traits->TypeCode() >= 0)
        return traits->TypeCode();
    return static_cast<int>(plugin.Type());
}

const EffectMenuPlugin* MenuTraitsOf(const ledra::AbstractPlugin& plugin)
{
    return dynamic_cast<const EffectMenuPlugin*>(&plugin);
}

} // namespace kesp::ui::common
