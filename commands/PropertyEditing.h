#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <string>

namespace kesp::ui::common {

class CommonModel;

/// Changes of one property named by (kind, object, key). Each changes the data model first and
/// then, when `model` is not null, posts its message(s) before it returns; a null model changes
/// the data model silently.
namespace PropertyEditing {

/// PropertyManager::SetStaticValue, then a PropertyChangeMsg.
void SetStaticValueAndNotify(int kind, const boost::any& object, const std::string& key,
                             const ledra::PropertyValue& value, CommonModel* model);
/// KeyFrameList::Add, then an InsertKeyFrameMsg.
void AddKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key,
                          const ledra::KeyFramePtr& keyFrame, CommonModel* model);
/// KeyFrameList::Remove, then a RemoveKeyFrameMsg.
void RemoveKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key,
                             const ledra::KeyFramePtr& keyFrame, CommonModel* model);
/// KeyFrameList::Move, then a MoveKeyFrameMsg and the key frame's FieldChangeMsg (field 4000).
void MoveKeyFrameAndNotify(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                           int time, CommonModel* model);
/// Writes one key frame field (4001 value, 4002/4003 temporal handles with their influence
/// recomputed, 4004 temporal type; other fields change nothing), then posts a
/// KeyFrameFieldChangeMsg. Returns the undo text "Set Keyframe <field>". boost::bad_any_cast,
/// with nothing changed or posted, when the value is not of the field's type.
QString SetKeyFrameField(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                         int field, const boost::any& value, CommonModel* model);

} // namespace PropertyEditing

} // namespace kesp::ui::common
