/*
 * Writes a key frame field through PropertyEditing, with the target held as kind, object, key and
 * key frame ID. One constructor takes that target from the caller; the other finds it from the ID
 * through KeyFrameOwner and then joins the first, so both pass the same existence check.
 */
#include "commands/SetKeyFrameDataCmd.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/PropertyEditing.h"
#include "commands/PropertyRowTarget.h"
#include "commands/ValidatedParent.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Tests the property first and then its key frame list, so a missing property is reported before a
// missing key frame.
void CheckKeyFrameData(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId)
{
    if (!CheckedPropertyManager(kind, object, key)->KeyFrames(key).Exists(keyFrameId))
        throw std::logic_error("keyframe does not exist");
}

// Finds the property that owns a key frame, starting from the ID alone. An ID unknown to the model
// raises std::out_of_range, which is swallowed so that the null pointer leads to the same
// std::logic_error as a failed Resolve.
PropertyRowTarget KeyFrameOwner(const TimelineModel& model, const qvtl::QvID& keyFrameId)
{
    ledra::KeyFramePtr keyFrame;
    try {
        keyFrame = boost::any_cast<ledra::KeyFramePtr>(model.Object(keyFrameId, TypeKeyFrame));
    } catch (const std::out_of_range&) {
    }
    PropertyRowTarget target;
    if (!keyFrame || !PropertyRowTarget::Resolve(model, model.FindKeyFrameEntry(keyFrame), target))
        throw std::logic_error("keyframe does not exist");
    // The model's answer is checked against the property's own key frame list before it is used.
    CheckKeyFrameData(target.kind, target.object, target.key, keyFrameId);
    return target;
}

} // namespace

// The old value is stored as given; unlike in SetFieldCmd, an empty one is not replaced by the
// current value, so the caller must pass what undo should write.
SetKeyFrameDataCmd::SetKeyFrameDataCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, int kind,
                                       const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                                       int field, const boost::any& newValue, const boost::any& oldValue)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { CheckKeyFrameData(kind, object, key, keyFrameId); }))
    , m_kind(kind)
    , m_object(object)
    , m_key(key)
    , m_keyFrameId(keyFrameId)
    , m_field(field)
    , m_newValue(newValue)
    , m_oldValue(oldValue)
{
    Validate();
}

// KeyFrameOwner runs once here and its result goes to the private constructor, which needs the
// kind, object and key from the same lookup. The model is dereferenced and must not be null.
SetKeyFrameDataCmd::SetKeyFrameDataCmd(const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& keyFrameId,
                                       const boost::any& newValue, const boost::any& oldValue)
    : SetKeyFrameDataCmd(model, keyFrameId, newValue, oldValue, KeyFrameOwner(*model, keyFrameId))
{
}

SetKeyFrameDataCmd::SetKeyFrameDataCmd(const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& keyFrameId,
                                       const boost::any& newValue, const boost::any& oldValue,
                                       const PropertyRowTarget& owner)
    : SetKeyFrameDataCmd(model, nullptr, owner.kind, owner.object, owner.key, keyFrameId, FieldValue, newValue,
                         oldValue)
{
}

SetKeyFrameDataCmd::~SetKeyFrameDataCmd() = default;

// Sets the text shown until the first redo replaces it; the checks have already run in the base
// initializer.
void SetKeyFrameDataCmd::Validate() { setText(tr("Set Keyframe Data")); }

void SetKeyFrameDataCmd::OnRedo()
{
    setText(PropertyEditing::SetKeyFrameField(m_kind, m_object, m_key, m_keyFrameId, m_field, m_newValue, model.get()));
}

void SetKeyFrameDataCmd::OnUndo()
{
    PropertyEditing::SetKeyFrameField(m_kind, m_object, m_key, m_keyFrameId, m_field, m_oldValue, model.get());
}

} // namespace kesp::ui::common
