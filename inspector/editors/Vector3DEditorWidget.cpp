/*
 * Edits three floats through a shared triple of spin boxes, whose change callback re-emits the
 * three components as one vector.
 */
#include "inspector/editors/Vector3DEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"

namespace kesp::ui::common {

Vector3DEditorWidget::Vector3DEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Vector3DEditorWidget"));
    resize(400, 31);
    m_boxes.Build(this, 247, [this] { emit VectorChanged(Value()); });
    // Typing then reports a value once, on Enter or loss of focus, rather than at each digit.
    for (kivo::DoubleScrubberSpinBox* box : m_boxes.spin)
        box->setKeyboardTracking(false);
}

Vector3DEditorWidget::~Vector3DEditorWidget() = default;

void Vector3DEditorWidget::SetValue(const qvtl::matl::QvVector3_32f& vector)
{
    m_boxes.Set({vector.x, vector.y, vector.z});
}

qvtl::matl::QvVector3_32f Vector3DEditorWidget::Value() const
{
    return {m_boxes.value[0], m_boxes.value[1], m_boxes.value[2]};
}

// An axis outside 0 to 2 gives null.
kivo::DoubleScrubberSpinBox* Vector3DEditorWidget::SpinBox(int axis) const
{
    return axis >= 0 && axis < 3 ? m_boxes.spin[axis] : nullptr;
}

} // namespace kesp::ui::common
