#pragma once

#include "common/DataUtilities.h"

namespace kesp::ui::common {

/// The depth-first walk behind DataUtilities::ForEachChild: the object first (when its kind is
/// reported), then its children by kind, each child's own subtree before its next sibling.
class ObjectWalk {
public:
    static void Walk(int type, boost::any& object, const DataUtilities::ChildVisitor& visitor);

private:
    static bool IsReported(int type);
    static void WalkChildren(int type, const boost::any& object, const DataUtilities::ChildVisitor& visitor);
};

} // namespace kesp::ui::common
