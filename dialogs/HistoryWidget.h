#pragma once

#include <QUndoView>

class QUndoStack;

namespace kesp::ui::common {

/// The list of the undo stack's steps; clicking a step undoes or redoes up to it.
class HistoryWidget : public QUndoView {
    Q_OBJECT

public:
    HistoryWidget(QUndoStack* stack, QWidget* parent);
    ~HistoryWidget() override;
};

} // namespace kesp::ui::common
