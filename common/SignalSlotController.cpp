#include "common/SignalSlotController.h"

namespace kesp::ui::common {

SignalSlotController::SignalSlotController()
    : QObject(nullptr)
{
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
}

SignalSlotController::~SignalSlotController() = default;

} // namespace kesp::ui::common
