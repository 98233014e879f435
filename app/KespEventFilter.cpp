/*
 * Adjusts widgets across the application from the events they receive: it answers message boxes
 * from stored choices, decides whether a key is a shortcut or input, and refines combo boxes,
 * labels and icons when they are polished. The dispatcher picks a handler by event type; true ends
 * the event there, and false lets it travel on. Actions collected when they are added to a widget
 * are consulted later, when a shortcut fires while a mouse button is down.
 */
#include "app/KespEventFilter.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "resources/Resources.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kesp::ui::common {
namespace {

// Dynamic properties that mark a message box; the value of each is the preference key under which
// its answer is stored.
const char kRememberChoice[] = "add-messagebox-remember-choice";
const char kAutoAccept[] = "add-messagebox-auto-accept";
const QString kOptionsGroup = QStringLiteral("Options");

// The key stored in a message-box property; empty when the property is missing or blank.
QString PreferenceKey(const QObject* box, const char* property)
{
    const QVariant value = box->property(property);
    return value.isValid() ? value.toString() : QString();
}

QString MessageBoxIconPath(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral(":/images/images/dialog-information.png");
    case QMessageBox::Warning: return QStringLiteral(":/images/images/dialog-warning.png");
    case QMessageBox::Critical: return QStringLiteral(":/images/images/dialog-critical.png");
    case QMessageBox::Question: return QStringLiteral(":/images/images/dialog-question.png");
    case QMessageBox::NoIcon: break;
    }
    return QString();
}

} // namespace

KespEventFilter::KespEventFilter()
{
    // The message-box icons are compiled-in images.
    InitResources();
}

KespEventFilter::~KespEventFilter() = default;

bool KespEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            const QVariant link = label->property("link-label-to-checkbox");
            if (link.isValid()) {
                // The label holds a QPointer, so a check box that has been deleted reads as null
                // and the click does nothing.
                if (QCheckBox* box = link.value<QPointer<QCheckBox>>()) {
                    box->setFocus(Qt::OtherFocusReason);
                    box->toggle();
                }
            }
        }
        break;
    case QEvent::Show:
        if (watched->inherits("QMessageBox"))
            return OnMessageBoxShow(static_cast<QMessageBox*>(watched));
        break;
    case QEvent::ShortcutOverride: return OnShortcutOverride(watched, event);
    case QEvent::PolishRequest:
        if (watched->isWidgetType())
            OnPolishRequest(static_cast<QWidget*>(watched));
        break;
    case QEvent::Polish:
        if (watched->isWidgetType())
            OnPolish(static_cast<QWidget*>(watched));
        break;
    case QEvent::ActionAdded: {
        QAction* action = static_cast<QActionEvent*>(event)->action();
        // Both the property and the shortcut must be set before the action is added to a widget;
        // they are not looked at again afterwards.
        if (action && action->property("trigger-on-mouse-down").toBool() && !action->shortcut().isEmpty())
            m_mouseDownActions.insert(action);
        break;
    }
    case QEvent::ActionRemoved: m_mouseDownActions.erase(static_cast<QActionEvent*>(event)->action()); break;
    case QEvent::Shortcut: return OnShortcut(watched, event);
    case QEvent::GraphicsSceneMousePress: return OnGraphicsScenePress(watched, event);
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool KespEventFilter::OnMessageBoxShow(QMessageBox* box)
{
    QString key = PreferenceKey(box, kRememberChoice);
    const bool remember = !key.isEmpty();
    // The remember key wins when a box carries both properties. A box with neither is shown
    // unchanged.
    if (!remember)
        key = PreferenceKey(box, kAutoAccept);
    if (key.isEmpty())
        return false;

    box->setText(box->text());
    auto* check =
        new QCheckBox(remember ? tr("Remember my choice and do not show this again") : tr("Do not show this again"));
    check->setToolTip(tr("This setting can be reset in the Options dialog"));
    box->setCheckBox(check);

    if (KespUserPref::Contains(kOptionsGroup, key)) {
        bool isNumber = false;
        const int stored = KespUserPref::Value(kOptionsGroup, key, 0).toInt(&isNumber);
        // A stored value that is not a number counts as 0.
        const int answer = isNumber ? stored : 0;
        box->setAttribute(Qt::WA_DontShowOnScreen);
        QPointer<QMessageBox> guarded(box);
        // exec() enters its event loop only after show() returns, and done() can end only a
        // running loop, so the answer waits for a zero timer. A stored 16384, QMessageBox::Yes,
        // goes to done() as that number. Returning true keeps the Show event from the box.
        QTimer::singleShot(0, box, [guarded, answer] {
            if (guarded)
                guarded->done(answer);
        });
        return true;
    }

    QPointer<QCheckBox> guardedCheck(check);
    QPointer<QMessageBox> guardedBox(box);
    connect(box, &QMessageBox::buttonClicked, box, [guardedBox, guardedCheck, key, remember](QAbstractButton* button) {
        if (!button || !guardedBox || !guardedCheck || !guardedCheck->isChecked())
            return;
        // An auto-accept box stores only its default button: with OK as default, ticking the check
        // box and pressing Cancel saves nothing. A remember box stores whichever button was
        // pressed.
        if (!remember && button != guardedBox->defaultButton())
            return;
        KespUserPref::SetValue(kOptionsGroup, key, int(guardedBox->standardButton(button)));
    });
    return false;
}

bool KespEventFilter::OnShortcutOverride(QObject* watched, QEvent* event)
{
    // Accepting a ShortcutOverride tells Qt that the key is wanted as ordinary input, so it
    // arrives as a key press and triggers no shortcut.
    const auto take = [event] {
        event->accept();
        return true;
    };
    // Tested first: under a modal window the focus tests below never run. A file dialog is left to
    // its own key handling.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->inherits("QFileDialog") ? false : take();
    if (watched->inherits("QComboBoxPrivateContainer") || watched->inherits("QMenu"))
        return take();
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // Has to precede the general line-edit test, which claims every key. Here Up and Down are
    // claimed, while a key such as Ctrl+S can still trigger its shortcut.
    if (focus->inherits("kesp::ui::kivo::SearchLineEdit")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Up || key == Qt::Key_Down) ? take() : false;
    }
    if (focus->inherits("QLineEdit") || focus->inherits("QAbstractSpinBox") || focus->inherits("QComboBox"))
        return take();
    return false;
}

bool KespEventFilter::OnShortcut(QObject* watched, QEvent* event)
{
    // During a drag every shortcut is swallowed, even those of the collected mouse-down actions.
    if (qApp && qApp->property("drag-in-progress").toBool()) {
        event->accept();
        return true;
    }
    if (QApplication::mouseButtons() == Qt::NoButton)
        return false;
    // For a watched object that is not a QAction the cast gives null. Null is never inserted into
    // the set, so such a shortcut is blocked while a button is held.
    if (m_mouseDownActions.count(qobject_cast<QAction*>(watched)))
        return false;
    event->accept();
    return true;
}

bool KespEventFilter::OnGraphicsScenePress(QObject* watched, QEvent* event)
{
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    auto* scene = qobject_cast<QGraphicsScene*>(watched);
    // Other buttons and empty scenes pass through untouched.
    if (!scene || mouse->button() != Qt::RightButton || scene->items().isEmpty())
        return false;
    const QList<QGraphicsItem*> under = scene->items(mouse->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (const QGraphicsItem* item : under) {
        if (item->flags() & QGraphicsItem::ItemIsSelectable) {
            // The event is changed in place and then let through, so a right press on a selectable
            // item acts as a left press. One selectable item anywhere under the cursor is enough,
            // even beneath others; with none the press is swallowed.
            mouse->setButton(Qt::LeftButton);
            mouse->setButtons(Qt::LeftButton);
            return false;
        }
    }
    event->accept();
    return true;
}

void KespEventFilter::OnPolishRequest(QWidget* widget)
{
    if (qobject_cast<QAbstractSpinBox*>(widget)) {
        widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else if (widget->inherits("QComboBox")) {
        auto* combo = static_cast<QComboBox*>(widget);
        // The combo box is the parent, so the view is deleted with it.
        auto* view = new QListView(combo);
        combo->setView(view);
        // The combo box's popup sets a policy of its own on the view it is given.
        view->setTextElideMode(Qt::ElideMiddle);
        view->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
        combo->setMaxVisibleItems(20);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Only a ratio of 2 or more gets the sharper image: at 1.5 the label keeps its pixmap.
        if (label->devicePixelRatioF() <= 1.0 || label->pixmap(Qt::ReturnByValue).isNull()
            || label->devicePixelRatio() < 2)
            return;
        const QString path = label->property("pixmap-path").toString();
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return;
        const QString highResolution = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
        if (!QFile::exists(highResolution))
            return;
        QPixmap pixmap(highResolution);
        if (pixmap.isNull())
            return;
        // Keeps the label's size: a 64 by 64 pixel image is laid out as 32 by 32.
        pixmap.setDevicePixelRatio(2.0);
        label->setPixmap(pixmap);
    }
}

void KespEventFilter::OnPolish(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->deselect();
    } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        const QString path = MessageBoxIconPath(box->icon());
        // A box without a standard icon has no path and is left as it is.
        if (path.isEmpty())
            return;
        const QPixmap pixmap = KespApplication::LoadPixmap(path, box->devicePixelRatioF());
        if (!pixmap.isNull())
            box->setIconPixmap(pixmap);
    }
}

} // namespace kesp::ui::common
