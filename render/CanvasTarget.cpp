/*
 * Owns a view's GL buffers and ties their lifetime to the shared render context: creation and
 * release both make that context current first, since the GL names belong to it. Resize rebuilds
 * the target's own pair, while the destructor releases all five objects.
 */
#include <GL/glew.h>

#include "render/CanvasTarget.h"

#include "common/graphics/KespRenderContext.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"

#include <QDebug>

#include <exception>
#include <vector>

namespace kesp::ui::viewer {

CanvasTarget::CanvasTarget(std::shared_ptr<common::KespRenderContext> context)
    : m_context(std::move(context))
{
}

CanvasTarget::~CanvasTarget()
{
    if (!m_colour && !m_texture && !depth && !extraColour && !extraTexture)
        return;
    try {
        m_context->MakeCurrent();
        m_colour.reset();
        m_texture.reset();
        depth.reset();
        extraColour.reset();
        extraTexture.reset();
        glFlush();
        qvtl::gl::CheckGLError();
        glFinish();
        qvtl::gl::CheckGLError();
    } catch (const std::exception& error) {
        // The context is gone with its objects; the names are only forgotten.
        qDebug() << "Canvas target released without its context:" << error.what();
        // Deleting them would reach whatever context is current: they are kept instead.
        static auto* const abandoned = new std::vector<std::shared_ptr<void>>;
        // The list is never deleted, not even at exit, so the destructors of these objects do not
        // run. Members already reset before the failure are null and skipped.
        for (const std::shared_ptr<void>& object :
             {std::shared_ptr<void>(m_colour), std::shared_ptr<void>(depth), std::shared_ptr<void>(extraColour),
              std::shared_ptr<void>(m_texture), std::shared_ptr<void>(extraTexture)}) {
            if (object)
                abandoned->push_back(object);
        }
    }
}

void CanvasTarget::Resize(int width, int height)
{
    // Set before the context test, so the size is right even without GL objects.
    m_width = width;
    m_height = height;
    if (!m_context)
        return;
    m_context->MakeCurrent();
    // The old buffer is let go before its successor is made, so the target does not hold both at
    // once.
    m_colour.reset();
    m_colour = std::make_shared<qvtl::gl::QvRenderBuffer>(qvtl::gl::QvAntialiasingMode::MSAA4x, GL_RGBA, width, height);
    m_texture.reset();
    m_texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    glFlush();
    qvtl::gl::CheckGLError();
    glFinish();
    qvtl::gl::CheckGLError();
}

} // namespace kesp::ui::viewer
