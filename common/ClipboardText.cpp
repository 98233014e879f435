#include "common/ClipboardText.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kesp::ui::sequence::ClipboardText {

namespace {

// Texts longer than this take the string's own way (the stream's string could not hold them
// otherwise either).
constexpr qint64 kLongest = qint64(1) << 29;
// Bytes moved at a time between the stream and the text.
constexpr int kChunk = 16384;

bool IsAscii(const char* bytes, qint64 size)
{
    qint64 i = 0;
    unsigned char seen = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    for (; i < size; ++i)
        seen |= static_cast<unsigned char>(bytes[i]);
    return seen < 0x80;
}

/// Each ASCII byte as a big-endian UTF-16 code unit: `units` bytes give twice as many.
void Widen(const char* bytes, int units, char* out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= units; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(zero, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(zero, v));
    }
#endif
    for (; i < units; ++i) {
        out[2 * i] = 0;
        out[2 * i + 1] = bytes[i];
    }
}

/// The low bytes of `units` big-endian UTF-16 code units; false when one of them is no ASCII
/// (what was written is then of no use).
bool Narrow(const char* units16, int units, char* out)
{
    int i = 0;
    unsigned char seen = 0;
#if defined(__SSE2__)
    // Read as little-endian pairs, a unit's high byte is the pair's low one.
    const __m128i beyond = _mm_set1_epi16(static_cast<short>(0x80ff));
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= units; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units16 + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units16 + 2 * i + 16));
        any = _mm_or_si128(any, _mm_and_si128(_mm_or_si128(a, b), beyond));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xffff)
        return false;
#endif
    for (; i < units; ++i) {
        const auto high = static_cast<unsigned char>(units16[2 * i]);
        const auto low = static_cast<unsigned char>(units16[2 * i + 1]);
        seen |= high | (low & 0x80);
        out[i] = static_cast<char>(low);
    }
    return seen == 0;
}

/// Whether the stream writes and reads strings as big-endian UTF-16 with a byte count.
bool TakesUtf16BigEndian(const QDataStream& stream)
{
    return stream.byteOrder() == QDataStream::BigEndian && stream.version() >= QDataStream::Qt_4_0;
}

/// The array under a stream of an array of its own (whose buffer sends no signals), to be
/// written or read in place; null for any other device.
QBuffer* OwnArrayBuffer(const QDataStream& stream)
{
    auto* buffer = qobject_cast<QBuffer*>(stream.device());
    if (!buffer || !buffer->signalsBlocked() || buffer->isTransactionStarted() || stream.status() != QDataStream::Ok)
        return nullptr;
    return buffer;
}

/// Writes the units straight into the stream's array; false when the array cannot take them.
bool WidenInPlace(QBuffer& buffer, const char* bytes, qint64 size)
{
    if (!buffer.isWritable())
        return false;
    QByteArray& data = buffer.buffer();
    const qint64 at = buffer.pos();
    const qint64 end = at + 2 * size;
    if (at > data.size() || end > std::numeric_limits<int>::max() - 64)
        return false;
    if (end > data.size()) {
        data.resize(static_cast<int>(end));
        if (data.size() != end)
            return false;
    }
    Widen(bytes, static_cast<int>(size), data.data() + at);
    return buffer.seek(end);
}

} // namespace

qint64 WrittenSize(qint64 utf8Size)
{
    // A UTF-8 byte never gives more than one UTF-16 code unit.
    return 4 + 2 * utf8Size;
}

void Write(QDataStream& stream, const QByteArray& utf8)
{
    const qint64 size = utf8.size();
    const char* bytes = utf8.constData();
    if (!TakesUtf16BigEndian(stream) || size > kLongest || !IsAscii(bytes, size)) {
        stream << QString::fromUtf8(bytes, utf8.size());
        return;
    }
    stream << quint32(2 * size);
    if (QBuffer* buffer = OwnArrayBuffer(stream); buffer && WidenInPlace(*buffer, bytes, size))
        return;
    char chunk[kChunk];
    for (qint64 at = 0; at < size && stream.status() == QDataStream::Ok;) {
        const int units = static_cast<int>(std::min<qint64>(size - at, kChunk / 2));
        Widen(bytes + at, units, chunk);
        stream.writeRawData(chunk, 2 * units);
        at += units;
    }
}

bool Read(QDataStream& stream, QByteArray& utf8)
{
    utf8.clear();
    QIODevice* device = stream.device();
    if (!device || !TakesUtf16BigEndian(stream)) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            return false;
        utf8 = text.toUtf8();
        return true;
    }
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count == 0xffffffffu)
        return true;
    if (count & 1u) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (!device->isSequential() && static_cast<qint64>(count) > device->bytesAvailable()) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    const qint64 units = count / 2;
    if (units > kLongest) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // From an array of the stream's own, ASCII is taken where it lies.
    if (QBuffer* buffer = OwnArrayBuffer(stream); buffer && buffer->isReadable()) {
        const QByteArray& data = buffer->data();
        const qint64 at = buffer->pos();
        if (at + count <= data.size()) {
            utf8.resize(static_cast<int>(units));
            if (Narrow(data.constData() + at, static_cast<int>(units), utf8.data()) && buffer->seek(at + count))
                return true;
            utf8.clear();
        }
    }
    // ASCII goes straight to the text; from the first unit beyond it on, the units gather as a
    // string that is turned into UTF-8 at the end.
    bool ascii = true;
    QString wide;
    utf8.reserve(static_cast<int>(units));
    char chunk[kChunk];
    for (qint64 left = count; left > 0;) {
        const int size = static_cast<int>(std::min<qint64>(left, kChunk));
        if (stream.readRawData(chunk, size) != size) {
            stream.setStatus(QDataStream::ReadPastEnd);
            utf8.clear();
            return false;
        }
        left -= size;
        if (ascii) {
            const int at = utf8.size();
            utf8.resize(at + size / 2);
            if (Narrow(chunk, size / 2, utf8.data() + at))
                continue;
            utf8.resize(at);
            ascii = false;
            wide = QString::fromLatin1(utf8);
            wide.reserve(static_cast<int>(units));
            utf8.clear();
        }
        const int at = wide.size();
        wide.resize(at + size / 2);
        QChar* out = wide.data() + at;
        for (int i = 0; i < size / 2; ++i)
            out[i] = QChar(static_cast<ushort>((static_cast<unsigned char>(chunk[2 * i]) << 8)
                                               | static_cast<unsigned char>(chunk[2 * i + 1])));
    }
    if (!ascii)
        utf8 = wide.toUtf8();
    return true;
}

} // namespace kesp::ui::sequence::ClipboardText
