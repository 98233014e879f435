#pragma once

#include "common/EditingViewerData.h"

#include "qvtl/matl/QvMatrix.h"

#include <QRectF>

#include <memory>
#include <vector>

namespace kesp::glarn {
class Glarn;
}

namespace qvtl::gl {
class QvFrameBuffer;
}

namespace kesp::ui::viewer {

class FramePreview;
class TimeCodeBar;
struct RenderResource;

using FramePreviews = std::vector<std::shared_ptr<FramePreview>>;

/// Lays the editing view out: the previews' frames above a bar of time codes. This manager
/// (layout 0) shows nothing: the view stays opaque black, without a bar.
/// `RowViewLayoutManager` and `FourViewLayoutManager` place one, two or four frames.
///
/// Rectangles are in target pixels from the target's lower left corner, as OpenGL counts.
class ViewerLayoutManager {
public:
    /// `viewCount` preview slots; `barFraction` is the bar's height as a part of the target's
    /// height (0: no bar).
    ViewerLayoutManager(int viewCount, float barFraction);
    virtual ~ViewerLayoutManager();

    int ViewCount() const { return m_viewCount; }
    float BarFraction() const { return m_barFraction; }
    const std::shared_ptr<TimeCodeBar>& Bar() const { return m_bar; }

    /// The preview whose time code goes to the left of the bar: the first.
    virtual const EditingPreviewItem& LeftTimeCodeSource(const FramePreviews& previews) const;
    /// The one for the right: none (the empty item).
    virtual const EditingPreviewItem& RightTimeCodeSource(const FramePreviews& previews) const;
    /// Draws the previews that have a canvas into their rectangles.
    virtual void DrawViews(glarn::Glarn& engine, const FramePreviews& previews, int width, int height,
                           const qvtl::matl::QvMatrix4_32f& projection) const;
    /// The rectangle of each slot (by slot index) in a width x height target.
    virtual std::vector<QRectF> ViewRects(int width, int height) const;

    /// Draws the whole editing view into the resource's multisample buffer through
    /// `frameBuffer`: cleared to opaque black, the views, then the bar inset by the square root
    /// of its height. A new target size makes the bar measure its text again.
    /// Render thread, context current.
    void Render(glarn::Glarn& engine, const EditingViewerData& data, const FramePreviews& previews, int width,
                int height, qvtl::gl::QvFrameBuffer& frameBuffer, RenderResource& resource);

    /// Where a frame of asset width x height is drawn in `rect`: scaled to fit, centred, with
    /// equal margins left and right (a tall frame) or above and below (a wide one).
    static QRectF Fitted(const QRectF& rect, int assetWidth, int assetHeight);
    /// Draws the preview's canvas fitted into (x, y, width, height); nothing without a canvas.
    static void DrawCanvas(float x, float y, float width, float height, const qvtl::matl::QvMatrix4_32f& projection,
                           const FramePreview& preview, glarn::Glarn& engine);
    /// The empty item (no code printed).
    static const EditingPreviewItem& EmptyItem();
    /// The item of slot `index`, the empty one when there is none.
    static const EditingPreviewItem& ItemAt(const FramePreviews& previews, std::size_t index);

private:
    int m_viewCount;
    float m_barFraction;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    std::shared_ptr<TimeCodeBar> m_bar;
};

} // namespace kesp::ui::viewer
