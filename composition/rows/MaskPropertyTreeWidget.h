#pragma once

#include "inspector/PropertyTreeWidget.h"

#include <QColor>

#include <memory>
#include <string>

class QCheckBox;
class QToolButton;

namespace kesp::ledra {
class Mask;
} // namespace kesp::ledra

namespace kesp::ui::kivo {
class ColorBlockWidget;
class IntegerComboBox;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

class CommonModel;

/// The row of a mask in the property tree of a composite shot or of a clip: visibility, the
/// editable name, the outline colour, inversion and blend mode in one line. Visibility,
/// inversion, blend mode and colour apply to the row's mask and, when it is selected, to every
/// other selected mask that differs, as one undo step; a value the row's mask already has
/// changes nothing. Colours tried in the dialog are previewed on the masks without an undo step.
class MaskPropertyTreeWidget : public PropertyTreeWidget {
    Q_OBJECT

public:
    MaskPropertyTreeWidget(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<TreeItem>& row,
                           const std::shared_ptr<ledra::Mask>& mask, QWidget* parent);
    ~MaskPropertyTreeWidget() override;

    std::shared_ptr<ledra::Mask> Mask() const;
    QCheckBox* VisibleBox() const;
    QToolButton* InvertButton() const;
    kivo::IntegerComboBox* BlendCombo() const;
    kivo::ColorBlockWidget* ColorSwatch() const;

    void UpdateAll() override;
    /// The name (3500) and the visibility (3501).
    void UpdateField(int field) override;
    /// "inverted", "blendMode" and "color".
    void UpdateProperty(const std::string& key) override;

public slots:
    void SetMasksVisible(bool visible);
    void SetMasksInverted(bool inverted);
    void SetMasksBlendMode(int mode);
    /// "Set Mask(s) Color" with the colour at full opacity; ends the masks' previews.
    void SetMasksColor(const QColor& color);
    /// Shows the colour on the masks without storing it.
    void PreviewMasksColor(const QColor& color);
    /// The name edit's text as the mask's name, when it differs.
    void RenameMask();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
