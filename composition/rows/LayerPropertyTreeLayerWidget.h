#pragma once

#include "composition/rows/RowWidgets.h"

#include "common/ColorLabel.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class QToolButton;

namespace kesp::ui::kivo {
class SlideToggleButton;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {
class ColorLabelManager;
class ColorLabelToolButton;
class DimensionActionGroup;
class LayerComboBox;
class MenuOnDemandToolButton;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// The row widget of a layer: its position and name with the layer's type tag, the lock,
/// visibility ("on" hides the layer) and motion-blur toggles, the colour label, the published
/// indicator, the dimension menu and the parent-layer combo. A switch used on a selected layer
/// acts on every selected layer it applies to, as one undo step; on a layer outside the
/// selection it acts on that layer alone.
class LayerPropertyTreeLayerWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    /// The widget's controls and the operations that build them.
    struct Private {
        explicit Private(LayerPropertyTreeLayerWidget* widget);

        /// The dimension menu button, appended to the row.
        void CreateDimensionButton(LayerPropertyTreeLayerWidget* widget);
        /// The dimension group and the menu of its entries, for the button's first opening.
        QMenu* CreateDimensionMenu(LayerPropertyTreeLayerWidget* widget);
        /// The parent-layer combo, filled with the shot's layers and appended to the row.
        void CreateParentLayerCombo(LayerPropertyTreeLayerWidget* widget);
        /// The type tag behind the layer's name; nothing once the layer or the model is gone.
        void UpdateTypeTag(LayerPropertyTreeLayerWidget* widget);
        /// The colour-label button over the document's label manager.
        void CreateLabelButton(QWidget* parent, const std::shared_ptr<common::ColorLabelManager>& labelManager);
        /// The controls the layer's type (and an asset layer's media) enables, the others as a
        /// new row has them.
        void EnableForLayerKind();

        std::weak_ptr<CompositionModel> model;
        std::weak_ptr<ledra::AbstractLayer> layer;
        QPointer<kivo::SlideToggleButton> lockButton;
        QPointer<kivo::SlideToggleButton> visibilityButton;
        QPointer<common::ColorLabelToolButton> labelButton;
        QPointer<kivo::SlideToggleButton> motionBlurButton;
        QPointer<common::MenuOnDemandToolButton> dimensionButton;
        QPointer<common::LayerComboBox> parentCombo;
        /// Null until the dimension menu is made.
        QPointer<common::DimensionActionGroup> dimensionActions;
        QPointer<QLabel> publishIndicator;
        /// The label the label button shows.
        common::ColorLabelPtr shownLabel;
        /// Set while the constructor runs.
        bool building = true;
    };

    LayerPropertyTreeLayerWidget(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                 const std::shared_ptr<CompositionModel>& model,
                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
    ~LayerPropertyTreeLayerWidget() override;

    std::shared_ptr<ledra::AbstractLayer> Layer() const { return d->layer.lock(); }
    /// Whether the widget can show another layer's row: its name is not being edited, no control
    /// has the focus, and the dimension menu (made on first use from the layer as it was then)
    /// has not been made.
    bool CanShowAnotherLayer() const;
    /// Shows another layer's row of the same model, as a widget made for it would: the controls
    /// the layer's type enables, and every field read from the layer.
    void ShowLayer(const std::shared_ptr<ledra::AbstractLayer>& layer, const std::shared_ptr<common::TreeItem>& row);
    /// Lets go of the layer and its row (a widget kept for another row); it shows nothing then.
    void ForgetLayer();
    const Private& Controls() const { return *d; }
    /// Every field in turn: lock, name, visibility, parent, dimension, motion blur, label, type
    /// tag, published.
    void UpdateAll() override;
    /// Brings the control of one layer field to the layer's state; other fields change nothing.
    void UpdateField(int field) override;
    /// The parent combo after a change of the shot's layer list: the list it was filled with is
    /// dropped (filled again when opened) and it shows the parent's current number and name.
    void RefreshParentLayers();

    // What the controls do; each is one undo step, and nothing once the layer or model is gone.
    void Rename(const QString& text);
    void SetLocked(bool locked);
    void SetVisibility(bool visible);
    void SetMotionBlur(bool on);
    void SetDimension(int dimension);
    void SetParentLayer(const std::shared_ptr<ledra::AbstractLayer>& parentLayer);
    void SetLabel(const common::ColorLabelPtr& label);
    /// Marks in the label menu the label the layers in scope share.
    void UpdateLabelMenu();
    /// Selects every layer of the shot that shows `label` (an empty selection when none does).
    void SelectMatchingLabels(const common::ColorLabelPtr& label);

    /// The layers the lock, visibility, parent and label switches act on: the row's layer first,
    /// then, when it is selected, the other selected layers.
    QList<std::shared_ptr<ledra::AbstractLayer>> LayerScope() const;
    /// The layers motion blur and dimension act on: the same, but of the other selected layers
    /// only asset, 3D effect, grade, text and 3D model layers.
    QList<std::shared_ptr<ledra::AbstractLayer>> PictureLayerScope() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
