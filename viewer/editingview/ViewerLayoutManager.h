#pragma once

#include <QRect>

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
struct EditingViewerData;
struct RenderResource;

/// Lays the editing view's previews out in the view. This one shows the first preview over the
/// whole view; `RowViewLayoutManager` and `FourViewLayoutManager` show several.
///
/// Each preview is fitted into its cell keeping the sequence's proportions and centred in it;
/// a cell without a preview, and the room around the previews, stay opaque black.
class ViewerLayoutManager {
public:
    /// `count` previews; `value` is the part of the view's height kept free below the previews
    /// (where the sequence panel shows the time code).
    ViewerLayoutManager(int count, double value);
    virtual ~ViewerLayoutManager() = default;

    int Count() const { return m_count; }
    double Value() const { return m_value; }

    /// The cells of a width x height view, in preview order, in pixels from the view's lower
    /// left corner (as OpenGL counts).
    virtual std::vector<QRect> Cells(int width, int height) const;

    /// Attaches the resource's render buffer to `frameBuffer`, clears it to opaque black, draws
    /// the previews' canvases in their cells and detaches it. Render thread, context current.
    void Compose(glarn::Glarn& engine, const EditingViewerData& data,
                 const std::vector<std::shared_ptr<FramePreview>>& previews, int width, int height,
                 qvtl::gl::QvFrameBuffer& frameBuffer, RenderResource& resource) const;

    /// The largest rectangle of the proportions width x height centred in `cell`.
    static QRect Fit(const QRect& cell, int width, int height);

protected:
    /// The view above the free band at its bottom.
    QRect PreviewArea(int width, int height) const;

private:
    int m_count;
    double m_value;
};

} // namespace kesp::ui::viewer
