#pragma once

#include "engines/glarn/render/LayerCompositor.h"
#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/gl/FullTargetTriangle.h"

#include <map>
#include <memory>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::zelk {
class EffectProfiler;
}

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

class GpuPassTimer;

/// Runs a layer's enabled picture effects over its picture, in list order, as GLSL passes
/// between two buffers (half floats, premultiplied colour), with each parameter's value at the
/// layer's time. Each pass works texel for texel in the picture's own grid, so the result keeps
/// the picture's orientation. What the effects compute (straight colour c, alpha a; results are
/// clamped to 0..1 and premultiplied again):
///
/// - "Gaussian Blur" (radius r px, direction 0 both, 1 horizontal, 2 vertical): a separable blur,
///   one pass per direction, of the premultiplied colour with weights exp(-i^2 / (2 s^2)),
///   s = r / 3, over the taps i = -ceil(r) .. ceil(r), normalised over all the taps, texels past
///   the picture's edge counting as transparent (the edges fade); nothing for r = 0.
/// - "Invert" (channel 0 RGB, 1 red, 2 green, 3 blue, 4 alpha): c = 1 - c for the chosen colour
///   channels, or a = 1 - a.
/// - "Brightness & Contrast" (b, k in -100..100): c = (c - 0.5) * (1 + k / 100) + 0.5 + b / 100.
/// - "Hue & Saturation" (hue h in degrees, saturation s and lightness l in -100..100; with
///   "Colorize" on, colorizeHue H in degrees and colorizeSaturation S in 0..100 instead of h and
///   s): c (clamped to 0..1) goes to hue, saturation and lightness (H_c, S_c, L_c) of the HSL
///   model; the hue becomes H_c + h (or H), taken modulo 360, the saturation
///   clamp(S_c * (1 + s / 100), 0, 1) (or S / 100), the lightness L_c + (1 - L_c) * l / 100 for
///   l >= 0 and L_c * (1 + l / 100) for l < 0; the result is that HSL colour in RGB. Nothing runs
///   without Colorize when h, s and l are all 0.
/// - "Curves" (five tone curves, each with its switch "curvesPath_master" ... "curvesPath_alpha"
///   on or off at the time): only the curves switched on run; red, green and blue through their
///   own curve, then all three through the master curve; alpha through the alpha curve. Each
///   curve is a 1024-entry table of the editor's spline (ledra::ToneCurve::Table) at the time,
///   read linearly between its entries. Nothing runs with every switch off.
/// - "Levels" (groups rgb, red, green, blue, alpha of input black iB, input white iW, gamma g,
///   output black oB, output white oW): v = oB + (oW - oB) * clamp((x - iB) / (iW - iB), 0, 1)^(1 / g)
///   (g at least 0.01; iW <= iB is a step at iB), the rgb group on red, green and blue first, then
///   each channel's own group, alpha through the alpha group. Nothing runs at the defaults.
/// - "Color Wheels" (per range of shadows, midtones, highlights: hue H, wheel strength w, "S" s,
///   "L" l): with Y the Rec. 709 luma of c and the weights (1 - Y)^2, 2Y(1 - Y), Y^2 of the three
///   ranges, each range adds weight * ((colour of H - its channels' mean) * w * s + (l - 0.5)).
///   Nothing runs when no range adds anything.
///
/// OpenFX effects run on the CPU: the picture is read back as premultiplied floats, the plug-in's
/// render action makes the result at the layer's time and it is uploaded; a render that fails
/// leaves the picture as it was (the runtime logs it once per instance). Other effects are left
/// to their plug-ins. Needs the context it was made in current.
///
/// With a profiler, the passes of the effect it profiles are measured and recorded as one frame
/// of that effect: per pass its end fraction (k / n for the k-th of the effect's n passes), its
/// CPU time (the steady clock around issuing it) and its GPU time (a timer query that is waited
/// for), each only while switched on; the frame's total is the wall time from the first pass's
/// start to the last result.
class EffectPasses {
public:
    EffectPasses();
    ~EffectPasses();
    EffectPasses(const EffectPasses&) = delete;
    EffectPasses& operator=(const EffectPasses&) = delete;

    /// Replaces `source` by the effects' result (`width` x `height` texels, the extent whole)
    /// when at least one pass ran; false (and `source` unchanged) otherwise. Leaves no frame
    /// buffer bound.
    bool Apply(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects, ledra::TimeMs time,
               LayerCompositor::Source& source, int width, int height, zelk::EffectProfiler* profiler = nullptr);

private:
    struct Pass;
    /// The program of one mode and variant (which tone curves, levels groups or wheel ranges
    /// run) on a picture or a plain colour, linked at its first use.
    unsigned int Program(int mode, int variant, bool image);
    void Run(const Pass& pass, const LayerCompositor::Source& input, const std::shared_ptr<qvtl::gl::QvTexture>& output,
             int width, int height);
    /// Runs a GLSL pass or a plug-in's; false when a plug-in's render failed (nothing written).
    bool RunAny(const Pass& pass, const LayerCompositor::Source& input,
                const std::shared_ptr<qvtl::gl::QvTexture>& output, int width, int height, ledra::TimeMs time);
    /// Reads the input back, has the OpenFX plug-in render it at `time` and uploads the result.
    bool RunPlugin(const Pass& pass, const LayerCompositor::Source& input,
                   const std::shared_ptr<qvtl::gl::QvTexture>& output, int width, int height, ledra::TimeMs time);
    static constexpr int kPluginMode = 5;
    static constexpr int kToneEntries = 1024;
    std::shared_ptr<qvtl::gl::QvTexture> Buffer(int index, int width, int height);

    /// The variants of a mode's program (see Pass::variant).
    static constexpr int kVariants = 1024;
    /// The linked programs by (mode * kVariants + variant) * 2 + image.
    std::map<int, unsigned int> m_programs;
    qvtl::gl::FullTargetTriangle m_triangle;
    unsigned int m_frameBuffer = 0;
    unsigned int m_toneTexture = 0;
    std::shared_ptr<qvtl::gl::QvTexture> m_buffers[2];
    std::unique_ptr<GpuPassTimer> m_timer;
};

} // namespace kesp::glarn
