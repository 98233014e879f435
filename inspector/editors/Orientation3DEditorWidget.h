#pragma once

#include "engines/ledra/core/Orientation3D.h"
#include "inspector/editors/FloatTripleSpinBoxes.h"

#include <QWidget>

namespace kesp::ui::common {

/// The row editor of three rotation angles in degrees (X, Y, Z), each at most 360.
/// `SetValue` is silent; a user change beyond the tolerance emits `OrientationChanged`.
class Orientation3DEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit Orientation3DEditorWidget(QWidget* parent = nullptr);
    ~Orientation3DEditorWidget() override;

    void SetValue(const ledra::Orientation3D& orientation);
    ledra::Orientation3D Value() const;
    kivo::DoubleScrubberSpinBox* SpinBox(int axis) const;

signals:
    void OrientationChanged(ledra::Orientation3D orientation);

private:
    FloatTripleSpinBoxes m_boxes;
};

} // namespace kesp::ui::common
