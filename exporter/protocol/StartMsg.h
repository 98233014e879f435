#pragma once

#include "exporter/protocol/Msg.h"

#include <QUuid>

namespace kesp::ui::exporter {

/// Editor to client: run one task. The fields travel in the order they are declared.
class StartMsg : public Msg {
public:
    static constexpr quint16 TypeId = 1002;

    QUuid taskId; ///< also the key of the preview segment
    QString projectPath; ///< the snapshot file the editor wrote for the task
    QUuid timelineId; ///< the composite shot or editing sequence to render
    QUuid clipId; ///< one clip of the sequence; null renders the whole timeline
    qint32 startFrame = 0; ///< first frame of the range
    qint32 resumeOffset = 0; ///< frames of the range an earlier run already wrote
    qint32 endFrame = -1; ///< end of the range, exclusive; 0 or less means the whole length
    QString outputPath; ///< the output file; for a pre-render, the target folder
    quint64 diskSpaceLimitMB = 0; ///< limit of the pre-render folder; 0 means none
    QString presetPath; ///< the export preset file
    qint32 previewWidth = -1; ///< -1: no preview
    qint32 previewHeight = -1; ///< -1: no preview
    bool useProxies = false;

    quint16 Type() const override { return TypeId; }
    QString Name() const override { return QStringLiteral("Start"); }
    void Read(QDataStream& stream) override;
    void Write(QDataStream& stream) const override;
};

} // namespace kesp::ui::exporter
