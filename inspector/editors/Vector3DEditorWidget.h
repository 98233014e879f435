#pragma once

#include "inspector/editors/FloatTripleSpinBoxes.h"
#include "qvtl/matl/QvVector.h"

#include <QWidget>

namespace kesp::ui::common {

/// The row editor of a three-component float vector; the delegate sets each field's range.
/// `SetValue` is silent; a user change beyond the tolerance emits `VectorChanged`.
class Vector3DEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit Vector3DEditorWidget(QWidget* parent = nullptr);
    ~Vector3DEditorWidget() override;

    void SetValue(const qvtl::matl::QvVector3_32f& vector);
    qvtl::matl::QvVector3_32f Value() const;
    kivo::DoubleScrubberSpinBox* SpinBox(int axis) const;

signals:
    void VectorChanged(qvtl::matl::QvVector3_32f vector3D);

private:
    FloatTripleSpinBoxes m_boxes;
};

} // namespace kesp::ui::common
