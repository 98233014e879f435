#pragma once

#include "engines/glarn/render/FrameRequest.h"

#include <array>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace qvtl::gl {
class QvShaderProgram;
class QvTexture;
class QvVertexArrayObject;
class QvVertexBufferObject;
} // namespace qvtl::gl

namespace kesp::glarn {

/// Writes a rendered picture into a frame request's own buffer, with the work done on the GPU:
/// the picture is drawn into a target of the request's size, placed by the request's scale
/// mode (linear filtering), turned top-down, made opaque over black or straight, its channels
/// put in the request's order; `glReadPixels` then writes the buffer directly at the request's
/// depth (8-bit, half or float). An opaque 8-bit picture of the request's own size in a
/// three-channel order needs none of that pass: its colours are the source's as they stand, so
/// the source is copied out as it is stored and its colour bytes are packed into the buffer on a
/// few threads. The target, the program and the buffers are made once and kept while the size
/// and depth stay the same, so an export allocates no pixels per frame.
/// A frame may also be read ahead (`Queue`): the read goes into one of two pixel buffer objects
/// and the call returns without waiting for it; the frame read before is taken from the other
/// buffer on a few threads while this one is issued (a driver that reads on the CPU returns
/// from the read only once the frame is drawn), and is in its buffer when `Queue` returns. The
/// pixels are the same as those `Deliver` writes.
/// Needs the OpenGL context current for every call and at destruction.
class ExportTarget {
public:
    ExportTarget();
    ~ExportTarget();
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    /// Delivers the `contentWidth` x `contentHeight` pixels at the origin of `source`
    /// (premultiplied, OpenGL's rows bottom-up) to `request.buffer`, between the request's
    /// hooks. 1 for a channel order or depth it cannot write or a buffer too small, else 0.
    int Deliver(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, FrameRequest& request);
    /// Starts reading the same pixels for `request` into a pixel buffer object and returns without
    /// waiting for them; a frame queued before is delivered first (as `Collect` does), once its
    /// read is done. `request.buffer` must stay valid until the frame is delivered. 1 as
    /// `Deliver` (nothing queued, the frame before delivered all the same), else 0.
    int Queue(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, FrameRequest& request);
    /// Delivers the frame queued last into its request's buffer, between its hooks; false when
    /// none is waiting.
    bool Collect();
    bool HasQueued() const { return m_queued.waiting; }
    /// Forgets the frame queued last: its buffer is not written.
    void DropQueued();

    /// Where a content of `contentWidth` x `contentHeight` lands in a target of `width` x
    /// `height`: x and y of its top-left corner (rows counted from the top) and its width and
    /// height. Mode 0 keeps its size, 1 stretches it over the target, 2 fits it inside keeping
    /// its aspect, 3 covers the target keeping its aspect; every mode but 1 centres it (offsets
    /// rounded down).
    static std::array<int, 4> Placement(int scaleMode, int contentWidth, int contentHeight, int width, int height);
    /// Bytes of a pixel row-less buffer of `width` x `height` for a request's order and depth; 0
    /// for an order or depth it cannot write.
    static std::uint64_t BufferBytes(int width, int height, int channelOrder, int bitDepth);

    /// The bands of a picture being written out on threads of their own.
    using Bands = std::array<std::future<void>, 4>;

private:
    void Prepare(int width, int height, int bitDepth);
    /// Whether the request takes the source's own pixels (see the class comment).
    static bool ReadsSourceDirectly(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight,
                                    const FrameRequest& request);
    int ReadSource(const qvtl::gl::QvTexture& source, FrameRequest& request);
    /// Draws the pass that puts the picture in the request's place, order and alpha into the
    /// target and leaves the target bound for reading.
    void DrawPass(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, const FrameRequest& request);
    struct Queued;
    /// Draws (when the request needs the pass) and starts the read of `queued`'s frame into its
    /// pixel buffer object, with a fence after it.
    void Issue(const qvtl::gl::QvTexture& source, int contentWidth, int contentHeight, const FrameRequest& request,
               Queued& queued);
    /// Maps the buffer of the frame queued last (once its read is done) and starts writing it into
    /// its request's buffer on other threads; nothing when none is waiting.
    void StartCollect();
    /// Waits until the frame started by `StartCollect` is written, calls its request's hook after
    /// it and releases its buffer; false when the buffer's contents were lost meanwhile.
    bool FinishCollect();
    /// Binds pixel buffer object `index` for packing, at least `bytes` large.
    void BindPackBuffer(int index, std::size_t bytes);

    /// What a read into a pixel buffer object delivers once it is done.
    struct Queued {
        bool waiting = false;
        int index = 0; // the pixel buffer object read into
        void* fence = nullptr; // signalled when the read is done
        bool packs = false; // RGBA rows bottom-up to be packed into RGB or BGR rows top-down
        bool blueFirst = false;
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
        void* buffer = nullptr;
        std::function<void()> beforeRender;
        std::function<void()> afterRender;
    };

    std::unique_ptr<qvtl::gl::QvShaderProgram> m_program;
    int m_textureMap = -1;
    int m_opaque = -1;
    int m_swizzle = -1;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> m_vertexArray;
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> m_quad;
    unsigned int m_frameBuffer = 0;
    unsigned int m_sourceFrameBuffer = 0;
    std::vector<unsigned char> m_sourcePixels;
    std::shared_ptr<qvtl::gl::QvTexture> m_target;
    int m_bitDepth = 0;
    std::array<unsigned int, 2> m_packBuffers{{0, 0}};
    std::array<std::size_t, 2> m_packBytes{{0, 0}};
    int m_nextPackBuffer = 0;
    Queued m_queued;
    /// The frame `StartCollect` is writing out.
    struct Collecting {
        bool active = false;
        int index = 0;
        Bands bands;
        std::function<void()> afterRender;
    };
    Collecting m_collecting;
};

} // namespace kesp::glarn
