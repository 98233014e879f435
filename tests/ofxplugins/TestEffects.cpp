// Two image effects for the host's tests: "Invert" (boolean "Invert Alpha") and "Box Blur"
// (double "Radius", 0 to 50 pixels, animatable), which spreads its passes over the host's
// worker threads. Box blur: the mean over the (2r+1) x (2r+1) square around each pixel, r the
// radius rounded to whole pixels, pixels beyond the image taken from its nearest edge.
#include "engines/zelk/ofx/OfxApi.h"
#include "tests/ofxplugins/TestBundle.h"
#include "tests/ofxplugins/TestEffectLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Serves two image effects from one library: a colour inversion and a box blur. The host pointer
// has to arrive first, through OfxSetHost or a plug-in's SetHost; the load action then fetches the
// suites into globals that both effects share. Each effect's main function compares the action
// name and passes on to the describe or render helpers. A render reads its parameter at the
// requested time, fetches source and output images, writes the pixels and releases both images,
// whether or not it succeeded.
OfxHost* g_host = nullptr;
// The suite tables belong to the host and are only borrowed here. They stay null until Load runs,
// and the helpers below use them without checking.
const OfxPropertySuiteV1* g_props = nullptr;
const OfxParameterSuiteV1* g_params = nullptr;
const OfxImageEffectSuiteV1* g_effects = nullptr;
const OfxMultiThreadSuiteV1* g_threads = nullptr;
const OfxMemorySuiteV1* g_memory = nullptr;
const OfxMessageSuiteV1* g_messages = nullptr;

// Runs once for each effect's load action, so a second load simply fetches the same suites into
// the same globals again.
OfxStatus Load()
{
    if (!g_host)
        return kOfxStatErrMissingHostFeature;
    g_props = static_cast<const OfxPropertySuiteV1*>(g_host->fetchSuite(g_host->host, kOfxPropertySuite, 1));
    g_params = static_cast<const OfxParameterSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxParameterSuite, 1));
    g_effects = static_cast<const OfxImageEffectSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxImageEffectSuite, 1));
    g_threads = static_cast<const OfxMultiThreadSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxMultiThreadSuite, 1));
    g_memory = static_cast<const OfxMemorySuiteV1*>(g_host->fetchSuite(g_host->host, kOfxMemorySuite, 1));
    g_messages = static_cast<const OfxMessageSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxMessageSuite, 1));
    // The message suite is left out of this test, so a host without it can still load the effects;
    // any other missing suite refuses the load.
    return g_props && g_params && g_effects && g_threads && g_memory ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

OfxStatus Describe(OfxImageEffectHandle effect, const char* label)
{
    const OfxPropertySetHandle props = zdtest::ofxbundle::DescribeFilter(g_effects, g_props, effect, label);
    if (!props)
        return kOfxStatFailed;
    // Index 1 adds to the filter context that DescribeFilter stored at index 0; writing index 0
    // here would replace it.
    g_props->propSetString(props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
    // Tells the host that renders may overlap, even on one instance. This holds because a render
    // keeps its state in locals and its own buffers and only reads the globals; a static scratch
    // buffer would break it.
    g_props->propSetString(props, kOfxImageEffectPluginRenderThreadSafety, 0, kOfxImageEffectRenderFullySafe);
    return kOfxStatOK;
}

OfxStatus DescribeClips(OfxImageEffectHandle effect)
{
    return zdtest::ofxbundle::DefineRgbaClips(g_effects, g_props, effect);
}

OfxParamSetHandle ParamSet(OfxImageEffectHandle effect) { return zdtest::ofxbundle::ParamSet(g_effects, effect); }

/// One image the host handed out, with what a pass needs of it.
struct Image {
    // Stays null until the host hands out an image, which is how the render functions know whether
    // there is something to release.
    OfxPropertySetHandle handle = nullptr;
    unsigned char* data = nullptr;
    OfxRectI bounds{};
    int rowBytes = 0;
    bool isFloat = false;
};

// Can return false with the handle already set, when the image has no data pointer. Callers
// therefore decide on release by the handle, not by this result.
bool FetchImage(OfxImageEffectHandle effect, const char* clipName, OfxTime time, Image& image)
{
    OfxImageClipHandle clip = nullptr;
    if (g_effects->clipGetHandle(effect, clipName, &clip, nullptr) != kOfxStatOK)
        return false;
    if (g_effects->clipGetImage(clip, time, nullptr, &image.handle) != kOfxStatOK)
        return false;
    void* data = nullptr;
    g_props->propGetPointer(image.handle, kOfxImagePropData, 0, &data);
    image.data = static_cast<unsigned char*>(data);
    // Fills all four bounds through the address of x1, relying on OfxRectI being four consecutive
    // ints in the order x1, y1, x2, y2.
    g_props->propGetIntN(image.handle, kOfxImagePropBounds, 4, &image.bounds.x1);
    g_props->propGetInt(image.handle, kOfxImagePropRowBytes, 0, &image.rowBytes);
    char* depth = nullptr;
    g_props->propGetString(image.handle, kOfxImageEffectPropPixelDepth, 0, &depth);
    // A depth that is missing or anything other than float makes the image be read as bytes.
    image.isFloat = depth && std::strcmp(depth, kOfxBitDepthFloat) == 0;
    return image.data != nullptr;
}

// Takes x and y in the image's own coordinates, which need not start at 0, and does no range
// check. With bounds.x1 = -10, x = -8 and c = 1 the index is 2 * 4 + 1 = 9. Bytes come back scaled
// to 0..1, floats unchanged.
float Channel(const Image& image, int x, int y, int c)
{
    const unsigned char* row = image.data + static_cast<std::ptrdiff_t>(y - image.bounds.y1) * image.rowBytes;
    if (image.isFloat)
        return reinterpret_cast<const float*>(row)[(x - image.bounds.x1) * 4 + c];
    return row[(x - image.bounds.x1) * 4 + c] / 255.0f;
}

// Floats are stored as they are, outside 0..1 too. Bytes are clamped before the conversion, since
// a value out of range would not fit: 1.2 becomes 255, and 0.5 gives 127.5, which rounds to 128.
void SetChannel(Image& image, int x, int y, int c, float value)
{
    unsigned char* row = image.data + static_cast<std::ptrdiff_t>(y - image.bounds.y1) * image.rowBytes;
    if (image.isFloat)
        reinterpret_cast<float*>(row)[(x - image.bounds.x1) * 4 + c] = value;
    else
        row[(x - image.bounds.x1) * 4 + c] =
            static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

OfxStatus RenderInvert(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    OfxTime time = 0;
    g_props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    OfxRectI window{};
    g_props->propGetIntN(inArgs, kOfxImageEffectPropRenderWindow, 4, &window.x1);
    OfxParamHandle param = nullptr;
    g_params->paramGetHandle(ParamSet(effect), "invertAlpha", &param, nullptr);
    int invertAlpha = 0;
    g_params->paramGetValueAtTime(param, time, &invertAlpha);
    Image source, output;
    // If the source fails, the output is never asked for and its handle stays null, so the release
    // below skips it.
    const bool fetched = FetchImage(effect, kOfxImageEffectSimpleSourceClipName, time, source)
        && FetchImage(effect, kOfxImageEffectOutputClipName, time, output);
    // One run over the memory is possible only if both images are float, have equal bounds, fill
    // the whole render window and have no padding between rows. A texel takes 16 bytes, so a 320
    // wide picture needs rowBytes of exactly 5120; a negative or padded stride takes the slower
    // path.
    const bool contiguous = fetched && source.isFloat && output.isFloat
        && source.rowBytes == (source.bounds.x2 - source.bounds.x1) * 16 && output.rowBytes == source.rowBytes
        && std::memcmp(&source.bounds, &output.bounds, sizeof(OfxRectI)) == 0
        && std::memcmp(&source.bounds, &window, sizeof(OfxRectI)) == 0;
    if (contiguous) {
        const std::size_t count = std::size_t(window.x2 - window.x1) * (window.y2 - window.y1);
        zdtest::ofxloops::Invert(reinterpret_cast<const float*>(source.data), reinterpret_cast<float*>(output.data),
                                 count, invertAlpha != 0);
    } else if (fetched) {
        // Premultiplied: the colour is inverted within its alpha, a' = a or 1 - a.
        for (int y = window.y1; y < window.y2; ++y) {
            for (int x = window.x1; x < window.x2; ++x) {
                const float a = Channel(source, x, y, 3);
                const float outA = invertAlpha ? 1.0f - a : a;
                // With a = 0.2, colour 0.1 and alpha inverted, outA is 0.8 and the result 0.8 -
                // 0.1 * 4 = 0.4. A zero alpha divides by 1 instead, so a clear black texel becomes
                // opaque white when alpha is inverted.
                for (int c = 0; c < 3; ++c)
                    SetChannel(output, x, y, c, outA - Channel(source, x, y, c) * (outA / (a > 0 ? a : 1.0f)));
                SetChannel(output, x, y, 3, outA);
            }
        }
    }
    if (source.handle)
        g_effects->clipReleaseImage(source.handle);
    if (output.handle)
        g_effects->clipReleaseImage(output.handle);
    return fetched ? kOfxStatOK : kOfxStatFailed;
}

/// One pass of the separable blur over rows [threadIndex share] of `from` into `to`.
struct BlurPass {
    // Must be a different buffer from `to`: neighbouring texels are still read after a result has
    // been written.
    const float* from;
    float* to;
    int width, height, radius;
    bool horizontal;
};

// Called by the host once per share. A share ends where the next begins, so all lines are covered
// without overlap: 10 lines over 4 threads give 0-2, 2-5, 5-7 and 7-10, ends excluded. The product
// is formed in long long so that it cannot overflow int.
void RunBlurPass(unsigned int threadIndex, unsigned int threadMax, void* argument)
{
    const BlurPass& pass = *static_cast<const BlurPass*>(argument);
    const int lines = pass.horizontal ? pass.height : pass.width;
    const int first = static_cast<int>(static_cast<long long>(lines) * threadIndex / threadMax);
    const int last = static_cast<int>(static_cast<long long>(lines) * (threadIndex + 1) / threadMax);
    zdtest::ofxloops::BoxBlurLines(pass.from, pass.to, pass.width, pass.height, pass.radius, pass.horizontal, first,
                                   last);
}

OfxStatus RenderBoxBlur(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    OfxTime time = 0;
    g_props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    OfxParamHandle param = nullptr;
    g_params->paramGetHandle(ParamSet(effect), "radius", &param, nullptr);
    double radius = 0;
    g_params->paramGetValueAtTime(param, time, &radius);
    Image source, output;
    bool done = FetchImage(effect, kOfxImageEffectSimpleSourceClipName, time, source)
        && FetchImage(effect, kOfxImageEffectOutputClipName, time, output);
    if (done) {
        const int width = source.bounds.x2 - source.bounds.x1;
        const int height = source.bounds.y2 - source.bounds.y1;
        // Room for one tightly packed float RGBA copy of the source, so byte and float pictures
        // share the same loops; 320 x 180 needs 921600 bytes, and two such buffers are allocated.
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4 * sizeof(float);
        void* first = nullptr;
        void* second = nullptr;
        done = g_memory->memoryAlloc(effect, bytes, &first) == kOfxStatOK
            && g_memory->memoryAlloc(effect, bytes, &second) == kOfxStatOK;
        if (done) {
            float* a = static_cast<float*>(first);
            float* b = static_cast<float*>(second);
            for (int y = 0; y < height; ++y) {
                // Rows are copied one at a time because the host's stride may include padding,
                // while the buffer has none.
                const unsigned char* row = source.data + static_cast<std::ptrdiff_t>(y) * source.rowBytes;
                float* line = a + static_cast<std::size_t>(y) * width * 4;
                if (source.isFloat)
                    std::memcpy(line, row, static_cast<std::size_t>(width) * 4 * sizeof(float));
                else
                    for (int i = 0; i < width * 4; ++i)
                        line[i] = row[i] / 255.0f;
            }
            // Stays at 1 if the host does not fill in a count.
            unsigned int workers = 1;
            g_threads->multiThreadNumCPUs(&workers);
            // Rounds halves up, so 2.5 becomes 3 and averages 7 texels along each axis.
            const int r = static_cast<int>(std::lround(std::clamp(radius, 0.0, 50.0)));
            BlurPass across{a, b, width, height, r, true};
            // multiThread returns after all shares have finished, so `across` may live on the
            // stack and the second pass finds `b` complete. That pass writes back into `a`, which
            // holds the result from here on.
            g_threads->multiThread(RunBlurPass, workers, &across);
            BlurPass down{b, a, width, height, r, false};
            g_threads->multiThread(RunBlurPass, workers, &down);
            const bool sameFloatBounds =
                output.isFloat && std::memcmp(&output.bounds, &source.bounds, sizeof(OfxRectI)) == 0;
            for (int y = output.bounds.y1; y < output.bounds.y2; ++y) {
                if (sameFloatBounds) {
                    std::memcpy(output.data + static_cast<std::ptrdiff_t>(y - output.bounds.y1) * output.rowBytes,
                                a + static_cast<std::size_t>(y - source.bounds.y1) * width * 4,
                                static_cast<std::size_t>(width) * 4 * sizeof(float));
                    continue;
                }
                for (int x = output.bounds.x1; x < output.bounds.x2; ++x) {
                    // Where the output reaches beyond the source, the nearest edge texel of the
                    // blurred picture is repeated.
                    const int sx = std::clamp(x - source.bounds.x1, 0, width - 1);
                    const int sy = std::clamp(y - source.bounds.y1, 0, height - 1);
                    for (int c = 0; c < 4; ++c)
                        SetChannel(output, x, y, c, a[(sy * width + sx) * 4 + c]);
                }
            }
        }
        // Each buffer is checked on its own, as the second allocation may have failed after the
        // first succeeded.
        if (first)
            g_memory->memoryFree(first);
        if (second)
            g_memory->memoryFree(second);
    }
    if (source.handle)
        g_effects->clipReleaseImage(source.handle);
    if (output.handle)
        g_effects->clipReleaseImage(output.handle);
    return done ? kOfxStatOK : kOfxStatFailed;
}

OfxStatus InvertMain(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle)
{
    auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (std::strcmp(action, kOfxActionLoad) == 0)
        return Load();
    if (std::strcmp(action, kOfxActionDescribe) == 0)
        return Describe(effect, "Invert");
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) {
        if (DescribeClips(effect) != kOfxStatOK)
            return kOfxStatFailed;
        OfxPropertySetHandle props = nullptr;
        // The name must match the one RenderInvert looks up.
        g_params->paramDefine(ParamSet(effect), kOfxParamTypeBoolean, "invertAlpha", &props);
        g_props->propSetString(props, kOfxPropLabel, 0, "Invert Alpha");
        g_props->propSetInt(props, kOfxParamPropDefault, 0, 0);
        return kOfxStatOK;
    }
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0)
        return RenderInvert(effect, inArgs);
    return kOfxStatReplyDefault;
}

OfxStatus BoxBlurMain(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle)
{
    auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (std::strcmp(action, kOfxActionLoad) == 0)
        return Load();
    if (std::strcmp(action, kOfxActionDescribe) == 0)
        return Describe(effect, "Box Blur");
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) {
        if (DescribeClips(effect) != kOfxStatOK)
            return kOfxStatFailed;
        OfxPropertySetHandle props = nullptr;
        g_params->paramDefine(ParamSet(effect), kOfxParamTypeDouble, "radius", &props);
        g_props->propSetString(props, kOfxPropLabel, 0, "Radius");
        g_props->propSetDouble(props, kOfxParamPropDefault, 0, 2.0);
        g_props->propSetDouble(props, kOfxParamPropMin, 0, 0.0);
        // RenderBoxBlur clamps to the same 0 to 50, so a wider range here has no effect unless
        // that clamp changes too.
        g_props->propSetDouble(props, kOfxParamPropMax, 0, 50.0);
        g_props->propSetInt(props, kOfxParamPropAnimates, 0, 1);
        return kOfxStatOK;
    }
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0)
        return RenderBoxBlur(effect, inArgs);
    return kOfxStatReplyDefault;
}

void SetHost(OfxHost* host) { g_host = host; }

// The host receives pointers into this array, so it has static storage. Its length is repeated as
// 2 in OfxGetNumberOfPlugins and OfxGetPlugin; a new entry needs both changed.
OfxPlugin g_plugins[] = {
    {kOfxImageEffectPluginApi, 1, "org.zdtest.Invert", 1, 0, SetHost, InvertMain},
    {kOfxImageEffectPluginApi, 1, "org.zdtest.BoxBlur", 1, 2, SetHost, BoxBlurMain},
};

} // namespace

extern "C" __attribute__((visibility("default"))) OfxStatus OfxSetHost(const OfxHost* host)
{
    // The cast only matches the type SetHost receives; both ways of passing the host end in the
    // same global.
    g_host = const_cast<OfxHost*>(host);
    return kOfxStatOK;
}
extern "C" __attribute__((visibility("default"))) int OfxGetNumberOfPlugins() { return 2; }
extern "C" __attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int nth)
{
    return nth >= 0 && nth < 2 ? &g_plugins[nth] : nullptr;
}
