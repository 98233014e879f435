#pragma once

#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {
class AbstractPluginUITreeNode;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// Turns the tree of controls of an effect's plug-in into inspector rows: a group row for each
/// group of controls and a property row for each control, with the editor descriptor that fits
/// the control and is filled from it. Rows are built detached, before they reach an item model,
/// so no row change is posted.
class PluginUITreeBuilder {
public:
    /// Bits of the build mode.
    enum Mode : int {
        /// Rows for the effect's settings dialog: controls not meant for it are never shown.
        ModeSettingsDialog = 0x1,
        /// Rows for the editing sequence: layer pickers pick clips or tracks, and the instance
        /// records whether the picker is shown.
        ModeSequence = 0x2,
    };

    /// Appends to `parent` the rows of `node` and of its subtree, depth first, a group before
    /// its content. `instance` may be empty (then no visibility of its own applies); `owner`
    /// owns the rows and their property keys. Nodes of unknown types add nothing. Returns the
    /// node's type code (-1 for a null node).
    static int BuildItems(const std::shared_ptr<TreeItem>& parent,
                          const std::shared_ptr<ledra::EffectInstance>& instance, const qvtl::QvID& owner,
                          const std::shared_ptr<const ledra::AbstractPluginUITreeNode>& node, int mode);

    /// The item flags a control row of that type and those options gets before the build mode
    /// applies; -1 for a type that makes no control row.
    static int ItemFlagsOf(int type, int options);
};

} // namespace kesp::ui::common
