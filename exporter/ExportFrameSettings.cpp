/*
 * Maps image formats to their extension and alpha rules, and turns the dialog's choices into a
 * byte record and back. Writing and reading must agree on field order, integer widths and stream
 * version. Reading goes through local variables, so the members change only after the range checks
 * have passed.
 */
#include "exporter/ExportFrameSettings.h"

#include <QDataStream>
#include <QIODevice>

namespace kesp::ui::exporter {

QString ExportFrameSettings::Extension(int format)
{
    switch (format) {
    case Format_PNG: return QStringLiteral("png");
    case Format_JPG: return QStringLiteral("jpg");
    case Format_TIF: return QStringLiteral("tif");
    case Format_TGA: return QStringLiteral("tga");
    case Format_BMP: return QStringLiteral("bmp");
    case Format_EXR: return QStringLiteral("exr");
    default: return QString();
    }
}

bool ExportFrameSettings::AllowsAlpha(int format)
{
    return format == Format_PNG || format == Format_TIF || format == Format_TGA || format == Format_EXR;
}

// PNG (0) with channels 1 gives 0; PNG with channels 0, or TIF with channels 1, gives 1.
int ExportFrameSettings::AlphaModeFor(int format, int channels)
{
    return (format == Format_PNG || format == Format_TGA) && channels == 1 ? 0 : 1;
}

QByteArray ExportFrameSettings::ToStoredBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding, so that a newer Qt still writes the same layout: six 4-byte integers and
    // two 1-byte flags, 26 bytes in all.
    out.setVersion(18);
    out << qint32(0) << qint32(format) << qint32(channels) << qint32(colorBitDepth) << linearColor << qint32(alphaMode)
        << qint32(reimport) << overwrite;
    return bytes;
}

bool ExportFrameSettings::FromStoredBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QDataStream in(bytes);
    in.setVersion(18);
    qint32 version = 0;
    qint32 f = 0;
    qint32 c = 0;
    qint32 depth = 0;
    bool linear = false;
    qint32 alpha = 0;
    qint32 re = 0;
    bool over = false;
    in >> version >> f >> c >> depth >> linear >> alpha >> re >> over;
    // A damaged record (short, or a value no dialog writes) keeps the defaults.
    if (in.status() != QDataStream::Ok || f < Format_PNG || f > Format_EXR || c < 0 || c > 1 || depth < 1000
        || depth > 1002 || alpha < 0 || alpha > 1 || re < 0 || re > 3)
        return false;
    format = f;
    channels = c;
    colorBitDepth = depth;
    linearColor = linear;
    alphaMode = alpha;
    reimport = re;
    overwrite = over;
    return true;
}

} // namespace kesp::ui::exporter
