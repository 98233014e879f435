#pragma once

#include <QString>

namespace kesp::platform {
class SingleInstanceLock;
} // namespace kesp::platform

namespace kesp::ui::common {

/// The process-wide single-instance lock (the start-up sequence sets its key to
/// `kSingleInstanceKey` of common/settings/ProductConstants.h), created on first call with an empty key. Setting
/// its key to the empty text releases it, so that a process started next finds it free.
platform::SingleInstanceLock& SingleInstanceSegment();
/// Takes the lock under its current key; when another process (or another holder) has it,
/// this process is not the first instance. Called once at start-up.
void CheckSingleInstance();
/// False once CheckSingleInstance found another holder; true before any check.
bool IsFirstInstance();

} // namespace kesp::ui::common
