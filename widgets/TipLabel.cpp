/*
 * Shows a tool tip in one window that is updated in place while it is visible. ShowText refreshes
 * that window or builds a new one, and stores the target widget and its rectangle before PlaceAt,
 * which reads the widget. Two single-shot timers, an application-wide event filter and the tip's
 * own mouse moves decide when it goes, and they end in CloseNow. Deletion is deferred, so a closed
 * tip can stay the current instance for a while.
 */
#include "widgets/TipLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimer>

namespace kesp::ui::common {
namespace {

// Set by the constructor and cleared by the destructor; it may point to a closed tip that still
// awaits deletion.
TipLabel* g_instance = nullptr;
int g_expireInterval = 10000;
constexpr int kHideDelay = 300;

} // namespace

struct TipLabel::Private {
    QTimer hideTimer;
    QTimer expireTimer;
    // Guarded, because the tip can be moved on to a widget other than its parent, and that widget
    // may die first.
    QPointer<QWidget> widget;
    // In the widget's own coordinates, as taken at the last ShowText.
    QRect rect;
};

TipLabel* TipLabel::Instance() { return g_instance; }

void TipLabel::SetExpireInterval(int milliseconds) { g_expireInterval = milliseconds; }

int TipLabel::ExpireInterval() { return g_expireInterval; }

void TipLabel::ShowText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    if (!widget)
        return;
    // Visibility is tested too, since a closed tip waiting for deletion must not be reused.
    if (g_instance && g_instance->isVisible()) {
        if (text.isEmpty()) {
            g_instance->HideDelayed();
            return;
        }
        g_instance->Refresh(text);
        g_instance->d->widget = widget;
        g_instance->d->rect = widget->rect();
        g_instance->PlaceAt(globalPos);
        return;
    }
    if (text.isEmpty())
        return;
    auto* tip = new TipLabel(text, widget);
    tip->d->widget = widget;
    tip->d->rect = widget->rect();
    tip->PlaceAt(globalPos);
    tip->showNormal();
}

void TipLabel::HideText()
{
    if (!g_instance)
        return;
    g_instance->d->hideTimer.stop();
    g_instance->d->expireTimer.stop();
    g_instance->CloseNow();
}

TipLabel::TipLabel(const QString& text, QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
    , d(std::make_unique<Private>())
{
    // Removes a leftover tip first: its destructor clears the pointer, which is then set to the
    // new one.
    delete g_instance;
    g_instance = this;
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    // On the application object the filter sees events of other widgets too, so a click or wheel
    // turn elsewhere also closes the tip.
    qApp->installEventFilter(this);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setProperty("special-style", QStringLiteral("tooltip"));
    setMouseTracking(true);

    d->hideTimer.setSingleShot(true);
    d->hideTimer.setInterval(kHideDelay);
    d->expireTimer.setSingleShot(true);
    connect(&d->hideTimer, &QTimer::timeout, this, [this] {
        d->expireTimer.stop();
        CloseNow();
    });
    connect(&d->expireTimer, &QTimer::timeout, this, [this] {
        d->hideTimer.stop();
        CloseNow();
    });
    Refresh(text);
}

TipLabel::~TipLabel()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void TipLabel::CloseNow()
{
    close();
    // Deferred, because the callers are this object's own timer slots and event filter, which are
    // still running.
    deleteLater();
}

void TipLabel::Refresh(const QString& text)
{
    setWordWrap(Qt::mightBeRichText(text));
    setText(text);
    const QFontMetrics metrics(font());
    // One more pixel of height for fonts with a descent of exactly 2 and an ascent above 10: 11
    // and 2 give 1, 11 and 3 give 0.
    const int extra = (metrics.descent() == 2 && metrics.ascent() > 10) ? 1 : 0;
    resize(sizeHint() + QSize(1, extra));
    d->expireTimer.start(g_expireInterval);
    // Cancels a pending hide, so a new text within the delay keeps the window open.
    d->hideTimer.stop();
}

void TipLabel::PlaceAt(const QPoint& globalPos)
{
    // Qt's style sheet style takes the rules from this widget; it must be set before the sheet
    // below, which holds only a comment and makes the rules resolve again.
    setProperty("_q_stylesheet_parent", QVariant::fromValue(d->widget));
    setStyleSheet(QStringLiteral("/* */"));

    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect a = screen->availableGeometry();
    QPoint p = globalPos + QPoint(2, 16);
    // Flips to the pointer's other side. With an area 1920 wide from 0, pointer x 1900 and width
    // 100, 1902 becomes 1798, so the tip ends 2 pixels left of the pointer.
    if (p.x() + width() > a.x() + a.width())
        p.rx() -= 4 + width();
    if (p.y() + height() > a.y() + a.height())
        p.ry() -= 24 + height();
    if (p.y() < a.y())
        p.setY(a.y());
    if (p.x() + width() > a.x() + a.width())
        p.setX(a.x() + a.width() - width());
    // Runs after the right-hand clamp, so a tip wider than the area keeps its left edge in view.
    if (p.x() < a.x())
        p.setX(a.x());
    if (p.y() + height() > a.y() + a.height())
        p.setY(a.y() + a.height() - height());
    move(p);
}

void TipLabel::HideDelayed()
{
    // A running timer is not restarted, or steady mouse moves would put off the hide forever.
    if (!d->hideTimer.isActive())
        d->hideTimer.start(kHideDelay);
}

bool TipLabel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel: CloseNow(); break;
    case QEvent::MouseMove:
        // The position is relative to the watched object, so it can be compared with the rectangle
        // only for the target widget.
        if (watched == d->widget && !d->rect.isNull() && !d->rect.contains(static_cast<QMouseEvent*>(event)->pos()))
            HideDelayed();
        break;
    case QEvent::Leave: HideDelayed(); break;
    default: break;
    }
    // The events are only observed and go on to their receivers.
    return false;
}

void TipLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->rect.isNull() && d->widget) {
        const QPoint pos = d->widget->mapFromGlobal(event->globalPos());
        if (!d->rect.contains(pos))
            HideDelayed();
    }
    QLabel::mouseMoveEvent(event);
}

void TipLabel::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // Ends this painter before QLabel opens its own on the same widget to draw the text.
    painter.end();
    QLabel::paintEvent(event);
}

void TipLabel::resizeEvent(QResizeEvent* event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(event);
}

} // namespace kesp::ui::common
