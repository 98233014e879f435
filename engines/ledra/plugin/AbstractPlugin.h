#pragma once

#include "qvtl/QvID.h"

#include <cstdint>
#include <memory>

#include <string>

namespace kesp::ledra {

class AbstractPluginUITreeNode;
class EffectInstance;
class PropertyManager;

/// One effect, transition or generator offered by a plug-in manager. Implemented by the
/// effect runtime; the data model only names plug-ins by identifier and version.
class AbstractPlugin {
public:
    /// 0 visual effect, 1 audio effect, 2 visual transition, 3 audio transition. The other kinds
    /// of effect keep the numbers of their effect instances (4 geometry, 5 behaviour), so the type
    /// holds any int.
    enum PluginType : int { VisualEffect = 0, AudioEffect = 1, VisualTransition = 2, AudioTransition = 3 };

    virtual ~AbstractPlugin() = default;

    virtual qvtl::QvID ID() const = 0;
    virtual std::wstring Name() const = 0;
    virtual PluginType Type() const = 0;
    /// The version of the plug-in's saved data that this build reads; data written by a
    /// higher version makes a reader raise an `XmlException` of kind 2.
    virtual unsigned Version() const = 0;
    /// The plug-in's flag word. Bits read by the host: 0 (0x1) and 21 (0x200000) usable in
    /// composite shots only, 9 (0x200) usable on text layers only, 20 (0x100000) deprecated.
    /// None by default.
    virtual std::uint32_t Flags() const { return 0; }

    /// The plug-in's user interface: the root of its tree of controls, shared by all its
    /// instances and never changed; null for a plug-in without controls.
    virtual std::shared_ptr<const AbstractPluginUITreeNode> UI() const { return nullptr; }
    /// Creates the plug-in's parameters (their keys, defaults, ranges and flags) in the property
    /// manager of a new instance. By default the plug-in has none.
    virtual void DefineProperties(PropertyManager& /*properties*/) const { }
    /// Readies the plug-in for use; `interactive` tells whether the user waits for it. Called
    /// once, on the GUI thread. By default there is nothing to do.
    virtual void Initialize(bool /*interactive*/) { }

    // The controls a plug-in draws over the viewer itself. `view` is 0 for the viewer's canvas;
    // `time` is the instance's own time in milliseconds (its layer's or clip's relative time, as
    // its renders get it). The plug-in asks for its controls to be drawn again through
    // `AbstractPluginInstance::RequestRedrawControls`. A plug-in without such controls keeps
    // these defaults: it has none, draws nothing and takes no event.

    /// Non-zero when the plug-in draws controls for the instance.
    virtual int HasCustomControls(const EffectInstance& /*instance*/) const { return 0; }
    virtual void AttachCustomControls(EffectInstance& /*instance*/, int /*view*/, int /*time*/) { }
    virtual void DetachCustomControls(EffectInstance& /*instance*/, int /*view*/, int /*time*/) { }
    /// `viewport` is 16 floats, column-major, from the effect's drawing space to normalised
    /// device coordinates; the pixel scales are effect units per viewport pixel.
    virtual void DrawCustomControls(EffectInstance& /*instance*/, int /*view*/, int /*time*/, const float* /*viewport*/,
                                    int /*effectWidth*/, int /*effectHeight*/, double /*pixelScaleX*/,
                                    double /*pixelScaleY*/, double /*devicePixelRatio*/, double /*reserved*/,
                                    int /*reserved2*/, int /*reserved3*/, bool /*reserved4*/)
    {
    }
    /// True when the plug-in handled the event; it may write a `Qt::CursorShape` to `cursorShape`
    /// when that is given.
    virtual bool CustomControlsPointerEvent(EffectInstance& /*instance*/, int /*view*/, int /*time*/, int /*penState*/,
                                            int /*effectWidth*/, int /*effectHeight*/, double /*pixelScaleX*/,
                                            double /*pixelScaleY*/, double /*devicePixelRatio*/, int /*penX*/,
                                            int /*penY*/, double /*pressure*/, int /*viewportX*/, int /*viewportY*/,
                                            int /*viewportWidth*/, int /*viewportHeight*/, const float* /*viewport*/,
                                            int* /*cursorShape*/)
    {
        return false;
    }
    /// `keyState` 0 press, 1 release, 2 a held key's repeat; `keySymbol` an X11 key symbol. True when consumed.
    virtual bool CustomControlsKeyEvent(EffectInstance& /*instance*/, int /*view*/, int /*time*/, int /*keyState*/,
                                        int /*keySymbol*/, const std::string& /*text*/)
    {
        return false;
    }
    virtual bool HasContextMenu(EffectInstance& /*instance*/, int /*time*/) { return false; }
    virtual void ShowContextMenu(EffectInstance& /*instance*/, int /*time*/) { }
    /// The property naming the layer whose placement the controls follow; empty for none.
    virtual std::string CustomControlsReferenceLayerProperty() const { return std::string(); }
};

} // namespace kesp::ledra
