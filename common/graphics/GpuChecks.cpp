/*
 * Judges whether the machine's graphics can run the program and describes its adapters. One group
 * of functions reads limits from the current OpenGL context and compares them with fixed minimums;
 * another works on names alone, matching vendor words and the first model number in lower-cased
 * text. The adapter and driver lists come from the platform layer, and several checks have a
 * variant that takes the list as an argument and so needs no hardware. Functions that query OpenGL
 * directly need a context current on the calling thread. The last two functions are independent
 * helpers for texture sizes and antialiasing names.
 */
#include "common/graphics/GpuChecks.h"

#include "platform/DisplayAdapters.h"
#include "qvtl/gl/GLInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iostream>
#include <ostream>

namespace kesp::ui::common {
namespace {

// Works byte by byte; the cast matters because `std::tolower` is undefined for negative values,
// which bytes above 127 may be as plain `char`.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const std::regex& AnyNumber()
{
    static const std::regex pattern("[0-9]+", std::regex::ECMAScript);
    return pattern;
}

// Only the first run of digits counts: "quadro p2000/pcie/sse2" is judged by 2000, not by the 2 at
// the end.
bool FirstNumberAtLeast(const std::string& r, int min) { return FirstNumberInRange(r, AnyNumber(), min, INT_MAX); }

std::string CurrentString(GLenum name)
{
    // The query returns null when it fails, and building a `std::string` from null is undefined,
    // so failure becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? std::string(text) : std::string();
}

bool IsSoftwareRenderer(const std::string& r) { return Has(r, "llvmpipe") || Has(r, "softpipe") || Has(r, "swrast"); }

// This and the name tests below look for lower-case words, so callers pass the result of `Lower`.
bool IsNvidiaName(const std::string& r) { return Has(r, "nvidia") || Has(r, "quadro"); }
bool IsAmdName(const std::string& r) { return Has(r, "radeon") || Has(r, "vega"); }

bool IsNvidiaSupported(const std::string& r)
{
    if (Has(r, "geforce") && !Has(r, "geforce fx")) {
        static const std::regex model("[10|16|20|30|40][50][0-9]+", std::regex::ECMAScript);
        if (FirstNumberInRange(r, model, 1000, INT_MAX))
            return true;
        // MX models have a lower threshold of their own. The pattern keeps the letters so that the
        // number is the one right behind them: "mx250" passes with 250, "mx130" fails.
        static const std::regex mx("mx[0-9]+", std::regex::ECMAScript);
        std::smatch match;
        if (std::regex_search(r, match, mx) && FirstNumberAtLeast(match.str(), 230))
            return true;
    }
    static const char* const professional[] = {"quadro m",    "quadro p",      "quadro gp",     "quadro gv",
                                               "quadro t",    "quadro rtx",    "nvidia rtx",    "nvidia titan",
                                               "quadro(r) m", "quadro(r) p",   "quadro(r) gp",  "quadro(r) gv",
                                               "quadro(r) t", "quadro(r) rtx", "nvidia(r) rtx", "nvidia(r) titan"};
    // The first listed word found decides, and no later word is tried. "quadro p2000" matches
    // "quadro p" and passes with 2000; "quadro k2000" matches no word and is refused.
    for (const char* word : professional) {
        if (Has(r, word))
            return FirstNumberAtLeast(r, 100);
    }
    return false;
}

// Tries several name families in turn, and one success is enough. "radeon rx 580" passes the first
// test with 580. "radeon r9 290" fails it, because its first number is 9, and no later test
// accepts it either.
bool IsAmdSupported(const std::string& r)
{
    if ((Has(r, "radeon r") || Has(r, "radeon(r) r")) && FirstNumberAtLeast(r, 400))
        return true;
    // The X series is excluded by name because its numbers can fall into the range: "radeon x600"
    // would otherwise pass with 600.
    if ((Has(r, "radeon ") || Has(r, "radeon(r) ")) && !Has(r, "radeon hd") && !Has(r, "radeon x")
        && FirstNumberInRange(r, AnyNumber(), 500, 600))
        return true;
    // These names are accepted without a number, since a name such as "radeon vii" has no digits
    // to test.
    if (Has(r, "vega") || Has(r, "vii"))
        return true;
    if ((Has(r, "radeon rx ") || Has(r, "radeon(r) rx ")) && FirstNumberAtLeast(r, 5000))
        return true;
    return Has(r, "radeon pro") || Has(r, "radeon vega") || Has(r, "radeon(r) pro") || Has(r, "radeon(r) vega");
}

bool IsIntelSupported(const std::string& r)
{
    // The upper bound keeps out four-digit models: "hd graphics 4000" is refused although 4000
    // exceeds 620. "uhd" contains "hd" as well, so a UHD 605 fails here and is accepted by its own
    // test below.
    if (Has(r, "graphics") && Has(r, "hd") && FirstNumberInRange(r, AnyNumber(), 620, 999))
        return true;
    if (Has(r, "iris") && Has(r, "plus") && Has(r, "graphics"))
        return true;
    if (Has(r, "uhd") && Has(r, "graphics"))
        return true;
    if (Has(r, "iris") && Has(r, "xe"))
        return true;
    return Has(r, "arc");
}

// One class of integrated GPU. `vendor` must open the renderer string and `suffix` must close it,
// both without regard to case. The blank at the start of a suffix is part of the match: " HD
// Graphics 620" does not fit "Intel(R) UHD Graphics 620", where a "U" stands in its place.
struct CategoryRow {
    int category;
    const char* suffix;
    const char* vendor;
};

// Integrated GPUs by class; the first row whose vendor starts and whose model ends the
// renderer string wins.
const CategoryRow kCategoryRows[] = {
    {7, " UHD Graphics 605", "Intel"},
    {7, " UHD Graphics 620", "Intel"},
    {7, " UHD Graphics 630", "Intel"},
    {7, "RX Vega M GH Graphics", "Radeon"},
    {7, "RX Vega M GL Graphics", "Radeon"},
    {6, " HD Graphics 500", "Intel"},
    {6, " HD Graphics 505", "Intel"},
    {6, " HD Graphics 610", "Intel"},
    {6, " HD Graphics 615", "Intel"},
    {6, " HD Graphics 620", "Intel"},
    {6, " HD Graphics 630", "Intel"},
    {6, " HD Graphics P630", "Intel"},
    {6, "Plus Graphics 640", "Intel"},
    {6, "Plus Graphics 650", "Intel"},
    {5, " HD Graphics 510", "Intel"},
    {5, " HD Graphics 515", "Intel"},
    {5, " HD Graphics 520", "Intel"},
    {5, " HD Graphics 530", "Intel"},
    {5, "Graphics 540", "Intel"},
    {5, "Graphics 550", "Intel"},
    {5, "Pro Graphics 580", "Intel"},
    {4, " HD Graphics 5300", "Intel"},
    {4, " HD Graphics 5500", "Intel"},
    {4, " HD Graphics 6000", "Intel"},
    {4, "Graphics 6100", "Intel"},
    {4, "Pro Graphics 6200", "Intel"},
    {3, " HD Graphics 4200", "Intel"},
    {3, " HD Graphics 4400", "Intel"},
    {3, " HD Graphics 4600", "Intel"},
    {3, " HD Graphics 5000", "Intel"},
    {3, "Graphics 5100", "Intel"},
    {3, "Pro Graphics 520", "Intel"},
    {2, " HD Graphics 4000", "Intel"},
    {2, " HD Graphics 2500", "Intel"},
    {1, " HD Graphics 2000", "Intel"},
    {1, " HD Graphics 3000", "Intel"},
    {0, " GMA 3150)", "Intel"},
    {0, " GMA 600)", "Intel"},
    {0, "Express Chipset Family", "Graphics Drivers for Mobile Intel"},
    {0, "Express Chipset", "Graphics Drivers for Intel"},
    {0, "Express Chipset Family", "Graphics Drivers for Intel"},
    {0, " (GMCH)", "Graphics Drivers for Intel"},
    {0, "Graphics Controller", "Graphics Drivers for Intel"},
    {0, "Graphics Controller Family", "Graphics Drivers for Intel"},
    {0, "Graphics Media Accelerator 3600 Series", "Intel"},
    {0, "Processor Z3700 Series", "Intel"},
};
// Adding or removing a row means changing this number too.
static_assert(sizeof kCategoryRows / sizeof kCategoryRows[0] == 46, "the GPU class table has 46 rows");

// The first `n` characters of both agree but for the case of letters; a terminating zero in
// both ends the comparison early.
bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    // The length is tested first, so a text shorter than the prefix is refused without comparing.
    return text.size() >= n && EqualNoCase(text.c_str(), prefix, n);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    // The length test must come before the subtraction, which would wrap around for a text shorter
    // than the suffix and point outside it.
    return text.size() >= n && EqualNoCase(text.c_str() + text.size() - n, suffix, n);
}

// Unlike `Lower`, this decodes UTF-8 and lowers letters beyond ASCII as well.
std::wstring LowerWide(const std::string& text) { return QString::fromStdString(text).toLower().toStdWString(); }

} // namespace

// Gathers what `IsOpenGLSufficient` judges. Values that are not queried keep the initial values of
// the structure, so the version has to be looked at before the limits.
OpenGLCapabilities ReadOpenGLCapabilities()
{
    OpenGLCapabilities caps;
    caps.renderer = CurrentString(GL_RENDERER);
    caps.version = CurrentString(GL_VERSION);
    // The shading language version can be asked for only from OpenGL 2.0 on. A text that cannot be
    // parsed gives 0.0, which the later check refuses.
    if (qvtl::gl::OpenGLVersion(caps.glMajor, caps.glMinor) && caps.glMajor >= 2) {
        const std::string glsl = CurrentString(GL_SHADING_LANGUAGE_VERSION);
        if (!qvtl::gl::ParseVersionText(glsl.c_str(), caps.glslMajor, caps.glslMinor))
            caps.glslMajor = caps.glslMinor = 0;
    }
    caps.bitsPerPixel = platform::ScreenBitsPerPixel();
    if (caps.bitsPerPixel == 0) {
        // No X server answered: take the screen Qt shows on; 24-bit colour is stored in 32 bits.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            caps.bitsPerPixel = screen->depth() == 24 ? 32 : screen->depth();
    }
    // A version below 3 is refused whatever its limits are, so they are not queried.
    if (caps.glMajor < 3)
        return caps;
    auto query = [](GLenum name, int& value) {
        // A failing query leaves the variable untouched, and -1 is below every minimum, so an
        // unknown limit counts as insufficient.
        GLint v = -1;
        glGetIntegerv(name, &v);
        value = v;
        qvtl::gl::CheckGLError();
    };
    query(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    query(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, caps.maxFragmentUniformComponents);
    query(GL_MAX_VERTEX_UNIFORM_COMPONENTS, caps.maxVertexUniformComponents);
    query(GL_MAX_VERTEX_ATTRIBS, caps.maxVertexAttribs);
    query(GL_MAX_TEXTURE_IMAGE_UNITS, caps.maxTextureImageUnits);
    query(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderbufferSize);
    query(GL_MAX_DRAW_BUFFERS, caps.maxDrawBuffers);
    return caps;
}

// Writes the versions and the colour depth first, so the output shows them even when the check
// stops early. `out` receives one line for each limit that falls short.
bool IsOpenGLSufficient(const OpenGLCapabilities& caps, std::ostream& out)
{
    out << "OpenGL version: " << caps.glMajor << "." << caps.glMinor << "\n";
    out << "OpenGLSL version: " << caps.glslMajor << "." << caps.glslMinor << "\n";
    out << "Bits per pixel: " << caps.bitsPerPixel << "\n";
    if (caps.glMajor < 3 || caps.glslMajor <= 0 || caps.bitsPerPixel != 32)
        return false;

    // From here on failures are collected instead of returned at once, so that one run reports all
    // limits that are too low.
    bool sufficient = true;
    if (caps.maxTextureSize < 4096) {
        out << " MaxTextureSize is insufficient: " << caps.maxTextureSize << "\n";
        sufficient = false;
    }
    // Components are single floats: 1024 hold 256 four-component vectors for the fragment stage,
    // and 512 hold 128 for the vertex stage. The message gives the vertex value first.
    if (caps.maxFragmentUniformComponents < 1024 || caps.maxVertexUniformComponents < 512) {
        out << "MaxUniforms is insufficient: " << caps.maxVertexUniformComponents << " "
            << caps.maxFragmentUniformComponents << "\n";
        sufficient = false;
    }
    if (caps.maxVertexAttribs < 16) {
        out << "MaxVertexAttributes is insufficient: " << caps.maxVertexAttribs << "\n";
        sufficient = false;
    }
    if (caps.maxTextureImageUnits < 16) {
        out << "MaxTextureImageUnits is insufficient: " << caps.maxTextureImageUnits << "\n";
        sufficient = false;
    }
    if (caps.maxRenderbufferSize < 4096) {
        out << " maxRenderBufferSize is insufficient: " << caps.maxRenderbufferSize << "\n";
        sufficient = false;
    }
    if (caps.maxDrawBuffers < 2) {
        out << " MaxFBOColorAttachments is insufficient: " << caps.maxDrawBuffers << "\n";
        sufficient = false;
    }
    return sufficient;
}

bool IsOpenGLSufficient()
{
    const bool result = IsOpenGLSufficient(ReadOpenGLCapabilities(), std::cout);
    // Makes the report appear even if the program ends abruptly after a negative answer.
    std::cout.flush();
    return result;
}

// Takes the first match of `pattern`, then the first number inside that match; both bounds are
// inclusive. Later matches are not tried when the first is out of range, so the pattern has to
// single out the model number.
bool FirstNumberInRange(const std::string& text, const std::regex& pattern, int min, int max)
{
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return false;
    const std::string digits = match.str();
    size_t start = 0;
    // Skips letters that the pattern matched along with the number: "mx250" is read from the "2".
    while (start < digits.size() && !std::isdigit(static_cast<unsigned char>(digits[start])))
        ++start;
    if (start == digits.size())
        return false;
    // `std::stoll` throws when the digits do not fit into a `long long`; such a number counts as
    // out of range.
    try {
        const long long value = std::stoll(digits.substr(start));
        return value >= min && value <= max;
    } catch (const std::exception&) {
        return false; // more digits than any adapter model has
    }
}

// The first vendor recognised decides alone: an NVIDIA name that fails its test is not tried as
// another vendor's. Mesa's software renderers are accepted, and a name of no known kind is
// refused.
bool IsGpuSupported(const std::string& renderer)
{
    const std::string r = Lower(renderer);
    if (IsNvidiaName(r))
        return IsNvidiaSupported(r);
    if (IsAmdName(r))
        return IsAmdSupported(r);
    if (Has(r, "intel"))
        return IsIntelSupported(r);
    return IsSoftwareRenderer(r);
}

// Filters out unsupported adapters, then looks for NVIDIA, AMD, Intel and software renderers in
// that order. For "Intel(R) UHD Graphics 620" and "Quadro P2000" both are kept and the Quadro is
// returned, in its original spelling. The result is empty when none is supported.
std::string PreferredSupportedGpu(const std::vector<std::string>& adapterNames)
{
    std::vector<std::string> kept;
    for (const std::string& name : adapterNames) {
        if (IsGpuSupported(name))
            kept.push_back(name);
    }
    using Test = bool (*)(const std::string&);
    const Test preference[] = {IsNvidiaName, IsAmdName, [](const std::string& r) { return Has(r, "intel"); },
                               IsSoftwareRenderer};
    for (Test test : preference) {
        // Runs backwards, so among several adapters of one vendor the last listed wins.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (test(Lower(*it)))
                return *it;
        }
    }
    return std::string();
}

std::vector<std::string> AvailableGpuNames()
{
    std::vector<std::string> names;
    for (const platform::DisplayAdapter& adapter : platform::DisplayAdapters())
        names.push_back(adapter.description);
    // Keeps the list from being empty. The name contains "llvmpipe", so `IsGpuSupported` accepts
    // it and `PreferredSupportedGpu` can return it.
    if (names.empty())
        names.emplace_back("llvmpipe (Mesa software rasteriser)");
    return names;
}

// Returns 0 to 7 from the table, or 8 for an empty or unlisted name. "Intel(R) HD Graphics 520"
// starts with "Intel" and ends with " HD Graphics 520", which gives 5.
int GpuCategory(const std::string& renderer)
{
    if (renderer.empty())
        return 8;
    for (const CategoryRow& row : kCategoryRows) {
        if (StartsWithNoCase(renderer, row.vendor) && EndsWithNoCase(renderer, row.suffix))
            return row.category;
    }
    return 8;
}

int KnownGpuCategory() { return GpuCategory(CurrentString(GL_RENDERER)); }

// Looks for the driver record that belongs to `renderer` and fills gaps from OpenGL. Without a
// record list the version is "unknown" and OpenGL is not asked; with a list but no match, the
// description is the renderer name itself.
GpuDriverInfo ReadGpuDriverInfo(const std::string& renderer)
{
    GpuDriverInfo info;
    const std::wstring wideRenderer = QString::fromStdString(renderer).toStdWString();
    const auto records = platform::DisplayDriverRecords();
    if (!records) {
        info.version = L"unknown";
        info.date.clear();
        info.description = wideRenderer;
        return info;
    }
    bool found = false;
    for (const platform::DisplayDriverRecord& record : *records) {
        // Either name may be the longer one, with a vendor or bus added, so containment is tested
        // both ways. The comparison respects case, and the first fitting record wins.
        if (wideRenderer.find(record.description) != std::wstring::npos
            || record.description.find(wideRenderer) != std::wstring::npos) {
            info.version = record.version;
            info.date = record.date;
            info.description = record.description;
            found = true;
            break;
        }
        std::wcout << record.instanceId << L"\n";
    }
    if (!found) {
        info.version.clear();
        info.date.clear();
        info.description = wideRenderer;
    }
    // Reached both when no record fits and when the fitting one has no version; in the second case
    // its date and description are kept.
    if (info.version.empty()) {
        const std::string version = CurrentString(GL_VERSION);
        // Takes the last word of the version string. Without a blank `find_last_of` gives `npos`,
        // and adding 1 wraps to 0, so the whole string is used.
        info.version = QString::fromStdString(version.substr(version.find_last_of(' ') + 1)).toStdWString();
    }
    return info;
}

// Only the description is lowered here, so `name` must be given in lower case; it may match
// anywhere in the description.
bool HasDisplayAdapter(const std::vector<platform::DisplayAdapter>& adapters, const std::wstring& name)
{
    for (const platform::DisplayAdapter& adapter : adapters) {
        if (LowerWide(adapter.description).find(name) != std::wstring::npos)
            return true;
    }
    return false;
}

bool HasDisplayAdapter(const std::wstring& name) { return HasDisplayAdapter(platform::DisplayAdapters(), name); }

// Hybrid means an Intel adapter beside an NVIDIA or AMD one; two discrete cards without Intel do
// not count.
bool HasHybridGpu(const std::vector<platform::DisplayAdapter>& adapters)
{
    const bool discrete = HasDisplayAdapter(adapters, L"nvidia") || HasDisplayAdapter(adapters, L"amd");
    return discrete && HasDisplayAdapter(adapters, L"intel");
}

bool HasHybridGpu() { return HasHybridGpu(platform::DisplayAdapters()); }

bool HasDisplayLinkDisplay(const std::vector<platform::DisplayAdapter>& adapters)
{
    // Every DRM card drives the desktop here; there is no detached adapter to leave out.
    for (const platform::DisplayAdapter& adapter : adapters) {
        const std::wstring description = LowerWide(adapter.description);
        // Both words must occur in the same description.
        if (description.find(L"displaylink") != std::wstring::npos && description.find(L"usb") != std::wstring::npos)
            return true;
    }
    return false;
}

bool HasDisplayLinkDisplay() { return HasDisplayLinkDisplay(platform::DisplayAdapters()); }

// Shrinks a size to the limits, at most 8192 a side, and keeps its proportions up to rounding
// down. A size that already fits is returned unchanged and is never enlarged.
QSize ClampToTextureLimits(int width, int height, int maxTextureWidth, int maxTextureHeight)
{
    const int widthLimit = std::min(maxTextureWidth, 8192);
    const int heightLimit = std::min(maxTextureHeight, 8192);
    width = std::max(width, 1);
    // A height of at least 1 also keeps the division below from dividing by zero.
    height = std::max(height, 1);
    if (width <= widthLimit && height <= heightLimit)
        return QSize(width, height);
    // Tries full height first. 5000 x 10000 with limits of 8192 gives a width of 0.5 * 8192 =
    // 4096, hence 4096 x 8192. 16384 x 4096 gives 32768, which is too wide, so the width becomes
    // 8192 and the height 8192 * 4096 / 16384 = 2048.
    const int w =
        static_cast<int>(static_cast<float>(width) / static_cast<float>(height) * static_cast<float>(heightLimit));
    if (w > widthLimit)
        return QSize(
            widthLimit,
            static_cast<int>(static_cast<float>(widthLimit) * static_cast<float>(height) / static_cast<float>(width)));
    return QSize(w, heightLimit);
}

QString AntialiasingModeName(int mode)
{
    // Built and translated once, on the first call, so the translators must be installed before
    // it; a later change of language does not reach these names.
    static const QStringList names = {
        QCoreApplication::translate("kesp::ui::common", "4x MSAA"),
        QCoreApplication::translate("kesp::ui::common", "8x MSAA"),
        QCoreApplication::translate("kesp::ui::common", "16x MSAA"),
        QCoreApplication::translate("kesp::ui::common", "32x MSAA"),
        QCoreApplication::translate("kesp::ui::common", "8x CSAA"),
        QCoreApplication::translate("kesp::ui::common", "8xQ CSAA"),
        QCoreApplication::translate("kesp::ui::common", "16x CSAA"),
        QCoreApplication::translate("kesp::ui::common", "16xQ CSAA"),
        QCoreApplication::translate("kesp::ui::common", "32x CSAA"),
    };
    // Modes count from 1 and the list from 0: mode 5 gives "8x CSAA". Any other mode, 0 included,
    // gets the untranslated default.
    if (mode >= 1 && mode <= 9)
        return names.at(mode - 1);
    return QStringLiteral("4xMSAA");
}

} // namespace kesp::ui::common
