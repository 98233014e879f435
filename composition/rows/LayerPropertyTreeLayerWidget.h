#pragma once

#include "composition/rows/RowWidgets.h"

#include <QPointer>

#include <memory>

class QToolButton;

namespace kesp::ui::kivo {
class SlideToggleButton;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {
class ColorLabelManager;
class ColorLabelToolButton;
class DimensionActionGroup;
class LayerComboBox;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// The row widget of a layer: its name editor with the layer's type tag, the lock, visibility
/// and motion-blur toggles, the colour label, the dimension menu and the parent-layer combo.
class LayerPropertyTreeLayerWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    /// The widget's controls and the operations that build them.
    struct Private {
        explicit Private(LayerPropertyTreeLayerWidget* widget);

        /// The dimension group and its menu button, appended to the row.
        void CreateDimensionButton(LayerPropertyTreeLayerWidget* widget);
        /// The parent-layer combo, filled with the shot's layers and appended to the row.
        void CreateParentLayerCombo(LayerPropertyTreeLayerWidget* widget);
        /// The type tag of an asset layer behind its name; nothing once the layer or the model
        /// is gone.
        void UpdateTypeTag(LayerPropertyTreeLayerWidget* widget);
        /// The colour-label button over the document's label manager.
        void CreateLabelButton(QWidget* parent, const std::shared_ptr<common::ColorLabelManager>& labelManager);

        std::weak_ptr<CompositionModel> model;
        std::weak_ptr<ledra::AbstractLayer> layer;
        QPointer<kivo::SlideToggleButton> lockButton;
        QPointer<kivo::SlideToggleButton> visibilityButton;
        QPointer<common::ColorLabelToolButton> labelButton;
        QPointer<kivo::SlideToggleButton> motionBlurButton;
        QPointer<QToolButton> dimensionButton;
        QPointer<common::LayerComboBox> parentCombo;
        QPointer<common::DimensionActionGroup> dimensionActions;
    };

    LayerPropertyTreeLayerWidget(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                 const std::shared_ptr<CompositionModel>& model,
                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
    ~LayerPropertyTreeLayerWidget() override;

    std::shared_ptr<ledra::AbstractLayer> Layer() const { return d->layer.lock(); }
    const Private& Controls() const { return *d; }
    /// The name and the type tag follow the layer.
    void UpdateAll() override;

    // What the controls do: each choice is one undoable change of the layer.
    void OnMotionBlurClicked(bool on);
    void OnDimensionChosen(int dimension);
    void OnParentChosen(const std::shared_ptr<ledra::AbstractLayer>& parentLayer);

private:
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
