/*
 * Moves the task's thirteen fields as a bare sequence, with no names or tags between them.
 */
#include "exporter/protocol/StartMsg.h"

#include <QDataStream>

namespace kesp::ui::exporter {

void StartMsg::Read(QDataStream& stream)
{
    // Must match Write field for field: with projectPath and timelineId swapped here, identifier
    // bytes would be read as a text length.
    stream >> taskId >> projectPath >> timelineId >> clipId >> startFrame >> resumeOffset >> endFrame >> outputPath
        >> diskSpaceLimitMB >> presetPath >> previewWidth >> previewHeight >> useProxies;
}

void StartMsg::Write(QDataStream& stream) const
{
    stream << taskId << projectPath << timelineId << clipId << startFrame << resumeOffset << endFrame << outputPath
           << diskSpaceLimitMB << presetPath << previewWidth << previewHeight << useProxies;
}

} // namespace kesp::ui::exporter
