#pragma once

#include "engines/ledra/properties/PropertyManager.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractCustomControl;
class EffectInstance;

/// The effect runtime's side of one effect instance: the plug-in's own properties (those the
/// plug-in keeps outside the instance's animatable ones, such as its list of presets), its
/// triggered properties (buttons), and its custom controls. The runtime sets it on the
/// instance (`EffectInstance::SetPluginObject`); the editor only calls it.
class AbstractPluginObject {
public:
    virtual ~AbstractPluginObject() = default;

    /// The plug-in's properties; never null.
    virtual PropertyManagerPtr Properties() const = 0;
    /// Triggers the property `name` (a button of the plug-in) with an optional value; `interactive`
    /// tells whether the user is still dragging. Unknown names are ignored.
    virtual void TriggerProperty(const std::shared_ptr<EffectInstance>& instance, const char* name,
                                 const PropertyValue* value, bool interactive) = 0;
    /// The custom control that the host `handle` shows; null when the plug-in has none.
    virtual std::shared_ptr<AbstractCustomControl> CustomControl(const void* handle) = 0;
};

} // namespace kesp::ledra
