/*
 * Puts a list view of an undo stack above a row of buttons that act directly on that stack. Clicks
 * go straight to the stack's own slots, and the stack's change signals come back to refresh which
 * buttons are enabled, so the widget keeps no history state of its own. An event filter on the
 * list takes its key presses, and a handler on the selection model keeps the selection on the
 * current row.
 */
#include "dialogs/HistoryWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("HistoryWidget", text); }

/// Swallows every key press, so that keys neither move through the history nor edit it.
class KeyboardBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends delivery, so the view never sees the key; other events, such as
        // mouse clicks, go on as usual.
        if (event->type() == QEvent::KeyPress)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::LeftArrow);
    // Without focus on click, using a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setChecked(false);
    button->setProperty("icon-image", QLatin1String(icon));
    button->setProperty("no-background", true);
    return button;
}

} // namespace

HistoryWidget::HistoryWidget(QUndoStack* stack, QWidget* parent)
    : QWidget(parent)
    , m_stack(stack)
{
    setObjectName(QStringLiteral("HistoryWidget"));
    resize(318, 251);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 4, 0, 0);

    m_view = new QUndoView(this);
    m_view->setObjectName(QStringLiteral("listViewHistory"));
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTextElideMode(Qt::ElideMiddle);
    m_view->setUniformItemSizes(true);
    grid->addWidget(m_view, 0, 0, 1, 4);
    m_undo = MakeButton(this, "toolButtonUndo", Tr("Undo"), "undo");
    m_redo = MakeButton(this, "toolButtonRedo", Tr("Redo"), "redo");
    m_clear = MakeButton(this, "toolButtonClear", Tr("Clear"), "delete-trash");
    grid->addWidget(m_undo, 1, 0);
    grid->addWidget(m_redo, 1, 1);
    // The stretching spacer takes the spare width in column 2, which keeps Undo and Redo at the
    // left and column 3 at the right edge.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(m_clear, 1, 3);

    m_view->setStack(stack);
    // With a null stack nothing is connected, and UpdateButtons leaves Undo and Redo disabled.
    if (stack) {
        connect(m_undo, &QToolButton::clicked, stack, &QUndoStack::undo);
        connect(m_redo, &QToolButton::clicked, stack, &QUndoStack::redo);
        connect(m_clear, &QToolButton::clicked, stack, &QUndoStack::clear);
        connect(stack, &QUndoStack::indexChanged, this, &HistoryWidget::UpdateButtons);
        connect(stack, &QUndoStack::cleanChanged, this, &HistoryWidget::UpdateButtons);
    }
    m_clear->hide();
    UpdateButtons();
    m_view->installEventFilter(new KeyboardBlocker(this));
    // The row the undo view makes current is also the selected one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.column() != 0)
                    return;
                // The call runs inside the selection model's own change signal. The index is
                // already current there, so it only updates the selection and does not come back
                // into this handler.
                const QSignalBlocker blocker(m_view);
                m_view->setCurrentIndex(current);
            });
}

HistoryWidget::~HistoryWidget() = default;

QUndoStack* HistoryWidget::stack() const { return m_view->stack(); }

QUndoView* HistoryWidget::View() const { return m_view; }

void HistoryWidget::UpdateButtons()
{
    // The guarded pointer turns null when the stack is destroyed, which counts as nothing to undo.
    // With three steps and the index at 1 both buttons are enabled; at 3 only Undo is.
    m_undo->setEnabled(m_stack && m_stack->canUndo());
    m_redo->setEnabled(m_stack && m_stack->canRedo());
}

} // namespace kesp::ui::common
