#pragma once

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"

#include <memory>

namespace kesp::ui::common {

/// Hands the layers above a composite shot's selected rows to `settings.SetLayers`, or calls
/// `settings.Clear` when there are none or the model is not a composite shot's.
template <class Settings>
void CollectSelection(Settings& settings, const std::shared_ptr<TimelineModel>& model)
{
    if (model->ModelKind() != CommonModel::ModelCompositeShot) {
        settings.Clear();
        return;
    }
    const auto layers = DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null());
    if (layers.empty())
        settings.Clear();
    else
        settings.SetLayers(*model, layers);
}

} // namespace kesp::ui::common
