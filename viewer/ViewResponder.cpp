#include "viewer/ViewResponder.h"

#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "viewer/OpenGLView.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kesp::ui::viewer {

bool ViewResponder::Respond(const common::Message& message, common::CommonModel& model, OpenGLView* view)
{
    if (!view || message.Type() != 4)
        return false;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type != 2206 || change.field != 1800)
        return false;
    auto* timeline = dynamic_cast<common::TimelineModel*>(&model);
    if (!timeline)
        return false;
    const QKeyEvent& pending = timeline->KeyEvent();
    if (pending.type() != QEvent::KeyPress)
        return false;
    QKeyEvent copy(pending.type(), pending.key(), pending.modifiers(), pending.text(), pending.isAutoRepeat(),
                   ushort(pending.count()));
    QCoreApplication::sendEvent(view, &copy);
    return true;
}

} // namespace kesp::ui::viewer
