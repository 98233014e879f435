#pragma once

#include <QGraphicsView>

#include <memory>

class QLabel;

namespace kesp::ui::kivo {
class ElidedLabel;
}

namespace kesp::ui::trimmer {

/// The trimmer's view of its picture: zoom (kept relative to the full-resolution picture
/// whatever size it was decoded at), pan with the right or middle button, fit, three labels
/// over the picture and the "Use Video" and "Use Audio" drag buttons.
class TrimmerGraphicsView : public QGraphicsView {
    Q_OBJECT

public:
    explicit TrimmerGraphicsView(QWidget* parent = nullptr);
    ~TrimmerGraphicsView() override;

    void SetContentItem(QGraphicsItem* item);
    void SetFitLocked(bool locked);
    bool FitLocked() const;
    void SetDragButtonsAvailable(bool available);
    bool DragButtonsAvailable() const;
    kivo::ElidedLabel* NameLabel() const;
    QLabel* RenderTimingsLabel() const;
    QLabel* HudLabel() const;
    QWidget* ButtonBar() const;
    QWidget* VideoButton() const;
    QWidget* AudioButton() const;

    void FitInView();
    void SetScale(double scale);
    void Zoom(int steps);
    void SetDownsampleMode(int mode);
    int DownsampleMode() const;
    void SetHudText(const QString& text);
    void UpdateDimensions();
    /// The factor of the downsample mode times the transform's horizontal scale.
    double EffectiveScale() const;
    bool ContentFits() const;

    /// The scale a zoom of `steps` asks for from `scale`.
    static double ZoomTarget(double scale, int steps);
    static double DownsampleFactor(int mode);
    static constexpr double MinimumScale = 0.015;
    static constexpr double MaximumScale = 64.0;

signals:
    void StartDrag(bool useVideo, bool useAudio);
    void ShowVideo();
    void ShowAudio();
    void ScaleChanged(double scaleValue, bool isFitInView);
    void ViewSizeChanged();
    void DimensionsChanged(double minScale, double maxScale);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Centre();
    void StoreCentre();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::trimmer
