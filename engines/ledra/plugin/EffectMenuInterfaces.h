#pragma once

// The effect menu tree as the effect runtime gives it, and the traits of its plug-ins the menus
// and the effects browser read. Interfaces only: the runtime implements them beside the data
// model's plug-in interfaces, the interface layer reads them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIcon;

namespace kesp::ledra {

class AbstractPlugin;
class EffectInstance;

/// One node of the effect runtime's effect menu tree.
struct EffectMenuNode {
    enum Kind : int {
        Group = 0, ///< its children belong to the parent menu
        Folder = 1, ///< a named submenu
        Effect = 2, ///< one plug-in
    };
    int kind = Group;
    std::wstring name;
    std::vector<std::shared_ptr<EffectMenuNode>> children;
    /// Effect nodes only.
    std::weak_ptr<AbstractPlugin> plugin;
};

/// What the effect menus ask of a plug-in manager beyond the data model's interface. The effect
/// runtime's manager implements it beside `AbstractPluginManager`; a manager without it
/// is shown as one flat group of its plug-ins, in list order, for host edition 2500.
class EffectMenuSource {
public:
    virtual ~EffectMenuSource() = default;
    virtual std::shared_ptr<EffectMenuNode> EffectMenuRoot() const = 0;
    virtual int HostEdition() const = 0;
};

/// What the effect menus show of a plug-in beyond its name and type. A plug-in without it has no
/// flags, no icon of its own and is neither kind of foreign plug-in.
class EffectMenuPlugin {
public:
    /// Bits read by the menus: 0 and 21 restricted to layers, 9 text only, 20 deprecated.
    enum Flag : std::uint32_t {
        LayerOnly = 1u << 0,
        TextOnly = 1u << 9,
        Deprecated = 1u << 20,
        LayerOnlyAlternative = 1u << 21,
    };

    virtual ~EffectMenuPlugin() = default;
    virtual std::uint32_t Flags() const = 0;
    /// Null when the plug-in has no icon of its own.
    virtual const QIcon* Icon() const = 0;
    /// An effect of the other host format (first icon query).
    virtual bool IsAePlugin() const = 0;
    virtual bool IsOfxPlugin() const = 0;
    /// The full type code 0..5 (4 geometry, 5 behaviour effect, which the data model's type does
    /// not name); a negative value means the data model's type.
    virtual int TypeCode() const { return -1; }
    /// Search words, separated by spaces.
    virtual std::wstring Keywords() const { return {}; }
    /// The plug-in's own version, as its "About..." box shows it.
    virtual int MajorVersion() const { return 0; }
    virtual int MinorVersion() const { return 0; }
    /// Two descriptive texts (what it does, who made it); either may be empty.
    virtual std::wstring Description() const { return {}; }
    virtual std::wstring Credits() const { return {}; }
    /// Shows whatever options user interface the plug-in has for the instance; none by default.
    virtual void Options(EffectInstance& /*instance*/) { }
    /// Shows the plug-in's own about box; false when it has none (the host then shows one).
    virtual bool About() { return false; }
    /// The text of the host's entry that opens `Options`; empty when the plug-in has no options.
    virtual std::wstring OptionsButtonName() const { return {}; }
};

} // namespace kesp::ledra
