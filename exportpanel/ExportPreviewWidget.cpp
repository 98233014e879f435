/*
 * Builds the preview panel and keeps it in step with one export task at a time. ShowTask fills the
 * labels, keys the shared memory by the task's ID and connects the task's signals; from then on
 * OnFrame, OnProgress and OnStateChanged drive the panel. The task is held weakly, so it is locked
 * before each use and may turn out to be gone. When it finishes or is cancelled, the panel
 * disconnects and detaches the segment but stays visible with the last picture.
 */
#include "exportpanel/ExportPreviewWidget.h"

#include "common/TimeFormatUtilities.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/ExportPreset.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariant>

namespace kesp::ui::exporter {

namespace {

// The context is spelled out because the class has no Q_OBJECT macro: its inherited tr() would
// look strings up under QWidget.
QString Text(const char* text) { return QCoreApplication::translate("ExportPreviewWidget", text); }

} // namespace

int BytesPerPixel(tso::media::QvChannelDataType dataType, tso::media::QvChannelOrder channelOrder)
{
    return tso::media::QvChannelBytes(dataType) * tso::media::QvChannelCount(channelOrder);
}

ExportPreviewWidget::ExportPreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExportPreviewWidget"));
    resize(344, 96);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* box = new QVBoxLayout(this);
    box->setObjectName(QStringLiteral("verticalLayout"));
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("widgetInfo"));
    // Maximum keeps the info block no taller than its contents need; the expanding spacer below it
    // takes the remaining height.
    info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    box->addWidget(info);
    box->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* grid = new QGridLayout(info);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(Text("No Preview"), info);
    m_picture->setObjectName(QStringLiteral("labelPreviewFrame"));
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_picture, 0, 0, 7, 1);
    // Each row pairs a caption with a value label and names the member that receives the label.
    // The bracketed values stand only until ShowTask writes the real ones.
    const struct {
        const char* captionName;
        const char* caption;
        const char* valueName;
        const char* value;
        QLabel* ExportPreviewWidget::*member;
    } rows[] = {
        {"label_2", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Task:"), "labelName", "<task>",
         &ExportPreviewWidget::m_name},
        {"label_3", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Preset:"), "labelPreset", "<preset>",
         &ExportPreviewWidget::m_preset},
        {"label_4", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Format:"), "labelFormat", "<format>",
         &ExportPreviewWidget::m_format},
        {"label_5", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Video:"), "labelVideo", "<video>",
         &ExportPreviewWidget::m_video},
        {"label_6", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Audio:"), "labelAudio", "<audio>",
         &ExportPreviewWidget::m_audio},
        {"label_7", QT_TRANSLATE_NOOP("ExportPreviewWidget", "Start:"), "labelStart", "<start>",
         &ExportPreviewWidget::m_start},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* caption = new QLabel(Text(r.caption), info);
        caption->setObjectName(QString::fromLatin1(r.captionName));
        caption->setProperty("special-style", QStringLiteral("property-label"));
        auto* value = new QLabel(QString::fromLatin1(r.value), info);
        value->setObjectName(QString::fromLatin1(r.valueName));
        grid->addWidget(caption, row, 1);
        grid->addWidget(value, row, 2);
        this->*r.member = value;
        ++row;
    }
    // Row 6, below the six captions in rows 0 to 5, absorbs spare height so that they stay
    // together. The picture spans all seven rows.
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
}

ExportPreviewWidget::~ExportPreviewWidget() = default;

ExportTaskPtr ExportPreviewWidget::Task() const { return m_task.lock(); }

void ExportPreviewWidget::Forget()
{
    // Null for signal and slot drops every connection from the task to this widget, the frame
    // lambda included. An expired task needs no call, as Qt ends connections when their sender is
    // destroyed.
    if (const auto task = m_task.lock())
        disconnect(task.get(), nullptr, this, nullptr);
    m_task.reset();
}

bool ExportPreviewWidget::ShowTask(const ExportTaskPtr& base)
{
    // The cast also yields null for a null pointer or another kind of task, so these return false
    // as well.
    const auto task = std::dynamic_pointer_cast<ExportTask>(base);
    if (!task || task == m_task.lock())
        return false;
    if (const auto shown = m_task.lock()) {
        disconnect(shown.get(), nullptr, this, nullptr);
        if (m_buffer.isAttached())
            m_buffer.detach();
    }
    const auto preset = task->Preset();
    if (!preset)
        return false;
    m_task = task;
    m_infoShown = false;
    m_name->setText(task->ProjectName().isEmpty() ? task->Name()
                                                  : QStringLiteral("%1/%2").arg(task->ProjectName(), task->Name()));
    m_preset->setText(preset->Comment().isEmpty()
                          ? preset->DisplayName()
                          : QStringLiteral("%1 (%2)").arg(preset->DisplayName(), preset->Comment()));
    m_format->setText(preset->FormatInfo().label);
    m_video->setText(QStringLiteral("-"));
    m_audio->setText(QStringLiteral("-"));
    // The segment can still be attached here, because the block above runs only while the previous
    // task is alive and still followed.
    if (m_buffer.isAttached())
        m_buffer.detach();
    // This sets the key only; OnFrame attaches once a frame is announced.
    m_buffer.setKey(task->ID().toString());

    // The picture is 240 x 135 in logical pixels, and frames are requested in device pixels,
    // truncated. At a ratio of 1.5 that is 360 x 202, or 218160 bytes of RGB.
    const qreal ratio = devicePixelRatioF();
    const int width = int(240 * ratio);
    const int height = int(135 * ratio);
    QPixmap black(width, height);
    black.fill(Qt::black);
    black.setDevicePixelRatio(ratio);
    m_picture->setPixmap(black);
    task->SetPreviewSize(width, height);

    connect(task.get(), &common::AsyncTask::ProgressValueChanged, this, &ExportPreviewWidget::OnProgress);
    // The lambda captures the size just given to the task, so frames are read with those
    // dimensions even if the widget's pixel ratio changes later.
    connect(task.get(), &ExportTask::HasPreviewImage, this,
            [this, ratio, width, height] { OnFrame(ratio, width, height); });
    connect(task.get(), &common::AsyncTask::StateHasChanged, this, &ExportPreviewWidget::OnStateChanged);
    RefreshInfo();
    // A task that has not started yet leaves the panel hidden until OnStateChanged reports the
    // start.
    setVisible(task->CurrentState() == common::AsyncTask::State_Started);
    return true;
}

void ExportPreviewWidget::Clear()
{
    hide();
    Forget();
}

void ExportPreviewWidget::RefreshInfo()
{
    const auto task = m_task.lock();
    if (!task)
        return;
    // An empty description leaves the label as it is, so the "-" from ShowTask remains until the
    // task has something to report.
    if (!task->VideoInfo().isEmpty())
        m_video->setText(task->VideoInfo());
    if (!task->AudioInfo().isEmpty())
        m_audio->setText(task->AudioInfo());
    m_start->setText(task->StartTime());
}

void ExportPreviewWidget::OnFrame(qreal ratio, int width, int height)
{
    if (!isVisible())
        return;
    if (!m_infoShown) {
        RefreshInfo();
        m_infoShown = true;
    }
    // A failed attach just drops this frame; the next frame signal tries again.
    if (!m_buffer.isAttached() && !m_buffer.attach(QSharedMemory::ReadOnly))
        return;
    if (!m_buffer.lock())
        return;
    // A segment smaller than the picture it should hold is skipped, not read past its end.
    const qint64 needed = qint64(width) * qint64(height) * 3;
    // A larger segment is accepted, since the system may round the requested size up.
    if (width > 0 && height > 0 && qint64(m_buffer.size()) >= needed) {
        // The row length is given explicitly because QImage otherwise assumes rows padded to four
        // bytes: 250 pixels take 750 bytes here, not 752. The image only wraps the segment's
        // memory.
        const QImage frame(static_cast<const uchar*>(m_buffer.constData()), width, height, 3 * width,
                           QImage::Format_RGB888);
        // The deep copy is made under the lock, so the picture no longer depends on memory that
        // may be rewritten after the unlock.
        QPixmap picture = QPixmap::fromImage(frame.copy());
        picture.setDevicePixelRatio(ratio);
        m_picture->setPixmap(picture);
    }
    m_buffer.unlock();
}

void ExportPreviewWidget::OnProgress()
{
    if (!m_infoShown) {
        RefreshInfo();
        m_infoShown = true;
    }
    const auto task = m_task.lock();
    if (!task)
        return;
    const qint64 remaining = RemainingMs(task->ProgressValue(), task->ElapsedTimeMS());
    // Zero means no estimate, and the label then keeps its last text.
    if (remaining != 0)
        m_start->setText(Text(QT_TRANSLATE_NOOP("ExportPreviewWidget", "%1 [%2 remaining]"))
                             .arg(task->StartTime(),
                                  common::TimeFormatUtilities::DurationText(m_timeDisplayFormat, quint64(remaining))));
}

qint64 ExportPreviewWidget::RemainingMs(int percent, qint64 elapsedMs)
{
    // The lower bound also rules out a division by zero. At 100 percent the formula itself gives
    // 0.
    if (percent < 2 || percent > 100 || elapsedMs <= 250)
        return 0;
    // Assumes the rest runs at the average pace so far. Dividing first drops a fraction: 10000 ms
    // at 3 percent gives 3333 * 97 = 323301 ms.
    return (elapsedMs / percent) * (100 - percent);
}

void ExportPreviewWidget::OnStateChanged(common::AsyncTask::State state)
{
    if (state == common::AsyncTask::State_Started) {
        RefreshInfo();
        show();
    } else if (state == common::AsyncTask::State_Cancelled || state == common::AsyncTask::State_Finished) {
        // Refreshing replaces the remaining-time text with the plain start time. m_task is kept,
        // so Task() still returns the ended task while it exists.
        RefreshInfo();
        if (const auto task = m_task.lock())
            disconnect(task.get(), nullptr, this, nullptr);
        if (m_buffer.isAttached())
            m_buffer.detach();
    }
}

} // namespace kesp::ui::exporter
