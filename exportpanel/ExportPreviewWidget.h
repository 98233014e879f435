#pragma once

#include "engines/qvmedia/QvVideoCodec.h"
#include "exporter/ExportTaskManager.h"

#include <QSharedMemory>
#include <QWidget>

#include <memory>

class QLabel;

namespace kesp::ui::exporter {

class ExportTask;

/// The size of one pixel in bytes for a channel data type and order; 0 for a code it does not
/// know.
int BytesPerPixel(tso::media::QvChannelDataType dataType, tso::media::QvChannelOrder channelOrder);

/// The live picture of the running export below the queue list, with the task's name, preset,
/// format, stream descriptions and start time (and, while it runs, the time remaining). The
/// render client writes each frame as 8-bit RGB into a shared-memory segment named after the
/// task; the widget reads it under the segment's lock.
class ExportPreviewWidget : public QWidget {
public:
    explicit ExportPreviewWidget(QWidget* parent = nullptr);
    ~ExportPreviewWidget() override;

    /// Follows `task`; false when it is the task shown already or has no preset.
    bool ShowTask(const ExportTaskPtr& task);
    /// Hides the widget and stops following the task.
    void Clear();
    void SetTimeDisplayFormat(int format) { m_timeDisplayFormat = format; }

    ExportTaskPtr Task() const;
    /// The time an export still needs after `elapsedMs` at `percent` done; 0 (no estimate)
    /// below 2 % or within the first 250 ms.
    static qint64 RemainingMs(int percent, qint64 elapsedMs);
    QLabel* Picture() const { return m_picture; }

private:
    void RefreshInfo();
    void OnFrame(qreal ratio, int width, int height);
    void OnProgress();
    void OnStateChanged(common::AsyncTask::State state);
    void Forget();

    std::weak_ptr<ExportTask> m_task;
    QSharedMemory m_buffer;
    int m_timeDisplayFormat = 2;
    bool m_infoShown = false;
    QLabel* m_picture = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_preset = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_video = nullptr;
    QLabel* m_audio = nullptr;
    QLabel* m_start = nullptr;
};

} // namespace kesp::ui::exporter
