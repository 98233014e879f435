// One image effect for the host's parameter kinds beyond the first two bundles': "Fill", whose
// parameters sit in the group "Fill" (group "fill"):
//   choice "Mode" ("mode": "Replace", "Multiply"; default "Replace"),
//   RGBA "Colour" ("colour", default 1, 0.5, 0.25, 1),
//   integer "Border" ("border", 0 to 100 pixels, default 0).
// Inside the border (the pixels at least `border` away from every edge of the render window),
// "Replace" writes the colour premultiplied by its alpha, (r a, g a, b a, a), and "Multiply" the
// source's channels times the colour's, (R r a, G g a, B b a, A a); the border keeps the source.
#include "engines/zelk/ofx/OfxApi.h"
#include "tests/ofxplugins/TestBundle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Draws a bordered colour fill controlled by three parameters. FillMain dispatches the host's
// actions: load fills the suite globals, the describe actions declare the clips and parameters,
// and render reads the parameters at the requested time and processes the window pixel by pixel.
// Fetch wraps each clip's image in an Image, whose Get and Set hide the pixel depth, so the render
// loop works in floats throughout. The suites must be loaded before any other action is handled,
// and parameter names and choice order must agree between DescribeInContext and Render.
OfxHost* g_host = nullptr;
const OfxPropertySuiteV1* g_props = nullptr;
const OfxParameterSuiteV1* g_params = nullptr;
const OfxImageEffectSuiteV1* g_effects = nullptr;

OfxStatus Load()
{
    if (!g_host)
        return kOfxStatErrMissingHostFeature;
    g_props = static_cast<const OfxPropertySuiteV1*>(g_host->fetchSuite(g_host->host, kOfxPropertySuite, 1));
    g_params = static_cast<const OfxParameterSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxParameterSuite, 1));
    g_effects = static_cast<const OfxImageEffectSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxImageEffectSuite, 1));
    // All three suites are required here, as later code uses them without null checks.
    return g_props && g_params && g_effects ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

OfxParamSetHandle ParamSet(OfxImageEffectHandle effect) { return zdtest::ofxbundle::ParamSet(g_effects, effect); }

OfxStatus Describe(OfxImageEffectHandle effect)
{
    return zdtest::ofxbundle::DescribeFilter(g_effects, g_props, effect, "Fill") ? kOfxStatOK : kOfxStatFailed;
}

// `props` is reused: each paramDefine points it at the new parameter, so a parameter's properties
// have to be set before the next define. A failed define stops the whole action.
OfxStatus DescribeInContext(OfxImageEffectHandle effect)
{
    if (zdtest::ofxbundle::DefineRgbaClips(g_effects, g_props, effect) != kOfxStatOK)
        return kOfxStatFailed;
    const OfxParamSetHandle set = ParamSet(effect);
    OfxPropertySetHandle props = nullptr;
    if (g_params->paramDefine(set, kOfxParamTypeGroup, "fill", &props) != kOfxStatOK)
        return kOfxStatFailed;
    g_props->propSetString(props, kOfxPropLabel, 0, "Fill");

    if (g_params->paramDefine(set, kOfxParamTypeChoice, "mode", &props) != kOfxStatOK)
        return kOfxStatFailed;
    g_props->propSetString(props, kOfxPropLabel, 0, "Mode");
    g_props->propSetString(props, kOfxParamPropParent, 0, "fill");
    // The option's index is the value Render receives: 0 replaces and 1 multiplies, so reordering
    // these changes what rendering does.
    g_props->propSetString(props, kOfxParamPropChoiceOption, 0, "Replace");
    g_props->propSetString(props, kOfxParamPropChoiceOption, 1, "Multiply");
    g_props->propSetInt(props, kOfxParamPropDefault, 0, 0);

    if (g_params->paramDefine(set, kOfxParamTypeRGBA, "colour", &props) != kOfxStatOK)
        return kOfxStatFailed;
    g_props->propSetString(props, kOfxPropLabel, 0, "Colour");
    g_props->propSetString(props, kOfxParamPropParent, 0, "fill");
    const double colour[4] = {1.0, 0.5, 0.25, 1.0};
    g_props->propSetDoubleN(props, kOfxParamPropDefault, 4, colour);

    if (g_params->paramDefine(set, kOfxParamTypeInteger, "border", &props) != kOfxStatOK)
        return kOfxStatFailed;
    g_props->propSetString(props, kOfxPropLabel, 0, "Border");
    g_props->propSetString(props, kOfxParamPropParent, 0, "fill");
    g_props->propSetInt(props, kOfxParamPropDefault, 0, 0);
    g_props->propSetInt(props, kOfxParamPropMin, 0, 0);
    g_props->propSetInt(props, kOfxParamPropMax, 0, 100);
    return kOfxStatOK;
}

// A view of one fetched image with four interleaved channels per pixel. It has no destructor:
// whoever fetched it must release `handle`, and `data` must not be used after that.
struct Image {
    OfxPropertySetHandle handle = nullptr;
    unsigned char* data = nullptr;
    OfxRectI bounds{};
    int rowBytes = 0;
    bool isFloat = false;

    // Takes canonical pixel positions, not offsets: with bounds.x1 = -2, channel 3 of x = 0 is
    // element 2 * 4 + 3 = 11 of its row. Bytes are scaled to 0..1, so 51 reads as 0.2. Nothing
    // checks that x and y lie within the bounds.
    float Get(int x, int y, int c) const
    {
        // Widened before multiplying, so the offset of a large image doesn't overflow int.
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y - bounds.y1) * rowBytes;
        return isFloat ? reinterpret_cast<const float*>(row)[(x - bounds.x1) * 4 + c]
                       : row[(x - bounds.x1) * 4 + c] / 255.0f;
    }
    void Set(int x, int y, int c, float value)
    {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y - bounds.y1) * rowBytes;
        if (isFloat)
            reinterpret_cast<float*>(row)[(x - bounds.x1) * 4 + c] = value;
        else
            row[(x - bounds.x1) * 4 + c] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    }
};

// Can return false with image.handle already set, when the image has no data pointer. Callers
// therefore release by the handle and not by this result.
bool Fetch(OfxImageEffectHandle effect, const char* clipName, OfxTime time, Image& image)
{
    OfxImageClipHandle clip = nullptr;
    if (g_effects->clipGetHandle(effect, clipName, &clip, nullptr) != kOfxStatOK
        || g_effects->clipGetImage(clip, time, nullptr, &image.handle) != kOfxStatOK)
        return false;
    void* data = nullptr;
    g_props->propGetPointer(image.handle, kOfxImagePropData, 0, &data);
    image.data = static_cast<unsigned char*>(data);
    // Fills x1, y1, x2 and y2 in one call, relying on the four ints lying in that order in
    // OfxRectI.
    g_props->propGetIntN(image.handle, kOfxImagePropBounds, 4, &image.bounds.x1);
    g_props->propGetInt(image.handle, kOfxImagePropRowBytes, 0, &image.rowBytes);
    char* depth = nullptr;
    g_props->propGetString(image.handle, kOfxImageEffectPropPixelDepth, 0, &depth);
    image.isFloat = depth && std::strcmp(depth, kOfxBitDepthFloat) == 0;
    return image.data != nullptr;
}

OfxStatus Render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    OfxTime time = 0;
    g_props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    OfxRectI window{};
    g_props->propGetIntN(inArgs, kOfxImageEffectPropRenderWindow, 4, &window.x1);
    const OfxParamSetHandle set = ParamSet(effect);
    OfxParamHandle mode = nullptr, colour = nullptr, border = nullptr;
    g_params->paramGetHandle(set, "mode", &mode, nullptr);
    g_params->paramGetHandle(set, "colour", &colour, nullptr);
    g_params->paramGetHandle(set, "border", &border, nullptr);
    int modeValue = 0, borderValue = 0;
    double rgba[4] = {0, 0, 0, 0};
    // The call is variadic, so the pointers must fit the parameter's type: one int for a choice or
    // an integer, four doubles for RGBA. Reading before any image is fetched means this early
    // return has nothing to release.
    if (g_params->paramGetValueAtTime(mode, time, &modeValue) != kOfxStatOK
        || g_params->paramGetValueAtTime(colour, time, &rgba[0], &rgba[1], &rgba[2], &rgba[3]) != kOfxStatOK
        || g_params->paramGetValueAtTime(border, time, &borderValue) != kOfxStatOK)
        return kOfxStatFailed;
    Image source, output;
    const bool fetched = Fetch(effect, kOfxImageEffectSimpleSourceClipName, time, source)
        && Fetch(effect, kOfxImageEffectOutputClipName, time, output);
    if (fetched) {
        const float a = static_cast<float>(rgba[3]);
        // Premultiplied once for both modes: colour (1, 0.5, 0.25) at alpha 0.5 gives (0.5, 0.25,
        // 0.125, 0.5).
        const float fill[4] = {static_cast<float>(rgba[0]) * a, static_cast<float>(rgba[1]) * a,
                               static_cast<float>(rgba[2]) * a, a};
        for (int y = window.y1; y < window.y2; ++y) {
            for (int x = window.x1; x < window.x2; ++x) {
                // Distances run from the window's edges, with the far edge exclusive. For x from 0
                // to 10 and a border of 2, columns 2 to 7 are inside; a border of 5 leaves none,
                // and the whole window keeps the source.
                const bool inside = x - window.x1 >= borderValue && window.x2 - 1 - x >= borderValue
                    && y - window.y1 >= borderValue && window.y2 - 1 - y >= borderValue;
                for (int c = 0; c < 4; ++c) {
                    const float in = source.Get(x, y, c);
                    output.Set(x, y, c, !inside ? in : (modeValue == 1 ? in * fill[c] : fill[c]));
                }
            }
        }
    }
    // Tests the handles, not `fetched`, so a source obtained before the output failed is still
    // released.
    if (source.handle)
        g_effects->clipReleaseImage(source.handle);
    if (output.handle)
        g_effects->clipReleaseImage(output.handle);
    return fetched ? kOfxStatOK : kOfxStatFailed;
}

OfxStatus FillMain(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle)
{
    auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (std::strcmp(action, kOfxActionLoad) == 0)
        return Load();
    if (std::strcmp(action, kOfxActionDescribe) == 0)
        return Describe(effect);
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0)
        return DescribeInContext(effect);
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0)
        return Render(effect, inArgs);
    // Tells the host that the action isn't handled here and its default applies.
    return kOfxStatReplyDefault;
}

void SetHost(OfxHost* host) { g_host = host; }

// The identifier must stay unique among plugins, as hosts tell effects apart by it; the numbers
// after it are the major and minor version.
OfxPlugin g_plugin = {kOfxImageEffectPluginApi, 1, "org.zdtest.Fill", 1, 0, SetHost, FillMain};

} // namespace

extern "C" __attribute__((visibility("default"))) int OfxGetNumberOfPlugins() { return 1; }
extern "C" __attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int nth)
{
    // Any index other than 0 gives null, matching the count of one above.
    return nth == 0 ? &g_plugin : nullptr;
}
