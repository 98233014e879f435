#pragma once

#include <QString>

namespace qvtl {

/// True when `a` comes before `b` in natural order: letter case ignored, digit runs compared as
/// numbers ("shot_2" before "shot_10"), whatever the locale.
bool NaturalLess(const QString& a, const QString& b);

} // namespace qvtl
