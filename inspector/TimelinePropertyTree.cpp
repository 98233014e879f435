#include "inspector/TimelinePropertyTree.h"

#include "common/TimelineModel.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionTreeItemDelegate.h"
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
        setItemDelegate(new composition::CompositionTreeItemDelegate(
            std::static_pointer_cast<composition::CompositionModel>(model), this));
        if (previous && previous->parent() == this)
            previous->deleteLater();
    }
    SetSourceModel(model ? &model->PropertyTreeModel() : nullptr);
}

std::shared_ptr<TimelineModel> TimelinePropertyTree::TimelineModelShown() const { return m_model.lock(); }

} // namespace kesp::ui::common
