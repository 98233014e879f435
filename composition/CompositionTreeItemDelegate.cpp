#include "composition/CompositionTreeItemDelegate.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "composition/rows/ObjectRowWidgets.h"
#include "composition/rows/RowWidgets.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelineRowPainting.h"

#include <QAbstractItemView>
#include <QPainter>

#include <stdexcept>

namespace kesp::ui::composition {

using namespace common;

struct CompositionTreeItemDelegate::Private {
    std::weak_ptr<CompositionModel> model;
};

CompositionTreeItemDelegate::CompositionTreeItemDelegate(const std::shared_ptr<CompositionModel>& model,
                                                         TimelinePropertyTree* tree, ValueGetterFn getter,
                                                         ValueSetterFn setter)
    : PropertyTreeItemDelegate(tree, tree, std::move(getter), std::move(setter))
    , d(std::make_unique<Private>())
{
    d->model = model;
}

CompositionTreeItemDelegate::~CompositionTreeItemDelegate() = default;

std::shared_ptr<CompositionModel> CompositionTreeItemDelegate::Model() const
{
    return std::shared_ptr<CompositionModel>(d->model);
}

QWidget* CompositionTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (QWidget* kept = TakeParkedEditor(index, parent)) {
        emit EditorWasCreated(row, kept);
        return kept;
    }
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
            auto* layerRow = new LayerPropertyTreeLayerWidget(
                model->ObjectAs<ledra::AbstractLayer>(row->ID(), TypeNone), model, row, parent);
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
            widget = new MaskPropertyTreeWidget(
                model, row, boost::any_cast<std::shared_ptr<ledra::Mask>>(model->Object(row->ID(), TypeNone)), parent);
            break;
        }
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
        default: return PropertyTreeItemDelegate::createEditor(parent, option, index);
        }
    } catch (const boost::bad_any_cast& error) {
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    } catch (const std::runtime_error& error) {
        // An emitter part under an owner that is no emitter.
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    }
    emit EditorWasCreated(row, widget);
    return widget;
}

void CompositionTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row || !editor)
        return;
    if (!FillTimelineRowEditor(editor, *row, d->model.lock().get()))
        PropertyTreeItemDelegate::setEditorData(editor, index);
}

void CompositionTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem complete(option);
    initStyleOption(&complete, index);
    const int rowKind = row->RowKindOf();
    PaintTimelineRow(*this, painter, complete, index, *tree,
                     rowKind == TreeItem::RowField || rowKind == TreeItem::RowProperty);
}

} // namespace kesp::ui::composition
