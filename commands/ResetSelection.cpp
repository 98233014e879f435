#include "commands/ResetSelection.h"

#include "commands/PropertyRowTarget.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/TimelineModel.h"
#include "dazezov/TreeItemIndex.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::common {

bool ResetSelection::ResetProperty(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    if (!row || row->PropertyKey().empty())
        return false;
    PropertyRowTarget target;
    if (!PropertyRowTarget::Resolve(*model, row, target))
        return false;
    const std::shared_ptr<ledra::PropertyManager> manager = target.Manager();
    if (!manager || !manager->HasProperty(target.key))
        return false;
    const std::string& key = target.key;
    bool pushed = false;
    if (!manager->IsStatic(key)) {
        const ledra::KeyFrameList& list = manager->KeyFrames(key);
        for (const qvtl::QvID& id : list.Identifiers()) {
            CommonModel::Push(
                model, new RemoveKeyFrameCmd(model, target.kind, target.object, key, list.GetByID(id), nullptr, true));
            pushed = true;
        }
    }
    if (manager->IsPropertyResetDisabled(key))
        return pushed;
    const auto* linked = boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor());
    const bool linkAtDefault = !linked || manager->IsDefault(linked->LinkKey());
    if (manager->IsDefault(key) && linkAtDefault)
        return pushed;
    CommonModel::Push(model,
                      new SetPropertyCmd(model, target.kind, target.object, key, target.label,
                                         manager->DefaultValue(key), manager->StaticValue(key), nullptr));
    if (linked)
        CommonModel::Push(model,
                          new SetPropertyCmd(model, target.kind, target.object, linked->LinkKey(), tr("Link Scale"),
                                             ledra::PropertyValue(true), nullptr, false));
    return true;
}

void ResetSelection::ResetCamera(const std::shared_ptr<TimelineModel>& model,
                                 const std::shared_ptr<ledra::AbstractLayer>& camera)
{
    static const char* const kPlacement[] = {"position",  "target",    "orientation",
                                             "rotationX", "rotationY", "rotationZ"};
    CommandTransaction transaction(model, tr("Reset Camera"));
    for (const char* name : kPlacement) {
        const std::shared_ptr<TreeItem> row = model->Rows().FindByKey(TreeItem::MakePropertyKey(camera->ID(), name));
        if (row)
            ResetProperty(model, row);
    }
}

} // namespace kesp::ui::common
