/*
 * The factory offers no encoder, and the release function deletes through the virtual destructor,
 * accepting null.
 */
#include "engines/qvmedia/QvAbstractHardwareVideoEncoder.h"

namespace tso::media {

QvAbstractHardwareVideoEncoder* CreateHardwareVideoEncoder() { return nullptr; }

void ReleaseHardwareVideoEncoder(QvAbstractHardwareVideoEncoder* encoder) { delete encoder; }

} // namespace tso::media
