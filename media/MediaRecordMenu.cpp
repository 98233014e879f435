/*
 * Refills a menu with one action borrowed from a media model's action set.
 */
#include "media/MediaRecordMenu.h"

#include "media/MediaActions.h"
#include "media/MediaModel.h"

namespace kesp::ui::media {

MediaRecordMenu::MediaRecordMenu(QWidget* parent)
    : QMenu(parent)
{
}

MediaRecordMenu::~MediaRecordMenu() = default;

bool MediaRecordMenu::Populate(const std::shared_ptr<MediaModel>& model)
{
    const auto actions = model ? model->Actions() : nullptr;
    if (!actions)
        return false;
    // QMenu::clear deletes only actions parented to this menu, so a borrowed one survives.
    clear();
    actions->UpdateVoiceoverStartFrame();
    addAction(actions->NewVoiceoverAction());
    return true;
}

} // namespace kesp::ui::media
