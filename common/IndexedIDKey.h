#pragma once

#include "qvtl/QvID.h"

#include <QString>

namespace kesp::ui::common {

/// The key of one indexed part of an object: the identifier's 36-character text, "_" and the index
/// in decimal ("…-0000_1"). Settings and caches key per-object entries with it.
QString IndexedIDKey(const qvtl::QvID& id, unsigned index);

} // namespace kesp::ui::common
