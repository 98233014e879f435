/*
 * Reads the motion-blur state of the selected clips into one checkable action and passes a user's
 * toggle on as a signal. `Update` looks the clips up and hands them to `UpdateFromVisualClips`; a
 * null model counts as an empty selection.
 */
#include "widgets/ObjectOptionsActionGroup.h"

#include "common/CommonModel.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "widgets/SelectionObjects.h"

#include <QPointer>

namespace kesp::ui::common {

struct ObjectOptionsActionGroup::Private {
    QPointer<QAction> motionBlur;
};

ObjectOptionsActionGroup::ObjectOptionsActionGroup()
    : QActionGroup(nullptr)
    , d(std::make_unique<Private>())
{
    setExclusive(false);
    d->motionBlur = addAction(tr("Motion Blur"));
    d->motionBlur->setCheckable(true);
    // `triggered` does not fire on `setChecked`, so an update of the check mark never looks like a
    // user's toggle.
    connect(d->motionBlur, &QAction::triggered, this, &ObjectOptionsActionGroup::SignalSetMotionBlur);
}

ObjectOptionsActionGroup::~ObjectOptionsActionGroup() = default;

bool ObjectOptionsActionGroup::Update(const std::shared_ptr<CommonModel>& model)
{
    return UpdateFromVisualClips(model ? SelectionObjects::VisualClips(*model)
                                       : std::vector<std::shared_ptr<ledra::VisualObject>>());
}

bool ObjectOptionsActionGroup::UpdateFromVisualClips(const std::vector<std::shared_ptr<ledra::VisualObject>>& clips)
{
    const auto common =
        SelectionObjects::CommonValue(clips, [](const auto& clip) { return clip->IsMotionBlurEnabled(); });
    if (d->motionBlur) {
        d->motionBlur->setVisible(true);
        // Without a common value the fallback 0 leaves the switch unchecked.
        d->motionBlur->setChecked(common.value_or(0) != 0);
    }
    return !clips.empty();
}

} // namespace kesp::ui::common
