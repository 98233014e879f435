#include "exporter/ExportTaskManager.h"

#include "exporter/ExportPresetManager.h"

namespace kesp::ui::exporter {

ExportTaskManager::ExportTaskManager(int edition, Delegate* delegate)
    : QObject(nullptr)
    , m_edition(edition)
    , m_delegate(delegate)
{
}

ExportTaskManager::~ExportTaskManager() = default;

} // namespace kesp::ui::exporter
