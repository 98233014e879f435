#pragma once

#include <QDrag>

namespace kesp::ui::common {

/// The drag of every internal drag-and-drop operation. It shows no drag image, and while it
/// lives the application's dynamic property "drag-in-progress" tells whether it is over a
/// window of the application (true from the first drag-enter to a drag-leave or the drop).
/// Create it with `new` and never delete it: Qt deletes it after `exec`.
class Drag : public QDrag {
    Q_OBJECT

public:
    explicit Drag(QObject* source);
    /// Ends the "drag-in-progress" state.
    ~Drag() override;

    /// Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kesp::ui::common
