/*
 * Runs OpenFX plug-ins inside the editor: it maps effect ids to loaded plug-ins, makes an OpenFX
 * instance for an editor effect when one is first needed, and drives renders, parameter changes
 * and overlay interacts through the plug-in's entry points. Add must come before an effect can be
 * served. Render and AttachInteract make instances through InstanceFor; the other calls only look
 * one up. m_mutex guards the lists, and each instance's renderMutex serialises its renders. An
 * instance ends in a sweep, once its effect has gone and no interact is attached, or in Clear.
 */
#include "engines/zelk/ofx/OfxRuntime.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesp::zelk::ofx {

// Borrowed pointers into a bundle held by m_bundles. They are good only as long as that bundle,
// which is why Clear drops these entries before the bundles.
struct OfxRuntime::Served {
    OfxBundle* bundle = nullptr;
    OfxPlugin* plugin = nullptr;
    const OfxEffect* descriptor = nullptr;
    bool supportsFloat = false;
};

namespace {

/// The editor's effect instance an OpenFX instance belongs to. An instance made for an interact
/// before the first render knows only the address until a render hands over the owner.
class Owner {
public:
    // The first non-null effect stays for good; a null one, as AttachInteract passes, leaves the
    // owner open for a later render to fill in.
    void Set(const std::shared_ptr<ledra::EffectInstance>& effect)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_known && effect) {
            m_effect = effect;
            m_known = true;
        }
    }
    std::shared_ptr<ledra::EffectInstance> Lock() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_effect.lock();
    }
    // Also true while no owner has been set, because an empty weak_ptr counts as expired. Such an
    // instance survives a sweep only through its attached interact.
    bool Expired() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_effect.expired();
    }

private:
    // Separate from the runtime's m_mutex, so a plug-in can read parameter values during an action
    // that runs with that mutex held, as in ParameterChanged.
    mutable std::mutex m_mutex;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    bool m_known = false;
};

} // namespace

// One editor effect's OpenFX instance with the state of its renders and its overlay. It is held by
// unique_ptr, so raw Live pointers stay valid when m_live grows.
struct OfxRuntime::Live {
    // Shared with the parameters' value sources. Owner holds the effect weakly, so neither the
    // instance nor its parameters keep a deleted effect alive.
    std::shared_ptr<Owner> effect = std::make_shared<Owner>();
    // Serves as identity for the lookup; it is compared and not dereferenced, since the effect
    // behind it may be gone.
    const ledra::EffectInstance* address = nullptr;
    OfxPlugin* plugin = nullptr;
    std::unique_ptr<OfxEffect> instance;
    bool supportsFloat = false;
    bool failureLogged = false;
    std::mutex renderMutex;
    /// The output image of the last float render, handed back with the caller's picture for the
    /// next one: a render allocates nothing once the size is known.
    std::vector<float> outputFloat;
    /// The overlay's entry point (null without one), its interact while attached and how often.
    OfxPluginEntryPoint* overlay = nullptr;
    std::unique_ptr<OfxInteract> interact;
    int attachments = 0;
};

namespace {

// Flattens a property to the list of numbers a parameter deals in: true becomes {1.0}, a colour
// its four components with alpha last, and a type not tested here an empty list.
std::vector<double> ValueOf(const ledra::PropertyValue& value)
{
    if (const float* f = boost::get<float>(&value))
        return {*f};
    if (const int* i = boost::get<int>(&value))
        return {static_cast<double>(*i)};
    if (const bool* b = boost::get<bool>(&value))
        return {*b ? 1.0 : 0.0};
    if (const ledra::KespColor* c = boost::get<ledra::KespColor>(&value))
        return {c->R(false), c->G(false), c->B(false), c->A()};
    return {};
}

/// The instance's copy of a descriptor's parameter, its values read from the layer's keyframes.
template <class Source>
void CopyParam(OfxEffect& instance, const OfxParam& from, const std::shared_ptr<Source>& effect)
{
    OfxStatus status = kOfxStatOK;
    OfxParam* param = instance.Params().Define(from.Type(), from.Name(), status);
    if (!param)
        return;
    for (const char* name : {kOfxPropLabel, kOfxParamPropParent})
        param->Properties().DeclareString(name, {from.Properties().String(name)});
    // Numbers reads int and double defaults alike. The branch below restores the type, because a
    // property set refuses a get of the other type: a choice's default of 2 must be readable
    // through GetInt.
    const std::vector<double> defaults = from.Properties().Numbers(kOfxParamPropDefault);
    if (from.Type() == kOfxParamTypeDouble || from.Type() == kOfxParamTypeRGBA)
        param->Properties().DeclareDouble(kOfxParamPropDefault, defaults);
    else
        param->Properties().DeclareInt(kOfxParamPropDefault, std::vector<int>(defaults.begin(), defaults.end()));
    param->Properties().DeclareString(kOfxPropType, {kOfxTypeParameterInstance});
    const std::string key = from.Name();
    param->SetValueSource([effect, key](double time) -> std::vector<double> {
        // The shared_ptr keeps the effect alive for the whole read. An effect that is gone or
        // lacks the property gives an empty list.
        const auto owner = effect->Lock();
        if (!owner || !owner->Properties() || !owner->Properties()->HasProperty(key))
            return {};
        // Times are in milliseconds and rounded to whole ones: a plug-in that asks for 40.6 gets
        // the value at 41.
        return ValueOf(owner->Properties()->ValueAtTime(key, static_cast<ledra::TimeMs>(std::llround(time))));
    });
}

/// An image over `bytes` (owned by the caller) of `width` x `height` RGBA texels.
std::unique_ptr<OfxImage> MakeImage(void* bytes, int width, int height, bool isFloat)
{
    auto image = std::make_unique<OfxImage>();
    OfxPropertySet& props = image->properties;
    props.DeclareString(kOfxPropType, {kOfxTypeImage});
    props.DeclarePointer(kOfxImagePropData, {bytes});
    props.DeclareInt(kOfxImagePropBounds, {0, 0, width, height});
    props.DeclareInt(kOfxImagePropRegionOfDefinition, {0, 0, width, height});
    // Rows have no padding: 1920 texels take 1920 * 4 * 4 = 30720 bytes as float and 7680 as
    // bytes.
    props.DeclareInt(kOfxImagePropRowBytes, {width * 4 * (isFloat ? 4 : 1)});
    props.DeclareString(kOfxImageEffectPropPixelDepth, {isFloat ? kOfxBitDepthFloat : kOfxBitDepthByte});
    props.DeclareString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA});
    props.DeclareString(kOfxImageEffectPropPreMultiplication, {kOfxImagePreMultiplied});
    props.DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
    props.DeclareDouble(kOfxImagePropPixelAspectRatio, {1.0});
    props.DeclareString(kOfxImagePropField, {kOfxImageFieldNone});
    props.DeclareString(kOfxImagePropUniqueIdentifier, {""});
    return image;
}

// kOfxStatReplyDefault says that the plug-in left the action to the host's default behaviour, so
// it is no failure.
bool Succeeded(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

} // namespace

OfxRuntime& OfxRuntime::Instance()
{
    static OfxRuntime runtime;
    return runtime;
}

OfxRuntime::~OfxRuntime() { Clear(); }

void OfxRuntime::Add(std::unique_ptr<OfxBundle> bundle)
{
    if (!bundle)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const OfxPluginDescription& description : bundle->Plugins()) {
        Served served;
        served.bundle = bundle.get();
        served.plugin = bundle->Entry(description.identifier);
        served.descriptor = bundle->Descriptor(description.identifier);
        // A plug-in without an entry point or a descriptor is not served, but its bundle is kept
        // all the same.
        if (!served.plugin || !served.descriptor)
            continue;
        const std::vector<std::string> depths =
            served.descriptor->Properties().Strings(kOfxImageEffectPropSupportedPixelDepths);
        served.supportsFloat = std::find(depths.begin(), depths.end(), kOfxBitDepthFloat) != depths.end();
        // The key is the id OfxPluginFactory gives the effect. A plug-in added later under the
        // same identifier replaces the earlier entry.
        m_served[OfxPluginFactory::IdOf(description.identifier)] = served;
    }
    // Moving the unique_ptr does not move the bundle, so the pointers filed above stay good.
    m_bundles.push_back(std::move(bundle));
}

namespace {

/// Ends an attached interact before its instance goes.
void DestroyInteract(OfxPluginEntryPoint* overlay, std::unique_ptr<OfxInteract>& interact)
{
    if (overlay && interact)
        overlay(kOfxActionDestroyInstance, interact->Handle(), nullptr, nullptr);
    interact.reset();
}

} // namespace

void OfxRuntime::Clear()
{
    // Takes things down from the inside out: interacts before the instances whose handles they
    // carry, instances before the descriptors, and the bundles last, since the entry points called
    // here come from them. Instances and bundles go in the reverse order of their making.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto live = m_live.rbegin(); live != m_live.rend(); ++live)
        DestroyInteract((*live)->overlay, (*live)->interact);
    for (auto live = m_live.rbegin(); live != m_live.rend(); ++live)
        (*live)->plugin->mainEntry(kOfxActionDestroyInstance, (*live)->instance->Handle(), nullptr, nullptr);
    m_live.clear();
    m_served.clear();
    while (!m_bundles.empty())
        m_bundles.pop_back();
}

bool OfxRuntime::Serves(const qvtl::QvID& pluginId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_served.count(pluginId) != 0;
}

void OfxRuntime::SetLog(std::function<void(const std::string&)> log)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log = std::move(log);
}

std::size_t OfxRuntime::InstanceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Includes instances whose effect has gone but which no sweep has reached yet.
    return m_live.size();
}

// The caller must hold m_mutex. The destroy action comes before the erase, so that the plug-in
// still has a live handle while it frees its own data.
void OfxRuntime::SweepLocked()
{
    for (auto live = m_live.begin(); live != m_live.end();) {
        // An instance whose interact is attached stays until the canvas lets it go.
        if ((*live)->effect->Expired() && !(*live)->interact) {
            (*live)->plugin->mainEntry(kOfxActionDestroyInstance, (*live)->instance->Handle(), nullptr, nullptr);
            live = m_live.erase(live);
        } else {
            ++live;
        }
    }
}

OfxRuntime::Live* OfxRuntime::FindLocked(const ledra::EffectInstance& effect) const
{
    for (const auto& live : m_live)
        if (live->address == &effect)
            return live.get();
    return nullptr;
}

OfxRuntime::Live* OfxRuntime::InstanceFor(const ledra::EffectInstance& address,
                                          const std::shared_ptr<ledra::EffectInstance>& effect)
{
    // The sweep comes first because a new effect may be allocated at the address of a destroyed
    // one, and the lookup by address would then find the old instance.
    SweepLocked();
    if (Live* found = FindLocked(address)) {
        found->effect->Set(effect);
        return found;
    }
    const auto served = m_served.find(address.PluginID());
    if (served == m_served.end())
        return nullptr;
    auto live = std::make_unique<Live>();
    live->effect->Set(effect);
    live->address = &address;
    live->plugin = served->second.plugin;
    live->supportsFloat = served->second.supportsFloat;
    // Null when the descriptor has no such pointer property; AttachInteract then refuses.
    live->overlay = reinterpret_cast<OfxPluginEntryPoint*>(
        served->second.descriptor->Properties().Pointer(kOfxImageEffectPluginPropOverlayInteractV1));
    live->instance = std::make_unique<OfxEffect>();
    OfxEffect& instance = *live->instance;
    const OfxEffect& descriptor = *served->second.descriptor;
    instance.Properties().DeclareString(kOfxPropType, {kOfxTypeImageEffectInstance});
    instance.Properties().DeclareString(kOfxImageEffectPropContext,
                                        {descriptor.Properties().String(kOfxImageEffectPropContext)});
    instance.Properties().DeclareString(kOfxPropLabel, {descriptor.Properties().String(kOfxPropLabel)});
    instance.Properties().DeclareInt(kOfxPropIsInteractive, {0});
    instance.Properties().DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
    for (const auto& clip : descriptor.Clips()) {
        OfxStatus status = kOfxStatOK;
        // The depth must agree with the images Render later hands to the clip: float when the
        // plug-in lists it, bytes otherwise.
        if (OfxClip* copy = instance.DefineClip(clip->Name(), status))
            copy->Properties().DeclareString(kOfxImageEffectPropPixelDepth,
                                             {live->supportsFloat ? kOfxBitDepthFloat : kOfxBitDepthByte});
    }
    for (const auto& param : descriptor.Params().Params())
        CopyParam(instance, *param, live->effect);
    // Clips, parameters and value sources are in place before this call, because plug-ins commonly
    // fetch their handles and read values while creating an instance.
    if (!Succeeded(live->plugin->mainEntry(kOfxActionCreateInstance, instance.Handle(), nullptr, nullptr))) {
        if (m_log)
            m_log(std::string("The OpenFX plug-in ") + live->plugin->pluginIdentifier + " refused a new instance");
        // A refused instance is not kept, so the next call for this effect asks the plug-in again.
        return nullptr;
    }
    m_live.push_back(std::move(live));
    return m_live.back().get();
}

bool OfxRuntime::Render(const std::shared_ptr<ledra::EffectInstance>& effect, ledra::TimeMs time,
                        std::vector<float>& pixels, int width, int height)
{
    // Four floats per pixel: 1920 x 1080 needs 8294400. The cast comes first so that the product
    // is formed in size_t and cannot overflow an int.
    if (!effect || width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    Live* live = nullptr;
    {
        // Held for the lookup only, so different instances can render at the same time. The
        // caller's shared_ptr keeps the owner from expiring, so a sweep from another thread leaves
        // this instance alone.
        std::lock_guard<std::mutex> lock(m_mutex);
        live = InstanceFor(*effect, effect);
    }
    if (!live)
        return false;
    // The clips' image sources and the output buffer belong to the instance, so two renders of one
    // effect have to take turns.
    std::lock_guard<std::mutex> renderLock(live->renderMutex);
    const std::size_t count = pixels.size();
    const bool isFloat = live->supportsFloat;
    // Float images: the plug-in reads the caller's pixels and writes the instance's buffer, which
    // then trades places with them.
    std::vector<float>& outputFloat = live->outputFloat;
    std::vector<unsigned char> sourceBytes, outputBytes;
    if (isFloat) {
        // Made once for its size, then reused as it is: a render writes its whole window (the
        // whole picture), so the buffer is not cleared before each one, a pass over the picture
        // as long as a simple effect's own.
        if (outputFloat.size() != count)
            outputFloat.assign(count, 0.0f);
    } else {
        sourceBytes.resize(count);
        outputBytes.assign(count, 0);
        // A byte plug-in sees values clipped to 0..1: 1.7 becomes 255, and 0.5 becomes 128, which
        // would come back as 128 / 255, about 0.502.
        for (std::size_t i = 0; i < count; ++i)
            sourceBytes[i] = static_cast<unsigned char>(std::lround(std::clamp(pixels[i], 0.0f, 1.0f) * 255.0f));
    }
    void* sourceData = isFloat ? static_cast<void*>(pixels.data()) : sourceBytes.data();
    void* outputData = isFloat ? static_cast<void*>(outputFloat.data()) : outputBytes.data();
    OfxEffect& instance = *live->instance;
    for (const auto& clip : instance.Clips()) {
        // Clips other than the output one all read the same source picture.
        void* data = clip->Name() == kOfxImageEffectOutputClipName ? outputData : sourceData;
        clip->imageSource = [data, width, height, isFloat](double) { return MakeImage(data, width, height, isFloat); };
        clip->Properties().DeclareDouble(kOfxImageEffectPropRegionOfDefinition,
                                         {0, 0, static_cast<double>(width), static_cast<double>(height)});
    }
    OfxPropertySet inArgs;
    inArgs.DeclareDouble(kOfxPropTime, {static_cast<double>(time)});
    inArgs.DeclareInt(kOfxImageEffectPropRenderWindow, {0, 0, width, height});
    inArgs.DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
    inArgs.DeclareString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone});
    const OfxStatus status =
        live->plugin->mainEntry(kOfxImageEffectActionRender, instance.Handle(), inArgs.Handle(), nullptr);
    // The sources point into the caller's pixels and this call's byte buffers, so they must not
    // outlive the render; they are dropped before the status is looked at, on failure too.
    for (const auto& clip : instance.Clips())
        clip->imageSource = nullptr;
    // Logged once per instance, since a failing effect would otherwise repeat the message at each
    // frame. No result is copied into pixels on this path.
    if (!Succeeded(status)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!live->failureLogged && m_log)
            m_log(std::string("The OpenFX plug-in ") + live->plugin->pluginIdentifier + " failed to render (status "
                  + std::to_string(status) + ")");
        live->failureLogged = true;
        return false;
    }
    if (isFloat) {
        // The caller gets the result without a copy, and its old buffer, which has the same size,
        // becomes the output buffer of the next render.
        pixels.swap(outputFloat);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = outputBytes[i] / 255.0f;
    }
    return true;
}

// Makes no instance and returns how many were told, 0 when none exists yet. The plug-in reads
// values through the value source, so the property must hold its new value before this call.
int OfxRuntime::ParameterChanged(const ledra::EffectInstance& effect, const std::string& name, ledra::TimeMs time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int told = 0;
    for (const auto& live : m_live) {
        if (live->address != &effect || live->effect->Expired())
            continue;
        ++told;
        OfxPropertySet inArgs;
        inArgs.DeclareString(kOfxPropType, {kOfxTypeParameter});
        inArgs.DeclareString(kOfxPropName, {name});
        inArgs.DeclareString(kOfxPropChangeReason, {kOfxChangeUserEdited});
        inArgs.DeclareDouble(kOfxPropTime, {static_cast<double>(time)});
        inArgs.DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
        live->plugin->mainEntry(kOfxActionInstanceChanged, live->instance->Handle(), inArgs.Handle(), nullptr);
    }
    return told;
}

bool OfxRuntime::AttachInteract(const ledra::EffectInstance& effect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is no shared_ptr to pass here, so a new instance starts without an owner; if attaching
    // fails below, the next sweep destroys it.
    Live* live = InstanceFor(effect, nullptr);
    if (!live || !live->overlay)
        return false;
    // Attachments are counted so that several views share one interact: a second attach makes the
    // count 2, and only the second detach ends the interact.
    if (live->interact) {
        ++live->attachments;
        return true;
    }
    void* effectHandle = live->instance->Handle();
    // The describe action gets a property set of its own, which ends with this call; the interact
    // is then created on a second, fresh one.
    OfxInteract descriptor;
    descriptor.Properties().DeclareString(kOfxPropType, {kOfxTypeOverlayInteract});
    descriptor.Properties().DeclarePointer(kOfxPropEffectInstance, {effectHandle});
    descriptor.Properties().DeclareInt(kOfxInteractPropHasAlpha, {1});
    descriptor.Properties().DeclareInt(kOfxInteractPropBitDepth, {8});
    if (!Succeeded(live->overlay(kOfxActionDescribe, descriptor.Handle(), nullptr, nullptr))) {
        if (m_log)
            m_log(std::string("The OpenFX plug-in ") + live->plugin->pluginIdentifier
                  + " failed to describe its overlay");
        return false;
    }
    auto interact = std::make_unique<OfxInteract>();
    // Declared before the create action so that a plug-in reading these properties there finds
    // starting values instead of kOfxStatErrUnknown.
    OfxPropertySet& props = interact->Properties();
    props.DeclareString(kOfxPropType, {kOfxTypeOverlayInteract});
    props.DeclarePointer(kOfxPropEffectInstance, {effectHandle});
    props.DeclarePointer(kOfxPropInstanceData, {nullptr});
    props.DeclareInt(kOfxInteractPropHasAlpha, {1});
    props.DeclareInt(kOfxInteractPropBitDepth, {8});
    props.DeclareString(kOfxInteractPropSlaveToParam, {});
    props.DeclareDouble(kOfxInteractPropPixelScale, {1.0, 1.0});
    props.DeclareDouble(kOfxInteractPropBackgroundColour, {0.0, 0.0, 0.0});
    props.DeclareInt(kOfxInteractPropViewportSize, {0, 0});
    if (!Succeeded(live->overlay(kOfxActionCreateInstance, interact->Handle(), nullptr, nullptr))) {
        if (m_log)
            m_log(std::string("The OpenFX plug-in ") + live->plugin->pluginIdentifier + " refused an overlay");
        return false;
    }
    interact->redraw = effect.RedrawControls();
    // Stored only once the plug-in has accepted the interact. From here on it also shields the
    // instance from sweeps.
    live->interact = std::move(interact);
    live->attachments = 1;
    return true;
}

int OfxRuntime::InteractAttachments(const ledra::EffectInstance& effect) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Live* live = FindLocked(effect);
    return live && live->interact ? live->attachments : 0;
}

void OfxRuntime::DetachInteract(const ledra::EffectInstance& effect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Live* live = FindLocked(effect);
    // The count goes down only when an interact exists, so a detach without an attach changes
    // nothing.
    if (!live || !live->interact || --live->attachments > 0)
        return;
    DestroyInteract(live->overlay, live->interact);
    // The interact may have been all that kept the instance, if its effect has gone or was never
    // rendered; sweeping now ends such an instance at once.
    SweepLocked();
}

OfxStatus OfxRuntime::InteractAction(const ledra::EffectInstance& effect, const char* action, OfxPropertySet& inArgs)
{
    OfxPluginEntryPoint* overlay = nullptr;
    OfxInteract* interact = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Live* live = FindLocked(effect);
        if (!live || !live->interact)
            return kOfxStatErrBadHandle;
        overlay = live->overlay;
        interact = live->interact.get();
        // Filled in here under the lock, so callers need not know the instance's handle.
        inArgs.DeclarePointer(kOfxPropEffectInstance, {live->instance->Handle()});
    }
    // Run unlocked: the plug-in may read parameters or ask for a redraw. Only the GUI thread
    // attaches and detaches, so the interact outlives the call.
    return overlay(action, interact->Handle(), inArgs.Handle(), nullptr);
}

// The pointer is borrowed from the interact and ends with it at the last detach; null means that
// nothing is attached.
OfxPropertySet* OfxRuntime::InteractProperties(const ledra::EffectInstance& effect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Live* live = FindLocked(effect);
    return live && live->interact ? &live->interact->Properties() : nullptr;
}

} // namespace kesp::zelk::ofx
