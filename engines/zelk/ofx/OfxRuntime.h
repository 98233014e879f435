#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxPropertySet.h"

#include "qvtl/QvID.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::zelk::ofx {

/// The OpenFX bundles loaded into this process for rendering, and the plug-in instances made
/// for the editor's effect instances. An instance is created (create-instance action) at its
/// first render and destroyed once its effect instance is gone or the bundles are unloaded;
/// each parameter change is told to it (instance-changed action). The bundles are unloaded the
/// last loaded first. One runtime per process; any thread (renders of one instance are
/// serialised).
///
/// Times handed to plug-ins (`kOfxPropTime`, parameter times) are the layer's times in
/// milliseconds.
class OfxRuntime {
public:
    static OfxRuntime& Instance();
    ~OfxRuntime();

    /// Keeps `bundle` loaded and serves its plug-ins under `OfxPluginFactory::IdOf`.
    void Add(std::unique_ptr<OfxBundle> bundle);
    /// Destroys every instance, then unloads the bundles.
    void Clear();
    bool Serves(const qvtl::QvID& pluginId) const;
    /// Where plug-in failures are reported; any thread.
    void SetLog(std::function<void(const std::string&)> log);

    /// Runs the render action of `effect`'s plug-in over `pixels`: `width` x `height` RGBA
    /// floats, premultiplied, the first row the picture's bottom, replaced by the result. The
    /// plug-in gets 32-bit float images when it supports them, else 8-bit ones. False when the
    /// plug-in is not served or its action fails (then `pixels` are unchanged; a failure is
    /// logged once per instance).
    bool Render(const std::shared_ptr<ledra::EffectInstance>& effect, ledra::TimeMs time, std::vector<float>& pixels,
                int width, int height);
    /// Tells the instance of `effect` (when it has one) that parameter `name` changed, through
    /// its instance-changed action (reason "user edited"); how many instances were told.
    int ParameterChanged(const ledra::EffectInstance& effect, const std::string& name, ledra::TimeMs time);
    /// How many instances are alive.
    std::size_t InstanceCount() const;

    // The overlay interact of an instance: the controls its plug-in draws on the canvas. Interacts
    // run in this process on the GUI thread, with the canvas's GL context current when drawing.

    /// Describes and creates the overlay interact of `effect`'s instance (making the instance
    /// when it has none yet); each attach is matched by a detach. False when the plug-in is not
    /// served, has no overlay or refuses.
    bool AttachInteract(const ledra::EffectInstance& effect);
    /// How many attaches of `effect`'s interact are not yet undone.
    int InteractAttachments(const ledra::EffectInstance& effect) const;
    /// Destroys the interact once the last attach is undone.
    void DetachInteract(const ledra::EffectInstance& effect);
    /// Runs overlay `action` on the interact of `effect` with `inArgs`, to which the effect
    /// instance is added; the plug-in's status, kOfxStatErrBadHandle without an attached interact.
    OfxStatus InteractAction(const ledra::EffectInstance& effect, const char* action, OfxPropertySet& inArgs);
    /// The interact's property set (pixel scale, viewport size, background colour), kept up to
    /// date by the caller; null without an attached interact.
    OfxPropertySet* InteractProperties(const ledra::EffectInstance& effect);

private:
    struct Served;
    struct Live;
    OfxRuntime() = default;
    /// Destroys the instances whose effect instance is gone; the lock held.
    void SweepLocked();
    /// The instance for the effect at `address`, made when missing; `effect` (may be null when
    /// only the address is known) becomes its owner when it has none yet. The lock held.
    Live* InstanceFor(const ledra::EffectInstance& address, const std::shared_ptr<ledra::EffectInstance>& effect);
    Live* FindLocked(const ledra::EffectInstance& effect) const;

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<OfxBundle>> m_bundles;
    std::unordered_map<qvtl::QvID, Served, qvtl::QvID::Hash> m_served;
    std::vector<std::unique_ptr<Live>> m_live;
    std::function<void(const std::string&)> m_log;
};

} // namespace kesp::zelk::ofx
