/*
 * Answers whether one layer may become another's parent by looking up both in the model and
 * leaving the decision to TransformationHelper.
 */
#include "timeline/CanSetAsParent.h"

#include "common/CommonModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TransformationHelper.h"
#include "engines/ledra/project/Project.h"

namespace kesp::ui::composition {

bool CanSetAsParent(const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId,
                    const qvtl::QvID& candidateId)
{
    // Tested before the model, so removing a parent is allowed even when there is no model.
    if (candidateId.IsNull())
        return true;
    if (!model)
        return false;
    const auto layer = model->ObjectAs<ledra::AbstractLayer>(layerId, 1000);
    const auto candidate = model->ObjectAs<ledra::AbstractLayer>(candidateId, 1000);
    const std::shared_ptr<ledra::Project> project = model->Project();
    // The composition stays null when the layer or project is missing; the helper is still called
    // and gives the answer.
    const auto composition = layer && project ? layer->ParentComposition(project->Assets()) : nullptr;
    return ledra::TransformationHelper::CanSetAsParent(project, composition, layer, candidate);
}

} // namespace kesp::ui::composition
