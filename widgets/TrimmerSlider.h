#pragma once

#include <QSlider>

#include <memory>
#include <optional>

class QStyleOptionSlider;

namespace kesp::ui::common {

/// The horizontal frame slider of the trimmer and the playback bars. Besides the groove and
/// the handle it draws the marked range (in to out point, band "trimmer-in-out") and the
/// current frame (band "trimmer-frame"), each through a hidden stand-by slider whose object
/// name the style sheet selects on. The owner repaints it after changing the points.
class TrimmerSlider : public QSlider {
    Q_OBJECT

public:
    explicit TrimmerSlider(QWidget* parent = nullptr);
    ~TrimmerSlider() override;

    /// A negative point means no marked range.
    void SetInPoint(int frame);
    void SetOutPoint(int frame);
    int InPoint() const;
    int OutPoint() const;
    void SetFrameRate(double framesPerSecond);
    void SetShowToolTip(bool show);

    /// The band rectangle for frames a to b in the given option, as it would be painted; an
    /// empty optional when nothing is drawn (a negative frame, an empty or inverted range).
    std::optional<QRect> BandRect(const QStyleOptionSlider& option, int a, int b) const;
    /// The bands drawn by the last paint, range first (the range only when it was drawn).
    QList<QRect> PaintedBands() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
