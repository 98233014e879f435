#pragma once

#include "commands/KeyFrameNeighbours.h"
#include "common/CommonModelCmd.h"
#include "common/PropertyReference.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace kesp::ui::common {

/// Removes one key frame. With `updateNeighbours` the neighbours' facing handles join as if the
/// key frame were gone (undo restores them). Removing a mask's "motionPath" key frame removes the
/// path points' key frames at that time too (child commands). std::logic_error "property does
/// not exist" or "keyframe does not exist" when the property or the key frame is missing.
class RemoveKeyFrameCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveKeyFrameCmd)

public:
    RemoveKeyFrameCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                      const std::string& key, const ledra::KeyFramePtr& keyFrame, QUndoCommand* parent,
                      bool updateNeighbours, const ledra::KeyFramePtr& previousSubstitute = nullptr,
                      const ledra::KeyFramePtr& nextSubstitute = nullptr);
    ~RemoveKeyFrameCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    PropertyReference m_reference;
    bool m_updateNeighbours;
    ledra::KeyFramePtr m_keyFrame;
    KeyFrameNeighbours m_neighbours;
};

} // namespace kesp::ui::common
