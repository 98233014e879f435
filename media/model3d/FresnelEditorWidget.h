#pragma once

#include "qvtl/matl/QvPoint.h"

#include <QWidget>

#include <memory>

class QComboBox;

namespace kesp::ui::kivo {
class DoubleScrubberSpinBox;
}

namespace kesp::ui::common {

/// The editor of a Cook-Torrance material's Fresnel colour: three spin boxes (0 to 1, three
/// decimals) and a combo box of metal presets that shows the preset the spin boxes equal at
/// three decimals, or "Custom".
class FresnelEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit FresnelEditorWidget(QWidget* parent = nullptr);
    ~FresnelEditorWidget() override;

    /// Shows `point` without emitting anything.
    void SetPoint(const qvtl::matl::QvPoint3_32f& point);
    /// The last point taken from the spin boxes or shown.
    const qvtl::matl::QvPoint3_32f& Point() const;

    kivo::DoubleScrubberSpinBox* SpinBox(int axis) const;
    QComboBox* Presets() const;

signals:
    void PointChanged(qvtl::matl::QvPoint3_32f point3D);

private:
    void OnSpinValueChanged();
    void UpdatePresetSelection();
    void OnPresetChosen(const QString& text);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
