/*
 * Lays out a title and four window buttons, turns button clicks into signals, and moves its window
 * when the bar is dragged. The bar does not minimize, maximize or close anything itself; whoever
 * connects to the signals does. After SetAnchorWidget, the event filter ties the bar's window to
 * another widget: moves of the own window refresh a stored offset, and moves of the other window
 * apply it. The offset and the snapped edges are loaded when the own window is shown and saved
 * when it is closed.
 */
#include "widgets/KespDialogTitleBar.h"

#include "common/settings/KespUserPref.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWindow>

namespace kesp::ui::common {
namespace {

const QString kMaskingGroup = QStringLiteral("Masking");
const QString kGeometryKey = QStringLiteral("MaskShapeWidgetGeometry");
const QString kSnappingKey = QStringLiteral("MaskShapeSnapping");

// Bits that combine in snapEdges: 9 is 1 + 8, top and left.
enum SnapEdge { SnapTop = 1, SnapRight = 2, SnapBottom = 4, SnapLeft = 8 };

QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("icon-image", QString::fromLatin1(icon));
    // A click on a title button must not take the keyboard focus from the form below.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("no-background", true);
    return button;
}

// Style sheet rules that select on a dynamic property are matched when a widget is polished, so a
// changed property shows after this.
void Repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

struct KespDialogTitleBar::Private {
    QLabel* labelTitle = nullptr;
    QToolButton* toolButtonDock = nullptr;
    QToolButton* toolButtonMinimize = nullptr;
    QToolButton* toolButtonMaximize = nullptr;
    QToolButton* toolButtonClose = nullptr;
    // The followed widget and its window are watched separately: the widget for show and hide, the
    // window for moves. Guarded, because either can be destroyed before the title bar.
    QPointer<QWidget> attached;
    QPointer<QWidget> attachedWindow;
    // Global position of the followed widget minus the position of the own window. With the widget
    // at (500, 300) and the window at (450, 280) it is (50, 20); when the widget gets to (600,
    // 300), the window goes to (550, 280).
    QPoint offset;
    int snapEdges = 0;
    bool dragging = false;
    bool movingItself = false; // the window manager offers no system move: follow the mouse
    QPoint pressGlobal;
    QPoint pressWindowPos;

    void SetupUi(KespDialogTitleBar* bar)
    {
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("KespDialogTitleBar"));
        bar->resize(226, 30);
        // Equal minimum and maximum heights fix the bar at 30 pixels, while the width stays free.
        bar->setMinimumSize(0, 30);
        bar->setMaximumSize(16777215, 30);
        auto* layout = new QHBoxLayout(bar);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setSpacing(0);
        layout->setContentsMargins(15, 0, 5, 0);
        labelTitle = new QLabel(bar);
        labelTitle->setObjectName(QStringLiteral("labelTitle"));
        labelTitle->setText(KespDialogTitleBar::tr("title (dummy text)"));
        layout->addWidget(labelTitle);
        // The expanding spacer takes the spare width and keeps the buttons at the right end.
        layout->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        toolButtonDock = MakeButton(bar, "toolButtonDock", "workspaces");
        toolButtonDock->setToolTip(KespDialogTitleBar::tr("Dock"));
        layout->addWidget(toolButtonDock);
        toolButtonMinimize = MakeButton(bar, "toolButtonMinimize", "minimized-window");
        toolButtonMinimize->setToolTip(KespDialogTitleBar::tr("Minimize"));
        layout->addWidget(toolButtonMinimize);
        toolButtonMaximize = MakeButton(bar, "toolButtonMaximize", "maximize-window");
        toolButtonMaximize->setToolTip(KespDialogTitleBar::tr("Maximize"));
        layout->addWidget(toolButtonMaximize);
        toolButtonClose = MakeButton(bar, "toolButtonClose", "close-window");
        toolButtonClose->setToolTip(KespDialogTitleBar::tr("Close"));
        layout->addWidget(toolButtonClose);
        QMetaObject::connectSlotsByName(bar);
    }

    bool IsButton(QObject* object) const
    {
        return object == toolButtonDock || object == toolButtonMinimize || object == toolButtonMaximize
            || object == toolButtonClose;
    }
};

KespDialogTitleBar::KespDialogTitleBar(const QString& title, unsigned flags, QWidget* parent, TitleStyle style)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->SetupUi(this);
    d->labelTitle->setText(title);

    connect(d->toolButtonMinimize, &QToolButton::clicked, this, &KespDialogTitleBar::SignalMinimizeWindow);
    connect(d->toolButtonMaximize, &QToolButton::clicked, this, &KespDialogTitleBar::SignalMaximizeWindow);
    connect(d->toolButtonDock, &QToolButton::clicked, this, &KespDialogTitleBar::SignalDockWindow);
    connect(d->toolButtonClose, &QToolButton::clicked, this, &KespDialogTitleBar::SignalCloseWindow);

    // The qualifier is needed: inside the class, the plain names MinimizeButton, MaximizeButton
    // and DockButton find the accessor methods, not the flags.
    d->toolButtonMinimize->setVisible(flags & common::MinimizeButton);
    d->toolButtonMaximize->setVisible(flags & common::MaximizeButton);
    d->toolButtonDock->setVisible(flags & common::DockButton);

    for (QToolButton* button : {d->toolButtonDock, d->toolButtonMinimize, d->toolButtonMaximize, d->toolButtonClose})
        button->installEventFilter(this);

    if (style == TitleStyle::ContainerTitle)
        setProperty("fill-background", QStringLiteral("container-title"));
    else if (style == TitleStyle::DialogTitle)
        setProperty("fill-background", QStringLiteral("dialog-title"));

    // Where the parent is the window itself, this delivers the Move, Show and Close events that
    // FilterOwnWindow handles. They have no effect until an anchor widget is set.
    if (parent)
        parent->installEventFilter(this);
}

KespDialogTitleBar::~KespDialogTitleBar() = default;

QLabel* KespDialogTitleBar::TitleLabel() const { return d->labelTitle; }
QToolButton* KespDialogTitleBar::DockButton() const { return d->toolButtonDock; }
QToolButton* KespDialogTitleBar::MinimizeButton() const { return d->toolButtonMinimize; }
QToolButton* KespDialogTitleBar::MaximizeButton() const { return d->toolButtonMaximize; }
QToolButton* KespDialogTitleBar::CloseButton() const { return d->toolButtonClose; }

// Changes the look of the button alone; the window's state is the caller's matter. The property
// has to be set before the repolish, which reads it.
void KespDialogTitleBar::SetMaximized(bool maximized)
{
    if (maximized) {
        d->toolButtonMaximize->setProperty("icon-image", QStringLiteral("restore-window"));
        d->toolButtonMaximize->setToolTip(tr("Restore Down"));
    } else {
        d->toolButtonMaximize->setProperty("icon-image", QStringLiteral("maximize-window"));
        d->toolButtonMaximize->setToolTip(tr("Maximize"));
    }
    Repolish(d->toolButtonMaximize);
}

void KespDialogTitleBar::SetAnchorWidget(QWidget* widget)
{
    // The old filters go first, otherwise the bar would keep reacting to a widget it no longer
    // follows.
    if (d->attached)
        d->attached->removeEventFilter(this);
    if (d->attachedWindow)
        d->attachedWindow->removeEventFilter(this);
    d->attached = widget;
    // Looked up once: if the widget later moves to another window, SetAnchorWidget has to be
    // called again.
    d->attachedWindow = widget ? widget->window() : nullptr;
    if (widget) {
        widget->installEventFilter(this);
        d->attachedWindow->installEventFilter(this);
    }
}

// Buttons are tested first, then the own window, and whatever remains is taken as coming from the
// followed side. Apart from double clicks on the buttons, events are observed and passed on.
bool KespDialogTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (d->IsButton(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Returning true keeps the double click from the button, and ignoring it lets Qt offer
            // it to the parent widget.
            event->ignore();
            return true;
        }
    } else if (d->attached && watched == window()) {
        FilterOwnWindow(window(), event);
    } else if (d->attached) {
        FilterAttached(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

void KespDialogTitleBar::FilterOwnWindow(QWidget* own, QEvent* event)
{
    QWidget* w = d->attached;
    switch (event->type()) {
    // Recorded at each move, whether by the user or by this class, so the offset saved on close is
    // the latest one.
    case QEvent::Move: d->offset = w->mapToGlobal(QPoint(0, 0)) - own->pos(); break;
    case QEvent::Show:
        if (KespUserPref::Contains(kMaskingGroup, kGeometryKey)) {
            d->offset = KespUserPref::Value(kMaskingGroup, kGeometryKey, QPoint(0, 0)).toPoint();
            d->snapEdges = KespUserPref::Value(kMaskingGroup, kSnappingKey, 0).toInt();
            RestoreAttachedPosition(own);
        } else {
            // With nothing saved, the window starts in the lower left corner of the widget. For a
            // widget with its top at 100 and a height of 400, a window 150 high gets y = 500 - 150
            // = 350.
            const QPoint bottomLeft = w->mapToGlobal(QPoint(0, w->height()));
            own->move(w->mapToGlobal(QPoint(0, 0)).x(), bottomLeft.y() - own->frameGeometry().height());
        }
        break;
    case QEvent::Close:
        KespUserPref::SetValue(kMaskingGroup, kGeometryKey, d->offset);
        KespUserPref::SetValue(kMaskingGroup, kSnappingKey, d->snapEdges);
        break;
    default: break;
    }
}

void KespDialogTitleBar::FilterAttached(QObject* watched, QEvent* event)
{
    QWidget* w = d->attached;
    // A child widget gets no Move event when its window moves, so the window is watched and the
    // widget's new global position is worked out from it.
    if (event->type() == QEvent::Move && d->attachedWindow && watched == d->attachedWindow) {
        window()->move(w->mapToGlobal(QPoint(0, 0)) - d->offset);
    } else if (watched == w) {
        if (event->type() == QEvent::Show)
            window()->show();
        else if (event->type() == QEvent::Hide)
            window()->hide();
    }
}

// Starts from the saved offset, then lets a snapped edge replace the coordinate on its axis, so
// the window still meets that edge if the widget has changed size. Left wins over right and top
// over bottom; with snapEdges 9 the window lands on the widget's top left corner whatever the
// offset.
void KespDialogTitleBar::RestoreAttachedPosition(QWidget* own)
{
    QWidget* w = d->attached;
    QPoint target = w->mapToGlobal(QPoint(0, 0)) - d->offset;
    const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (d->snapEdges & SnapLeft)
        target.setX(area.left());
    else if (d->snapEdges & SnapRight)
        target.setX(area.right() - own->width());
    if (d->snapEdges & SnapTop)
        target.setY(area.top());
    else if (d->snapEdges & SnapBottom)
        target.setY(area.bottom() - own->height());
    own->move(target);
}

void KespDialogTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragging = true;
        QWidget* own = window();
        // The handle is null while the window has no native window; the bar then follows the mouse
        // itself as well.
        QWindow* handle = own->windowHandle();
        // Where the window manager offers no system move, the title bar follows the mouse itself.
        d->movingItself = !(handle && handle->startSystemMove());
        d->pressGlobal = event->globalPos();
        d->pressWindowPos = own->pos();
    }
    QWidget::mousePressEvent(event);
}

void KespDialogTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went to the window manager during its system move.
        d->dragging = false;
        d->movingItself = false;
        return;
    }
    // Measured from the press, not from the last move, so rounding or skipped events cannot add
    // up. Pressed at (300, 200) with the window at (100, 180), a pointer at (340, 210) puts the
    // window at (140, 190).
    if (d->movingItself)
        window()->move(d->pressWindowPos + event->globalPos() - d->pressGlobal);
}

void KespDialogTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    d->dragging = false;
    d->movingItself = false;
    QWidget::mouseReleaseEvent(event);
}

void KespDialogTitleBar::paintEvent(QPaintEvent*)
{
    // The style draws the background here, so a style sheet can select on the fill-background
    // property set in the constructor.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui::common
