#include "commands/PropertyOwner.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/PropertyReference.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

namespace kesp::ui::common {

PropertyReference MakePropertyReference(const PropertyOwner& owner, const std::shared_ptr<CommonModel>& model,
                                        const std::string& key)
{
    if (const auto* clip = std::get_if<std::weak_ptr<ledra::AbstractSequenceObject>>(&owner)) {
        const std::shared_ptr<ledra::AbstractSequenceObject> locked(*clip);
        return PropertyReference(model->Project(), DataUtilities::ClipDataType(locked->ObjectKind()), locked, key);
    }
    if (const auto* layer = std::get_if<std::weak_ptr<ledra::AbstractLayer>>(&owner)) {
        const std::shared_ptr<ledra::AbstractLayer> locked(*layer);
        return PropertyReference(model->Project(), DataUtilities::LayerDataType(locked->Type()), locked, key);
    }
    const std::shared_ptr<ledra::PathPoint> point(std::get<std::weak_ptr<ledra::PathPoint>>(owner));
    return PropertyReference(model->Project(), TypePathPoint, point, key);
}

} // namespace kesp::ui::common
