#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QPixmap>

#include <memory>

namespace kesp::ui::trimmer {

/// The trimmer's picture: a frame, a still or a waveform, drawn over a checkerboard when the
/// picture has alpha, with what lies outside the in and out points shaded on a waveform.
class TrimmerGpxItem : public QGraphicsItem {
public:
    TrimmerGpxItem();
    ~TrimmerGpxItem() override;

    /// Keeps the image (shared, not copied); a null image hides the item.
    void SetImage(const QImage& image);
    const QImage& Image() const;
    void SetCheckerboardVisible(bool visible);
    bool CheckerboardVisible() const;
    /// Edges in the picture's pixels: the part before `inEdge` and from `outEdge` on darken.
    void SetInOutShading(bool visible, int inEdge, int outEdge);
    bool ShadingVisible() const;
    int InEdge() const;
    int OutEdge() const;
    void SetShadeColor(const QColor& color);
    /// Renders the 16 by 16 tile from the "BackgroundColor" preference and its mix with white.
    void RenderCheckerboard();
    const QPixmap& CheckerboardTile() const;
    /// The second checkerboard colour: 85 % of `first` and 15 % of opaque white, per channel.
    static QColor SecondCheckerColor(const QColor& first);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::trimmer
