#pragma once

#include <QPointF>
#include <QVector3D>
#include <QWidget>

namespace kesp::ui::kivo {

class DoubleScrubberSpinBox;

/// A point of two or three components, one scrub spin box each (X, Y, Z). A 2D row hides the Z
/// box. Values set by the owner are shown silently; every user change of a component emits
/// `PointChanged` once with the whole point.
class Point3DEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit Point3DEditorWidget(QWidget* parent = nullptr);
    ~Point3DEditorWidget() override;

    /// The ranges of X and Y; Z keeps its own.
    void SetRange(const QPointF& minimum, const QPointF& maximum);
    void SetRange(const QVector3D& minimum, const QVector3D& maximum);
    /// Each component is clamped to its range; silent.
    void SetPoint3D(const QVector3D& point);
    QVector3D Point3D() const { return m_point; }

    DoubleScrubberSpinBox* SpinBoxX() const { return m_spin[0]; }
    DoubleScrubberSpinBox* SpinBoxY() const { return m_spin[1]; }
    DoubleScrubberSpinBox* SpinBoxZ() const { return m_spin[2]; }

signals:
    void PointChanged(QVector3D point);

private:
    void SetAxisRange(int axis, double minimum, double maximum);
    void ReadSpinBoxes();

    DoubleScrubberSpinBox* m_spin[3] = {nullptr, nullptr, nullptr};
    QVector3D m_point;
};

} // namespace kesp::ui::kivo
