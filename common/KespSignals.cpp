#include "common/KespSignals.h"

namespace kesp::ui::common {

KespSignals::KespSignals()
    : QObject(nullptr)
{
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    // The name the request to open an options page spells its page with, for queued calls.
    qRegisterMetaType<OptionsPage>("kesp::ui::common::OptionsPage");
}

KespSignals::~KespSignals() = default;

} // namespace kesp::ui::common
