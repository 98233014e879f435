#include "common/KespSignals.h"

namespace kesp::ui::common {

KespSignals::KespSignals()
    : QObject(nullptr)
{
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
}

KespSignals::~KespSignals() = default;

} // namespace kesp::ui::common
