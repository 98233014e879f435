#pragma once

#include <QActionGroup>

#include <memory>
#include <vector>

namespace kesp::ledra {
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The motion-blur switch of the selected visual clips of the editing sequence: checked only
/// when every selected clip has motion blur on. Toggling it emits SignalSetMotionBlur with the
/// new state; the group changes no clip.
class ObjectOptionsActionGroup : public QActionGroup {
    Q_OBJECT

public:
    ObjectOptionsActionGroup();
    ~ObjectOptionsActionGroup() override;

    /// Reads the selected visual clips of an editing-sequence model; true when there is one.
    bool Update(const std::shared_ptr<CommonModel>& model);
    /// The same for visual clips already looked up.
    bool UpdateFromVisualClips(const std::vector<std::shared_ptr<ledra::VisualObject>>& clips);

signals:
    void SignalSetMotionBlur(bool motionBlur);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
