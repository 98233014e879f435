/*
 * Turns video frames into the pictures of four scopes: waveform, RGB parade, vectorscope and
 * histogram. Data takes two separate steps. `Evaluate` counts a frame's pixels into bins for the
 * scopes that `ScopesOf` picked out and publishes them in a store locked by a mutex; later, the
 * draw entry that `Attach` installs fetches an instance's counts with `Result`, colours them with
 * `Picture` and blits them into the current frame buffer. Drawing before the first `Evaluate`
 * shows the plain background. Counting needs no OpenGL context, whereas drawing needs a current
 * one and keeps its textures per context and instance.
 */
#include "engines/zelk/ScopeEffects.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/zelk/EffectPluginObject.h"
#include "qvtl/thread/QvOwnThread.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::zelk::ScopeEffects {

// These identifiers link the plug-ins made in `Create` to the kinds told apart in `KindOf`. A
// further scope needs an entry in both, and also bins in `CountAll` and a case in `Picture`.
const qvtl::QvID WaveformID("A1D9BADE-2622-440A-A89F-A4AE84141001");
const qvtl::QvID RgbParadeID("CDE6FB0A-BF41-4524-A6BC-3BB8DAC569D6");
const qvtl::QvID VectorscopeID("D8437AD8-0942-4108-9A58-7E79DB6F617C");
const qvtl::QvID HistogramID("3E417825-69C1-46AD-83C9-75B2ED382FAD");

namespace {

using namespace ledra;

int Level(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

/// As `Level` for a finite value of at most a few thousand either way, without the library
/// call: the nearest whole number, halves away from zero.
inline int FiniteLevel(double value)
{
    // The cast drops the fraction, so `part` carries the sign of `value` and one test per side
    // does the rounding: 2.5 gives 2 and 0.5, hence 3; -0.5 gives 0 and -0.5, hence -1, which the
    // clamp lifts to 0. A value outside the range of int would make the cast undefined, which is
    // why the input has to be small and finite.
    const int whole = static_cast<int>(value); // towards zero
    const double part = value - whole; // exact at these sizes
    const int level = whole + (part >= 0.5 ? 1 : 0) - (part <= -0.5 ? 1 : 0);
    return level < 0 ? 0 : (level > 255 ? 255 : level);
}

// Builds a plug-in whose interface is a single custom control inside a root container. The control
// and the one parameter share `DisplayKey`, which ties the drawn area to the parameter.
std::shared_ptr<EffectPlugin> ScopePlugin(const qvtl::QvID& id, const wchar_t* name)
{
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    // The control takes a wide key while `DisplayKey` is narrow, so each character is widened
    // singly; this is right for plain ASCII keys.
    const std::wstring key(DisplayKey, DisplayKey + std::char_traits<char>::length(DisplayKey));
    root->AppendChildNode(std::make_shared<PluginUICustomControl>(root, L"", key, 0, 0.0, 64, 64, 256, 256));
    return std::make_shared<EffectPlugin>(
        id, name, AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{{DisplayKey, PropertyValue(0), 0, std::nullopt}}, root);
}

/// The counts kept per instance, by its identifier.
struct Store {
    std::mutex mutex;
    // The analyses are const and shared: a drawer that has fetched one can go on reading it
    // without the lock while `Evaluate` replaces the map.
    std::unordered_map<qvtl::QvID, std::shared_ptr<const Analysis>> results;
    // Number of `Evaluate` calls so far, guarded by `mutex`; the first frame gets 1.
    std::uint64_t frames = 0;
};

Store& Results()
{
    static Store store;
    return store;
}

/// The texture and read frame buffer a scope's picture is blitted from, kept per context and
/// instance so that a redraw writes into them instead of making and deleting them (deleting a
/// texture a pending blit reads makes the renderer finish that blit first).
struct DisplayTarget {
    // Zero means that the OpenGL objects have not been made yet; `DrawDisplay` makes both names
    // together.
    GLuint texture = 0;
    GLuint readBuffer = 0;
    // Size the texture's storage was last allocated with. It starts at 0 x 0, which no accepted
    // picture has, so the first draw takes the allocating path.
    int width = 0;
    int height = 0;
};

struct DisplayTargets {
    std::mutex mutex;
    // Keyed by context first, because frame buffer names are valid only in the context that made
    // them.
    std::unordered_map<QOpenGLContext*, std::unordered_map<qvtl::QvID, DisplayTarget>> byContext;
};

DisplayTargets& KeptTargets()
{
    static DisplayTargets targets;
    return targets;
}

/// The kept target of `instance` in `context` (current), made on first use. A context's targets
/// go with it: deleted when it is current as it goes, else left to it.
DisplayTarget& TargetOf(QOpenGLContext* context, const qvtl::QvID& instance)
{
    DisplayTargets& targets = KeptTargets();
    // The lock covers the maps, not the use of the returned reference. That reference stays valid
    // as other entries are added, since `unordered_map` does not move its elements on a rehash; it
    // ends when the context's entry is erased.
    std::lock_guard<std::mutex> lock(targets.mutex);
    const auto found = targets.byContext.find(context);
    // A missing entry means the context is new here, so the cleanup is connected once per context;
    // the last line of the function then creates the entry.
    if (found == targets.byContext.end()) {
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] {
            DisplayTargets& all = KeptTargets();
            std::lock_guard<std::mutex> lock(all.mutex);
            const auto own = all.byContext.find(context);
            if (own == all.byContext.end())
                return;
            // OpenGL deletes names in whichever context is current, so deleting while another one
            // is current could hit that context's unrelated objects.
            if (QOpenGLContext::currentContext() == context) {
                QOpenGLExtraFunctions* gl = context->extraFunctions();
                for (const auto& kept : own->second) {
                    gl->glDeleteFramebuffers(1, &kept.second.readBuffer);
                    gl->glDeleteTextures(1, &kept.second.texture);
                }
            }
            // Erased in either case: a later context could be allocated at the same address and
            // would otherwise inherit dead names and get no cleanup connection.
            all.byContext.erase(own);
        });
    }
    return targets.byContext[context][instance];
}

/// Draws the picture of the instance's last counts into the current frame buffer.
void DrawDisplay(const std::shared_ptr<EffectInstance>& instance, int width, int height, double red, double green,
                 double blue)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !instance || width <= 0 || height <= 0)
        return;
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    // The same colour as the clear below, in bytes: `Picture` fills its pixels with it, so cells
    // without counts match the cleared background.
    const std::uint8_t background[3] = {static_cast<std::uint8_t>(Level(red * 255)),
                                        static_cast<std::uint8_t>(Level(green * 255)),
                                        static_cast<std::uint8_t>(Level(blue * 255))};
    gl->glClearColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // Fetched after the clear, so an instance that has no counts yet still gets its background.
    const std::shared_ptr<const Analysis> analysis = Result(*instance);
    if (!analysis)
        return;
    const std::vector<std::uint8_t> picture = Picture(*analysis, width, height, background);

    GLint drawBuffer = 0;
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
    // The picture is tightly packed, four bytes a pixel. A row length or skip left set by other
    // code would make the upload read from wrong places, so these values are saved, set to the
    // plain layout and put back after the upload.
    GLint unpack[4] = {};
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack[0]);
    gl->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpack[1]);
    gl->glGetIntegerv(GL_UNPACK_SKIP_ROWS, &unpack[2]);
    gl->glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &unpack[3]);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    DisplayTarget& target = TargetOf(context, instance->ID());
    if (!target.texture) {
        gl->glGenTextures(1, &target.texture);
        gl->glGenFramebuffers(1, &target.readBuffer);
    }
    gl->glBindTexture(GL_TEXTURE_2D, target.texture);
    // Storage is allocated anew only when the size changes; at an unchanged size the pixels are
    // overwritten in place.
    if (target.width != width || target.height != height) {
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        target.width = width;
        target.height = height;
    } else {
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, unpack[0]);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, unpack[1]);
    gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, unpack[2]);
    gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, unpack[3]);
    // Only the read side is switched to the kept buffer, and the blit then copies 1:1 from corner
    // to corner. OpenGL counts rows from the bottom, so row 0 of the picture ends up lowest.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, target.readBuffer);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
    gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // `GL_FRAMEBUFFER` binds both sides, so after the draw the read side also points at the buffer
    // that was the draw target on entry.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
}

/// How bright a cell of `count` shows when the fullest holds `peak`.
double Brightness(std::uint32_t count, std::uint32_t peak)
{
    if (count == 0 || peak == 0)
        return 0.0;
    return std::sqrt(static_cast<double>(count) / peak);
}

// Moves each channel from its present value towards `colour` (0 to 1 per channel) by `amount`: a
// channel at 0 with colour 0.4 and amount 0.5 becomes 51, half of 102. Amount 0 leaves the colour
// as it was.
inline void Blend(std::uint8_t* pixel, const double colour[3], double amount)
{
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>(FiniteLevel(pixel[c] + (colour[c] * 255.0 - pixel[c]) * amount));
    pixel[3] = 255;
}

} // namespace

std::vector<std::shared_ptr<EffectPlugin>> Create()
{
    return {ScopePlugin(WaveformID, L"Waveform"), ScopePlugin(RgbParadeID, L"RGB Parade"),
            ScopePlugin(VectorscopeID, L"Vectorscope"), ScopePlugin(HistogramID, L"Histogram")};
}

// Leaves `kind` untouched when it returns false, so callers that pass an uninitialised one may
// read it only after true.
bool KindOf(const qvtl::QvID& pluginId, Kind& kind)
{
    if (pluginId == WaveformID)
        kind = Waveform;
    else if (pluginId == RgbParadeID)
        kind = RgbParade;
    else if (pluginId == VectorscopeID)
        kind = Vectorscope;
    else if (pluginId == HistogramID)
        kind = Histogram;
    else
        return false;
    return true;
}

bool IsScope(const qvtl::QvID& pluginId)
{
    Kind kind;
    return KindOf(pluginId, kind);
}

namespace {

/// Where one strip of columns adds its counts: the per-column bins (waveform, parade) are the
/// frame's own, each strip owning its columns; the whole-frame bins (vectorscope, histogram) are
/// the strip's own when several strips count at once, summed after.
struct StripBins {
    // A null pointer means that the kind was not asked for, and `CountStrip` skips it.
    std::uint32_t* waveform = nullptr;
    std::uint32_t* parade = nullptr;
    std::uint32_t* vector = nullptr;
    std::uint32_t* histogram = nullptr;
};

/// Counts columns [`x0`, `x1`) of every row.
void CountStrip(const StripBins& bins, const std::uint8_t* rgba, std::size_t w, int height, int rowBytes,
                std::size_t x0, std::size_t x1)
{
    std::uint32_t* const waveform = bins.waveform;
    std::uint32_t* const parade = bins.parade;
    std::uint32_t* const vector = bins.vector;
    std::uint32_t* const histogram = bins.histogram;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
        for (std::size_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = row + x * 4;
            // The weights add up to 1, so luma stays within 0 to 255 and its rounded level is a
            // valid bin index.
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            const std::size_t level = static_cast<std::size_t>(FiniteLevel(luma));
            if (waveform)
                ++waveform[x * 256 + level];
            if (parade) {
                // Three blocks of `w` columns follow one another, red, green, then blue. In a
                // frame 1920 wide, green 200 at column 10 goes to (1920 + 10) * 256 + 200 =
                // 494280.
                for (std::size_t c = 0; c < 3; ++c)
                    ++parade[(c * w + x) * 256 + p[c]];
            }
            if (vector) {
                // Each divisor is twice 1 minus the channel's luma weight, which stretches the
                // difference to exactly -127.5 to 127.5. Pure blue has luma 18.411, and 236.589 /
                // 1.8556 + 127.5 gives 255; pure yellow gives 0; greys land in the middle. Rows of
                // the table are `cr`, columns `cb`, and `Picture` reads it the same way.
                const int cb = FiniteLevel((p[2] - luma) / 1.8556 + 127.5);
                const int cr = FiniteLevel((p[0] - luma) / 1.5748 + 127.5);
                ++vector[static_cast<std::size_t>(cr * 256 + cb)];
            }
            if (histogram) {
                for (std::size_t c = 0; c < 3; ++c)
                    ++histogram[c * 256 + p[c]];
                // The fourth row, from bin 768 on, holds luma after the three colour channels.
                ++histogram[3 * 256 + level];
            }
        }
    }
}

/// How many strips of columns a frame of `width` x `height` is counted in at once: one for a
/// small frame, where starting threads costs more than the count.
std::size_t StripCount(std::size_t width, int height)
{
    constexpr std::size_t kPixelsPerStrip = 256 * 1024;
    constexpr std::size_t kMaxStrips = 8;
    const std::size_t pixels = width * static_cast<std::size_t>(std::max(0, height));
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    // A 1920 x 1080 frame has 2073600 pixels, which makes 7 strips, or 4 on a machine with 4
    // hardware threads. Each upper bound is at least 1, even for width 0 or an unknown thread
    // count, because `std::clamp` needs its low bound not to exceed the high one.
    return std::clamp<std::size_t>(pixels / kPixelsPerStrip, 1,
                                   std::min({kMaxStrips, threads, std::max<std::size_t>(width, 1)}));
}

/// The counts of each of `analyses` (kinds set, counts empty) over the frame, in one pass; a
/// kind asked for twice is counted once and copied. A large frame is counted in strips of
/// columns on several threads; the counts are the same.
void CountAll(std::vector<Analysis>& analyses, const std::uint8_t* rgba, int width, int height, int rowBytes)
{
    const std::size_t w = static_cast<std::size_t>(std::max(0, width));
    // Points into `analyses`, so the vector must not grow or shrink while the counting runs. The
    // kind's number is the index and has to lie in 0 to 3.
    Analysis* first[4] = {nullptr, nullptr, nullptr, nullptr}; // by kind
    for (Analysis& analysis : analyses) {
        analysis.width = std::max(0, width);
        analysis.height = std::max(0, height);
        Analysis*& own = first[static_cast<int>(analysis.kind)];
        if (own)
            continue;
        own = &analysis;
        switch (analysis.kind) {
        case Waveform: analysis.counts.assign(w * 256, 0); break;
        case RgbParade: analysis.counts.assign(3 * w * 256, 0); break;
        case Vectorscope: analysis.counts.assign(256 * 256, 0); break;
        case Histogram: analysis.counts.assign(4 * 256, 0); break;
        }
    }
    const auto bins = [&](Kind kind) { return first[kind] ? first[kind]->counts.data() : nullptr; };
    const StripBins frameBins{bins(Waveform), bins(RgbParade), bins(Vectorscope), bins(Histogram)};
    // Without pixels or rows there are no strips, and the counts keep their full size with every
    // bin at zero.
    const std::size_t strips = rgba && height > 0 ? StripCount(w, height) : 0;
    if (strips == 1)
        CountStrip(frameBins, rgba, w, height, rowBytes, 0, w);
    if (strips > 1) {
        // Each strip but the first sums its whole-frame bins apart; the first counts into the
        // frame's own.
        const std::size_t vectorSize = frameBins.vector ? std::size_t(256) * 256 : 0;
        const std::size_t histogramSize = frameBins.histogram ? std::size_t(4) * 256 : 0;
        // Vectorscope and histogram bins can be hit from any column, so strips sharing them would
        // race. Waveform and parade bins belong to one column each and need no copy.
        std::vector<std::uint32_t> own((strips - 1) * (vectorSize + histogramSize), 0);
        std::vector<StripBins> stripBins(strips, frameBins);
        for (std::size_t strip = 1; strip < strips; ++strip) {
            std::uint32_t* base = own.data() + (strip - 1) * (vectorSize + histogramSize);
            stripBins[strip].vector = frameBins.vector ? base : nullptr;
            stripBins[strip].histogram = frameBins.histogram ? base + vectorSize : nullptr;
        }
        // A strip's end is computed exactly like the next one's start, so no column is missed or
        // counted twice: 1920 columns in 7 strips begin [0, 274), [274, 548) and end at 1920.
        const auto count = [&](std::size_t strip) {
            CountStrip(stripBins[strip], rgba, w, height, rowBytes, w * strip / strips, w * (strip + 1) / strips);
        };
        std::vector<std::future<void>> started;
        started.reserve(strips - 1);
        // The copied `count` still refers to this function's locals, so the threads have to be
        // finished before it returns. The calling thread takes strip 0 itself.
        for (std::size_t strip = 1; strip < strips; ++strip)
            started.push_back(qvtl::thread::StartOnOwnThread([count, strip] { count(strip); }));
        count(0);
        // `get` waits for the strip and rethrows an exception from it; the sums below may be read
        // only after that.
        for (auto& strip : started)
            strip.get();
        for (std::size_t strip = 1; strip < strips; ++strip) {
            const std::uint32_t* base = own.data() + (strip - 1) * (vectorSize + histogramSize);
            for (std::size_t i = 0; i < vectorSize; ++i)
                frameBins.vector[i] += base[i];
            for (std::size_t i = 0; i < histogramSize; ++i)
                frameBins.histogram[i] += base[vectorSize + i];
        }
    }
    for (Analysis& analysis : analyses) {
        const Analysis* own = first[static_cast<int>(analysis.kind)];
        if (own != &analysis)
            analysis.counts = own->counts;
    }
}

} // namespace

Analysis Compute(Kind kind, const std::uint8_t* rgba, int width, int height, int rowBytes)
{
    std::vector<Analysis> analyses(1);
    analyses[0].kind = kind;
    CountAll(analyses, rgba, width, height, rowBytes);
    // The explicit move is needed because an element of a vector is not moved out by a plain
    // return; without it the counts would be copied.
    return std::move(analyses[0]);
}

// Installs the draw entry on scope instances and leaves others as they are. The entry captures
// nothing and gets its instance with each call, so it does not keep the instance alive.
void Attach(EffectInstance& instance)
{
    if (!IsScope(instance.PluginID()))
        return;
    EffectEntryPoints entries;
    entries.draw = [](const std::shared_ptr<EffectInstance>& target, const std::string&, const void*, int,
                      const qvtl::matl::QvMatrix<4, 4, float>&, int width, int height, double, double, double,
                      double red, double green, double blue,
                      bool) { DrawDisplay(target, width, height, red, green, blue); };
    instance.SetPluginObject(EffectPluginObject::Create(std::move(entries)));
}

// Keeps the order of `instances` and drops null pointers and effects that are not scopes.
std::vector<Scope> ScopesOf(const std::vector<std::shared_ptr<EffectInstance>>& instances)
{
    std::vector<Scope> scopes;
    for (const auto& instance : instances) {
        Kind kind;
        if (instance && KindOf(instance->PluginID(), kind))
            scopes.push_back({instance->ID(), kind});
    }
    return scopes;
}

void Evaluate(const std::vector<Scope>& scopes, const std::uint8_t* rgba, int width, int height, int rowBytes)
{
    std::unordered_map<qvtl::QvID, std::shared_ptr<const Analysis>> results;
    Store& store = Results();
    std::uint64_t frame = 0;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        // The number is taken in a short lock of its own; the counting then runs unlocked, so
        // drawing need not wait for it.
        frame = ++store.frames;
    }
    // One pass over the frame counts for every scope.
    std::vector<Analysis> analyses(scopes.size());
    for (std::size_t i = 0; i < scopes.size(); ++i)
        analyses[i].kind = scopes[i].kind;
    CountAll(analyses, rgba, width, height, rowBytes);
    for (std::size_t i = 0; i < scopes.size(); ++i) {
        auto analysis = std::make_shared<Analysis>(std::move(analyses[i]));
        analysis->frame = frame;
        // If an instance is listed twice, its later entry stays.
        results[scopes[i].instance] = std::move(analysis);
    }
    std::lock_guard<std::mutex> lock(store.mutex);
    // The whole map is exchanged, so an instance missing from `scopes` loses its counts, and an
    // empty list clears them all. `results` was declared before the lock and is destroyed after
    // it, which frees the old counts outside the lock.
    store.results.swap(results);
}

std::shared_ptr<const Analysis> Result(const EffectInstance& instance)
{
    Store& store = Results();
    std::lock_guard<std::mutex> lock(store.mutex);
    const auto it = store.results.find(instance.ID());
    return it == store.results.end() ? nullptr : it->second;
}

// Returns RGBA bytes, four per pixel without padding, with row 0 meant as the lowest. A width or
// height of zero or less gives an empty vector.
std::vector<std::uint8_t> Picture(const Analysis& analysis, int width, int height, const std::uint8_t background[3])
{
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(std::max(0, width)) * std::max(0, height) * 4);
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = background[0];
        picture[i + 1] = background[1];
        picture[i + 2] = background[2];
        picture[i + 3] = 255;
    }
    // Leaves before the peak is looked up, since `max_element` on an empty range has nothing to
    // point at.
    if (width <= 0 || height <= 0 || analysis.counts.empty())
        return picture;
    const std::uint32_t peak = *std::max_element(analysis.counts.begin(), analysis.counts.end());
    const auto pixel = [&](int x, int y) { return &picture[(static_cast<std::size_t>(y) * width + x) * 4]; };
    // Red, green, blue and luma, in the row order of the histogram bins; the parade uses the first
    // three.
    static const double channel[4][3] = {{1, 0.25, 0.25}, {0.25, 1, 0.25}, {0.3, 0.45, 1}, {0.9, 0.9, 0.9}};
    const int columns = analysis.width;
    switch (analysis.kind) {
    case Waveform:
    case RgbParade: {
        const int parts = analysis.kind == Waveform ? 1 : 3;
        const double green[3] = {0.4, 1.0, 0.4};
        for (int part = 0; part < parts; ++part) {
            // Parts meet without gaps although the widths may differ: 100 pixels split into 0 to
            // 33, 33 to 66 and 66 to 100.
            const int left = width * part / parts;
            const int right = width * (part + 1) / parts;
            for (int x = left; x < right && columns > 0; ++x) {
                // Picks one frame column per picture column: in a waveform 480 wide over a 1920
                // frame, x 100 shows column 400, and the columns between are not shown. An empty
                // part never enters the loop, so the divisor is not 0.
                const int column = static_cast<int>(static_cast<long long>(x - left) * columns / (right - left));
                for (int y = 0; y < height; ++y) {
                    // Dark levels are at the bottom: at height 512, row 0 shows level 0 and row
                    // 511 level 255. Below a height of 256 some levels are skipped.
                    const int level = y * 256 / height;
                    const std::size_t at = (static_cast<std::size_t>(part) * columns + column) * 256 + level;
                    Blend(pixel(x, y), parts == 1 ? green : channel[part], Brightness(analysis.counts[at], peak));
                }
            }
        }
        break;
    }
    case Vectorscope: {
        // The plot is the largest centred square: in 300 x 200 it has side 200 and starts at x 50,
        // y 0. The rest keeps the background.
        const int side = std::min(width, height);
        const int left = (width - side) / 2;
        const int bottom = (height - side) / 2;
        const double white[3] = {1, 1, 1};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * 256 / side) * 256 + x * 256 / side;
                Blend(pixel(left + x, bottom + y), white, Brightness(analysis.counts[at], peak));
            }
        break;
    }
    case Histogram:
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t* bins = &analysis.counts[static_cast<std::size_t>(c) * 256];
            // Every channel is scaled to its own fullest bin, so each one with counts reaches full
            // height. The minimum of 1 avoids a division by zero when a channel has none.
            const std::uint32_t top = std::max<std::uint32_t>(1, *std::max_element(bins, bins + 256));
            for (int x = 0; x < width; ++x) {
                // Multiplied in 64 bits because a large frame overflows 32: 8294400 pixels in one
                // bin times height 1080 is about 9 billion. A bin of 500 against a top of 2000 at
                // height 200 gives a bar of 50.
                const int bar = static_cast<int>(static_cast<long long>(bins[x * 256 / width]) * height / top);
                for (int y = 0; y < bar && y < height; ++y)
                    Blend(pixel(x, y), channel[c], 0.35);
            }
        }
        break;
    }
    return picture;
}

} // namespace kesp::zelk::ScopeEffects
