#pragma once

namespace kesp::ledra {

/// What a built-in plug-in keeps for one of its effect instances besides the instance's
/// properties (the curves of a Curves effect, ...). Each plug-in derives its own.
class PluginInstanceData {
public:
    virtual ~PluginInstanceData() = default;
};

} // namespace kesp::ledra
