#pragma once

#include "qvtl/QvID.h"

namespace kesp::ledra {

/// The plug-in identifiers of the built-in picture effects whose instances carry data of their own.
struct BuiltIn2DPluginQvID {
    /// The Curves effect: five curves (see `Curves2DInstanceData`).
    static const qvtl::QvID Curves2DPluginID;
};

} // namespace kesp::ledra
