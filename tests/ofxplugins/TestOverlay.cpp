// One image effect with an overlay interact: "Overlay" (org.zdtest.Overlay), a filter that passes
// its source through. Its interact writes one line per action it gets to the file named by
// $ZD_OFX_OVERLAY_LOG:
//   <action> time=<t> scale=<x>,<y> pixel=<x>,<y> background=<r>,<g>,<b> effect=<1 when the
//   effect instance is the one the interact was made for> [pen=<x>,<y> viewport=<x>,<y>
//   pressure=<p>] [key=<symbol> text=<utf-8>]
// It draws an 8 x 8 pixel green square centred where canonical (100, 50) falls, through the
// host's viewport matrix, and handles pen actions within 10 units of that point and the key "a".
// The key "c" (handled too) turns the square blue and asks the host for a redraw, and nothing
// else: the host shows the change only when it passes the request on.
#include "engines/zelk/ofx/OfxApi.h"
#include "tests/ofxplugins/TestBundle.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Once the host has handed over its pointer and sent the load action, Load fetches the suites into
// globals that the rest of the code uses. EffectMain answers the effect's actions and, on
// describe, registers OverlayMain as the entry point for the interact, which the host then calls
// separately. OverlayMain turns each action into one log line, assembled by Doubles, Ints and
// SameEffect and written by Write. The square's colour lives in g_blue: a key press changes it and
// the next Draw shows it.
constexpr double kCentreX = 100.0, kCentreY = 50.0;
constexpr int kSide = 8;
constexpr const char* kMatrix = "ZavoraDazezovInteractPropViewportMatrix";

OfxHost* g_host = nullptr;
// Shared by every interact of this plugin rather than kept per instance; creating any instance
// sets it back to green.
bool g_blue = false;
const OfxPropertySuiteV1* g_props = nullptr;
const OfxImageEffectSuiteV1* g_effects = nullptr;
// May stay null, because Load succeeds without this suite; check it before use.
const OfxInteractSuiteV1* g_interacts = nullptr;

OfxStatus Load()
{
    if (!g_host)
        return kOfxStatErrMissingHostFeature;
    g_props = static_cast<const OfxPropertySuiteV1*>(g_host->fetchSuite(g_host->host, kOfxPropertySuite, 1));
    g_effects = static_cast<const OfxImageEffectSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxImageEffectSuite, 1));
    g_interacts = static_cast<const OfxInteractSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxInteractSuite, 1));
    // The interact suite is left out of this test, so a host without it can still load the effect;
    // the log then shows effect=0 and a failed redraw.
    return g_props && g_effects ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

// Joins `count` values with commas, so 1 and 0.5 become "1,0.5". One failed read drops the values
// already gathered and gives "none", which keeps a partial list from passing for a complete one.
std::string Doubles(OfxPropertySetHandle set, const char* name, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        double value = 0;
        if (g_props->propGetDouble(set, name, i, &value) != kOfxStatOK)
            return "none";
        char number[64];
        std::snprintf(number, sizeof number, "%s%g", i ? "," : "", value);
        text += number;
    }
    return text;
}

std::string Ints(OfxPropertySetHandle set, const char* name, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (g_props->propGetInt(set, name, i, &value) != kOfxStatOK)
            return "none";
        text += (i ? "," : "") + std::to_string(value);
    }
    return text;
}

// Does nothing when the variable is unset or empty. The file is opened for appending and closed
// again for each line, so a reader in another process can see a line as soon as its action has
// been logged.
void Write(const std::string& line)
{
    const char* path = std::getenv("ZD_OFX_OVERLAY_LOG");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

/// The interact's own property set, where its effect instance was recorded at creation.
OfxPropertySetHandle InteractProps(OfxInteractHandle interact)
{
    OfxPropertySetHandle set = nullptr;
    if (g_interacts)
        g_interacts->interactGetPropertySet(interact, &set);
    return set;
}

// Compares the effect pointer stored on the interact with the one in this action's arguments. Two
// null pointers don't count as a match, and neither does a failed read on either side.
bool SameEffect(OfxInteractHandle interact, OfxPropertySetHandle inArgs)
{
    void* made = nullptr;
    void* given = nullptr;
    const OfxPropertySetHandle own = InteractProps(interact);
    return own && g_props->propGetPointer(own, kOfxPropEffectInstance, 0, &made) == kOfxStatOK
        && g_props->propGetPointer(inArgs, kOfxPropEffectInstance, 0, &given) == kOfxStatOK && made && made == given;
}

// Projects the centre through the matrix, maps it to a viewport pixel and clears a small scissored
// box there. A missing matrix element or a zero w returns before any GL call.
void Draw(OfxPropertySetHandle inArgs)
{
    double m[16];
    for (int i = 0; i < 16; ++i)
        if (g_props->propGetDouble(inArgs, kMatrix, i, &m[i]) != kOfxStatOK)
            return;
    // The matrix is column-major: m[12], m[13] and m[15] hold the translation column's x, y and w.
    const double w = m[3] * kCentreX + m[7] * kCentreY + m[15];
    if (w == 0.0)
        return;
    const double x = (m[0] * kCentreX + m[4] * kCentreY + m[12]) / w;
    const double y = (m[1] * kCentreX + m[5] * kCentreY + m[13]) / w;
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box);
    // Maps -1..1 to the viewport's pixels, then steps back half a side to centre the box. With x =
    // 0 and a viewport 200 wide starting at 0, the centre is pixel 100 and the box covers 96 to
    // 103.
    const int left = box[0] + static_cast<int>(std::floor((x + 1.0) * 0.5 * box[2])) - kSide / 2;
    const int bottom = box[1] + static_cast<int>(std::floor((y + 1.0) * 0.5 * box[3])) - kSide / 2;
    // The clear colour, scissor box and scissor switch belong to the host's context, so they are
    // saved here and put back after the clear.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint oldBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, oldBox);
    // glClear ignores the viewport but obeys the scissor, so without this the whole target would
    // be filled.
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, kSide, kSide);
    glClearColor(0.0f, g_blue ? 0.0f : 1.0f, g_blue ? 1.0f : 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glScissor(oldBox[0], oldBox[1], oldBox[2], oldBox[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
}

OfxStatus OverlayMain(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle)
{
    auto interact = static_cast<OfxInteractHandle>(const_cast<void*>(handle));
    // These three actions are logged by name alone and return before the argument check, so they
    // work with null inArgs.
    if (std::strcmp(action, kOfxActionDescribe) == 0 || std::strcmp(action, kOfxActionCreateInstance) == 0
        || std::strcmp(action, kOfxActionDestroyInstance) == 0) {
        if (std::strcmp(action, kOfxActionCreateInstance) == 0)
            g_blue = false;
        Write(action);
        return kOfxStatOK;
    }
    if (!inArgs)
        return kOfxStatErrBadHandle;
    std::string line = std::string(action) + " time=" + Doubles(inArgs, kOfxPropTime, 1)
        + " scale=" + Doubles(inArgs, kOfxImageEffectPropRenderScale, 2);
    const bool isKey = std::strcmp(action, kOfxInteractActionKeyDown) == 0
        || std::strcmp(action, kOfxInteractActionKeyUp) == 0 || std::strcmp(action, kOfxInteractActionKeyRepeat) == 0;
    // Key lines leave out pixel and background altogether instead of logging them as "none".
    if (!isKey)
        line += " pixel=" + Doubles(inArgs, kOfxInteractPropPixelScale, 2)
            + " background=" + Doubles(inArgs, kOfxInteractPropBackgroundColour, 3);
    line += std::string(" effect=") + (SameEffect(interact, inArgs) ? "1" : "0");
    OfxStatus status = kOfxStatReplyDefault;
    // The prefix is exactly 20 characters long, so this one branch takes every action whose name
    // starts with it, whatever follows.
    if (std::strncmp(action, "OfxInteractActionPen", 20) == 0) {
        line += " pen=" + Doubles(inArgs, kOfxInteractPropPenPosition, 2)
            + " viewport=" + Ints(inArgs, kOfxInteractPropPenViewportPosition, 2)
            + " pressure=" + Doubles(inArgs, kOfxInteractPropPenPressure, 1);
        // A failed read leaves 0, which is more than 10 units from the centre on either axis, so
        // the pen then counts as a miss.
        double pen[2] = {0, 0};
        g_props->propGetDouble(inArgs, kOfxInteractPropPenPosition, 0, &pen[0]);
        g_props->propGetDouble(inArgs, kOfxInteractPropPenPosition, 1, &pen[1]);
        // The limit is inclusive: a pen at (106, 58) is exactly 10 units away and handled, while
        // (107, 58) is about 10.6 away and gets the default reply.
        if (std::hypot(pen[0] - kCentreX, pen[1] - kCentreY) <= 10.0)
            status = kOfxStatOK;
    } else if (isKey) {
        int symbol = 0;
        char* text = nullptr;
        g_props->propGetInt(inArgs, kOfxPropKeySym, 0, &symbol);
        g_props->propGetString(inArgs, kOfxPropKeyString, 0, &text);
        line += " key=" + std::to_string(symbol) + " text=" + (text ? text : "");
        if (symbol == 0x61)
            status = kOfxStatOK;
        // Only the key-down changes the colour and asks for a redraw; repeat and up of the same
        // key are merely reported as handled below.
        if (symbol == 0x63 && std::strcmp(action, kOfxInteractActionKeyDown) == 0) {
            // Set before the request, so that a host which draws from inside interactRedraw
            // already gets the blue square.
            g_blue = true;
            const OfxStatus redraw = g_interacts ? g_interacts->interactRedraw(interact) : kOfxStatFailed;
            line += " redraw=" + std::to_string(redraw);
        }
        if (symbol == 0x63)
            status = kOfxStatOK;
    } else if (std::strcmp(action, kOfxInteractActionDraw) == 0) {
        Draw(inArgs);
        status = kOfxStatOK;
    } else if (std::strcmp(action, kOfxInteractActionGainFocus) == 0
               || std::strcmp(action, kOfxInteractActionLoseFocus) == 0) {
        status = kOfxStatOK;
    }
    // Written after the action has run, so the line can carry the redraw status.
    Write(line);
    return status;
}

/// Copies the source's pixels to the output, row by row within both images' bounds.
OfxStatus Render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    OfxTime time = 0;
    g_props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    OfxImageClipHandle sourceClip = nullptr, outputClip = nullptr;
    if (g_effects->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &sourceClip, nullptr) != kOfxStatOK
        || g_effects->clipGetHandle(effect, kOfxImageEffectOutputClipName, &outputClip, nullptr) != kOfxStatOK)
        return kOfxStatFailed;
    OfxPropertySetHandle source = nullptr, output = nullptr;
    // The statuses aren't checked; the handles start out null, and a null handle leaves the result
    // at failed.
    g_effects->clipGetImage(sourceClip, time, nullptr, &source);
    g_effects->clipGetImage(outputClip, time, nullptr, &output);
    OfxStatus status = kOfxStatFailed;
    if (source && output) {
        void *from = nullptr, *to = nullptr;
        int fromRow = 0, toRow = 0, bounds[4] = {0, 0, 0, 0};
        g_props->propGetPointer(source, kOfxImagePropData, 0, &from);
        g_props->propGetPointer(output, kOfxImagePropData, 0, &to);
        g_props->propGetInt(source, kOfxImagePropRowBytes, 0, &fromRow);
        g_props->propGetInt(output, kOfxImagePropRowBytes, 0, &toRow);
        g_props->propGetIntN(output, kOfxImagePropBounds, 4, bounds);
        // One length serves both sides of the memcpy, so the strides must be equal, and positive
        // because that length is converted to an unsigned size.
        if (from && to && fromRow == toRow && fromRow > 0) {
            for (int y = 0; y < bounds[3] - bounds[1]; ++y)
                std::memcpy(static_cast<char*>(to) + static_cast<long>(y) * toRow,
                            static_cast<const char*>(from) + static_cast<long>(y) * fromRow, toRow);
            status = kOfxStatOK;
        }
    }
    // Reached on success and failure alike, so an image that was obtained is given back even if
    // the other one was not.
    if (source)
        g_effects->clipReleaseImage(source);
    if (output)
        g_effects->clipReleaseImage(output);
    return status;
}

OfxStatus EffectMain(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle)
{
    auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (std::strcmp(action, kOfxActionLoad) == 0)
        return Load();
    if (std::strcmp(action, kOfxActionDescribe) == 0) {
        const OfxPropertySetHandle set = zdtest::ofxbundle::DescribeFilter(g_effects, g_props, effect, "Overlay");
        if (!set)
            return kOfxStatFailed;
        // The status of this call becomes the answer to describe, so a host that refuses the
        // overlay property makes describe fail.
        return g_props->propSetPointer(set, kOfxImageEffectPluginPropOverlayInteractV1, 0,
                                       reinterpret_cast<void*>(&OverlayMain));
    }
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0)
        return zdtest::ofxbundle::DefineRgbaClips(g_effects, g_props, effect);
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0)
        return Render(effect, inArgs);
    return kOfxStatReplyDefault;
}

// Must run before the load action, since Load fetches the suites through this pointer.
void SetHost(OfxHost* host) { g_host = host; }

OfxPlugin g_plugin = {kOfxImageEffectPluginApi, 1, "org.zdtest.Overlay", 1, 0, SetHost, EffectMain};

} // namespace

// Default visibility keeps the symbol exported even in a build that hides symbols, and C linkage
// keeps its name unmangled for the host's lookup.
extern "C" __attribute__((visibility("default"))) int OfxGetNumberOfPlugins() { return 1; }
extern "C" __attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int nth)
{
    return nth == 0 ? &g_plugin : nullptr;
}
