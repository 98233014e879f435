#pragma once

#include <boost/any.hpp>

namespace kesp::ui::common {

/// The height in pixels of a row whose editor slot holds `editorDescriptor`, shared by the
/// property tree's delegate and the key-frame rows beside it: taller rows for angles, curves,
/// colour wheels, histograms and plug-in drawn controls (these follow `large`, the tree's
/// large-editor switch), 23 for every other kind and for an empty slot.
int RowHeight(const boost::any& editorDescriptor, bool large);

} // namespace kesp::ui::common

namespace kesp::ui::timeline {

/// The former name of common::RowHeight.
inline int EditorRowHeight(const boost::any& editorDescriptor, bool large)
{
    return common::RowHeight(editorDescriptor, large);
}

} // namespace kesp::ui::timeline
