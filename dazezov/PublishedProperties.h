#pragma once

#include <boost/any.hpp>

namespace kesp::ledra {
class CompositionTemplate;
}

namespace kesp::ui::common {
class TreeItemIndex;
}

namespace kesp::ui::dazezov {

/// Sets the published state bit (0x40) on the property rows of the object of `kind` held in
/// `object` and of each of its sub-objects whose property the composite shot's template
/// publishes, and clears it on the others. Layers, masks and effect instances can be published;
/// the rows of other kinds are cleared.
void MarkPublishedProperties(int kind, const boost::any& object, const ledra::CompositionTemplate& publishing,
                             const common::TreeItemIndex& rows);

} // namespace kesp::ui::dazezov
