#pragma once

#include "common/CommonModelCmd.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ui::common {

class TimelineModel;
struct PropertyRowTarget;

/// Writes one field of one key frame (PropertyEditing::SetKeyFrameField); each redo names the
/// entry after the field ("Set Keyframe Value"), undo writes the old value back.
class SetKeyFrameDataCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetKeyFrameDataCmd)

public:
    /// The value field of a key frame; the key frame value of 4001 is a PropertyValue.
    static constexpr int FieldValue = 4001;

    /// Builds and validates: std::logic_error "property does not exist" or "keyframe does not exist".
    SetKeyFrameDataCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, int kind,
                       const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId, int field,
                       const boost::any& newValue, const boost::any& oldValue);
    /// The key frame's value, its property found through the model's key-frame cache.
    /// std::logic_error "keyframe does not exist" when the model does not hold the key frame.
    SetKeyFrameDataCmd(const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& keyFrameId,
                       const boost::any& newValue, const boost::any& oldValue);
    ~SetKeyFrameDataCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    SetKeyFrameDataCmd(const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& keyFrameId,
                       const boost::any& newValue, const boost::any& oldValue, const PropertyRowTarget& owner);
    void Validate();

    int m_kind = 1000;
    boost::any m_object;
    std::string m_key;
    qvtl::QvID m_keyFrameId;
    int m_field = FieldValue;
    boost::any m_newValue;
    boost::any m_oldValue;
};

} // namespace kesp::ui::common
