#include "engines/kivo/Point3DEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>

namespace kesp::ui::kivo {

Point3DEditorWidget::Point3DEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Point3DEditorWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addStretch(1);
    const char* names[3] = {"doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ"};
    const char* prefixes[3] = {"X ", "Y ", "Z "};
    for (int axis = 0; axis < 3; ++axis) {
        auto* spin = new DoubleScrubberSpinBox(this);
        spin->setObjectName(QLatin1String(names[axis]));
        spin->setPrefix(QLatin1String(prefixes[axis]));
        spin->setFocusPolicy(Qt::ClickFocus);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setKeyboardTracking(false);
        spin->setRange(-1000000.0, 1000000.0);
        spin->setProperty("special-style", QStringLiteral("property-spinbox"));
        layout->addWidget(spin, 2);
        connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] {
            ReadSpinBoxes();
            emit PointChanged(m_point);
        });
        m_spin[axis] = spin;
    }
}

Point3DEditorWidget::~Point3DEditorWidget() = default;

void Point3DEditorWidget::SetAxisRange(int axis, double minimum, double maximum)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    const QSignalBlocker blocker(m_spin[axis]);
    m_spin[axis]->setRange(minimum, maximum);
}

void Point3DEditorWidget::SetRange(const QPointF& minimum, const QPointF& maximum)
{
    SetAxisRange(0, minimum.x(), maximum.x());
    SetAxisRange(1, minimum.y(), maximum.y());
    ReadSpinBoxes();
}

void Point3DEditorWidget::SetRange(const QVector3D& minimum, const QVector3D& maximum)
{
    for (int axis = 0; axis < 3; ++axis)
        SetAxisRange(axis, minimum[axis], maximum[axis]);
    ReadSpinBoxes();
}

void Point3DEditorWidget::SetPoint3D(const QVector3D& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(m_spin[axis]);
        m_spin[axis]->setValue(point[axis]);
    }
    // Kept as given where the range allows, not rounded to the shown places.
    for (int axis = 0; axis < 3; ++axis)
        m_point[axis] = std::clamp<float>(point[axis], m_spin[axis]->minimum(), m_spin[axis]->maximum());
}

void Point3DEditorWidget::ReadSpinBoxes()
{
    for (int axis = 0; axis < 3; ++axis)
        m_point[axis] = static_cast<float>(m_spin[axis]->value());
}

} // namespace kesp::ui::kivo
