#include "commands/PropertyEditing.h"

#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::common::PropertyEditing {

namespace {

std::shared_ptr<ledra::PropertyManager> ManagerOf(int kind, const boost::any& object)
{
    std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    if (!manager)
        throw std::invalid_argument("Unknown object type");
    return manager;
}

template <class Msg>
void Fill(Msg& message, int kind, const boost::any& object)
{
    message.type = kind;
    message.id = DataUtilities::ObjectID(kind, object);
    message.object = object;
}

template <class Msg>
void PostKeyFrameMessage(int kind, const boost::any& object, const std::string& key, const ledra::KeyFramePtr& keyFrame,
                         CommonModel& model)
{
    Msg message;
    Fill(message, kind, object);
    message.property = key;
    message.keyFrame = keyFrame;
    model.Notify(message);
}

} // namespace

void SetStaticValueAndNotify(int kind, const boost::any& object, const std::string& key,
                             const ledra::PropertyValue& value, CommonModel* model)
{
    ManagerOf(kind, object)->SetStaticValue(key, value);
    if (!model)
        return;
    PropertyChangeMsg message;
    Fill(message, kind, object);
    message.property = key;
    model->Notify(message);
    FrameDirtying::ObjectChanged(model, kind, object);
}

void AddKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key,
                          const ledra::KeyFramePtr& keyFrame, CommonModel* model)
{
    ManagerOf(kind, object)->KeyFrames(key).Add(keyFrame);
    if (!model)
        return;
    PostKeyFrameMessage<InsertKeyFrameMsg>(kind, object, key, keyFrame, *model);
    FrameDirtying::ObjectChanged(model, kind, object);
}

void RemoveKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key,
                             const ledra::KeyFramePtr& keyFrame, CommonModel* model)
{
    ManagerOf(kind, object)->KeyFrames(key).Remove(keyFrame->ID());
    if (!model)
        return;
    PostKeyFrameMessage<RemoveKeyFrameMsg>(kind, object, key, keyFrame, *model);
    FrameDirtying::ObjectChanged(model, kind, object);
}

void MoveKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                           int time, CommonModel* model)
{
    ledra::KeyFrameList& list = ManagerOf(kind, object)->KeyFrames(key);
    list.Move(keyFrameId, time);
    if (!model)
        return;
    const ledra::KeyFramePtr keyFrame = list.GetByID(keyFrameId);
    PostKeyFrameMessage<MoveKeyFrameMsg>(kind, object, key, keyFrame, *model);
    FieldChangeMsg moved;
    moved.type = TypeKeyFrame;
    moved.id = keyFrameId;
    moved.object = keyFrame;
    moved.field = 4000;
    model->Notify(moved);
    FrameDirtying::ObjectChanged(model, kind, object);
}

QString SetKeyFrameField(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                         int field, const boost::any& value, CommonModel* model)
{
    using Point = ledra::KeyFrame::TemporalControlPoint;
    const ledra::KeyFrameList& list = ManagerOf(kind, object)->KeyFrames(key);
    const ledra::KeyFramePtr keyFrame = list.GetByID(keyFrameId);
    if (!keyFrame)
        throw std::logic_error("keyframe does not exist");
    QString fieldName;
    switch (field) {
    case 4001:
        keyFrame->SetValue(boost::any_cast<const ledra::PropertyValue&>(value));
        fieldName = QCoreApplication::translate("PropertyEditing", "Value");
        break;
    case 4002: {
        const Point point = boost::any_cast<Point>(value);
        keyFrame->SetTemporalIncomingControlPoint(point);
        ledra::KeyFramePtr previous, next;
        list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
        keyFrame->SetTemporalIncomingInfluence(ledra::KeyFrameHelper::CalculateTemporalInfluence(
            previous, keyFrame->Time(), keyFrame->TemporalIncomingInfluence(), point));
        fieldName = QCoreApplication::translate("PropertyEditing", "Incoming Control Point");
        break;
    }
    case 4003: {
        const Point point = boost::any_cast<Point>(value);
        keyFrame->SetTemporalOutgoingControlPoint(point);
        ledra::KeyFramePtr previous, next;
        list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
        keyFrame->SetTemporalOutgoingInfluence(ledra::KeyFrameHelper::CalculateTemporalInfluence(
            next, keyFrame->Time(), keyFrame->TemporalOutgoingInfluence(), point));
        fieldName = QCoreApplication::translate("PropertyEditing", "Outgoing Control Point");
        break;
    }
    case 4004:
        keyFrame->SetTemporalType(boost::any_cast<ledra::KeyFrame::KeyFrameTemporalType>(value));
        fieldName = QCoreApplication::translate("PropertyEditing", "Type");
        break;
    default: break;
    }
    if (model) {
        KeyFrameFieldChangeMsg message;
        Fill(message, kind, object);
        message.property = key;
        message.keyframeId = keyFrameId;
        message.field = field;
        model->Notify(message);
        if (!fieldName.isEmpty())
            FrameDirtying::ObjectChanged(model, kind, object);
    }
    return QCoreApplication::translate("PropertyEditing", "Set Keyframe %2").arg(fieldName);
}

} // namespace kesp::ui::common::PropertyEditing
