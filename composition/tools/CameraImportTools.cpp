/*
 * Copies an imported camera's settings, frame range, static values and key frames onto an existing
 * camera layer. Each change is pushed as a command inside one transaction, layer fields first and
 * then properties by name. The imported layer is only read.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

namespace kesp::ui::composition::CompositionTools {

// Does nothing if any of the three pointers is null, so no empty transaction is opened.
void ImportCameraData(const std::shared_ptr<CompositionModel>& model,
                      const std::shared_ptr<ledra::CameraLayer>& imported,
                      const std::shared_ptr<ledra::CameraLayer>& target)
{
    if (!model || !imported || !target)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    // The transaction lasts as long as this local variable, so it must be named and stay in scope
    // until the last push.
    const common::CommandTransaction step(
        self, QCoreApplication::translate("CompositionTools", "Import 3D Camera Data (.fbx)"));
    // boost::any matches the exact stored type, so the camera is stored as a pointer to its base
    // class AbstractLayer.
    const boost::any object(std::static_pointer_cast<ledra::AbstractLayer>(target));
    const auto setField = [&](int field, const boost::any& value) {
        common::CommonModel::Push(
            self, new common::SetFieldCmd(self, common::TypeCameraLayer, object, field, value, boost::any(), nullptr));
    };
    setField(common::FieldCameraLayerDepthOfField, imported->HasDepthOfField());
    setField(common::FieldCameraLayerNearClipDistance, imported->NearClip());
    setField(common::FieldCameraLayerFarClipDistance, imported->FarClip());
    // The null ID clears the layer link for the focus distance, so no earlier choice remains on
    // the target.
    setField(common::FieldFocusDistanceLayer, qvtl::QvID::Null());
    // The film gate the imported lens is given for: the focal length and the aperture read
    // against it.
    setField(common::FieldCameraLayerHorizontalFilmSize, imported->HorizontalFilmSize());
    setField(common::FieldCameraLayerVerticalFilmSize, imported->VerticalFilmSize());
    // Parent and auto-orientation are both cleared, so that neither adds to the imported
    // transform.
    common::CommonModel::Push(self, new common::SetParentLayerCmd(self, target, nullptr, nullptr));
    setField(common::FieldLayerAlignment, ledra::AutoOrient(ledra::AutoOrient_None));
    // The cast fixes the type held by the boost::any to int, whatever type the frame getters
    // return.
    setField(common::FieldLayerStart, static_cast<int>(imported->StartFrame()));
    setField(common::FieldLayerEnd, static_cast<int>(imported->EndFrame()));

    const ledra::PropertyManager& from = *imported->Properties();
    ledra::PropertyManager& to = *target->Properties();
    // The imported layer's names drive the loop; properties that exist only on the target are not
    // visited.
    for (const std::string& name : from.PropertyNames()) {
        if (from.IsStatic(name)) {
            common::CommonModel::Push(self,
                                      new common::SetPropertyCmd(self, common::TypeCameraLayer, object, name, QString(),
                                                                 from.StaticValue(name), to.StaticValue(name),
                                                                 nullptr));
            continue;
        }
        from.KeyFrames(name).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
            // Key frames are matched by time. If the import has keys at 0 and 10 and the target
            // has one at 0, the key at 0 gets a new value and a key is inserted at 10.
            if (const auto existing = to.KeyFrames(name).At(keyFrame->Time())) {
                // The target's key keeps its interpolation; only its value changes.
                common::CommonModel::Push(
                    self,
                    new common::SetKeyFrameDataCmd(self, nullptr, common::TypeCameraLayer, object, name, existing->ID(),
                                                   common::SetKeyFrameDataCmd::FieldValue,
                                                   boost::any(keyFrame->Value()), boost::any(existing->Value())));
                // Leaves only the lambda for this key frame; ForEach goes on with the next one.
                return;
            }
            // A new key has no interpolation of its own to keep, so it takes over the imported
            // temporal type along with time and value.
            common::CommonModel::Push(
                self,
                new common::InsertKeyFrameCmd(
                    self, common::TypeCameraLayer, object, name,
                    ledra::KeyFrame::Create(keyFrame->Time(), keyFrame->Value(), keyFrame->TemporalType()), nullptr,
                    false));
        });
    }
}

} // namespace kesp::ui::composition::CompositionTools
