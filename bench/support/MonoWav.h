#pragma once

#include <QDataStream>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace zdbench {

/// Writes a 16-bit mono WAV of `count` samples at `rate`: sample i is `sample(i)` (from -1 to 1)
/// times `amplitude`. A file that cannot be written ends the benchmark.
inline void WriteMonoWav(const QString& path, int rate, int count, double amplitude,
                         const std::function<double(int)>& sample)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + count * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(count * 2);
    for (int i = 0; i < count; ++i)
        out << qint16(std::lround(amplitude * sample(i)));
}

} // namespace zdbench
