/*
 * Keeps a GL texture that follows a view's size: the first Resize creates it, a changed size
 * replaces it, and the destructor releases it, with the render context made current before the
 * texture is touched.
 */
#include <GL/glew.h>

#include "viewer/CanvasTarget.h"

#include "app/KespRenderContext.h"
#include "qvtl/gl/QvTexture.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace kesp::ui::viewer {

CanvasTarget::CanvasTarget(std::shared_ptr<common::KespRenderContext> context)
    : m_context(std::move(context))
{
}

CanvasTarget::~CanvasTarget()
{
    // A texture exists only if m_context was set, because Resize returns before creating one
    // without it, so the dereference below needs no check.
    if (!m_texture)
        return;
    try {
        m_context->MakeCurrent();
        m_texture->Release();
    } catch (const std::exception& error) {
        // The context is gone with its objects; the name is only forgotten.
        qDebug() << "Canvas target released without its context:" << error.what();
    }
    m_texture.reset();
}

void CanvasTarget::Resize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    m_width = width;
    m_height = height;
    if (!m_context)
        return;
    m_context->MakeCurrent();
    if (m_texture && m_texture->Width() == width && m_texture->Height() == height)
        return;
    if (m_texture)
        m_texture->Release();
    m_texture =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
}

} // namespace kesp::ui::viewer
