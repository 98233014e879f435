#pragma once

#include "common/AsyncTask.h"

#include <QProgressBar>

#include <memory>

namespace kesp::ui::common {

/// A progress bar for one asynchronous task: the percentage while the task runs, the task's
/// state name otherwise. The state name is also the dynamic property "state", so the style
/// sheet can colour the bar per state. It keeps the task weakly. GUI thread only.
class AsyncTaskProgressBar : public QProgressBar {
    Q_OBJECT

public:
    AsyncTaskProgressBar(const std::shared_ptr<AsyncTask>& task, QWidget* parent = nullptr);
    ~AsyncTaskProgressBar() override;

    /// The percentage while the task is started, else its state name; empty once the task is gone.
    QString text() const override;
    /// The text as the last paint drew it (elided to the bar).
    QString PaintedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnStateChanged(AsyncTask::State state);

    std::weak_ptr<AsyncTask> m_task;
    QString m_paintedText;
};

} // namespace kesp::ui::common
