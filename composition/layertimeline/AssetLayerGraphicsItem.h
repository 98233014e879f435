#pragma once

#include <QBrush>
#include <QGraphicsItem>
#include <QPixmap>
#include <QString>

namespace kesp::ui::composition {

/// The content strip under the bar of an asset layer that shows media or a nested composite
/// shot: the whole extent of the content, trimmed parts included, with the waveform of the part
/// on screen or the last error of making it.
class AssetLayerGraphicsItem : public QGraphicsItem {
public:
    explicit AssetLayerGraphicsItem(QGraphicsItem* rowItem);

    /// `length` content frames (at `frameRate`); 0 or less hides the strip. The strip starts
    /// where the content's first frame would play: (startFrame - inFrame) frames.
    void SetContent(int length, int startFrame, int inFrame, double frameRate);
    int Length() const { return m_length; }
    double FrameRate() const { return m_frameRate; }
    /// Drops the waveform.
    void ClearPreview();
    /// The waveform covering `length` frames from the strip's frame `firstFrame`; clears the error.
    void SetPreview(const QPixmap& image, int firstFrame, double length);
    /// The text shown in place of the waveform; drops the waveform.
    void SetError(const QString& text);
    const QPixmap& Preview() const { return m_preview; }
    const QString& ErrorText() const { return m_errorText; }
    int PreviewFirstFrame() const { return m_previewFirstFrame; }
    double PreviewLength() const { return m_previewLength; }
    void SetBrush(const QBrush& brush);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    double m_frameRate = 0.0;
    int m_length = 0;
    QPixmap m_preview;
    QString m_errorText;
    int m_previewFirstFrame = -1;
    double m_previewLength = -1.0;
    QBrush m_brush = QBrush(Qt::darkGray);
};

} // namespace kesp::ui::composition
