#include "inspector/PropertyEditing.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/TimelineModel.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::common {

PropertyEditing::PropertyEditing(const std::shared_ptr<CommonModel>& model)
    : m_model(model)
{
}

void PropertyEditing::SetValue(const boost::any& object, int kind, const qvtl::QvID& id,
                               const std::string& propertyName, const ledra::PropertyValue& value)
{
    const auto model = m_model.lock();
    if (!model || object.empty())
        return;
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    QString label = QString::fromStdString(propertyName);
    int time = 0;
    if (timeline) {
        if (const auto row = timeline->ItemForKey(TreeItem::MakePropertyKey(id, propertyName)))
            label = row->Label();
        time = timeline->ObjectPlayheadTime(id);
    }
    CommonModel::Push(model, new MergePropertyCmd(model, kind, object, propertyName, label, time, value));
}

} // namespace kesp::ui::common
