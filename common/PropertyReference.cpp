/*
 * Reads and changes one property of one object, and reports each change to the model it is given.
 * Queries, static values and changes to the key frame list go through Manager(), which finds the
 * property manager from kind and handle; value, type and control point changes act on the key
 * frame itself. The setters change the data first and then send messages, which the helpers in
 * this file fill from the reference. They do not call NotifyObjectOfChange, so telling an effect
 * instance is a separate step for the caller.
 */
#include "common/PropertyReference.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/NearlyEqual.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/Transition.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

bool NearlyEqualPoints(const kesp::ledra::KeyFrame::TemporalControlPoint& a,
                       const kesp::ledra::KeyFrame::TemporalControlPoint& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

} // namespace

PropertyReference::PropertyReference(const std::shared_ptr<kesp::ledra::Project>& project_, DataType kind_,
                                     const boost::any& object_, std::string property_)
    : project(project_)
    , kind(kind_)
    , object(object_)
    , property(std::move(property_))
{
}

// Every query and list change passes through here, so an object without a property manager ends in
// std::invalid_argument before any data is touched or message sent.
std::shared_ptr<kesp::ledra::PropertyManager> PropertyReference::Manager() const
{
    std::shared_ptr<kesp::ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    if (!manager)
        throw std::invalid_argument("Unknown object type");
    return manager;
}

bool PropertyReference::CanAnimate() const { return Manager()->CanAnimate(property); }

bool PropertyReference::IsStatic() const { return Manager()->IsStatic(property); }

kesp::ledra::PropertyValueRange PropertyReference::Range() const { return Manager()->Range(property); }

const kesp::ledra::PropertyValue& PropertyReference::DefaultValue() const { return Manager()->DefaultValue(property); }

const kesp::ledra::PropertyValue& PropertyReference::StaticValue() const { return Manager()->StaticValue(property); }

kesp::ledra::PropertyValue PropertyReference::ValueAtTime(int frame) const
{
    // The project is held weakly, so it is locked once and the shared pointer keeps it alive while
    // its settings are read.
    const std::shared_ptr<kesp::ledra::Project> locked = project.lock();
    const bool linearColor = locked && locked->Settings().UseLinearColor();
    return Manager()->ValueAtTime(property, linearColor, frame);
}

kesp::ledra::KeyFrameList& PropertyReference::KeyFrames() const { return Manager()->KeyFrames(property); }

std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> PropertyReference::KeyFrameVector() const
{
    const kesp::ledra::KeyFrameList& list = KeyFrames();
    // The result is a snapshot of shared pointers: later inserts or removals do not change it, and
    // the key frames in it stay alive.
    std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> keyFrames;
    keyFrames.reserve(static_cast<std::size_t>(list.Count()));
    list.ForEach([&keyFrames](const kesp::ledra::KeyFramePtr& keyFrame) { keyFrames.push_back(keyFrame); });
    return keyFrames;
}

// Msg can be any message with type, id and object members. The identifier is worked out from the
// handle here, so a message cannot carry the id of one object and the handle of another.
template <class Msg>
static void FillObject(Msg& message, const PropertyReference& reference)
{
    message.type = reference.kind;
    message.id = DataUtilities::ObjectID(reference.kind, reference.object);
    message.object = reference.object;
}

// Msg has to be named by the caller because it cannot be deduced from the arguments; it needs the
// members FillObject writes plus property and keyFrame.
template <class Msg>
static void PostKeyFrameMessage(const PropertyReference& reference, const kesp::ledra::KeyFramePtr& keyFrame,
                                CommonModel& model)
{
    Msg message;
    FillObject(message, reference);
    message.property = reference.property;
    message.keyFrame = keyFrame;
    model.Notify(message);
}

/// The property's KeyFrameFieldChangeMsg, then the key frame's own FieldChangeMsg.
static void PostKeyFrameFieldChange(const PropertyReference& reference, const kesp::ledra::KeyFramePtr& keyFrame,
                                    int field, CommonModel& model)
{
    // The owner goes into type, id and object here; the key frame is named only by its identifier.
    KeyFrameFieldChangeMsg onProperty;
    FillObject(onProperty, reference);
    onProperty.property = reference.property;
    onProperty.keyframeId = keyFrame->ID();
    onProperty.field = field;
    model.Notify(onProperty);

    // Here type, id and object stand for the key frame itself, and nothing leads back to the
    // property or its owner.
    FieldChangeMsg onKeyFrame;
    onKeyFrame.type = TypeKeyFrame;
    onKeyFrame.id = keyFrame->ID();
    onKeyFrame.object = keyFrame;
    onKeyFrame.field = field;
    model.Notify(onKeyFrame);
}

void PropertyReference::SetStaticValue(const kesp::ledra::PropertyValue& value, CommonModel& model) const
{
    // There is no comparison with the old value, unlike in SetKeyFrameValue: setting the same
    // value again sends another message.
    Manager()->SetStaticValue(property, value);
    PropertyChangeMsg message;
    FillObject(message, *this);
    message.property = property;
    model.Notify(message);
}

void PropertyReference::InsertKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, CommonModel& model) const
{
    KeyFrames().Add(keyFrame);
    PostKeyFrameMessage<InsertKeyFrameMsg>(*this, keyFrame, model);
}

void PropertyReference::RemoveKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, CommonModel& model) const
{
    // Removal goes by identifier, while the message still carries the handle, so receivers can
    // reach a key frame that has left the list.
    KeyFrames().Remove(keyFrame->ID());
    PostKeyFrameMessage<RemoveKeyFrameMsg>(*this, keyFrame, model);
}

void PropertyReference::MoveKeyFrame(const kesp::ledra::KeyFramePtr& keyFrame, int time, CommonModel& model) const
{
    if (keyFrame->Time() == time)
        return;
    // The list does the move by identifier. The old time is not passed to the message, so a caller
    // that wants to undo the move has to keep it beforehand.
    KeyFrames().Move(keyFrame->ID(), time);
    PostKeyFrameMessage<MoveKeyFrameMsg>(*this, keyFrame, model);
}

void PropertyReference::SetKeyFrameValue(const kesp::ledra::KeyFramePtr& keyFrame,
                                         const kesp::ledra::PropertyValue& value, CommonModel& model) const
{
    // The key frame is changed directly, with no look-up in the property's list; the caller must
    // pass one that belongs to this property, or the messages name the wrong owner. The same holds
    // for the three setters below.
    if (ValuesEqual(keyFrame->Value(), value))
        return;
    keyFrame->SetValue(value);
    PostKeyFrameFieldChange(*this, keyFrame, 4001, model);
}

void PropertyReference::SetTemporalType(const kesp::ledra::KeyFramePtr& keyFrame,
                                        kesp::ledra::KeyFrame::KeyFrameTemporalType type, CommonModel& model) const
{
    if (keyFrame->TemporalType() == type)
        return;
    keyFrame->SetTemporalType(type);
    PostKeyFrameFieldChange(*this, keyFrame, 4004, model);
}

void PropertyReference::SetTemporalIncomingControlPoint(const kesp::ledra::KeyFramePtr& keyFrame,
                                                        const kesp::ledra::KeyFrame::TemporalControlPoint& point,
                                                        CommonModel& model) const
{
    if (NearlyEqualPoints(keyFrame->TemporalIncomingControlPoint(), point))
        return;
    keyFrame->SetTemporalIncomingControlPoint(point);
    PostKeyFrameFieldChange(*this, keyFrame, 4002, model);
}

void PropertyReference::SetTemporalOutgoingControlPoint(const kesp::ledra::KeyFramePtr& keyFrame,
                                                        const kesp::ledra::KeyFrame::TemporalControlPoint& point,
                                                        CommonModel& model) const
{
    if (NearlyEqualPoints(keyFrame->TemporalOutgoingControlPoint(), point))
        return;
    keyFrame->SetTemporalOutgoingControlPoint(point);
    PostKeyFrameFieldChange(*this, keyFrame, 4003, model);
}

void PropertyReference::NotifyObjectOfChange(int reason) const
{
    switch (kind) {
    case TypeAnyEffect: {
        // The cast copies the shared pointer and throws by itself on another type; the test below
        // adds the case of the right type holding null.
        const auto effect = boost::any_cast<std::shared_ptr<kesp::ledra::EffectInstance>>(object);
        if (!effect)
            throw boost::bad_any_cast();
        effect->PropertyChanged(property, reason);
        break;
    }
    case TypeTransition:
        // The data model's transitions keep no change hook; only the handle is checked.
        if (!boost::any_cast<std::shared_ptr<kesp::ledra::Transition>>(object))
            throw boost::bad_any_cast();
        break;
    case TypeSequenceObject:
        // Template clips would forward the change to their composite shot's template, which the
        // data model does not describe yet; only the handle is checked.
        if (!boost::any_cast<std::shared_ptr<kesp::ledra::AbstractSequenceObject>>(object))
            throw boost::bad_any_cast();
        break;
    // Kinds without a case return silently, whatever their handle holds.
    default: break;
    }
}

bool PropertyReference::ValuesEqual(const kesp::ledra::PropertyValue& a, const kesp::ledra::PropertyValue& b)
{
    // The data model's equality follows the same rule (exact floats, tolerant components).
    return kesp::ledra::PropertyValuesEqual(a, b);
}

} // namespace kesp::ui::common
