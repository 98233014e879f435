#pragma once

#include "engines/ledra/plugin/EffectMenuInterfaces.h"

#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class AbstractPlugin;
class AbstractPluginManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

using EffectMenuNode = ledra::EffectMenuNode;
using EffectMenuSource = ledra::EffectMenuSource;
using EffectMenuPlugin = ledra::EffectMenuPlugin;

/// The effects browser's name for a node of the effect runtime's category tree (root, category,
/// plug-in).
using PluginTreeNode = EffectMenuNode;

/// The menu tree of `manager`: its own when it is an `EffectMenuSource`, otherwise a group of
/// every plug-in. Null for a null manager.
std::shared_ptr<EffectMenuNode> EffectMenuRootOf(const std::shared_ptr<ledra::AbstractPluginManager>& manager);
/// The host edition of `manager`; 2500 when it does not tell.
int HostEditionOf(const std::shared_ptr<ledra::AbstractPluginManager>& manager);
/// The type code of a plug-in (0..3 from the data model, 4 and 5 from its menu traits).
int PluginTypeCode(const ledra::AbstractPlugin& plugin);
/// The menu traits of a plug-in, or null.
const EffectMenuPlugin* MenuTraitsOf(const ledra::AbstractPlugin& plugin);

} // namespace kesp::ui::common
