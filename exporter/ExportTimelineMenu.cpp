/*
 * Sets up a menu without entries that ignores each model message, so notifications leave it
 * unchanged.
 */
#include "exporter/ExportTimelineMenu.h"

namespace kesp::ui::exporter {

ExportTimelineMenu::ExportTimelineMenu(QWidget* parent)
    : QMenu(parent)
{
}

ExportTimelineMenu::~ExportTimelineMenu() = default;

void ExportTimelineMenu::OnMessage(const common::Message& message) { Q_UNUSED(message); }

} // namespace kesp::ui::exporter
