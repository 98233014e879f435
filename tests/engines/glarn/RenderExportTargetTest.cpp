#include <GL/glew.h>

#include "support/HalfRedPlaneShot.h"

#include "engines/glarn/Glarn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kWidth = zdtest::HalfRedPlaneShot::kWidth;
constexpr int kHeight = zdtest::HalfRedPlaneShot::kHeight;

// The plane moved off the centre so that the picture has a top and a bottom, a left and a right.
struct OffCentreShot : zdtest::HalfRedPlaneShot {
    OffCentreShot()
        : HalfRedPlaneShot(Point3{10, 6, 0})
    {
    }

    /// The frame as the plain read-back delivers it: premultiplied RGBA floats, rows top-down.
    std::vector<float> ReadBack()
    {
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.pixelFormat = kesp::glarn::FrameRequest::PixelFormat_RGBA32F;
        request.options.bitDepth = 1002;
        request.options.backgroundColor = {0, 0, 0, 0};
        std::vector<float> pixels;
        request.deliver = [&](const void* data, int width, int height, int rowBytes) {
            pixels.resize(std::size_t(width) * height * 4);
            for (int y = 0; y < height; ++y)
                std::memcpy(pixels.data() + std::size_t(y) * width * 4,
                            static_cast<const char*>(data) + std::size_t(y) * rowBytes, std::size_t(width) * 16);
        };
        EXPECT_EQ(engine->RenderFrame(composition, 0, request, nullptr), 0);
        return pixels;
    }
};

struct Rect {
    double x, y, w, h;
};

// Where a scale mode puts a picture of cw x ch in a target of w x h: 0 its own size, 1 the whole
// target, 2 the largest size inside keeping the aspect, 3 the smallest covering it; centred.
// The picture lands on whole pixels: its size rounded to the nearest, its offsets down.
Rect Placed(int mode, int cw, int ch, int w, int h)
{
    if (mode == 1)
        return {0, 0, double(w), double(h)};
    double s = 1;
    if (mode == 2)
        s = std::min(double(w) / cw, double(h) / ch);
    else if (mode == 3)
        s = std::max(double(w) / cw, double(h) / ch);
    const double pw = std::round(cw * s);
    const double ph = std::round(ch * s);
    return {std::floor((w - pw) / 2), std::floor((h - ph) / 2), pw, ph};
}

// Linear filtering of a top-down RGBA picture at (u, v) in its pixels, edges clamped.
std::array<float, 4> Bilinear(const std::vector<float>& p, double u, double v)
{
    const double x = u - 0.5;
    const double y = v - 0.5;
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [&](int xi, int yi, int c) {
        xi = std::clamp(xi, 0, kWidth - 1);
        yi = std::clamp(yi, 0, kHeight - 1);
        return double(p[(std::size_t(yi) * kWidth + xi) * 4 + c]);
    };
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
        const double top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
        const double bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
        out[c] = float(top * (1 - fy) + bottom * fy);
    }
    return out;
}

// Where red, green, blue and alpha sit in a pixel of each order; -1 not kept.
constexpr std::array<std::array<int, 4>, 6> kSlots = {{
    {2, 1, 0, -1}, // BGR
    {0, 1, 2, -1}, // RGB
    {2, 1, 0, 3}, // BGRA
    {0, 1, 2, 3}, // RGBA
    {1, 2, 3, 0}, // ARGB
    {3, 2, 1, 0}, // ABGR
}};

float Channel(const std::vector<std::uint8_t>& buffer, std::size_t index, int bitDepth)
{
    if (bitDepth == 1000)
        return buffer[index] / 255.0f;
    if (bitDepth == 1002) {
        float f;
        std::memcpy(&f, buffer.data() + index * 4, 4);
        return f;
    }
    std::uint16_t h;
    std::memcpy(&h, buffer.data() + index * 2, 2);
    // Half to float: the values here are 0, 1 or near 0.5, all normal or zero.
    const int exponent = (h >> 10) & 0x1f;
    const float mantissa = 1.0f + (h & 0x3ff) / 1024.0f;
    return exponent == 0 ? 0.0f : std::ldexp(mantissa, exponent - 15) * ((h & 0x8000) ? -1.0f : 1.0f);
}

} // namespace

TEST(ExportTarget, ScaleModesPlaceTheFrameAndRowsRunTopDown)
{
    OffCentreShot shot;
    const std::vector<float> reference = shot.ReadBack();
    ASSERT_EQ(reference.size(), std::size_t(kWidth) * kHeight * 4);
    struct Row {
        int mode;
        int width;
        int height;
    };
    const Row rows[] = {{0, 128, 48}, {1, 128, 48}, {2, 128, 48}, {3, 128, 48}, {0, 32, 48}, {1, 32, 48},
                        {2, 32, 48},  {3, 32, 48},  {2, 64, 48},  {1, 96, 96},  {3, 40, 80}};
    shot.engine->BeginExport();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " " << row.width << " x " << row.height);
        std::vector<std::uint8_t> buffer(std::size_t(row.width) * row.height * 3, 7);
        kesp::glarn::FrameRequest request;
        request.width = row.width;
        request.height = row.height;
        request.bitDepth = 1000;
        request.options.bitDepth = 1000;
        request.options.backgroundColor = {0, 0, 0, 1};
        request.channelOrder = 1;
        request.opaque = true;
        request.scaleMode = row.mode;
        request.buffer = buffer.data();
        request.bufferSize = buffer.size();
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 0);
        const Rect r = Placed(row.mode, kWidth, kHeight, row.width, row.height);
        int compared = 0;
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                const bool inside = cx > r.x && cx < r.x + r.w && cy > r.y && cy < r.y + r.h;
                // Pixels the picture's border cuts are left out.
                if (std::abs(cx - r.x) < 1 || std::abs(cx - r.x - r.w) < 1 || std::abs(cy - r.y) < 1
                    || std::abs(cy - r.y - r.h) < 1)
                    continue;
                std::array<float, 4> expected{0, 0, 0, 1};
                if (inside) {
                    expected = Bilinear(reference, (cx - r.x) / r.w * kWidth, (cy - r.y) / r.h * kHeight);
                }
                const std::uint8_t* got = buffer.data() + (std::size_t(y) * row.width + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    // Premultiplied colour over black; 8-bit rounding of the canvas and of the
                    // target allow 2 levels, filtering in the GPU's precision one more.
                    ASSERT_NEAR(got[c], expected[c] * 255.0f, 3.0) << x << "," << y << " channel " << c;
                }
                ++compared;
            }
        }
        EXPECT_GT(compared, row.width * row.height / 2);
    }
    shot.engine->EndExport();
}

TEST(ExportTarget, OrdersDepthsAndAlphaOfTheBuffer)
{
    OffCentreShot shot;
    const std::vector<float> reference = shot.ReadBack();
    struct Row {
        int order;
        int bitDepth;
        bool opaque;
    };
    std::vector<Row> rows;
    for (int depth : {1000, 1001, 1002}) {
        for (int order = 0; order < 6; ++order) {
            rows.push_back({order, depth, true});
            if (order >= 2)
                rows.push_back({order, depth, false});
        }
    }
    shot.engine->BeginExport();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "order " << row.order << " depth " << row.bitDepth << " opaque "
                                        << row.opaque);
        const int channels = row.order < 2 ? 3 : 4;
        const int bytes = row.bitDepth == 1000 ? 1 : (row.bitDepth == 1001 ? 2 : 4);
        ASSERT_EQ(kesp::glarn::Glarn::FrameBufferSize(kWidth, kHeight, row.order) * bytes,
                  std::uint64_t(kWidth) * kHeight * channels * bytes);
        std::vector<std::uint8_t> buffer(std::size_t(kWidth) * kHeight * channels * bytes, 7);
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.bitDepth = row.bitDepth;
        request.options.bitDepth = row.bitDepth;
        request.options.backgroundColor = {0, 0, 0, row.opaque ? 1.0f : 0.0f};
        request.channelOrder = row.order;
        request.opaque = row.opaque;
        request.scaleMode = 1;
        request.buffer = buffer.data();
        request.bufferSize = buffer.size();
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 0);
        // 8-bit: one level for the canvas and one for the target; floats: half precision.
        const float tolerance = row.bitDepth == 1000 ? 2.5f / 255.0f : 2e-3f;
        for (int y = 0; y < kHeight; y += 3) {
            for (int x = 0; x < kWidth; x += 3) {
                const float* p = reference.data() + (std::size_t(y) * kWidth + x) * 4;
                float expected[4] = {p[0], p[1], p[2], row.opaque ? 1.0f : p[3]};
                if (!row.opaque) {
                    for (int c = 0; c < 3; ++c)
                        expected[c] = p[3] > 0 ? p[c] / p[3] : 0.0f;
                }
                const std::size_t base = (std::size_t(y) * kWidth + x) * channels;
                for (int c = 0; c < 4; ++c) {
                    const int slot = kSlots[row.order][c];
                    // The straight colour of a nearly transparent edge pixel is not defined
                    // within 8 bits.
                    if (slot < 0 || (!row.opaque && c < 3 && p[3] < 0.02f))
                        continue;
                    ASSERT_NEAR(Channel(buffer, base + slot, row.bitDepth), expected[c], tolerance)
                        << x << "," << y << " channel " << c;
                }
            }
        }
    }
    shot.engine->EndExport();
}

TEST(ExportTarget, ABufferTooSmallOrAnUnknownOrderGetsNothing)
{
    OffCentreShot shot;
    struct Row {
        int order;
        std::size_t size;
    };
    const Row rows[] = {{1, std::size_t(kWidth) * kHeight * 3 - 1}, {6, std::size_t(kWidth) * kHeight * 4}};
    for (const Row& row : rows) {
        std::vector<std::uint8_t> buffer(std::size_t(kWidth) * kHeight * 4, 7);
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.channelOrder = row.order;
        request.buffer = buffer.data();
        request.bufferSize = row.size;
        EXPECT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 1);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 7; }));
    }
}

namespace {

// The 8-bit canvas as the plain read-back delivers it: premultiplied RGBA bytes, rows top-down.
std::vector<std::uint8_t> CanvasBytes(zdtest::HalfRedPlaneShot& shot, int width, int height)
{
    kesp::glarn::FrameRequest request;
    request.width = width;
    request.height = height;
    request.pixelFormat = kesp::glarn::FrameRequest::PixelFormat_RGBA8;
    request.options.bitDepth = 1000;
    request.options.backgroundColor = {0, 0, 0, 1};
    std::vector<std::uint8_t> pixels;
    request.deliver = [&](const void* data, int w, int h, int rowBytes) {
        pixels.resize(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * w * 4,
                        static_cast<const char*>(data) + std::size_t(y) * rowBytes, std::size_t(w) * 4);
    };
    EXPECT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 0);
    return pixels;
}

kesp::glarn::FrameRequest OpaqueRequest(int width, int height, int order, std::vector<std::uint8_t>& buffer)
{
    buffer.assign(std::size_t(width) * height * 3, 7);
    kesp::glarn::FrameRequest request;
    request.width = width;
    request.height = height;
    request.bitDepth = 1000;
    request.options.bitDepth = 1000;
    request.options.backgroundColor = {0, 0, 0, 1};
    request.channelOrder = order;
    request.opaque = true;
    request.scaleMode = 2;
    request.buffer = buffer.data();
    request.bufferSize = buffer.size();
    return request;
}

} // namespace

// An opaque 8-bit frame of the shot's own size is premultiplied colour over black, pixel on
// pixel: every byte equals the canvas's colour, at even and odd sizes, small pictures and ones
// tall enough to be packed in several bands of rows, with a smaller preview of the same frame
// drawn beside it exactly as when it is drawn alone.
TEST(ExportTarget, AnOpaqueFrameOfTheShotsSizeHoldsTheCanvasColourExactly)
{
    struct Row {
        int width;
        int height;
        int order;
    };
    const Row rows[] = {{64, 48, 0}, {64, 48, 1}, {37, 23, 0}, {37, 23, 1}, {1, 1, 0}, {301, 517, 0}, {300, 260, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << " order " << row.order);
        OffCentreShot shot;
        shot.composition->Settings().SetWidth(row.width);
        shot.composition->Settings().SetHeight(row.height);
        const std::vector<std::uint8_t> canvas = CanvasBytes(shot, row.width, row.height);
        ASSERT_EQ(canvas.size(), std::size_t(row.width) * row.height * 4);
        // The half-opaque plane covers part of the frame: there are red and black pixels to tell
        // apart, and rows that differ to show their order.
        if (row.width > 1) {
            int red = 0;
            for (std::size_t i = 0; i < canvas.size(); i += 4)
                red += canvas[i] > 100 && canvas[i + 1] == 0 ? 1 : 0;
            ASSERT_GT(red, 0);
            ASSERT_LT(red, row.width * row.height);
        }

        std::vector<std::uint8_t> alone;
        auto previewAlone = OpaqueRequest(row.width / 2 + 1, row.height / 2 + 1, 1, alone);
        std::vector<std::uint8_t> frame;
        std::vector<std::uint8_t> preview;
        auto request = OpaqueRequest(row.width, row.height, row.order, frame);
        auto second = OpaqueRequest(row.width / 2 + 1, row.height / 2 + 1, 1, preview);
        shot.engine->BeginExport();
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, previewAlone, nullptr), 0);
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, &second), 0);
        // A second frame reuses what the first one made.
        std::vector<std::uint8_t> again;
        auto repeat = OpaqueRequest(row.width, row.height, row.order, again);
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, repeat, nullptr), 0);
        shot.engine->EndExport();

        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                const std::size_t pixel = std::size_t(y) * row.width + x;
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(int(frame[pixel * 3 + std::size_t(kSlots[row.order][c])]), int(canvas[pixel * 4 + c]))
                        << x << "," << y << " channel " << c;
                }
            }
        }
        EXPECT_EQ(again, frame);
        EXPECT_EQ(preview, alone);
    }
}

// A frame and its preview both drawn through the pass (straight colour with alpha, a scaled
// size) come out as each does alone, the preview as the CPU's filtering of the frame, and the
// preview's buffer is written only between its hooks. A preview whose buffer is too small gets
// nothing while the frame beside it is still delivered.
TEST(ExportTarget, APreviewBesideAFrameThatTakesThePassIsDrawnAsWhenAlone)
{
    OffCentreShot shot;
    const std::vector<float> reference = shot.ReadBack();
    ASSERT_EQ(reference.size(), std::size_t(kWidth) * kHeight * 4);
    struct Row {
        int width;
        int height;
        int order;
        bool opaque;
        int scaleMode;
        bool previewFits;
    };
    const Row rows[] = {{kWidth, kHeight, 3, false, 1, true},
                        {128, 48, 1, true, 3, true},
                        {37, 23, 5, false, 2, true},
                        {kWidth, kHeight, 1, true, 2, false}};
    const int previewWidth = 33;
    const int previewHeight = 21;
    const auto makeRequest = [](int width, int height, int order, bool opaque, int mode,
                                std::vector<std::uint8_t>& buffer) {
        buffer.assign(std::size_t(width) * height * (order < 2 ? 3 : 4), 7);
        kesp::glarn::FrameRequest request;
        request.width = width;
        request.height = height;
        request.bitDepth = 1000;
        request.options.bitDepth = 1000;
        request.options.backgroundColor = {0, 0, 0, opaque ? 1.0f : 0.0f};
        request.channelOrder = order;
        request.opaque = opaque;
        request.scaleMode = mode;
        request.buffer = buffer.data();
        request.bufferSize = buffer.size();
        return request;
    };
    shot.engine->BeginExport();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << " order " << row.order);
        std::vector<std::uint8_t> frameAlone;
        auto frameAloneRequest = makeRequest(row.width, row.height, row.order, row.opaque, row.scaleMode, frameAlone);
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, frameAloneRequest, nullptr), 0);
        std::vector<std::uint8_t> previewAlone;
        auto previewAloneRequest = makeRequest(previewWidth, previewHeight, 1, true, 2, previewAlone);
        ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, previewAloneRequest, nullptr), 0);

        std::vector<std::uint8_t> frame;
        auto request = makeRequest(row.width, row.height, row.order, row.opaque, row.scaleMode, frame);
        std::vector<std::uint8_t> preview;
        auto second = makeRequest(previewWidth, previewHeight, 1, true, 2, preview);
        if (!row.previewFits)
            second.bufferSize = preview.size() - 1;
        const auto untouched = [&preview] {
            return std::all_of(preview.begin(), preview.end(), [](std::uint8_t b) { return b == 7; });
        };
        int before = 0;
        int after = 0;
        bool writtenEarly = false;
        bool writtenInside = false;
        second.beforeRender = [&] {
            ++before;
            writtenEarly = !untouched();
        };
        second.afterRender = [&] {
            ++after;
            writtenInside = !untouched();
        };
        const int result = shot.engine->RenderFrame(shot.composition, 0, request, &second);
        EXPECT_EQ(frame, frameAlone);
        if (!row.previewFits) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(untouched());
            EXPECT_EQ(before, 0);
            EXPECT_EQ(after, 0);
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 1);
        EXPECT_FALSE(writtenEarly);
        EXPECT_TRUE(writtenInside);
        EXPECT_EQ(preview, previewAlone);
        // The preview fits the frame inside its size, filtered linearly.
        const Rect r = Placed(2, kWidth, kHeight, previewWidth, previewHeight);
        for (int y = 0; y < previewHeight; ++y) {
            for (int x = 0; x < previewWidth; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                if (std::abs(cx - r.x) < 1 || std::abs(cx - r.x - r.w) < 1 || std::abs(cy - r.y) < 1
                    || std::abs(cy - r.y - r.h) < 1)
                    continue;
                std::array<float, 4> expected{0, 0, 0, 1};
                if (cx > r.x && cx < r.x + r.w && cy > r.y && cy < r.y + r.h)
                    expected = Bilinear(reference, (cx - r.x) / r.w * kWidth, (cy - r.y) / r.h * kHeight);
                const std::uint8_t* got = preview.data() + (std::size_t(y) * previewWidth + x) * 3;
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(got[c], expected[c] * 255.0f, 3.0) << x << "," << y << " channel " << c;
            }
        }
    }
    shot.engine->EndExport();
}

namespace {

// The plane's place in the shot's pixels when its centre is at (cx, cy): 32 x 24 around it.
bool InsidePlaneAt(int x, int y, int cx, int cy) { return x >= cx - 16 && x < cx + 16 && y >= cy - 12 && y < cy + 12; }

// A request for an opaque frame over black read ahead into `buffer` (the frame arrives with the
// next render).
kesp::glarn::FrameRequest DeferredRequest(int width, int height, int order, int bitDepth, int scaleMode,
                                          std::vector<std::uint8_t>& buffer)
{
    kesp::glarn::FrameRequest request;
    request.width = width;
    request.height = height;
    request.bitDepth = bitDepth;
    request.options.bitDepth = bitDepth;
    request.options.backgroundColor = {0, 0, 0, 1};
    request.channelOrder = order;
    request.opaque = true;
    request.scaleMode = scaleMode;
    request.buffer = buffer.data();
    request.bufferSize = buffer.size();
    request.deferred = true;
    return request;
}

} // namespace

// Frames read ahead through the pixel buffers arrive one render later, each with its own
// frame's pixels as the plain read gives them (the half-opaque red plane where it stood for that
// frame, over opaque black), the last one when collected; a buffer is not touched before.
TEST(ExportTarget, DeferredFramesArriveWithTheNextRenderHoldingTheirOwnPixels)
{
    OffCentreShot shot;
    const auto layer = shot.composition->Layers().At(0);
    struct Row {
        int order;
        int bitDepth;
        int scaleMode;
        int width; // the shot's 64 x 48 at every size but one that the pass scales to 32 x 24
    };
    // Copied out as stored and packed on the CPU (RGB, BGR); drawn by the pass (RGBA, floats, a
    // scaled frame).
    const Row rows[] = {{1, 1000, 0, kWidth},
                        {0, 1000, 0, kWidth},
                        {3, 1000, 1, kWidth},
                        {5, 1002, 1, kWidth},
                        {1, 1000, 1, kWidth / 2}};
    const std::array<std::array<int, 2>, 4> centres = {{{32, 24}, {20, 14}, {44, 30}, {16, 12}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "order " << row.order << " depth " << row.bitDepth << " width "
                                        << row.width);
        const int width = row.width;
        const int height = kHeight * width / kWidth;
        const int channels = row.order < 2 ? 3 : 4;
        const int bytes = row.bitDepth == 1000 ? 1 : 4;
        const std::size_t size = std::size_t(width) * height * channels * bytes;
        std::vector<std::vector<std::uint8_t>> buffers(centres.size(), std::vector<std::uint8_t>(size, 7));
        const auto expectFrame = [&](std::size_t k) {
            SCOPED_TRACE(testing::Message() << "frame " << k);
            const int scale = kWidth / width;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // A scaled frame's pixel is filtered from the shot's pixels around it: those
                    // next to the plane's edge mix it with black.
                    const int margin = scale > 1 ? 1 : 0;
                    const auto inside = [&](int sx, int sy) {
                        return InsidePlaneAt(sx, sy, centres[k][0], centres[k][1]);
                    };
                    const bool in = inside(x * scale, y * scale);
                    const int x0 = x * scale - margin, x1 = x * scale + scale - 1 + margin;
                    const int y0 = y * scale - margin, y1 = y * scale + scale - 1 + margin;
                    if (in != inside(x0, y0) || in != inside(x1, y0) || in != inside(x0, y1) || in != inside(x1, y1))
                        continue;
                    const float expected[4] = {in ? 0.5f : 0.0f, 0.0f, 0.0f, 1.0f};
                    const std::size_t base = (std::size_t(y) * width + x) * channels;
                    for (int c = 0; c < 4; ++c) {
                        const int slot = kSlots[row.order][c];
                        if (slot < 0)
                            continue;
                        ASSERT_NEAR(Channel(buffers[k], base + slot, row.bitDepth), expected[c],
                                    row.bitDepth == 1000 ? 1.0f / 255.0f : 1e-4f)
                            << x << "," << y << " channel " << c;
                    }
                }
            }
        };
        shot.engine->BeginExport();
        for (std::size_t k = 0; k < centres.size(); ++k) {
            // The layer's position is its centre's offset from the shot's, y up.
            const Point3 offset{float(centres[k][0] - kWidth / 2), float(kHeight / 2 - centres[k][1]), 0};
            layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(offset));
            kesp::glarn::FrameRequest request =
                DeferredRequest(width, height, row.order, row.bitDepth, row.scaleMode, buffers[k]);
            ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 0);
            EXPECT_TRUE(std::all_of(buffers[k].begin(), buffers[k].end(), [](std::uint8_t b) { return b == 7; }))
                << "frame " << k << " written before the next render";
            if (k > 0)
                expectFrame(k - 1);
        }
        EXPECT_TRUE(shot.engine->CollectExportFrame());
        expectFrame(centres.size() - 1);
        EXPECT_FALSE(shot.engine->CollectExportFrame());
        shot.engine->EndExport();
    }
}

// A frame left waiting when the export ends is never written: its buffer may be gone by then.
TEST(ExportTarget, AFrameStillWaitingWhenTheExportEndsIsDropped)
{
    OffCentreShot shot;
    std::vector<std::uint8_t> buffer(std::size_t(kWidth) * kHeight * 3, 7);
    kesp::glarn::FrameRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.buffer = buffer.data();
    request.bufferSize = buffer.size();
    request.deferred = true;
    shot.engine->BeginExport();
    ASSERT_EQ(shot.engine->RenderFrame(shot.composition, 0, request, nullptr), 0);
    shot.engine->EndExport();
    shot.engine->BeginExport();
    EXPECT_FALSE(shot.engine->CollectExportFrame());
    shot.engine->EndExport();
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 7; }));
}

// A frame tall enough to be written out in several bands on other threads while the next frame
// is drawn and read: each buffer holds its own frame's pixels, row for row (a half-opaque red
// plane of 160 x 128 where it stood for that frame, over opaque black), and none is touched
// before the render after its own.
TEST(ExportTarget, TallDeferredFramesAreWrittenOutWholeWhileTheNextIsRead)
{
    using namespace kesp::ledra;
    constexpr int width = 320;
    constexpr int height = 512;
    zdtest::SharedGLContext();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameCount(10);
    auto project = Project::Create(settings);
    auto composition = CompositionAsset::Create(L"Tall", settings);
    project->Assets().All().PushBack(composition);
    auto engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
    engine->SetProject(project);
    auto solid = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 160, 128, 1.0);
    project->Assets().All().PushBack(solid);
    auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
    layer->Properties()->SetStaticValue("opacity", PropertyValue(50.0f));
    layer->SetParentCompositionID(composition->ID());
    composition->Layers().Insert(0, layer);

    struct Row {
        int order;
        int bitDepth;
    };
    // Packed from the canvas's own layout (RGB, BGR), and through the pass (float RGBA).
    const Row rows[] = {{1, 1000}, {0, 1000}, {3, 1002}};
    const std::array<std::array<int, 2>, 4> centres = {{{160, 256}, {90, 70}, {230, 440}, {81, 65}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "order " << row.order << " depth " << row.bitDepth);
        const int channels = row.order < 2 ? 3 : 4;
        const std::size_t size = std::size_t(width) * height * channels * (row.bitDepth == 1000 ? 1 : 4);
        std::vector<std::vector<std::uint8_t>> buffers(centres.size(), std::vector<std::uint8_t>(size, 7));
        const auto expectFrame = [&](std::size_t k) {
            SCOPED_TRACE(testing::Message() << "frame " << k);
            int wrong = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool in = x >= centres[k][0] - 80 && x < centres[k][0] + 80 && y >= centres[k][1] - 64
                        && y < centres[k][1] + 64;
                    const float expected[4] = {in ? 0.5f : 0.0f, 0.0f, 0.0f, 1.0f};
                    const std::size_t base = (std::size_t(y) * width + x) * channels;
                    for (int c = 0; c < 4; ++c) {
                        const int slot = kSlots[row.order][c];
                        if (slot < 0)
                            continue;
                        const float got = Channel(buffers[k], base + slot, row.bitDepth);
                        if (std::fabs(got - expected[c]) > (row.bitDepth == 1000 ? 1.0f / 255.0f : 1e-4f)
                            && ++wrong < 5)
                            ADD_FAILURE() << x << "," << y << " channel " << c << ": " << got << " not " << expected[c];
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        };
        engine->BeginExport();
        for (std::size_t k = 0; k < centres.size(); ++k) {
            const Point3 offset{float(centres[k][0] - width / 2), float(height / 2 - centres[k][1]), 0};
            layer->Properties()->SetStaticValue("position", PropertyValue(offset));
            kesp::glarn::FrameRequest request = DeferredRequest(width, height, row.order, row.bitDepth, 1, buffers[k]);
            ASSERT_EQ(engine->RenderFrame(composition, 0, request, nullptr), 0);
            EXPECT_TRUE(std::all_of(buffers[k].begin(), buffers[k].end(), [](std::uint8_t b) { return b == 7; }))
                << "frame " << k << " written before the next render";
            if (k > 0)
                expectFrame(k - 1);
        }
        EXPECT_TRUE(engine->CollectExportFrame());
        expectFrame(centres.size() - 1);
        EXPECT_FALSE(engine->CollectExportFrame());
        engine->EndExport();
    }
}
