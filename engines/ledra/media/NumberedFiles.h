#pragma once

#include <QString>

namespace kesp::ledra {

/// The file `offset` places after `first` in its numbered run: the number at the end of the base
/// name counted on, as wide as the first file's (seq_009.png, 1 on: seq_010.png, then on past
/// the width: seq_999.png, 1 on: seq_1000.png). `first` itself for offset 0; empty for any other
/// offset when the first file's name ends in no number.
QString NumberedFileAt(const QString& first, long long offset);

} // namespace kesp::ledra
