#pragma once

// The control fixture's shot with the controls' draw resources and an offscreen colour target:
// controls paint into it and the test reads pixels back.

#include <GL/glew.h>

#include "ControlFixture.h"

#include "common/application/KespDocument.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "viewer/view/VBOCache.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace zdtest {

class ControlPaintFixture : public ControlFixture {
protected:
    using Rgba = std::array<int, 4>;

    /// Gives the manager its draw resources and binds a cleared width × height target with the
    /// vertex array bound.
    void PaintInto(int width, int height)
    {
        document->CreateShaderProgramTable();
        ASSERT_TRUE(document->ShaderProgramTable());
        vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        cache = std::make_shared<kesp::ui::viewer::VBOCache>();
        kesp::ui::viewer::ControlDrawResources resources;
        resources.vertexCache = cache;
        resources.vertexArray = vertexArray;
        manager->SetDrawResources(resources);
        target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
        glViewport(0, 0, width, height);
        targetHeight = height;
        Clear();
        glBindVertexArray(vertexArray->Name());
    }
    void TearDown() override
    {
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ControlFixture::TearDown();
    }
    static void Clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    /// The pixel at a frame-buffer point (y upwards).
    static Rgba BufferPixel(int x, int y)
    {
        std::array<unsigned char, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2], p[3]};
    }
    /// The pixel at a view point (y downwards).
    Rgba Pixel(int x, int y) const { return BufferPixel(x, targetHeight - 1 - y); }
    /// Whether a pixel within one of the view point (x, y) satisfies the test.
    bool Near(double x, double y, const std::function<bool(const Rgba&)>& test) const
    {
        const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(Pixel(cx + dx, cy + dy)))
                    return true;
        return false;
    }

    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<kesp::ui::viewer::VBOCache> cache;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
    int targetHeight = 0;
};

} // namespace zdtest
