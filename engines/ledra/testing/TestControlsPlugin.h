#pragma once

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <functional>
#include <memory>

namespace kesp::ledra::testkit {

/// A visual-effect plug-in with a tree of controls and the parameters behind them, for tests of
/// the editors that show an effect's controls. `EveryKind` makes one that holds one control of
/// every kind; the other constructor takes any tree and parameters.
class TestControlsPlugin : public AbstractPlugin {
public:
    using Definer = std::function<void(PropertyManager&)>;

    static const qvtl::QvID EveryKindID;

    TestControlsPlugin(const qvtl::QvID& id, std::wstring name, PluginUITreeNodePtr root, Definer define);

    /// "Test Controls": a root container holding the group "All Controls" (options 0x100) with one
    /// control of every kind after the root and the group, in type order, each shown in the
    /// settings dialog (option 0x100). Their property keys are `KeyOfType` of their type; the
    /// colour wheels, histogram and scale also define the extra properties they name.
    static std::shared_ptr<TestControlsPlugin> EveryKind(const std::wstring& name = L"Test Controls");
    /// The property key of the control of node type `type` (2 … 25) in `EveryKind`.
    static std::string KeyOfType(int type);
    /// The built-in Curves effect's plug-in as far as its controls go: the red curve's row
    /// ("curvesPath_red") over "channels" and every channel's curve parameter.
    static std::shared_ptr<TestControlsPlugin> Curves();

    qvtl::QvID ID() const override { return m_id; }
    std::wstring Name() const override { return m_name; }
    PluginType Type() const override { return VisualEffect; }
    unsigned Version() const override { return 1; }
    std::shared_ptr<const AbstractPluginUITreeNode> UI() const override { return m_root; }
    void DefineProperties(PropertyManager& properties) const override
    {
        if (m_define)
            m_define(properties);
    }
    const PluginUITreeNodePtr& Root() const { return m_root; }

private:
    qvtl::QvID m_id;
    std::wstring m_name;
    PluginUITreeNodePtr m_root;
    Definer m_define;
};

} // namespace kesp::ledra::testkit
