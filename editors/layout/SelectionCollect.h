#pragma once

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"

#include <memory>

namespace kesp::ui::common {

/// Hands the clips above an editing sequence's selected rows to `settings.SetVisualObjects`, or
/// the layers above a composite shot's to `settings.SetLayers`; calls `settings.Clear` when
/// there are none or the model is neither.
template <class Settings>
void CollectSelection(Settings& settings, const std::shared_ptr<TimelineModel>& model)
{
    switch (model->ModelKind()) {
    case CommonModel::ModelEditingSequence: {
        const auto clips = DataUtilities::SelectionOwningVisualObjects(model, qvtl::QvID::Null());
        if (clips.empty())
            settings.Clear();
        else
            settings.SetVisualObjects(*model, clips);
        return;
    }
    case CommonModel::ModelCompositeShot: {
        const auto layers = DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null());
        if (layers.empty())
            settings.Clear();
        else
            settings.SetLayers(*model, layers);
        return;
    }
    default: settings.Clear(); return;
    }
}

} // namespace kesp::ui::common
