#pragma once

#include <boost/any.hpp>

namespace kesp::ui::timeline {

/// The height in pixels of a property-tree row whose editor slot holds `editorDescriptor`: taller
/// rows for angles, curves, colour wheels, histograms and plug-in drawn controls (these follow
/// `large`, the tree's large-editor switch), 23 for every other kind and for an empty slot.
int EditorRowHeight(const boost::any& editorDescriptor, bool large);

} // namespace kesp::ui::timeline
