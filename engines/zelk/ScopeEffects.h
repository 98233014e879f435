#pragma once

#include "engines/zelk/EffectPlugin.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

/// The video scopes the runtime brings itself. Each is an effect plug-in whose instances the
/// project keeps in its list of scope effects; the renderer hands them the frame the viewer
/// showed (`Evaluate`), and each draws what it computed in its custom control ("display").
///
/// What they compute from a frame of RGBA bytes (R, G, B in 0..255; alpha is not looked at),
/// with the luma Y = 0.2126 R + 0.7152 G + 0.0722 B and the colour differences
/// Cb = (B - Y) / 1.8556 and Cr = (R - Y) / 1.5748, each level rounded to the nearest integer
/// and limited to 0..255:
///
/// | scope | counts |
/// |---|---|
/// | "Waveform" | per frame column x, 256 luma levels: [x * 256 + Y] |
/// | "RGB Parade" | per channel c (R, G, B) and column x: [(c * width + x) * 256 + value] |
/// | "Vectorscope" | a 256 x 256 grid: [(Cr + 127.5) * 256 + (Cb + 127.5)] |
/// | "Histogram" | per channel c (R, G, B, Y), 256 bins: [c * 256 + value] |
namespace kesp::zelk::ScopeEffects {

extern const qvtl::QvID WaveformID;
extern const qvtl::QvID RgbParadeID;
extern const qvtl::QvID VectorscopeID;
extern const qvtl::QvID HistogramID;

/// The property of each scope's custom control.
constexpr const char* DisplayKey = "display";

enum Kind { Waveform, RgbParade, Vectorscope, Histogram };

/// What one scope computed from one frame.
struct Analysis {
    Kind kind = Waveform;
    /// The frame's size.
    int width = 0;
    int height = 0;
    /// Counts laid out as in the table above.
    std::vector<std::uint32_t> counts;
    /// Counts one more for every frame evaluated.
    std::uint64_t frame = 0;
};

/// The four plug-ins: "Waveform", "RGB Parade", "Vectorscope", "Histogram".
std::vector<std::shared_ptr<EffectPlugin>> Create();
/// Whether `pluginId` is one of the four.
bool IsScope(const qvtl::QvID& pluginId);
/// The scope of a plug-in identifier; false for any other plug-in.
bool KindOf(const qvtl::QvID& pluginId, Kind& kind);

/// The counts of `kind` over `width` x `height` RGBA bytes, rows `rowBytes` apart.
Analysis Compute(Kind kind, const std::uint8_t* rgba, int width, int height, int rowBytes);

/// Gives a new scope instance its custom control. Nothing happens for other instances.
void Attach(ledra::EffectInstance& instance);

/// A scope effect instance as the renderer knows it: which instance, which scope. The renderer
/// keeps no instance itself, so instances live and die on the GUI thread only.
struct Scope {
    qvtl::QvID instance;
    Kind kind = Waveform;
};
/// The scopes among `instances` (others are left out), in order.
std::vector<Scope> ScopesOf(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances);

/// Computes, for each scope of `scopes`, its counts over the frame (any thread). What was kept
/// for instances not among them is dropped.
void Evaluate(const std::vector<Scope>& scopes, const std::uint8_t* rgba, int width, int height, int rowBytes);
/// The last counts computed for the instance; null before any.
std::shared_ptr<const Analysis> Result(const ledra::EffectInstance& instance);

/// Draws `analysis` as a picture of `width` x `height` RGBA bytes, rows bottom-up, over the
/// background colour (0..255 each).
std::vector<std::uint8_t> Picture(const Analysis& analysis, int width, int height, const std::uint8_t background[3]);

} // namespace kesp::zelk::ScopeEffects
