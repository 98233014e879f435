#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class Project;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// One property of one object: the object's kind and handle (shared with the caller) and the
/// property's name. Every query looks the object's property manager up afresh, so a reference
/// stays valid when the object's manager is replaced; the references it returns stay valid only
/// as long as that manager holds the property. Build references only for properties that exist.
class PropertyReference {
public:
    PropertyReference(const std::shared_ptr<kesp::ledra::Project>& project, DataType kind, const boost::any& object,
                      std::string property);

    bool CanAnimate() const;
    bool IsStatic() const;
    /// A copy: the property manager makes the range on request.
    kesp::ledra::PropertyValueRange Range() const;
    const kesp::ledra::PropertyValue& DefaultValue() const;
    const kesp::ledra::PropertyValue& StaticValue() const;
    /// The value at a frame (owner-local time), with the project's linear-colour setting; without
    /// the project (gone or never given) colours mix as stored.
    kesp::ledra::PropertyValue ValueAtTime(int frame) const;
    kesp::ledra::KeyFrameList& KeyFrames() const;
    /// The key frames in the order the list visits them.
    std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> KeyFrameVector() const;

    // Changes. Each changes the data model, then posts its message(s) to `model` (which must be
    // given) before it returns. Every message carries the owning object's kind, identifier and
    // handle; for a key frame field the property's KeyFrameFieldChangeMsg comes first, then the
    // key frame's own FieldChangeMsg (kind 2300).

    /// Posts a PropertyChangeMsg.
    void SetStaticValue(const kesp::ledra::PropertyValue& value, CommonModel& model) const;
    /// Posts an InsertKeyFrameMsg.
    void InsertKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, CommonModel& model) const;
    /// Posts a RemoveKeyFrameMsg.
    void RemoveKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, CommonModel& model) const;
    /// Nothing happens when the key frame already sits at `time`; else posts a MoveKeyFrameMsg.
    void MoveKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, int time, CommonModel& model) const;
    /// Nothing happens when the value equals the key frame's by ValuesEqual (field 4001).
    void SetKeyFrameValue(const kesp::ledra::KeyFramePtr& keyFrame, const kesp::ledra::PropertyValue& value,
                          CommonModel& model) const;
    /// Nothing happens for the type the key frame has (field 4004).
    void SetTemporalType(const kesp::ledra::KeyFramePtr& keyFrame, kesp::ledra::KeyFrame::KeyFrameTemporalType type,
                         CommonModel& model) const;
    /// Nothing happens when both components are nearly equal to the current ones (field 4002).
    void SetTemporalIncomingControlPoint(const kesp::ledra::KeyFramePtr& keyFrame,
                                         const kesp::ledra::KeyFrame::TemporalControlPoint& point,
                                         CommonModel& model) const;
    /// The same for the outgoing handle (field 4003).
    void SetTemporalOutgoingControlPoint(const kesp::ledra::KeyFramePtr& keyFrame,
                                         const kesp::ledra::KeyFrame::TemporalControlPoint& point,
                                         CommonModel& model) const;

    /// Why the owning object is told of a change.
    enum ChangeReason : int { ReasonFirstRun = 0, ReasonUndo = 1, ReasonRedo = 2 };
    /// Tells an effect instance (kind 1902) that one of its properties changed. Transitions (1205)
    /// and clips (1206) are checked for their handle but have no change hook in the data model;
    /// other kinds are not told. boost::bad_any_cast when the handle is not the kind's class.
    void NotifyObjectOfChange(int reason) const;

    /// Equality of two property values: the same alternative, then floats and doubles exactly
    /// (two NaNs differ), 3D scales within 1e-12 relative, points, vectors, orientations and
    /// matrices per component by NearlyEqual, everything else by its own operator.
    static bool ValuesEqual(const kesp::ledra::PropertyValue& a, const kesp::ledra::PropertyValue& b);

    std::weak_ptr<kesp::ledra::Project> project;
    DataType kind;
    boost::any object;
    std::string property;

private:
    std::shared_ptr<kesp::ledra::PropertyManager> Manager() const;
};

} // namespace kesp::ui::common
