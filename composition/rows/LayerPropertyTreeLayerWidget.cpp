#include "composition/rows/LayerPropertyTreeLayerWidget.h"

#include "app/KespDocument.h"
#include "commands/LockLayersCmd.h"
#include "common/ColorLabelManager.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/editors/LayerComboBox.h"
#include "widgets/ColorLabelToolButton.h"
#include "widgets/DimensionActionGroup.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

#include <set>

namespace kesp::ui::composition {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LayerPropertyTreeLayerWidget", text); }

kivo::SlideToggleButton* MakeToggle(LayerPropertyTreeLayerWidget* widget, const char* toolTip, const char* style,
                                    const char* otherFlag, const char* objectName)
{
    auto* button = new kivo::SlideToggleButton(widget);
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::LeftArrow);
    button->setToolTip(Tr(toolTip));
    button->setProperty("special-style", QString::fromLatin1(style));
    button->setProperty("icon-only", true);
    button->setProperty(otherFlag, true);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCheckable(true);
    button->SetContainerWidget(widget->parentWidget());
    return button;
}

bool IsKind(const ledra::AbstractLayer& layer, ledra::LayerType type) { return layer.Type() == type; }

} // namespace

LayerPropertyTreeLayerWidget::Private::Private(LayerPropertyTreeLayerWidget* widget)
{
    lockButton = MakeToggle(widget, "Lock", "item-lock", "flip-icon", "LockButton");
    visibilityButton = MakeToggle(widget, "Layer Visibility", "layer-video", "no-background", "HiddenButton");
    motionBlurButton = MakeToggle(widget, "Motion Blur", "layer-motion-blur", "no-background", "MotionBlurButton");
    motionBlurButton->setEnabled(false);
    QObject::connect(motionBlurButton, &QToolButton::clicked, widget,
                     [widget](bool on) { widget->OnMotionBlurClicked(on); });
}

void LayerPropertyTreeLayerWidget::Private::CreateDimensionButton(LayerPropertyTreeLayerWidget* widget)
{
    dimensionActions = new common::DimensionActionGroup(widget);
    QObject::connect(dimensionActions, &common::DimensionActionGroup::SignalDimensionsChanged, widget,
                     [widget](ledra::LayerDimensions dimension) { widget->OnDimensionChosen(int(dimension)); });
    dimensionButton = new QToolButton(widget);
    dimensionButton->setPopupMode(QToolButton::InstantPopup);
    dimensionButton->setToolTip(Tr("Layer Dimensions"));
    dimensionButton->setFocusPolicy(Qt::NoFocus);
    dimensionButton->setArrowType(Qt::LeftArrow);
    dimensionButton->setProperty("special-style", QStringLiteral("layer-dimensions"));
    auto* menu = new QMenu(widget);
    menu->addActions(dimensionActions->actions());
    dimensionButton->setMenu(menu);
    widget->Layout()->addWidget(dimensionButton, 0);
}

void LayerPropertyTreeLayerWidget::Private::CreateParentLayerCombo(LayerPropertyTreeLayerWidget* widget)
{
    const auto ownLayer = layer.lock();
    const auto ownModel = model.lock();
    if (!ownLayer || !ownModel)
        return;
    const auto& project = ownModel->Project();
    const auto composition = project ? ownLayer->ParentComposition(project->Assets()) : nullptr;
    parentCombo = new common::LayerComboBox(widget);
    parentCombo->SetProject(project);
    parentCombo->Populate(composition, ownLayer);
    parentCombo->setProperty("special-style", QStringLiteral("property-combo"));
    parentCombo->setFocusPolicy(Qt::NoFocus);
    parentCombo->setFixedWidth(115);
    QObject::connect(parentCombo, &common::LayerComboBox::LayerChanged, widget,
                     [widget](ledra::LayerPtr parentLayer) { widget->OnParentChosen(parentLayer); });
    widget->Layout()->addWidget(parentCombo);
}

void LayerPropertyTreeLayerWidget::Private::UpdateTypeTag(LayerPropertyTreeLayerWidget* widget)
{
    const auto ownLayer = layer.lock();
    const auto ownModel = model.lock();
    if (!ownLayer || !ownModel || !widget->NameEdit())
        return;
    QString tag;
    if (const auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(ownLayer)) {
        const auto& project = ownModel->Project();
        const auto asset = project ? project->Assets().GetByID(assetLayer->AssetID()) : nullptr;
        if (asset) {
            switch (asset->Type()) {
            case ledra::AssetType_Media:
            case ledra::AssetType_Image:
                tag = asset->IsOffline() ? QObject::tr("[Media - Offline]") : QObject::tr("[Media]");
                break;
            case ledra::AssetType_Solid: tag = QObject::tr("[Plane]"); break;
            case ledra::AssetType_Composition: tag = QObject::tr("[Composite]"); break;
            default: break;
            }
        }
    }
    widget->NameEdit()->SetSuffix(tag);
}

void LayerPropertyTreeLayerWidget::Private::CreateLabelButton(
    QWidget* parent, const std::shared_ptr<common::ColorLabelManager>& labelManager)
{
    labelButton = new common::ColorLabelToolButton(parent);
    labelButton->setFocusPolicy(Qt::NoFocus);
    labelButton->setProperty("special-style", QStringLiteral("layer-label"));
    if (labelManager)
        labelButton->SetModel(labelManager);
}

LayerPropertyTreeLayerWidget::LayerPropertyTreeLayerWidget(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                           const std::shared_ptr<CompositionModel>& model,
                                                           const std::shared_ptr<common::TreeItem>& row,
                                                           QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , d(std::make_unique<Private>(this))
{
    d->model = model;
    d->layer = layer;
    Layout()->insertWidget(0, d->lockButton);
    Layout()->insertWidget(1, d->visibilityButton);
    connect(d->visibilityButton, &QToolButton::clicked, this, [this](bool on) {
        const auto own = Layer();
        const auto owner = Model();
        if (!own || !owner)
            return;
        // The shot's edit passes over a layer without a picture; the button then shows the state
        // the layer kept.
        CompositionTools::SetLayersVisible(owner, {own}, on);
        d->visibilityButton->setChecked(own->IsVisible());
    });
    // The lock toggle locks every selected layer when its own layer is one of them, else its own
    // layer alone: one step "Lock Layer(s)" or "Unlock Layer(s)".
    connect(d->lockButton, &QToolButton::clicked, this, [this](bool on) {
        const auto own = Layer();
        const auto owner = Model();
        if (!own || !owner)
            return;
        std::set<std::shared_ptr<ledra::AbstractLayer>> layers = owner->SelectionLayers();
        if (!layers.count(own))
            layers = {own};
        const auto self = std::static_pointer_cast<common::CommonModel>(owner);
        common::CommonModel::Push(self, new common::LockLayersCmd(self, layers, on));
    });
    const auto document = model ? model->Document() : nullptr;
    d->CreateLabelButton(this, document ? document->ColorLabelManager() : nullptr);
    Layout()->insertWidget(2, d->labelButton);
    Layout()->addWidget(d->motionBlurButton);
    if (layer && !IsKind(*layer, ledra::LayerType_Camera) && !IsKind(*layer, ledra::LayerType_Light))
        d->CreateDimensionButton(this);
    d->CreateParentLayerCombo(this);
    d->motionBlurButton->setEnabled(
        layer && (IsKind(*layer, ledra::LayerType_Asset) || IsKind(*layer, ledra::LayerType_Text)));
    UpdateAll();
}

LayerPropertyTreeLayerWidget::~LayerPropertyTreeLayerWidget() = default;

void LayerPropertyTreeLayerWidget::UpdateAll()
{
    const auto layer = Layer();
    if (!layer)
        return;
    NameEdit()->setText(QString::fromStdWString(layer->Name()));
    d->lockButton->setChecked(layer->IsLocked());
    d->visibilityButton->setChecked(layer->IsVisible());
    d->motionBlurButton->setChecked(layer->IsMotionBlurEnabled());
    if (d->dimensionActions)
        d->dimensionActions->SetCheckedValue(int(layer->Dimension()));
    if (d->parentCombo)
        d->parentCombo->SelectLayerID(layer->ParentLayerID());
    d->UpdateTypeTag(this);
}

void LayerPropertyTreeLayerWidget::OnMotionBlurClicked(bool on)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return;
    CompositionTools::SetLayersMotionBlur(model, {layer}, on);
    d->motionBlurButton->setChecked(layer->IsMotionBlurEnabled());
}

void LayerPropertyTreeLayerWidget::OnDimensionChosen(int dimension)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model || dimension < 0)
        return;
    // The shot's checked edit: making a layer 3D in a shot without a camera asks for one first.
    CompositionTools::SetLayerDimensions(model, {layer}, dimension);
    if (int(layer->Dimension()) != dimension && d->dimensionActions)
        d->dimensionActions->SetCheckedValue(int(layer->Dimension()));
}

void LayerPropertyTreeLayerWidget::OnParentChosen(const std::shared_ptr<ledra::AbstractLayer>& parentLayer)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return;
    // The shot's checked edit refuses a parent that would make the layer its own ancestor.
    const qvtl::QvID chosen = parentLayer ? parentLayer->ID() : qvtl::QvID::Null();
    CompositionTools::SetLayerParents(model, {layer}, chosen);
    if (layer->ParentLayerID() != chosen && d->parentCombo)
        d->parentCombo->SelectLayerID(layer->ParentLayerID());
}

} // namespace kesp::ui::composition
