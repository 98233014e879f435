#include "common/KespSignals.h"

#include <QMetaMethod>

namespace kesp::ui::common {

KespSignals::KespSignals()
    : QObject(nullptr)
{
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    // The name the request to open an options page spells its page with, for queued calls.
    qRegisterMetaType<OptionsPage>("kesp::ui::common::OptionsPage");
}

KespSignals::~KespSignals() = default;

void KespSignals::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&KespSignals::BroadcastMessage))
        m_broadcastReceivers.fetch_add(1, std::memory_order_relaxed);
}

void KespSignals::disconnectNotify(const QMetaMethod& signal)
{
    // Also told of each connection a destroyed receiver takes with it. A disconnection of
    // every signal at once comes with no signal named and leaves the count high: messages are
    // then sent on for nothing, never held back.
    if (signal == QMetaMethod::fromSignal(&KespSignals::BroadcastMessage))
        m_broadcastReceivers.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace kesp::ui::common
