/*
 * Turns a list of visual effects into passes and runs them one after another over a layer's
 * picture. Apply reads the properties at the given time, leaves out effects it recognises as
 * changing nothing, and hands each pass the previous result through two alternating float buffers.
 * Built-in effects share one fragment shader, built separately for each mode, variant and kind of
 * input, while OpenFX effects have the picture read back, rendered on the CPU and uploaded again.
 * The caller's source is replaced only when a pass has run. Apply and the destructor make GL
 * calls, so both need the context current.
 */
#include <GL/glew.h>

#include "engines/glarn/render/EffectPasses.h"
#include "engines/glarn/render/ShaderProgram.h"

#include "engines/glarn/render/GpuPassTimer.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/effects/ToneCurve.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/EffectProfiler.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

// Modes: 1 blur along `step`, 2 invert `channel`, 3 brightness and contrast, 4 hue, saturation
// and lightness (`hsl`: hue shift or hue, saturation factor or saturation, lightness; `colorize`),
// 6 tone curves, 7 levels, 8 colour wheels. Each mode gets its own program with MODE defined, so
// the compiler keeps only that mode's code: a software rasteriser otherwise runs every branch.
// VARIANT says, for the same reason, which of the tone curves run (bit n for curve n), which
// levels groups run (bit g for group g) and which of them bend by their gamma (bit 5 + g), or
// which colour wheel ranges add anything (bit r for range r). IMAGE is 1 when the input is a
// picture, 0 when it is the plain `colour`.
constexpr const char* FragmentSource = R"(
uniform sampler2D image;
uniform vec4 colour;
uniform ivec2 size;
const int mode = MODE;
const int variant = VARIANT;
uniform ivec2 step;
uniform int taps;
uniform float sigma;
uniform int channel;
uniform float brightness;
uniform float contrast;
uniform vec3 hsl;
uniform bool colorize;
uniform sampler2D curves;
uniform float levels[25];
uniform vec3 wheelShift[3];
out vec4 result;

vec4 Fetch(ivec2 p)
{
#if IMAGE
    return texelFetch(image, clamp(p, ivec2(0), size - 1), 0);
#else
    return colour;
#endif
}

vec4 Premultiplied(vec3 c, float a) { return vec4(clamp(c, 0.0, 1.0) * a, a); }

// Row `curve` of the tone tables (1024 entries for the inputs 0..1), read between its entries.
float Tone(int curve, float v)
{
    float at = clamp(v, 0.0, 1.0) * 1023.0;
    int low = int(floor(at));
    int high = min(low + 1, 1023);
    return mix(texelFetch(curves, ivec2(low, curve), 0).r, texelFetch(curves, ivec2(high, curve), 0).r, at - float(low));
}

// Group `g` of the levels (input black, input white, gamma, output black, output white) on v.
float Level(int g, float v)
{
    float inBlack = levels[g * 5];
    float inWhite = levels[g * 5 + 1];
    float t = inWhite > inBlack ? clamp((v - inBlack) / (inWhite - inBlack), 0.0, 1.0) : (v >= inBlack ? 1.0 : 0.0);
    float outBlack = levels[g * 5 + 3];
    if ((variant & (32 << g)) != 0)
        t = pow(t, 1.0 / max(levels[g * 5 + 2], 0.01));
    return outBlack + (levels[g * 5 + 4] - outBlack) * t;
}

vec3 HueSaturation(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    float high = max(c.r, max(c.g, c.b));
    float low = min(c.r, min(c.g, c.b));
    float l = (high + low) * 0.5;
    float range = high - low;
    float s = range > 0.0 ? range / (1.0 - abs(2.0 * l - 1.0)) : 0.0;
    float h = 0.0;
    if (range > 0.0) {
        if (high == c.r)
            h = 60.0 * mod((c.g - c.b) / range, 6.0);
        else if (high == c.g)
            h = 60.0 * ((c.b - c.r) / range + 2.0);
        else
            h = 60.0 * ((c.r - c.g) / range + 4.0);
    }
    if (colorize) {
        h = hsl.x;
        s = hsl.y;
    } else {
        h = h + hsl.x;
        s = clamp(s * hsl.y, 0.0, 1.0);
    }
    h = mod(h, 360.0);
    l = hsl.z >= 0.0 ? l + (1.0 - l) * hsl.z : l * (1.0 + hsl.z);
    float chroma = (1.0 - abs(2.0 * l - 1.0)) * s;
    float sector = h / 60.0;
    float x = chroma * (1.0 - abs(mod(sector, 2.0) - 1.0));
    vec3 rgb;
    if (sector < 1.0)
        rgb = vec3(chroma, x, 0.0);
    else if (sector < 2.0)
        rgb = vec3(x, chroma, 0.0);
    else if (sector < 3.0)
        rgb = vec3(0.0, chroma, x);
    else if (sector < 4.0)
        rgb = vec3(0.0, x, chroma);
    else if (sector < 5.0)
        rgb = vec3(x, 0.0, chroma);
    else
        rgb = vec3(chroma, 0.0, x);
    return rgb + (l - chroma * 0.5);
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (mode == 1) {
        vec4 sum = vec4(0.0);
        float total = 0.0;
        float spread = -1.0 / (2.0 * sigma * sigma);
        for (int i = -taps; i <= taps; ++i) {
            float w = exp(float(i * i) * spread);
            ivec2 q = p + i * step;
            // Past the picture's edge lies nothing: the edges fade.
            if (all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, size)))
                sum += w * (IMAGE != 0 ? texelFetch(image, q, 0) : colour);
            total += w;
        }
        result = sum / total;
        return;
    }
    vec4 texel = Fetch(p);
    float a = texel.a;
    vec3 c = a > 0.0 ? texel.rgb / a : vec3(0.0);
    if (mode == 2) {
        if (channel == 4) {
            result = Premultiplied(c, 1.0 - a);
            return;
        }
        if (channel == 0)
            c = 1.0 - c;
        else
            c[channel - 1] = 1.0 - c[channel - 1];
        result = Premultiplied(c, a);
        return;
    }
    if (mode == 4) {
        result = Premultiplied(HueSaturation(c), a);
        return;
    }
    if (mode == 6) {
        c = clamp(c, 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            if ((variant & (2 << i)) != 0)
                c[i] = Tone(i + 1, c[i]);
        if ((variant & 1) != 0)
            c = vec3(Tone(0, c.r), Tone(0, c.g), Tone(0, c.b));
        if ((variant & 16) != 0)
            a = Tone(4, a);
        result = Premultiplied(c, a);
        return;
    }
    if (mode == 7) {
        c = clamp(c, 0.0, 1.0);
        if ((variant & 1) != 0)
            c = vec3(Level(0, c.r), Level(0, c.g), Level(0, c.b));
        for (int i = 0; i < 3; ++i)
            if ((variant & (2 << i)) != 0)
                c[i] = Level(i + 1, c[i]);
        if ((variant & 16) != 0)
            a = Level(4, clamp(a, 0.0, 1.0));
        result = Premultiplied(c, a);
        return;
    }
    if (mode == 8) {
        c = clamp(c, 0.0, 1.0);
        float y = dot(c, vec3(0.2126, 0.7152, 0.0722));
        if ((variant & 1) != 0)
            c += (1.0 - y) * (1.0 - y) * wheelShift[0];
        if ((variant & 2) != 0)
            c += 2.0 * y * (1.0 - y) * wheelShift[1];
        if ((variant & 4) != 0)
            c += y * y * wheelShift[2];
        result = Premultiplied(c, a);
        return;
    }
    c = (c - 0.5) * (1.0 + contrast / 100.0) + 0.5 + brightness / 100.0;
    result = Premultiplied(c, a);
}
)";

// Tries the types a value may hold in turn: a float as it is, an int converted, a bool as 1 or 0.
// An effect without properties, a missing key or a value of another type gives the fallback, so
// callers pass the neutral setting and need no checks of their own.
float FloatAt(const ledra::EffectInstance& effect, const char* key, ledra::TimeMs time, float fallback)
{
    const auto& properties = effect.Properties();
    if (!properties || !properties->HasProperty(key))
        return fallback;
    const ledra::PropertyValue value = properties->ValueAtTime(key, time);
    // Given a pointer, boost::get answers null for another type instead of throwing, which lets
    // the tests below follow one another.
    if (const float* f = boost::get<float>(&value))
        return *f;
    if (const int* i = boost::get<int>(&value))
        return static_cast<float>(*i);
    if (const bool* b = boost::get<bool>(&value))
        return *b ? 1.0f : 0.0f;
    return fallback;
}

// The colour of a hue (degrees) at full saturation and value.
std::array<float, 3> HueColour(float hue)
{
    // The inner remainder may be negative, so a full turn is added before the second one: -30
    // becomes 330, and h is 5.5. The result counts sixths of the circle.
    const float h = std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f) / 60.0f;
    // The channel between full and zero rises and falls across each pair of sixths. A hue of 210
    // gives h = 3.5 and x = 0.5, so case 3 answers {0, 0.5, 1}.
    const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
    // The cap keeps the sector at 5 even if the division were to round up to 6.
    switch (std::min(5, static_cast<int>(h))) {
    case 0: return {1.0f, x, 0.0f};
    case 1: return {x, 1.0f, 0.0f};
    case 2: return {0.0f, 1.0f, x};
    case 3: return {0.0f, x, 1.0f};
    case 4: return {x, 0.0f, 1.0f};
    default: return {1.0f, 0.0f, x};
    }
}

int IntAt(const ledra::EffectInstance& effect, const char* key, ledra::TimeMs time, int fallback)
{
    return static_cast<int>(std::lround(FloatAt(effect, key, time, static_cast<float>(fallback))));
}

} // namespace

// One step of the chain, with its settings already read at the frame's time. An effect can make
// more than one, as a blur in both directions does. Fields of the other modes keep their defaults,
// and an empty `tones` tells Run that there is no table to upload.
struct EffectPasses::Pass {
    // Borrowed from the list given to Apply, whose shared pointers keep the instance alive while
    // the passes run.
    const ledra::EffectInstance* effect = nullptr;
    /// Mode 5: an OpenFX effect, rendered by its plug-in on the CPU.
    std::shared_ptr<ledra::EffectInstance> plugin;
    // Selects the branch of the shader. Mode 3 has no test of its own there: it is what main does
    // once no other mode has returned.
    int mode = 0;
    // The blur adds 2 * taps + 1 texels for each output texel, moving by (stepX, stepY) between
    // them.
    int stepX = 0, stepY = 0, taps = 0;
    // The shader divides by sigma squared in mode 1, so a blur pass needs it above 0.
    float sigma = 1.0f;
    int channel = 0;
    float brightness = 0.0f, contrast = 0.0f;
    // Hue shift 0, saturation factor 1 and lightness 0 are the neutral values when `colorize` is
    // off.
    float hsl[3] = {0.0f, 1.0f, 0.0f};
    bool colorize = false;
    /// Mode 6: bit n set when curve n is switched on; mode 7: bit g set when levels group g is
    /// not at its defaults, bit 5 + g when its gamma is not 1; mode 8: bit r set when range r
    /// adds anything.
    int variant = 0;
    /// Mode 6: the five tables, 1024 entries each.
    std::vector<float> tones;
    /// Mode 7: the five groups of levels, five values each.
    float levels[25] = {};
    /// Mode 8: what each of the shadows, midtones and highlights wheels adds to the colour.
    float wheelShift[9] = {};
};

EffectPasses::EffectPasses() = default;

EffectPasses::~EffectPasses()
{
    // An entry can hold 0, since Program adds it to the map before linking.
    for (const auto& [key, program] : m_programs)
        if (program)
            glDeleteProgram(program);
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_toneTexture)
        glDeleteTextures(1, &m_toneTexture);
}

// Links a program on its first use and keeps it for later calls. An entry of 0 means that it is
// not linked yet, so the link is tried again on the next request.
unsigned int EffectPasses::Program(int mode, int variant, bool image)
{
    // The mask works only while kVariants is a power of two. Levels use bits 0 to 9, so kVariants
    // must be at least 1024 for none of them to be lost.
    variant &= kVariants - 1;
    // Mode, variant and input kind are packed into one number. With the variant kept below
    // kVariants, no two combinations share a key.
    unsigned int& program = m_programs[(mode * kVariants + variant) * 2 + (image ? 1 : 0)];
    if (!program) {
        // GLSL wants the version directive ahead of all other code, and the shared source tests
        // MODE, VARIANT and IMAGE, so the defines go between the two.
        const std::string fragment = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define VARIANT "
            + std::to_string(variant) + "\n#define IMAGE " + (image ? "1" : "0") + "\n" + std::string(FragmentSource);
        program = LinkProgram(
            "Effect", {{GL_VERTEX_SHADER, qvtl::gl::FullTargetVertexSource}, {GL_FRAGMENT_SHADER, fragment.c_str()}});
    }
    CheckGLError();
    return program;
}

// Hands back the texture in slot `index` if it has the right size and the slot is its only owner;
// otherwise a new one takes its place. The use count is read before the return value adds an
// owner, so a count of 1 means that nobody else holds it.
std::shared_ptr<qvtl::gl::QvTexture> EffectPasses::Buffer(int index, int width, int height)
{
    auto& buffer = m_buffers[index];
    // A buffer still held elsewhere (the last call's result while its caller draws it) is left
    // to its holder.
    if (!buffer || buffer.use_count() > 1 || buffer->Width() != width || buffer->Height() != height)
        buffer = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT);
    return buffer;
}

// Draws one shader pass from `input` into `output`. Output texel p is computed from input texel p,
// or from its neighbours in a blur, so nothing is scaled. The texture, program and framebuffer
// bindings are cleared at the end, but the viewport stays at the output's size and blending stays
// off.
void EffectPasses::Run(const Pass& pass, const LayerCompositor::Source& input,
                       const std::shared_ptr<qvtl::gl::QvTexture>& output, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output->Name(), 0);
    glViewport(0, 0, width, height);
    // The shader's result has to replace what a reused buffer still holds, alpha included, and not
    // be mixed with it.
    glDisable(GL_BLEND);
    const unsigned int program = Program(pass.mode, pass.variant, input.texture != nullptr);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.texture ? input.texture->Name() : 0);
    // A uniform that the chosen mode does not use may be dropped by the compiler. Its location is
    // then -1, which glUniform calls ignore, so all the settings can be sent to each program
    // without asking which ones it has.
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    glUniform1i(at("image"), 0);
    glUniform4f(at("colour"), input.colour[0], input.colour[1], input.colour[2], input.colour[3]);
    // The picture may fill only part of its texture: an extent of 0.5 in a texture 1920 wide gives
    // a size of 960. Fetch clamps to this size, so output beyond the picture repeats its edge
    // texel, while the blur counts such places as empty.
    glUniform2i(at("size"),
                input.texture ? static_cast<int>(std::lround(input.extent[0] * input.texture->Width())) : width,
                input.texture ? static_cast<int>(std::lround(input.extent[1] * input.texture->Height())) : height);
    glUniform2i(at("step"), pass.stepX, pass.stepY);
    glUniform1i(at("taps"), pass.taps);
    glUniform1f(at("sigma"), pass.sigma);
    glUniform1i(at("channel"), pass.channel);
    glUniform1f(at("brightness"), pass.brightness);
    glUniform1f(at("contrast"), pass.contrast);
    glUniform3f(at("hsl"), pass.hsl[0], pass.hsl[1], pass.hsl[2]);
    glUniform1i(at("colorize"), pass.colorize ? 1 : 0);
    // The tone tables use texture unit 1, as the picture already has unit 0.
    glUniform1i(at("curves"), 1);
    glUniform1fv(at("levels"), 25, pass.levels);
    // The nine floats go up as three vectors, one for each of shadows, midtones and highlights.
    glUniform3fv(at("wheelShift"), 3, pass.wheelShift);
    if (!pass.tones.empty()) {
        if (!m_toneTexture)
            glGenTextures(1, &m_toneTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_toneTexture);
        // The tables are read from client memory, tightly packed, whatever the last upload left set.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        // Each curve is one row, so row n must hold curve n. The upload is repeated for every tone
        // pass, because one texture serves all effects and their curves may change with time.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kToneEntries, ledra::Curves2DInstanceData::CurveCount, 0, GL_RED,
                     GL_FLOAT, pass.tones.data());
        // The shader fetches single entries and mixes neighbours itself: an input of 0.5 lands at
        // 511.5, halfway between entries 511 and 512.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    m_triangle.Draw();
    if (!pass.tones.empty()) {
        // Unit 1 is cleared as well, and unit 0 made active again, because the unbinding below
        // acts on the active unit.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    // The framebuffer is shared by all passes, so the output is taken off it before a later pass
    // reads that texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
}

// Sends the pass to the GPU or to its plug-in. False can come only from the plug-in path and means
// that `output` was not written.
bool EffectPasses::RunAny(const Pass& pass, const LayerCompositor::Source& input,
                          const std::shared_ptr<qvtl::gl::QvTexture>& output, int width, int height, ledra::TimeMs time)
{
    if (pass.mode != kPluginMode) {
        Run(pass, input, output, width, height);
        return true;
    }
    return RunPlugin(pass, input, output, width, height, time);
}

// Copies the input to client memory as RGBA floats, lets the plug-in render on that copy, and
// uploads it to `output`. The GPU has to finish the earlier passes before the read returns, so a
// plug-in in the middle of a chain stalls it. On failure the function returns before the upload.
bool EffectPasses::RunPlugin(const Pass& pass, const LayerCompositor::Source& input,
                             const std::shared_ptr<qvtl::gl::QvTexture>& output, int width, int height,
                             ledra::TimeMs time)
{
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    // Starts at zero, so where the input texture is smaller than the output the rest stays
    // transparent black.
    std::vector<float> pixels(rowFloats * height);
    if (input.texture) {
        // The input's texels, as the GLSL passes see them: texel p of the output is texel p of
        // the input.
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.texture->Name(), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        const int readWidth = std::min(width, input.texture->Width());
        const int readHeight = std::min(height, input.texture->Height());
        // Rows are laid out at the output's width even when fewer texels are read. With a texture
        // 1280 wide and an output 1920 wide, each row gets 1280 texels and the next one still
        // starts 1920 pixels on.
        glPixelStorei(GL_PACK_ROW_LENGTH, width);
        glReadPixels(0, 0, readWidth, readHeight, GL_RGBA, GL_FLOAT, pixels.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            std::copy(input.colour.begin(), input.colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Plug-ins take the bottom row first; a picture whose first row is its top is turned over
    // for them and back.
    const auto flip = [&] {
        // Row y changes places with row height - 1 - y. At a height of 5, rows 0 and 4 and rows 1
        // and 3 are swapped, and row 2 stays where it is.
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowFloats),
                             pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowFloats),
                             pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowFloats));
    };
    if (input.topDown)
        flip();
    if (!zelk::ofx::OfxRuntime::Instance().Render(pass.plugin, time, pixels, width, height))
        return false;
    // The output must have the input's row order, since Apply carries `topDown` on unchanged to
    // the next pass and to the caller.
    if (input.topDown)
        flip();
    glBindTexture(GL_TEXTURE_2D, output->Name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Writes into storage the texture already has, so `output` must be width by height, as Buffer
    // makes it.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLError();
    return true;
}

// Works in two stages: first all effects become passes, then the passes run in the same order.
// Returns true when `source` now holds a new picture of width by height. On false `source` is as
// it was, whether no effect applied or every plug-in failed.
bool EffectPasses::Apply(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects, ledra::TimeMs time,
                         LayerCompositor::Source& source, int width, int height, zelk::EffectProfiler* profiler)
{
    using IDs = ledra::BuiltIn2DPluginQvID;
    if (width <= 0 || height <= 0)
        return false;
    std::vector<Pass> passes;
    for (const auto& effect : effects) {
        if (!effect || !effect->Enabled() || effect->PluginType() != ledra::EffectInstance::VisualEffect)
            continue;
        const qvtl::QvID& id = effect->PluginID();
        // Asked before the built-in IDs are compared, so an ID that the OpenFX runtime serves goes
        // to the plug-in.
        if (zelk::ofx::OfxRuntime::Instance().Serves(id)) {
            Pass plugin;
            plugin.effect = effect.get();
            plugin.mode = kPluginMode;
            plugin.plugin = effect;
            passes.push_back(plugin);
        } else if (id == IDs::GaussianBlurPluginID) {
            const float radius = FloatAt(*effect, "radius", time, 0.0f);
            const int direction = IntAt(*effect, "direction", time, 0);
            // Besides having nothing to blur, a radius of 0 would give a sigma of 0 and a division
            // by zero in the shader.
            if (radius <= 0.0f)
                continue;
            Pass blur;
            blur.effect = effect.get();
            blur.mode = 1;
            // Sigma is a third of the radius, so the weights have almost died away at the last
            // tap. A radius of 4.5 gives 5 taps and a sigma of 1.5, which is 11 texels along the
            // line.
            blur.taps = static_cast<int>(std::ceil(radius));
            blur.sigma = radius / 3.0f;
            // Direction 1 blurs only along x and 2 only along y; other values do both. A Gaussian
            // splits into two such passes, so with 5 taps each texel costs 22 reads and not the
            // 121 of a square.
            if (direction != 2) {
                blur.stepX = 1;
                passes.push_back(blur);
            }
            if (direction != 1) {
                // The second pass reuses the same struct, so the x step must be cleared or the
                // blur would run along the diagonal.
                blur.stepX = 0;
                blur.stepY = 1;
                passes.push_back(blur);
            }
        } else if (id == IDs::InvertPluginID) {
            Pass invert;
            invert.effect = effect.get();
            invert.mode = 2;
            // 0 inverts all three colours, 1 to 3 invert red, green or blue, and 4 inverts alpha.
            // The clamp matters because the shader uses channel - 1 as an index into the colour.
            invert.channel = std::min(4, std::max(0, IntAt(*effect, "channel", time, 0)));
            passes.push_back(invert);
        } else if (id == IDs::BrightnessContrastPluginID) {
            Pass grade;
            grade.effect = effect.get();
            // Contrast turns about mid-grey and brightness is added after it, both in percent.
            // With brightness 20 and contrast 50, a value of 0.6 becomes 0.1 * 1.5 + 0.5 + 0.2 =
            // 0.85.
            grade.mode = 3;
            grade.brightness = FloatAt(*effect, "brightness", time, 0.0f);
            grade.contrast = FloatAt(*effect, "contrast", time, 0.0f);
            passes.push_back(grade);
        } else if (id == IDs::HueSaturationPluginID) {
            Pass hue;
            hue.mode = 4;
            hue.colorize = FloatAt(*effect, "colorize", time, 0.0f) != 0.0f;
            // With `colorize` on, these two replace the picture's own hue and saturation;
            // otherwise they are a shift and a factor.
            if (hue.colorize) {
                hue.hsl[0] = FloatAt(*effect, "colorizeHue", time, 0.0f);
                hue.hsl[1] =
                    std::min(1.0f, std::max(0.0f, FloatAt(*effect, "colorizeSaturation", time, 25.0f) / 100.0f));
            } else {
                hue.hsl[0] = FloatAt(*effect, "hue", time, 0.0f);
                // A saturation of -100 gives a factor of 0, which is grey, and 50 gives 1.5. The
                // shader clamps the product to 0..1.
                hue.hsl[1] = 1.0f + FloatAt(*effect, "saturation", time, 0.0f) / 100.0f;
            }
            // Positive values move lightness towards white and negative ones towards black: 0.5
            // turns 0.4 into 0.4 + 0.6 * 0.5 = 0.7.
            hue.hsl[2] = std::min(1.0f, std::max(-1.0f, FloatAt(*effect, "lightness", time, 0.0f) / 100.0f));
            // Without Colorize, no shift and no change leave every colour as it is.
            if (!hue.colorize && hue.hsl[0] == 0.0f && hue.hsl[1] == 1.0f && hue.hsl[2] == 0.0f)
                continue;
            passes.push_back(hue);
        } else if (id == IDs::Curves2DPluginID) {
            Pass tone;
            tone.effect = effect.get();
            tone.mode = 6;
            // Null when the effect has no data or data of another kind. The loop then does not
            // start, the variant stays 0 and the effect is skipped.
            const auto data = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData());
            for (int curve = 0; data && curve < ledra::Curves2DInstanceData::CurveCount; ++curve) {
                const char* key = ledra::Curves2DInstanceData::ChannelPropertyNames[curve];
                const ledra::MotionPathPtr path = data->CurvePath(curve);
                const bool on = path && FloatAt(*effect, key, time, 0.0f) != 0.0f;
                // A curve that is off still adds a full row of zeros, to keep the rows after it in
                // place. Its variant bit stays clear, so the shader never reads that row.
                const std::vector<float> table = on
                    ? ledra::ToneCurve::Table(
                        ledra::ToneCurve::DisplayPoints(ledra::ToneCurve::Positions(*path, int(time))), kToneEntries)
                    : std::vector<float>(kToneEntries, 0.0f);
                tone.tones.insert(tone.tones.end(), table.begin(), table.end());
                // With curves 0 and 2 on, the variant is 1 | 4 = 5: the shader takes green through
                // row 2 first, then all three colours through row 0.
                if (on)
                    tone.variant |= 1 << curve;
            }
            // No curve switched on: the picture stays as it is.
            if (tone.variant == 0)
                continue;
            passes.push_back(tone);
        } else if (id == IDs::LevelsPluginID) {
            Pass levels;
            levels.effect = effect.get();
            levels.mode = 7;
            const char* groups[] = {"rgb", "red", "green", "blue", "alpha"};
            const char* fields[] = {"InputBlack", "InputWhite", "Gamma", "OutputBlack", "OutputWhite"};
            const float defaults[] = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
            for (int g = 0; g < 5; ++g) {
                for (int f = 0; f < 5; ++f) {
                    // Property names are built from the two lists: group 1 and field 2 give
                    // "redGamma", stored at levels[7]. The order of both lists is the one the
                    // shader indexes by.
                    const std::string key = std::string(groups[g]) + fields[f];
                    float value = FloatAt(*effect, key.c_str(), time, defaults[f]);
                    if (!std::isfinite(value))
                        value = defaults[f];
                    levels.levels[g * 5 + f] = value;
                    // A changed gamma sets two bits, as 33 is 1 + 32: the group's own bit and the
                    // one that turns on its power function. For group 1 that is 66, bits 1 and 6.
                    if (value != defaults[f])
                        levels.variant |= (f == 2 ? 33 : 1) << g;
                }
            }
            // A group at its defaults leaves its channels as they are; nothing runs at all five.
            if (levels.variant == 0)
                continue;
            passes.push_back(levels);
        } else if (id == IDs::ColorWheelsPluginID) {
            Pass wheels;
            wheels.effect = effect.get();
            wheels.mode = 8;
            // Shadows, midtones, highlights: what each range adds to the colour.
            const char* ranges[] = {"shadows", "midtones", "highlights"};
            for (int r = 0; r < 3; ++r) {
                const std::string range(ranges[r]);
                const std::array<float, 3> colour = HueColour(FloatAt(*effect, (range + "Hue").c_str(), time, 0.0f));
                // Taking off the mean makes the wheel tint without brightening: the three shifts
                // add up to zero. Hue 0 at a strength of 0.3 gives +0.2 for red and -0.1 each for
                // green and blue.
                const float mean = (colour[0] + colour[1] + colour[2]) / 3.0f;
                const float strength = FloatAt(*effect, (range + "WheelStrength").c_str(), time, 0.0f)
                    * FloatAt(*effect, (range + "Strength").c_str(), time, 1.0f);
                // A lightness of 0.5 is neutral; 0.6 adds 0.1 to each channel of the range.
                const float lift = FloatAt(*effect, (range + "Lightness").c_str(), time, 0.5f) - 0.5f;
                for (int i = 0; i < 3; ++i) {
                    const float shift = (colour[std::size_t(i)] - mean) * strength + lift;
                    // The shader weights the ranges by luminance y as (1 - y)², 2y(1 - y) and y²,
                    // which add up to 1. At y = 0.5 the shadows and highlights count a quarter
                    // each and the midtones half.
                    wheels.wheelShift[r * 3 + i] = std::isfinite(shift) ? shift : 0.0f;
                    if (wheels.wheelShift[r * 3 + i] != 0.0f)
                        wheels.variant |= 1 << r;
                }
            }
            if (wheels.variant == 0)
                continue;
            passes.push_back(wheels);
        }
    }
    if (passes.empty())
        return false;
    if (!m_frameBuffer)
        glGenFramebuffers(1, &m_frameBuffer);
    // The profiled effect's passes: how many there are, and the clock of its frame.
    const ledra::EffectInstance* profiled = nullptr;
    int profiledCount = 0;
    for (const Pass& pass : passes) {
        if (profiler && (pass.effect == profiled || (!profiled && profiler->IsProfiled(*pass.effect)))) {
            profiled = pass.effect;
            ++profiledCount;
        }
    }
    // Made only once an effect is profiled, then kept for later calls.
    if (profiled && !m_timer)
        m_timer = std::make_unique<GpuPassTimer>();
    const bool timeGpu = profiled && profiler->GLEnabled();
    zelk::EffectProfiler::CpuTimer frameClock;
    int profiledDone = 0;
    // A working copy, so that `source` stays untouched until the outcome is known.
    LayerCompositor::Source current = source;
    int next = 0;
    bool ran = false;
    for (const Pass& pass : passes) {
        // The result of the last pass goes to a buffer the next call does not reuse at once.
        const auto output = Buffer(next, width, height);
        if (profiled && pass.effect == profiled) {
            if (profiledDone == 0) {
                profiler->BeginFrame(*profiled);
                // Started again here, so that the time of passes before the profiled effect is
                // left out.
                frameClock = zelk::EffectProfiler::CpuTimer();
            }
            if (timeGpu)
                m_timer->Begin();
            const zelk::EffectProfiler::CpuTimer passClock;
            const bool passRan = RunAny(pass, current, output, width, height, time);
            // Read before the GPU timer is ended, so the cost of ending it does not count as the
            // pass's CPU time.
            const double cpu = passClock.Elapsed();
            const double gpu = timeGpu ? m_timer->End() : 0.0;
            ++profiledDone;
            // The second argument is the share of the effect's passes done so far: with two
            // counted, 0.5 and then 1. A failed plug-in pass is recorded too, as the check of
            // `passRan` comes later.
            profiler->RecordPass(*profiled, static_cast<double>(profiledDone) / profiledCount, cpu, gpu);
            if (profiledDone == profiledCount)
                profiler->EndFrame(*profiled, frameClock.Elapsed());
            if (!passRan)
                continue;
        } else if (!RunAny(pass, current, output, width, height, time)) {
            // The failed pass is left out of the chain: `current` and `next` stay, so the
            // following pass reads the same input and writes to the same slot.
            continue;
        }
        ran = true;
        current.texture = output;
        // The first input may have filled only part of its texture, but a pass's output fills all
        // of its buffer.
        current.extent = {1.0f, 1.0f};
        // A pass must not write to the texture it samples, so the two slots alternate: the next
        // pass reads this output and writes to the other slot.
        next = next == 0 ? 1 : 0;
    }
    if (!ran)
        return false;
    // This shared pointer is what makes Buffer leave the texture alone for as long as the caller
    // holds it.
    source.texture = current.texture;
    source.extent = {1.0f, 1.0f};
    source.linearFilter = true;
    source.opaque = false; // an effect may leave any alpha
    source.texels.reset(); // and the bytes it was made from are not its picture
    // The caller keeps the result while it draws it; the next call writes it again only once it
    // has been let go.
    return true;
}

} // namespace kesp::glarn
