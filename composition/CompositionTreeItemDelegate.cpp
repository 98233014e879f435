/*
 * Supplies a composite shot's timeline tree with its row widgets: it creates, wires, fills and
 * paints them. createEditor picks a widget by row kind, reusing a parked or spare one where it
 * can, and emits EditorWasCreated, which leads to SetUpShotEditor. That step fills the lists of
 * layers and masks and reroutes certain choices to handlers that use the shot's checked edits or
 * push a command. When an edit is refused, the handler reposts the stored value so that the editor
 * shows the truth again. Layer-row widgets no longer needed return through KeepSpareEditor to a
 * small store that createEditor draws on.
 */
#include "composition/CompositionTreeItemDelegate.h"

#include "commands/SetPropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "composition/rows/ObjectRowWidgets.h"
#include "composition/rows/RowWidgets.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TimelineDelegates.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelineRowPainting.h"
#include "inspector/editors/LayerComboBox.h"
#include "inspector/editors/MaskComboBox.h"
#include "inspector/editors/TextureComboBox.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <boost/any.hpp>

#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kesp::ui::composition {

using namespace common;

namespace {

/// Tells the row's editor the stored value again after an edit that did not take it.
void RepostLayerField(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                      const std::shared_ptr<ledra::AbstractLayer>& layer, int field)
{
    // The model is tested here as well because the guard comes only after this lookup. When the
    // owner row is not in the list, the message type is derived from the layer's own type instead.
    const auto ownerRow = model ? model->Rows().FindByID(row->OwnerID()) : nullptr;
    if (!model || !layer)
        return;
    // Nothing in the layer changes. The message only names the layer and field as if they had
    // changed, so whoever listens for that field reads the stored value again.
    FieldChangeMsg message;
    message.type = ownerRow ? ownerRow->Kind() : DataUtilities::LayerDataType(layer->Type());
    message.id = layer->ID();
    message.object = layer;
    message.field = field;
    message.marker = 1;
    model->Notify(message);
}

// The choices of row editors that go through the composite shot's own checked edits.

/// A parent (`FieldLayerParent`) or target layer (`FieldLayerAlignmentLayer`) chosen in the
/// row's list, set through the shot's checked edit of that field.
void OnLayerChosen(TimelinePropertyTree* tree, const std::shared_ptr<TreeItem>& row, const ledra::LayerPtr& chosen,
                   int field)
{
    // The cast gives null when the tree shows another kind of model, and the choice is then
    // dropped without an edit.
    const auto model = std::dynamic_pointer_cast<CompositionModel>(tree->Model());
    if (!model)
        return;
    const auto layer = model->ObjectAs<ledra::AbstractLayer>(row->OwnerID(), 1000);
    // Choosing no layer becomes the null identifier, which the checked edits take as a request to
    // clear the link.
    const qvtl::QvID chosenId = chosen ? chosen->ID() : qvtl::QvID::Null();
    // The edits return no result, so success is judged by reading the layer back. If A has parent
    // B and the user picks C, a child of A, the edit is refused; A still reports B, which differs
    // from C, and the list is set back to B.
    const bool parent = field == FieldLayerParent;
    if (parent)
        CompositionTools::SetLayerParents(model, {layer}, chosenId);
    else
        CompositionTools::SetTargetLayer(model, {layer}, chosenId);
    // A refused or empty edit shows the stored layer again.
    if ((parent ? layer->ParentLayerID() : layer->AutoOrientationLayerID()) != chosenId)
        RepostLayerField(model, row, layer, field);
}

// Goes through SetLayerDimensions because making a layer 3D may first ask about adding a camera.
// If the user declines, the layer keeps its old dimension, the comparison at the end sees the
// difference, and the row is told the stored value.
void OnDimensionsChosen(TimelinePropertyTree* tree, const std::shared_ptr<TreeItem>& row, int value)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(tree->Model());
    if (!model)
        return;
    const auto layer = model->ObjectAs<ledra::AbstractLayer>(row->OwnerID(), 1000);
    CompositionTools::SetLayerDimensions(model, {layer}, value);
    if (static_cast<int>(layer->Dimensions()) != value)
        RepostLayerField(model, row, layer, FieldLayerDimensions);
}

// Warns about a large source and then stores the choice regardless: the box has only an OK button
// and its result is not read. Unlike the parent and target handlers, this one pushes a property
// command itself and makes no check for refusal.
void OnTextureSourceChosen(TimelinePropertyTree* tree, const std::shared_ptr<TreeItem>& row,
                           const ledra::LayerPtr& chosen)
{
    const auto model = tree->Model();
    if (!model)
        return;
    if (chosen && chosen->Type() == ledra::LayerType_Asset) {
        const auto asset =
            model->Project()->Assets().GetByID(std::static_pointer_cast<ledra::AssetLayer>(chosen)->AssetID());
        // Both sides must exceed the limit: 1025 x 1025 brings up the warning, while 4096 x 1024
        // does not.
        if (asset && asset->Width() > 1024 && asset->Height() > 1024) {
            QMessageBox box(QMessageBox::Warning, QString(),
                            TimelinePropertyTree::tr("The width and height of chosen layer exceed 1024 x 1024. "
                                                     "\n\nThis may cause rendering performance to degrade."),
                            QMessageBox::Ok, tree->window());
            box.setDefaultButton(QMessageBox::Ok);
            box.setProperty("add-messagebox-auto-accept", QStringLiteral("ShowTextureSizeWarning"));
            box.exec();
        }
    }
    // Looked up only after the box has closed, because exec() runs an event loop in which the rows
    // may change. If the owner row is gone by then, nothing is pushed.
    const auto ownerRow = model->Rows().FindByID(row->OwnerID());
    if (!ownerRow)
        return;
    // The command addresses the owner row's texture object and takes the property key and label
    // from the edited row. What it stores is the layer's identifier, not a pointer, and the null
    // identifier when no layer was chosen.
    const boost::any texture = model->Object(ownerRow->ID(), 1000);
    const qvtl::QvID chosenId = chosen ? chosen->ID() : qvtl::QvID::Null();
    CommonModel::Push(model,
                      new SetPropertyCmd(model, TypeParticleTexture, texture, row->PropertyKey(), row->Label(),
                                         ledra::PropertyValue(chosenId), nullptr, false));
}

} // namespace

// State kept by the delegate. Kept widgets are owned by the holder through Qt parenting, while the
// list only observes them, so destroying the delegate also destroys the widgets still in the
// holder.
struct CompositionTreeItemDelegate::Private {
    // Weak, so the delegate does not keep a closed shot's model alive.
    std::weak_ptr<CompositionModel> model;
    TimelinePropertyTree* tree = nullptr;
    /// The hidden widget that holds the kept layer-row widgets outside every window: a search of
    /// the panel's widgets finds only those that show a row.
    std::unique_ptr<QWidget> spareHolder;
    // An entry turns null by itself if its widget is deleted elsewhere, and readers have to test
    // each one.
    std::vector<QPointer<LayerPropertyTreeLayerWidget>> spareLayerRows;

    /// A kept layer-row widget, taken out of the kept ones; null when none is kept.
    LayerPropertyTreeLayerWidget* TakeSpareLayerRow()
    {
        // Takes the newest entry first and drops dead ones on the way: with a live A followed by a
        // deleted widget, the dead entry is popped and A is returned, leaving the list empty.
        while (!spareLayerRows.empty()) {
            QPointer<LayerPropertyTreeLayerWidget> spare = spareLayerRows.back();
            spareLayerRows.pop_back();
            if (spare)
                return spare;
        }
        return nullptr;
    }
};

CompositionTreeItemDelegate::CompositionTreeItemDelegate(const std::shared_ptr<CompositionModel>& model,
                                                         TimelinePropertyTree* tree, ValueGetterFn getter,
                                                         ValueSetterFn setter)
    : PropertyTreeItemDelegate(tree, tree, std::move(getter), std::move(setter))
    , d(std::make_unique<Private>())
{
    d->model = model;
    d->tree = tree;
    // createEditor emits this signal for new and for parked widgets alike, so both get the same
    // wiring. Without a tree the hook is left out, because SetUpShotEditor uses the tree
    // unconditionally.
    if (tree)
        connect(this, &PropertyTreeItemDelegate::EditorWasCreated, this,
                [this](std::shared_ptr<TreeItem> row, QWidget* editor) { SetUpShotEditor(row, editor); });
}

CompositionTreeItemDelegate::~CompositionTreeItemDelegate() = default;

// The static local runs its initializer once, so repeated calls register a single factory. The
// factory's static cast relies on its key: it is registered for composite-shot models, and a model
// passed to it must really be a CompositionModel.
void CompositionTreeItemDelegate::Register()
{
    static const bool registered = [] {
        TimelineDelegates::Register(CommonModel::ModelCompositeShot,
                                    [](const std::shared_ptr<TimelineModel>& model, TimelinePropertyTree* tree,
                                       ValueGetterFn getter, ValueSetterFn setter) -> PropertyTreeItemDelegate* {
                                        return new CompositionTreeItemDelegate(
                                            std::static_pointer_cast<CompositionModel>(model), tree, std::move(getter),
                                            std::move(setter));
                                    });
        return true;
    }();
    (void)registered;
}

// Finishes an editor that has just been created or taken back from parking. It can therefore run
// more than once for the same widget, and the wiring has to allow for that.
void CompositionTreeItemDelegate::SetUpShotEditor(const std::shared_ptr<TreeItem>& row, QWidget* editor) const
{
    TimelinePropertyTree* tree = d->tree;
    const auto model = tree->Model();
    if (!model || !row || !editor || model->ModelKind() != CommonModel::ModelCompositeShot)
        return;
    // The exact dynamic type is compared, so a subclass of one of these widgets matches no branch
    // and stays as it was built. The static casts below depend on this match.
    const std::type_info& type = typeid(*editor);
    if (type == typeid(LayerComboBox)) {
        auto* combo = static_cast<LayerComboBox*>(editor);
        const auto shot = model->Composition();
        // The row may sit several levels down; its top-level item is the layer it belongs to.
        // Without one, the list is filled with a null layer.
        const auto top = TreeItem::TopLevelItem(row);
        combo->Populate(shot, top ? model->ObjectAs<ledra::AbstractLayer>(top->ID(), 1000) : nullptr);
        const auto ownerRow = model->Rows().FindByID(row->OwnerID());
        // Removes every existing receiver of the combo's LayerChanged before adding the new one.
        // Otherwise the general property setter could also write the choice, bypassing the loop
        // checks, and a widget wired twice would run its handler twice. The tree is the context
        // object, so the connection ends with it, and the lambda's shared pointer keeps the row
        // alive until then.
        const auto takeOver = [&](auto handler) {
            disconnect(combo, &LayerComboBox::LayerChanged, nullptr, nullptr);
            connect(combo, &LayerComboBox::LayerChanged, tree, handler);
        };
        // Just these three cases are taken over; a layer list for any other field keeps the
        // connections it came with.
        if (row->FieldID() == FieldLayerParent)
            takeOver([tree, row](ledra::LayerPtr chosen) { OnLayerChosen(tree, row, chosen, FieldLayerParent); });
        else if (row->FieldID() == FieldLayerAlignmentLayer)
            takeOver(
                [tree, row](ledra::LayerPtr chosen) { OnLayerChosen(tree, row, chosen, FieldLayerAlignmentLayer); });
        else if (ownerRow && ownerRow->Kind() == TypeParticleTexture)
            takeOver([tree, row](ledra::LayerPtr chosen) { OnTextureSourceChosen(tree, row, chosen); });
        connect(
            tree, &TimelinePropertyTree::LayerListDidChange, combo,
            [tree, combo, row] {
                const auto current = tree->Model();
                if (!current || current->ModelKind() != CommonModel::ModelCompositeShot)
                    return;
                combo->Populate(current->Composition(), current->GetLayer(row->ID(), 1000));
            },
            Qt::UniqueConnection);
    } else if (type == typeid(MaskComboBox)) {
        auto* combo = static_cast<MaskComboBox*>(editor);
        const auto top = TreeItem::TopLevelItem(row);
        combo->Populate(model->Composition(), top ? model->ObjectAs<ledra::AbstractLayer>(top->ID(), 1000) : nullptr);
        // The unique connection keeps a parked editor that returns here from refreshing twice for
        // each change.
        connect(tree, &TimelinePropertyTree::MaskListDidChange, combo, &MaskComboBox::Refresh, Qt::UniqueConnection);
    } else if (type == typeid(kivo::IntegerComboBox) && row->FieldID() == FieldLayerDimensions) {
        // This combo class can serve other fields too, hence the field test in the condition. Only
        // the dimension choice is taken away from the general setter, since it may have to add a
        // camera in the same step.
        auto* combo = static_cast<kivo::IntegerComboBox*>(editor);
        disconnect(combo, &kivo::IntegerComboBox::ValueChanged, nullptr, nullptr);
        connect(combo, &kivo::IntegerComboBox::ValueChanged, tree,
                [tree, row](int32_t value) { OnDimensionsChosen(tree, row, value); });
    } else if (type == typeid(TextureComboBox)) {
        // The particle engine comes from the document, so without a document the combo is left as
        // it is.
        if (const auto document = model->Document())
            static_cast<TextureComboBox*>(editor)->SetParticleEngine(document->ParticleEngine());
    } else if (type == typeid(Model3DAnimationAssetInstanceWidget)) {
        connect(tree, &TimelinePropertyTree::UpdateModelAnimationInstanceNameSuffix,
                static_cast<Model3DAnimationAssetInstanceWidget*>(editor),
                &Model3DAnimationAssetInstanceWidget::OnUpdateNameSuffix, Qt::UniqueConnection);
    } else if (type == typeid(Model3DTransformNodeWidget) || type == typeid(Model3DClipWindowWidget)
               || type == typeid(Effect3DClipWindowWidget)) {
        // The three classes are handled through their common base. The parent list is filled once
        // now and again after each change of the layer list.
        auto* parentRow = static_cast<ParentLayerRowWidget*>(editor);
        parentRow->UpdateParentLayers();
        connect(tree, &TimelinePropertyTree::LayerListDidChange, parentRow, &ParentLayerRowWidget::UpdateParentLayers,
                Qt::UniqueConnection);
    }
}

// Building a shared_ptr from the weak one throws std::bad_weak_ptr when the model is gone, so
// callers get a usable pointer or an exception, not null. setEditorData uses lock() instead,
// because it can go on without a model.
std::shared_ptr<CompositionModel> CompositionTreeItemDelegate::Model() const
{
    return std::shared_ptr<CompositionModel>(d->model);
}

// Tries the sources in order: a parked editor for this index, the base class for value columns,
// then a widget chosen by row kind. A null result means the row has no widget of its own.
QWidget* CompositionTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    // The signal is emitted again for a parked widget so that its lists and connections match the
    // current shot. This comes before the column test, so parked editors of every column pass
    // through here.
    if (QWidget* kept = TakeParkedEditor(index, parent)) {
        emit EditorWasCreated(row, kept);
        return kept;
    }
    // Row widgets belong to column 0. Other columns, and indexes without a row, are left to the
    // base class.
    if (index.column() != 0 || !row)
        return PropertyTreeItemDelegate::createEditor(parent, option, index);

    QWidget* widget = nullptr;
    const int kind = row->Kind();
    // A row whose object is not of the class its kind promises gets no editor.
    try {
        switch (kind) {
        case TypeAssetLayer:
        case TypeEffect3DLayer:
        case TypeCameraLayer:
        case TypeLightLayer:
        case TypeGradeLayer:
        case TypePointLayer:
        case TypeTextLayer:
        case TypeModel3DLayer:
        case TypeAnyLayer: {
            const auto model = Model();
            const auto layer = model->ObjectAs<ledra::AbstractLayer>(row->ID(), TypeNone);
            // A spare is taken out of the store before use, so one widget cannot serve two rows.
            LayerPropertyTreeLayerWidget* layerRow = d->TakeSpareLayerRow();
            if (layerRow) {
                // Moving the spare under the new parent takes it out of the hidden holder, and the
                // holder then no longer owns it. ShowLayer follows to point it at this row's
                // layer.
                layerRow->setParent(parent);
                layerRow->ShowLayer(layer, row);
                // Comes after ShowLayer: as long as a block is set on the widget, filling it sends
                // no signals that could pass for user edits.
                layerRow->blockSignals(false);
            } else {
                layerRow = new LayerPropertyTreeLayerWidget(layer, model, row, parent);
            }
            // The row's number follows the list through the tree's refresh of the layer rows; its
            // parent combo's list follows it here.
            if (auto* timeline = qobject_cast<TimelinePropertyTree*>(tree))
                connect(timeline, &TimelinePropertyTree::LayerListDidChange, layerRow,
                        &LayerPropertyTreeLayerWidget::RefreshParentLayers);
            widget = layerRow;
            break;
        }
        case TypeMask: {
            const auto model = Model();
            // The cast by value throws boost::bad_any_cast if the row's object is empty or not a
            // mask; the handler below turns that into a row without an editor.
            widget = new MaskPropertyTreeWidget(
                model, row, boost::any_cast<std::shared_ptr<ledra::Mask>>(model->Object(row->ID(), TypeNone)), parent);
            break;
        }
        // These kinds get no widget, and the early return also skips the signal, so
        // SetUpShotEditor does not run for them.
        case TypeEffect3D:
        case TypeParticleTexture:
        case TypeObjectPropertiesGroup:
        case TypePropertyGroup:
        case TypeMasksGroup:
        case TypeTrackingPoint:
        case TypeModelsGroup:
        case TypeAnimationsGroup: return nullptr;
        case TypeVisualEffect:
        case TypeAudioEffect:
        case TypeAnyEffect:
        case TypeGeometryEffect:
        case TypeBehaviorEffect: {
            const auto model = Model();
            // Five effect kinds share one widget class, and the object is checked by the same
            // throwing cast as for masks.
            widget = new LayerPropertyTreeEffect2DWidget(
                model, row, boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(model->Object(row->ID(), TypeNone)),
                parent);
            break;
        }
        case TypeEmitter: widget = new LayerPropertyTreeEmitterSystemWidget(Model(), row, parent); break;
        case TypeEmitterShape: widget = new LayerPropertyTreeEmitterShapeWidget(Model(), row, parent); break;
        case TypeEmitterTrajectory: widget = new LayerPropertyTreeDirectionStrategyWidget(Model(), row, parent); break;
        case TypeParticleSystem: widget = new LayerPropertyTreeParticleSystemWidget(Model(), row, parent); break;
        case TypeDeflector: widget = new LayerPropertyTreeDeflectorWidget(Model(), row, parent); break;
        case TypeForce: widget = new LayerPropertyTreeForceWidget(Model(), row, parent); break;
        case TypeTextureFrame: widget = new FrameStrategyWidget(Model(), row, parent); break;
        case TypeMobileEmitter: widget = new FreeEmitterSystemWidget(Model(), row, parent); break;
        case TypeClipWindowGroup: widget = new Effect3DClipWindowWidget(Model(), row, parent); break;
        case TypeDeflectorShape: widget = new LayerPropertyTreeDeflectorShapeWidget(Model(), row, parent); break;
        case TypeForceShape: widget = new LayerPropertyTreeForceShapeWidget(Model(), row, parent); break;
        case TypeForceType: widget = new LayerPropertyTreeForceStrategyWidget(Model(), row, parent); break;
        case TypeEffectGroup: widget = new LayerPropertyTreeEffect2DGroupWidget(Model(), row, parent); break;
        case TypeEmittersGroup: widget = new EmitterSystemGroupWidget(Model(), row, parent); break;
        case TypeDeflectorsGroup: widget = new DeflectorGroupWidget(Model(), row, parent); break;
        case TypeForcesGroup: widget = new ForceGroupWidget(Model(), row, parent); break;
        case TypeParticleSystemsGroup: widget = new LayerPropertyTreeParticleGroupWidget(Model(), row, parent); break;
        case TypeMobileEmittersGroup: widget = new FreeEmitterSystemGroupWidget(Model(), row, parent); break;
        case TypeGeometryGroup: widget = new LayerPropertyTreeGeometryDazezovGroupWidget(Model(), row, parent); break;
        case TypeBehaviorsGroup: widget = new LayerPropertyTreeBehaviorDazezovGroupWidget(Model(), row, parent); break;
        case TypeTracker: widget = new TrackerWidget(Model(), row, parent); break;
        case TypeTracksGroup: widget = new TrackerGroupWidget(Model(), row, parent); break;
        case TypeModel3DInstance: widget = new Model3DAssetInstanceWidget(Model(), row, parent); break;
        case TypeModel3DTransformNode: widget = new Model3DTransformNodeWidget(Model(), row, parent); break;
        case TypeModel3DClipWindowGroup: widget = new Model3DClipWindowWidget(Model(), row, parent); break;
        case TypeModel3DAnimationInstance:
            widget = new Model3DAnimationAssetInstanceWidget(Model(), row, parent);
            break;
        case TypeModel3DMaterialOverride: widget = new Model3DMaterialOverrideWidget(Model(), row, parent); break;
        // Kinds not listed here fall back to whatever the base class offers.
        default: return PropertyTreeItemDelegate::createEditor(parent, option, index);
        }
    } catch (const boost::bad_any_cast& error) {
        // Needs a handler of its own: boost::bad_any_cast derives from std::bad_cast, not from
        // std::runtime_error, so the next handler would not catch it.
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    } catch (const std::runtime_error& error) {
        // An emitter part under an owner that is no emitter.
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    }
    // Emitted outside the try block, so an exception from the wiring is not reported as a failed
    // row. The slot lives in the same thread and runs at once, which means the lists are filled
    // before the caller receives the widget.
    emit EditorWasCreated(row, widget);
    return widget;
}

// Counts living widgets, not entries: three entries of which one has been deleted give 2.
int CompositionTreeItemDelegate::SpareLayerRowCount() const
{
    int count = 0;
    for (const auto& spare : d->spareLayerRows)
        count += spare ? 1 : 0;
    return count;
}

// True means the delegate has taken the widget over and the caller must leave it alone; false
// means it was not touched and is still the caller's to dispose of. Comparing meta-objects accepts
// this exact class and no subclass.
bool CompositionTreeItemDelegate::KeepSpareEditor(QWidget* editor) const
{
    // A layer row widget costs more to build than to point at another layer: those of rows that
    // went are kept (hidden, out of the panel) for the next layer rows opened.
    if (!editor || editor->metaObject() != &LayerPropertyTreeLayerWidget::staticMetaObject)
        return false;
    auto* layerRow = static_cast<LayerPropertyTreeLayerWidget*>(editor);
    // A full store or a widget that cannot change its layer is refused here, before anything about
    // the widget is altered.
    if (int(d->spareLayerRows.size()) >= SpareLayerRows || !layerRow->CanShowAnotherLayer())
        return false;
    // Created on first need and never shown, so its children stay invisible as well.
    if (!d->spareHolder)
        d->spareHolder = std::make_unique<QWidget>();
    // Hidden and detached from its layer first, then moved: the widget must not go on showing or
    // editing a layer whose row is gone. The move also makes the holder its owner, so it no longer
    // dies with its old parent.
    layerRow->hide();
    layerRow->ForgetLayer();
    layerRow->setParent(d->spareHolder.get());
    d->spareLayerRows.emplace_back(layerRow);
    return true;
}

void CompositionTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row || !editor)
        return;
    // The shared row filler gets the first try, and the base class fills the editors it does not
    // handle. The temporary from lock() lives until the call has returned, so the raw pointer
    // stays valid throughout; it is null when the model is gone.
    if (!FillTimelineRowEditor(editor, *row, d->model.lock().get()))
        PropertyTreeItemDelegate::setEditorData(editor, index);
}

void CompositionTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row) {
        // Names Qt's own delegate directly and so skips the property-tree painting, which would
        // need a row.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The option passed in is const and lacks the data of this index, so a copy is completed with
    // its text, font and state before painting.
    QStyleOptionViewItem complete(option);
    initStyleOption(&complete, index);
    const int rowKind = row->RowKindOf();
    // The last argument is true for rows that hold a single field or property and false for the
    // rest, such as layers and groups.
    PaintTimelineRow(*this, painter, complete, index, *tree,
                     rowKind == TreeItem::RowField || rowKind == TreeItem::RowProperty);
}

} // namespace kesp::ui::composition
