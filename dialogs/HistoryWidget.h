#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class QUndoStack;
class QUndoView;

namespace kesp::ui::common {

/// The content of the History panel: the undo stack's steps, where clicking a step undoes or
/// redoes up to it, with "Undo" and "Redo" buttons under them. Keys do nothing in the list. The
/// stack is not owned and must outlive the widget.
class HistoryWidget : public QWidget {
    Q_OBJECT

public:
    HistoryWidget(QUndoStack* stack, QWidget* parent);
    ~HistoryWidget() override;

    QUndoStack* stack() const;
    QUndoView* View() const;

private:
    void UpdateButtons();

    QPointer<QUndoStack> m_stack;
    QUndoView* m_view = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace kesp::ui::common
