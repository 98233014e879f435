/*
 * Draws a round button and drives it through idle, countdown and recording. A click enters
 * OnClicked, which moves the shared state on or starts the time line; the time line's ticks feed
 * `progress`, and its end switches to recording. paintEvent only reads that state, so a change
 * becomes visible through `update()`. The recording itself is left to whoever listens to the two
 * signals.
 */
#include "widgets/RecordButton.h"

#include "common/application/KespApplication.h"

#include <QPainter>
#include <QPointer>
#include <QTimeLine>

#include <algorithm>

namespace kesp::ui::common {

struct RecordButton::Private {
    QColor mainColor{Qt::red};
    QPixmap recordIcon;
    QPixmap stopIcon;
    // Owned by the button as its QObject parent, not by this struct.
    QPointer<QTimeLine> countdown;
    int countdownDuration = 3000;
    float progress = 1.0f;
    int diameter = 64;
    State state = Idle;
};

RecordButton::RecordButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
    const qreal ratio = devicePixelRatioF();
    d->recordIcon = KespApplication::LoadPixmap(QStringLiteral(":/images/images/large-microphone.png"), ratio);
    d->stopIcon = KespApplication::LoadPixmap(QStringLiteral(":/images/images/large-stop.png"), ratio);
    d->countdown = new QTimeLine(d->countdownDuration, this);
    connect(this, &QToolButton::clicked, this, &RecordButton::OnClicked);
    connect(d->countdown, &QTimeLine::valueChanged, this, [this](qreal value) {
        d->progress = static_cast<float>(std::clamp(value, 0.0, 1.0));
        update();
    });
    // Stopping a time line does not emit `finished`, so a cancelled countdown never gets here. The
    // state changes before the signal, so a listener that asks CurrentState already sees
    // Recording.
    connect(d->countdown, &QTimeLine::finished, this, [this] {
        d->state = Recording;
        d->progress = 1.0f;
        update();
        emit StartRecording();
    });
}

RecordButton::~RecordButton() = default;

QColor RecordButton::MainColor() const { return d->mainColor; }

void RecordButton::SetMainColor(const QColor& color)
{
    d->mainColor = color;
    update();
}

RecordButton::State RecordButton::CurrentState() const { return d->state; }

float RecordButton::Progress() const { return d->progress; }

int RecordButton::CountdownDigit() const
{
    if (d->state != CountingDown)
        return 0;
    // Uses elapsed time, not the eased value behind the ring, scaled to three seconds: 1500 of
    // 3000 ms gives 3 - 1 = 2, and so does 150 ms of a 300 ms countdown.
    return 3 - d->countdown->currentTime() * 3000 / std::max(d->countdownDuration, 1) / 1000;
}

void RecordButton::SetCountdownDuration(int milliseconds)
{
    d->countdownDuration = milliseconds;
    d->countdown->setDuration(milliseconds);
}

void RecordButton::SetIdle()
{
    d->countdown->stop();
    d->state = Idle;
    d->progress = 1.0f;
    update();
}

void RecordButton::OnClicked()
{
    switch (d->state) {
    case Idle:
        d->state = CountingDown;
        d->countdown->start();
        break;
    case CountingDown: SetIdle(); break;
    case Recording:
        d->state = Idle;
        update();
        emit StopRecording();
        break;
    }
}

void RecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = d->mainColor;
    if (!isEnabled())
        color.setAlphaF(0.5);

    QRect disc(0, 0, d->diameter, d->diameter);
    disc.moveCenter(rect().center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(disc);

    // Pixmap sizes are in device pixels, so 128 pixels at ratio 2 take 64 here. The stop icon is
    // drawn into the same rectangle and is scaled to it.
    const qreal ratio = d->recordIcon.isNull() ? 1.0 : d->recordIcon.devicePixelRatio();
    QRect iconRect(QPoint(0, 0), (d->recordIcon.isNull() ? QSize(32, 32) : d->recordIcon.size() / ratio));
    iconRect.moveCenter(rect().center());
    if (d->state == Recording) {
        painter.drawPixmap(iconRect, d->stopIcon);
    } else if (d->state == Idle) {
        painter.drawPixmap(iconRect, d->recordIcon);
    } else {
        QFont font = painter.font();
        font.setPixelSize(std::max(iconRect.height(), 1));
        painter.setFont(font);
        painter.setPen(QPen(Qt::white, 5));
        painter.drawText(iconRect, Qt::AlignCenter, QString::number(CountdownDigit()));
    }

    painter.setPen(QPen(color, 6));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise: 90 * 16 starts at twelve
    // o'clock and a negative span runs clockwise. Progress 0.25 gives -1440, a quarter turn.
    const int span = static_cast<int>(-d->progress * 360.0f * 16.0f);
    painter.drawArc(rect().adjusted(6, 6, -6, -6), 90 * 16, span);
}

} // namespace kesp::ui::common
