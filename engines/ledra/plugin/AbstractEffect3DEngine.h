#pragma once

namespace kesp::ledra {

/// The engine behind 3D-effect layers (implemented by the particle library). The
/// readers of compositions pass it to the effects they build.
class AbstractEffect3DEngine {
public:
    virtual ~AbstractEffect3DEngine() = default;
};

} // namespace kesp::ledra
