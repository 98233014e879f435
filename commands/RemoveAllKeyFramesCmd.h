#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ui::common {

class TimelineModel;
struct PropertyRowTarget;
class TreeItem;

/// Removes every key frame of one property in one step, made of child commands only: the path
/// points' static values (a mask's "motionPath"), the property's static value (by mode), then one
/// RemoveKeyFrameCmd per key frame. Undo puts the key frames back, then the static values.
class RemoveAllKeyFramesCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveAllKeyFramesCmd)

public:
    /// What becomes of the static value.
    enum Mode : int {
        KeepStaticValue = 0,
        ValueAtTime = 1,
        DefaultValue = 2,
    };

    /// An empty command for Build.
    RemoveAllKeyFramesCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent);
    /// The property of a property row, its static value reset to the default (mode 2, time 0).
    /// std::logic_error "property row not found" when the model does not hold the row's object.
    RemoveAllKeyFramesCmd(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                          QUndoCommand* parent);
    ~RemoveAllKeyFramesCmd() override;

    /// Fills `command` (whose model the children use) with the children and names it "Remove All
    /// Keyframes". `time` is in the object's milliseconds (mode 1). std::logic_error "property
    /// does not exist" when the object lacks the property.
    static void Build(CommonModelCmd* command, int kind, const boost::any& object, const std::string& key, int mode,
                      int time);

private:
    RemoveAllKeyFramesCmd(const std::shared_ptr<CommonModel>& model, const PropertyRowTarget& target,
                          QUndoCommand* parent);
};

} // namespace kesp::ui::common
