/*
 * Supplies the button that ignores its window and inherits the base class's empty progress and
 * overlay methods.
 */
#include "platform/TaskbarButton.h"

namespace kesp::platform {

namespace {

class NullTaskbarButton : public TaskbarButton {
public:
    void SetWindow(QObject*) override { }
    QObject* Window() const override { return nullptr; }
};

} // namespace

std::shared_ptr<TaskbarButton> TaskbarButton::CreateNull() { return std::make_shared<NullTaskbarButton>(); }

} // namespace kesp::platform
