/*
 * Builds a frameless modal dialog from nested layouts: a column of top border, title bar, content
 * and bottom border sits between the left and right borders. The title bar's signals are passed on
 * or close the dialog, and the four borders are handed to a resizer. Dismissals that go through
 * reject() meet the rejectEnabled check there. The dialog also filters its own events, to catch
 * Return and Enter ahead of its normal handling.
 */
#include "widgets/KespDialog.h"

#include "widgets/FramelessWindowResizer.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/WindowBorder.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace kesp::ui::common {
namespace {

constexpr int kBorderThickness = 3;

} // namespace

struct KespDialog::Private {
    bool resizable = false;
    bool rejectEnabled = true;
    // The guarded pointers read as null once their widget is destroyed, for instance a default
    // button deleted by its form.
    QPointer<QWidget> content;
    QPointer<KespDialogTitleBar> titleBar;
    QPointer<WindowBorder> top;
    QPointer<WindowBorder> right;
    QPointer<WindowBorder> bottom;
    QPointer<WindowBorder> left;
    QPointer<QAbstractButton> defaultButton;
    QPointer<FramelessWindowResizer> resizer;
};

KespDialog::KespDialog(const QString& title, QWidget* parent, FramelessFlags flags)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , d(std::make_unique<Private>())
{
    d->resizable = flags & Resizable;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);

    auto makeBorder = [this](BorderPosition position) {
        auto* border = new WindowBorder(position, this);
        border->setAttribute(Qt::WA_MouseTracking);
        border->setAttribute(Qt::WA_Hover);
        if (position == BorderTop || position == BorderBottom)
            border->setFixedHeight(kBorderThickness);
        else
            border->setFixedWidth(kBorderThickness);
        // A hidden strip takes no room in the layout, so a dialog that is not resizable has just
        // the 1-pixel margin around it.
        border->setVisible(d->resizable);
        return border;
    };
    d->top = makeBorder(BorderTop);
    d->right = makeBorder(BorderRight);
    d->bottom = makeBorder(BorderBottom);
    d->left = makeBorder(BorderLeft);

    d->titleBar = new KespDialogTitleBar(title, flags, this, TitleStyle::DialogTitle);
    connect(d->titleBar, &KespDialogTitleBar::SignalMinimizeWindow, this, &KespDialog::SignalMinimizeWindow);
    connect(d->titleBar, &KespDialogTitleBar::SignalDockWindow, this, &KespDialog::SignalDockWindow);
    // QDialog answers a close request by calling reject(), so SetRejectEnabled(false) blocks this
    // path too.
    connect(d->titleBar, &KespDialogTitleBar::SignalCloseWindow, this, &QWidget::close);

    d->content = new QWidget(this);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d->top, 0);
    column->addWidget(d->titleBar, 0);
    column->addWidget(d->content, 0);
    column->addWidget(d->bottom, 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(d->left, 0);
    row->addLayout(column, 0);
    row->addWidget(d->right, 0);

    // A filter on the dialog itself runs before event(), ahead of QDialog's own handling of
    // Return.
    installEventFilter(this);
    d->resizer = new FramelessWindowResizer(d->top, d->right, d->bottom, d->left, this);
    setWindowTitle(title);
}

KespDialog::~KespDialog() = default;

QWidget* KespDialog::ContentWidget() const { return d->content; }

KespDialogTitleBar* KespDialog::TitleBar() const { return d->titleBar; }

void KespDialog::SetDefaultButton(QAbstractButton* button) { d->defaultButton = button; }

void KespDialog::SetRejectEnabled(bool enabled) { d->rejectEnabled = enabled; }

void KespDialog::reject()
{
    if (d->rejectEnabled)
        QDialog::reject();
}

bool KespDialog::event(QEvent* event)
{
    // The drop shadow of a frameless window is the window manager's business here.
    return QDialog::event(event);
}

bool KespDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && d->defaultButton
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Press and release are 100 ms apart, and a second call in that time restarts the
            // timer, so a ShortcutOverride followed by its KeyPress gives one click. A disabled
            // button ignores the call, yet the key is still consumed.
            d->defaultButton->animateClick(100);
            // Taken here: no shortcut on the same key clicks another button as well.
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KespDialog::paintEvent(QPaintEvent*)
{
    // Lets the style, and with it a style sheet, paint the dialog's background, which shows in the
    // outer layout's margin.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui::common
