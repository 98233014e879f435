#pragma once

// Texts of the clipboard records, written and read in the stream's string form straight from
// and to UTF-8, with no string of their own in between:
//
//   quint32 byte count (0xffffffff for no text) | UTF-16 code units, big-endian
//
// The bytes are the ones `QDataStream << QString::fromUtf8(text)` writes, and a read gives the
// bytes `QString::toUtf8()` would give of the string `QDataStream >> QString` reads.

#include <QByteArray>

class QDataStream;

namespace kesp::ui::sequence::ClipboardText {

/// The upper bound of the bytes `Write` takes for a UTF-8 text of `utf8Size` bytes.
qint64 WrittenSize(qint64 utf8Size);

/// Writes the UTF-8 text as a string of the stream (never the null one).
void Write(QDataStream& stream, const QByteArray& utf8);

/// Reads a string of the stream as UTF-8 text (empty for the null string). False, with the
/// stream's status set, when the count is odd or runs past the bytes left.
bool Read(QDataStream& stream, QByteArray& utf8);

} // namespace kesp::ui::sequence::ClipboardText
