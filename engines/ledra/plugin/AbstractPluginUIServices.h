#pragma once

namespace kesp::ledra {

/// The editor's services record of one effect instance's plug-in user interface. The editor
/// derives it; the effect instance only carries it (see `EffectInstance::UIServices`).
class AbstractPluginUIServices {
public:
    virtual ~AbstractPluginUIServices() = default;
};

} // namespace kesp::ledra
