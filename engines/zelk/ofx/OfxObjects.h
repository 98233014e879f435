#pragma once

#include "engines/zelk/ofx/OfxPropertySet.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kesp::zelk::ofx {

/// Objects a plug-in holds handles to register while they live, so that every handle a
/// plug-in passes back is checked before it is used.
template <typename T>
class Registered {
public:
    Registered()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Live().insert(static_cast<const T*>(this));
    }
    ~Registered()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Live().erase(static_cast<const T*>(this));
    }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

    /// The live object at `address`, or null.
    static T* FromHandle(const void* address)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Live().count(static_cast<const T*>(address)) ? static_cast<T*>(const_cast<void*>(address)) : nullptr;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<const T*>& Live()
    {
        static std::set<const T*> live;
        return live;
    }
};

/// One parameter of an effect (descriptor or instance). Values: one number for integer, double,
/// boolean and choice parameters, four for RGBA, none for a group.
class OfxParam : public Registered<OfxParam> {
public:
    OfxParam(std::string name, std::string type);

    const std::string& Name() const { return m_name; }
    const std::string& Type() const { return m_type; }
    /// How many numbers a value has.
    int ValueCount() const;
    OfxPropertySet& Properties() { return m_properties; }
    const OfxPropertySet& Properties() const { return m_properties; }
    OfxParamHandle Handle() { return reinterpret_cast<OfxParamHandle>(this); }

    /// The value at `time`: the source's when one is set, else the value set last, else the default.
    std::vector<double> ValueAt(double time) const;
    void SetValue(std::vector<double> value);
    /// Where instance values come from (the layer's keyframes); called on any thread.
    void SetValueSource(std::function<std::vector<double>(double)> source) { m_source = std::move(source); }

private:
    std::string m_name;
    std::string m_type;
    OfxPropertySet m_properties;
    mutable std::mutex m_mutex;
    std::vector<double> m_value;
    std::function<std::vector<double>(double)> m_source;
};

/// The parameters of one effect, in the order they were defined.
class OfxParamSet : public Registered<OfxParamSet> {
public:
    OfxParamSetHandle Handle() { return reinterpret_cast<OfxParamSetHandle>(this); }
    OfxPropertySet& Properties() { return m_properties; }
    /// Null when the type is not served (`status` kOfxStatErrUnsupported) or the name is taken
    /// (kOfxStatErrExists).
    OfxParam* Define(const std::string& type, const std::string& name, OfxStatus& status);
    OfxParam* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<OfxParam>>& Params() const { return m_params; }

private:
    OfxPropertySet m_properties;
    std::vector<std::unique_ptr<OfxParam>> m_params;
};

/// One image handed to a plug-in: its property set owns nothing; the pixels belong to whoever
/// made it (`clipReleaseImage` frees the set).
class OfxImage : public Registered<OfxImage> {
public:
    OfxPropertySet properties;
    std::shared_ptr<void> pixels;
};

/// One clip of an effect ("Source", "Output").
class OfxClip : public Registered<OfxClip> {
public:
    explicit OfxClip(std::string name);
    const std::string& Name() const { return m_name; }
    OfxPropertySet& Properties() { return m_properties; }
    OfxImageClipHandle Handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
    /// Makes the image at `time`; null when there is none. Set by the host that renders.
    std::function<std::unique_ptr<OfxImage>(double time)> imageSource;

private:
    std::string m_name;
    OfxPropertySet m_properties;
};

/// An effect's descriptor or instance: its properties, parameters and clips.
class OfxEffect : public Registered<OfxEffect> {
public:
    OfxEffect();
    OfxImageEffectHandle Handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
    OfxPropertySet& Properties() { return m_properties; }
    const OfxPropertySet& Properties() const { return m_properties; }
    OfxParamSet& Params() { return m_params; }
    const OfxParamSet& Params() const { return m_params; }
    /// Null with kOfxStatErrExists when a clip of that name was defined already.
    OfxClip* DefineClip(const std::string& name, OfxStatus& status);
    OfxClip* FindClip(const std::string& name) const;
    const std::vector<std::unique_ptr<OfxClip>>& Clips() const { return m_clips; }

private:
    OfxPropertySet m_properties;
    OfxParamSet m_params;
    std::vector<std::unique_ptr<OfxClip>> m_clips;
};

/// One overlay interact of an effect instance (or its descriptor, during its describe action).
class OfxInteract : public Registered<OfxInteract> {
public:
    OfxInteractHandle Handle() { return reinterpret_cast<OfxInteractHandle>(this); }
    OfxPropertySet& Properties() { return m_properties; }
    /// How often the plug-in asked for a redraw.
    int redrawRequests = 0;
    /// Where a redraw request goes: the handler the canvas gave the effect instance, kept here
    /// so that it is reached without the instance; null when the canvas set none.
    std::shared_ptr<const std::function<void()>> redraw;

private:
    OfxPropertySet m_properties;
};

} // namespace kesp::zelk::ofx
