#pragma once

#include "common/rows/EditorDescriptors.h"

#include <QWidget>

#include <memory>

namespace kesp::ui::kivo {
class DoubleScrubberSpinBox;
}

class QToolButton;

namespace kesp::ui::common {

/// The row editor of a 3D scale in percent: three scrub fields (X, Y, Z) and a link toggle.
/// While linked, editing one axis scales the other two by the same ratio, always from the
/// values the edit began with, so scrubbing back and forth accumulates no error. `SetValue`
/// is silent; a user change that moves a component beyond the tolerance, and every click of
/// the link toggle, emits `Scale3DChanged`.
class Scale3DEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit Scale3DEditorWidget(QWidget* parent = nullptr);
    ~Scale3DEditorWidget() override;

    /// Nothing when the value (within the tolerance) and the link state are those stored.
    void SetValue(const Scale3DLinked& value);
    Scale3DLinked Value() const;
    /// A 2D row hides Z; a hidden Z still follows the linked rule.
    void SetZVisible(bool visible);

    kivo::DoubleScrubberSpinBox* SpinBox(int axis) const;
    QToolButton* LinkButton() const;

signals:
    void Scale3DChanged(Scale3DLinked scale3DLinked);

private:
    void ValueEdited(int axis);
    void UpdateSpinGeometry();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
