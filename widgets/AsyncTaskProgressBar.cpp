/*
 * Draws a task's progress with a text that follows the task's state. A state change restyles the
 * bar and schedules a repaint, and the paint asks text() afresh, so no copy of the state text has
 * to be kept in step.
 */
#include "widgets/AsyncTaskProgressBar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace kesp::ui::common {

AsyncTaskProgressBar::AsyncTaskProgressBar(const std::shared_ptr<AsyncTask>& task, QWidget* parent)
    : QProgressBar(parent)
    , m_task(task)
{
    setRange(0, 100);
    if (!task)
        return;
    connect(task.get(), &AsyncTask::StateHasChanged, this, &AsyncTaskProgressBar::OnStateChanged);
    // Applies the current state at once, since the signal reports later changes only.
    OnStateChanged(task->CurrentState());
}

AsyncTaskProgressBar::~AsyncTaskProgressBar() = default;

void AsyncTaskProgressBar::OnStateChanged(AsyncTask::State state)
{
    setProperty("state", AsyncTask::StateName(state));
    // A style sheet does not re-evaluate its property selectors when a dynamic property changes;
    // unpolish and polish force that.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

QString AsyncTaskProgressBar::text() const
{
    const std::shared_ptr<AsyncTask> task = m_task.lock();
    if (!task)
        return QString();
    const int state = task->CurrentState();
    // States numbered above State_Error show the percentage as well, just like State_Started.
    if (state == AsyncTask::State_Started || state > AsyncTask::State_Error)
        return QProgressBar::text();
    return AsyncTask::StateName(task->CurrentState());
}

QString AsyncTaskProgressBar::PaintedText() const { return m_paintedText; }

void AsyncTaskProgressBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // Leaves room for the frame on both sides: a contents width of 100 with a frame of 1 gives the
    // text 98 pixels.
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, contentsRect().width() - 2 * frame);
    m_paintedText = option.text;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

} // namespace kesp::ui::common
