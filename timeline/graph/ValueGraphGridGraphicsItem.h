#pragma once

#include <QColor>
#include <QGraphicsRectItem>

#include <vector>

namespace kesp::ui::common {

/// The background of the value graph: vertical time lines at a spacing that suits the zoom and
/// the frame rate, with lighter lines between them, and horizontal value lines labelled with
/// their values. Item coordinates are scene units (40 per frame) across and graph units up.
/// Never takes mouse input.
class ValueGraphGridGraphicsItem : public QGraphicsRectItem {
public:
    enum { Type = UserType + 1000 };

    /// A time spacing in scene units and the number of parts its lighter lines cut it into.
    struct TimeStep {
        double spacing;
        int subdivisions;
    };

    ValueGraphGridGraphicsItem();

    int type() const override { return Type; }
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// 5 frames, then 1 s, 5 s, 15 s, 1 min, 5 min, 15 min and 1 h at the rate rounded half up.
    /// A rate that rounds to no frame per second leaves the 5-frame step alone.
    void SetFrameRate(double frameRate);
    double FrameRate() const { return m_frameRate; }
    const std::vector<double>& TimeSteps() const { return m_timeSteps; }
    const std::vector<double>& ValueSteps() const { return m_valueSteps; }

    QColor LineColor() const { return m_lineColor; }
    void SetLineColor(const QColor& color);
    QColor LabelColor() const { return m_labelColor; }
    void SetLabelColor(const QColor& color);

    /// The first step wider than 90 pixels at `pixelsPerUnit` (else the widest) and its parts.
    TimeStep TimeStepAt(double pixelsPerUnit) const;
    /// The first value step at least 40 pixels high at `pixelsPerUnit` (else the last).
    double ValueStepAt(double pixelsPerUnit) const;
    /// "0.50" for steps up to 1, whole numbers above.
    static QString ValueLabel(double value, double step);

private:
    void PaintTimeLines(QPainter* painter, const QRectF& visible, double horizontalScale) const;
    void PaintValueLines(QPainter* painter, const QRectF& visible, double verticalScale) const;

    double m_frameRate = 0.0;
    QColor m_lineColor{22, 22, 22};
    QColor m_labelColor{146, 146, 146};
    std::vector<double> m_timeSteps;
    std::vector<double> m_valueSteps;
};

} // namespace kesp::ui::common
