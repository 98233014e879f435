#include "media/MediaImportMenu.h"

namespace kesp::ui::media {

MediaImportMenu::MediaImportMenu(QWidget* parent)
    : QMenu(parent)
{
}

MediaImportMenu::~MediaImportMenu() = default;

} // namespace kesp::ui::media
