#include "composition/CompositionTreeItemDelegate.h"

#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "composition/rows/ObjectRowWidgets.h"
#include "composition/rows/RowWidgets.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TreeItem.h"

#include <QAbstractItemView>
#include <QPainter>

#include <stdexcept>

namespace kesp::ui::composition {

using namespace common;

namespace {

/// State bits of a row.
constexpr uint32_t StateEnabledBit = 0x8;
constexpr uint32_t StatePublishedBit = 0x40;

} // namespace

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
            widget = new LayerPropertyTreeLayerWidget(model->ObjectAs<ledra::AbstractLayer>(row->ID(), TypeNone), model,
                                                      row, parent);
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
    editor->setEnabled((row->State() & StateEnabledBit) != 0);
    if (editor->metaObject() == &PropertyTreeTitleWidget::staticMetaObject) {
        auto* title = static_cast<PropertyTreeTitleWidget*>(editor);
        if (row->Kind() == TypePropertyRow && title->Label())
            title->Label()->setText(row->Label());
        const auto model = Model();
        unsigned state = 0;
        const std::multiset<int>& times = model->KeyFrameTimes(row->Key());
        if (!times.empty()) {
            state = PropertyTreeTitleWidget::StateAnimated;
            const int playhead = model->ObjectTimeRange(row->ID()).playheadTime;
            if (times.count(playhead) != 0)
                state |= PropertyTreeTitleWidget::StateKeyFrameHere;
        }
        if (row->State() & StatePublishedBit)
            state |= PropertyTreeTitleWidget::StatePublished;
        title->SetKeyFrameState(state);
        return;
    }
    if (editor->inherits("kesp::ui::common::PropertyTreeWidget")) {
        static_cast<PropertyTreeWidget*>(editor)->UpdateAll();
        return;
    }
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
    const auto* styled = qobject_cast<const TimelinePropertyTree*>(tree);
    QBrush brush = styled ? styled->GroupItemBrush() : QBrush();
    const int rowKind = row->RowKindOf();
    if (styled && (rowKind == TreeItem::RowField || rowKind == TreeItem::RowProperty))
        brush = styled->PropertyItemBrush();
    if (styled && (index.flags() & Qt::ItemIsEnabled)) {
        if (complete.state & QStyle::State_Selected)
            brush = styled->ItemSelectedBrush();
        else if (complete.state & QStyle::State_MouseOver)
            brush = styled->ItemHoverBrush();
    }
    painter->save();
    const QRectF rect(complete.rect.x(), complete.rect.y(), complete.rect.width(), complete.rect.height() - 0.5);
    painter->fillRect(rect, brush);
    if (!tree->indexWidget(index))
        QStyledItemDelegate::paint(painter, complete, index);
    QPen pen = painter->pen();
    pen.setCosmetic(true);
    pen.setColor(styled ? styled->ItemBorderColor() : QColor(Qt::black));
    painter->setPen(pen);
    painter->drawLine(QPointF(rect.x(), rect.y() + rect.height()),
                      QPointF(rect.x() + rect.width() + 0.5, rect.y() + rect.height()));
    painter->restore();
}

} // namespace kesp::ui::composition
