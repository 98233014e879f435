/*
 * The factory offers no decoder, and the release function deletes through the virtual destructor,
 * accepting null.
 */
#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"

namespace tso::media {

QvAbstractHardwareVideoDecoder* CreateHardwareVideoDecoder() { return nullptr; }

void ReleaseHardwareVideoDecoder(QvAbstractHardwareVideoDecoder* decoder) { delete decoder; }

} // namespace tso::media
