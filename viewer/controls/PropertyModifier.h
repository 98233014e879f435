#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvVector.h"

#include <QString>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::glarn {
class GlarnCamera;
class GlarnCanvas;
} // namespace kesp::glarn

namespace kesp::ledra {
class AudioVideoSettings;
class CameraLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class AbstractObjectAnimation;
class ControlManager;
class TimelineObject;
class TimelineProxy;

/// One animatable property of one object that an on-canvas drag writes into: each write is a
/// merged property command, so a whole drag is one undo entry. A modifier whose object the model
/// does not know (an empty holder) writes nothing. GUI thread.
class PropertyModifier {
public:
    static std::shared_ptr<PropertyModifier> Create(const char* propertyName, const QString& label,
                                                    const boost::any& object, int kind,
                                                    const std::shared_ptr<common::CommonModel>& model);
    /// Looks the object up in the proxy's model; an unknown identifier gives an empty holder.
    static std::shared_ptr<PropertyModifier> CreateForObject(const char* propertyName, const QString& label,
                                                             const qvtl::QvID& objectId, int kind,
                                                             const std::shared_ptr<TimelineProxy>& proxy);
    ~PropertyModifier();

    /// Pushes a merged property command (merge identifier 7, undo text "Set <kind> <label>")
    /// with the value at the modifier's frame.
    void SetValue(const ledra::PropertyValue& value);
    /// The property's value at a time of the object's own (milliseconds); an empty variant for
    /// an empty holder.
    ledra::PropertyValue ValueAtTime(int frame) const;

    /// Records, for every selected control's modifier of that property (one per object), its
    /// value at `time` (milliseconds of the object's own time) as the start value and `time` as
    /// the start time at which every command of the drag writes.
    static void BeginEdit(const char* propertyName, int time, const std::shared_ptr<ControlManager>& manager);
    /// Adds one drag step (the movement since the previous mouse event) to the property of every
    /// selected object, one write per object: `delta2D` to (x, y) of the objects that are not 3D
    /// (a 3D point value keeps its z), `delta3D` to the point of the 3D objects. The values are
    /// read at `time`. Values of other types raise boost::bad_get.
    static void ApplyDelta(const char* propertyName, const qvtl::matl::QvVector<2, float>& delta2D,
                           const qvtl::matl::QvVector<3, float>& delta3D, int time,
                           const std::shared_ptr<ControlManager>& manager);
    /// The same with the steps as plain arrays.
    static void ApplyDelta(const char* propertyName, const float planar[2], const float spatial[3], int time,
                           const std::shared_ptr<ControlManager>& manager)
    {
        ApplyDelta(propertyName, qvtl::matl::QvVector<2, float>{planar[0], planar[1]},
                   qvtl::matl::QvVector<3, float>{spatial[0], spatial[1], spatial[2]}, time, manager);
    }

    const std::string& PropertyName() const;
    const QString& Label() const;
    int Kind() const;
    const boost::any& ObjectHolder() const;
    const ledra::PropertyValue& StartValue() const;
    int Frame() const;
    void SetStart(const ledra::PropertyValue& value, int frame);
    const std::shared_ptr<common::CommonModel>& Model() const;

private:
    PropertyModifier();
    struct Private;
    std::unique_ptr<Private> d;
};

/// The adapter through which controls read the object's geometry, chosen by the object's kind
/// and the proxy's type; null for kinds without one. Raises boost::bad_get when the object is
/// not of the kind's type and boost::bad_any_cast when a looked-up object is not.
std::shared_ptr<AbstractObjectAnimation> CreateObjectAnimation(const std::shared_ptr<TimelineObject>& object,
                                                               const std::shared_ptr<TimelineProxy>& proxy);

/// The camera of a camera layer at a frame of the settings' timeline, or the default camera of
/// the settings' size without one.
std::shared_ptr<glarn::GlarnCamera> CameraForLayer(const std::shared_ptr<ledra::Project>& project,
                                                   const ledra::AudioVideoSettings& settings, int frame,
                                                   const std::shared_ptr<ledra::CameraLayer>& cameraLayer);

/// From a camera's eye space (or, without a camera, the timeline's flat space) to the view's
/// device pixels (x right, y up, depth 0..1): view part x canvas part x projection, in float.
qvtl::matl::QvMatrix4_32f ClipEyeMatrix(const ledra::AudioVideoSettings& settings,
                                        const ledra::PanelRenderState::State& viewState,
                                        const std::shared_ptr<glarn::GlarnCanvas>& canvas,
                                        const std::shared_ptr<glarn::GlarnCamera>& camera, const int viewSize[2],
                                        int timelineWidth, int timelineHeight, double timelinePixelAspect,
                                        double devicePixelRatio);

} // namespace kesp::ui::viewer
