/*
 * Edits three angles through a shared group of three spin boxes, whose change callback is turned
 * into the OrientationChanged signal.
 */
#include "inspector/editors/Orientation3DEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QCoreApplication>

namespace kesp::ui::common {

Orientation3DEditorWidget::Orientation3DEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Orientation3DEditorWidget"));
    resize(309, 31);
    // Build must come first, since the loop below works on the boxes it makes.
    m_boxes.Build(this, 30, [this] { emit OrientationChanged(Value()); });
    for (kivo::DoubleScrubberSpinBox* box : m_boxes.spin) {
        box->setMaximum(360);
        box->setSuffix(QCoreApplication::translate("Orientation3DEditorWidget", "\u00b0"));
        // A typed number counts only once it is finished with Enter or by leaving the box, so
        // typing 180 does not report 1 and 18 on the way.
        box->setKeyboardTracking(false);
        box->setProperty("showGroupSeparator", true);
    }
}

Orientation3DEditorWidget::~Orientation3DEditorWidget() = default;

void Orientation3DEditorWidget::SetValue(const ledra::Orientation3D& orientation)
{
    m_boxes.Set({orientation.x, orientation.y, orientation.z});
}

ledra::Orientation3D Orientation3DEditorWidget::Value() const
{
    return {m_boxes.value[0], m_boxes.value[1], m_boxes.value[2]};
}

kivo::DoubleScrubberSpinBox* Orientation3DEditorWidget::SpinBox(int axis) const
{
    return axis >= 0 && axis < 3 ? m_boxes.spin[axis] : nullptr;
}

} // namespace kesp::ui::common
