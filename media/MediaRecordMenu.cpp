#include "media/MediaRecordMenu.h"

namespace kesp::ui::media {

MediaRecordMenu::MediaRecordMenu(QWidget* parent)
    : QMenu(parent)
{
}

MediaRecordMenu::~MediaRecordMenu() = default;

} // namespace kesp::ui::media
