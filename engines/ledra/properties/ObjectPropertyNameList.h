#pragma once

#include "qvtl/QvID.h"

#include <string>
#include <vector>

namespace kesp::ledra {

/// An object of a tree and the keys of some of its properties.
struct ObjectPropertyNames {
    qvtl::QvID objectId;
    std::vector<std::string> keys;
};

/// Objects with property keys, in the order of their tree.
using ObjectPropertyNameList = std::vector<ObjectPropertyNames>;

} // namespace kesp::ledra
