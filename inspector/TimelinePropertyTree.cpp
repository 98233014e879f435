#include "inspector/TimelinePropertyTree.h"

#include "common/TimelineModel.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionTreeItemDelegate.h"
#include "composition/rows/RowWidgets.h"
#include "inspector/TimelinePropertyTreeItemModel.h"

namespace kesp::ui::common {

TimelinePropertyTree::TimelinePropertyTree(QWidget* parent)
    : PropertyTree(parent)
{
}

TimelinePropertyTree::~TimelinePropertyTree() = default;

void TimelinePropertyTree::SetTimelineModel(const std::shared_ptr<TimelineModel>& model)
{
    m_model = model;
    if (model && model->ModelKind() == CommonModel::ModelCompositeShot) {
        QAbstractItemDelegate* previous = itemDelegate();
        auto* delegate = new composition::CompositionTreeItemDelegate(
            std::static_pointer_cast<composition::CompositionModel>(model), this);
        // The parent-layer rows follow the shot's layer list.
        connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated, this,
                [this](std::shared_ptr<TreeItem>, QWidget* widget) {
                    if (auto* parentRow = qobject_cast<composition::ParentLayerRowWidget*>(widget))
                        connect(this, &TimelinePropertyTree::LayerListDidChange, parentRow,
                                &composition::ParentLayerRowWidget::UpdateParentLayers, Qt::UniqueConnection);
                    if (auto* animation = qobject_cast<composition::Model3DAnimationAssetInstanceWidget*>(widget))
                        connect(this, &TimelinePropertyTree::UpdateModelAnimationInstanceNameSuffix, animation,
                                &composition::Model3DAnimationAssetInstanceWidget::OnUpdateNameSuffix);
                });
        setItemDelegate(delegate);
        if (previous && previous->parent() == this)
            previous->deleteLater();
    }
    SetSourceModel(model ? &model->PropertyTreeModel() : nullptr);
}

std::shared_ptr<TimelineModel> TimelinePropertyTree::TimelineModelShown() const { return m_model.lock(); }

} // namespace kesp::ui::common
