#pragma once

#include "widgets/KespDialog.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kesp::ui::common {

/// Runs one long task on a thread of its own behind a modal progress dialog.
///
/// The work reports through the three signals, which it emits from the worker thread (they
/// reach the widgets through queued connections), and polls `IsCancelled()`. `exec()` returns
/// `Accepted` when the work has returned by itself and `Rejected` after a cancellation; in
/// both cases the worker has ended by then. The dialog deletes itself when it closes.
///
/// The work must not wait for the GUI thread: the GUI thread blocks on the worker when the
/// user cancels and when the dialog is destroyed.
class AsyncProgressDialog : public KespDialog {
    Q_OBJECT

public:
    /// Mode 1: the work cannot be cancelled (no close button, Cancel disabled, Escape ignored).
    /// Any other mode: cancellable.
    AsyncProgressDialog(const QString& title, int mode, QWidget* parent);
    /// Waits without limit for the worker to end.
    ~AsyncProgressDialog() override;

    /// Starts the work on the worker thread; later calls do nothing. While the worker lives,
    /// one thread of the global thread pool is reserved for it.
    void Start(std::function<void()> work);
    /// Any thread.
    bool IsCancelled() const;

signals:
    /// An empty text hides the description line.
    void SetProgressDescription(QString description);
    /// 0 shows a busy bar.
    void SetProgressMax(int32_t max);
    void SetProgressValue(int32_t value);

private:
    void Cancel();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
