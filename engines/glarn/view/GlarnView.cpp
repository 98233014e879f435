/*
 * Builds a view by checking the size against the card's limits, normalising the options and giving
 * the view a canvas that agrees with them.
 */
#include "engines/glarn/view/GlarnView.h"

#include "engines/glarn/GlarnOpenGLInfo.h"

#include <algorithm>

namespace kesp::glarn {

std::shared_ptr<GlarnView> GlarnView::Create(int width, int height, int downsample, int bitDepth)
{
    return Create(nullptr, width, height, downsample, bitDepth);
}

std::shared_ptr<GlarnView> GlarnView::Create(const std::shared_ptr<GlarnCamera>& camera, int width, int height,
                                             int downsample, int bitDepth)
{
    const int maxWidth = GlarnOpenGLInfo::MaxTextureWidth();
    const int maxHeight = GlarnOpenGLInfo::MaxTextureHeight();
    // A size beyond the limit is refused here, whereas a canvas alone would squeeze it. A limit of
    // 0 or less counts as unknown and is not checked.
    if (width <= 0 || height <= 0 || (maxWidth > 0 && width > maxWidth) || (maxHeight > 0 && height > maxHeight))
        return nullptr;
    std::shared_ptr<GlarnView> view(new GlarnView);
    view->m_options.downsample = std::clamp(downsample, 1, 4);
    view->m_options.bitDepth = bitDepth == 1001 || bitDepth == 1002 ? bitDepth : 1000;
    view->m_canvas = GlarnCanvas::Create(width, height, view->m_options.bitDepth);
    if (!view->m_canvas)
        return nullptr;
    // A new canvas has downsample 1, so the view's value has to be passed on. The texture was
    // allocated for full size, so changing the downsample later at this size needs no larger one.
    view->m_canvas->Update(width, height, view->m_options.downsample);
    view->m_camera = camera;
    return view;
}

} // namespace kesp::glarn
