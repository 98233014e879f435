/*
 * Implements the host side of OpenFX: tables of C functions that a plug-in calls to define
 * parameters and clips, fetch images, allocate memory, run threads, send messages and ask for
 * redraws. The plug-in gets the host record from OfxHostSuites::Host, asks it for a suite by name
 * and receives one of these tables. Handles are turned back into objects with FromHandle, and a
 * null result is answered with kOfxStatErrBadHandle. The message sink and the images handed out
 * are shared between threads, each under its own mutex.
 */
#include "engines/zelk/ofx/OfxHostSuites.h"

#include "engines/zelk/ofx/OfxObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kesp::zelk::ofx {

namespace {

// Guards g_sink, which one thread may replace while another is sending a message.
std::mutex g_sinkMutex;
std::function<void(const std::string&)> g_sink;

/// Hands the plug-in the property set of the object behind `handle`.
template <class Object, class Handle>
OfxStatus PropertySetOf(Handle handle, OfxPropertySetHandle* props)
{
    // The handle is checked before the output pointer, so a call with both wrong reports the bad
    // handle. The object keeps ownership of its property set.
    Object* object = Object::FromHandle(handle);
    if (!object)
        return kOfxStatErrBadHandle;
    if (!props)
        return kOfxStatErrValue;
    *props = object->Properties().Handle();
    return kOfxStatOK;
}

/// Hands the plug-in a found parameter's or clip's handle and property set, each where it asked.
template <class Object, class ObjectHandle>
OfxStatus HandOut(Object* found, ObjectHandle* handle, OfxPropertySetHandle* props)
{
    // Callers also pass null here for a null name, so that is answered like an unknown one.
    if (!found)
        return kOfxStatErrUnknown;
    if (handle)
        *handle = found->Handle();
    if (props)
        *props = found->Properties().Handle();
    return kOfxStatOK;
}

// ---- parameter suite ----

OfxStatus ParamDefine(OfxParamSetHandle setHandle, const char* type, const char* name, OfxPropertySetHandle* props)
{
    OfxParamSet* set = OfxParamSet::FromHandle(setHandle);
    if (!set)
        return kOfxStatErrBadHandle;
    if (!type || !name)
        return kOfxStatErrValue;
    OfxStatus status = kOfxStatOK;
    // When Define gives no parameter, the plug-in's `props` is left as it was and `status` carries
    // the reason.
    OfxParam* param = set->Define(type, name, status);
    if (param && props)
        *props = param->Properties().Handle();
    return status;
}

OfxStatus ParamGetHandle(OfxParamSetHandle setHandle, const char* name, OfxParamHandle* handle,
                         OfxPropertySetHandle* props)
{
    OfxParamSet* set = OfxParamSet::FromHandle(setHandle);
    if (!set)
        return kOfxStatErrBadHandle;
    return HandOut(name ? set->Find(name) : nullptr, handle, props);
}

// These three types travel as int through the variadic calls, the others as double. Reading and
// writing share this test, because taking a variadic argument as the wrong type is undefined
// behaviour.
bool IsIntegerValued(const OfxParam& param)
{
    return param.Type() == kOfxParamTypeInteger || param.Type() == kOfxParamTypeBoolean
        || param.Type() == kOfxParamTypeChoice;
}

/// Writes the value through the plug-in's pointers: int* for integer, boolean and choice
/// parameters, double* for double ones, four double* for RGBA.
OfxStatus WriteValue(const OfxParam& param, double time, va_list arguments)
{
    const std::vector<double> value = param.ValueAt(time);
    // ValueAt has to give at least ValueCount() numbers. The pointers are taken in turn, so if the
    // third of four is null, the first two values have already been written when the error is
    // returned.
    for (int i = 0; i < param.ValueCount(); ++i) {
        if (IsIntegerValued(param)) {
            int* out = va_arg(arguments, int*);
            if (!out)
                return kOfxStatErrValue;
            *out = static_cast<int>(value[i]);
        } else {
            double* out = va_arg(arguments, double*);
            if (!out)
                return kOfxStatErrValue;
            *out = value[i];
        }
    }
    return kOfxStatOK;
}

OfxStatus ParamGetValue(OfxParamHandle handle, ...)
{
    const OfxParam* param = OfxParam::FromHandle(handle);
    if (!param)
        return kOfxStatErrBadHandle;
    va_list arguments;
    va_start(arguments, handle);
    // The call without a time reads the value at time 0.
    const OfxStatus status = WriteValue(*param, 0.0, arguments);
    va_end(arguments);
    return status;
}

OfxStatus ParamGetValueAtTime(OfxParamHandle handle, OfxTime time, ...)
{
    const OfxParam* param = OfxParam::FromHandle(handle);
    if (!param)
        return kOfxStatErrBadHandle;
    va_list arguments;
    va_start(arguments, time);
    const OfxStatus status = WriteValue(*param, time, arguments);
    va_end(arguments);
    return status;
}

OfxStatus ParamSetValue(OfxParamHandle handle, ...)
{
    OfxParam* param = OfxParam::FromHandle(handle);
    if (!param)
        return kOfxStatErrBadHandle;
    va_list arguments;
    va_start(arguments, handle);
    std::vector<double> value;
    // A float passed by the plug-in arrives as a double, since variadic arguments are promoted.
    // The argument types must agree with the parameter's type, as nothing here can check them.
    for (int i = 0; i < param->ValueCount(); ++i)
        value.push_back(IsIntegerValued(*param) ? va_arg(arguments, int) : va_arg(arguments, double));
    va_end(arguments);
    param->SetValue(std::move(value));
    return kOfxStatOK;
}

OfxStatus Unsupported() { return kOfxStatErrUnsupported; }
// The variadic stubs have the exact signatures of their slots in the table below. This one fills
// two of them, the derivative and the setting of a value at a time.
OfxStatus UnsupportedAtTime(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus UnsupportedIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }

// The order is that of the struct in the OpenFX header, so no entry can be moved or left out. No
// keyframes are offered: their count is 0, asking for one by index is a bad index, a search fails,
// and deleting or copying is unsupported.
const OfxParameterSuiteV1 g_parameterSuite = {
    ParamDefine,
    ParamGetHandle,
    PropertySetOf<OfxParamSet, OfxParamSetHandle>,
    PropertySetOf<OfxParam, OfxParamHandle>,
    ParamGetValue,
    ParamGetValueAtTime,
    UnsupportedAtTime,
    UnsupportedIntegral,
    ParamSetValue,
    UnsupportedAtTime,
    [](OfxParamHandle handle, unsigned int* count) -> OfxStatus {
        if (!OfxParam::FromHandle(handle))
            return kOfxStatErrBadHandle;
        if (!count)
            return kOfxStatErrValue;
        *count = 0;
        return kOfxStatOK;
    },
    [](OfxParamHandle, unsigned int, OfxTime*) -> OfxStatus { return kOfxStatErrBadIndex; },
    [](OfxParamHandle, OfxTime, int, int*) -> OfxStatus { return kOfxStatFailed; },
    [](OfxParamHandle, OfxTime) { return Unsupported(); },
    [](OfxParamHandle) { return Unsupported(); },
    [](OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return Unsupported(); },
    [](OfxParamSetHandle set, const char*) -> OfxStatus {
        // The start and the end of an edit need no work beyond checking the handle.
        return OfxParamSet::FromHandle(set) ? kOfxStatOK : kOfxStatErrBadHandle;
    },
    [](OfxParamSetHandle set) -> OfxStatus { return OfxParamSet::FromHandle(set) ? kOfxStatOK : kOfxStatErrBadHandle; },
};

// ---- image effect suite ----

/// The images handed out and not yet released, by their property set's handle.
std::mutex g_imagesMutex;
// The map owns the images. The property set's handle is the key because it is what the plug-in
// holds and gives back on release.
std::map<OfxPropertySetHandle, std::unique_ptr<OfxImage>> g_images;

// A block of image memory that a plug-in asked for. Its address serves as the handle, and the
// suite's free entry deletes it.
struct ImageMemory : Registered<ImageMemory> {
    std::vector<unsigned char> bytes;
};

OfxStatus GetParamSet(OfxImageEffectHandle handle, OfxParamSetHandle* set)
{
    OfxEffect* effect = OfxEffect::FromHandle(handle);
    if (!effect)
        return kOfxStatErrBadHandle;
    if (!set)
        return kOfxStatErrValue;
    *set = effect->Params().Handle();
    return kOfxStatOK;
}

OfxStatus ClipDefine(OfxImageEffectHandle handle, const char* name, OfxPropertySetHandle* props)
{
    OfxEffect* effect = OfxEffect::FromHandle(handle);
    if (!effect)
        return kOfxStatErrBadHandle;
    if (!name)
        return kOfxStatErrValue;
    OfxStatus status = kOfxStatOK;
    OfxClip* clip = effect->DefineClip(name, status);
    if (clip && props)
        *props = clip->Properties().Handle();
    return status;
}

OfxStatus ClipGetHandle(OfxImageEffectHandle handle, const char* name, OfxImageClipHandle* clipHandle,
                        OfxPropertySetHandle* props)
{
    OfxEffect* effect = OfxEffect::FromHandle(handle);
    if (!effect)
        return kOfxStatErrBadHandle;
    return HandOut(name ? effect->FindClip(name) : nullptr, clipHandle, props);
}

OfxStatus ClipGetImage(OfxImageClipHandle handle, OfxTime time, const OfxRectD*, OfxPropertySetHandle* image)
{
    OfxClip* clip = OfxClip::FromHandle(handle);
    if (!clip)
        return kOfxStatErrBadHandle;
    if (!image)
        return kOfxStatErrValue;
    // The region the plug-in asks for is ignored, in keeping with the host's declaration that it
    // does not support tiles. A clip without a source and a source that returns nothing both end
    // in kOfxStatFailed.
    std::unique_ptr<OfxImage> made = clip->imageSource ? clip->imageSource(time) : nullptr;
    if (!made)
        return kOfxStatFailed;
    *image = made->properties.Handle();
    // The lock is taken after the image is made, so a slow source does not hold up other threads.
    // The handle stays right across the move, as moving the unique_ptr leaves the image where it
    // is.
    std::lock_guard<std::mutex> lock(g_imagesMutex);
    g_images[*image] = std::move(made);
    return kOfxStatOK;
}

OfxStatus ClipReleaseImage(OfxPropertySetHandle handle)
{
    // Declared before the lock and therefore destroyed after it, so the image is freed once the
    // mutex is open again.
    std::unique_ptr<OfxImage> released;
    std::lock_guard<std::mutex> lock(g_imagesMutex);
    const auto found = g_images.find(handle);
    // A second release of the same image finds no entry and is refused instead of freeing it
    // twice.
    if (found == g_images.end())
        return kOfxStatErrBadHandle;
    released = std::move(found->second);
    g_images.erase(found);
    return kOfxStatOK;
}

OfxStatus ClipGetRegionOfDefinition(OfxImageClipHandle handle, OfxTime, OfxRectD* bounds)
{
    OfxClip* clip = OfxClip::FromHandle(handle);
    if (!clip)
        return kOfxStatErrBadHandle;
    if (!bounds)
        return kOfxStatErrValue;
    // The bounds are what the clip's property holds now, whatever time was asked for; indices 0 to
    // 3 are x1, y1, x2 and y2.
    const OfxPropertySet& props = clip->Properties();
    *bounds = {
        props.Double(kOfxImageEffectPropRegionOfDefinition, 0), props.Double(kOfxImageEffectPropRegionOfDefinition, 1),
        props.Double(kOfxImageEffectPropRegionOfDefinition, 2), props.Double(kOfxImageEffectPropRegionOfDefinition, 3)};
    return kOfxStatOK;
}

// As in the parameter suite, the order is fixed by the OpenFX header. The abort query answers 0,
// so a plug-in that polls it is not told to stop.
const OfxImageEffectSuiteV1 g_imageEffectSuite = {
    PropertySetOf<OfxEffect, OfxImageEffectHandle>,
    GetParamSet,
    ClipDefine,
    ClipGetHandle,
    PropertySetOf<OfxClip, OfxImageClipHandle>,
    ClipGetImage,
    ClipReleaseImage,
    ClipGetRegionOfDefinition,
    [](OfxImageEffectHandle) { return 0; },
    [](OfxImageEffectHandle, size_t bytes, OfxImageMemoryHandle* memory) -> OfxStatus {
        if (!memory)
            return kOfxStatErrValue;
        // Owned here until the bytes are in place, so an early return frees the record. After
        // release() it lives until the plug-in frees its handle.
        auto made = std::make_unique<ImageMemory>();
        try {
            made->bytes.resize(bytes);
        } catch (const std::bad_alloc&) {
            return kOfxStatErrMemory;
        }
        *memory = reinterpret_cast<OfxImageMemoryHandle>(made.release());
        return kOfxStatOK;
    },
    [](OfxImageMemoryHandle handle) -> OfxStatus {
        ImageMemory* memory = ImageMemory::FromHandle(handle);
        if (!memory)
            return kOfxStatErrBadHandle;
        delete memory;
        return kOfxStatOK;
    },
    [](OfxImageMemoryHandle handle, void** data) -> OfxStatus {
        // The bytes are not resized after allocation, so their address holds until the memory is
        // freed, and the unlock entry has nothing to undo.
        ImageMemory* memory = ImageMemory::FromHandle(handle);
        if (!memory)
            return kOfxStatErrBadHandle;
        if (!data)
            return kOfxStatErrValue;
        *data = memory->bytes.data();
        return kOfxStatOK;
    },
    [](OfxImageMemoryHandle handle) -> OfxStatus {
        return ImageMemory::FromHandle(handle) ? kOfxStatOK : kOfxStatErrBadHandle;
    },
};

// ---- memory suite ----

const OfxMemorySuiteV1 g_memorySuite = {
    [](void*, size_t bytes, void** data) -> OfxStatus {
        if (!data)
            return kOfxStatErrValue;
        *data = std::malloc(bytes ? bytes : 1);
        // A request for 0 bytes was raised to 1, because malloc(0) may return null and would look
        // like running out of memory.
        return *data ? kOfxStatOK : kOfxStatErrMemory;
    },
    [](void* data) -> OfxStatus {
        // free does nothing with null, so freeing a null pointer succeeds.
        std::free(data);
        return kOfxStatOK;
    },
};

// ---- multithread suite ----

thread_local unsigned int t_threadIndex = 0;
// Kept per thread, like the index. It is set on the threads that MultiThread starts; worker 0 runs
// on the caller's thread and leaves it as it was.
thread_local bool t_spawned = false;

// Recursive because a mutex can be created with several locks already held, which a single thread
// takes one after another.
struct Mutex : Registered<Mutex> {
    std::recursive_mutex mutex;
};

/// Runs `step` on the mutex behind `handle`; a handle that names no mutex is refused.
template <class Step>
OfxStatus OnMutex(OfxMutexHandle handle, Step step)
{
    Mutex* mutex = Mutex::FromHandle(handle);
    if (!mutex)
        return kOfxStatErrBadHandle;
    return step(*mutex);
}

/// Runs `function` on `count` workers: this thread is worker 0, the others are spawned.
OfxStatus MultiThread(OfxThreadFunctionV1 function, unsigned int count, void* argument)
{
    if (!function)
        return kOfxStatErrValue;
    // Without this return, count - 1 below would wrap round to a huge number.
    if (count == 0)
        return kOfxStatOK;
    // A wild count is held to what the machine can run side by side, times a little room.
    const unsigned int limit = std::max(1u, std::thread::hardware_concurrency()) * 4;
    // With 8 hardware threads the limit is 32, so a count of 1000 becomes 32; if their number is
    // unknown (0), the limit is 4. The function is given the reduced count, so work that is split
    // by it is still covered in full.
    count = std::min(count, limit);
    std::vector<std::thread> workers;
    workers.reserve(count - 1);
    for (unsigned int index = 1; index < count; ++index) {
        // The values are copied, because `index` goes on changing while the workers start.
        workers.emplace_back([=] {
            t_threadIndex = index;
            t_spawned = true;
            function(index, count, argument);
        });
    }
    // Saved for nested calls: worker 3 that starts a run of its own is worker 0 in it and has to
    // be 3 again afterwards.
    const unsigned int saved = t_threadIndex;
    t_threadIndex = 0;
    function(0, count, argument);
    t_threadIndex = saved;
    // Waiting for the workers lets `argument` point to something on the caller's stack.
    for (std::thread& worker : workers)
        worker.join();
    return kOfxStatOK;
}

const OfxMultiThreadSuiteV1 g_multiThreadSuite = {
    MultiThread,
    [](unsigned int* count) -> OfxStatus {
        if (!count)
            return kOfxStatErrValue;
        *count = std::max(1u, std::thread::hardware_concurrency());
        return kOfxStatOK;
    },
    [](unsigned int* index) -> OfxStatus {
        if (!index)
            return kOfxStatErrValue;
        *index = t_threadIndex;
        return kOfxStatOK;
    },
    []() -> int { return t_spawned ? 1 : 0; },
    [](OfxMutexHandle* handle, int lockCount) -> OfxStatus {
        if (!handle)
            return kOfxStatErrValue;
        auto* mutex = new Mutex();
        // The locks belong to the creating thread, which has to unlock as many times before
        // another can get in. A count of 0 or less leaves the mutex open.
        for (int i = 0; i < lockCount; ++i)
            mutex->mutex.lock();
        *handle = reinterpret_cast<OfxMutexHandle>(mutex);
        return kOfxStatOK;
    },
    [](const OfxMutexHandle handle) {
        return OnMutex(handle, [](Mutex& mutex) {
            // The step returns a constant after this, so the deleted mutex is not touched again.
            delete &mutex;
            return kOfxStatOK;
        });
    },
    [](const OfxMutexHandle handle) {
        return OnMutex(handle, [](Mutex& mutex) {
            mutex.mutex.lock();
            return kOfxStatOK;
        });
    },
    [](const OfxMutexHandle handle) {
        return OnMutex(handle, [](Mutex& mutex) {
            mutex.mutex.unlock();
            return kOfxStatOK;
        });
    },
    [](const OfxMutexHandle handle) {
        // A mutex held by another thread is answered with kOfxStatFailed at once, without waiting.
        return OnMutex(handle, [](Mutex& mutex) { return mutex.mutex.try_lock() ? kOfxStatOK : kOfxStatFailed; });
    },
};

// ---- message suite ----

OfxStatus Message(void*, const char* type, const char* id, const char* format, ...)
{
    if (!format)
        return kOfxStatErrValue;
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    // A longer text is cut to 2047 characters and the closing zero.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Type "OfxMessageError", id "e1" and text "no input" give "OfxMessageError e1: no input".
    std::string line = std::string(type ? type : kOfxMessageMessage) + " " + (id ? id : "") + ": " + text;
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    // The sink runs with the mutex held, so lines from several threads arrive one at a time. It
    // must not send a message or call SetMessageSink itself, as the mutex is not recursive.
    // Without a sink the line is dropped and the plug-in still gets kOfxStatOK.
    if (g_sink)
        g_sink(line);
    return kOfxStatOK;
}

const OfxMessageSuiteV1 g_messageSuite = {Message};

// ---- interact suite ----

const OfxInteractSuiteV1 g_interactSuite = {
    // The editor's canvas shows the frame once every control has drawn.
    [](OfxInteractHandle handle) -> OfxStatus {
        return OfxInteract::FromHandle(handle) ? kOfxStatOK : kOfxStatErrBadHandle;
    },
    [](OfxInteractHandle handle) -> OfxStatus {
        OfxInteract* interact = OfxInteract::FromHandle(handle);
        if (!interact)
            return kOfxStatErrBadHandle;
        // Counted whether or not a callback is set. `redraw` is a pointer to a callback, so both
        // the pointer and the callback behind it are tested below.
        ++interact->redrawRequests;
        // The canvas draws the controls again once the plug-in's call is done.
        if (interact->redraw && *interact->redraw)
            (*interact->redraw)();
        return kOfxStatOK;
    },
    PropertySetOf<OfxInteract, OfxInteractHandle>,
};

// Fits the host record's function slot. The host's property set is not looked at, since the suites
// are the same for every caller.
const void* FetchSuiteFor(OfxPropertySetHandle, const char* name, int version)
{
    return OfxHostSuites::FetchSuite(name, version);
}

} // namespace

OfxHost* OfxHostSuites::Host(const std::string& applicationName)
{
    static std::mutex mutex;
    static OfxPropertySet properties;
    // Built once, after `properties`, whose handle it takes. Later calls return the same address,
    // so a bundle can keep the pointer.
    static OfxHost host = {properties.Handle(), FetchSuiteFor};
    // Each call declares the properties again under the lock; the label takes the application name
    // given last.
    std::lock_guard<std::mutex> lock(mutex);
    properties.DeclareString(kOfxPropType, {kOfxTypeImageEffectHost});
    properties.DeclareString(kOfxPropName, {"org.zavoradazezov.host"});
    properties.DeclareString(kOfxPropLabel, {applicationName});
    properties.DeclareInt(kOfxPropAPIVersion, {1, 4});
    properties.DeclareInt(kOfxImageEffectPropSupportsMultiResolution, {0});
    properties.DeclareInt(kOfxImageEffectPropSupportsTiles, {0});
    properties.DeclareInt(kOfxImageEffectPropTemporalClipAccess, {0});
    properties.DeclareString(kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA});
    // OfxBundle::Describe picks from these same two contexts, so a context added here has to be
    // served there as well.
    properties.DeclareString(kOfxImageEffectPropSupportedContexts,
                             {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral});
    properties.DeclareString(kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthByte, kOfxBitDepthFloat});
    return &host;
}

void OfxHostSuites::SetMessageSink(std::function<void(const std::string&)> sink)
{
    // Waits for a message in progress, so the old sink is no longer running once this returns.
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

const void* OfxHostSuites::FetchSuite(const char* name, int version)
{
    // The suites exist in version 1 alone. Null for another version tells the plug-in that it has
    // to do without.
    if (!name || version != 1)
        return nullptr;
    if (std::strcmp(name, kOfxPropertySuite) == 0)
        return OfxPropertySet::Suite();
    if (std::strcmp(name, kOfxParameterSuite) == 0)
        return &g_parameterSuite;
    if (std::strcmp(name, kOfxImageEffectSuite) == 0)
        return &g_imageEffectSuite;
    if (std::strcmp(name, kOfxMemorySuite) == 0)
        return &g_memorySuite;
    if (std::strcmp(name, kOfxMultiThreadSuite) == 0)
        return &g_multiThreadSuite;
    if (std::strcmp(name, kOfxMessageSuite) == 0)
        return &g_messageSuite;
    if (std::strcmp(name, kOfxInteractSuite) == 0)
        return &g_interactSuite;
    return nullptr;
}

} // namespace kesp::zelk::ofx
