/*
 * A checkable action with a translated label; it holds no behaviour of its own, so its checked and
 * enabled states are set from outside.
 */
#include "composition/actions/KeyFrameTemporalLockAction.h"

#include <QCoreApplication>

namespace kesp::ui::composition {

KeyFrameTemporalLockAction::KeyFrameTemporalLockAction(QObject* parent)
    : QAction(QCoreApplication::translate("KeyFrameTemporalLockAction", "Lock Temporal Control Points"), parent)
{
    setCheckable(true);
    setChecked(false);
}

KeyFrameTemporalLockAction::~KeyFrameTemporalLockAction() = default;

} // namespace kesp::ui::composition
