#pragma once

#include "commands/KeyFrameNeighbours.h"
#include "common/CommonModelCmd.h"
#include "common/PropertyReference.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace kesp::ui::common {

/// Inserts one key frame. With `updateNeighbours` the key frame gets the handles of its place
/// and the neighbours' facing handles follow (undo restores all three). A key frame of a mask's
/// "motionPath" carries key frames of every path point along (child commands).
/// std::logic_error "property does not exist" when the object lacks the property.
class InsertKeyFrameCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertKeyFrameCmd)

public:
    /// `previousSubstitute` and `nextSubstitute`, when given, stand in for the neighbours when
    /// their new handles are computed.
    InsertKeyFrameCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                      const std::string& key, const ledra::KeyFramePtr& keyFrame, QUndoCommand* parent,
                      bool updateNeighbours, const ledra::KeyFramePtr& previousSubstitute = nullptr,
                      const ledra::KeyFramePtr& nextSubstitute = nullptr);
    ~InsertKeyFrameCmd() override;

    const ledra::KeyFramePtr& KeyFrame() const { return m_keyFrame; }
    void OnRedo() override;
    void OnUndo() override;

private:
    using ControlPoint = ledra::KeyFrame::TemporalControlPoint;

    PropertyReference m_reference;
    bool m_updateNeighbours;
    ledra::KeyFramePtr m_keyFrame;
    ControlPoint m_incomingBefore{};
    ControlPoint m_outgoingBefore{};
    ControlPoint m_incomingAfter{};
    ControlPoint m_outgoingAfter{};
    KeyFrameNeighbours m_neighbours;
};

/// The object's property manager; std::logic_error "property does not exist" when it lacks the key.
std::shared_ptr<ledra::PropertyManager> CheckedPropertyManager(int kind, const boost::any& object,
                                                               const std::string& key);

} // namespace kesp::ui::common
