/*
 * Changes the speed, the duration or both for a group of layers through commands pushed to the
 * model. A new speed also rescales the asset's start offset and the relative key frame times below
 * the layer, so that they keep pace with the playback. The duration is handled separately
 * afterwards and applies to layers of any type.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/KeyFrameActions.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <cmath>

namespace kesp::ui::composition::CompositionTools {

void EditSpeedDuration(const std::shared_ptr<CompositionModel>& model,
                       const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers, double speed, int duration,
                       bool setSpeed, bool setDuration)
{
    // Opened before the loop and alive until the function returns, so the commands for all the
    // layers fall within one named transaction.
    common::CommandTransaction transaction(model,
                                           QCoreApplication::translate("CompositionTools", "Edit Speed/Duration"));
    for (const auto& layer : layers) {
        if (!layer)
            continue;
        const int kind = common::DataUtilities::LayerDataType(layer->Type());
        if (setSpeed && layer->Type() == ledra::LayerType_Asset && layer->Properties()->HasProperty("speed")) {
            // The pointer form of boost::get yields null when the value is not a double; the old
            // speed is then taken as 1.0. It is copied into a local because the factor is needed
            // after the command below has been pushed.
            const double* current = boost::get<double>(&layer->Properties()->StaticValue("speed"));
            const double old = current ? *current : 1.0;
            // An unordered comparison counts as a change.
            if (!(old == speed)) {
                common::CommonModel::Push(
                    model,
                    new common::SetPropertyCmd(model, kind, layer, "speed",
                                               QCoreApplication::translate("CompositionTools", "Speed"),
                                               ledra::PropertyValue(speed), nullptr, false));
                // Going from speed 1 to 2 gives 0.5: a start offset of 40 becomes 20, and 15
                // becomes 8 after rounding 7.5.
                const double factor = old / speed;
                const auto& asset = static_cast<const ledra::AssetLayer&>(*layer);
                if (asset.InstanceStart() > 0)
                    common::CommonModel::Push(
                        model,
                        new common::SetFieldCmd(model, kind, layer, common::FieldAssetLayerStart,
                                                static_cast<int>(std::round(asset.InstanceStart() * factor)),
                                                asset.InstanceStart(), nullptr));
                boost::any object = layer;
                common::DataUtilities::ForEachChild(kind, object,
                                                    common::KeyFrameActions::ScaleRelativeKeyFrameTimes(model, factor));
            }
        }
        // Duration is counted in frames from the layer's start: start 10 and duration 40 put the
        // end at 50. If the end is already there, no command is pushed.
        if (setDuration && layer->StartFrame() + duration != layer->EndFrame())
            common::CommonModel::Push(model,
                                      new common::SetFieldCmd(model, kind, layer, common::FieldLayerEnd,
                                                              layer->StartFrame() + duration, layer->EndFrame(),
                                                              nullptr));
    }
}

} // namespace kesp::ui::composition::CompositionTools
