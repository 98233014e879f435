#include "media/MediaImportMenu.h"

#include "media/MediaActions.h"
#include "media/MediaModel.h"

namespace kesp::ui::media {

MediaImportMenu::MediaImportMenu(QWidget* parent)
    : QMenu(parent)
{
}

MediaImportMenu::~MediaImportMenu() = default;

bool MediaImportMenu::Populate(const std::shared_ptr<MediaModel>& model)
{
    // Without live actions (no bin, or its panel closed) the entries stay as they were.
    const auto actions = model ? model->Actions() : nullptr;
    if (!actions)
        return false;
    clear();
    addAction(actions->ImportMediaAction());
    addAction(actions->ImportImageSequenceAction());
    addAction(actions->ImportCompositeShotAction());
    addAction(actions->ImportCameraTrackingAction());
    addAction(actions->ImportModel3DAction());
    addAction(actions->ImportModel3DAnimationAction());
    addAction(actions->ImportFbxCameraAction());
    return true;
}

} // namespace kesp::ui::media
