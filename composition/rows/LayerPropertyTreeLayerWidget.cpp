/*
 * Shows one layer as a row of toggles, label, name, dimension and parent controls, and turns the
 * user's actions on them into undoable edits. Data comes in through UpdateField, one field at a
 * time, and goes out through the Set methods, which work on the row's own layer and, when that
 * layer is selected, on other selected layers too. After an edit that may be refused, the control
 * is set back from the layer. A row can be handed to another layer: CanShowAnotherLayer is the
 * test, ForgetLayer lets go of the old layer and ShowLayer takes the new one.
 */
#include "composition/rows/LayerPropertyTreeLayerWidget.h"

#include "commands/LockLayersCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "inspector/editors/LayerComboBox.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ColorLabelToolButton.h"
#include "widgets/DimensionActionGroup.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <set>

namespace kesp::ui::composition {

namespace {

// Looks texts up in the translation context of this class. The "[Media]", "[Plane]" and
// "[Composite]" tags go through QObject::tr instead, so their translations belong to the "QObject"
// context.
QString Tr(const char* text) { return QCoreApplication::translate("LayerPropertyTreeLayerWidget", text); }

// The button is made but not placed: the row's constructor puts it into the layout. `otherFlag` is
// the name of one more dynamic property to set to true, which lets the lock toggle differ from the
// other two.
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

/// The selected layers of the kinds that take motion blur and a dimension.
const QSet<int>& PictureLayerKinds()
{
    // Cameras, lights and points are not in the set, so PictureLayerScope passes over them when
    // they are merely selected along with the row's layer. The set is built at the first call and
    // shared by all rows.
    static const QSet<int> kinds{common::TypeAssetLayer, common::TypeEffect3DLayer, common::TypeGradeLayer,
                                 common::TypeTextLayer, common::TypeModel3DLayer};
    return kinds;
}

// Gives null when the model has no project, so callers test the result before they read the
// asset's type.
std::shared_ptr<ledra::AbstractAsset> AssetOf(const ledra::AssetLayer& layer, const CompositionModel& model)
{
    const auto& project = model.Project();
    return project ? project->Assets().GetByID(layer.AssetID()) : nullptr;
}

/// The mark of a published layer. Every layer row holds one, so the picture is loaded once for
/// each device pixel ratio and taken from the pixmap cache after that.
QPixmap PublishedMark(double devicePixelRatio)
{
    // The ratio is part of the key so that screens of different density do not share a picture: a
    // ratio of 2 gives "layer-row-published-mark-2", 1.5 gives "layer-row-published-mark-1.5". The
    // cache may drop an entry at any time; the next row then loads the picture again.
    const QString key = QStringLiteral("layer-row-published-mark-") + QString::number(devicePixelRatio);
    QPixmap mark;
    if (!QPixmapCache::find(key, &mark)) {
        mark = common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/publish.png"), devicePixelRatio);
        QPixmapCache::insert(key, mark);
    }
    return mark;
}

} // namespace

// Runs in the row's initializer list, before the constructor body stores the layer and the model,
// so nothing here may depend on either. Motion blur starts disabled and stays so until
// EnableForLayerKind knows the layer.
LayerPropertyTreeLayerWidget::Private::Private(LayerPropertyTreeLayerWidget* widget)
{
    lockButton = MakeToggle(widget, "Lock", "item-lock", "flip-icon", "LockButton");
    visibilityButton = MakeToggle(widget, "Layer Visibility", "layer-video", "no-background", "HiddenButton");
    motionBlurButton = MakeToggle(widget, "Motion Blur", "layer-motion-blur", "no-background", "MotionBlurButton");
    motionBlurButton->setEnabled(false);
}

// Has to run before EnableForLayerKind, which uses the dimension button without a null test.
void LayerPropertyTreeLayerWidget::Private::CreateDimensionButton(LayerPropertyTreeLayerWidget* widget)
{
    dimensionButton = new common::MenuOnDemandToolButton(widget);
    dimensionButton->setPopupMode(QToolButton::InstantPopup);
    dimensionButton->setToolTip(Tr("Layer Dimensions"));
    dimensionButton->setFocusPolicy(Qt::NoFocus);
    dimensionButton->setArrowType(Qt::LeftArrow);
    dimensionButton->setProperty("special-style", QStringLiteral("layer-dimensions"));
    if (const auto own = layer.lock())
        dimensionButton->setProperty("dimension", int(own->Dimension()));
    // Every layer's row holds one: the entries are made when the user opens the menu, from the
    // layer as it is then.
    dimensionButton->SetMenuFactory([this, widget] { return CreateDimensionMenu(widget); });
    widget->Layout()->addWidget(dimensionButton, 0);
}

QMenu* LayerPropertyTreeLayerWidget::Private::CreateDimensionMenu(LayerPropertyTreeLayerWidget* widget)
{
    // The group exists only once the menu has been asked for. From then on CanShowAnotherLayer
    // returns false, since the group was filled from this layer, and UpdateField has to keep its
    // checked entry up to date.
    dimensionActions = new common::DimensionActionGroup(widget);
    QObject::connect(dimensionActions, &common::DimensionActionGroup::SignalDimensionsChanged, widget,
                     [widget](ledra::LayerDimensions dimension) { widget->SetDimension(int(dimension)); });
    if (const auto own = layer.lock()) {
        const auto ownModel = model.lock();
        const auto& project = ownModel ? ownModel->Project() : nullptr;
        dimensionActions->UpdateFromLayers({own}, project ? &project->Assets() : nullptr);
    }
    auto* menu = new QMenu(widget);
    menu->addActions(dimensionActions->actions());
    return menu;
}

// Without a layer or a model no combo is made, which is why the other methods test `parentCombo`
// before they use it.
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
    // Every layer's row holds one: the list is built when the user opens it.
    parentCombo->SetFillWhenOpened(true);
    parentCombo->Populate(composition, ownLayer);
    parentCombo->setProperty("special-style", QStringLiteral("property-combo"));
    parentCombo->setFocusPolicy(Qt::NoFocus);
    parentCombo->setFixedWidth(115);
    QObject::connect(parentCombo, &common::LayerComboBox::LayerChanged, widget,
                     [widget](ledra::LayerPtr parentLayer) { widget->SetParentLayer(parentLayer); });
    widget->Layout()->addWidget(parentCombo);
}

// Puts the layer's kind behind the name as a suffix, outside the text that Rename stores. A kind
// without a case, or an asset layer whose asset is not found, sets an empty suffix, which also
// clears the tag left by the layer the row showed before.
void LayerPropertyTreeLayerWidget::Private::UpdateTypeTag(LayerPropertyTreeLayerWidget* widget)
{
    const auto ownLayer = layer.lock();
    const auto ownModel = model.lock();
    if (!ownLayer || !ownModel || !widget->NameEdit())
        return;
    QString tag;
    switch (ownLayer->Type()) {
    case ledra::LayerType_Asset:
        if (const auto asset = AssetOf(static_cast<const ledra::AssetLayer&>(*ownLayer), *ownModel)) {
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
        break;
    case ledra::LayerType_Effect3D: {
        const auto& effect = static_cast<const ledra::Effect3DLayer&>(*ownLayer).Effect();
        // A layer that has no effect yet is looked up under the null ID rather than skipped, so it
        // still gets a bracketed tag.
        const qvtl::QvID kind = effect ? effect->TypeID() : qvtl::QvID::Null();
        // The two-argument arg() fills both places in one pass, so a percent sign in an effect's
        // name is not taken for a place marker. A deprecated effect named Glow would read "[Glow]
        // [Deprecated]".
        tag = Tr("[%1]%2").arg(QString::fromStdWString(pyxa::Pyxa::Effect3DName(kind)),
                               pyxa::Pyxa::Effect3DDeprecated(kind) ? Tr(" [Deprecated]") : QString());
        break;
    }
    case ledra::LayerType_Camera: tag = Tr("[Camera]"); break;
    case ledra::LayerType_Light: tag = Tr("[Light]"); break;
    case ledra::LayerType_Grade: tag = Tr("[Grade]"); break;
    case ledra::LayerType_Point: tag = Tr("[Point]"); break;
    case ledra::LayerType_Text: tag = Tr("[Text]"); break;
    case ledra::LayerType_Model3D: tag = Tr("[Model]"); break;
    default: break;
    }
    widget->NameEdit()->SetSuffix(tag);
}

// Called only when the document has a label manager; otherwise `labelButton` stays null and the
// other methods pass over it. The caller places the button in the layout.
void LayerPropertyTreeLayerWidget::Private::CreateLabelButton(
    QWidget* parent, const std::shared_ptr<common::ColorLabelManager>& labelManager)
{
    labelButton = new common::ColorLabelToolButton(parent);
    labelButton->setFocusPolicy(Qt::NoFocus);
    labelButton->setPopupMode(QToolButton::InstantPopup);
    labelButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    labelButton->setProperty("special-style", QStringLiteral("layer-label"));
    labelButton->SetModel(labelManager);
}

// Starts from a fixed state (all controls on, motion blur off) before it looks at the kind,
// because a reused row still carries the state of its last layer. A row going from a light to a
// text layer would otherwise keep its dimension button disabled.
void LayerPropertyTreeLayerWidget::Private::EnableForLayerKind()
{
    visibilityButton->setEnabled(true);
    dimensionButton->setEnabled(true);
    if (parentCombo)
        parentCombo->setEnabled(true);
    motionBlurButton->setEnabled(false);
    const auto own = layer.lock();
    if (!own)
        return;
    switch (own->Type()) {
    case ledra::LayerType_Asset: {
        const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*own);
        const bool hadVideo = assetLayer.AssetHadVideo();
        const auto ownModel = model.lock();
        const auto asset = ownModel ? AssetOf(assetLayer, *ownModel) : nullptr;
        // Only media can lose visibility, dimension and parent, and only when it had no video. For
        // an image, a plane, a composition or an asset that is not found these stay enabled, while
        // motion blur below follows `hadVideo` for each of them.
        if (asset && asset->Type() == ledra::AssetType_Media) {
            visibilityButton->setEnabled(hadVideo);
            dimensionButton->setEnabled(hadVideo);
            if (parentCombo)
                parentCombo->setEnabled(hadVideo);
        }
        motionBlurButton->setEnabled(hadVideo);
        break;
    }
    case ledra::LayerType_Camera:
    case ledra::LayerType_Light: dimensionButton->setEnabled(false); break;
    case ledra::LayerType_Point: break;
    default: motionBlurButton->setEnabled(true); break;
    }
}

// The layer and the model are stored first because the helpers called below lock them.
// EnableForLayerKind comes after the dimension button and the parent combo exist, and UpdateAll
// comes last, when there is a control for each field to fill.
LayerPropertyTreeLayerWidget::LayerPropertyTreeLayerWidget(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                           const std::shared_ptr<CompositionModel>& model,
                                                           const std::shared_ptr<common::TreeItem>& row,
                                                           QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , d(std::make_unique<Private>(this))
{
    d->model = model;
    d->layer = layer;
    connect(NameEdit(), &QLineEdit::editingFinished, this, [this] { Rename(NameEdit()->text()); });
    // Inserting at fixed places pushes the name edit to the right: lock at 0, visibility at 1,
    // then the label button at 2 and a gap of 3 pixels at 3. Without a label manager both the
    // button and the gap are left out.
    Layout()->insertWidget(0, d->lockButton);
    Layout()->insertWidget(1, d->visibilityButton);
    const auto document = model ? model->Document() : nullptr;
    const auto labelManager = document ? document->ColorLabelManager() : nullptr;
    if (labelManager) {
        d->CreateLabelButton(this, labelManager);
        Layout()->insertWidget(2, d->labelButton);
        Layout()->insertSpacing(3, 3);
    }
    connect(d->lockButton, &QToolButton::clicked, this, [this](bool on) { SetLocked(on); });
    // The toggle is checked when the layer is hidden, so its state is turned round here and again
    // in UpdateField: a click that checks it calls SetVisibility(false).
    connect(d->visibilityButton, &QToolButton::clicked, this, [this](bool on) { SetVisibility(!on); });
    connect(d->motionBlurButton, &QToolButton::clicked, this, [this](bool on) { SetMotionBlur(on); });
    d->UpdateTypeTag(this);

    d->publishIndicator = new QLabel(this);
    d->publishIndicator->setToolTip(Tr("Layer is published"));
    d->publishIndicator->setPixmap(PublishedMark(devicePixelRatioF()));
    d->publishIndicator->setVisible(false);
    Layout()->addWidget(d->publishIndicator);
    Layout()->addWidget(d->motionBlurButton);
    d->CreateDimensionButton(this);
    d->CreateParentLayerCombo(this);

    d->EnableForLayerKind();

    if (d->labelButton) {
        // The menu is made when the button is first pressed.
        d->labelButton->SetMenuReadyHandler([this](common::ColorLabelMenu* menu) {
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateLabelMenu(); });
            connect(menu, &common::ColorLabelMenu::ColorLabelWasChanged, this,
                    [this](const common::ColorLabelPtr& label) { SetLabel(label); });
            connect(menu, &common::ColorLabelMenu::SelectMatchingLabels, this,
                    [this](const common::ColorLabelPtr& label) { SelectMatchingLabels(label); });
        });
    }
    // `building` is cleared only after this call, so the parent field does not fill the combo a
    // second time. Later updates find it false and fill the combo anew.
    UpdateAll();
    d->building = false;
}

LayerPropertyTreeLayerWidget::~LayerPropertyTreeLayerWidget() = default;

// Refuses when a change of layer would disturb the user or leave old content behind: the dimension
// menu has been made, the name is being edited, or the keyboard focus is on the row or inside it.
bool LayerPropertyTreeLayerWidget::CanShowAnotherLayer() const
{
    if (d->dimensionActions || (NameEdit() && NameEdit()->IsEditing()))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return !focus || (focus != this && !isAncestorOf(focus));
}

// Repeats for an existing row what the constructor does for a new one, without making any control.
// The new layer is stored before the helpers run because they read it from `d`. The combo is
// filled here, so `building` keeps UpdateAll from filling it again.
void LayerPropertyTreeLayerWidget::ShowLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                             const std::shared_ptr<common::TreeItem>& row)
{
    const QSignalBlocker block(this);
    d->building = true;
    d->layer = layer;
    SetItem(row);
    // The row's enabled state is set by its tree after this, from the row, as for a new widget.
    setEnabled(true);
    d->EnableForLayerKind();
    d->UpdateTypeTag(this);
    if (d->parentCombo && layer) {
        const auto model = Model();
        const auto& project = model ? model->Project() : nullptr;
        d->parentCombo->Populate(project ? layer->ParentComposition(project->Assets()) : nullptr, layer);
    }
    UpdateAll();
    d->building = false;
}

// Only the references are dropped; the controls keep what they last showed until ShowLayer fills
// them again. With no layer stored, UpdateTypeTag returns before it touches the name edit.
void LayerPropertyTreeLayerWidget::ForgetLayer()
{
    d->layer.reset();
    SetItem(nullptr);
    d->shownLabel = nullptr;
}

void LayerPropertyTreeLayerWidget::UpdateAll()
{
    // A part of the row that has a case in UpdateField also needs its number here, or a reused row
    // would go on showing the state of its previous layer. A number without a case changes
    // nothing.
    for (const int field : {3003, 3000, 3001, 3004, 3007, 3008, 3014, 2501, 5606})
        UpdateField(field);
}

// Copies one field from the layer to its control and makes no edit. Setting a toggle's checked
// state does not emit clicked, so SetLocked, SetVisibility and SetMotionBlur are not called back
// from here.
void LayerPropertyTreeLayerWidget::UpdateField(int field)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return;
    const QSignalBlocker blockRow(this);
    switch (field) {
    case common::FieldLayerName: {
        // Positions count from 1: a layer at index 2 of its composition gets the prefix "3.". A
        // layer without a composition, or not found in it, shows 1.
        int position = 1;
        if (const auto composition = layer->ParentComposition(model->Project()->Assets())) {
            const auto& layers = composition->Layers();
            const auto found = std::find(layers.begin(), layers.end(), layer);
            if (found != layers.end())
                position = int(found - layers.begin()) + 1;
        }
        NameEdit()->SetPrefix(Tr("%1.").arg(position));
        // The prefix is always renewed, but the text is left alone during editing so that an
        // update from elsewhere does not wipe out what the user is typing.
        if (!NameEdit()->IsEditing())
            NameEdit()->setText(QString::fromStdWString(layer->Name()));
        break;
    }
    case common::FieldLayerVisibility:
        if (d->visibilityButton)
            d->visibilityButton->setChecked(!layer->IsVisible());
        break;
    case 3003:
        if (d->lockButton)
            d->lockButton->setChecked(layer->IsLocked());
        break;
    case common::FieldLayerParent:
        if (d->parentCombo) {
            // Selecting the layer's parent must not reach SetParentLayer through LayerChanged, or
            // merely showing the value would start an edit.
            const QSignalBlocker blockCombo(d->parentCombo.data());
            // The combo was filled a moment ago when the row is being built.
            if (!d->building)
                d->parentCombo->Populate(layer->ParentComposition(model->Project()->Assets()), layer);
            d->parentCombo->SelectLayerID(layer->ParentLayerID());
        }
        break;
    case common::FieldLayerDimensions:
        if (d->dimensionActions)
            d->dimensionActions->SetCheckedValue(int(layer->Dimensions()));
        if (d->dimensionButton) {
            d->dimensionButton->setProperty("dimension", int(layer->Dimensions()));
            // Qt does not evaluate style sheet rules again when a dynamic property changes. Taking
            // the style off and putting it back makes the button match its new "dimension" value.
            d->dimensionButton->style()->unpolish(d->dimensionButton);
            d->dimensionButton->style()->polish(d->dimensionButton);
        }
        break;
    case common::FieldLayerMotionBlur:
        if (d->motionBlurButton)
            d->motionBlurButton->setChecked(layer->IsMotionBlurEnabled());
        break;
    case common::FieldLayerLabel: {
        const auto document = model->Document();
        const auto manager = document ? document->ColorLabelManager() : nullptr;
        // Without a document or a label manager the shown label becomes null, so a label from an
        // earlier layer does not linger.
        d->shownLabel = manager ? manager->LabelForLayer(layer, model->Project()->Assets()) : nullptr;
        if (d->labelButton)
            d->labelButton->SetColorLabel(d->shownLabel);
        break;
    }
    case 2501:
    case common::FieldLayerUseProxyMedia:
        // Of the tags, only an asset layer's depends on something these fields can change, such as
        // the asset going offline. Other kinds keep the tag set when the row took the layer.
        if (IsKind(*layer, ledra::LayerType_Asset))
            d->UpdateTypeTag(this);
        break;
    case common::TreeItem::FieldPublished:
        if (d->publishIndicator) {
            const auto row = Item();
            // The published mark is read from the state bits of the tree row, not from the layer,
            // so it is hidden when there is no row.
            d->publishIndicator->setVisible(row && (row->State() & common::TreeItem::StatePublished) != 0);
        }
        break;
    default: break;
    }
}

void LayerPropertyTreeLayerWidget::RefreshParentLayers() { UpdateField(common::FieldLayerParent); }

// The row's own layer always comes first, and callers rely on this when they take it off the
// front. The selection counts only if the layer is part of it: with B and C selected, a click on
// A's row gives {A}; with A and B selected it gives {A, B}.
QList<std::shared_ptr<ledra::AbstractLayer>> LayerPropertyTreeLayerWidget::LayerScope() const
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return {};
    QList<std::shared_ptr<ledra::AbstractLayer>> scope{layer};
    const auto selected = CompositionTools::SelectedLayers(*model);
    if (!selected.count(layer))
        return scope;
    for (const auto& each : selected)
        if (each != layer)
            scope.append(each);
    return scope;
}

// Like LayerScope, but the other selected layers are limited to PictureLayerKinds. The row's own
// layer is taken whatever its kind. With A, a camera and a text layer T selected, A's row gives
// {A, T}.
QList<std::shared_ptr<ledra::AbstractLayer>> LayerPropertyTreeLayerWidget::PictureLayerScope() const
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return {};
    QList<std::shared_ptr<ledra::AbstractLayer>> scope{layer};
    if (!CompositionTools::SelectedLayers(*model).count(layer))
        return scope;
    for (const qvtl::QvID& id : common::TimelineSelection::ItemsOfTypes(model->Selection(), PictureLayerKinds())) {
        // An ID that leads to no layer is passed over, and the row's own layer, already at the
        // front, is not added twice.
        const auto each = model->ObjectAs<ledra::AbstractLayer>(id, common::TypeNone);
        if (each && !scope.contains(each))
            scope.append(each);
    }
    return scope;
}

// Renames this layer alone, even when others are selected with it.
void LayerPropertyTreeLayerWidget::Rename(const QString& text)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return;
    const std::wstring name = text.toStdWString();
    // The line edit can report the end of editing without a change, for instance when it loses
    // focus. Stopping here keeps an empty step off the undo stack.
    if (name == layer->Name())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::SetFieldCmd(self, common::DataUtilities::LayerDataType(layer->Type()),
                                                      boost::any(layer), common::FieldLayerName, boost::any(name),
                                                      boost::any(), nullptr));
}

void LayerPropertyTreeLayerWidget::SetLocked(bool locked)
{
    const auto model = Model();
    const auto scope = LayerScope();
    if (!model || scope.isEmpty())
        return;
    const std::set<std::shared_ptr<ledra::AbstractLayer>> layers(scope.begin(), scope.end());
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::LockLayersCmd(self, layers, locked));
    // The click has already flipped the toggle, so it is set again from the layer to show the
    // state the layer really has.
    UpdateField(3003);
}

// The row's layer is edited first and the rest in a second call: {A, B, C} becomes {A}, then {B,
// C}. The transaction joins both calls into one undo step, and the braces end it before the toggle
// is refreshed.
void LayerPropertyTreeLayerWidget::SetVisibility(bool visible)
{
    const auto model = Model();
    auto scope = LayerScope();
    if (!model || scope.isEmpty())
        return;
    {
        const common::CommandTransaction step(std::static_pointer_cast<common::CommonModel>(model),
                                              Tr("Set Layer Visibility"));
        CompositionTools::SetLayersVisible(model, {scope.takeFirst()}, visible);
        if (!scope.isEmpty())
            CompositionTools::SetLayersVisible(model, scope, visible);
    }
    // A layer without a picture is passed over; the toggle then shows the state it kept.
    UpdateField(common::FieldLayerVisibility);
}

void LayerPropertyTreeLayerWidget::SetMotionBlur(bool on)
{
    const auto model = Model();
    const auto scope = PictureLayerScope();
    if (!model || scope.isEmpty())
        return;
    CompositionTools::SetLayersMotionBlur(model, scope, on);
    UpdateField(common::FieldLayerMotionBlur);
}

// The row's layer decides for the others: they are changed only if it took the new dimension. A
// negative value is ignored.
void LayerPropertyTreeLayerWidget::SetDimension(int dimension)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model || dimension < 0)
        return;
    auto scope = PictureLayerScope();
    // The scope cannot be empty here, as the layer and the model were both found above.
    scope.removeFirst();
    bool taken = false;
    {
        const common::CommandTransaction step(std::static_pointer_cast<common::CommonModel>(model),
                                              Tr("Set Layer Dimension(s)"));
        // The shot's checked edit: making a layer 3D in a shot without a camera asks for one first.
        CompositionTools::SetLayerDimensions(model, {layer}, dimension);
        // The edit can be turned down, so the outcome is read from the layer and not assumed. If
        // it did not take the value, UpdateField puts the button and the menu's checked entry
        // back.
        taken = int(layer->Dimensions()) == dimension;
        if (taken && !scope.isEmpty())
            CompositionTools::SetLayerDimensions(model, scope, dimension);
    }
    if (!taken) {
        UpdateField(common::FieldLayerDimensions);
        return;
    }
    if (d->dimensionButton) {
        d->dimensionButton->setProperty("dimension", dimension);
        d->dimensionButton->style()->unpolish(d->dimensionButton);
        d->dimensionButton->style()->polish(d->dimensionButton);
    }
}

// Follows the same course as SetDimension: the row's layer goes first, and the other layers in
// scope get the same parent only if it was accepted.
void LayerPropertyTreeLayerWidget::SetParentLayer(const std::shared_ptr<ledra::AbstractLayer>& parentLayer)
{
    const auto layer = Layer();
    const auto model = Model();
    if (!layer || !model)
        return;
    auto scope = LayerScope();
    scope.removeFirst();
    // No parent layer means the null ID, so clearing the parent goes through the same edit and the
    // same check as choosing one.
    const qvtl::QvID chosen = parentLayer ? parentLayer->ID() : qvtl::QvID::Null();
    bool taken = false;
    {
        const common::CommandTransaction step(std::static_pointer_cast<common::CommonModel>(model),
                                              Tr("Set Layer Parent(s)"));
        // The shot's checked edit refuses a parent that would make a layer its own ancestor.
        CompositionTools::SetLayerParents(model, {layer}, chosen);
        taken = layer->ParentLayerID() == chosen;
        if (taken && !scope.isEmpty())
            CompositionTools::SetLayerParents(model, scope, chosen);
    }
    // After success the combo already shows the user's choice; only a refused one has to be
    // replaced by the parent the layer kept.
    if (!taken)
        UpdateField(common::FieldLayerParent);
}

void LayerPropertyTreeLayerWidget::SetLabel(const common::ColorLabelPtr& label)
{
    const auto model = Model();
    const auto scope = LayerScope();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->ColorLabelManager() : nullptr;
    if (!manager || scope.isEmpty())
        return;
    // A label is stored as its index in the manager's list: the third label is stored as 2. No
    // label, or one that is not in the list, is stored as LabelNumber_None.
    int number = ledra::LabelNumber_None;
    if (label) {
        const auto& labels = manager->Labels();
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found != labels.end())
            number = int(found - labels.begin());
    }
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    {
        const common::CommandTransaction step(self, Tr("Set Layer Label(s)"));
        // Each layer gets its own command because the data type depends on its kind; the
        // transaction makes them one undo step. The number is wrapped as a LabelNumber because
        // boost::any keeps the exact type, and an int in it could not be read back as the enum.
        for (const auto& each : scope)
            common::CommonModel::Push(self,
                                      new common::SetFieldCmd(self, common::DataUtilities::LayerDataType(each->Type()),
                                                              boost::any(each), common::FieldLayerLabel,
                                                              boost::any(ledra::LabelNumber(number)), boost::any(),
                                                              nullptr));
    }
    UpdateField(common::FieldLayerLabel);
}

// Runs each time the menu is about to open, so the menu reflects the layers a choice would change
// at that moment.
void LayerPropertyTreeLayerWidget::UpdateLabelMenu()
{
    const auto model = Model();
    const auto scope = LayerScope();
    if (!model || scope.isEmpty() || !d->labelButton || !d->labelButton->Menu())
        return;
    d->labelButton->Menu()->Update({scope.begin(), scope.end()}, model->Project()->Assets());
}

void LayerPropertyTreeLayerWidget::SelectMatchingLabels(const common::ColorLabelPtr& label)
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->ColorLabelManager() : nullptr;
    const auto composition = model ? model->Composition() : nullptr;
    if (!manager || !composition)
        return;
    const auto& assets = model->Project()->Assets();
    // The IDs are grouped by data type: two text layers and a camera with the label give two
    // entries, one with two IDs and one with a single ID. If no layer matches, the message is
    // still sent with an empty selection.
    QHash<int, QList<qvtl::QvID>> selection;
    for (const auto& each : composition->Layers())
        if (each && manager->LabelForLayer(each, assets) == label)
            selection[int(common::DataUtilities::LayerDataType(each->Type()))].append(each->ID());
    common::SelectionChangedMsg select(selection, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
}

// Qt has already disabled the children when this event reaches the row.
void LayerPropertyTreeLayerWidget::changeEvent(QEvent* event)
{
    LabelledRowWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !d || !d->lockButton)
        return;
    // A locked layer's row is disabled; its lock toggle stays usable so the layer can be unlocked.
    const auto layer = Layer();
    // The attribute is cleared directly because setEnabled(true) has no effect on a child whose
    // parent is disabled. A row disabled while its layer is not locked keeps its lock toggle
    // disabled too.
    if (layer && layer->IsLocked())
        d->lockButton->setAttribute(Qt::WA_Disabled, false);
}

} // namespace kesp::ui::composition
