#pragma once

#include <array>
#include <memory>

namespace qvtl::gl {

class QvRenderBuffer;
class QvTexture;

/// One frame-buffer object and what is attached to it. Slots 0 to 15 hold colour attachments 0
/// to 15, slot 16 the depth and slot 17 the stencil attachment; a slot keeps its texture or
/// render buffer alive until it is replaced, detached or the frame buffer is destroyed.
class QvFrameBuffer {
public:
    static constexpr int kSlotCount = 18;

    /// Generates the name, binds and unbinds it; all slots empty, bound target GL_FRAMEBUFFER.
    static std::shared_ptr<QvFrameBuffer> Create();
    ~QvFrameBuffer();
    QvFrameBuffer(const QvFrameBuffer&) = delete;
    QvFrameBuffer& operator=(const QvFrameBuffer&) = delete;

    /// The slot of an attachment point: 16 for GL_DEPTH_ATTACHMENT, 17 for GL_STENCIL_ATTACHMENT,
    /// the point minus GL_COLOR_ATTACHMENT0 otherwise.
    static int SlotOf(unsigned int attachment);

    /// Attaches level 0 of the texture at colour attachment 0 of the bound target (the frame
    /// buffer must be bound there). Unless the target is GL_READ_FRAMEBUFFER, the texture's
    /// mipmaps are no longer current. Releases the render buffer of slot 0.
    void AttachColorTexture(std::shared_ptr<QvTexture> texture);
    /// Attaches the render buffer at `attachment`; releases the texture of that slot.
    void AttachRenderBuffer(std::shared_ptr<QvRenderBuffer> buffer, unsigned int attachment);
    /// Detaches and releases whatever the slot of `attachment` holds.
    void Detach(unsigned int attachment);

    unsigned int Name() const { return m_name; }
    unsigned int BoundTarget() const { return m_boundTarget; }
    /// Callers that bind the frame buffer for drawing or reading record the target here.
    void SetBoundTarget(unsigned int target) { m_boundTarget = target; }
    const std::shared_ptr<QvTexture>& Texture(int slot) const { return m_textures.at(static_cast<std::size_t>(slot)); }
    const std::shared_ptr<QvRenderBuffer>& RenderBuffer(int slot) const
    {
        return m_renderBuffers.at(static_cast<std::size_t>(slot));
    }

private:
    QvFrameBuffer() = default;

    unsigned int m_name = 0;
    std::array<std::shared_ptr<QvTexture>, kSlotCount> m_textures;
    std::array<std::shared_ptr<QvRenderBuffer>, kSlotCount> m_renderBuffers;
    unsigned int m_boundTarget = 0;
};

} // namespace qvtl::gl
