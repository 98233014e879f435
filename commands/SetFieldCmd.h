#pragma once

#include "common/CommonModelCmd.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>

namespace kesp::ui::common {

/// Changes one field of any project object (a name, a flag, a frame, an enumeration, a
/// reference) through DataUtilities::GetField and SetField; each redo and undo posts one
/// FieldChangeMsg. Named "SetData" until it first runs, then after the field ("Set Layer Name").
/// Setting a light layer's type to Ambient or Point clears its auto-orientation, and to
/// Directional turns "None" into "Towards Target Position", in the same undo step (a child).
class SetFieldCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetFieldCmd)

public:
    /// The light type of a light layer and the auto-orientation of a layer.
    static constexpr int FieldLightType = 3301;
    static constexpr int FieldAutoOrientation = 3011;

    /// An empty `oldValue` reads the field's current value now. Throws what GetField throws
    /// (std::invalid_argument "Unknown object type or field", boost::bad_any_cast) and
    /// boost::bad_any_cast for a light type that is not an int or a light type.
    SetFieldCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object, int field,
                const boost::any& newValue, const boost::any& oldValue, QUndoCommand* parent);
    ~SetFieldCmd() override;

    int Kind() const { return m_kind; }
    int Field() const { return m_field; }
    const qvtl::QvID& ObjectID() const { return m_objectId; }
    const boost::any& NewValue() const { return m_newValue; }
    const boost::any& OldValue() const { return m_oldValue; }

    void OnRedo() override;
    void OnUndo() override;

private:
    void ApplyLightTypeRule();
    void Post();
    /// Whether the change's rendered frames are dirtied here (not by a command above).
    bool DirtiesFrames() const;

    int m_kind;
    qvtl::QvID m_objectId;
    boost::any m_object;
    int m_field;
    boost::any m_newValue;
    boost::any m_oldValue;
    /// Built under a command that dirties the frames of its whole edit.
    bool m_covered = false;
};

} // namespace kesp::ui::common
