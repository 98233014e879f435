/*
 * Writes and reads text outlines as binary data, alone or as a counted list, and registers both
 * forms with Qt's meta-type system so that a QVariant holding them can be streamed. The list
 * operators call the single-outline ones for each element. Failures are left in the stream's
 * status, which callers have to check.
 */
#include "text/TextOutlineStream.h"

#include <QIODevice>

namespace kesp::ledra {

namespace {

// Five floats of 4 bytes make 20. The value must follow the fields that operator<< writes, or the
// count check in the list reader goes wrong.
constexpr qint64 OutlineBytes = 5 * sizeof(float);

} // namespace

QDataStream& operator<<(QDataStream& stream, const ledra::TextTokenFormat::Outline& outline)
{
    // At double precision a stream writes 8 bytes for a float, so single precision is set for
    // these fields and the caller's setting is put back afterwards.
    const QDataStream::FloatingPointPrecision precision = stream.floatingPointPrecision();
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    stream << outline.size << float(outline.color.R(false)) << float(outline.color.G(false))
           << float(outline.color.B(false)) << float(outline.color.A());
    stream.setFloatingPointPrecision(precision);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ledra::TextTokenFormat::Outline& outline)
{
    const QDataStream::FloatingPointPrecision precision = stream.floatingPointPrecision();
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    float size = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    stream >> size >> r >> g >> b >> a;
    stream.setFloatingPointPrecision(precision);
    // On a short read the caller's outline stays untouched.
    if (stream.status() != QDataStream::Ok)
        return stream;
    outline.size = size;
    outline.color = ledra::KespColor(r, g, b, a, false);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const std::vector<ledra::TextTokenFormat::Outline>& outlines)
{
    stream << qint32(outlines.size());
    for (const auto& outline : outlines)
        stream << outline;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, std::vector<ledra::TextTokenFormat::Outline>& outlines)
{
    outlines.clear();
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // Any client may drop data here: the count must fit in the bytes that are there.
    const qint64 left = stream.device() ? stream.device()->bytesAvailable() : 0;
    // With 60 bytes left a count of 3 passes and 4 fails, before memory is taken for the elements.
    // The 64-bit product cannot overflow.
    if (count < 0 || qint64(count) * OutlineBytes > left) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    std::vector<ledra::TextTokenFormat::Outline> read;
    read.resize(static_cast<std::size_t>(count));
    for (auto& outline : read) {
        stream >> outline;
        if (stream.status() != QDataStream::Ok)
            return stream;
    }
    outlines = std::move(read);
    return stream;
}

} // namespace kesp::ledra

namespace kesp::ui::common {

void RegisterTextOutlineStreams()
{
    qRegisterMetaType<ledra::TextTokenFormat::Outline>("kesp::ledra::TextTokenFormat::Outline");
    qRegisterMetaType<std::vector<ledra::TextTokenFormat::Outline>>(
        "std::vector<kesp::ledra::TextTokenFormat::Outline>");
    qRegisterMetaTypeStreamOperators<ledra::TextTokenFormat::Outline>("kesp::ledra::TextTokenFormat::Outline");
    qRegisterMetaTypeStreamOperators<std::vector<ledra::TextTokenFormat::Outline>>(
        "std::vector<kesp::ledra::TextTokenFormat::Outline>");
}

} // namespace kesp::ui::common
