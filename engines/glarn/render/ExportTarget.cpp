#include <GL/glew.h>

#include "engines/glarn/render/ExportTarget.h"

#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgram.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/thread/QvOwnThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <stdexcept>
#include <tuple>

namespace kesp::glarn {
namespace {

const char* const kVertex = R"(#version 410
in vec4 in_Position;
in vec2 in_TexCoord;
out vec2 ex_TexCoord;
void main()
{
    gl_Position = in_Position;
    ex_TexCoord = in_TexCoord;
}
)";

// Premultiplied in; opaque over black (alpha 1), premultiplied or straight colour out, in the order the
// read-back's format wants: 0 as it is, 1 alpha first then red, green, blue, 2 alpha first
// then blue, green, red, 3 blue, green, red, then alpha.
const char* const kFragment = R"(#version 410
in vec2 ex_TexCoord;
uniform sampler2D textureMap;
uniform int opaque;
uniform int swizzle;
out vec4 out_Color;
void main()
{
    vec4 c = texture(textureMap, ex_TexCoord);
    vec4 p = opaque == 1 ? vec4(c.rgb, 1.0) : (opaque == 2 ? c : (c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0)));
    if (swizzle == 1)
        p = vec4(p.a, p.r, p.g, p.b);
    else if (swizzle == 2)
        p = vec4(p.a, p.b, p.g, p.r);
    else if (swizzle == 3)
        p = p.bgra;
    out_Color = p;
}
)";

struct Layout {
    GLenum format = 0;
    int channels = 0;
    int swizzle = 0;
};

// Blue-first orders are swapped by the pass and read back as red-first: the target's own order,
// which the read-back copies row by row instead of swapping every pixel.
Layout LayoutOf(int channelOrder)
{
    switch (channelOrder) {
    case 0: return {GL_RGB, 3, 3};
    case 1: return {GL_RGB, 3, 0};
    case 2: return {GL_RGBA, 4, 3};
    case 3: return {GL_RGBA, 4, 0};
    case 4: return {GL_RGBA, 4, 1};
    case 5: return {GL_RGBA, 4, 2};
    default: return {};
    }
}

int ChannelBytes(int bitDepth) { return bitDepth == 1000 ? 1 : (bitDepth == 1001 ? 2 : (bitDepth == 1002 ? 4 : 0)); }

GLenum TypeOf(int bitDepth)
{
    return bitDepth == 1000 ? GL_UNSIGNED_BYTE : (bitDepth == 1001 ? GL_HALF_FLOAT : GL_FLOAT);
}

GLint InternalFormatOf(int bitDepth)
{
    return bitDepth == 1000 ? GL_RGBA8 : (bitDepth == 1001 ? GL_RGBA16F : GL_RGBA32F);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are packed as little-endian words");

// Packs rows `first` to `last` (top-down) of a picture of `width` x `height` RGBA pixels whose
// rows run bottom-up in `source` into RGB or BGR rows running top-down in `target`. Each pixel is stored as four bytes,
// its colour in the first three, and the next pixel writes over the fourth; a row's last pixel is stored byte by byte
// so that nothing past the row is touched.
void PackBand(const unsigned char* source, int width, int height, bool blueFirst, unsigned char* target, int first,
              int last)
{
    const std::size_t sourceRowBytes = std::size_t(width) * 4;
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y = first; y < last; ++y) {
        const unsigned char* in = source + std::size_t(height - 1 - y) * sourceRowBytes;
        unsigned char* out = target + std::size_t(y) * rowBytes;
        for (int x = 0; x + 1 < width; ++x, in += 4, out += 3) {
            std::uint32_t rgba;
            std::memcpy(&rgba, in, 4);
            // Red is the low byte; reversed, the bytes put blue there.
            const std::uint32_t packed = blueFirst ? __builtin_bswap32(rgba) >> 8 : rgba;
            std::memcpy(out, &packed, 4);
        }
        out[0] = in[blueFirst ? 2 : 0];
        out[1] = in[1];
        out[2] = in[blueFirst ? 0 : 2];
    }
}

// Rows per band of a picture packed on several threads; smaller pictures are packed at once.
constexpr int kBandRows = 128;
constexpr int kMaxBands = 4;
static_assert(kMaxBands == std::tuple_size<ExportTarget::Bands>::value, "one future a band");

// Starts `job(band)` for each of `bands` bands on a thread of its own, or runs it here when no
// thread can be started; the futures tell when each is done.
template <class Job>
ExportTarget::Bands StartBands(int bands, Job job)
{
    ExportTarget::Bands started;
    for (int band = 0; band < bands; ++band)
        started[std::size_t(band)] = qvtl::thread::StartOnOwnThread([job, band] { job(band); });
    return started;
}

void WaitForBands(ExportTarget::Bands& bands)
{
    for (auto& band : bands) {
        if (band.valid())
            band.wait();
        band = {};
    }
}

int PackBandCount(int height) { return std::clamp(height / kBandRows, 1, kMaxBands); }

// Starts packing the rows as `PackBand` does, in a few bands.
ExportTarget::Bands StartPackRows(const unsigned char* source, int width, int height, bool blueFirst,
                                  unsigned char* target)
{
    const int bands = PackBandCount(height);
    return StartBands(bands, [=](int band) {
        PackBand(source, width, height, blueFirst, target, height * band / bands, height * (band + 1) / bands);
    });
}

void PackRows(const unsigned char* source, int width, int height, bool blueFirst, unsigned char* target)
{
    ExportTarget::Bands bands = StartPackRows(source, width, height, blueFirst, target);
    WaitForBands(bands);
}

// Starts copying `bytes` from `source` to `target` in a few bands.
ExportTarget::Bands StartCopyRows(const unsigned char* source, std::size_t bytes, unsigned char* target)
{
    const int bands = int(std::clamp<std::size_t>(bytes / (std::size_t(1) << 20), 1, kMaxBands));
    return StartBands(bands, [source, target, bytes, bands](int band) {
        const std::size_t first = bytes * std::size_t(band) / std::size_t(bands);
        const std::size_t last = bytes * std::size_t(band + 1) / std::size_t(bands);
        std::memcpy(target + first, source + first, last - first);
    });
}

} // namespace

ExportTarget::ExportTarget() = default;

ExportTarget::~ExportTarget()
{
    DropQueued();
    for (GLuint name : m_packBuffers) {
        if (name)
            glDeleteBuffers(1, &name);
    }
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_sourceFrameBuffer)
        glDeleteFramebuffers(1, &m_sourceFrameBuffer);
}

std::array<int, 4> ExportTarget::Placement(int scaleMode, int contentWidth, int contentHeight, int width, int height)
{
    if (scaleMode == 1 || contentWidth <= 0 || contentHeight <= 0)
        return {0, 0, width, height};
    double w = contentWidth;
    double h = contentHeight;
    if (scaleMode == 2 || scaleMode == 3) {
        const double sx = double(width) / contentWidth;
        const double sy = double(height) / contentHeight;
        const double s = scaleMode == 2 ? std::min(sx, sy) : std::max(sx, sy);
        w = contentWidth * s;
        h = contentHeight * s;
    }
    const int iw = int(std::lround(w));
    const int ih = int(std::lround(h));
    return {int(std::floor((width - iw) / 2.0)), int(std::floor((height - ih) / 2.0)), iw, ih};
}

std::uint64_t ExportTarget::BufferBytes(int width, int height, int channelOrder, int bitDepth)
{
    const Layout layout = LayoutOf(channelOrder);
    if (width <= 0 || height <= 0 || layout.channels == 0 || ChannelBytes(bitDepth) == 0)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(layout.channels * ChannelBytes(bitDepth));
}

void ExportTarget::Prepare(int width, int height, int bitDepth)
{
    if (!m_program) {
        const GLuint name = qvtl::gl::CreateShaderProgram(kVertex, kFragment, std::string(), false);
        glBindAttribLocation(name, 0, "in_Position");
        glBindAttribLocation(name, 8, "in_TexCoord");
        auto program = std::make_unique<qvtl::gl::QvShaderProgram>();
        program->SetName(name);
        program->Link(false);
        m_textureMap = glGetUniformLocation(name, "textureMap");
        m_opaque = glGetUniformLocation(name, "opaque");
        m_swizzle = glGetUniformLocation(name, "swizzle");
        m_program = std::move(program);
        m_vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        m_quad = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr,
                                                                  GL_DYNAMIC_DRAW);
        glGenFramebuffers(1, &m_frameBuffer);
    }
    if (!m_target || m_target->Width() != width || m_target->Height() != height || m_bitDepth != bitDepth) {
        m_target = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, InternalFormatOf(bitDepth), width, height,
                                                         GL_RGBA, bitDepth == 1000 ? GL_UNSIGNED_BYTE : GL_FLOAT);
        m_bitDepth = bitDepth;
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target->Name(), 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

bool ExportTarget::ReadsSourceDirectly(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight,
                                       const FrameRequest& request)
{
    // Opaque over black keeps the premultiplied colour and drops alpha, and a picture of the
    // target's size is placed texel on pixel by every scale mode: the pass would copy the
    // source's colour bytes unchanged.
    return request.opaque && request.bitDepth == 1000 && LayoutOf(request.channelOrder).channels == 3
        && contentWidth == request.width && contentHeight == request.height && source.Width() >= contentWidth
        && source.Height() >= contentHeight && source.InternalFormat() == GL_RGBA8 && source.Type() == GL_UNSIGNED_BYTE;
}

int ExportTarget::ReadSource(const qvtl::gl::QvTexture& source, FrameRequest& request)
{
    if (!m_sourceFrameBuffer)
        glGenFramebuffers(1, &m_sourceFrameBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sourceFrameBuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.Name(), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The source's own layout is read as it is stored (a plain copy), and its three colour
    // bytes are then packed here in the request's order, rows turned top-down.
    const int width = request.width;
    const int height = request.height;
    const std::size_t sourceRowBytes = std::size_t(width) * 4;
    m_sourcePixels.resize(sourceRowBytes * std::size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_sourcePixels.data());
    // The source is not kept attached: it may be released before the next frame.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    qvtl::gl::CheckGLError();

    if (request.beforeRender)
        request.beforeRender();
    PackRows(m_sourcePixels.data(), width, height, request.channelOrder == 0,
             static_cast<unsigned char*>(request.buffer));
    if (request.afterRender)
        request.afterRender();
    return 0;
}

void ExportTarget::DrawPass(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight,
                            const FrameRequest& request)
{
    const Layout layout = LayoutOf(request.channelOrder);
    Prepare(request.width, request.height, request.bitDepth);

    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glViewport(0, 0, request.width, request.height);
    // What lies outside the picture: black, opaque or transparent, in the read-back's order.
    float clear[4] = {0.0f, 0.0f, 0.0f, request.opaque ? 1.0f : 0.0f};
    if (layout.swizzle == 1 || layout.swizzle == 2)
        std::rotate(clear, clear + 3, clear + 4);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);

    // The target's row 0 is read first, so it is made the picture's top row: the placement is
    // counted from the top, and the quad samples the content upside down.
    const std::array<int, 4> place =
        Placement(request.scaleMode, contentWidth, contentHeight, request.width, request.height);
    glViewport(place[0], place[1], place[2], place[3]);
    const float s = float(contentWidth) / float(source.Width());
    const float t = float(contentHeight) / float(source.Height());
    const float quad[16] = {-1, -1, 0, t, 1, -1, s, t, -1, 1, 0, 0, 1, 1, s, 0};
    glUseProgram(m_program->Name());
    glUniform1i(m_textureMap, 0);
    // 1 drops alpha, 2 keeps premultiplied colours, 0 divides them by alpha.
    glUniform1i(m_opaque, request.opaque ? 1 : (request.premultiplied ? 2 : 0));
    glUniform1i(m_swizzle, layout.swizzle);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.Name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindVertexArray(m_vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, m_quad->Name());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::DrawTexturedQuad();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

int ExportTarget::Deliver(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, FrameRequest& request)
{
    const Layout layout = LayoutOf(request.channelOrder);
    const std::uint64_t bytes = BufferBytes(request.width, request.height, request.channelOrder, request.bitDepth);
    if (bytes == 0 || !request.buffer || request.bufferSize < bytes || source.Width() <= 0 || source.Height() <= 0)
        return 1;
    if (ReadsSourceDirectly(source, contentWidth, contentHeight, request))
        return ReadSource(source, request);
    DrawPass(source, contentWidth, contentHeight, request);

    if (request.beforeRender)
        request.beforeRender();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, request.width, request.height, layout.format, TypeOf(request.bitDepth), request.buffer);
    if (request.afterRender)
        request.afterRender();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    qvtl::gl::CheckGLError();
    return 0;
}

void ExportTarget::BindPackBuffer(int index, std::size_t bytes)
{
    GLuint& name = m_packBuffers[std::size_t(index)];
    if (!name)
        glGenBuffers(1, &name);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, name);
    if (m_packBytes[std::size_t(index)] != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        m_packBytes[std::size_t(index)] = bytes;
    }
}

int ExportTarget::Queue(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, FrameRequest& request)
{
    const std::uint64_t bytes = BufferBytes(request.width, request.height, request.channelOrder, request.bitDepth);
    if (bytes == 0 || !request.buffer || request.bufferSize < bytes || source.Width() <= 0 || source.Height() <= 0) {
        Collect();
        return 1;
    }
    // The frame queued before holds the other buffer; this one goes into the next.
    const int index = m_queued.waiting && m_queued.index == m_nextPackBuffer ? 1 - m_nextPackBuffer : m_nextPackBuffer;
    // The frame queued before is taken out of its buffer on other threads while this one is
    // drawn and read: a driver that reads on the CPU keeps this thread until the read is done.
    StartCollect();
    Queued queued;
    queued.index = index;
    queued.width = request.width;
    queued.height = request.height;
    queued.buffer = request.buffer;
    queued.beforeRender = request.beforeRender;
    queued.afterRender = request.afterRender;
    try {
        Issue(source, contentWidth, contentHeight, request, queued);
    } catch (...) {
        if (queued.fence)
            glDeleteSync(static_cast<GLsync>(queued.fence));
        FinishCollect();
        throw;
    }
    // The frame before has been written out meanwhile.
    if (!FinishCollect()) {
        glDeleteSync(static_cast<GLsync>(queued.fence));
        throw std::runtime_error("the read-back buffer could not be released");
    }
    qvtl::gl::CheckGLError();
    m_queued = std::move(queued);
    m_queued.waiting = true;
    m_nextPackBuffer = 1 - index;
    return 0;
}

void ExportTarget::Issue(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight,
                         const FrameRequest& request, Queued& queued)
{
    const Layout layout = LayoutOf(request.channelOrder);
    const int index = queued.index;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (ReadsSourceDirectly(source, contentWidth, contentHeight, request)) {
        // As `ReadSource`: the source's own layout, packed once the read is done.
        if (!m_sourceFrameBuffer)
            glGenFramebuffers(1, &m_sourceFrameBuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sourceFrameBuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.Name(), 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        queued.packs = true;
        queued.blueFirst = request.channelOrder == 0;
        queued.bytes = std::size_t(request.width) * std::size_t(request.height) * 4;
        BindPackBuffer(index, queued.bytes);
        glReadPixels(0, 0, request.width, request.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    } else {
        DrawPass(source, contentWidth, contentHeight, request);
        queued.bytes = std::size_t(BufferBytes(request.width, request.height, request.channelOrder, request.bitDepth));
        BindPackBuffer(index, queued.bytes);
        glReadPixels(0, 0, request.width, request.height, layout.format, TypeOf(request.bitDepth), nullptr);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    queued.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

bool ExportTarget::Collect()
{
    if (!m_queued.waiting)
        return false;
    StartCollect();
    const bool released = FinishCollect();
    qvtl::gl::CheckGLError();
    if (!released)
        throw std::runtime_error("the read-back buffer could not be released");
    return true;
}

void ExportTarget::StartCollect()
{
    if (!m_queued.waiting)
        return;
    Queued queued = std::move(m_queued);
    m_queued = Queued();
    auto fence = static_cast<GLsync>(queued.fence);
    if (fence) {
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(-1));
        glDeleteSync(fence);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_packBuffers[std::size_t(queued.index)]);
    const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(queued.bytes), GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (!pixels) {
        qvtl::gl::CheckGLError();
        throw std::runtime_error("the read-back buffer could not be mapped");
    }
    if (queued.beforeRender)
        queued.beforeRender();
    m_collecting.active = true;
    m_collecting.index = queued.index;
    m_collecting.afterRender = std::move(queued.afterRender);
    const auto* from = static_cast<const unsigned char*>(pixels);
    auto* to = static_cast<unsigned char*>(queued.buffer);
    m_collecting.bands = queued.packs ? StartPackRows(from, queued.width, queued.height, queued.blueFirst, to)
                                      : StartCopyRows(from, queued.bytes, to);
}

bool ExportTarget::FinishCollect()
{
    if (!m_collecting.active)
        return true;
    WaitForBands(m_collecting.bands);
    Collecting collecting = std::move(m_collecting);
    m_collecting = Collecting();
    if (collecting.afterRender)
        collecting.afterRender();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_packBuffers[std::size_t(collecting.index)]);
    const bool released = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return released;
}

void ExportTarget::DropQueued()
{
    // A frame being written out is finished first: its threads write into its buffer.
    WaitForBands(m_collecting.bands);
    if (m_collecting.active) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, m_packBuffers[std::size_t(m_collecting.index)]);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        m_collecting = Collecting();
    }
    if (m_queued.fence)
        glDeleteSync(static_cast<GLsync>(m_queued.fence));
    m_queued = Queued();
}

} // namespace kesp::glarn
